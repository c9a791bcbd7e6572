#pragma once
// A table model over a cursor for the grids: one column per visible field (captions, widths and
// number formats from the field's display settings), the rows of the cursor. Editing a cell moves
// the cursor to that row, puts it into edit state and sets the field; the cursor posts when it moves
// on or when the caller posts.
#include "project/cursor.h"
#include "records/kddata.h"

#include <QAbstractTableModel>
#include <QDateTime>

#include <string>
#include <vector>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Fields empty: every visible field of the cursor in its order.
    explicit TDataSetModel(TDataSet& DataSet, std::vector<std::string> Fields = {}, QObject* Parent = nullptr);

    TDataSet& DataSet() const { return Set; }
    const std::string& FieldOf(int Column) const { return Columns[static_cast<std::size_t>(Column)]; }
    // Display width in characters of a column (0: the view decides).
    int ColumnWidth(int Column) const;
    void SetReadOnly(bool ReadOnly) { IsReadOnly = ReadOnly; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

private:
    int ColumnIndexInSet(int Column) const;

    TDataSet& Set;
    std::vector<std::string> Columns;
    std::vector<int> SetColumns;
    bool IsReadOnly = false;
};

// Qt's date/time as a day count of the records (days since 1899-12-30, fraction = time of day).
TDateTime DaysFromDateTime(const QDateTime& DateTime);
// The system's short date format, a blank and its short time format.
QString FormatDateTime(TDateTime Days);
