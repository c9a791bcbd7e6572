/*
 * Shows a prepared report one page at a time in a dialog. TReportPage paints the current page,
 * scaled by the zoom, inside a scroll area, and TReportPreview's toolbar actions and page spin box
 * change the page index and the zoom. The page widget and the dialog keep only references to the
 * report, so the report must outlive them. Every navigation goes through SetCurrentPage, which
 * clamps the page and keeps the spin box in step. Every zoom change goes through SetZoom, which
 * resizes the page widget to the paper size times the zoom.
 */
#include "platform/report/report_preview.h"

#include "platform/screen/numeric_key_filter.h"
#include "platform/screen/refusal_balloon.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// The page on screen, drawn from the report each time it is painted.
class TReportPage : public QWidget {
public:
    explicit TReportPage(const TPreparedReport& Report) : Report(Report)
    {
        setAutoFillBackground(false);
        Resize();
    }
    // The paper in report units (1/96 inch).
    QSizeF PaperSize() const { return Report.PageLayout().fullRectPoints().size() * (ReportUnitsPerInch / 72.0); }
    int PageIndex = 0;
    double Zoom = 1.0;
    // A fixed size makes the scroll area scroll over the zoomed page; at zoom 1.25, A4 becomes 992
    // x 1403.
    void Resize() { setFixedSize((PaperSize() * Zoom).toSize()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The background is not filled automatically, so the paper is painted white here.
        painter.fillRect(rect(), Qt::white);
        // DrawPage scales report units to the device's dots per inch; the zoom comes on top.
        const double deviceScale = logicalDpiY() / ReportUnitsPerInch;
        // Dividing by the device scale cancels the scaling in DrawPage. At 120 dpi, deviceScale is
        // 1.25 and zoom 1 gives a painter scale of 0.8, so one report unit is one widget pixel
        // times the zoom.
        painter.scale(Zoom / deviceScale, Zoom / deviceScale);
        Report.DrawPage(painter, PageIndex);
    }

private:
    const TPreparedReport& Report;
};

namespace {

// The page box takes digits only; any other character is refused with the balloon, not dropped.
class TPageKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto typed = TypedCharacter(static_cast<const QKeyEvent&>(*Event));
        // Events with no character and control characters below 32, such as Backspace and Enter,
        // pass on to the box, and so do digits.
        if (!typed || *typed < 32 || (*typed >= u'0' && *typed <= u'9'))
            return false;
        ShowRefusal(static_cast<QWidget*>(Object),
                    RefusedKeyMessage(*typed, QStringLiteral("Page numbers take digits only.")));
        // Returning true consumes the key, so the refused character never reaches the box.
        return true;
    }
};

}  // namespace

TReportPreview::TReportPreview(const TPreparedReport& Report, QWidget* Parent)
    : QDialog(Parent), Report(Report), Bar(new QToolBar(this)), Scroll(new QScrollArea(this)),
      View(new TReportPage(Report)), PageBox(new QSpinBox(this)), PageCountLabel(new QLabel(this))
{
    setWindowTitle(Report.Title.isEmpty() ? QStringLiteral("Preview") : Report.Title);
    // At least 1, so the spin box range and the "of" label stay valid for an empty report.
    const int pages = std::max(1, Report.PageCount());
    auto add = [this](const QString& Text, QKeySequence Key, auto Slot) {
        QAction* action = Bar->addAction(Text, this, Slot);
        action->setShortcut(Key);
        return action;
    };
    add(QStringLiteral("First page"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { SetCurrentPage(1); });
    add(QStringLiteral("Previous page"), QKeySequence(Qt::Key_PageUp), [this] { SetCurrentPage(CurrentPage() - 1); });
    PageBox->setRange(1, pages);
    // valueChanged then fires only on Enter or when the box loses focus, not after each digit.
    PageBox->setKeyboardTracking(false);
    PageBox->installEventFilter(new TPageKeyFilter(PageBox));
    Bar->addWidget(PageBox);
    PageCountLabel->setText(QStringLiteral(" of %1 ").arg(pages));
    Bar->addWidget(PageCountLabel);
    add(QStringLiteral("Next page"), QKeySequence(Qt::Key_PageDown), [this] { SetCurrentPage(CurrentPage() + 1); });
    add(QStringLiteral("Last page"), QKeySequence(Qt::CTRL | Qt::Key_End), [this, pages] { SetCurrentPage(pages); });
    Bar->addSeparator();
    add(QStringLiteral("Zoom in"), QKeySequence::ZoomIn, [this] { SetZoom(Zoom() * 1.25); });
    add(QStringLiteral("Zoom out"), QKeySequence::ZoomOut, [this] { SetZoom(Zoom() / 1.25); });
    add(QStringLiteral("Page width"), QKeySequence(), [this] { FitWidth(); });
    add(QStringLiteral("Whole page"), QKeySequence(), [this] { FitPage(); });
    Bar->addSeparator();
    connect(PageBox, &QSpinBox::valueChanged, this, [this](int Page) { SetCurrentPage(Page); });

    Scroll->setWidget(View);
    Scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Scroll->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Bar);
    layout->addWidget(Scroll, 1);
    resize(900, 1000);
}

int TReportPreview::CurrentPage() const
{
    return View->PageIndex + 1;
}

void TReportPreview::SetCurrentPage(int Page)
{
    // Clamped to the report: 0 becomes 1, and anything past the end becomes the last page.
    Page = std::clamp(Page, 1, std::max(1, Report.PageCount()));
    if (Page != CurrentPage()) {
        View->PageIndex = Page - 1;
        Scroll->verticalScrollBar()->setValue(0);
        View->update();
    }
    // The guard ends the loop in which setValue emits valueChanged and calls back here with the
    // same page, which then changes nothing.
    if (PageBox->value() != Page)
        PageBox->setValue(Page);
}

double TReportPreview::Zoom() const
{
    return View->Zoom;
}

void TReportPreview::SetZoom(double Zoom)
{
    // The zoom is kept between 0.1 and 8, whatever the fit calculations or repeated zoom steps
    // produce.
    View->Zoom = std::clamp(Zoom, 0.1, 8.0);
    View->Resize();
    View->update();
}

void TReportPreview::FitWidth()
{
    // For example, an 860-pixel viewport with a 1-pixel frame leaves 842, which gives a zoom of
    // about 1.06 on A4.
    const int room = Scroll->viewport()->width() - 2 * Scroll->frameWidth() - 16;
    SetZoom(room / View->PaperSize().width());
}

void TReportPreview::FitPage()
{
    const QSize room = Scroll->viewport()->size() - QSize(16, 16);
    // The smaller of the two ratios makes both the width and the height fit.
    SetZoom(std::min(room.width() / View->PaperSize().width(), room.height() / View->PaperSize().height()));
}

void TReportPreview::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Only the first show fits the width, so later shows keep the user's zoom; at show time the
    // viewport has its laid-out size.
    if (!Shown) {
        Shown = true;
        FitWidth();  // the page's width fills the window at first
    }
}
