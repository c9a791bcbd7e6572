#include "platform/screen/tab_shown.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

// The keyboard goes past a page out of sight, from the tab bar and by Ctrl+Tab, and reaches it
// again once it is shown.
TEST(TabShown, KeyboardSkipsAPageOutOfSight)
{
    QTabWidget tabs;
    for (const char* title : {"One", "Two", "Three"})
        tabs.addTab(new QWidget, QString::fromLatin1(title));
    SetTabShown(tabs, 1, false);
    tabs.show();
    tabs.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));
    tabs.tabBar()->setFocus();

    QTest::keyClick(tabs.tabBar(), Qt::Key_Right);
    EXPECT_EQ(tabs.currentIndex(), 2);
    QTest::keyClick(tabs.tabBar(), Qt::Key_Left);
    EXPECT_EQ(tabs.currentIndex(), 0);
    QTest::keyClick(tabs.tabBar(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs.currentIndex(), 2);

    SetTabShown(tabs, 1, true);
    QTest::keyClick(tabs.tabBar(), Qt::Key_Left);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(tabs.isTabVisible(1));
}
