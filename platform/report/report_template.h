#pragma once
// A report template: page set-up and named bands holding texts, lines, boxes, pictures and
// cross-tables. Templates are XML files of our own format (see templates/README.md). Every length is in
// report units of 1/96 inch; the files may also give millimetres ("10mm") or points ("9pt").
#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <vector>

constexpr double ReportUnitsPerInch = 96.0;

struct TReportFont {
    QString Family = QStringLiteral("DejaVu Sans");
    double PointSize = 9;
    bool Bold = false;
    bool Italic = false;
};

enum class TBandKind {
    Title,       // once, at the top of the first page
    PageHeader,  // top of every page
    PageFooter,  // bottom of every page
    Data,        // shown by the program, in the order it asks
    Summary,     // once, after the last shown band
};

enum class TObjectKind { Text, Line, Box, Picture, CrossTable };

enum TFrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

enum class TKeySort { AsGiven, Ascending, Descending };  // ascending/descending compare numbers as numbers

struct TReportObject {
    TObjectKind Kind = TObjectKind::Text;
    QString Name;
    QRectF Rect;  // relative to its band; a line runs from the top-left to the bottom-right corner
    QString Text;
    // Texts: splits Text into parts that print only when one of their values does, joined by it
    // again ("[LINE]   ·   [LOCATION]" without a line prints the location alone).
    QString Separator;
    TReportFont Font;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    bool WordWrap = false;
    QColor Color = Qt::black;
    QColor Fill;  // invalid = none
    int Frame = 0;
    double FrameWidth = 0.75;
    QColor FrameColor = QColor(0x70, 0x70, 0x70);
    // cross-tables
    QString RowTitle;
    QString ColumnTitle;
    QString CellFormat;  // digit pattern for numeric cells
    TKeySort RowSort = TKeySort::AsGiven;
    TKeySort ColumnSort = TKeySort::AsGiven;
    double MinCellWidth = 0;
    QColor HeaderFill = QColor(0xe8, 0xec, 0xf0);
};

struct TReportBand {
    QString Name;
    TBandKind Kind = TBandKind::Data;
    double Height = 0;
    bool Stretch = false;  // grows to hold word-wrapped texts
    std::vector<TReportObject> Objects;
};

struct TReportTemplate {
    QString Title;
    QPageSize::PageSizeId Paper = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins{37.8, 37.8, 37.8, 37.8};
    TReportFont Font;
    std::vector<TReportBand> Bands;

    QSizeF PaperSize() const;  // in report units
    const TReportBand* FindBand(const QString& Name) const;
    TReportBand* FindBand(const QString& Name);
    const TReportObject* FindObject(const QString& Name) const;  // any object in any band
    TReportObject* FindObject(const QString& Name);
    bool HasObject(const QString& Name) const { return FindBand(Name) || FindObject(Name); }
};

// Reads a template file. A missing, unreadable or malformed file gives false and a message naming
// the file and the fault.
bool LoadReportTemplate(const QString& FileName, TReportTemplate& Template, QString& Error);
bool ParseReportTemplate(const QByteArray& Xml, TReportTemplate& Template, QString& Error);
