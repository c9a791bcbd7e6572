#include "platform/report/prepared_report.h"

#include <QImage>
#include <QPaintDevice>

QFont ReportFont(const TReportFont& Font)
{
    QFont font(Font.Family);
    font.setPointSizeF(Font.PointSize);
    font.setBold(Font.Bold);
    font.setItalic(Font.Italic);
    font.setHintingPreference(QFont::PreferNoHinting);  // the same widths on screen, paper and PDF
    return font;
}

QPageLayout TPreparedReport::PageLayout() const
{
    return QPageLayout(QPageSize(Paper), Orientation, QMarginsF(0, 0, 0, 0));
}

namespace {

QString ResolvePageTokens(QString Text, int PageIndex, int PageCount)
{
    Text.replace(QStringLiteral("[PAGE]"), QString::number(PageIndex + 1));
    Text.replace(QStringLiteral("[PAGES]"), QString::number(PageCount));
    return Text;
}

void DrawFrame(QPainter& Painter, const TPlacedItem& Item)
{
    if (!Item.Frame)
        return;
    QPen pen(Item.FrameColor, Item.FrameWidth);
    pen.setCapStyle(Qt::SquareCap);
    Painter.setPen(pen);
    const QRectF r = Item.Rect;
    if (Item.Frame & FrameLeft) Painter.drawLine(r.topLeft(), r.bottomLeft());
    if (Item.Frame & FrameTop) Painter.drawLine(r.topLeft(), r.topRight());
    if (Item.Frame & FrameRight) Painter.drawLine(r.topRight(), r.bottomRight());
    if (Item.Frame & FrameBottom) Painter.drawLine(r.bottomLeft(), r.bottomRight());
}

}  // namespace

int TPreparedReport::PageCount() const
{
    int count = 0;
    for (const auto& page : Pages)
        count += page.Copies;
    return count;
}

const TPreparedPage* TPreparedReport::LaidOutPage(int PageIndex, int& Copy) const
{
    if (PageIndex < 0)
        return nullptr;
    for (const auto& page : Pages) {
        if (PageIndex < page.Copies) {
            Copy = PageIndex;
            return &page;
        }
        PageIndex -= page.Copies;
    }
    return nullptr;
}

void TPreparedReport::DrawPage(QPainter& Painter, int PageIndex) const
{
    int copy = 0;
    const TPreparedPage* page = LaidOutPage(PageIndex, copy);
    if (!page)
        return;
    const int pageCount = PageCount();
    QPaintDevice* device = Painter.device();
    const double scale = device ? device->logicalDpiY() / ReportUnitsPerInch : 1.0;
    Painter.save();
    Painter.scale(scale, scale);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& item : page->Items) {
        switch (item.Kind) {
        case TObjectKind::Line: {
            QPen pen(item.FrameColor, item.FrameWidth);
            Painter.setPen(pen);
            Painter.drawLine(item.Rect.topLeft(), item.Rect.bottomRight());
            break;
        }
        case TObjectKind::Box:
        case TObjectKind::Text: {
            if (item.Fill.isValid())
                Painter.fillRect(item.Rect, item.Fill);
            if (item.Kind == TObjectKind::Text && !item.Text.isEmpty()) {
                // Point sizes refer to the device's dots per inch, which the scale already covers.
                TReportFont font = item.Font;
                if (scale > 0)
                    font.PointSize /= scale;
                Painter.setFont(ReportFont(font));
                Painter.setPen(item.Color);
                int flags = int(item.Align);
                if (item.WordWrap)
                    flags |= Qt::TextWordWrap;
                const QRectF inner = item.Rect.adjusted(ReportTextPadding, 0, -ReportTextPadding, 0);
                Painter.drawText(inner, flags, ResolvePageTokens(item.Text, PageIndex, pageCount));
            }
            DrawFrame(Painter, item);
            break;
        }
        case TObjectKind::Picture:
            if (item.Picture) {
                Painter.save();
                Painter.setClipRect(item.Rect);
                item.Picture(Painter, item.Rect, copy);
                Painter.restore();
            }
            DrawFrame(Painter, item);
            break;
        case TObjectKind::CrossTable:
            break;
        }
    }
    Painter.restore();
}

QStringList TPreparedReport::PageTexts(int PageIndex) const
{
    QStringList texts;
    int copy = 0;
    const TPreparedPage* page = LaidOutPage(PageIndex, copy);
    if (!page)
        return texts;
    const int pageCount = PageCount();
    for (const auto& item : page->Items)
        if (item.Kind == TObjectKind::Text && !item.Text.isEmpty())
            texts << ResolvePageTokens(item.Text, PageIndex, pageCount);
    return texts;
}
