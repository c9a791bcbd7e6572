#pragma once
// The main window's keys of the settings file. Values read from the file are clamped to what the
// program can use, so a damaged or hand-edited file never reaches a recorder command or hangs start-up.
#include "variant/variant.h"

#include <QString>
#include <QStringList>

#include <array>

constexpr int ReportFlagCount = 11;
// [Report] keys in the order of TfrmMain.ReportFlags.
extern const std::array<const char*, ReportFlagCount> ReportFlagKeys;
constexpr int FFTWindowCount = 8;       // items of the FFT window selector
constexpr int MaxKnownRecorders = 256;  // [Devices] NumberOfDevices read at most

struct TMainSettings {
    int Style = 1;  // 0 the plain look, 1 the blue one
    QString Build;
    std::array<bool, ReportFlagCount> ReportFlags{true, true, true, true, true, true,
                                                  true, true, true, true, true};
    int ExtraWaitTime = 4;  // seconds
    int FFTWindowsIndex = 0;
    QStringList RadioDevices;  // non-empty Device1..Device<n>
    int SelectedDevice = -1;   // index into RadioDevices, -1 none
    QStringList RecentFiles;   // Item1 first
    QString ProjectName;       // folder + "/" + name without extension; empty for the scratch project
    QString FileRefusal;       // why the file was not read; empty when it was or does not exist
};

TMainSettings ReadMainSettings(const QString& IniFile);
// Writes the keys the main window keeps at close; radio ids and the extra wait time are not written.
// False when the file could not be written.
bool WriteMainSettings(const QString& IniFile, const TMainSettings& Settings);

// [Reset] presets of the initial recorder reset.
struct TResetPresets {
    int Wind = 1;    // 0 none, 1 20 m/s, 2 40 m/s
    int Bridge = 0;  // 0 none, 1 QL2A, 2 QL20000
    bool TSic306 = false;
};
TResetPresets ReadResetPresets(const QString& IniFile, const TVariant& Variant);
bool WriteResetPresets(const QString& IniFile, const TResetPresets& Presets);
