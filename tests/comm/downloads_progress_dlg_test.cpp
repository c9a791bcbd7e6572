// The progress box of long recorder operations: only its Cancel button ends the wait, and it blocks
// every other window while it is up.
#include "comm/frm_progress_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(DownloadsProgressDlg, OnlyCancelEndsTheWait)
{
    QWidget Main;
    Main.resize(800, 600);
    Main.show();
    TfrmProgressDlg Box(&Main);
    Box.show();
    EXPECT_EQ(Box.size(), QSize(312, 152));
    EXPECT_EQ(Box.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &Box);
    EXPECT_TRUE(Box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(Box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Box.lblStatus->isHidden());
    EXPECT_TRUE(Box.lblDetail->isHidden());
    EXPECT_EQ(Box.btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(Box.btnCancel->isDefault());
    EXPECT_EQ(Box.ProgressBar->maximum(), 100);

    // Closing and Escape leave the box up and the operation running.
    Box.close();
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&Box, &Escape);
    EXPECT_TRUE(Box.isVisible());
    EXPECT_FALSE(Box.Cancelled);

    Box.btnCancel->click();
    EXPECT_TRUE(Box.Cancelled);
    EXPECT_TRUE(Box.isVisible());  // the operation closes it after the block under way
}

}  // namespace
