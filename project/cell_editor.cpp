#include "project/cell_editor.h"

#include "platform/screen/numeric_key_filter.h"
#include "platform/screen/refusal_balloon.h"
#include "project/database/locale_numbers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <utility>

namespace {

int KeptOpenCount = 0;

QAbstractItemView* ViewOf(const QWidget* Editor)
{
    // An editor lives on the view's viewport.
    const QWidget* viewport = Editor->parentWidget();
    return viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
}

bool EndsEditing(const QKeyEvent& Event)
{
    switch (Event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

// Moves the focus from View to the next or previous control of its window, as Tab does from any
// control that does not take Tab itself.
void LeaveGrid(QAbstractItemView& View, bool Forward)
{
    QWidget* parent = View.parentWidget();
    if (!parent)
        return;
    QKeyEvent tab(QEvent::KeyPress, Forward ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
    QApplication::sendEvent(parent, &tab);
}

// Opens the editor at Cell again with Text and the reason, once the view has closed the old one.
void ReopenWithRefusedText(QAbstractItemView* View, const QPersistentModelIndex& Cell, const QString& Text,
                           const QString& Refusal)
{
    QTimer::singleShot(0, View, [View = QPointer<QAbstractItemView>(View), Cell, Text, Refusal] {
        if (!View || !Cell.isValid())
            return;
        View->setCurrentIndex(Cell);
        View->edit(Cell);
        if (auto* editor = qobject_cast<QLineEdit*>(View->indexWidget(Cell))) {
            editor->setText(Text);
            ShowRefusalAfterwards(editor, Refusal);
        }
    });
}

}  // namespace

TCellInputDelegate::TCellInputDelegate(TKindOf Kind, TRefusalOf Refusal, QAbstractItemView* View)
    : QStyledItemDelegate(View), KindOf(std::move(Kind)), RefusalOf(std::move(Refusal))
{
    // Shortcuts, not key handling: a window's own use of Ctrl+Tab (the chart windows' frame switches
    // windows with it) sees the key before the grid does.
    for (const auto& [keys, forward] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
                                        std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false}}) {
        auto* leave = new QShortcut(keys, View, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(leave, &QShortcut::activated, View, [View, forward = forward] {
            if (CommitOpenEditor(*View))
                LeaveGrid(*View, forward);
        });
    }
}

QWidget* TCellInputDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const
{
    auto* editor = new QLineEdit(Parent);
    editor->setFrame(false);
    EditedCell.insert(editor, {Index, {}});
    connect(editor, &QObject::destroyed, this, [this](QObject* Gone) { EditedCell.remove(Gone); });
    connect(editor, &QLineEdit::textEdited, this, &TCellInputDelegate::TextTyped);
    return editor;
}

void TCellInputDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
    QStyledItemDelegate::setEditorData(Editor, Index);
    const auto* edit = qobject_cast<const QLineEdit*>(Editor);
    if (const auto cell = EditedCell.find(Editor); edit && cell != EditedCell.end())
        cell->Shown = edit->text();
}

QString TCellInputDelegate::EditorRefusal(QWidget* Editor) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(Editor);
    const auto cell = EditedCell.constFind(Editor);
    if (!edit || cell == EditedCell.cend() || !cell->Cell.isValid())
        return {};
    return RefusalOf(cell->Cell, edit->text());
}

bool TCellInputDelegate::EditorChanged(const QWidget* Editor) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(Editor);
    const auto cell = EditedCell.constFind(Editor);
    return edit && cell != EditedCell.cend() && edit->text() != cell->Shown;
}

void TCellInputDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const
{
    const QString refusal = EditorRefusal(Editor);
    if (refusal.isEmpty()) {
        QStyledItemDelegate::setModelData(Editor, Model, Index);
        return;
    }
    // Only the view commits without asking first (another cell was chosen): it closes this editor
    // next, so the text comes back in a new one.
    if (QAbstractItemView* view = ViewOf(Editor))
        ReopenWithRefusedText(view, Index, static_cast<QLineEdit*>(Editor)->text(), refusal);
}

bool TCellInputDelegate::KeyRefused(QLineEdit& Editor, const QKeyEvent& Event) const
{
    const auto cell = EditedCell.constFind(&Editor);
    const TCellKind kind = cell == EditedCell.cend() ? TCellKind::Text : KindOf(cell->Cell);
    const auto typed = TypedCharacter(Event);
    if (kind == TCellKind::Text || !typed)
        return false;
    const QChar separator(DecimalSeparator());
    // Control characters pass in every number cell: the clipboard keys work, and a pasted text
    // meets the check at commit.
    bool accepted = false;
    QString takes;
    switch (kind) {
    case TCellKind::DecimalNumber:
        accepted = DecimalKeyAccepted(Editor, *typed, separator);
        takes = DecimalNumbersTake(separator);
        break;
    case TCellKind::UnsignedWholeNumber:
        accepted = *typed < 32 || UnsignedKeyAccepted(*typed);
        takes = UnsignedNumbersTake();
        break;
    default:
        accepted = *typed < 32 || WholeKeyAccepted(Editor, *typed);
        takes = WholeNumbersTake();
        break;
    }
    if (accepted)
        return false;
    ShowRefusal(&Editor, RefusedKeyMessage(*typed, takes));
    return true;
}

bool TCellInputDelegate::eventFilter(QObject* Object, QEvent* Event)
{
    auto* editor = qobject_cast<QLineEdit*>(Object);
    if (!editor || !EditedCell.contains(editor))
        return QStyledItemDelegate::eventFilter(Object, Event);
    if (Event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*Event);
        if (EndsEditing(key)) {
            const QString refusal = EditorRefusal(editor);
            if (!refusal.isEmpty()) {
                ShowRefusal(editor, refusal);
                return true;
            }
        } else if (KeyRefused(*editor, key)) {
            return true;
        }
    } else if (Event->type() == QEvent::FocusOut) {
        if (KeptOpenCount > 0)
            return false;
        const QString refusal = EditorRefusal(editor);
        if (!refusal.isEmpty()) {
            // The editor stays open with its text; the reason shows where the focus went in this window.
            if (editor->isActiveWindow())
                ShowRefusalAfterwards(editor, refusal);
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(Object, Event);
}

namespace {

// The editor open at the view's current cell and its delegate, if any.
std::pair<QWidget*, QAbstractItemDelegate*> OpenEditor(const QAbstractItemView& View)
{
    const QModelIndex index = View.currentIndex();
    if (!index.isValid())
        return {};
    QWidget* editor = View.indexWidget(index);
    QAbstractItemDelegate* delegate = View.itemDelegateForIndex(index);
    if (!editor || !delegate)
        return {};
    return {editor, delegate};
}

}  // namespace

bool OpenEditorChanged(const QAbstractItemView& View)
{
    const auto [editor, delegate] = OpenEditor(View);
    const auto* checked = qobject_cast<const TCellInputDelegate*>(delegate);
    return checked && checked->EditorChanged(editor);
}

TCellEditorsKeptOpen::TCellEditorsKeptOpen()
{
    ++KeptOpenCount;
}

TCellEditorsKeptOpen::~TCellEditorsKeptOpen()
{
    --KeptOpenCount;
}

bool CommitOpenEditor(QAbstractItemView& View)
{
    const auto [editor, delegate] = OpenEditor(View);
    if (!editor)
        return true;
    if (const auto* checked = qobject_cast<TCellInputDelegate*>(delegate)) {
        if (const QString refusal = checked->EditorRefusal(editor); !refusal.isEmpty()) {
            editor->setFocus();
            ShowRefusalAfterwards(editor, refusal);
            return false;
        }
    }
    // The delegate's own signals: the view commits through it and then releases the editor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DiscardOpenEditor(QAbstractItemView& View)
{
    const auto [editor, delegate] = OpenEditor(View);
    if (editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}
