/*
 * Tests that the report options dialog is filled from the [Report] section of the settings file,
 * that OK stores the boxes when the window closes, and that Cancel keeps the file's values. Each
 * case writes the file with WriteIni before Build and snapshots the dialog with Read. It then
 * closes the window and reads the eleven keys back as a string of '0' and '1'. A second start
 * reopens the dialog to check that the stored string is what it shows.
 */
#include "tests/shell/report_commands_fixture.h"

#include "records/my_ini_file.h"

#include <QFile>

namespace {

struct TBoxes {
    bool charts, chartsEnabled;
    std::vector<bool> chart;  // amplitude, frequency, wind, accumulated, maximum
    std::vector<bool> other;  // project, statistics, conductor, setup, matrix, lifetime
    bool operator==(const TBoxes&) const = default;
};

TBoxes Read(const TfrmReportOptions& d)
{
    // The amplitude box's enabled state stands for all chart boxes, which follow the charts
    // switch.
    TBoxes b{d.cbCharts->isChecked(), d.cbAmpliChart->isEnabled(), {}, {}};
    for (QCheckBox* box : {d.cbAmpliChart, d.cbFreqChart, d.cbWindChart, d.cbAccuChart, d.cbMaxAmpliChart})
        b.chart.push_back(box->isChecked());
    for (QCheckBox* box : {d.cbProjectData, d.cbStatistics, d.cbConductorData, d.cbSetup, d.cbMatrix, d.cbLifetime})
        b.other.push_back(box->isChecked());
    return b;
}

void WriteIni(const TTempHome& Home, const QByteArray& Text)
{
    // The settings folder may not exist yet in a fresh home, so it is created first.
    QDir().mkpath(Home.SettingsFolder());
    QFile f(Home.SettingsFolder() + "ORMALIX.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
}

// Only the frequency chart is on, and project data, conductor data and matrix are on among the
// others.
const QByteArray OnlyFrequency =
    "[Report]\nShowAmpliChart=0\nShowFreqChart=1\nShowWindChart=0\nShowAccuChart=0\nShowMaxAmpliChart=0\n"
    "ShowProjectData=1\nShowStatistics=0\nShowConductorData=1\nShowSetup=0\nShowMatrix=1\nShowLifetime=0\n";

// The settings file fills the dialog; OK stores the boxes at close, Cancel keeps what was there.
TEST_F(ReportCommands, OptionsComeFromAndGoBackToTheSettingsFile)
{
    const struct {
        const char* name;
        QByteArray ini;
        TBoxes shown;
        std::function<void(TfrmReportOptions&)> change;
        bool ok;
        // Case 1: frequency off and lifetime on give "00000" for the charts and "101011" for the
        // others; case 2: the charts switch turns all five on and statistics off, giving
        // "11111101111". Keys missing from the file show as checked.
        const char* stored;  // the eleven [Report] values after close, in key order
    } cases[] = {
        {"only frequency chart, lifetime added", OnlyFrequency,
         {true, true, {false, true, false, false, false}, {true, false, true, false, true, false}},
         [](TfrmReportOptions& d) { d.cbLifetime->setChecked(true); d.cbFreqChart->setChecked(false); }, true,
         "00000101011"},
        {"no chart flag, charts switched on",
         "[Report]\nShowAmpliChart=0\nShowFreqChart=0\nShowWindChart=0\nShowAccuChart=0\nShowMaxAmpliChart=0\n",
         {false, false, {false, false, false, false, false}, {true, true, true, true, true, true}},
         [](TfrmReportOptions& d) { d.cbCharts->click(); d.cbStatistics->setChecked(false); }, true,
         "11111101111"},
        {"cancel keeps the file's choice", OnlyFrequency,
         {true, true, {false, true, false, false, false}, {true, false, true, false, true, false}},
         [](TfrmReportOptions& d) { d.cbCharts->click(); }, false, "01000101010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(Home, c.ini);
        Build(OrmalixVariant());
        Main->FormShow();
        std::optional<TBoxes> seen;
        TOptionsAnswer answer([&](TfrmReportOptions& d) {
            seen = Read(d);
            c.change(d);
        }, c.ok);
        Main->Command("ReportSetupClick")->trigger();
        ASSERT_TRUE(seen);
        EXPECT_EQ(*seen, c.shown);
        EXPECT_TRUE(Main->close());

        const TMyIniFile ini(Main->SettingsFile());
        QString stored;
        // The default "?" makes a missing key fail the comparison instead of passing as empty.
        for (const char* key : ReportFlagKeys)
            stored += ini.ReadString("Report", key, "?");
        EXPECT_EQ(stored, c.stored);

        // The next start shows what was stored.
        Build(OrmalixVariant());
        Main->FormShow();
        std::optional<TBoxes> next;
        TOptionsAnswer again([&](TfrmReportOptions& d) { next = Read(d); }, false);
        Main->Command("ReportSetupClick")->trigger();
        ASSERT_TRUE(next);
        // Characters 0–4 are the chart flags and 5–10 the other flags, in TBoxes order.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(next->chart[i], c.stored[i] == '1') << i;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(next->other[i], c.stored[5 + i] == '1') << i;
        EXPECT_TRUE(Main->close());
    }
}

}  // namespace
