/*
 * Pushes the communication form's link status into the main window's status bar and indicators.
 * Before connecting the form's signals, it hands the form the main window's switches and settings
 * paths.
 */
#include "shell/main_window/frm_main_link_status.h"

#include "comm/frm_comm.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/main_status_bar.h"

#include <QFile>
#include <QPalette>

void ApplyLinkStatus(TfrmMain& Main, const TLinkStatusView& View)
{
    TMainStatusBar* Bar = Main.StatusBar();
    Bar->SetPanelText(1, View.DeviceText);
    Bar->SetPanelVisible(2, View.DateAndBatteryVisible);
    Bar->SetPanelVisible(3, View.DateAndBatteryVisible);
    Bar->SetPanelVisible(5, View.TemperatureVisible);
    // The battery bar's colour and value change only when the battery is shown. An empty date or
    // temperature text leaves that panel's previous text in place.
    if (View.BatteryShown) {
        QPalette Palette = Bar->BatteryBar()->palette();
        Palette.setColor(QPalette::Highlight, View.BatteryColor);
        Bar->BatteryBar()->setPalette(Palette);
        Bar->BatteryBar()->setValue(View.Battery);
    }
    if (!View.DateText.isEmpty())
        Bar->SetPanelText(2, View.DateText);
    if (!View.TemperatureText.isEmpty())
        Bar->SetPanelText(5, View.TemperatureText);
    Main.ShowRecorderIndicator(View.RecorderIndicator);
}

void ConnectLinkStatus(TfrmMain& Main, TfrmComm& Comm, bool StartPlugDetection)
{
    Comm.ExtraMode = Main.ExtraMode;
    Comm.SettingsFolder = Main.SettingsFolder;
    Comm.SettingsFileName = Main.SettingsFile();
    if (Main.TraceMode)
        Comm.RotateTraceFiles(Main.SettingsFolder);
    Comm.SlowTraceMode = Main.TraceMode;
    Comm.SlowTraceFolder = QFile::encodeName(Main.SettingsFolder).toStdString();
    // Main is the context object, so both connections end when the main window is destroyed.
    QObject::connect(&Comm, &TfrmComm::LinkStatusChanged, &Main,
                     [&Main](const TLinkStatusView& View) { ApplyLinkStatus(Main, View); });
    QObject::connect(&Comm, &TfrmComm::ActivityIndicatorChanged, &Main,
                     [&Main](bool On, bool Error) { Main.ShowActivityIndicator(On, Error); });
    // Detection starts last, after the settings are copied and the signals connected, so the
    // status changes it causes reach the bar.
    if (StartPlugDetection)
        Comm.StartPlugDetection();
}
