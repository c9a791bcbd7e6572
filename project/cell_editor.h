#pragma once
// The open cell editor of a grid, handed in before a command reads or posts the grid's rows: a button
// or menu command that does not take the focus leaves the editor open and its value unwritten.
class QAbstractItemView;

// Writes the value of the editor open at the view's current cell into the model and closes it, as
// leaving the cell would; nothing when no editor is open.
void CommitOpenEditor(QAbstractItemView& View);

// Closes the editor open at the view's current cell without writing its value, as Escape would.
void DiscardOpenEditor(QAbstractItemView& View);
