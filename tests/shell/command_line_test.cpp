#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* Name;
    QStringList Arguments;
    bool QL2;
    QString Project;
    bool Admin, Extra, Trace, Papa;
};

class CommandLine : public ::testing::TestWithParam<TCase> {};

TEST_P(CommandLine, ReadsProjectAndSwitches)
{
    const TCase& c = GetParam();
    const TCommandLine line =
        ParseCommandLine(c.Arguments, c.QL2 ? OrmalixQL2Variant() : OrmalixVariant(), "/home/eng/started here");
    EXPECT_EQ(line.ProjectName.toStdString(), c.Project.toStdString());
    EXPECT_EQ(line.AdminMode, c.Admin);
    EXPECT_EQ(line.ExtraMode, c.Extra);
    EXPECT_EQ(line.TraceMode, c.Trace);
    EXPECT_EQ(line.PapailiouMode, c.Papa);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        TCase{"Empty", {}, false, "", false, false, false, false},
        TCase{"ProjectFirst", {"/home/eng/Lines/Span12.kd3"}, false, "/home/eng/Lines/Span12", false, false, false, false},
        TCase{"UpperCaseExtension", {"SPAN.KD3", "/trace"}, false, "/home/eng/started here/SPAN", false, false, true, false},
        TCase{"DotInFolderStays", {"/data/v1.2/span.kd3"}, false, "/data/v1.2/span", false, false, false, false},
        TCase{"ContainsNotEndsWith", {"span.kd3.bak"}, false, "/home/eng/started here/span.kd3", false, false, false, false},
        // A relative name is the start folder's, whatever the current folder is by the time it is opened.
        TCase{"RelativeInSubfolder", {"lines/span.kd3"}, false, "/home/eng/started here/lines/span", false, false, false, false},
        TCase{"RelativeUpwards", {"../span.kd3"}, false, "/home/eng/started here/../span", false, false, false, false},
        TCase{"ExtensionAloneNamesNothing", {".kd3"}, false, "", false, false, false, false},
        TCase{"ProjectOnlyAsFirst", {"/admin", "span.kd3"}, false, "", true, false, false, false},
        TCase{"SwitchesAnyCase", {"/ADMIN", "/Extra", "/tRaCe", "/Papa"}, false, "", true, true, true, true},
        TCase{"LongPapailiou", {"/PAPAILIOU"}, false, "", false, false, false, true},
        TCase{"NotSwitches", {"-admin", "admin", "//admin", "/admin2", "/ admin"}, false, "", false, false, false, false},
        TCase{"QL2IgnoresKd3", {"span.kd3"}, true, "", false, false, false, false},
        TCase{"QL2TakesQl2", {"bundle.QL2", "/extra"}, true, "/home/eng/started here/bundle", false, true, false, false},
        TCase{"Ql2FileInFirstProgram", {"bundle.ql2"}, false, "", false, false, false, false}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// The system's bytes: a name that is not UTF-8 cannot be opened by what it reads as, and is told apart
// from one that is.
TEST(RawCommandLine, ANameOfBytesThatAreNotUtf8IsToldUnreadable)
{
    struct TRawCase {
        QByteArray Argument;
        QString Project, Unreadable;
    };
    const QString start = "/home/eng/started here/";
    const TRawCase cases[] = {
        {"caf\xE9.kd3", "", start + QString::fromUtf8("caf\xEF\xBF\xBD.kd3")},
        {"/data/\xFF\xFE/span.kd3", "", QString::fromUtf8("/data/\xEF\xBF\xBD\xEF\xBF\xBD/span.kd3")},
        {"caf\xC3\xA9.kd3", start + QString::fromUtf8("caf\xC3\xA9"), ""},
        // A name that is UTF-8 for U+FFFD itself is a name like any other.
        {"\xEF\xBF\xBD.kd3", start + QString::fromUtf8("\xEF\xBF\xBD"), ""},
        {"notes\xE9.txt", "", ""},
    };
    for (const TRawCase& c : cases) {
        SCOPED_TRACE(c.Argument.toHex().toStdString());
        const TCommandLine line = ParseRawCommandLine({c.Argument, "/trace"}, OrmalixVariant(), "/home/eng/started here");
        EXPECT_EQ(line.ProjectName.toStdString(), c.Project.toStdString());
        EXPECT_EQ(line.UnreadableProjectName.toStdString(), c.Unreadable.toStdString());
        EXPECT_TRUE(line.TraceMode);
    }
}

}  // namespace
