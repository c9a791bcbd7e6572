// The measurement parameters dialog of the bundle program: its two time-history durations, limits
// in mm and frequencies with one decimal.
#include "shell/recorder/frm_meas_params_dlg.h"
#include "shell/widgets/float_edit.h"
#include "tests/shell/fake_prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Fixture that builds the measurement-parameter dialog under the QL2 variant with the C locale, on
// a setup record of known values that the tests read back through the dialog.
class BundleParamsDialog : public ::testing::Test {
protected:
    BundleParamsDialog()
    {
        // With the C locale the decimal separator is a point, so the texts "2.4", "12.4" and
        // "20.0" compared below do not depend on the machine's locale.
        QLocale::setDefault(QLocale::c());
        SelectVariant(OrmalixQL2Variant());  // before the dialog builds its lists
        Dlg = std::make_unique<TfrmSetupParas>(nullptr, &Prompts);
        ClearSetupRecord(Setup);
        Setup.Duration = 5;
        // The stored time-history code 10 selects the "5 sec" item and 20 selects "10 sec".
        Setup.TimeHistoryDuration = 10;
        Setup.CycleCount = 20;
        Setup.MinAmpli = 3;
        // The minimum frequency and the first frequency bound carry a decimal while the second
        // bound is whole, so the one-decimal display can be checked both ways.
        Setup.MinFreq = 2.4;
        Setup.NAmpli = 2;
        Setup.AmpliBounds[0] = 3;
        Setup.AmpliBounds[1] = 40;
        Setup.NFreq = 2;
        Setup.FreqBounds[0] = 12.4;
        Setup.FreqBounds[1] = 20;
        // The dialog works on this record through the pointer, so whatever btnOKClick writes is
        // seen directly in Setup.
        Dlg->Setup = &Setup;
    }
    ~BundleParamsDialog() override
    {
        // The dialog is destroyed first, while the QL2 variant is still selected; then the default
        // variant and the system locale are restored for later tests.
        Dlg.reset();
        SelectVariant(OrmalixVariant());
        QLocale::setDefault(QLocale::system());
    }

    // The stored code is set before FormShow so that the list selection is taken from it.
    void Show(std::uint8_t TimeHistoryDuration)
    {
        Setup.TimeHistoryDuration = TimeHistoryDuration;
        Dlg->FormShow();
    }

    TRecorderSetup Setup;
    TFakePrompts Prompts;
    std::unique_ptr<TfrmSetupParas> Dlg;
};

}  // namespace

TEST_F(BundleParamsDialog, TwoTimeHistoryDurationsSelectedAndStoredByCode)
{
    ASSERT_EQ(Dlg->cbHistDuration->count(), 2);
    EXPECT_EQ(Dlg->cbHistDuration->itemText(0), "5 sec");
    EXPECT_EQ(Dlg->cbHistDuration->itemText(1), "10 sec");
    struct TCase {
        std::uint8_t Stored;
        const char* Shown;
        std::uint8_t Sent;  // after "Send to recorder" without a change
    };
    // A code other than 10 or 20, such as 4, 0 or 255, selects the first item, "5 sec", and OK
    // then writes 10 for it.
    const TCase cases[] = {{10, "5 sec", 10}, {20, "10 sec", 20}, {4, "5 sec", 10}, {0, "5 sec", 10}, {255, "5 sec", 10}};
    for (const TCase& c : cases) {
        Show(c.Stored);
        EXPECT_EQ(Dlg->cbHistDuration->currentText(), c.Shown) << int(c.Stored);
        Setup.Duration = 10;  // long enough for either
        // Index 9 is 10 s, because the duration list starts with 1 s at index 0.
        Dlg->cbDuration->setCurrentIndex(9);
        ASSERT_TRUE(Dlg->btnOKClick());
        EXPECT_EQ(Setup.TimeHistoryDuration, c.Sent) << int(c.Stored);
    }
}

TEST_F(BundleParamsDialog, TimeHistoryMayNotOutlastTheMeasurement)
{
    struct TCase {
        int Duration;  // seconds
        int Hist;      // list position
        bool Closes;
    };
    // Half seconds of the time history against 2 x the measurement duration in seconds.
    const TCase cases[] = {{5, 0, true}, {4, 0, false}, {9, 1, false}, {10, 1, true}, {1, 0, false}};
    for (const TCase& c : cases) {
        Show(10);
        Prompts.Shown.clear();
        Dlg->cbDuration->setCurrentIndex(c.Duration - 1);
        Dlg->cbHistDuration->setCurrentIndex(c.Hist);
        // btnOKClick succeeds in every case. The comparison with the measurement duration is made
        // in FormCloseQuery, which shows the warning and keeps the dialog open: for example, 4 s
        // gives 8 half seconds, which is below the 10 of "5 sec", so the dialog stays open.
        ASSERT_TRUE(Dlg->btnOKClick());
        EXPECT_EQ(Dlg->FormCloseQuery(), c.Closes) << c.Duration << " s, item " << c.Hist;
        EXPECT_EQ(Prompts.Shown.empty(), c.Closes);
        if (!c.Closes) {
            EXPECT_EQ(Prompts.Shown[0].Text, "Time-History duration cannot be longer than the measurement duration.");
        }
    }
}

TEST_F(BundleParamsDialog, LimitsInMillimetresAndFrequenciesWithOneDecimal)
{
    Show(10);
    EXPECT_EQ(Dlg->EditMinFreq->text(), "2.4");
    // Rows 1 and 2 hold the two frequency bounds. The bound 20 is shown as "20.0" to keep one
    // decimal, while the amplitude bounds are shown without one.
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg->FreqGrid, 1), "12.4");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg->FreqGrid, 2), "20.0");
    EXPECT_EQ(Dlg->EditMinAmpli->text(), "3");
    EXPECT_EQ(TfrmSetupParas::ClassCell(*Dlg->AmpliGrid, 1), "3");
    EXPECT_EQ(Dlg->lblAmpliCaption->text(), "Upper limits of amplitude classes (p-p) [mm]");
    for (QLabel* l : {Dlg->lblMinAmpliUnit, Dlg->lblHysteresisUnit, Dlg->lblTimeHistHystUnit})
        EXPECT_EQ(l->text(), "[mm]");
    ASSERT_TRUE(Dlg->btnOKClick());
    EXPECT_EQ(Setup.MinFreq, 2.4);  // shown with its decimal, so read back unchanged
    EXPECT_EQ(Setup.FreqBounds[0], 12.4);

    Setup.FastChannel = 4;  // a bridge channel keeps its own unit
    Setup.BridgeUnit = "kN";
    Dlg->FormShow();
    EXPECT_EQ(Dlg->lblMinAmpliUnit->text(), "[kN]");
}
