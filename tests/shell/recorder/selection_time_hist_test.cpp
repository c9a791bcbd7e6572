/*
 * Checks the time-history selection. TimeHistListLine turns one stored entry into a list line of
 * date, value with unit, optional wind speed and temperature, separated by "  |  ". The
 * TfrmSelTimeHist dialog sorts the caller's TTimeHistStats in place and keeps its sort choice in
 * an ini file under the section SelTimeHist. It previews the current entry through a fetch
 * callback and reports the chosen position in the sorted vector. The dialog tests share a
 * temporary ini file and a fetch that records each requested entry number.
 */
#include "shell/recorder/frm_sel_time_hist.h"

#include "records/my_ini_file.h"

#include <qcustomplot.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The temperature is fixed at 21 so that the last column is known unless a case sets it.
TTimeHistStat Stat(TDateTime When, std::uint16_t MaxDiff, std::uint16_t Number)
{
    TTimeHistStat s;
    s.DateTime = When;
    s.MaxDiff = MaxDiff;
    s.Number = Number;
    s.Temperature = 21;
    return s;
}

// The part of a line after the date and time.
QString AfterDate(const QString& Line)
{
    // Takes field 1 to the end, so the wind and temperature columns stay together with the value.
    return Line.section("  |  ", 1);
}

}  // namespace

TEST(SelectionTimeHist, LineShowsValueUnitWindAndTemperature)
{
    struct Case {
        const char* Name;
        int FastChannel;
        std::array<std::uint16_t, 3> Bits;
        std::array<float, 3> Values;
        int WindSensor;
        std::uint16_t MaxDiff, WindRaw;
        std::int8_t Temperature;
        const char* Expected;
    };
    // On channel 4 the scale comes from the first and last calibration points only. In the
    // half-rounding cases, 500 / 1000 x 5 = 2.5 is shown as 2 and 500 / 1000 x 7 = 3.5 is shown as
    // 4. The falling case still gives 240 because only the size of the slope counts.
    const Case cases[] = {
        // 100 x 2000 / 832 = 240.4
        {"uncalibrated in µm", 0, {}, {}, 0, 100, 0, 21, "240 µm  |  21 °C"},
        // |(100 - 0) / (1000 - 0)| x 2400 = 240; the unit follows without a blank
        {"calibrated in mV", 4, {0, 500, 1000}, {0, 50, 100}, 0, 2400, 0, 21, "240mV  |  21 °C"},
        {"half rounds to even (2.5)", 4, {0, 0, 1000}, {0, 0, 500}, 0, 5, 0, 21, "2mV  |  21 °C"},
        {"half rounds to even (3.5)", 4, {0, 0, 1000}, {0, 0, 500}, 0, 7, 0, 21, "4mV  |  21 °C"},
        {"falling calibration counts as its size", 4, {1000, 0, 0}, {100, 0, 0}, 0, 2400, 0, 21, "240mV  |  21 °C"},
        {"equal calibration points: no value", 4, {300, 300, 300}, {0, 5, 100}, 0, 2400, 0, 21, "---mV  |  21 °C"},
        // 450 x 20 / 900 = 10 m/s; 450 x 40 / 900 = 20 m/s
        {"20 m/s sensor", 0, {}, {}, 1, 100, 450, -5, "240 µm  |  10.0 m/s  |  -5 °C"},
        {"40 m/s sensor", 0, {}, {}, 2, 100, 450, 0, "240 µm  |  20.0 m/s  |  0 °C"},
    };
    for (const Case& c : cases) {
        TRecorderSetup setup;
        setup.FastChannel = static_cast<std::uint8_t>(c.FastChannel);
        setup.BridgeKalibBits = c.Bits;
        setup.BridgeKalibValue = c.Values;
        // BridgeUnit is set in every case but only appears on channel 4; channel 0 shows µm
        // whatever it holds.
        setup.BridgeUnit = "mV";
        setup.WindSensor = static_cast<std::uint8_t>(c.WindSensor);
        // 45000.5 is noon, so the line carries a time; AfterDate drops the whole date field
        // anyway.
        TTimeHistStat entry = Stat(45000.5, c.MaxDiff, 1);
        entry.WindRaw = c.WindRaw;
        entry.Temperature = c.Temperature;
        EXPECT_EQ(AfterDate(TimeHistListLine(setup, entry)), QString::fromUtf8(c.Expected)) << c.Name;
    }
}

TEST(SelectionTimeHist, WindWithTheDecimalSeparator)
{
    // The line is built while the German default locale is active, and the C locale is restored
    // before the check.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TRecorderSetup setup;
    setup.WindSensor = 1;
    TTimeHistStat entry = Stat(45000.5, 100, 1);
    entry.WindRaw = 500;  // 500 x 20 / 900 = 11.1 m/s
    const QString line = TimeHistListLine(setup, entry);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(AfterDate(line), QString::fromUtf8("240 µm  |  11,1 m/s  |  21 °C"));
}

TEST(SelectionTimeHist, MidnightShowsTheDateOnly)
{
    TRecorderSetup setup;
    // A whole day number is midnight and shows the date alone; the half day adds a time with ':'.
    EXPECT_FALSE(TimeHistListLine(setup, Stat(45000.0, 1, 1)).section("  |  ", 0, 0).contains(':'));
    EXPECT_TRUE(TimeHistListLine(setup, Stat(45000.5, 1, 1)).section("  |  ", 0, 0).contains(':'));
}

// The three entries are in order neither by MaxDiff nor by date, so each sort order moves them.
// The fetch fills the samples with the entry number and returns FetchResult.
class SelTimeHistDialog : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Ini() const { return Dir.filePath("ORMALIX.ini"); }
    TRecorderSetup Setup;
    // Numbers 7, 8, 9: oldest has the middle MaxDiff.
    TTimeHistStats Stats{Stat(45002, 300, 9), Stat(45000, 200, 7), Stat(45001, 100, 8)};
    std::vector<std::uint16_t> Fetched;
    int FetchResult = 0;

    TfrmSelTimeHist::TFetch Fetch()
    {
        return [this](std::uint16_t Number, TTimeHistData& Data) {
            Fetched.push_back(Number);
            // Every sample equals the entry number, so the preview's last point tells which entry
            // was fetched.
            Data.Samples.fill(Number);
            return FetchResult;
        };
    }
};

// The dialog sorts the vector it is given, so Stats itself is checked. In the default order the
// MaxDiffs 300, 200 and 100 give the numbers 9, 7 and 8.
TEST_F(SelTimeHistDialog, SortsTheCallersListAndKeepsTheChoiceForNextTime)
{
    {
        TfrmSelTimeHist dlg(Stats, Setup, Ini(), Fetch());
        dlg.show();
        // Defaults: by MaxDiff, descending.
        EXPECT_EQ(Stats[0].Number, 9);
        EXPECT_EQ(Stats[2].Number, 8);
        EXPECT_EQ(Fetched, std::vector<std::uint16_t>{9});  // preview of the first line
        dlg.SortByDate->click();
        dlg.SortAscending->click();
        EXPECT_EQ(Stats[0].Number, 7);  // oldest first
        EXPECT_EQ(Stats[1].Number, 8);
        EXPECT_EQ(Stats[2].Number, 9);
        EXPECT_EQ(dlg.TimeHistList->count(), 3);
        dlg.reject();
    }
    // The ini file is read after the dialog's scope has ended; sorting by date and ascending are
    // both stored as 1.
    const TMyIniFile ini(Ini());
    EXPECT_EQ(ini.ReadInteger("SelTimeHist", "SortBy", -1), 1);
    EXPECT_EQ(ini.ReadInteger("SelTimeHist", "Sort", -1), 1);
    // A new dialog on the same ini file starts with the stored choice.
    TfrmSelTimeHist again(Stats, Setup, Ini(), Fetch());
    EXPECT_TRUE(again.SortByDate->isChecked());
    EXPECT_TRUE(again.SortAscending->isChecked());
}

TEST_F(SelTimeHistDialog, OkChoosesTheSelectedLineAndWithoutOneActsAsCancel)
{
    {
        TfrmSelTimeHist dlg(Stats, Setup, Ini(), Fetch());
        dlg.show();
        dlg.TimeHistList->setCurrentRow(2);
        // Position 2 in the default order is the entry with MaxDiff 100, number 8; a double click
        // accepts it.
        emit dlg.TimeHistList->itemDoubleClicked(dlg.TimeHistList->item(2));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.SelectedIndex(), 2);
        EXPECT_EQ(Stats[dlg.SelectedIndex()].Number, 8);
    }
    {
        TfrmSelTimeHist dlg(Stats, Setup, Ini(), Fetch());
        dlg.show();
        // With no row selected, OK closes as Cancel and SelectedIndex stays -1; an empty list
        // behaves the same way.
        dlg.TimeHistList->clearSelection();
        dlg.OKButton->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(dlg.SelectedIndex(), -1);
    }
    {
        TTimeHistStats empty;
        TfrmSelTimeHist dlg(empty, Setup, Ini(), Fetch());
        dlg.show();
        dlg.OKButton->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(dlg.SelectedIndex(), -1);
    }
}

TEST_F(SelTimeHistDialog, PreviewShowsTheDownloadOrIsClearedOnFailure)
{
    TfrmSelTimeHist dlg(Stats, Setup, Ini(), Fetch());
    dlg.show();
    QCPGraph* graph = dlg.PreviewChart->graph(0);
    // The preview plots 1024 samples, and in the default order the first line is entry number 9.
    ASSERT_EQ(graph->dataCount(), 1024);
    EXPECT_EQ(graph->data()->at(1023)->value, 9);
    FetchResult = 2;  // timeout
    dlg.TimeHistList->setCurrentRow(1);
    // A failed fetch (code 2) leaves the graph empty instead of keeping the previous entry.
    dlg.ShowPreview();
    EXPECT_EQ(graph->dataCount(), 0);
}
