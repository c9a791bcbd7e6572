// The status bar's notice of a refused settings file names the file in its tool tip: escaped and cut
// as every file name, and shown as it is even where it looks like markup.
#include "shell/main_window/main_status_bar.h"
#include "tests/support/tool_tips.h"

#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(SettingsNotice, TheToolTipNamesTheFileEscapedAndCutAndShowsItAsItIs)
{
    TMainStatusBar bar;
    const QString file = "/home/<b>field</b>/" + QString(6000, 's') + QChar(0x202E) + "ini.txt";
    bar.ShowSettingsNotice(file, QStringLiteral("it is not a regular file"));
    const QString shown = ToolTipShows(bar.SettingsNotice()->toolTip());
    EXPECT_TRUE(shown.startsWith("/home/<b>field</b>/s...sss")) << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains("sss\\xE2\\x80\\xAEini.txt\nit is not a regular file.\n"))
        << shown.left(400).toStdString();
    EXPECT_FALSE(shown.contains(QChar(0x202E)));
    for (const QString& line : shown.split('\n'))
        EXPECT_LT(line.size(), 400);
}
