#include "platform/report/report_builder.h"

#include "platform/report/report_text.h"
#include "records/code_page_text.h"
#include "records/date_time.h"
#include "records/date_time_text.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

// A paint device of 96 dots per inch: fonts measured on it come out in report units.
QPaintDevice* MeasureDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(ReportUnitsPerInch / 0.0254));
        img.setDotsPerMeterY(qRound(ReportUnitsPerInch / 0.0254));
        return img;
    }();
    return &image;
}

QFontMetricsF Metrics(const TReportFont& Font)
{
    return QFontMetricsF(ReportFont(Font), MeasureDevice());
}

bool IsNumber(const QVariant& Value)
{
    switch (Value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::UChar: case QMetaType::SChar: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool IsWhole(const QVariant& Value)
{
    return IsNumber(Value) && Value.typeId() != QMetaType::Double && Value.typeId() != QMetaType::Float;
}

QVariant SumCells(const QVariant& A, const QVariant& B)
{
    if (IsWhole(A) && IsWhole(B))
        return A.toLongLong() + B.toLongLong();
    if (IsNumber(A) && IsNumber(B))
        return A.toDouble() + B.toDouble();
    return B;
}

void SortKeys(QStringList& Keys, TKeySort Sort)
{
    if (Sort == TKeySort::AsGiven)
        return;
    const QLocale locale;
    auto less = [&](const QString& a, const QString& b) {
        bool aNumber = false, bNumber = false;
        const double x = locale.toDouble(a, &aNumber), y = locale.toDouble(b, &bNumber);
        if (aNumber && bNumber)
            return x < y;
        if (aNumber != bNumber)
            return aNumber;  // numbers before texts
        return a.localeAwareCompare(b) < 0;
    };
    std::stable_sort(Keys.begin(), Keys.end(), less);
    if (Sort == TKeySort::Descending)
        std::reverse(Keys.begin(), Keys.end());
}

}  // namespace

TReportBuilder::TReportBuilder(TReportTemplate Template) : tmpl(std::move(Template))
{
    report.Title = tmpl.Title;
    report.Paper = tmpl.Paper;
    report.Orientation = tmpl.Orientation;
}

void TReportBuilder::EnsureStarted()
{
    // The first page waits for the first request, so its header sees the callbacks.
    if (report.Pages.empty())
        BeginPage();
}

double TReportBuilder::PageWidth() const
{
    return tmpl.PaperSize().width() - tmpl.Margins.left() - tmpl.Margins.right();
}

double TReportBuilder::PageHeight() const
{
    return tmpl.PaperSize().height() - tmpl.Margins.top() - tmpl.Margins.bottom();
}

double TReportBuilder::BandHeight(const QString& Name) const
{
    const TReportBand* band = tmpl.FindBand(Name);
    return band ? band->Height : 0;
}

void TReportBuilder::SetBandHeight(const QString& Name, double Height)
{
    if (TReportBand* band = tmpl.FindBand(Name))
        band->Height = std::max(0.0, Height);
}

void TReportBuilder::SetObjectSize(const QString& Name, const QSizeF& Size)
{
    if (TReportObject* object = tmpl.FindObject(Name))
        object->Rect.setSize(Size.expandedTo(QSizeF(0, 0)));
}

void TReportBuilder::SetPicture(const QString& Name, TPicturePainter Painter)
{
    if (TReportObject* object = tmpl.FindObject(Name); object && object->Kind == TObjectKind::Picture)
        pictures[Name] = std::move(Painter);
}

double TReportBuilder::FooterHeight() const
{
    double height = 0;
    for (const auto& band : tmpl.Bands)
        if (band.Kind == TBandKind::PageFooter)
            height += band.Height;
    return height;
}

void TReportBuilder::BeginPage()
{
    const bool first = report.Pages.empty();
    report.Pages.emplace_back();
    y = 0;
    for (const auto& band : tmpl.Bands)
        if (band.Kind == TBandKind::PageHeader) {
            PlaceBand(band, y, ResolveTexts(band));
            y += band.Height;
        }
    if (first)
        for (const auto& band : tmpl.Bands)
            if (band.Kind == TBandKind::Title) {
                PlaceBand(band, y, ResolveTexts(band));
                y += band.Height;
            }
    double footerTop = Bottom();
    for (const auto& band : tmpl.Bands)
        if (band.Kind == TBandKind::PageFooter) {
            PlaceBand(band, footerTop, ResolveTexts(band));
            footerTop += band.Height;
        }
    contentTop = y;
    pageHasContent = false;
}

void TReportBuilder::EnsureRoom(double Height)
{
    if (y + Height > Bottom() && pageHasContent)
        BeginPage();
}

void TReportBuilder::NewPage()
{
    EnsureStarted();
    if (pageHasContent)
        BeginPage();
}

void TReportBuilder::MoveDown(double Amount)
{
    EnsureStarted();
    y += Amount;
}

QStringList TReportBuilder::ResolveTexts(const TReportBand& Band)
{
    QStringList texts;
    for (const auto& object : Band.Objects)
        texts << (object.Kind == TObjectKind::Text ? ResolveObjectText(object) : QString());
    return texts;
}

double TReportBuilder::StretchedHeight(const TReportBand& Band, const QStringList& Texts) const
{
    if (!Band.Stretch)
        return Band.Height;
    double growth = 0;
    for (std::size_t i = 0; i < Band.Objects.size(); ++i) {
        const TReportObject& object = Band.Objects[i];
        if (object.Kind != TObjectKind::Text || !object.WordWrap || Texts[int(i)].isEmpty())
            continue;
        const QRectF box(0, 0, std::max(1.0, object.Rect.width() - 2 * ReportTextPadding), 1e6);
        const double needed =
            Metrics(object.Font).boundingRect(box, int(object.Align) | Qt::TextWordWrap, Texts[int(i)]).height() + 2;
        growth = std::max(growth, needed - object.Rect.height());
    }
    return Band.Height + growth;
}

void TReportBuilder::PlaceBand(const TReportBand& Band, double Top, const QStringList& Texts, double Height,
                               const TReportObject* Skip)
{
    const double growth = Height > Band.Height ? Height - Band.Height : 0;
    for (std::size_t i = 0; i < Band.Objects.size(); ++i) {
        const TReportObject& object = Band.Objects[i];
        if (&object == Skip)
            continue;
        QRectF rect = object.Rect.translated(Origin() + QPointF(0, Top));
        if (growth > 0 && object.Kind == TObjectKind::Text && object.WordWrap)
            rect.setHeight(rect.height() + growth);
        TPlacedItem item;
        item.Kind = object.Kind;
        item.Rect = rect;
        item.Text = Texts.value(int(i));
        item.Font = object.Font;
        item.Align = object.Align;
        item.WordWrap = object.WordWrap;
        item.Color = object.Color;
        item.Fill = object.Fill;
        item.Frame = object.Frame;
        item.FrameWidth = object.FrameWidth;
        item.FrameColor = object.FrameColor;
        if (object.Kind == TObjectKind::Picture) {
            if (copyPicture)
                item.Picture = copyPicture;
            else if (TPicturePainter picture = pictures.value(object.Name))
                item.Picture = [picture](QPainter& Painter, const QRectF& Rect, int) { picture(Painter, Rect); };
        }
        Page().Items.push_back(std::move(item));
    }
}

void TReportBuilder::ShowBand(const QString& Name)
{
    EnsureStarted();
    const TReportBand* band = tmpl.FindBand(Name);
    if (!band) {
        unresolved << Name;
        return;
    }
    for (const auto& object : band->Objects)
        if (object.Kind == TObjectKind::CrossTable) {
            FlowCrossTable(*band, object);
            return;
        }
    const QStringList texts = ResolveTexts(*band);
    const double height = StretchedHeight(*band, texts);
    EnsureRoom(height);
    PlaceBand(*band, y, texts, height);
    y += height;
    pageHasContent = true;
}

void TReportBuilder::ShowBandOnCopies(const QString& Name, int Copies, TCopyPicturePainter Painter)
{
    NewPage();
    copyPicture = std::move(Painter);
    ShowBand(Name);
    copyPicture = nullptr;
    Page().Copies = std::max(1, Copies);
    y = Bottom();
}

QString TReportBuilder::ValueText(const QVariant& Value, const QString& Pattern) const
{
    switch (Value.typeId()) {
    case QMetaType::QString:
        return Value.toString();
    case QMetaType::QByteArray: {
        // Stored 8-bit text is the Western code page, like every record text.
        const QByteArray bytes = Value.toByteArray();
        return FromCodePage(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime when = Value.toDateTime();
        return DateTimeTextOmittingMidnight(DateTimeOf(when.date(), when.time()));
    }
    default:
        break;
    }
    if (IsNumber(Value)) {
        if (!Pattern.isEmpty() || !IsWhole(Value))
            return FormatNumber(Value.toDouble(), Pattern);
        return Value.toString();
    }
    return Value.toString();
}

QString TReportBuilder::ResolveObjectText(const TReportObject& Object)
{
    const QStringList parts = Object.Separator.isEmpty() ? QStringList{Object.Text} : Object.Text.split(Object.Separator);
    QStringList printed;
    for (const QString& part : parts) {
        bool blank = false;
        const QString text = ResolveText(part, &blank);
        if (!blank && !text.trimmed().isEmpty())
            printed << text;
    }
    return printed.join(Object.Separator);
}

QString TReportBuilder::ResolveText(const QString& Text, bool* Blank)
{
    bool anyValue = false, anyPrinted = false;
    QString result;
    int pos = 0;
    while (pos < Text.size()) {
        const int open = Text.indexOf(u'[', pos);
        if (open >= 0 && Text.mid(open, 2) == u"[[") {  // a literal bracket
            result += Text.mid(pos, open - pos) + u'[';
            pos = open + 2;
            continue;
        }
        const int close = open < 0 ? -1 : Text.indexOf(u']', open + 1);
        if (open < 0 || close < 0) {
            result += Text.mid(pos);
            break;
        }
        result += Text.mid(pos, open - pos);
        const QString content = Text.mid(open + 1, close - open - 1).trimmed();
        pos = close + 1;
        if (content == u"PAGE" || content == u"PAGES") {
            result += u'[' + content + u']';  // known only when the pages are counted
            anyPrinted = true;
            continue;
        }
        const int bar = content.indexOf(u'|');
        const QString name = bar < 0 ? content : content.left(bar).trimmed();
        QString pattern = bar < 0 ? QString() : content.mid(bar + 1).trimmed();
        QVariant value;
        const int dot = name.indexOf(u'.');
        static const QRegularExpression numberLiteral(QStringLiteral("^-?[0-9]+(\\.([0-9]+))?$"));
        if (const auto literal = numberLiteral.match(name); literal.hasMatch()) {
            // A number of the template's own, written with the locale's decimal separator.
            value = name.toDouble();
            anyPrinted = true;
            if (pattern.isEmpty())
                pattern = literal.capturedLength(2) > 0 ? QStringLiteral("0.") + QString(literal.capturedLength(2), u'0')
                                                        : QStringLiteral("0");
        } else if (dot > 0) {
            if (field)
                value = field(name.left(dot), name.mid(dot + 1));
        } else if (variable) {
            value = variable(name);
        }
        anyValue = true;
        if (!value.isValid()) {
            if (!unresolved.contains(name))
                unresolved << name;
            continue;
        }
        const QString valueText = ValueText(value, pattern);
        anyPrinted = anyPrinted || !valueText.trimmed().isEmpty();
        result += valueText;
    }
    if (Blank)
        *Blank = anyValue && !anyPrinted;
    return result;
}

// A cross table ready to be placed: its keys in print order, each cell's text and colours after the
// program's formatting, and the measures of its rows and columns.
struct TReportBuilder::TCrossTable {
    explicit TCrossTable(const TReportObject& Object) : Cross(Object) {}

    const TReportObject& Cross;
    QStringList RowKeys, ColumnKeys;
    std::vector<std::vector<TCrossCell>> Cells;  // [row][column]
    QString RowTitle, ColumnTitle;
    TReportFont HeaderFont;
    double RowHeight = 0;
    std::vector<double> ColumnWidths;
    double RowHeaderWidth = 0;
    int HeaderRows = 1;  // 2 with a column title above the column keys
    double Left = 0;     // page coordinate of the row headers' left edge
};

namespace {

// Blocks of columns [first, end) that each fit beside the row headers.
std::vector<std::pair<int, int>> ColumnBlocks(const std::vector<double>& Widths, double RowHeaderWidth,
                                              double Available)
{
    std::vector<std::pair<int, int>> blocks;
    const int count = int(Widths.size());
    for (int first = 0; first < count;) {
        int end = first + 1;
        double width = RowHeaderWidth + Widths[first];
        while (end < count && width + Widths[end] <= Available)
            width += Widths[end++];
        blocks.emplace_back(first, end);
        first = end;
    }
    return blocks;
}

}  // namespace

TReportBuilder::TCrossTable TReportBuilder::CollectCrossCells(const TReportObject& Cross)
{
    std::vector<TCrossValue> values;
    if (crossFill)
        crossFill(Cross.Name, values);

    TCrossTable table(Cross);
    QHash<QString, int> rowIndex, columnIndex;
    std::map<std::pair<QString, QString>, QVariant> sums;
    for (const auto& value : values) {
        if (!rowIndex.contains(value.Row)) {
            rowIndex.insert(value.Row, int(table.RowKeys.size()));
            table.RowKeys << value.Row;
        }
        if (!columnIndex.contains(value.Column)) {
            columnIndex.insert(value.Column, int(table.ColumnKeys.size()));
            table.ColumnKeys << value.Column;
        }
        QVariant& cell = sums[{value.Row, value.Column}];
        cell = cell.isValid() ? SumCells(cell, value.Cell) : value.Cell;
    }
    SortKeys(table.RowKeys, Cross.RowSort);
    SortKeys(table.ColumnKeys, Cross.ColumnSort);

    table.Cells.assign(table.RowKeys.size(), std::vector<TCrossCell>(table.ColumnKeys.size()));
    for (int r = 0; r < table.RowKeys.size(); ++r)
        for (int c = 0; c < table.ColumnKeys.size(); ++c) {
            TCrossCell& cell = table.Cells[r][c];
            cell.CrossName = Cross.Name;
            cell.RowKey = table.RowKeys[r];
            cell.ColumnKey = table.ColumnKeys[c];
            const auto found = sums.find({table.RowKeys[r], table.ColumnKeys[c]});
            if (found != sums.end()) {
                cell.Value = found->second;
                cell.Text = ValueText(cell.Value, Cross.CellFormat);
            }
            if (crossCell)
                crossCell(cell);
        }
    return table;
}

void TReportBuilder::MeasureCrossTable(TCrossTable& Table)
{
    const TReportObject& cross = Table.Cross;
    Table.RowTitle = ResolveText(cross.RowTitle);
    Table.ColumnTitle = ResolveText(cross.ColumnTitle);
    Table.HeaderRows = Table.ColumnTitle.isEmpty() ? 1 : 2;
    Table.HeaderFont = cross.Font;
    Table.HeaderFont.Bold = true;
    const QFontMetricsF cellMetrics = Metrics(cross.Font);
    const QFontMetricsF headerMetrics = Metrics(Table.HeaderFont);
    const double pad = ReportTextPadding;
    Table.RowHeight = std::ceil(std::max(cellMetrics.height(), headerMetrics.height()) * 1.35);
    Table.ColumnWidths.assign(Table.ColumnKeys.size(), 0);
    for (int c = 0; c < Table.ColumnKeys.size(); ++c) {
        double w = std::max(cross.MinCellWidth, headerMetrics.horizontalAdvance(Table.ColumnKeys[c]) + 2 * pad + 2);
        for (int r = 0; r < Table.RowKeys.size(); ++r) {
            const TCrossCell& cell = Table.Cells[r][c];
            const QFontMetricsF& m = cell.Bold ? headerMetrics : cellMetrics;
            w = std::max(w, m.horizontalAdvance(cell.Text) + 2 * pad + 2);
        }
        Table.ColumnWidths[c] = std::ceil(w);
    }
    double rowHeaderWidth = headerMetrics.horizontalAdvance(Table.RowTitle) + 2 * pad + 2;
    for (const auto& key : Table.RowKeys)
        rowHeaderWidth = std::max(rowHeaderWidth, headerMetrics.horizontalAdvance(key) + 2 * pad + 2);
    Table.RowHeaderWidth = std::ceil(std::max(rowHeaderWidth, cross.MinCellWidth));
    Table.Left = Origin().x() + cross.Rect.left();
}

TPlacedItem TReportBuilder::CrossCellItem(const TCrossTable& Table, const QRectF& Rect, const QString& Text,
                                          bool Header, Qt::Alignment Align) const
{
    TPlacedItem item;
    item.Kind = TObjectKind::Text;
    item.Rect = Rect;
    item.Text = Text;
    item.Font = Header ? Table.HeaderFont : Table.Cross.Font;
    item.Align = Align | Qt::AlignVCenter;
    item.Fill = Header ? Table.Cross.HeaderFill : QColor();
    item.Frame = FrameAll;
    item.FrameWidth = 0.5;
    item.FrameColor = Table.Cross.FrameColor;
    return item;
}

void TReportBuilder::PlaceCrossHeader(const TCrossTable& Table, int First, int End)
{
    const double left = Table.Left, rowHeight = Table.RowHeight;
    double blockWidth = 0;
    for (int c = First; c < End; ++c)
        blockWidth += Table.ColumnWidths[c];
    double top = Origin().y() + y;
    if (Table.HeaderRows == 2) {
        Page().Items.push_back(
            CrossCellItem(Table, QRectF(left, top, Table.RowHeaderWidth, rowHeight), QString(), true, Qt::AlignLeft));
        Page().Items.push_back(CrossCellItem(Table, QRectF(left + Table.RowHeaderWidth, top, blockWidth, rowHeight),
                                             Table.ColumnTitle, true, Qt::AlignHCenter));
        top += rowHeight;
    }
    Page().Items.push_back(
        CrossCellItem(Table, QRectF(left, top, Table.RowHeaderWidth, rowHeight), Table.RowTitle, true, Qt::AlignLeft));
    double x = left + Table.RowHeaderWidth;
    for (int c = First; c < End; ++c) {
        Page().Items.push_back(CrossCellItem(Table, QRectF(x, top, Table.ColumnWidths[c], rowHeight),
                                             Table.ColumnKeys[c], true, Qt::AlignHCenter));
        x += Table.ColumnWidths[c];
    }
    y += Table.HeaderRows * rowHeight;
}

void TReportBuilder::PlaceCrossRow(const TCrossTable& Table, int Row, int First, int End)
{
    const double top = Origin().y() + y;
    Page().Items.push_back(CrossCellItem(Table, QRectF(Table.Left, top, Table.RowHeaderWidth, Table.RowHeight),
                                         Table.RowKeys[Row], true, Qt::AlignRight));
    double x = Table.Left + Table.RowHeaderWidth;
    for (int c = First; c < End; ++c) {
        const TCrossCell& cell = Table.Cells[Row][c];
        TPlacedItem item = CrossCellItem(Table, QRectF(x, top, Table.ColumnWidths[c], Table.RowHeight), cell.Text,
                                         false, Qt::AlignRight);
        item.Color = cell.Color;
        item.Fill = cell.Fill;
        item.Font.Bold = cell.Bold;
        Page().Items.push_back(std::move(item));
        x += Table.ColumnWidths[c];
    }
    y += Table.RowHeight;
}

void TReportBuilder::FlowCrossTable(const TReportBand& Band, const TReportObject& Cross)
{
    TCrossTable table = CollectCrossCells(Cross);
    const QStringList headTexts = ResolveTexts(Band);
    const double headHeight = Cross.Rect.top();
    if (table.RowKeys.isEmpty() || table.ColumnKeys.isEmpty()) {
        EnsureRoom(Band.Height);
        PlaceBand(Band, y, headTexts, Band.Height, &Cross);
        y += Band.Height;
        pageHasContent = true;
        return;
    }
    MeasureCrossTable(table);
    const double rowHeight = table.RowHeight;
    const int headerRows = table.HeaderRows;

    EnsureRoom(headHeight + (headerRows + 1) * rowHeight);
    PlaceBand(Band, y, headTexts, Band.Height, &Cross);
    y += headHeight;
    pageHasContent = true;
    const auto blocks = ColumnBlocks(table.ColumnWidths, table.RowHeaderWidth, PageWidth() - Cross.Rect.left());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto [first, end] = blocks[b];
        if (b > 0) {
            y += rowHeight;
            EnsureRoom((headerRows + 1) * rowHeight);
        }
        PlaceCrossHeader(table, first, end);
        for (int r = 0; r < table.RowKeys.size(); ++r) {
            if (y + rowHeight > Bottom()) {
                BeginPage();
                pageHasContent = true;
                PlaceCrossHeader(table, first, end);
            }
            PlaceCrossRow(table, r, first, end);
        }
    }
    y += std::max(0.0, Band.Height - Cross.Rect.bottom());
}

TPreparedReport TReportBuilder::Finish()
{
    EnsureStarted();
    for (const auto& band : tmpl.Bands)
        if (band.Kind == TBandKind::Summary)
            ShowBand(band.Name);
    report.UnresolvedNames = unresolved;
    TPreparedReport result = std::move(report);
    report = TPreparedReport();
    report.Title = tmpl.Title;
    report.Paper = tmpl.Paper;
    report.Orientation = tmpl.Orientation;
    return result;
}
