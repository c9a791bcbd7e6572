#include "project/cell_editor.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace {

void EndOpenEditor(QAbstractItemView& View, bool Commit)
{
    const QModelIndex index = View.currentIndex();
    if (!index.isValid())
        return;
    QWidget* editor = View.indexWidget(index);
    QAbstractItemDelegate* delegate = View.itemDelegateForIndex(index);
    if (!editor || !delegate)
        return;
    // The delegate's own signals: the view commits through it and then releases the editor.
    if (Commit)
        emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, Commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

}  // namespace

void CommitOpenEditor(QAbstractItemView& View)
{
    EndOpenEditor(View, true);
}

void DiscardOpenEditor(QAbstractItemView& View)
{
    EndOpenEditor(View, false);
}
