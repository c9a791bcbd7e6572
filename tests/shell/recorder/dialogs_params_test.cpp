/*
 * Tests the measurement parameter dialog. The fixture fills a TRecorderSetup, points Dlg.Setup at
 * it and calls FormShow. SendToRecorder then either writes the controls back and accepts, or shows
 * a prompt through TFakePrompts and leaves the dialog open. Record values map to combo positions
 * through CycleCountIndex, DurationIndex and HistDurationIndex, and class limits live in grids
 * addressed by class number through ClassCell and SetClassCell. DurationsFit decides whether the
 * time history fits within the measurement, and the later tests type into grid cells with QTest
 * and switch to a German locale.
 */
#include "shell/recorder/frm_clock_dlg.h"
#include "shell/recorder/frm_meas_params_dlg.h"
#include "shell/widgets/date_time_edits.h"
#include "shell/widgets/float_edit.h"
#include "shell/widgets/int_edit.h"
#include "tests/records/locale_guard.h"
#include "tests/shell/fake_prompts.h"
#include "tests/support/tool_tips.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

class ParamsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        Setup.Duration = 5;
        Setup.TimeHistoryDuration = 10;
        Setup.CycleCount = 20;
        Setup.MinAmpli = 12.6;
        Setup.MinFreq = 2.4;
        Setup.MinWind = 0.25;
        Setup.Hysteresis = 7;
        Setup.TimeHistHyst = 9;
        Setup.BeginTime = DaysFromDateTime(QDate(2024, 5, 1), QTime(8, 14, 45));
        Setup.EndTime = DaysFromDateTime(QDate(2024, 9, 30), QTime(17, 0, 29));
        Setup.NAmpli = 12;
        // Classes 1 to 32 get limits 10, 20, ... 320 for amplitude and 12.4, 13.4, ... for
        // frequency. Only the first NAmpli = 12 and NFreq = 9 are shown.
        for (int i = 0; i < 32; ++i) {
            Setup.AmpliBounds[i] = 10 * (i + 1);
            Setup.FreqBounds[i] = 12.4 + i;
        }
        Setup.NFreq = 9;
        Setup.NWind = 3;
        // Wind bounds beyond NWind = 3 hold 99.
        Setup.WindBounds = {1.25, 2.5, 7.04, 99, 99, 99, 99, 99};
        Dlg.Setup = &Setup;
        Dlg.FormShow();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    TRecorderSetup Setup;
    TFakePrompts Prompts;
    TfrmSetupParas Dlg{nullptr, &Prompts};
};

TEST_F(ParamsDialog, RecordToControls)
{
    // CycleCount 20 shows as "5 min", and TimeHistoryDuration 10 shows as "5.0 sec" because the
    // history value counts half seconds.
    EXPECT_EQ(Dlg.cbCycleCount->currentText(), "5 min");
    EXPECT_EQ(Dlg.cbDuration->currentText(), "5 sec");
    EXPECT_EQ(Dlg.cbHistDuration->currentText(), "5.0 sec");
    EXPECT_EQ(Dlg.EditMinAmpli->text(), "13");
    EXPECT_EQ(Dlg.EditMinFreq->text(), "2");
    EXPECT_EQ(Dlg.EditMinWInd->text(), "0.3");  // halves away from zero
    EXPECT_EQ(Dlg.EditHysteresis->text(), "7");
    EXPECT_EQ(Dlg.EditTimeHistHyst->text(), "9");
    // 8:14:45 rounds up to 8:15, and 17:00:29 rounds down to 17:00.
    EXPECT_EQ(Dlg.BeginTime->time(), QTime(8, 15));
    EXPECT_EQ(Dlg.EndTime->time(), QTime(17, 0));
    EXPECT_EQ(Dlg.EndDate->date(), QDate(2024, 9, 30));
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.AmpliGrid, 1), "10");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.AmpliGrid, 12), "120");
    EXPECT_EQ(Dlg.AmpliGrid->item(1, 4)->text(), "120");  // class 12: row 1, column 4
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.AmpliGrid, 13), "");
    // Frequency 12.4 shows as "12", and class 10 is blank because NFreq is 9.
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.FreqGrid, 1), "12");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.FreqGrid, 10), "");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.WindGrid, 3), "7.0");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.WindGrid, 4), "");
    // Each grid row holds eight classes after a label in column 0. Class 12 sits at row (12 - 1) /
    // 8 = 1, column (12 - 1) % 8 + 1 = 4, and row 3 is labelled for classes 25 to 32.
    EXPECT_EQ(Dlg.AmpliGrid->item(3, 0)->text(), " 25-32");
    EXPECT_EQ(Dlg.lblAmpliCaption->text(), QStringLiteral("Upper limits of amplitude classes (p-p) [µm]"));
    EXPECT_EQ(Dlg.lblTimeHistHystUnit->text(), QStringLiteral("[µm]"));
}

TEST_F(ParamsDialog, ListPositionsForRecordValues)
{
    struct TCase {
        int Value;
        int Cycle, Duration, Hist;
    };
    // Each row gives a record value and its expected positions in the cycle, duration and history
    // lists. Durations 1 to 10 sit at value - 1, and history values 2 to 10 sit at value - 2, with
    // 0 and 1 also at position 0. The unlisted cycle counts here (0, 7, 10, 11) fall on position
    // 4, the same position as 60.
    const TCase cases[] = {
        {0, 4, -1, 0},  {1, 0, 0, 0},  {2, 1, 1, 0},   {4, 2, 3, 2},   {7, 4, 6, 5},
        {10, 4, 9, 8},  {11, 4, -1, -1}, {20, 3, -1, -1}, {60, 4, -1, -1}, {120, 5, -1, -1}, {240, 6, -1, -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CycleCountIndex(static_cast<std::uint16_t>(c.Value)), c.Cycle) << c.Value;
        EXPECT_EQ(DurationIndex(static_cast<std::uint8_t>(c.Value)), c.Duration) << c.Value;
        EXPECT_EQ(HistDurationIndex(static_cast<std::uint8_t>(c.Value)), c.Hist) << c.Value;
    }
}

TEST_F(ParamsDialog, SendWithoutChangesKeepsTheRecordsMeaning)
{
    Dlg.SendToRecorder();
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Setup.CycleCount, 20);
    EXPECT_EQ(Setup.Duration, 5);
    EXPECT_EQ(Setup.TimeHistoryDuration, 10);
    EXPECT_EQ(Setup.NAmpli, 12);
    EXPECT_EQ(Setup.AmpliBounds[11], 120);
    EXPECT_EQ(Setup.AmpliBounds[12], 130);  // beyond the count: as it was
    EXPECT_EQ(Setup.NFreq, 9);
    EXPECT_EQ(Setup.FreqBounds[0], 12);     // shown whole, stored whole
    EXPECT_EQ(Setup.NWind, 3);
    EXPECT_DOUBLE_EQ(Setup.WindBounds[2], 7.0);
    EXPECT_EQ(Setup.MinAmpli, 13);
    // The begin time is stored as shown: 8:15 with no seconds.
    EXPECT_DOUBLE_EQ(Setup.BeginTime, DaysFromDateTime(QDate(2024, 5, 1), QTime(8, 15)));
    EXPECT_TRUE(Prompts.Shown.empty());
}

TEST_F(ParamsDialog, ControlsToRecord)
{
    // Cycle position 6 stores 240, duration position 9 stores 10, and history position 3 stores 5
    // half seconds. A hysteresis of 257 keeps its low 8 bits, which gives 1.
    Dlg.cbCycleCount->setCurrentIndex(6);
    Dlg.cbDuration->setCurrentIndex(9);
    Dlg.cbHistDuration->setCurrentIndex(3);
    Dlg.EditHysteresis->setText("300");  // low 8 bits
    Dlg.EditTimeHistHyst->setText("257");
    // Emptying class 5 ends the amplitude list there, so NAmpli becomes 4. An empty first wind
    // class gives NWind 0.
    TfrmSetupParas::SetClassCell(*Dlg.AmpliGrid, 5, "");
    TfrmSetupParas::SetClassCell(*Dlg.WindGrid, 1, "");
    TfrmSetupParas::SetClassCell(*Dlg.FreqGrid, 9, "33.5");
    Dlg.SendToRecorder();
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Setup.CycleCount, 240);
    EXPECT_EQ(Setup.Duration, 10);
    EXPECT_EQ(Setup.TimeHistoryDuration, 5);
    EXPECT_EQ(Setup.Hysteresis, 44);
    EXPECT_EQ(Setup.TimeHistHyst, 1);
    EXPECT_EQ(Setup.NAmpli, 4);
    EXPECT_EQ(Setup.NWind, 0);
    EXPECT_DOUBLE_EQ(Setup.FreqBounds[8], 33.5);
}

TEST_F(ParamsDialog, UnlistedCycleCountShowsFifteenMinutesAndIsStoredSo)
{
    // 7 is not in the cycle list, so position 4 is shown and 60 is stored.
    Setup.CycleCount = 7;
    Dlg.FormShow();
    EXPECT_EQ(Dlg.cbCycleCount->currentText(), "15 min");
    Dlg.SendToRecorder();
    EXPECT_EQ(Setup.CycleCount, 60);
}

TEST_F(ParamsDialog, TimeHistoryLongerThanTheMeasurementIsRefused)
{
    Dlg.cbDuration->setCurrentIndex(1);  // 2 sec < 5.0 sec
    Dlg.SendToRecorder();
    // The refused send shows one warning, and FormCloseQuery stays false until the durations fit.
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Kind, "Warning");
    EXPECT_EQ(Prompts.Shown[0].Text, "Time-History duration cannot be longer than the measurement duration.");
    EXPECT_FALSE(Dlg.FormCloseQuery());
    Dlg.cbDuration->setCurrentIndex(4);  // 5 sec: 10 half seconds fit
    EXPECT_TRUE(Dlg.FormCloseQuery());

    TfrmSetupParas again(nullptr, &Prompts);
    again.Setup = &Setup;
    again.FormShow();
    again.cbDuration->setCurrentIndex(1);
    again.SendToRecorder();
    again.btnCancelClick();  // Cancel after the refusal closes at once
    EXPECT_EQ(again.result(), QDialog::Rejected);
    // SendRequested ends false after the refused send followed by Cancel.
    EXPECT_FALSE(again.SendRequested);
}

TEST_F(ParamsDialog, DurationCheckTable)
{
    struct TCase {
        int DurationIndex, HistIndex;
        bool Fits;
    };
    // Duration position d means d + 1 seconds, and history position h means h + 2 half seconds. So
    // 0 with 0 is 1 s against 1 s and fits, 0 with 1 is 1 s against 1.5 s and does not, and 4 with
    // 8 is 5 s against 5 s. A duration position of -1 with history 0 does not fit.
    const TCase cases[] = {{0, 0, true}, {0, 1, false}, {1, 2, true}, {1, 3, false},
                           {4, 8, true}, {3, 8, false}, {-1, 0, false}, {9, -1, true}, {3, -1, false}};
    for (const TCase& c : cases)
        EXPECT_EQ(DurationsFit(c.DurationIndex, c.HistIndex), c.Fits) << c.DurationIndex << " " << c.HistIndex;
}

TEST_F(ParamsDialog, AmplitudeCellThatIsNoWholeNumberKeepsTheDialogOpen)
{
    const auto before = Setup.AmpliBounds;
    const struct {
        const char* Cell;
        const char* Shown;  // the message, no class name
    } cases[] = {
        {"2.5", "'2.5' is not a valid integer value"},
        {"99999999999", "'99999999999' is out of range: the value must be between -2147483648 and 2147483647"},
    };
    // Each bad cell leaves the dialog unaccepted with a single prompt, and NAmpli and the bounds
    // untouched.
    for (const auto& c : cases) {
        Prompts.Shown.clear();
        TfrmSetupParas::SetClassCell(*Dlg.AmpliGrid, 2, c.Cell);
        Dlg.SendToRecorder();
        EXPECT_NE(Dlg.result(), QDialog::Accepted);
        ASSERT_EQ(Prompts.Shown.size(), 1u);
        EXPECT_EQ(Prompts.Shown[0].Text, c.Shown);
        EXPECT_EQ(Setup.NAmpli, 12);
        EXPECT_EQ(Setup.AmpliBounds, before);
    }
}

// A class limit typed into its cell and not entered is what "Send to recorder" sends; one the cell
// refuses keeps the dialog open, the text in its editor with the reason.
TEST_F(ParamsDialog, TypedClassCellIsSentOrKeptWithTheReason)
{
    Dlg.show();
    Dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
    QTableWidget& grid = *Dlg.AmpliGrid;
    const QModelIndex cell = grid.model()->index(0, 2);  // class 2
    // Selects class 2's cell, opens its editor with F2, replaces the text with Keys and returns
    // the editor, or null if none opened.
    const auto typeIntoCell = [&](const char* Keys) {
        grid.setCurrentIndex(cell);
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, Keys);
        }
        return editor;
    };

    QLineEdit* editor = typeIntoCell("-");
    ASSERT_NE(editor, nullptr);
    ShownRefusal();
    Dlg.SendToRecorder();
    QApplication::processEvents();
    EXPECT_NE(Dlg.result(), QDialog::Accepted);
    // The same editor is still open on the cell after the refused send, holding the typed text.
    ASSERT_EQ(grid.indexWidget(cell), editor);
    EXPECT_EQ(editor->text(), "-");
    EXPECT_EQ(ShownRefusal(), "'-' is not a valid integer value");
    // Class 2 still holds its old limit of 20.
    EXPECT_EQ(Setup.AmpliBounds[1], 20);
    // Escape closes the refused edit before the second attempt.
    QTest::keyClick(editor, Qt::Key_Escape);

    ASSERT_NE(typeIntoCell("25"), nullptr);
    Dlg.SendToRecorder();
    // "25" is sent without Enter being pressed and lands in AmpliBounds[1], the slot of class 2.
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Setup.AmpliBounds[1], 25);
}

TEST_F(ParamsDialog, BridgeAmplifierUnitInTheCaptions)
{
    // FastChannel 4 is the channel the setup dialog lists as "Bridge amplifier". With it, the
    // amplitude caption and the three unit labels show BridgeUnit instead of µm.
    Setup.FastChannel = 4;
    Setup.BridgeUnit = "kN";
    Dlg.FormShow();
    EXPECT_EQ(Dlg.lblAmpliCaption->text(), "Upper limits of amplitude classes (p-p) [kN]");
    for (QLabel* l : {Dlg.lblMinAmpliUnit, Dlg.lblHysteresisUnit, Dlg.lblTimeHistHystUnit})
        EXPECT_EQ(l->text(), "[kN]");
}

TEST_F(ParamsDialog, DamagedCountsShowOnlyTheRecordsCapacity)
{
    // These counts exceed what the grids hold: amplitude shows classes up to 32 and wind up to 8,
    // and sending stores those capacities.
    Setup.NAmpli = 200;
    Setup.NWind = 50;
    Dlg.FormShow();
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.AmpliGrid, 32), "320");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg.WindGrid, 8), "99.0");
    Dlg.SendToRecorder();
    EXPECT_EQ(Setup.NAmpli, 32);
    EXPECT_EQ(Setup.NWind, 8);
}

}  // namespace

// German class limits: a '.' typed into a frequency or wind cell is refused naming ','; a cell that
// holds a point from elsewhere keeps the dialog open with a message that names ',' too.
TEST_F(ParamsDialog, GermanClassCellsNameTheSeparatorToUse)
{
    TLocaleGuard german("de_DE.UTF-8");
    if (!german.Active())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh installs it)";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Dlg.FormShow();
    Dlg.show();
    for (QTableWidget* grid : {Dlg.FreqGrid, Dlg.WindGrid}) {
        const QModelIndex cell = grid->model()->index(0, 2);
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        ShownRefusal();
        // Typing "3.5" drops the '.' and shows the refusal, leaving "35" in the editor.
        QTest::keyClicks(editor, "3.5");
        EXPECT_EQ(ShownRefusal(),
                  "'.' is not accepted here. Numbers take digits, a sign in front and one ',' as the decimal separator.");
        EXPECT_EQ(editor->text(), "35");
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // A point written straight into the cell with SetClassCell is refused at send time, which
    // leaves NFreq at 9.
    TfrmSetupParas::SetClassCell(*Dlg.FreqGrid, 3, "12.5");
    Dlg.SendToRecorder();
    EXPECT_NE(Dlg.result(), QDialog::Accepted);
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Shown[0].Text, "'12.5' is not a valid floating point value: the decimal separator is ','.");
    EXPECT_EQ(Setup.NFreq, 9);
}

// German date edits of the recorder dialogs show the year with its century, as the lists do.
TEST(RecorderDateEdits, GermanDatesHaveFourDigitYears)
{
    // This test sets the German default itself and restores the system locale at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TRecorderSetup setup;
    setup.BeginTime = DaysFromDateTime(QDate(2024, 5, 1), QTime(8, 14, 45));
    setup.EndTime = DaysFromDateTime(QDate(2026, 11, 30), QTime(23, 0, 3));
    TFakePrompts prompts;
    TfrmSetupParas params(nullptr, &prompts);
    params.Setup = &setup;
    params.FormShow();
    EXPECT_EQ(params.BeginDate->text(), "01.05.2024");
    EXPECT_EQ(params.EndDate->text(), "30.11.2026");
    TSetClockDlg clock;
    clock.DatumEdit->setDate(QDate(2026, 11, 30));
    EXPECT_EQ(clock.DatumEdit->text(), "30.11.2026");
    QLocale::setDefault(QLocale::system());
}
