/*
 * Adapts a TDataSet cursor to Qt's table model. The constructor maps each shown column name to its
 * index in the set's field list. data reads every cell through the set's RowValue and formats
 * dates, decimals and booleans for display. setData moves the cursor to the edited row, puts it in
 * edit state and stores the converted value. The model keeps no rows of its own: it answers the
 * set's RowsReset and RowChanged signals with a reset or a repaint, and it holds the set by
 * reference, so the set must outlive it.
 */
#include "project/cursor_model.h"

#include "project/time_hist_calc.h"

#include <QLocale>

#include <cmath>

namespace {

// Origin of the day count: 1900-01-01 12:00 is 2 whole days after it plus half a day, so 2.5.
const QDate DayZero(1899, 12, 30);

// Record value to QVariant: integers become qlonglong and doubles stay as they are. Text and bytes
// both become a QString through Latin-1, one character per byte. The null alternative becomes an
// invalid QVariant, which views show as an empty cell.
QVariant ToVariant(const TValue& Value)
{
    if (auto i = std::get_if<std::int64_t>(&Value))
        return QVariant::fromValue<qlonglong>(*i);
    if (auto d = std::get_if<double>(&Value))
        return *d;
    if (auto s = std::get_if<std::string>(&Value))
        return QString::fromLatin1(s->data(), static_cast<qsizetype>(s->size()));
    if (auto b = std::get_if<TBytes>(&Value))
        return QString::fromLatin1(reinterpret_cast<const char*>(b->data()), static_cast<qsizetype>(b->size()));
    return {};
}

// A null variant or an empty string becomes the null value, so clearing a cell stores NULL rather
// than empty text. Bools and every integer type become int64 (true is 1), and float types become
// double. Date/times become the day count. Anything else goes through its string form as Latin-1,
// where characters outside Latin-1 do not survive.
TValue FromVariant(const QVariant& Value)
{
    if (Value.isNull() || (Value.typeId() == QMetaType::QString && Value.toString().isEmpty()))
        return {};
    switch (Value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return static_cast<std::int64_t>(Value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return Value.toDouble();
    case QMetaType::QDateTime: return DaysFromDateTime(Value.toDateTime());
    default: return Value.toString().toLatin1().toStdString();
    }
}

}  // namespace

// Whole days from DayZero to the date, plus the milliseconds since midnight over the 86,400,000 in
// a day; 06:00 adds 0.25. The date and time are taken as the QDateTime holds them, without zone
// conversion.
TDateTime DaysFromDateTime(const QDateTime& DateTime)
{
    const double days = static_cast<double>(DayZero.daysTo(DateTime.date()));
    return days + DateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

QString FormatDateTime(TDateTime Days)
{
    const QLocale locale = QLocale::system();
    const QDateTime dt = DateTimeFromDays(Days);
    return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(dt.time(), QLocale::ShortFormat);
}

// Empty Fields takes every name FieldNames reports (table fields, then lookups) whose display is
// Visible. Because Set is not const, this calls the non-const Display, which adds a default entry
// for a name that has none.
TDataSetModel::TDataSetModel(TDataSet& DataSet, std::vector<std::string> Fields, QObject* Parent)
    : QAbstractTableModel(Parent), Set(DataSet), Columns(std::move(Fields))
{
    const std::vector<std::string> all = Set.FieldNames();
    if (Columns.empty())
        for (const std::string& name : all)
            if (Set.Display(name).Visible)
                Columns.push_back(name);
    // SetColumns holds each column's index in FieldNames, found case-insensitively. A name that is
    // not found gets -1. When names repeat, the last match wins. Lookup columns get indices past
    // the table fields, which RowValue resolves to its lookups.
    for (const std::string& column : Columns) {
        int index = -1;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (QString::fromStdString(all[i]).compare(QString::fromStdString(column), Qt::CaseInsensitive) == 0)
                index = static_cast<int>(i);
        SetColumns.push_back(index);
    }
    // RowsReset means the set's whole row cache was replaced, so the row count and every index may
    // have changed; only a model reset is safe.
    connect(&Set, &TDataSet::RowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A single row changed, so only it is repainted. A row outside the current count, such as -1
    // or one past a shrunken cache, is ignored.
    connect(&Set, &TDataSet::RowChanged, this, [this](int Row) {
        if (Row >= 0 && Row < rowCount())
            emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
    });
}

int TDataSetModel::ColumnIndexInSet(int Column) const
{
    // -1 for a column out of range or a name not found. -1 makes RowValue return null and FieldDef
    // return nullptr.
    return Column >= 0 && Column < static_cast<int>(SetColumns.size()) ? SetColumns[static_cast<std::size_t>(Column)]
                                                                       : -1;
}

int TDataSetModel::ColumnWidth(int Column) const
{
    return Set.Display(FieldOf(Column)).Width;
}

int TDataSetModel::rowCount(const QModelIndex& Parent) const
{
    // Flat table: a valid parent has no children.
    return Parent.isValid() ? 0 : Set.RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(Columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& Index, int Role) const
{
    // Only the display and edit roles carry data. The edit role skips the formatting below, so an
    // editor gets the raw number rather than the rounded text.
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    const int column = ColumnIndexInSet(Index.column());
    const TValue value = Set.RowValue(Index.row(), column);
    if (IsNull(value))
        return {};
    // Lookup columns have no field definition here, so they skip all formatting and are returned
    // as ToVariant gives them.
    const TFieldDef* def = Set.FieldDef(column);
    if (Role == Qt::DisplayRole && def) {
        if (def->Type == TFieldType::DateTime && std::holds_alternative<double>(value))
            return FormatDateTime(std::get<double>(value));
        const std::string& format = Set.Display(FieldOf(Index.column())).Format;
        if (!format.empty() && std::holds_alternative<double>(value)) {
            // The decimals are the characters after the first '.' of the format. "0.00" has 2, so
            // 3.14159 shows as 3.14 (or 3,14 by locale). A format without '.' shows no decimals.
            const auto point = format.find('.');
            const int decimals = point == std::string::npos ? 0 : static_cast<int>(format.size() - point - 1);
            return QLocale::system().toString(std::get<double>(value), 'f', decimals);
        }
    }
    // Boolean fields give a bool for both roles, any nonzero integer being true.
    if (def && def->Type == TFieldType::Boolean)
        return std::get<std::int64_t>(value) != 0;
    return ToVariant(value);
}

QVariant TDataSetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= columnCount())
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    const std::string& label = Set.Display(FieldOf(Section)).Label;
    // The field name is used when no label is set.
    return QString::fromLatin1(label.empty() ? FieldOf(Section).c_str() : label.c_str());
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    const TFieldDef* def = Set.FieldDef(ColumnIndexInSet(Index.column()));
    // AutoInc fields match SetValue's refusal to change them. Columns without a definition
    // (lookups) are never editable.
    if (!IsReadOnly && def && def->Type != TFieldType::AutoInc)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    // The flags are checked again so that a caller other than the view cannot write a non-editable
    // cell.
    if (!Index.isValid() || Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable))
        return false;
    try {
        // The cursor moves only when needed. MoveTo runs CheckBrowseMode, which posts the pending
        // edit, so staying on the same row keeps the earlier cell edits of that row in the buffer.
        // Edit does nothing when the set is already editing.
        if (Set.RecNo() != Index.row() && !Set.MoveTo(Index.row()))
            return false;
        Set.Edit();
        Set.SetValue(FieldOf(Index.column()), FromVariant(Value));
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}
