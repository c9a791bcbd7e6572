#include "platform/screen/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

const QRect Laptop(0, 0, 1366, 768);
const QMargins Frame(4, 30, 4, 4);

TEST(FitWindowGeometry, ShrinksAndMovesOnlyWhatDoesNotFit)
{
    struct {
        const char* Case;
        QRect Geometry;
        QSize Minimum;
        QRect Available;
        QRect Expected;
    } cases[] = {
        {"fits", QRect(100, 100, 800, 600), QSize(), Laptop, QRect(100, 100, 800, 600)},
        // A preview of 900 x 1000 centred on the screen: as tall as the room below the title bar.
        {"too tall", QRect(233, -116, 900, 1000), QSize(), Laptop, QRect(233, 30, 900, 734)},
        {"too wide and tall", QRect(0, 0, 2000, 1200), QSize(200, 100), Laptop, QRect(4, 30, 1358, 734)},
        {"off the right edge", QRect(1000, 200, 600, 400), QSize(), Laptop, QRect(762, 200, 600, 400)},
        {"off the top left", QRect(-50, -20, 600, 400), QSize(), Laptop, QRect(4, 30, 600, 400)},
        {"panel at the top", QRect(100, 0, 600, 800), QSize(), QRect(0, 32, 1366, 736),
         QRect(100, 62, 600, 702)},
        // A minimum size larger than the room: the top left corner stays in sight.
        {"minimum too large", QRect(0, 0, 900, 1000), QSize(800, 900), Laptop, QRect(4, 30, 900, 900)},
        {"second screen", QRect(1500, 100, 700, 500), QSize(), QRect(1366, 0, 1920, 1080), QRect(1500, 100, 700, 500)},
        // Narrower than its least width near the right edge: placed at the width Qt will give it.
        {"below the minimum", QRect(359, 100, 1003, 600), QSize(1010, 500), Laptop, QRect(352, 100, 1010, 600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWindowGeometry(c.Geometry, c.Minimum, Frame, c.Available), c.Expected) << c.Case;
}

// A help window of 720 x 560 (at least 360 x 240) beside a dialog on a 1366 x 768 screen.
TEST(GeometryBeside, TakesTheLargestFreeStripOfTheFirstRectangleThatLeavesRoom)
{
    const QSize size(720, 560), minimum(360, 240);
    const QRect editor(200, 20, 700, 740), editorButtons(200, 700, 700, 60);
    struct {
        const char* Case;
        std::vector<QRect> Avoid;
        QRect Expected;
    } cases[] = {
        {"room at the right, level with the dialog", {QRect(100, 100, 400, 300)}, QRect(504, 130, 720, 560)},
        {"room only at the left, next to the dialog", {QRect(900, 0, 466, 768)}, QRect(176, 30, 720, 560)},
        {"shrunk to the strip at the right", {editor}, QRect(904, 50, 458, 560)},
        // A dialog filling the screen: the larger strip beside its button row, above it.
        {"above the buttons of a full-screen dialog", {Laptop, editorButtons}, QRect(204, 136, 720, 560)},
        {"nothing leaves room: fitted to the screen", {Laptop}, QRect(4, 30, 720, 560)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeometryBeside(size, minimum, Frame, Laptop, c.Avoid), c.Expected) << c.Case;
}

TEST(ScreenFitter, FitsEveryWindowWhenShownButNotMaximisedOnesOrMenus)
{
    TScreenFitter fitter([](const QWidget&) { return Laptop; });
    qApp->installEventFilter(&fitter);

    QDialog dialog;
    dialog.resize(900, 1000);
    dialog.show();
    // As tall as the screen less the frame around it (the platform's, or the one assumed while the
    // window was not shown yet).
    EXPECT_EQ(dialog.width(), 900);
    EXPECT_GE(dialog.height(), 768 - 34);
    EXPECT_LE(dialog.height(), 768 - 4);

    // A dialog the program has not placed keeps the place Qt gives it: centred on its parent.
    QWidget parent;
    parent.setGeometry(300, 200, 600, 400);
    parent.show();
    QDialog child(&parent);
    child.resize(200, 100);
    child.show();
    EXPECT_LE((child.geometry().center() - parent.geometry().center()).manhattanLength(), 40)
        << child.geometry().left() << ", " << child.geometry().top();
    // One the program placed off the screen is moved inside.
    QDialog placed;
    placed.setGeometry(1300, 700, 300, 200);
    placed.show();
    EXPECT_TRUE(Laptop.contains(placed.geometry())) << placed.geometry().left() << ", " << placed.geometry().top();

    QMainWindow maximised;
    maximised.resize(2000, 1500);
    maximised.showMaximized();
    EXPECT_TRUE(maximised.isMaximized());

    QMenu menu;
    menu.addAction("A menu entry wider than the room left at the right edge");
    menu.move(1300, 700);
    menu.show();
    EXPECT_GE(menu.pos().x(), 1300);  // a fitted one would have moved left to fit its width
    menu.hide();

    qApp->removeEventFilter(&fitter);
}

}  // namespace
