/*
 * Presents a data set's rows as a Qt table model over a chosen list of grid columns. Each column
 * names a field, and the field is looked up by name, case-insensitively, on every access. Reads go
 * through DisplayText. Writes go through setData, which checks the text with FieldInput, moves the
 * data set to the row and sets the field, leaving the post to the data set. RowsReset resets the
 * whole model and RowChanged refreshes one row. Attach ties a table view to the model: the view's
 * current row moves the data set, the data set's current row is selected in the view, and an open
 * editor is committed when the data set signals UpdatingRecord.
 */
#include "project/dialogs/data_set_model.h"

#include "project/cell_editor.h"
#include "project/dialogs/refused_input.h"
#include "project/database/field_input.h"
#include "project/database/locale_numbers.h"
#include "records/code_page_text.h"
#include "records/date_time_text.h"
#include "records/date_time.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <QTime>

#include <algorithm>
#include <cmath>

TDataSetModel::TDataSetModel(TDataSet& DataSet, std::vector<TGridColumn> Columns, QObject* Parent)
    : QAbstractTableModel(Parent), Set(DataSet), Cols(std::move(Columns))
{
    // An empty begin/end reset pair makes views drop all cached rows and query rowCount again.
    connect(&Set, &TDataSet::RowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&Set, &TDataSet::RowChanged, this, [this](int Row) {
        // Marks every cell of the row, columns 0 to columnCount() - 1, as changed.
        emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
    });
}

// Maps a grid column to the data set's field index by case-insensitive name, giving -1 when the
// field is absent. Column must be within Cols; nothing here checks it.
int TDataSetModel::FieldColumn(int Column) const
{
    const std::vector<std::string> names = Set.FieldNames();
    const std::string& wanted = Cols[static_cast<std::size_t>(Column)].Field;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (QString::fromStdString(names[i]).compare(QString::fromStdString(wanted), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TDataSetModel::rowCount(const QModelIndex& Parent) const
{
    // The model is flat, so a valid parent has no rows. An inactive data set shows none either.
    return Parent.isValid() || !Set.Active() ? 0 : Set.RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(Cols.size());
}

QString TDataSetModel::DisplayText(const TValue& Value, const TFieldDef* Def, const TFieldDisplay& Display)
{
    if (const auto* s = std::get_if<std::string>(&Value))
        return FromCodePage(*s);
    if (const auto* i = std::get_if<std::int64_t>(&Value))
        return QString::number(*i);
    // Doubles show as dates when the field's type is DateTime; otherwise a display format decides
    // the decimals.
    if (const auto* d = std::get_if<double>(&Value)) {
        if (Def && Def->Type == TFieldType::DateTime)
            return DateTimeTextOmittingMidnight(*d);  // as the lists of measurements write it
        if (!Display.Format.empty()) {
            const auto dot = Display.Format.find('.');
            // The decimals are the characters after the dot: "0.00" gives 2, "0" has no dot and
            // gives 0.
            const int decimals = dot == std::string::npos ? 0 : static_cast<int>(Display.Format.size() - dot - 1);
            QLocale locale;  // "0.0" formats have no thousands separator, and the cell must read back
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            return locale.toString(*d, 'f', decimals);
        }
        // Without a format, the locale's float text is used.
        return LocaleFloatText(*d);
    }
    // Any other value type shows as empty text.
    return {};
}

QVariant TDataSetModel::data(const QModelIndex& Index, int Role) const
{
    // Display and edit roles return the same text, so an editor starts from what the cell shows.
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    const int column = FieldColumn(Index.column());
    const std::string& field = Cols[static_cast<std::size_t>(Index.column())].Field;
    return DisplayText(Set.RowValue(Index.row(), column), Set.FieldDef(column), Set.Display(field));
}

QVariant TDataSetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Anything but a horizontal display header within range falls back to the base class.
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    const TGridColumn& c = Cols[static_cast<std::size_t>(Section)];
    if (!c.Caption.isEmpty())
        return c.Caption;
    const std::string& label = Set.Display(c.Field).Label;
    // The caption comes first, then the field's display label, then the field name itself.
    return QString::fromStdString(label.empty() ? c.Field : label);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (Index.isValid() && Cols[static_cast<std::size_t>(Index.column())].Editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    // The flags check keeps columns that are not editable from being written, even by direct
    // calls.
    if (!Index.isValid() || Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable))
        return false;
    const std::string& field = Cols[static_cast<std::size_t>(Index.column())].Field;
    const TFieldDef* def = Set.FieldDef(FieldColumn(Index.column()));
    const TFieldInput input = FieldInput(def, Value.toString());
    if (!input.Refusal.isEmpty()) {
        // The cell shows the row's value again; the reason appears at the cell.
        if (ShownIn)
            ShowRefusal(ShownIn->viewport(), input.Refusal, ShownIn->visualRect(Index));
        return false;
    }
    const TValue& stored = input.Value;
    try {
        // MoveTo is tried only when the row differs; a failed move returns false before anything
        // is edited.
        if (Set.RecNo() != Index.row() && !Set.MoveTo(Index.row()))
            return false;
        if (!Set.Editing())
            Set.Edit();
        Set.SetValue(field, stored);
    } catch (const EDatabaseError&) {
        return false;  // a value the field cannot hold: the cell keeps the row's value
    }
    // Signals only the edited cell so the view repaints it.
    emit dataChanged(Index, Index);
    return true;
}

// Picks the cell editor's input kind from the field type. A column without a field definition
// edits as text.
TCellKind TDataSetModel::CellKind(int Column) const
{
    const TFieldDef* def = Set.FieldDef(FieldColumn(Column));
    if (!def)
        return TCellKind::Text;
    switch (def->Type) {
    case TFieldType::Double: return TCellKind::DecimalNumber;
    case TFieldType::AutoInc:
    case TFieldType::Byte:
    case TFieldType::Word16:
    case TFieldType::Word32:
    // Boolean, auto-increment and unsigned fields are all edited as unsigned whole numbers.
    case TFieldType::Boolean: return TCellKind::UnsignedWholeNumber;
    default: return TCellKind::Text;
    }
}

void TDataSetModel::FitDateColumns(QTableView* View) const
{
    // Any date and time of the locale's short formats is at most as wide as this one (widest digits).
    static const double widest = DateTimeOf(QDate(2088, 12, 28), QTime(23, 58));
    QHeaderView* header = View->horizontalHeader();
    // The padding is the focus frame's horizontal margin on both sides plus 8 pixels.
    const int padding = 2 * View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, View) + 8;
    for (int c = 0; c < columnCount(); ++c) {
        const TFieldDef* def = Set.FieldDef(FieldColumn(c));
        if (!def || def->Type != TFieldType::DateTime)
            continue;
        const int text = View->fontMetrics().horizontalAdvance(DisplayText(widest, def, {})) + padding;
        // A section only grows: it takes the widest of the text width, the header's hint and its
        // current size.
        header->resizeSection(c, std::max({text, header->sectionSizeHint(c), header->sectionSize(c)}));
    }
}

void TDataSetModel::Attach(QTableView* View)
{
    View->setModel(this);
    // Kept so that setData can place a refusal at the cell.
    ShownIn = View;
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->verticalHeader()->setVisible(false);
    View->horizontalHeader()->setStretchLastSection(true);
    // Rows are one line high: a wrapped cell would show only its first line.
    View->setWordWrap(false);
    FitDateColumns(View);
    // The delegate asks CellKind for the input kind and FieldInput for a refusal, so the editor
    // checks text the same way setData does. The delegate gets View as its parent.
    View->setItemDelegate(new TCellInputDelegate(
        [this](const QModelIndex& Index) { return CellKind(Index.column()); },
        [this](const QModelIndex& Index, const QString& Text) {
            return FieldInput(Set.FieldDef(FieldColumn(Index.column())), Text).Refusal;
        },
        View));
    // Selects the data set's current row, keeping the view's current column (0 when there is none)
    // and skipping rows beyond rowCount.
    auto select = [this, View] {
        if (Set.RecNo() >= 0 && Set.RecNo() < rowCount())
            View->setCurrentIndex(index(Set.RecNo(), std::max(0, View->currentIndex().column())));
    };
    connect(View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) {
                // MoveTo is called only when the row differs, so selecting the row the data set
                // already has (as select does) does not move it again.
                if (Current.isValid() && Current.row() != Set.RecNo())
                    Set.MoveTo(Current.row());
            });
    // When the data set signals UpdatingRecord, an editor still open in the view is committed, so
    // its text reaches the row.
    connect(&Set, &TDataSet::UpdatingRecord, View, [View] { CommitOpenEditor(*View); });
    connect(&Set, &TDataSet::CurrentChanged, View, select);
    connect(this, &QAbstractItemModel::modelReset, View, select);
    // Selects the row that is current at the time of attaching.
    select();
}
