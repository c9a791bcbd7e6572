/*
 * Tests the recorder setup dialog against a TRecorderSetup record. SetUp fills the record, points
 * Dlg.Setup at it and calls FormShow to load the controls, and btnOKClick writes the controls back
 * into that same record. The cases check how numbers and text are narrowed to their fields, the
 * channel list lookups, the LVDT millimetre scale and the code-page limit on text fields. Each
 * test sets the C locale so decimals show with '.', and TearDown restores the system locale.
 */
#include "shell/recorder/frm_config_dlg.h"
#include "shell/widgets/float_edit.h"
#include "shell/widgets/int_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class ConfigDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        Setup.SerialNumber = "K1234567";
        Setup.ProductCode = "XY";
        Setup.SlowName = "Conductor temp";
        Setup.BridgeUnit = "kN";
        Setup.CycleTimeBase = 15;
        Setup.RadioTimeout = 20;
        Setup.BatteryCapacity = 123456;
        Setup.NumOfTimeHists = 500;
        Setup.FastChannel = 4;
        Setup.SlowChannel = 5;
        Setup.WindSensor = 1;
        Setup.CircularBuffer = 2;
        Setup.DACActive = 1;
        Setup.DACValue = 2048;
        Setup.LVDTPosKalibValue = {128, 51};
        Setup.LVDTPosKalibBits = {100, 700};
        Setup.BridgeKalibValue = {0.5f, 10.25f, -3.0f};
        Setup.BridgeMinValue = -1.5f;
        Dlg.Setup = &Setup;
        Dlg.FormShow();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    TRecorderSetup Setup;
    TfrmSetupRecorder Dlg;
};

TEST_F(ConfigDialog, RecordToControls)
{
    EXPECT_EQ(Dlg.EditSerialNumber->text(), "K1234567");
    EXPECT_EQ(Dlg.cbProductCode->currentText(), "XY");  // not in the list, shown as typed
    EXPECT_EQ(Dlg.EditSlowName->text(), "Conductor temp");
    EXPECT_EQ(Dlg.cbFastChannel->currentText(), "Bridge amplifier");
    EXPECT_EQ(Dlg.cbSlowChannel->currentText(), "TSic 306");
    EXPECT_EQ(Dlg.rgWindSensor->checkedId(), 1);
    EXPECT_TRUE(Dlg.cbCircularBuffer->isChecked());
    EXPECT_TRUE(Dlg.cbDACActive->isChecked());
    EXPECT_FALSE(Dlg.cbDebugMode->isChecked());
    // 128 / 25.5 = 5.02 shows as "5.0", and 51 / 25.5 = 2.0 shows as "2.0".
    EXPECT_EQ(Dlg.EditLVDTPosKalibValue[0]->text(), "5.0");
    EXPECT_EQ(Dlg.EditLVDTPosKalibValue[1]->text(), "2.0");
    EXPECT_EQ(Dlg.EditBatteryCapacity->text(), "123456");
    EXPECT_DOUBLE_EQ(Dlg.EditBridgeKalibValue[1]->GetValue(), 10.25);
    EXPECT_FALSE(Dlg.EditCycleTime->isEnabled());
}

TEST_F(ConfigDialog, SendWithoutChangesWritesTheSameRecordBackButNormalisesFlags)
{
    TRecorderSetup expected = Setup;
    // CircularBuffer 2 comes back as 1, because the checkbox holds only on or off and a set flag
    // is written back as 1.
    expected.CircularBuffer = 1;
    Dlg.btnOKClick();
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Setup, expected);
}

TEST_F(ConfigDialog, ChannelValuesWithoutAnEntryStayUnselectedAndUnchanged)
{
    struct TCase {
        int Value, Fast, Slow;
    };
    // Each row gives a record value and its expected position in the fast and slow lists, where -1
    // means no entry. For example, 1 has no entry in either list and 5 is only in the slow one.
    const TCase cases[] = {{0, 0, 0}, {1, -1, -1}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}, {5, -1, 4}, {6, -1, -1}};
    for (const TCase& c : cases) {
        EXPECT_EQ(FastChannelIndex(static_cast<std::uint8_t>(c.Value)), c.Fast) << c.Value;
        EXPECT_EQ(SlowChannelIndex(static_cast<std::uint8_t>(c.Value)), c.Slow) << c.Value;
    }
    Setup.FastChannel = 1;
    Setup.SlowChannel = 9;
    Dlg.FormShow();
    EXPECT_EQ(Dlg.cbFastChannel->currentIndex(), -1);
    // With nothing selected, OK leaves FastChannel at 1, and the unlisted SlowChannel 9 is kept as
    // well.
    Dlg.btnOKClick();
    EXPECT_EQ(Setup.FastChannel, 1);
    EXPECT_EQ(Setup.SlowChannel, 9);
}

TEST_F(ConfigDialog, EditedValuesAreKeptToTheFieldsWidth)
{
    Dlg.EditRadioTimeout->setText("300");
    Dlg.EditWaitForAnalog->setText("70000");
    Dlg.EditLVDTPosKalibBits[0]->setText("-1");
    Dlg.cbProductCode->setCurrentText("ABCDEFGH");
    Dlg.EditSerialNumber->setText("12345678");
    Dlg.cbFastChannel->setCurrentIndex(2);
    Dlg.cbSlowChannel->setCurrentIndex(0);
    Dlg.cbDebugMode->setChecked(true);
    Dlg.rgWindSensor->button(0)->setChecked(true);
    Dlg.btnOKClick();
    // Numbers are narrowed to their field's width by keeping the low bits: 300 - 256 = 44 for an
    // 8-bit field, 70000 - 65536 = 4464 for a 16-bit field, and -1 becomes 65535.
    EXPECT_EQ(Setup.RadioTimeout, 44);
    EXPECT_EQ(Setup.WaitForAnalog, 70000 - 65536);
    EXPECT_EQ(Setup.LVDTPosKalibBits[0], 65535);
    // The product code keeps its first six characters, while the eight-character serial number
    // fits whole.
    EXPECT_EQ(Setup.ProductCode.str(), "ABCDEF");
    EXPECT_EQ(Setup.SerialNumber.str(), "12345678");
    // List position 2 stores channel 3, the reverse of FastChannelIndex(3) == 2 in the table
    // above.
    EXPECT_EQ(Setup.FastChannel, 3);
    EXPECT_EQ(Setup.SlowChannel, 0);
    EXPECT_EQ(Setup.DebugMode, 1);
    EXPECT_EQ(Setup.WindSensor, 0);
}

// The text fields are 8-bit text of the Western code page: its dash and euro sign go into the record
// as their bytes; a character it lacks is taken back in the edit and never sent as '?'.
TEST_F(ConfigDialog, TextFieldsKeepToTheCodePage)
{
    Setup.SlowName = "Temp \x96 K";
    Dlg.FormShow();
    EXPECT_EQ(Dlg.EditSlowName->text(), QString("Temp \u2013 K"));
    Dlg.EditSlowName->setText("Temp");
    // end(false) moves the cursor to the end without selecting, so insert appends. The edit still
    // reads "Temp" afterwards, so the inserted string is refused as a whole.
    Dlg.EditSlowName->end(false);
    Dlg.EditSlowName->insert(QString(" \u0141\u00f3d\u017a"));
    EXPECT_EQ(Dlg.EditSlowName->text(), "Temp");
    Dlg.EditSlowName->insert(QString(" \u20ac"));
    Dlg.EditBridgeUnit->end(false);
    Dlg.EditBridgeUnit->insert(QString("\u0141"));
    EXPECT_EQ(Dlg.EditBridgeUnit->text(), "kN");
    Dlg.btnOKClick();
    EXPECT_EQ(Setup.SlowName.str(), "Temp \x80");
    EXPECT_EQ(Setup.BridgeUnit.str(), "kN");
}

TEST_F(ConfigDialog, LVDTPositionMillimetres)
{
    struct TCase {
        double Millimetres;
        int Stored;
    };
    // x 25.5, nearest, halves to even; low 8 bits.
    const TCase cases[] = {{5.0, 128}, {2.0, 51}, {0.0, 0}, {10.0, 255}, {1.0, 26}, {3.0, 76}, {11.0, 280 - 256}};
    for (const TCase& c : cases)
        EXPECT_EQ(LVDTPosStored(c.Millimetres), c.Stored) << c.Millimetres;
    EXPECT_DOUBLE_EQ(LVDTPosMillimetres(51), 2.0);
}

TEST_F(ConfigDialog, UnknownWindSensorShowsFortyAndIsStoredAsTwo)
{
    Setup.WindSensor = 5;
    Dlg.FormShow();
    // Wind sensor 5 has no button of its own, so the dialog checks button 2 and OK stores 2.
    EXPECT_EQ(Dlg.rgWindSensor->checkedId(), 2);
    Dlg.btnOKClick();
    EXPECT_EQ(Setup.WindSensor, 2);
}

TEST_F(ConfigDialog, CancelLeavesTheRecord)
{
    const TRecorderSetup before = Setup;
    Dlg.EditRadioTimeout->setText("1");
    Dlg.btnCancelClick();
    EXPECT_EQ(Dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Setup, before);
}

}  // namespace
