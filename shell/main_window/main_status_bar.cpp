/*
 * Builds the main status bar. Panel 0 is a fixed strip of nine lamps in three triples (device,
 * recorder, activity), and each Show call leaves one lamp per triple visible. Panels 1, 2, 4 and 5
 * are plain-text labels, and panel 3 holds the battery bar. PanelWanted keeps each panel's
 * requested visibility, so panels hidden under a temporary message come back as last requested. A
 * permanent elided label at the right reports a refused settings file.
 */
#include "shell/main_window/main_status_bar.h"

#include "platform/screen/plain_text.h"
#include "records/shown_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// Draws a 16×16 transparent pixmap holding an antialiased 11-pixel disc. The disc is shaded from a
// lighter tint near its top left to Colour, with a darker outline.
QPixmap Lamp(const QColor& Colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Colour.darker(160), 1));
    QRadialGradient gradient(6, 6, 8);
    gradient.setColorAt(0, Colour.lighter(170));
    gradient.setColorAt(1, Colour);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return pixmap;
}

// Indexed like Indicators: 0–2 device, 3–5 recorder, 6–8 activity, each triple starting with its
// off state.
const char* const IndicatorHints[TMainStatusBar::IndicatorCount] = {
    "No device", "Cable connected", "Radio dongle connected",
    "No recorder", "Recorder on the cable", "Recorder over radio",
    "Idle", "Polling", "Polling error"};

// A line of text that takes the room the panels leave and no more: a long text ends in "…" rather
// than widening the window (its whole text is in the tool tip).
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Only one ellipsis wide, so the layout can shrink the notice almost to nothing instead of
    // widening the window.
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), QLabel::minimumSizeHint().height()};
    }

protected:
    // Replaces QLabel's painting, so the text is cut to the contents width with a trailing
    // ellipsis.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

}  // namespace

TMainStatusBar::TMainStatusBar(QWidget* Parent) : QStatusBar(Parent)
{
    setObjectName(QStringLiteral("MainStatusBar"));
    setSizeGripEnabled(true);

    auto* lamps = new QWidget(this);
    auto* lampLayout = new QHBoxLayout(lamps);
    lampLayout->setContentsMargins(2, 0, 2, 0);
    lampLayout->setSpacing(2);
    // The first lamp of each triple is grey. Green and blue follow, and the activity triple ends
    // in red.
    const QColor off(0xb0, 0xb0, 0xb0), green(0x2e, 0xb8, 0x3a), blue(0x2a, 0x6f, 0xdb), red(0xd8, 0x2a, 0x2a);
    const QColor colours[IndicatorCount] = {off, green, blue, off, green, blue, off, green, red};
    for (int i = 0; i < IndicatorCount; ++i) {
        Indicators[i] = new QLabel(lamps);
        Indicators[i]->setPixmap(Lamp(colours[i]));
        Indicators[i]->setToolTip(QString::fromLatin1(IndicatorHints[i]));
        Indicators[i]->setObjectName(QStringLiteral("Indicator%1").arg(i));
        lampLayout->addWidget(Indicators[i]);
        // Only lamps 0, 3 and 6, the off lamps, show at first, so each triple starts off.
        Indicators[i]->setVisible(i % 3 == 0);
    }
    lamps->setFixedWidth(69);
    Panels[0] = lamps;

    // A width of 0 means no fixed width. The last panel is added with stretch 1, so it takes the
    // leftover room.
    const int widths[PanelCount] = {69, 200, 200, 100, 400, 0};
    for (int i = 1; i < PanelCount; ++i) {
        // Panel 3 is a container for the battery bar, so TextPanel returns null for it.
        if (i == 3) {
            auto* container = new QWidget(this);
            auto* layout = new QHBoxLayout(container);
            layout->setContentsMargins(2, 2, 2, 2);
            Battery = new QProgressBar(container);
            Battery->setObjectName(QStringLiteral("BatteryLevel"));
            Battery->setToolTip(QStringLiteral("Remaining battery capacity"));
            Battery->setRange(0, 100);
            Battery->setTextVisible(false);
            layout->addWidget(Battery);
            Panels[i] = container;
        } else {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            Panels[i] = label;
        }
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        if (widths[i] > 0)
            Panels[i]->setFixedWidth(widths[i]);
    }
    for (int i = 0; i < PanelCount; ++i) {
        addWidget(Panels[i], i == PanelCount - 1 ? 1 : 0);
        // Every panel starts out wanted visible.
        PanelWanted[i] = true;
    }
    // The bar hides the panels under a command's hint and shows them again as they were; the idle
    // pass may have changed that meanwhile.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& Message) {
        // An empty message means the hint is gone, and each panel takes its last requested state.
        if (Message.isEmpty())
            for (int i = 0; i < PanelCount; ++i)
                Panels[i]->setVisible(PanelWanted[i]);
    });
    // Beside the panels, not in one: the idle pass rewrites panel 4, the link panels 1, 2 and 5.
    Notice = new TElidedLabel(this);
    Notice->setObjectName(QStringLiteral("SettingsNotice"));
    Notice->setTextFormat(Qt::PlainText);
    Notice->setVisible(false);
    addPermanentWidget(Notice);
}

// The tool tip holds the shown file name, the refusal and a fixed sentence. The text is set even
// when Refusal is empty, but then the notice stays hidden.
void TMainStatusBar::ShowSettingsNotice(const QString& File, const QString& Refusal)
{
    Notice->setText(QStringLiteral("Settings file not used: ") + Refusal);
    Notice->setToolTip(PlainToolTip(ShownFileName(File) + QStringLiteral("\n") + Refusal +
                                    QStringLiteral(".\nDefault settings are used, and the file is left as it is.")));
    Notice->setVisible(!Refusal.isEmpty());
}

// Shows only index Visible among First to First + 2. A Visible outside that range hides all three
// lamps.
void TMainStatusBar::ShowTriple(int First, int Visible)
{
    for (int i = First; i < First + 3; ++i)
        Indicators[i]->setVisible(i == Visible);
}

void TMainStatusBar::ShowDeviceIndicator(bool On, bool IsRadio)
{
    // For example, On with a cable link picks lamp 1, and On over radio picks lamp 2.
    ShowTriple(0, !On ? 0 : IsRadio ? 2 : 1);
}

void TMainStatusBar::ShowRecorderIndicator(bool On, bool IsRadio)
{
    ShowTriple(3, !On ? 3 : IsRadio ? 5 : 4);
}

void TMainStatusBar::ShowActivityIndicator(bool On, bool Error)
{
    ShowTriple(6, !On ? 6 : Error ? 8 : 7);
}

// Uses isHidden, the lamp's own hidden state, so the answer holds even while the bar or the panel
// itself is hidden. Returns -1 if all three lamps are hidden.
int TMainStatusBar::VisibleIndicator(int Triple) const
{
    for (int i = Triple * 3; i < Triple * 3 + 3; ++i)
        if (!Indicators[i]->isHidden())
            return i;
    return -1;
}

// Does nothing for panels that are not labels (0 and 3), and skips setting text that is unchanged.
void TMainStatusBar::SetPanelText(int Index, const QString& Text)
{
    if (QLabel* label = TextPanel(Index); label && label->text() != Text)
        label->setText(Text);
}

// Always records the request, but applies it now only when no message covers the panels. Otherwise
// the messageChanged handler applies it later.
void TMainStatusBar::SetPanelVisible(int Index, bool Visible)
{
    PanelWanted[Index] = Visible;
    if (currentMessage().isEmpty())
        Panels[Index]->setVisible(Visible);
}

// Style 0 sets a flat background, and any other value sets a vertical blue gradient.
void TMainStatusBar::ApplyStyle(int Style)
{
    setStyleSheet(Style == 0 ? QStringLiteral("QStatusBar { background: #ece9d8; }")
                             : QStringLiteral("QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                              "stop:0 #dde9fb, stop:1 #a8c4ef); }"));
}
