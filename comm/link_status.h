#pragma once
// What the main window's status bar shows of the link: panel 1 (device and recorder), panel 2
// (recorder date), panel 3 (battery bar), panel 5 (temperature) and the recorder indicator.
#include <QColor>
#include <QString>

#include <string>

struct TLinkStatusView {
    QString DeviceText;       // panel 1
    QString DateText;         // panel 2
    QString TemperatureText;  // panel 5
    bool DateAndBatteryVisible = false;  // panels 2 and 3
    bool TemperatureVisible = false;     // panel 5
    bool BatteryShown = false;           // the bar's position and colour are to be set
    int Battery = 0;                     // percent
    QColor BatteryColor;                 // red below 30, green from 30 on
    bool RecorderIndicator = false;
};

TLinkStatusView MakeLinkStatusView(bool DeviceOpen, const std::string& SerialNumber, const std::string& Name,
                                   const QString& DateText, const QString& TemperatureText, int Battery,
                                   bool ExtraMode);
