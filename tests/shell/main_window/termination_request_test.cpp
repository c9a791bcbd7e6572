// A request from outside to end the program (logout, shutdown) while a box or a dialog is open, run
// inside an event loop that stands for the program's main loop.
#include "shell/main_window/frm_main.h"
#include "shell/main_window/termination_request.h"
#include "tests/shell/shell_fixtures.h"

#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"
#include "project/user_prompts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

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

    // The close's question about unsaved changes is counted and answered No.
    static void CountCloseQuestions(TfrmMain& Main, int& Count)
    {
        Main.AskSaveChanges = [&Count] {
            ++Count;
            return 0;
        };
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
    CountCloseQuestions(*main, closeQuestions);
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

namespace {

// Runs Step on every turn of an event loop that stands for the program's main loop until Step says
// the scene is over; a guard ends a hang, not a slow machine.
void RunMainLoop(const std::function<bool()>& Step)
{
    QEventLoop mainLoop;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (Step())
            mainLoop.quit();
    });
    turn.start(10);
    QTimer::singleShot(60000, &mainLoop, &QEventLoop::quit);
    mainLoop.exec();
}

}  // namespace

// A busy window carries out the close it noted once its operation has ended, through the question
// about unsaved changes: that one question ends the request, Cancel there keeps the program.
TEST_F(TerminationRequest, CancelAtTheQuestionAfterABusyOperationKeepsTheProgramUntilTheNextRequest)
{
    std::unique_ptr<TfrmMain> main = StartedMain();
    int closeQuestions = 0;
    main->AskSaveChanges = [&] {
        ++closeQuestions;
        return -1;
    };
    TTerminationRequest termination(*main);
    {
        TfrmMain::TBusy operation(*main);
        termination.Request();
        EXPECT_TRUE(main->isVisible());
    }
    RunMainLoop([&] { return !termination.Pending(); });
    EXPECT_FALSE(termination.Pending()) << "a cancelled close would close the window after the next operation";
    EXPECT_EQ(closeQuestions, 1);
    EXPECT_TRUE(main->isVisible());

    // A later request, the window no longer busy, closes it the ordinary way.
    main->AskSaveChanges = [] { return 0; };
    termination.Request();
    EXPECT_FALSE(main->isVisible());
}

// A dialog of the report preview's own (the PDF file name) waits for its answer, and so does the
// preview under it; once answered, the answer is carried out, the box that tells its outcome and the
// preview close, and the close goes on.
TEST_F(TerminationRequest, ADialogOverTheReportPreviewIsWaitedForAndTheCloseGoesOnOnceAnswered)
{
    std::unique_ptr<TfrmMain> main = StartedMain();
    int closeQuestions = 0;
    CountCloseQuestions(*main, closeQuestions);
    TTerminationRequest termination(*main);
    const TPreparedReport report;
    const QString pdf = Home.Path() + "/report.pdf";
    bool previewReturned = false, exportAsked = false, requested = false, answered = false;
    bool waitedAtOnce = false, waitedLater = false;
    QPointer<QFileDialog> dialog;
    const auto allUp = [&] {
        auto* preview = main->findChild<TReportPreview*>();
        return dialog && dialog->isVisible() && preview && preview->isVisible() && main->isVisible() &&
               QApplication::activeModalWidget() == dialog;
    };

    QTimer::singleShot(0, main.get(), [&] {
        ShowReportPreview(report, pdf, main.get());
        previewReturned = true;
    });
    RunMainLoop([&] {
        if (!exportAsked) {
            auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
            if (preview && preview->isVisible()) {
                // The user asks for the PDF file name; its dialog runs its own loop over the preview.
                QTimer::singleShot(0, preview, [preview] {
                    preview->findChild<QAction*>(QStringLiteral("actionExportPdf"))->trigger();
                });
                exportAsked = true;
            }
            return false;
        }
        if (!requested) {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return false;
            termination.Request();
            waitedAtOnce = allUp();
            requested = true;
            QTimer::singleShot(300, main.get(), [&] {
                waitedLater = allUp() && termination.Pending();
                if (dialog) {
                    dialog->selectFile(pdf);
                    static_cast<QDialog*>(dialog.data())->accept();  // Save, checked as the button would
                }
                answered = true;
            });
            return false;
        }
        return answered && previewReturned && !main->isVisible();
    });

    EXPECT_TRUE(waitedAtOnce) << "the request left the dialog, the preview and the window open";
    EXPECT_TRUE(waitedLater) << "and still waits for the answer";
    EXPECT_TRUE(previewReturned);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << "the answer was carried out";
    EXPECT_FALSE(main->isVisible()) << "the close went on";
    EXPECT_EQ(closeQuestions, 1);
    EXPECT_FALSE(termination.Pending());
}

// The close waits for the code that showed a box to go on after it: what that code does once the box
// is closed (here a change to the project) comes before the question about unsaved changes.
TEST_F(TerminationRequest, TheCloseWaitsForTheCodeThatShowedABoxToGoOn)
{
    std::unique_ptr<TfrmMain> main = StartedMain();
    bool changedAfterTheBox = false, askedAfterTheChange = false, returned = false;
    main->AskSaveChanges = [&] {
        askedAfterTheChange = changedAfterTheBox;
        return 0;
    };
    TTerminationRequest termination(*main);
    QTimer::singleShot(0, main.get(), [&] {
        QTimer::singleShot(0, main.get(), [&] { termination.Request(); });
        Prompts.Information("Operation completed");  // closed as OK by the request
        changedAfterTheBox = true;
        returned = true;
    });
    RunMainLoop([&] { return returned && !main->isVisible(); });

    EXPECT_TRUE(returned);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(askedAfterTheChange) << "the close asked while the code that showed the box had not gone on";
}

// A modal dialog that the main loop itself runs (shown, not executed) is waited for as well.
TEST_F(TerminationRequest, AModalDialogWithoutALoopOfItsOwnIsWaitedFor)
{
    std::unique_ptr<TfrmMain> main = StartedMain();
    TTerminationRequest termination(*main);
    QDialog dialog(main.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    bool waited = false;
    QTimer::singleShot(0, main.get(), [&] {
        dialog.show();
        termination.Request();
        QTimer::singleShot(300, main.get(), [&] {
            waited = dialog.isVisible() && main->isVisible() && termination.Pending();
            dialog.accept();
        });
    });
    RunMainLoop([&] { return !dialog.isVisible() && !main->isVisible(); });

    EXPECT_TRUE(waited);
    EXPECT_FALSE(main->isVisible()) << "the close went on once the dialog was answered";
    EXPECT_FALSE(termination.Pending());
}

// The user answers Yes at the question about unsaved changes that the request brings up, and the
// save is refused (another program changed the file): the user is at the screen, so the box that
// says why stays until read, and the program stays open, as after the title bar's close. Also when
// the question comes once a busy operation has ended.
TEST_F(TerminationRequest, ARefusedSaveAfterYesAtTheCloseQuestionIsShownAndKeepsTheProgram)
{
    const QString refusal = QStringLiteral("The project was changed by another program");
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "after a busy operation" : "idle window");
        std::unique_ptr<TfrmMain> main = StartedMain();
        main->AskSaveChanges = [] { return 1; };
        main->IsScratchProject = [] { return false; };
        main->SaveProject = [&] {
            Prompts.Error(refusal);
            return false;
        };
        TTerminationRequest termination(*main);
        bool shownLater = false, read = false;
        QTimer::singleShot(0, main.get(), [&] {
            if (busy) {
                TfrmMain::TBusy operation(*main);
                termination.Request();
            } else {
                termination.Request();
            }
        });
        RunMainLoop([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->text() != refusal)
                return read && !termination.Pending();
            if (!box->property("seen").toBool()) {
                box->setProperty("seen", true);
                QTimer::singleShot(300, box, [&, box] {
                    shownLater = box->isVisible();
                    read = true;
                    box->button(QMessageBox::Ok)->click();  // the user has read it
                });
            }
            return false;
        });
        EXPECT_TRUE(shownLater) << "the refusal was closed unread";
        EXPECT_TRUE(read);
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(termination.Pending());
    }
}

// A toolbar's drop-down menu holds the main loop in its own loop until it closes: the request
// closes it, as Escape would, and the window closes.
TEST_F(TerminationRequest, AnOpenDropDownMenuIsClosedAndTheCloseGoesOn)
{
    std::unique_ptr<TfrmMain> main = StartedMain();
    int closeQuestions = 0;
    CountCloseQuestions(*main, closeQuestions);
    TTerminationRequest termination(*main);
    QToolButton* dropDown = nullptr;
    for (QToolButton* button : main->findChildren<QToolButton*>())
        if (button->popupMode() == QToolButton::InstantPopup && button->isVisible())
            dropDown = button;
    ASSERT_NE(dropDown, nullptr);
    bool opened = false, returned = false, leftOpen = false;
    QTimer::singleShot(0, main.get(), [&] {
        QTimer::singleShot(0, main.get(), [&] {
            opened = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
            termination.Request();
            // A guard against a hang: the menu's loop would outlive the test's.
            QTimer::singleShot(20000, main.get(), [&] {
                if (QWidget* menu = QApplication::activePopupWidget()) {
                    leftOpen = true;
                    menu->close();
                }
            });
        });
        dropDown->showMenu();  // returns once the menu is closed
        returned = true;
    });
    RunMainLoop([&] { return returned && !main->isVisible(); });

    EXPECT_TRUE(opened);
    EXPECT_FALSE(leftOpen) << "the menu stayed open";
    EXPECT_TRUE(returned);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(closeQuestions, 1);
    EXPECT_FALSE(termination.Pending());
}
