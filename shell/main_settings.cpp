#include "shell/main_settings.h"

#include "records/my_ini_file.h"

#include <algorithm>

const std::array<const char*, ReportFlagCount> ReportFlagKeys = {
    "ShowAmpliChart",  "ShowFreqChart",   "ShowWindChart",     "ShowAccuChart", "ShowMaxAmpliChart", "ShowProjectData",
    "ShowStatistics",  "ShowConductorData", "ShowSetup",       "ShowMatrix",    "ShowLifetime"};

namespace {

const QString Main = QStringLiteral("Main");
const QString Report = QStringLiteral("Report");
const QString Devices = QStringLiteral("Devices");
const QString MRUList = QStringLiteral("MRUList");
const QString Reset = QStringLiteral("Reset");

QString ItemKey(int Index)
{
    return QStringLiteral("Item%1").arg(Index);
}

}  // namespace

TMainSettings ReadMainSettings(const QString& IniFile)
{
    const TMyIniFile ini(IniFile);
    TMainSettings s;
    s.Style = ini.ReadInteger(Main, QStringLiteral("Style"), 1) == 0 ? 0 : 1;
    for (int i = 0; i < ReportFlagCount; ++i)
        s.ReportFlags[i] = ini.ReadBool(Report, QString::fromLatin1(ReportFlagKeys[i]), true);
    s.ExtraWaitTime = std::clamp(ini.ReadInteger(QStringLiteral("Comm"), QStringLiteral("SingleMeasurementExtraWaitTime"), 4),
                                 0, 0xFFFF);
    s.FFTWindowsIndex = std::clamp(ini.ReadInteger(QStringLiteral("FFT"), QStringLiteral("WindowsIndex"), 0), 0,
                                   FFTWindowCount - 1);
    const int devices = std::clamp(ini.ReadInteger(Devices, QStringLiteral("NumberOfDevices"), 0), 0, MaxKnownRecorders);
    for (int i = 1; i <= devices; ++i) {
        const QString id = ini.ReadString(Devices, QStringLiteral("Device%1").arg(i), QString());
        if (!id.isEmpty())
            s.RadioDevices << id;
    }
    s.SelectedDevice = -1;
    if (devices > 0 && !s.RadioDevices.isEmpty())
        s.SelectedDevice = std::clamp(ini.ReadInteger(Devices, QStringLiteral("SelectedDevice"), 0), -1,
                                      static_cast<int>(s.RadioDevices.size()) - 1);
    for (int i = 1; i <= 5; ++i)
        s.RecentFiles << ini.ReadString(MRUList, ItemKey(i), QString());
    s.RecentFiles.removeAll(QString());
    s.ProjectName = ini.ReadString(QStringLiteral("Project"), QStringLiteral("Name"), QString());
    s.Build = ini.ReadString(Main, QStringLiteral("Build"), QString());
    s.FileRefusal = ini.Refusal();
    return s;
}

bool WriteMainSettings(const QString& IniFile, const TMainSettings& s)
{
    TMyIniFile ini(IniFile);
    ini.WriteInteger(Main, QStringLiteral("Style"), s.Style);
    for (int i = 0; i < ReportFlagCount; ++i)
        ini.WriteBool(Report, QString::fromLatin1(ReportFlagKeys[i]), s.ReportFlags[i]);
    ini.WriteInteger(QStringLiteral("FFT"), QStringLiteral("WindowsIndex"), s.FFTWindowsIndex);
    ini.WriteInteger(Devices, QStringLiteral("SelectedDevice"), s.SelectedDevice);
    ini.WriteString(QStringLiteral("Project"), QStringLiteral("Name"), s.ProjectName);
    const int items = std::min<int>(static_cast<int>(s.RecentFiles.size()), 5);
    for (int i = 1; i <= items; ++i)
        ini.WriteString(MRUList, ItemKey(i), s.RecentFiles[i - 1]);
    // Entries beyond the list would come back as duplicates at the next start.
    for (int i = items + 1; i <= 5; ++i)
        if (ini.ValueExists(MRUList, ItemKey(i)))
            ini.DeleteKey(MRUList, ItemKey(i));
    ini.WriteString(Main, QStringLiteral("Build"), s.Build);
    return ini.UpdateFile();
}

TResetPresets ReadResetPresets(const QString& IniFile, const TVariant& Variant)
{
    const TMyIniFile ini(IniFile);
    TResetPresets p;
    p.Wind = std::clamp(ini.ReadInteger(Reset, QStringLiteral("Wind"), 1), 0, 2);
    p.Bridge = std::clamp(ini.ReadInteger(Reset, QStringLiteral("Bridge"), Variant.ResetBridgeDefault), 0, 2);
    p.TSic306 = ini.ReadInteger(Reset, QStringLiteral("TSic306"), 0) > 0;
    return p;
}

bool WriteResetPresets(const QString& IniFile, const TResetPresets& Presets)
{
    TMyIniFile ini(IniFile);
    ini.WriteInteger(Reset, QStringLiteral("Wind"), Presets.Wind);
    ini.WriteInteger(Reset, QStringLiteral("Bridge"), Presets.Bridge);
    ini.WriteInteger(Reset, QStringLiteral("TSic306"), Presets.TSic306 ? 1 : 0);
    return ini.UpdateFile();
}
