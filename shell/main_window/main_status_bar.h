#pragma once
// The main window's status bar: panel 0 with three indicator triples (device, recorder, activity),
// text panels 1, 2, 4 and 5, and panel 3 holding the battery bar.
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <array>

class TMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TMainStatusBar(QWidget* Parent = nullptr);

    static constexpr int IndicatorCount = 9;
    static constexpr int PanelCount = 6;

    // Exactly one indicator of each triple is visible: off, cable (green) or radio/error.
    void ShowDeviceIndicator(bool On, bool IsRadio);
    void ShowRecorderIndicator(bool On, bool IsRadio);
    void ShowActivityIndicator(bool On, bool Error);
    // Index of the visible indicator of triple 0, 1 or 2 (0..8).
    int VisibleIndicator(int Triple) const;

    QWidget* Panel(int Index) const { return Panels[Index]; }
    QLabel* TextPanel(int Index) const { return qobject_cast<QLabel*>(Panels[Index]); }
    void SetPanelText(int Index, const QString& Text);
    // While a command's hint covers the panels, the panel takes this state once the hint is gone.
    void SetPanelVisible(int Index, bool Visible);
    QProgressBar* BatteryBar() const { return Battery; }

    // Look of the bar: 0 the plain one, any other value the blue one.
    void ApplyStyle(int Style);

    // Says at the right end of the bar that the settings file was not used and why; hidden while
    // Refusal is empty.
    void ShowSettingsNotice(const QString& File, const QString& Refusal);
    QLabel* SettingsNotice() const { return Notice; }

private:
    void ShowTriple(int First, int Visible);

    std::array<QLabel*, IndicatorCount> Indicators{};
    std::array<QWidget*, PanelCount> Panels{};
    std::array<bool, PanelCount> PanelWanted{};
    QProgressBar* Battery = nullptr;
    QLabel* Notice = nullptr;
};
