#pragma once
// A laid-out report: pages of placed items in report units (1/96 inch, origin at the paper's corner),
// ready to be drawn on any paint device. Pictures keep their painter so charts stay vector graphics.
#include "platform/report/report_template.h"

#include <QPainter>

#include <functional>
#include <vector>

// Paints a picture into Rect (report units; the painter is set up in report units).
using TPicturePainter = std::function<void(QPainter& Painter, const QRectF& Rect)>;
// Paints the picture of copy Copy (0-based) of a page that stands for several (TPreparedPage::Copies).
using TCopyPicturePainter = std::function<void(QPainter& Painter, const QRectF& Rect, int Copy)>;

struct TPlacedItem {
    TObjectKind Kind = TObjectKind::Text;  // Text, Line, Box or Picture
    QRectF Rect;
    QString Text;  // may hold the page tokens [PAGE] and [PAGES]
    TReportFont Font;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    bool WordWrap = false;
    QColor Color = Qt::black;
    QColor Fill;
    int Frame = 0;
    double FrameWidth = 0.75;
    QColor FrameColor;
    TCopyPicturePainter Picture;
};

// One laid-out page, or several in a row (Copies) that differ only in their page number and in the
// copy their pictures draw: such pages are made only when each is drawn, so a chart of thousands of
// pages costs the memory of one.
struct TPreparedPage {
    std::vector<TPlacedItem> Items;
    int Copies = 1;
};

class TPreparedReport {
public:
    QString Title;
    QPageSize::PageSizeId Paper = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    std::vector<TPreparedPage> Pages;  // as laid out; one may stand for several (Copies)
    QStringList UnresolvedNames;  // placeholders and bands nobody answered while it was built

    int PageCount() const;
    QPageLayout PageLayout() const;  // the paper without margins: items carry their own positions
    // Draws one page; the painter's device coordinates are scaled from report units.
    void DrawPage(QPainter& Painter, int PageIndex) const;
    // All texts of a page with the page tokens resolved, top to bottom (for checks and search).
    QStringList PageTexts(int PageIndex) const;

private:
    // The laid-out page that makes page PageIndex and the copy of it; nullptr past the end.
    const TPreparedPage* LaidOutPage(int PageIndex, int& Copy) const;
};

// Horizontal text padding inside a text box, in report units.
constexpr double ReportTextPadding = 3.0;

// Font of a text in report units, for measuring (96 dots per inch).
QFont ReportFont(const TReportFont& Font);
