#include "platform/help/help_viewer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

const QString HelpSource = QStringLiteral(ORMALIX_SOURCE_DIR "/help");

TEST(HelpViewer, OpensEachTopicOfOurPages)
{
    for (const char* topic : {"ORMALIX.html", "ORMALIX_QL2.html", "conductor.html"}) {
        ShowHelpTopic(HelpSource, topic, "Help");
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_TRUE(HelpWindow()->source().toLocalFile().endsWith(topic)) << topic;
        EXPECT_FALSE(HelpWindow()->toPlainText().contains("not found")) << topic;
    }
    EXPECT_TRUE(HelpWindow()->toPlainText().contains("N, mm and"));
    CloseHelpWindows();
}

TEST(HelpViewer, MissingFileIsReportedInTheWindow)
{
    QTemporaryDir empty;
    ShowHelpTopic(empty.path(), "ORMALIX.html", "ORMALIX Help");
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_TRUE(HelpWindow()->toPlainText().contains(empty.path() + "/ORMALIX.html"));
    EXPECT_TRUE(HelpWindow()->toPlainText().contains("not found"));
    CloseHelpWindows();
}

TEST(HelpViewer, OneWindowReusedAndClosedByCloseAll)
{
    ShowHelpTopic(HelpSource, "ORMALIX.html", "ORMALIX Help");
    QTextBrowser* first = HelpWindow();
    ShowHelpTopic(HelpSource, "conductor.html", "ORMALIX Help");
    EXPECT_EQ(HelpWindow(), first);
    CloseHelpWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(HelpWindow(), nullptr);
}

}  // namespace
