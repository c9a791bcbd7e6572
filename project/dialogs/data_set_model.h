#pragma once
// A grid's view of one data set: chosen columns, the data set's current row as the view's current
// row (both ways), and editable columns that write into the row.
#include "project/cell_editor.h"
#include "project/database/data_set.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include <string>
#include <vector>

struct TGridColumn {
    std::string Field;
    QString Caption;  // empty: the field's display label, else its name
    bool Editable = false;
};

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSetModel(TDataSet& DataSet, std::vector<TGridColumn> Columns, QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Moves the data set to the row, puts it into edit state and sets the field; posting is the
    // data set's business (moving on, OK of the dialog). A text the field cannot store changes
    // nothing: the reason is shown at the cell.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

    TDataSet& DataSet() const { return Set; }
    // Shows the model in View with the grid's cell editor, keeps the view's current row and the data set's current row together.
    void Attach(QTableView* View);

    // Text of a stored value as grids show it (dates and times as the lists of measurements show them).
    static QString DisplayText(const TValue& Value, const TFieldDef* Def, const TFieldDisplay& Display);

private:
    int FieldColumn(int Column) const;
    TCellKind CellKind(int Column) const;
    // Date columns as wide as any date and time the locale writes, so that none is cut or wrapped.
    void FitDateColumns(QTableView* View) const;

    TDataSet& Set;
    std::vector<TGridColumn> Cols;
    QPointer<QTableView> ShownIn;
};
