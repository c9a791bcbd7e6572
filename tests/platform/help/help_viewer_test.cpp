/*
 * Checks the one help window that ShowHelpTopic opens and HelpWindow returns, or null when none is
 * open. It also checks the help pages in the source tree. A topic is loaded from a program's help
 * folder, and a missing file is reported in the window's own text. Later calls reuse the same
 * window, and CloseHelpWindows removes it. Help opened from a modal dialog is parented to that
 * dialog and placed clear of its buttons. Most tests end by closing the window and flushing
 * deferred deletes, so the next test starts with no window.
 */
#include "platform/help/help_viewer.h"

#include "platform/screen/screen_fit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// ORMALIX_SOURCE_DIR is a string literal joined on at compile time, so the tests read the pages in
// the source tree, not the installed copies.
const QString HelpSource = QStringLiteral(ORMALIX_SOURCE_DIR "/help");

QString PageText(const QString& Folder, const QString& Page)
{
    QFile file(QDir(Folder).filePath(Page));
    // Empty when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(HelpViewer, OpensEachTopicOfOurPages)
{
    const struct {
        const char* Program;
        // A phrase the program's conductor page must contain, checked once that page is shown.
        const char* Conductor;  // what the conductor page is about
    } programs[] = {{"ORMALIX", "N, mm and"}, {"ORMALIX_QL2", "Subspan length"}};
    for (const auto& program : programs) {
        const QString folder = HelpSource + "/" + program.Program;
        // Each program has two topics: the main page named after the program, and conductor.html.
        for (const QString& topic : {QString(program.Program) + ".html", QStringLiteral("conductor.html")}) {
            ShowHelpTopic(folder, topic, "ORMALIX");
            ASSERT_NE(HelpWindow(), nullptr);
            // Only the trailing "program/topic" part of the path is compared, so it does not
            // matter where the checkout lies.
            EXPECT_TRUE(HelpWindow()->source().toLocalFile().endsWith(program.Program + ("/" + topic)))
                << topic.toStdString();
            // The window reports a missing file by showing "not found" in its text, as the
            // missing-file test below shows.
            EXPECT_FALSE(HelpWindow()->toPlainText().contains("not found")) << topic.toStdString();
        }
        // After the inner loop, the window shows the last topic opened, conductor.html, so the
        // conductor phrase is looked for here.
        EXPECT_TRUE(HelpWindow()->toPlainText().contains(program.Conductor)) << program.Program;
    }
    CloseHelpWindows();
}

// Each program's pages link only to pages of the same program, and the second program's pages
// speak of nothing it does not do.
TEST(HelpViewer, EachProgramsPagesStayWithThatProgram)
{
    // Captures only relative file links: an href holding '#' (an anchor) or ':' (a scheme such as
    // http: or mailto:) does not match.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    for (const char* program : {"ORMALIX", "ORMALIX_QL2"}) {
        const QString folder = HelpSource + "/" + program;
        const QStringList pages = QDir(folder).entryList({"*.html"});
        // Exactly the two topics opened above, so every link must point to one of these two files.
        ASSERT_EQ(pages.size(), 2) << program;
        for (const QString& page : pages)
            for (const auto& match : link.globalMatch(PageText(folder, page)))
                EXPECT_TRUE(pages.contains(match.captured(1)))
                    << program << "/" << page.toStdString() << " links to " << match.captured(1).toStdString();
    }
    const QString ql2 = HelpSource + "/ORMALIX_QL2";
    // Words for things the QL2 program does not do, none of which may appear on its pages, in any
    // case.
    for (const QString& page : QDir(ql2).entryList({"*.html"}))
        for (const char* foreign : {"papailiou", "strand", "lifetime", "S-N", "SN-curve", "kd3", "Calculate"})
            EXPECT_FALSE(PageText(ql2, page).contains(foreign, Qt::CaseInsensitive))
                << page.toStdString() << " mentions " << foreign;
}

TEST(HelpViewer, ProgramsHaveTheirOwnFolders)
{
    // Installed help sits under help/<program> beside the executable, one folder for each program.
    EXPECT_EQ(ProgramHelpFolder("ORMALIX_QL2"), QCoreApplication::applicationDirPath() + "/help/ORMALIX_QL2");
    EXPECT_NE(ProgramHelpFolder("ORMALIX"), ProgramHelpFolder("ORMALIX_QL2"));
}

// The Help button of a modal dialog: the help window belongs to that dialog, so the dialog's
// modality does not block it, and it leaves the dialog's OK and Cancel in sight, also when the
// dialog fills the screen; it is titled after the help, not after the dialog. Afterwards the main
// window's help is a window of its own again.
TEST(HelpViewer, HelpFromAModalDialogIsNotBlockedByItNorCoversItsButtons)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A small dialog with room beside it, and one that nearly fills the screen; with the offset
    // (4, 30) below, the large one ends 4 units short of the right and bottom edges of the
    // available area.
    for (const QSize dialogSize : {QSize(300, 240), available.size() - QSize(8, 34)}) {
        QDialog dialog;
        dialog.setWindowTitle("Edit project");
        auto* layout = new QVBoxLayout(&dialog);
        layout->addStretch();
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        layout->addWidget(buttons);
        dialog.setGeometry(QRect(available.topLeft() + QPoint(4, 30), dialogSize));
        // A non-null value that is not the dialog, so the parent check below fails if the timer
        // callback never ran.
        QWidget* parentWhileModal = reinterpret_cast<QWidget*>(1);
        bool visibleWhileModal = false;
        QRect help, ok, cancel;
        // The zero timer fires inside dialog.exec's event loop, so help is shown while the dialog
        // is modal; reject then ends exec.
        QTimer::singleShot(0, [&] {
            ShowHelpTopic(HelpSource + "/ORMALIX_QL2", "conductor.html", "ORMALIX-QL2");
            parentWhileModal = HelpWindow()->parentWidget();
            visibleWhileModal = HelpWindow()->isVisible() && HelpWindow()->isWindow();
            // The frame margins are added, so the comparisons use the help window's outer
            // rectangle, decorations included.
            help = HelpWindow()->geometry().marginsAdded(WindowFrame(*HelpWindow()));
            for (auto [button, rect] : {std::pair{QDialogButtonBox::Ok, &ok}, std::pair{QDialogButtonBox::Cancel, &cancel}})
                *rect = QRect(buttons->button(button)->mapToGlobal(QPoint(0, 0)), buttons->button(button)->size());
            EXPECT_EQ(HelpWindow()->windowTitle(), "ORMALIX-QL2 Help");
            dialog.reject();
        });
        dialog.exec();
        EXPECT_EQ(parentWhileModal, &dialog);
        EXPECT_TRUE(visibleWhileModal);
        EXPECT_TRUE(available.contains(help)) << dialogSize.width();
        EXPECT_FALSE(help.intersects(ok) || help.intersects(cancel)) << dialogSize.width();
        // Only the small dialog leaves room beside it; the full-screen one may be overlapped, as
        // long as OK and Cancel stay uncovered.
        if (dialogSize.width() < 400) {
            EXPECT_FALSE(help.intersects(dialog.frameGeometry()));  // room beside it
        }
        // Once the dialog is gone, help opened again has no parent and is a top-level window once
        // more.
        ShowHelpTopic(HelpSource + "/ORMALIX_QL2", "ORMALIX_QL2.html", "ORMALIX-QL2");
        EXPECT_EQ(HelpWindow()->parentWidget(), nullptr);
        EXPECT_TRUE(HelpWindow()->isVisible());
        CloseHelpWindows();
        // The window is removed by a deferred delete; flushing it here lets the next round start
        // without the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(HelpViewer, MissingFileIsReportedInTheWindow)
{
    // The temporary folder is empty, so the page cannot be found, yet a window is still shown with
    // the full path.
    QTemporaryDir empty;
    ShowHelpTopic(empty.path(), "ORMALIX.html", "ORMALIX");
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_TRUE(HelpWindow()->toPlainText().contains(empty.path() + "/ORMALIX.html"));
    EXPECT_TRUE(HelpWindow()->toPlainText().contains("not found"));
    CloseHelpWindows();
}

TEST(HelpViewer, OneWindowReusedAndClosedByCloseAll)
{
    ShowHelpTopic(HelpSource + "/ORMALIX", "ORMALIX.html", "ORMALIX");
    QTextBrowser* first = HelpWindow();
    ShowHelpTopic(HelpSource + "/ORMALIX", "conductor.html", "ORMALIX");
    // The second topic loads into the same window rather than opening another one.
    EXPECT_EQ(HelpWindow(), first);
    CloseHelpWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // HelpWindow is null only after the deferred delete has been handled.
    EXPECT_EQ(HelpWindow(), nullptr);
}

}  // namespace
