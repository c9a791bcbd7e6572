// What both programs' project editors show: every recorder page's tab, the recorder list only with
// recorders, and the program's own help page.
#include "tests/shell/fake_prompts.h"

#include "platform/help/help_viewer.h"
#include "platform/screen/screen_fit.h"
#include "project/dm.h"
#include "shell/editor/frm_edit_project.h"
#include "tests/project/project_fixture.h"
#include "tests/support/hostile_values.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

struct TProgramEditor {
    const TVariant* Variant;
    int RecorderPages;
    const char* HelpPath;  // the end of the conductor page's path
};

class ProjectEditorLooks : public ::testing::TestWithParam<TProgramEditor> {
protected:
    QTemporaryDir Dir;
    TDM DM{*GetParam().Variant};
    TFakePrompts Prompts;

    void SetUp() override
    {
        if (!GetParam().Variant->IsQL2())
            DM.OpenLibraryTables(Dir.path().toStdString());
        OpenNewProject(DM, "", *GetParam().Variant);
    }

    QTabWidget* RecorderPages(const TfrmEditProject& Dlg)
    {
        for (QTabWidget* tabs : Dlg.findChildren<QTabWidget*>())
            if (tabs != Dlg.Pages)
                return tabs;
        return nullptr;
    }
};

TEST_P(ProjectEditorLooks, EveryRecorderPageTabIsInSightAtTheDefaultSize)
{
    TfrmEditProject dlg(DM, Prompts);
    dlg.Pages->setCurrentIndex(1);
    dlg.show();
    QCoreApplication::processEvents();
    QTabWidget* pages = RecorderPages(dlg);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), GetParam().RecorderPages);
    const QTabBar* bar = pages->tabBar();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i)) {
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << pages->tabText(i).toStdString();
        }
}

TEST_P(ProjectEditorLooks, RecorderListOnlyWithRecorders)
{
    TfrmEditProject dlg(DM, Prompts);
    dlg.show();
    dlg.UpdateControls();
    // The first program enables its list by the recorder's USE, never by this rule.
    if (GetParam().Variant->IsQL2()) {
        EXPECT_FALSE(dlg.DeviceList->isEnabled());
    }
    AddDevice(DM, "1001");
    dlg.UpdateControls();
    EXPECT_TRUE(dlg.DeviceList->isEnabled());
    dlg.reject();
}

TEST_P(ProjectEditorLooks, HelpShowsTheProgramsOwnConductorPage)
{
    TfrmEditProject dlg(DM, Prompts);
    dlg.HelpButton->click();
    ASSERT_NE(HelpWindow(), nullptr);
    // The test program has no help beside it: the window names the page it looked for.
    EXPECT_TRUE(HelpWindow()->toPlainText().contains(GetParam().HelpPath)) << HelpWindow()->toPlainText().toStdString();
    EXPECT_EQ(HelpWindow()->windowTitle(), QString::fromStdString(GetParam().Variant->Title) + " Help");
    CloseHelpWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProjectEditorLooks,
                         ::testing::Values(TProgramEditor{&OrmalixVariant(), 6, "/help/ORMALIX/conductor.html"},
                                           TProgramEditor{&OrmalixQL2Variant(), 5,
                                                          "/help/ORMALIX_QL2/conductor.html"}),
                         [](const auto& Info) { return Info.param.Variant->IsQL2() ? "QL2" : "ORMALIX"; });

}  // namespace

namespace {

// The conductor page of the first program at the size of a 1366x768 screen: the strand grid shows
// the layers of a usual conductor (up to four) without scrolling.
TEST(ProjectEditorAtSmallScreen, StrandGridShowsFourLayersWithoutScrolling)
{
    QTemporaryDir dir;
    TDM dm{OrmalixVariant()};
    TFakePrompts prompts;
    dm.OpenLibraryTables(dir.path().toStdString());
    OpenNewProject(dm, "", OrmalixVariant());
    AddDevice(dm, "1001");
    for (int n : {1, 6, 12, 18})
        AddLayer(dm, n, 3.5, 1);
    TfrmEditProject dlg(dm, prompts);
    dlg.Pages->setCurrentIndex(1);
    QTabWidget* recorderPages = nullptr;
    for (QTabWidget* tabs : dlg.findChildren<QTabWidget*>())
        if (tabs != dlg.Pages)
            recorderPages = tabs;
    ASSERT_NE(recorderPages, nullptr);
    recorderPages->setCurrentIndex(recorderPages->count() - 1);  // conductor data
    dlg.adjustSize();
    FitToScreen(dlg, QRect(0, 0, 1366, 768));
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_LE(dlg.frameGeometry().height(), 768);
    QTableView* grid = dlg.StrandGrid;
    ASSERT_EQ(grid->model()->rowCount(), 4);
    const int lastRowBottom = grid->rowViewportPosition(3) + grid->rowHeight(3);
    EXPECT_GE(grid->rowViewportPosition(0), 0);
    EXPECT_LE(lastRowBottom, grid->viewport()->height())
        << "viewport " << grid->viewport()->height() << ", row height " << grid->rowHeight(0);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
}

}  // namespace

namespace {

// The recorder's serial number and model on the recorders page, with the dialog fitted to a
// 1366x768 screen: its frame and its buttons lie on the screen.
struct TEditorOnLaptop {
    QString Serial, Model;
    QRect Frame;
    bool ButtonsOnScreen = true;
};

TEditorOnLaptop EditorWithRecorder(const std::string& Sql, const THostileValue* Value = nullptr)
{
    const QRect laptop(0, 0, 1366, 768);
    QTemporaryDir dir;
    TDM dm{OrmalixVariant()};
    TFakePrompts prompts;
    dm.OpenLibraryTables(dir.path().toStdString());
    OpenNewProject(dm, "", OrmalixVariant());
    AddRawDevice(dm, Sql, Sql);
    TfrmEditProject dlg(dm, prompts);
    dlg.Pages->setCurrentIndex(1);
    dlg.adjustSize();
    FitToScreen(dlg, laptop);
    dlg.show();
    QCoreApplication::processEvents();
    TEditorOnLaptop seen;
    const QLabel* serial = FieldLabel(dlg, "Recorder serial no.:");
    const QLabel* model = FieldLabel(dlg, "Model");
    if (Value) {
        ExpectPlainLabel(serial, Value->Cut, "serial number");
        ExpectPlainLabel(model, Value->Cut, "model");
    }
    seen.Serial = serial ? serial->text() : QString();
    seen.Model = model ? model->text() : QString();
    seen.Frame = dlg.frameGeometry();
    for (const QPushButton* button : {dlg.OKButton, dlg.CancelButton})
        seen.ButtonsOnScreen = seen.ButtonsOnScreen && button && button->isVisible() &&
                               laptop.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    return seen;
}

}  // namespace

TEST(ProjectEditorShownValues, StoredSerialNumbersAndModelsShowAsPlainTextAndTheDialogStaysOnTheScreen)
{
    const TEditorOnLaptop ordinary = EditorWithRecorder("'A-1234'");
    EXPECT_EQ(ordinary.Serial, "A-1234");
    ASSERT_TRUE(ordinary.ButtonsOnScreen);
    std::string freeBytes;  // 80 free bytes of the code page: 640 characters shown by their bytes
    for (int i = 0; i < 80; ++i)
        freeBytes += "9D";
    for (const THostileValue& value : HostileValues) {
        SCOPED_TRACE(value.Name);
        const TEditorOnLaptop seen = EditorWithRecorder(value.Sql, &value);
        EXPECT_EQ(seen.Frame.width(), ordinary.Frame.width());
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(seen.Frame)) << seen.Frame.width() << "x" << seen.Frame.height();
        EXPECT_TRUE(seen.ButtonsOnScreen);
    }
    const TEditorOnLaptop byBytes = EditorWithRecorder("CAST(X'" + freeBytes + "' AS TEXT)");
    EXPECT_EQ(byBytes.Frame.width(), ordinary.Frame.width());
    EXPECT_TRUE(byBytes.ButtonsOnScreen);
}
