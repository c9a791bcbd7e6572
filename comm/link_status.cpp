#include "comm/link_status.h"

#include "records/code_page_text.h"
#include "records/shown_text.h"

TLinkStatusView MakeLinkStatusView(bool DeviceOpen, const std::string& SerialNumber, const std::string& Name,
                                   const QString& DateText, const QString& TemperatureText, int Battery,
                                   bool ExtraMode)
{
    TLinkStatusView View;
    const QString NameText = ShownText(FromCodePage(Name));
    if (!DeviceOpen) {
        View.DeviceText = Name.empty() ? QStringLiteral(" No device connected")
                                       : QStringLiteral(" No device connected - ") + NameText;
        return View;
    }
    View.DateAndBatteryVisible = Battery >= 0;
    View.TemperatureVisible = Battery >= 0 && ExtraMode;
    if (Battery >= 0) {
        View.BatteryShown = true;
        View.Battery = Battery;
        View.BatteryColor = Battery < 30 ? QColor(255, 0, 0) : QColor(0, 255, 0);
    }
    View.DeviceText = QLatin1Char(' ') + ShownText(FromCodePage(SerialNumber));
    if (!Name.empty())
        View.DeviceText += QStringLiteral(" - ") + NameText;
    View.RecorderIndicator = !Name.empty();
    View.DateText = QLatin1Char(' ') + DateText;
    View.TemperatureText = QLatin1Char(' ') + TemperatureText;
    return View;
}
