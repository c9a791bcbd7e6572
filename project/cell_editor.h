#pragma once
// The cell editors of the program's grids. A number cell refuses, as the number edits do, every key
// its number cannot take (beep and balloon naming what it takes). A text the cell cannot store is
// never dropped silently: Enter, Tab, leaving the editor and the commands that hand the editor in
// keep it open with the reason shown; only Escape gives the text up. A text typed but not handed in
// is an unsaved change: the windows that ask before they close count it (OpenEditorChanged).
// Tab moves from cell to cell; Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next or previous
// control of its window, handing the open editor's text in first.
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QLineEdit;

// What a cell takes, for its editor's key filter.
enum class TCellKind { Text, WholeNumber, UnsignedWholeNumber, DecimalNumber };

class TCellInputDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TKindOf = std::function<TCellKind(const QModelIndex&)>;
    // Why the cell cannot store Text; empty when it can.
    using TRefusalOf = std::function<QString(const QModelIndex&, const QString& Text)>;

    // View: the grid whose cells this delegate edits, its parent.
    TCellInputDelegate(TKindOf Kind, TRefusalOf Refusal, QAbstractItemView* View);

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;

    // Why the text in Editor cannot be stored; empty when it can (or Editor is none of this delegate's).
    QString EditorRefusal(QWidget* Editor) const;
    // True when Editor, one of this delegate's, holds a text other than the one its cell gave it.
    bool EditorChanged(const QWidget* Editor) const;

signals:
    // The user changed the text of an open editor.
    void TextTyped();

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;

private:
    bool KeyRefused(QLineEdit& Editor, const QKeyEvent& Event) const;

    struct TEditedCell {
        QPersistentModelIndex Cell;
        QString Shown;  // the cell's text as the editor got it
    };

    TKindOf KindOf;
    TRefusalOf RefusalOf;
    mutable QHash<const QObject*, TEditedCell> EditedCell;
};

// True when an editor of the cell editor is open at the view's current cell with a text other than
// the cell's: a change the user typed and has not handed in yet.
bool OpenEditorChanged(const QAbstractItemView& View);

// While one lives, the cell editors stay open when the focus leaves them, so a question about their
// text (the box takes the focus) is answered before the text goes anywhere.
class TCellEditorsKeptOpen {
public:
    TCellEditorsKeptOpen();
    ~TCellEditorsKeptOpen();
    TCellEditorsKeptOpen(const TCellEditorsKeptOpen&) = delete;
    TCellEditorsKeptOpen& operator=(const TCellEditorsKeptOpen&) = delete;
};

// Writes the value of the editor open at the view's current cell into the model and closes it, as
// leaving the cell would; true when no editor is open. A text the cell refuses stays in the open
// editor with the reason shown, and the answer is false.
bool CommitOpenEditor(QAbstractItemView& View);

// Closes the editor open at the view's current cell without writing its value, as Escape would.
void DiscardOpenEditor(QAbstractItemView& View);
