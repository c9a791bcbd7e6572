// A request from outside to end the program (logout, shutdown) while a box or a dialog is open, run
// inside an event loop that stands for the program's main loop.
#include "shell/main_window/frm_main.h"
#include "shell/main_window/termination_request.h"
#include "tests/shell/shell_fixtures.h"

#include "platform/report/report_preview.h"
#include "project/user_prompts.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TOpenBoxCase {
    const char* Name;
    std::function<void(TUserPrompts&, TfrmMain&)> Show;  // returns once the box or dialog is closed
    bool Informs;                              // closed as if OK was pressed
    const char* Said = nullptr;                // the box's text, written to standard error as it closes
};

class TerminationRequest : public ::testing::TestWithParam<TOpenBoxCase> {
protected:
    std::unique_ptr<TfrmMain> StartedMain()
    {
        TMainOptions options;
        options.Variant = &OrmalixVariant();
        options.Prompts = &Prompts;
        options.ShowSplash = false;
        auto main = std::make_unique<TfrmMain>(options);
        Prompts.SetParent(main.get());
        main->show();
        main->FormShow();
        return main;
    }

    TTempHome Home;
    TQtUserPrompts Prompts;
};

}  // namespace

TEST_P(TerminationRequest, AnInformingBoxClosesAsOkAnAskingDialogStaysAndTheCloseGoesOn)
{
    const TOpenBoxCase& c = GetParam();
    std::unique_ptr<TfrmMain> main = StartedMain();
    int closeQuestions = 0;
    main->AskSaveChanges = [&] {
        ++closeQuestions;
        return 0;
    };
    TTerminationRequest termination(*main);
    bool stayedOpen = false, returned = false;

    QEventLoop mainLoop;
    QTimer::singleShot(0, main.get(), [&] {
        // The request comes while the box is up; the user answers a dialog that asks a while later.
        QTimer::singleShot(0, main.get(), [&] {
            termination.Request();
            QTimer::singleShot(300, main.get(), [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                stayedOpen = dialog != nullptr && dialog->isVisible() && main->isVisible();
                if (dialog)
                    dialog->reject();
            });
        });
        c.Show(Prompts, *main);
        returned = true;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (returned && !main->isVisible())
            mainLoop.quit();
    });
    watch.start(10);
    QTimer::singleShot(20000, &mainLoop, &QEventLoop::quit);  // a guard against a hang, not a limit
    testing::internal::CaptureStderr();
    mainLoop.exec();
    const std::string errorOutput = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(returned) << c.Name;
    EXPECT_EQ(stayedOpen, !c.Informs) << c.Name;
    EXPECT_FALSE(main->isVisible()) << c.Name << ": the close went on";
    EXPECT_EQ(closeQuestions, 1) << c.Name << ": the close asks about unsaved changes as always";
    EXPECT_FALSE(termination.Pending()) << c.Name;
    if (c.Said) {
        EXPECT_NE(errorOutput.find(std::string(c.Said) + "\n"), std::string::npos) << c.Name << ": " << errorOutput;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TerminationRequest,
    testing::Values(
        TOpenBoxCase{"Information", [](TUserPrompts& P, TfrmMain&) { P.Information("Operation completed"); }, true,
                     "Operation completed"},
        TOpenBoxCase{"Warning", [](TUserPrompts& P, TfrmMain&) { P.Warning("Cannot open the project"); }, true,
                     "Cannot open the project"},
        TOpenBoxCase{"Error", [](TUserPrompts& P, TfrmMain&) { P.Error("Cannot open database"); }, true, "Cannot open database"},
        TOpenBoxCase{"Message", [](TUserPrompts& P, TfrmMain&) { P.Message("Plain"); }, true, "Plain"},
        TOpenBoxCase{"AboutBox", [](TUserPrompts&, TfrmMain& Main) { Main.AboutClick(); }, true},
        TOpenBoxCase{"ReportPreview",
                     [](TUserPrompts&, TfrmMain& Main) {
                         const TPreparedReport report;  // the preview keeps a reference to it
                         TReportPreview preview(report, &Main);
                         preview.exec();
                     },
                     true},
        TOpenBoxCase{"Question", [](TUserPrompts& P, TfrmMain&) { P.Question("Delete?", false); }, false},
        TOpenBoxCase{"QuestionWithCancel", [](TUserPrompts& P, TfrmMain&) { P.Question("Save?", true); }, false},
        TOpenBoxCase{"FileDialog", [](TUserPrompts& P, TfrmMain&) { P.OpenFileName({"Open Hex-File", "Intel HEX-File (*.hex)", "hex", {}, {}}); },
                     false}),
    [](const testing::TestParamInfo<TOpenBoxCase>& Info) { return std::string(Info.param.Name); });

// Cancel at the close's own question keeps the program open: the request is over, nothing closes
// the window later behind the user's back.
TEST_F(TerminationRequest, CancelAtTheCloseQuestionKeepsTheProgram)
{
    std::unique_ptr<TfrmMain> main = StartedMain();
    main->AskSaveChanges = [] { return -1; };
    TTerminationRequest termination(*main);
    termination.Request();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(termination.Pending());
    main->AskSaveChanges = [] { return 0; };
    EXPECT_TRUE(main->close());
}
