#pragma once
// Lays out a report from a template band by band, the way the program asks for them: shown bands
// flow down the page and move to a new page when they do not fit; page headers and footers repeat;
// cross-tables break across pages (rows) and into blocks of columns that fit the page width.
//
// Texts hold placeholders in brackets: [Name] asks the variable callback, [DataSet.FIELD] the field
// callback, both optionally with a digit pattern for numbers: [DataSet.SPAN|0.0]. [PAGE] and [PAGES]
// are the page number and the page count; "[[" prints a bracket. A name nobody answers prints empty and is listed in
// UnresolvedNames(). A text whose values all print empty prints nothing, so no unit or label of its own
// stands alone ("[DataSet.SPAN] m" without a span); a text with a separator does so part by part.
#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <vector>

using TVariableCallback = std::function<QVariant(const QString& Name)>;
using TFieldCallback = std::function<QVariant(const QString& DataSet, const QString& Field)>;

// One value added to a cross-table: cells with the same row and column keys are summed.
struct TCrossValue {
    QString Row;
    QString Column;
    QVariant Cell;
    bool operator==(const TCrossValue&) const = default;
};
using TCrossFillCallback = std::function<void(const QString& CrossName, std::vector<TCrossValue>& Values)>;

// A cross-table cell just before it is printed; the callback may change its text and colours.
struct TCrossCell {
    QString CrossName;
    QString RowKey;
    QString ColumnKey;
    QVariant Value;  // invalid for an empty cell
    QString Text;
    QColor Color = Qt::black;
    QColor Fill;
    bool Bold = false;
};
using TCrossCellCallback = std::function<void(TCrossCell& Cell)>;

class TReportBuilder {
public:
    explicit TReportBuilder(TReportTemplate Template);

    void SetVariableCallback(TVariableCallback Callback) { variable = std::move(Callback); }
    void SetFieldCallback(TFieldCallback Callback) { field = std::move(Callback); }
    void SetCrossFillCallback(TCrossFillCallback Callback) { crossFill = std::move(Callback); }
    void SetCrossCellCallback(TCrossCellCallback Callback) { crossCell = std::move(Callback); }

    const TReportTemplate& Template() const { return tmpl; }
    bool HasObject(const QString& Name) const { return tmpl.HasObject(Name); }

    // The printable area inside the margins, in report units.
    double PageWidth() const;
    double PageHeight() const;
    double BandHeight(const QString& Name) const;
    void SetBandHeight(const QString& Name, double Height);
    void SetObjectSize(const QString& Name, const QSizeF& Size);
    // The painter of a picture object, used from the next time its band is shown.
    void SetPicture(const QString& Name, TPicturePainter Painter);

    void ShowBand(const QString& Name);
    // Shows the band Name on a page of its own that stands for Copies pages; Painter draws the band's
    // pictures of each copy when that page is drawn. What follows starts on a new page. (A title band
    // on the same page would repeat: chart templates have none.)
    void ShowBandOnCopies(const QString& Name, int Copies, TCopyPicturePainter Painter);
    // Starts a new page unless the current one holds no shown band yet.
    void NewPage();
    void MoveDown(double Amount);

    // Adds the summary bands and hands over the pages; the builder is empty afterwards.
    TPreparedReport Finish();
    const QStringList& UnresolvedNames() const { return unresolved; }

private:
    TReportTemplate tmpl;
    TVariableCallback variable;
    TFieldCallback field;
    TCrossFillCallback crossFill;
    TCrossCellCallback crossCell;
    TPreparedReport report;
    double y = 0;           // print position below the top margin
    double contentTop = 0;  // first position below the page header
    bool pageHasContent = false;
    QStringList unresolved;
    QHash<QString, TPicturePainter> pictures;
    TCopyPicturePainter copyPicture;  // while a band is shown on copies

    double FooterHeight() const;
    double Bottom() const { return PageHeight() - FooterHeight(); }
    void BeginPage();
    void EnsureStarted();
    QStringList ResolveTexts(const TReportBand& Band);
    double StretchedHeight(const TReportBand& Band, const QStringList& Texts) const;
    void PlaceBand(const TReportBand& Band, double Top, const QStringList& Texts, double Height = -1,
                   const TReportObject* Skip = nullptr);
    // The text with its placeholders filled in; Blank tells that it has values and that all of them
    // printed empty (the page numbers and the template's own numbers are never empty).
    QString ResolveText(const QString& Text, bool* Blank = nullptr);
    QString ResolveObjectText(const TReportObject& Object);
    QString ValueText(const QVariant& Value, const QString& Pattern) const;
    // A cross table flows over as many pages as its rows need, in blocks of the columns that fit
    // beside its row headers.
    void FlowCrossTable(const TReportBand& Band, const TReportObject& Cross);
    struct TCrossTable;
    TCrossTable CollectCrossCells(const TReportObject& Cross);
    void MeasureCrossTable(TCrossTable& Table);
    TPlacedItem CrossCellItem(const TCrossTable& Table, const QRectF& Rect, const QString& Text, bool Header,
                              Qt::Alignment Align) const;
    void PlaceCrossHeader(const TCrossTable& Table, int First, int End);
    void PlaceCrossRow(const TCrossTable& Table, int Row, int First, int End);
    void EnsureRoom(double Height);
    TPreparedPage& Page() { return report.Pages.back(); }
    QPointF Origin() const { return {tmpl.Margins.left(), tmpl.Margins.top()}; }
};
