#pragma once
// A laid-out report: pages of placed items in report units (1/96 inch, origin at the paper's corner),
// ready to be drawn on any paint device. Pictures keep their painter so charts stay vector graphics.
#include "platform/report/report_template.h"

#include <QPainter>

#include <functional>
#include <vector>

// Paints a picture into Rect (report units; the painter is set up in report units).
using TPicturePainter = std::function<void(QPainter& Painter, const QRectF& Rect)>;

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
    TPicturePainter Picture;
};

struct TPreparedPage {
    std::vector<TPlacedItem> Items;
};

class TPreparedReport {
public:
    QString Title;
    QPageSize::PageSizeId Paper = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    std::vector<TPreparedPage> Pages;
    QStringList UnresolvedNames;  // placeholders and bands nobody answered while it was built

    int PageCount() const { return int(Pages.size()); }
    QPageLayout PageLayout() const;  // the paper without margins: items carry their own positions
    // Draws one page; the painter's device coordinates are scaled from report units.
    void DrawPage(QPainter& Painter, int PageIndex) const;
    // All texts of a page with the page tokens resolved, top to bottom (for checks and search).
    QStringList PageTexts(int PageIndex) const;
};

// Horizontal text padding inside a text box, in report units.
constexpr double ReportTextPadding = 3.0;

// Font of a text in report units, for measuring (96 dots per inch).
QFont ReportFont(const TReportFont& Font);
