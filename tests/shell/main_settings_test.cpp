/*
 * Checks how the main settings are read from and written to the INI file, with the file in a
 * temporary directory. Reading a missing file gives defaults and creates nothing. Writing produces
 * a fixed byte layout, and reading that back returns the same values. A file at the size bound is
 * read but not grown, and a file one byte over the bound is refused with a reason. The tests also
 * cover gaps in the recent-file list, the limits on index values and the reset presets for each
 * program.
 */
#include "shell/main_settings.h"

#include "records/my_ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray Bytes(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MainSettings, DefaultsWithoutFile)
{
    QTemporaryDir dir;
    const TMainSettings s = ReadMainSettings(dir.filePath("ORMALIX.ini"));
    EXPECT_EQ(s.Style, 1);
    EXPECT_EQ(s.Build, "");
    for (bool flag : s.ReportFlags)
        EXPECT_TRUE(flag);
    EXPECT_EQ(s.ExtraWaitTime, 4);
    EXPECT_EQ(s.FFTWindowsIndex, 0);
    EXPECT_TRUE(s.RadioDevices.isEmpty());
    EXPECT_EQ(s.SelectedDevice, -1);
    EXPECT_TRUE(s.RecentFiles.isEmpty());
    EXPECT_EQ(s.ProjectName, "");
    // Reading alone never creates the settings file.
    EXPECT_FALSE(QFile::exists(dir.filePath("ORMALIX.ini")));
}

TEST(MainSettings, CloseWritesExactlyTheseBytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ORMALIX.ini");
    TMainSettings s;
    s.Style = 0;
    // Report flags 3 and 10 appear below as ShowAccuChart=0 and ShowLifetime=0. The eleven keys
    // follow flag index order.
    s.ReportFlags[3] = false;
    s.ReportFlags[10] = false;
    s.FFTWindowsIndex = 4;
    s.SelectedDevice = -1;
    s.ProjectName = "/home/eng/Lines/Span12";
    s.RecentFiles = {"/home/eng/Lines/Span12.kd3", "/home/eng/b.kd3"};
    s.Build = "1.0.0";
    // Absent from the bytes below, so reading back gives the default 4.
    s.ExtraWaitTime = 30;           // never written
    // Radio devices are not written to the file either; only SelectedDevice appears under
    // [Devices].
    s.RadioDevices = {"R1", "R2"};  // the radio windows' keys
    ASSERT_TRUE(WriteMainSettings(file, s));
    EXPECT_EQ(Bytes(file).toStdString(),
              "[Main]\nStyle=0\nBuild=1.0.0\n"
              "\n[Report]\nShowAmpliChart=1\nShowFreqChart=1\nShowWindChart=1\nShowAccuChart=0\nShowMaxAmpliChart=1\n"
              "ShowProjectData=1\nShowStatistics=1\nShowConductorData=1\nShowSetup=1\nShowMatrix=1\nShowLifetime=0\n"
              "\n[FFT]\nWindowsIndex=4\n"
              "\n[Devices]\nSelectedDevice=-1\n"
              "\n[Project]\nName=/home/eng/Lines/Span12\n"
              "\n[MRUList]\nItem1=/home/eng/Lines/Span12.kd3\nItem2=/home/eng/b.kd3\n");

    // The round trip restores every written field.
    TMainSettings back = ReadMainSettings(file);
    EXPECT_EQ(back.Style, 0);
    EXPECT_EQ(back.ReportFlags, s.ReportFlags);
    EXPECT_EQ(back.FFTWindowsIndex, 4);
    EXPECT_EQ(back.ProjectName, s.ProjectName);
    EXPECT_EQ(back.RecentFiles, s.RecentFiles);
    EXPECT_EQ(back.Build, "1.0.0");
    EXPECT_EQ(back.ExtraWaitTime, 4);
}

// A file at the size bound that the close would take beyond it is left as it is, so the next start
// reads it again; a refused file is named for the user.
TEST(MainSettings, ASettingsFileAtTheBoundIsReadAtEveryStart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ORMALIX.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray head = "[Main]\nStyle=0\n";
        // The head plus newline padding makes the file exactly MaxSettingsFileSize bytes long,
        // still within the bound.
        f.write(head + QByteArray(MaxSettingsFileSize - head.size(), '\n'));
    }
    TMainSettings s = ReadMainSettings(file);
    EXPECT_EQ(s.Style, 0);
    EXPECT_EQ(s.FileRefusal, "");
    s.RecentFiles = {"/home/eng/a.kd3"};
    // Adding a recent file would push the file past the bound. The write fails and the file keeps
    // its size, so each start reads it unchanged.
    EXPECT_FALSE(WriteMainSettings(file, s));
    EXPECT_EQ(Bytes(file).size(), MaxSettingsFileSize);
    EXPECT_EQ(ReadMainSettings(file).Style, 0);
    EXPECT_EQ(ReadMainSettings(file).FileRefusal, "");

    // One byte over the bound: the whole file is refused, so Style falls back to its default 1 and
    // the reason is given in FileRefusal.
    ASSERT_TRUE(QFile::resize(file, MaxSettingsFileSize + 1));
    const TMainSettings refused = ReadMainSettings(file);
    EXPECT_EQ(refused.Style, 1);
    EXPECT_EQ(refused.FileRefusal, "it is larger than 262144 bytes, more than any settings file");
}

TEST(MainSettings, ShorterRecentListLeavesNoStaleItems)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ORMALIX.ini");
    {
        TMyIniFile ini(file);
        // Item2 is left out to make a gap, and the Radio section is set to show that unrelated
        // sections survive a write.
        ini.WriteString("MRUList", "Item1", "/a.kd3");
        ini.WriteString("MRUList", "Item3", "/c.kd3");
        ini.WriteString("Radio", "Keep", "me");
    }
    TMainSettings s = ReadMainSettings(file);
    // Reading skips the gap and collects both items in key order.
    ASSERT_EQ(s.RecentFiles, QStringList({"/a.kd3", "/c.kd3"}));
    ASSERT_TRUE(WriteMainSettings(file, s));
    EXPECT_EQ(ReadMainSettings(file).RecentFiles, QStringList({"/a.kd3", "/c.kd3"}));
    // The write numbers the list Item1, Item2, so the old Item3 key must be removed rather than
    // left stale.
    EXPECT_FALSE(TMyIniFile(file).ValueExists("MRUList", "Item3"));
    EXPECT_EQ(TMyIniFile(file).ReadString("Radio", "Keep", ""), "me");
}

TEST(MainSettings, IndexValuesAreClamped)
{
    struct {
        const char* Text;
        int Style, FFT, Selected, Devices, Extra;
    } cases[] = {
        {"[Main]\nStyle=2\n[FFT]\nWindowsIndex=8\n", 1, 7, -1, 0, 4},
        {"[Main]\nStyle=-5\n[FFT]\nWindowsIndex=-1\n", 1, 0, -1, 0, 4},
        {"[Main]\nStyle=0\n[Comm]\nSingleMeasurementExtraWaitTime=-3\n", 0, 0, -1, 0, 0},
        {"[Devices]\nNumberOfDevices=3\nDevice1=A\nDevice2=\nDevice3=C\nSelectedDevice=1\n", 1, 0, 1, 2, 4},
        {"[Devices]\nNumberOfDevices=3\nDevice1=A\nDevice3=C\nSelectedDevice=5\n", 1, 0, 1, 2, 4},
        {"[Devices]\nNumberOfDevices=0\nDevice1=A\nSelectedDevice=0\n", 1, 0, -1, 0, 4},
        {"[Devices]\nNumberOfDevices=-7\nDevice1=A\n", 1, 0, -1, 0, 4},
        {"[Devices]\nNumberOfDevices=2147483647\nDevice1=A\nDevice300=Z\n", 1, 0, 0, 1, 4},
        {"[Devices]\nNumberOfDevices=1\nDevice1=A\nSelectedDevice=-9\n", 1, 0, -1, 1, 4},
        {"[Devices]\nNumberOfDevices=2\nDevice1=\nDevice2=\nSelectedDevice=0\n", 1, 0, -1, 0, 4},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("ORMALIX.ini");
    for (const auto& c : cases) {
        QFile f(file);
        // Truncate stops the previous case's longer text from lingering after this one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.Text);
        f.close();
        const TMainSettings s = ReadMainSettings(file);
        EXPECT_EQ(s.Style, c.Style) << c.Text;
        EXPECT_EQ(s.FFTWindowsIndex, c.FFT) << c.Text;
        EXPECT_EQ(s.SelectedDevice, c.Selected) << c.Text;
        EXPECT_EQ(s.RadioDevices.size(), c.Devices) << c.Text;
        EXPECT_EQ(s.ExtraWaitTime, c.Extra) << c.Text;
    }
}

TEST(MainSettings, ResetPresetsPerProgramAndClamped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("x.ini");
    const TResetPresets first = ReadResetPresets(file, OrmalixVariant());
    EXPECT_EQ(first.Wind, 1);
    EXPECT_EQ(first.Bridge, 0);
    EXPECT_FALSE(first.TSic306);
    // The default Bridge depends on the program variant: 0 for Ormalix and 1 for QL2.
    EXPECT_EQ(ReadResetPresets(file, OrmalixQL2Variant()).Bridge, 1);

    ASSERT_TRUE(WriteResetPresets(file, {1, 2, true}));
    EXPECT_EQ(Bytes(file), "[Reset]\nWind=1\nBridge=2\nTSic306=1\n");
    // Out-of-range values written directly into the file: Wind 9 is read as 2 and Bridge -4 as 0,
    // while TSic306 keeps its stored true.
    TMyIniFile(file).WriteInteger("Reset", "Wind", 9);
    TMyIniFile(file).WriteInteger("Reset", "Bridge", -4);
    const TResetPresets clamped = ReadResetPresets(file, OrmalixVariant());
    EXPECT_EQ(clamped.Wind, 2);
    EXPECT_EQ(clamped.Bridge, 0);
    EXPECT_TRUE(clamped.TSic306);
}

}  // namespace
