#include "shell/widgets/form_size.h"

#include "platform/screen/screen_fit.h"
#include "records/my_ini_file.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FormSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.setObjectName("frmMain");
        Window.setGeometry(100, 100, 400, 300);
        Size = new TFormSize(&Window);
        Size->SaveName = Dir.filePath("ORMALIX.ini");
        Desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    }
    void Store(int Left, int Top, int Right, int Bottom, bool Maximized)
    {
        TMyIniFile ini(Size->SaveName);
        ini.WriteInteger("frmMain", "Left", Left);
        ini.WriteInteger("frmMain", "Top", Top);
        ini.WriteInteger("frmMain", "Right", Right);
        ini.WriteInteger("frmMain", "Bottom", Bottom);
        ini.WriteBool("frmMain", "Maximized", Maximized);
    }
    int Stored(const char* Key) const { return TMyIniFile(Size->SaveName).ReadInteger("frmMain", Key, -999); }

    QTemporaryDir Dir;
    QMainWindow Window;
    TFormSize* Size = nullptr;
    QRect Desktop;
};

TEST_F(FormSize, RoundTripOfTheNormalRectangle)
{
    Window.setGeometry(50, 60, 300, 200);
    Size->Save();
    EXPECT_EQ(Stored("Left"), 50);
    EXPECT_EQ(Stored("Top"), 60);
    EXPECT_EQ(Stored("Right"), 350);
    EXPECT_EQ(Stored("Bottom"), 260);
    EXPECT_EQ(Stored("Maximized"), 0);
    Window.setGeometry(0, 0, 100, 100);
    Size->Restore();
    EXPECT_EQ(Window.geometry(), QRect(50, 60, 300, 200));
    EXPECT_FALSE(Window.isMaximized());
}

TEST_F(FormSize, MaximisedWindowKeepsItsNormalRectangle)
{
    Store(40, 30, 440, 330, true);
    Size->Restore();
    EXPECT_TRUE(Window.isMaximized());
    Size->Save();
    EXPECT_EQ(Stored("Left"), 40);
    EXPECT_EQ(Stored("Top"), 30);
    EXPECT_EQ(Stored("Right"), 440);
    EXPECT_EQ(Stored("Bottom"), 330);
    EXPECT_EQ(Stored("Maximized"), 1);
    Store(40, 30, 440, 330, false);
    Size->Restore();
    EXPECT_FALSE(Window.isMaximized());
    EXPECT_EQ(Window.geometry(), QRect(40, 30, 400, 300));
}

TEST_F(FormSize, NeverRestoredOffTheDesktop)
{
    // The window's frame (title bar and borders) stays on the desktop too.
    const int w = Desktop.width(), h = Desktop.height();
    const QMargins f = WindowFrame(Window);
    struct {
        QRect Stored;
        QRect Expected;
    } cases[] = {
        {QRect(w - 100, 40, 300, 200), QRect(w - 300 - f.right(), 40, 300, 200)},  // past the right edge: moved, not shrunk
        {QRect(10, h - 50, 300, 200), QRect(10, h - 200 - f.bottom(), 300, 200)},  // past the bottom
        {QRect(w + 500, h + 500, 300, 200), QRect(w - 300 - f.right(), h - 200 - f.bottom(), 300, 200)},  // on a screen no longer there
        {QRect(-900, -400, 300, 200), QRect(f.left(), f.top(), 300, 200)},  // left of and above the desktop
    };
    for (const auto& c : cases) {
        Store(c.Stored.left(), c.Stored.top(), c.Stored.left() + c.Stored.width(), c.Stored.top() + c.Stored.height(),
              false);
        Size->Restore();
        EXPECT_EQ(Window.geometry(), c.Expected) << c.Stored.x() << "," << c.Stored.y();
    }
}

// Stored narrower than the window can now be, against the right edge: restored at its least width,
// still on the desktop.
TEST_F(FormSize, StoredNarrowerThanTheWindowCanBeIsRestoredOnTheDesktop)
{
    // The least width comes from the layout, which sets it only when the window is first shown.
    auto* content = new QWidget;
    content->setMinimumWidth(Desktop.width() / 2);
    Window.setCentralWidget(content);
    const int least = Window.minimumSizeHint().width();
    const QMargins f = WindowFrame(Window);
    const int right = Desktop.x() + Desktop.width() - f.right();
    Store(right - (least - 7), 40, right, 340, false);
    Size->Restore();
    Window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Window.geometry(), QRect(right - least, 40, least, 300));
}

// Stored on a larger screen (1600 x 975 on a 1366 x 768 one): the title bar and the status bar with
// the link lights stay on the screen, and the window fills it rather than shrinking further.
TEST_F(FormSize, RestoredOnASmallerScreenKeepsItsFrameAndStatusBarOnIt)
{
    Window.statusBar()->showMessage("Recorder 04711234");
    Window.show();
    const QRect available = Window.screen()->availableGeometry();
    const QMargins frame = WindowFrame(Window);
    Store(available.left(), available.top() - 20, available.left() + available.width() + 234,
          available.top() + available.height() + 207, false);
    Size->Restore();
    QCoreApplication::processEvents();
    EXPECT_TRUE(available.contains(Window.geometry().marginsAdded(frame)))
        << Window.geometry().x() << "," << Window.geometry().y() << " " << Window.geometry().width() << "x"
        << Window.geometry().height() << " on " << available.width() << "x" << available.height();
    const QRect statusBar(Window.statusBar()->mapToGlobal(QPoint(0, 0)), Window.statusBar()->size());
    EXPECT_TRUE(Window.statusBar()->isVisible());
    EXPECT_TRUE(available.contains(statusBar)) << statusBar.top() << "+" << statusBar.height();
    EXPECT_EQ(Window.geometry().size(), available.marginsRemoved(frame).size());
}

TEST_F(FormSize, SwitchesAndDamagedValues)
{
    Store(10, 40, 0, 0, false);  // right/bottom not right of left/top: the size stays
    Size->Restore();
    EXPECT_EQ(Window.geometry(), QRect(10, 40, 400, 300));

    Store(30, 40, 130, 140, true);
    Size->SaveSize = false;
    Size->ReadPlacement();
    EXPECT_EQ(Window.geometry(), QRect(30, 40, 400, 300));
    EXPECT_FALSE(Window.isMaximized());
    Window.setGeometry(5, 6, 70, 80);
    Size->WritePlacement();
    EXPECT_EQ(Stored("Left"), 5);
    EXPECT_EQ(Stored("Right"), 130);
    EXPECT_TRUE(Size->SavePosition);

    Size->SaveName.clear();
    Window.setGeometry(1, 2, 3, 4);
    Size->Restore();
    EXPECT_EQ(Window.geometry(), QRect(1, 2, 3, 4));
}

TEST_F(FormSize, ConstructionRulesSectionAndVersion)
{
    try {
        TFormSize second(&Window);
        FAIL();
    } catch (const EFormSizeError& e) {
        EXPECT_STREQ(e.what(), "The form already contains a TFormSize component");
    }
    QWidget child(&Window);
    try {
        TFormSize onChild(&child);
        FAIL();
    } catch (const EFormSizeError& e) {
        EXPECT_STREQ(e.what(), "Control parent must be a form!");
    }
    const QByteArray user = qgetenv("USER");
    qputenv("USER", "engineer");
    Size->SaveUser = true;
    EXPECT_EQ(Size->SectionName(), "frmMain-engineer");
    qputenv("USER", user);
    EXPECT_EQ(Size->Version(), "1.3.0.0");
    EXPECT_EQ(TFormSize::VersionNumber(), 0x01030000u);
}

TEST(FormSizeMagnet, SnapsWithinDistanceOfTheEdges)
{
    const QRect desk(0, 0, 1000, 800);
    struct {
        QPoint Proposed, Expected;
    } cases[] = {{{20, 300}, {0, 300}},  {{40, 300}, {40, 300}},  {{500, 31}, {500, 0}},
                 {{690, 300}, {700, 300}}, {{500, 580}, {500, 600}}, {{-40, -40}, {0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(MagnetPosition(c.Proposed, QSize(300, 200), desk, 32), c.Expected) << c.Proposed.x();
}

}  // namespace
