#include "records/my_ini_file.h"

#include "tests/records/locale_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFileInfo>

#include <chrono>
#include <functional>
#include <future>

#include <sys/stat.h>

namespace {

class MyIniFileTest : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path = Dir.filePath("ORMALIX.ini");

    void Store(const QByteArray& content)
    {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray Stored() const
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

}  // namespace

TEST_F(MyIniFileTest, MissingFileSectionOrKeyGivesTheDefaultAndCreatesNothing)
{
    {
        TMyIniFile ini(Path);
        EXPECT_EQ(ini.ReadString("Main", "Build", "none"), "none");
        EXPECT_EQ(ini.ReadInteger("Main", "Style", 1), 1);
        EXPECT_TRUE(ini.ReadBool("Report", "ShowSetup", true));
        EXPECT_FALSE(ini.SectionExists("Main"));
        EXPECT_TRUE(ini.Ok());
    }
    EXPECT_FALSE(QFile::exists(Path));

    const QByteArray content = "[Main]\nStyle=0\n";
    Store(content);
    {
        TMyIniFile ini(Path);
        EXPECT_EQ(ini.ReadInteger("Devices", "NumberOfDevices", 0), 0);
        EXPECT_EQ(ini.ReadInteger("Main", "Missing", 7), 7);
    }
    EXPECT_EQ(Stored(), content);
}

TEST_F(MyIniFileTest, NamesCompareWithoutCaseAndValueIsTextAfterFirstEquals)
{
    Store("[Main]\nStyle=2\nName=a=b\nEmpty=\n Spaced = v \nnoequals\n=orphan\n[Devices]\nDevice1=ABC\n");
    TMyIniFile ini(Path);
    EXPECT_EQ(ini.ReadInteger("MAIN", "style", 0), 2);
    EXPECT_EQ(ini.ReadString("main", "NAME", "x"), "a=b");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "x"), "");
    EXPECT_EQ(ini.ReadString("Main", "Spaced", "x"), " v ");
    EXPECT_EQ(ini.ReadString("Main", "noequals", "x"), "x");
    EXPECT_EQ(ini.ReadString("Main", "Device1", "x"), "x");  // keys belong to their own section
    EXPECT_EQ(ini.ReadString("devices", "device1", "x"), "ABC");
    EXPECT_EQ(ini.ReadSection("Main"), (QStringList{"Style", "Name", "Empty", "Spaced"}));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Main", "Devices"}));
}

TEST_F(MyIniFileTest, IntegersBooleansAndFloats)
{
    Store("[S]\nA=12\nB=-5\nC=abc\nD=\nE=99999999999\nF= 8 \nG=2\nH=0\nI=-1\nJ=yes\nK=true\nL=1.5\nM=1,5\nN=1e3\n");
    TMyIniFile ini(Path);
    struct IntCase {
        const char* Key;
        int Value;
    } ints[] = {{"A", 12}, {"B", -5}, {"C", -99}, {"D", -99}, {"E", -99}, {"F", 8}, {"L", -99}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger("S", c.Key, -99), c.Value) << c.Key;
    struct BoolCase {
        const char* Key;
        bool Default, Value;
    } bools[] = {{"G", false, true}, {"H", true, false}, {"I", false, true}, {"J", false, false},
                 {"J", true, true},  {"K", false, false}, {"K", true, true}, {"Z", true, true}};
    for (const auto& c : bools)
        EXPECT_EQ(ini.ReadBool("S", c.Key, c.Default), c.Value) << c.Key << " default " << c.Default;
    EXPECT_EQ(ini.ReadFloat("S", "L", 0), 1.5);
    EXPECT_EQ(ini.ReadFloat("S", "M", -1), -1);  // decimal comma is not a number in our files
    EXPECT_EQ(ini.ReadFloat("S", "N", 0), 1000);

    EXPECT_TRUE(ini.WriteBool("S", "G", false));
    EXPECT_TRUE(ini.WriteBool("S", "New", true));
    EXPECT_TRUE(ini.WriteInteger("S", "B", -2147483647 - 1));
    EXPECT_TRUE(ini.WriteFloat("S", "L", 0.1));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stored(), "[S]\nA=12\nB=-2147483648\nC=abc\nD=\nE=99999999999\nF= 8 \nG=0\nH=0\nI=-1\nJ=yes\nK=true\n"
                        "L=0.1\nM=1,5\nN=1e3\nNew=1\n");
}

// What the program does not know (comments, blank lines, other sections, keys before the first
// section, CRLF line ends, a BOM, 8-bit text) survives a write; a new key goes to the end of its
// section, before the comment that introduces the next one.
TEST_F(MyIniFileTest, WritesChangeOnlyTheirLine)
{
    Store("\xEF\xBB\xBF; settings\r\nloose=1\r\n\r\n[Main]\r\nStyle=1\r\nName=M\xFCller\r\n\r\n; devices follow\r\n"
          "[Devices]\r\nNumberOfDevices=0\r\n[Other]\r\nX = y\r\n");
    TMyIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("Main", "Name", ""), QString::fromUtf8("M\xC3\xBCller"));
    EXPECT_EQ(ini.ReadString("", "loose", "-"), "-");
    EXPECT_TRUE(ini.WriteInteger("main", "STYLE", 0));  // in place, key keeps its spelling
    EXPECT_TRUE(ini.WriteString("Main", "Build", "1.0.0"));
    EXPECT_TRUE(ini.WriteString("Devices", "Device1", QString::fromUtf8("Gr\xC3\xBCn")));
    EXPECT_TRUE(ini.WriteString("Project", "Name", "/data/p1"));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stored(),
              "\xEF\xBB\xBF; settings\r\nloose=1\r\n\r\n[Main]\r\nStyle=0\r\nName=M\xFCller\r\nBuild=1.0.0\r\n\r\n"
              "; devices follow\r\n[Devices]\r\nNumberOfDevices=0\r\nDevice1=Gr\xC3\xBCn\r\n[Other]\r\nX = y\r\n"
              "\r\n[Project]\r\nName=/data/p1\r\n");
    TMyIniFile again(Path);
    EXPECT_EQ(again.ReadString("DEVICES", "device1", ""), QString::fromUtf8("Gr\xC3\xBCn"));
}

// Each line keeps its own line end; a carriage return that is part of a value stays part of it.
TEST_F(MyIniFileTest, MixedLineEndsAndStrayCarriageReturns)
{
    Store("[S]\nA=1\r\nB=\r\r\nC=3");
    TMyIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("S", "B", "x"), "\r");
    EXPECT_EQ(ini.ReadString("S", "C", "x"), "3");
    EXPECT_TRUE(ini.WriteString("S", "D", "4"));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stored(), "[S]\nA=1\r\nB=\r\r\nC=3\nD=4\n");
    EXPECT_EQ(TMyIniFile(Path).ReadString("S", "B", "x"), "\r");
}

TEST_F(MyIniFileTest, NewFileAndSectionLayout)
{
    TMyIniFile ini(Path);
    EXPECT_TRUE(ini.WriteInteger("Main", "Style", 1));
    EXPECT_TRUE(ini.WriteBool("Report", "ShowSetup", false));
    EXPECT_TRUE(ini.WriteString("Main", "Build", ""));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stored(), "[Main]\nStyle=1\nBuild=\n\n[Report]\nShowSetup=0\n");
    EXPECT_TRUE(ini.DeleteKey("MAIN", "style"));
    EXPECT_TRUE(ini.DeleteKey("Nowhere", "x"));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stored(), "[Main]\nBuild=\n\n[Report]\nShowSetup=0\n");
    EXPECT_FALSE(TMyIniFile(Path).ValueExists("Main", "Style"));
    EXPECT_TRUE(TMyIniFile(Path).ValueExists("Main", "Build"));
}

// A line break in a value must not turn into a line of the file: it could forge a key or a section.
TEST_F(MyIniFileTest, LineBreaksInValuesStayInTheirLine)
{
    TMyIniFile ini(Path);
    EXPECT_TRUE(ini.WriteString("Project", "Name", "a\r\n[Main]\nStyle=0"));
    EXPECT_TRUE(ini.UpdateFile());
    TMyIniFile again(Path);
    EXPECT_FALSE(again.SectionExists("Main"));
    EXPECT_EQ(again.ReadString("Project", "Name", ""), "a  [Main] Style=0");
}

// A name that would not read back is refused rather than written as a line of another meaning.
TEST_F(MyIniFileTest, NamesThatCannotBeStoredAreRefused)
{
    const struct {
        const char* Section;
        const char* Ident;
    } cases[] = {{"Main", "a=b"}, {"Ma]in", "k"}, {"", "k"}, {"Main", ""}, {"Main", ";k"}, {"Main", "[k"},
                 {"Main", "k\nl"}, {"M\nain", "k"}};
    for (const auto& c : cases) {
        TMyIniFile ini(Path);
        EXPECT_FALSE(ini.WriteString(c.Section, c.Ident, "1")) << c.Section << " / " << c.Ident;
        EXPECT_FALSE(ini.Ok());
    }
    EXPECT_FALSE(QFile::exists(Path));
}

TEST_F(MyIniFileTest, FailedWritesAreReportedAndLeaveTheFileAlone)
{
    {
        SCOPED_TRACE("missing folder");
        TMyIniFile ini(Dir.filePath("no/such/folder/ORMALIX.ini"));
        EXPECT_TRUE(ini.WriteInteger("Main", "Style", 1));
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(ini.Ok());
        EXPECT_FALSE(ini.LastError().isEmpty());
    }
    {
        SCOPED_TRACE("read-only file");
        const QByteArray content = "[Main]\nStyle=1\n";
        Store(content);
        ASSERT_TRUE(QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        TMyIniFile ini(Path);
        EXPECT_EQ(ini.ReadInteger("Main", "Style", 0), 1);
        EXPECT_TRUE(ini.WriteInteger("Main", "Style", 0));
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(ini.LastError().isEmpty());
        EXPECT_EQ(Stored(), content);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"ORMALIX.ini"});  // no temporary left
    }
}

TEST_F(MyIniFileTest, FloatsIgnoreTheProcessLocale)
{
    TLocaleGuard german("de_DE.UTF-8");
    if (!german.Active())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh installs it)";
    TMyIniFile ini(Path);
    EXPECT_TRUE(ini.WriteFloat("Conductor", "Diameter", 28.14));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stored(), "[Conductor]\nDiameter=28.14\n");
    EXPECT_EQ(TMyIniFile(Path).ReadFloat("Conductor", "Diameter", 0), 28.14);
}

// One save of the settings writes the file once: the writes before it leave the file alone, and the
// end of the object writes what was not written yet.
TEST_F(MyIniFileTest, WritesReachTheFileOnceASave)
{
    const QByteArray content = "[Main]\nStyle=1\n";
    Store(content);
    {
        TMyIniFile ini(Path);
        EXPECT_TRUE(ini.WriteInteger("Main", "Style", 0));
        EXPECT_TRUE(ini.WriteString("Main", "Build", "2"));
        EXPECT_EQ(Stored(), content);
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(Stored(), "[Main]\nStyle=0\nBuild=2\n");
        EXPECT_TRUE(ini.WriteString("Main", "Build", "3"));
    }
    EXPECT_EQ(Stored(), "[Main]\nStyle=0\nBuild=3\n");
}

// What the program writes it reads back: a file at the size bound is read, a save that keeps it within
// the bound is written, and one that would take it beyond is refused and leaves the file as it was,
// still read at the next start.
TEST_F(MyIniFileTest, WhatIsWrittenAtTheBoundReadsBack)
{
    const QByteArray head = "[Main]\nStyle=0\n";
    const QByteArray build = "Build=2\n";
    Store(head + QByteArray(MaxSettingsFileSize - head.size() - build.size(), '\n'));
    {
        TMyIniFile ini(Path);
        ASSERT_TRUE(ini.Ok());
        EXPECT_TRUE(ini.WriteString("Main", "Build", "2"));
        EXPECT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
    }
    ASSERT_EQ(Stored().size(), MaxSettingsFileSize);  // written up to the bound exactly
    {
        TMyIniFile ini(Path);
        ASSERT_TRUE(ini.Ok()) << ini.LastError().toStdString();
        EXPECT_EQ(ini.ReadString("Main", "Build", "none"), "2");
        EXPECT_TRUE(ini.WriteInteger("Main", "Style", 1));  // the same size
        EXPECT_TRUE(ini.UpdateFile());
    }
    const QByteArray atTheBound = Stored();
    EXPECT_EQ(atTheBound.size(), MaxSettingsFileSize);
    {
        TMyIniFile ini(Path);
        EXPECT_EQ(ini.ReadInteger("Main", "Style", 7), 1);
        EXPECT_TRUE(ini.WriteString("Main", "Build", "23"));  // one byte beyond
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_TRUE(ini.LastError().contains("more than 262144 bytes")) << ini.LastError().toStdString();
    }
    EXPECT_EQ(Stored(), atTheBound);
    const TMyIniFile again(Path);
    EXPECT_TRUE(again.Ok());
    EXPECT_EQ(again.ReadString("Main", "Build", "none"), "2");
}

// Every reader and writer makes its own object; a refused file is said once all the same, and the
// reason is there for the user.
TEST_F(MyIniFileTest, ARefusedFileIsSaidOnceASession)
{
    Store("[Main]\nStyle=0\n");
    ASSERT_TRUE(QFile::resize(Path, MaxSettingsFileSize + 1));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 8; ++i) {
        TMyIniFile ini(Path);
        EXPECT_EQ(ini.ReadInteger("Main", "Style", 7), 7);
        EXPECT_EQ(ini.Refusal(), "it is larger than 262144 bytes, more than any settings file");
        ini.WriteInteger("Main", "Style", 1);
        EXPECT_FALSE(ini.UpdateFile());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "settings file: cannot read " + Path.toStdString() +
                        ": it is larger than 262144 bytes, more than any settings file; default settings are used "
                        "and the file is left as it is\n");
    EXPECT_EQ(QFileInfo(Path).size(), MaxSettingsFileSize + 1);
}

// A settings file that is not one (a pipe that would block the start for good, a file far larger than
// any settings file) is never read nor written: the defaults are used and the file stays as it is.
struct TSettingsFileCase {
    const char* Name;
    std::function<void(const QString& Path)> Make;
    bool Read;
};

void PrintTo(const TSettingsFileCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SettingsFiles : public testing::TestWithParam<TSettingsFileCase> {};

TEST_P(SettingsFiles, OnlyASettingsFileIsReadAndWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ORMALIX.ini");
    GetParam().Make(path);
    const QFileInfo before(path);
    const qint64 size = before.size();
    // Should the open block after all, the test fails instead of hanging.
    auto read = std::async(std::launch::async, [&] {
        TMyIniFile ini(path);
        const int style = ini.ReadInteger("Main", "Style", 7);
        EXPECT_EQ(ini.Refusal().isEmpty(), GetParam().Read) << ini.Refusal().toStdString();
        ini.WriteInteger("Main", "Style", 3);
        return std::make_pair(style, ini.UpdateFile());
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the settings file blocked";
    const auto [style, written] = read.get();
    EXPECT_EQ(style, GetParam().Read ? 0 : 7);
    EXPECT_EQ(written, GetParam().Read);
    const QFileInfo after(path);
    if (!GetParam().Read) {
        EXPECT_EQ(after.size(), size);
        EXPECT_EQ(after.isFile(), before.isFile());
    } else {
        EXPECT_EQ(TMyIniFile(path).ReadInteger("Main", "Style", 7), 3);
    }
}

void StoreBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
}

// Text as a Windows editor saves it "Unicode": each character in two bytes, after Mark.
QByteArray Utf16(const char* Mark, const char* Text, bool BigEndian)
{
    QByteArray bytes(Mark);
    for (const char* c = Text; *c; ++c)
        bytes += BigEndian ? QByteArray(1, '\0') + *c : QByteArray(1, *c) + '\0';
    return bytes;
}

// Read byte by byte, every line of such a file held NULs and no setting was found, without a word.
TEST_F(MyIniFileTest, Utf16TextIsRefusedSayingHowToSaveIt)
{
    Store(Utf16("\xFF\xFE", "[Main]\r\nStyle=0\r\n", false));
    testing::internal::CaptureStderr();
    {
        TMyIniFile ini(Path);
        EXPECT_EQ(ini.Refusal(), "it is UTF-16 text; save it as ANSI or UTF-8 text");
    }
    testing::internal::GetCapturedStderr();
    // The advice, followed: the same settings saved as UTF-8 text are read.
    Store("\xEF\xBB\xBF[Main]\r\nStyle=0\r\n");
    TMyIniFile ini(Path);
    EXPECT_TRUE(ini.Refusal().isEmpty()) << ini.Refusal().toStdString();
    EXPECT_EQ(ini.ReadInteger("Main", "Style", 7), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFiles,
    testing::Values(
        TSettingsFileCase{"Normal", [](const QString& P) { StoreBytes(P, "[Main]\nStyle=0\n"); }, true},
        TSettingsFileCase{"BlankLinesUpToTheBound",
                          [](const QString& P) { StoreBytes(P, "[Main]\nStyle=0\n" + QByteArray(MaxSettingsFileSize - 15, '\n')); },
                          true},
        TSettingsFileCase{"Huge",
                          [](const QString& P) {
                              StoreBytes(P, "[Main]\nStyle=0\n");
                              ASSERT_TRUE(QFile::resize(P, qint64{30} << 20));  // sparse: costs no disk
                          },
                          false},
        TSettingsFileCase{"JustOverTheBound",
                          [](const QString& P) { StoreBytes(P, "[Main]\nStyle=0\n" + QByteArray(MaxSettingsFileSize - 14, '\n')); },
                          false},
        TSettingsFileCase{"Utf16LittleEndianWithMark",
                          [](const QString& P) { StoreBytes(P, Utf16("\xFF\xFE", "[Main]\r\nStyle=0\r\n", false)); },
                          false},
        TSettingsFileCase{"Utf16BigEndianWithMark",
                          [](const QString& P) { StoreBytes(P, Utf16("\xFE\xFF", "[Main]\r\nStyle=0\r\n", true)); },
                          false},
        TSettingsFileCase{"Utf16WithoutMark",
                          [](const QString& P) { StoreBytes(P, Utf16("", "[Main]\r\nStyle=0\r\n", false)); }, false},
        // Written as it is, it would gain a line end and read as UTF-16 at the next start.
        TSettingsFileCase{"LoneNul", [](const QString& P) { StoreBytes(P, QByteArray(1, '\0')); }, false},
        TSettingsFileCase{"Fifo", [](const QString& P) { ASSERT_EQ(::mkfifo(QFile::encodeName(P).constData(), 0600), 0); },
                          false},
        TSettingsFileCase{"Folder", [](const QString& P) { ASSERT_TRUE(QDir().mkdir(P)); }, false}),
    [](const testing::TestParamInfo<TSettingsFileCase>& Info) { return std::string(Info.param.Name); });
