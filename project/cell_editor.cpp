#include "project/cell_editor.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

void CommitOpenEditor(QAbstractItemView& View)
{
    const QModelIndex index = View.currentIndex();
    if (!index.isValid())
        return;
    QWidget* editor = View.indexWidget(index);
    QAbstractItemDelegate* delegate = View.itemDelegateForIndex(index);
    if (!editor || !delegate)
        return;
    // The delegate's own signals: the view commits through it and then releases the editor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}
