// Saves a picture of the main window with its Project menu open (artifacts/main_window.png in the
// build folder) for a person to look at, and checks what that person would see first: both menus whole
// in the picture where Qt places them, the submenu beside its menu, and the download command not greyed
// out while a recorder is linked.
#include "tests/shell/shell_fixtures.h"

#include "project/dm.h"
#include "project/project_file.h"
#include "shell/main_window/frm_main.h"
#include "shell/main_window/main_status_bar.h"
#include "tests/support/window_pictures.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(MainWindowScreenshot, PictureShowsTheProjectMenuWithItsResultsBesideIt)
{
    TTempHome home;
    TFakePrompts prompts;
    TScriptedLink link;
    link.FLinked = true;
    link.FConnected = true;
    TMainOptions options;
    options.Variant = &OrmalixVariant();
    options.Prompts = &prompts;
    options.Link = &link;
    options.ShowSplash = false;
    TfrmMain main(options);
    TDM dm(OrmalixVariant());
    TProjectFile project(dm, prompts);
    main.ConnectProject(project, dm);
    main.FormShow();
    main.setGeometry(0, 0, 1200, 720);
    main.show();
    auto* child = new QLabel("  Matrix chart windows open here.");
    child->setMinimumSize(420, 220);
    main.MdiArea()->addSubWindow(child)->setWindowTitle("Span 12 - Recorder 4711");
    child->parentWidget()->show();
    main.ShowRecorderIndicator(true);
    main.ShowActivityIndicator(true, false);
    main.StatusBar()->SetPanelText(1, " KD300 4711 (cable)");
    main.UpdateMainActions();
    QCoreApplication::processEvents();

    QPixmap picture = main.grab();
    // Opened as the user does, so that Qt places both menus: the menu-bar entry, then the submenu
    // from its entry with the arrow key.
    QMenu* menu = main.Menu("Project");
    QMenu* results = main.Menu("Measurement results");
    main.menuBar()->setActiveAction(menu->menuAction());
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    menu->setActiveAction(results->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_TRUE(results->isVisible());
    const QRect menuRect(main.mapFromGlobal(menu->geometry().topLeft()), menu->size());
    const QRect resultsRect(main.mapFromGlobal(results->geometry().topLeft()), results->size());
    {
        QPainter painter(&picture);
        painter.drawPixmap(menuRect.topLeft(), menu->grab());
        painter.drawPixmap(resultsRect.topLeft(), results->grab());
    }
    EXPECT_TRUE(picture.rect().contains(menuRect));
    EXPECT_TRUE(picture.rect().contains(resultsRect));
    EXPECT_GE(resultsRect.left(), menuRect.center().x());  // beside, the menu's captions left readable
    EXPECT_LE(std::abs(resultsRect.top() - (menuRect.top() + menu->actionGeometry(results->menuAction()).top())), 8)
        << "the submenu opens at its entry";
    EXPECT_TRUE(main.Command("MatrixLoadClick")->isEnabled());
    results->hide();
    menu->hide();

    const QString file = ArtifactPath("main_window.png");
    ASSERT_TRUE(picture.save(file));
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1200);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);  // not an empty or single-colour picture
    main.close();
}

}  // namespace
