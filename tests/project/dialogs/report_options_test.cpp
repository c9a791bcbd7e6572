/*
 * Checks the report options dialog in both program variants. SetFlags fills the boxes from a
 * TReportFlags, and the Charts box switches its chart boxes on and off together. EditReportFlags
 * shows the dialog modally and copies the boxes back into the flags only when the dialog is
 * accepted. Each variant has its own Tab order. The bundle variant lacks the accumulated-cycles
 * and lifetime boxes, so the loops over chart boxes skip null pointers.
 */
#include "project/dialogs/frm_report_options.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace {

// Builds flags with at most one member set. The start comes from an empty array, and a null Flag
// returns it unchanged; the tests below expect that start to check no chart.
TReportFlags Only(bool TReportFlags::*Flag)
{
    TReportFlags f = TReportFlags::FromArray({});
    if (Flag)
        f.*Flag = true;
    return f;
}

// Collects the chart boxes that exist. In the bundle variant cbAccuChart is null and is left out,
// so callers can loop over the result without null checks.
std::vector<QCheckBox*> ChartBoxes(const TfrmReportOptions& d)
{
    std::vector<QCheckBox*> boxes;
    for (QCheckBox* b : {d.cbAmpliChart, d.cbFreqChart, d.cbWindChart, d.cbAccuChart, d.cbMaxAmpliChart})
        if (b)
            boxes.push_back(b);
    return boxes;
}

TEST(ReportOptions, FillingFromTheFlags)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        TfrmReportOptions d(*variant);
        EXPECT_EQ(d.windowTitle(), "Report Options");
        // The accumulated-cycles and lifetime boxes are missing exactly in the bundle variant.
        EXPECT_EQ(d.cbAccuChart == nullptr, variant->IsQL2());
        EXPECT_EQ(d.cbLifetime == nullptr, variant->IsQL2());

        // With one chart flag set, the Charts box is checked and every chart box is enabled, but
        // only the matching box is checked.
        d.SetFlags(Only(&TReportFlags::ShowFreqChart));
        EXPECT_TRUE(d.cbCharts->isChecked());
        for (QCheckBox* b : ChartBoxes(d)) {
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_EQ(b->isChecked(), b == d.cbFreqChart) << b->objectName().toStdString();
        }

        // With no chart flag set, the Charts box is unchecked and each of its chart boxes is both
        // disabled and unchecked.
        d.SetFlags(Only(nullptr));
        EXPECT_FALSE(d.cbCharts->isChecked());
        for (QCheckBox* b : ChartBoxes(d))
            EXPECT_FALSE(b->isEnabled() || b->isChecked()) << b->objectName().toStdString();

        d.SetFlags(Only(&TReportFlags::ShowMatrix));
        EXPECT_TRUE(d.cbMatrix->isChecked());
        EXPECT_FALSE(d.cbSetup->isChecked() || d.cbProjectData->isChecked());
    }
    // Only the accumulated-cycles chart: a chart of ORMALIX, none the bundle program offers.
    TfrmReportOptions ormalix(OrmalixVariant()), bundle(OrmalixQL2Variant());
    ormalix.SetFlags(Only(&TReportFlags::ShowAccuChart));
    bundle.SetFlags(Only(&TReportFlags::ShowAccuChart));
    EXPECT_TRUE(ormalix.cbCharts->isChecked());
    // The bundle's Charts box counts only the charts it has a box for, so a lone
    // accumulated-cycles flag leaves it unchecked.
    EXPECT_FALSE(bundle.cbCharts->isChecked());
}

TEST(ReportOptions, ChartsBoxChecksAndEnablesItsChartsOnly)
{
    for (const TVariant* variant : {&OrmalixVariant(), &OrmalixQL2Variant()}) {
        TfrmReportOptions d(*variant);
        TReportFlags start = Only(&TReportFlags::ShowAmpliChart);
        start.ShowSetup = true;
        d.SetFlags(start);
        // The start has the amplitude chart set, so the first click turns Charts off. The setup
        // box is not a chart, so it stays checked and enabled.
        d.cbCharts->click();  // off
        for (QCheckBox* b : ChartBoxes(d))
            EXPECT_FALSE(b->isEnabled() || b->isChecked());
        EXPECT_TRUE(d.cbSetup->isChecked() && d.cbSetup->isEnabled());
        // Turning Charts back on checks every chart box, not only the one that was set before, and
        // leaves the matrix box alone.
        d.cbCharts->click();  // on
        for (QCheckBox* b : ChartBoxes(d))
            EXPECT_TRUE(b->isEnabled() && b->isChecked());
        EXPECT_FALSE(d.cbMatrix->isChecked());
    }
}

TEST(ReportOptions, OkTakesTheFlagsCancelKeepsThem)
{
    const struct {
        const TVariant* variant;
        bool ok;
    } cases[] = {{&OrmalixVariant(), true}, {&OrmalixVariant(), false}, {&OrmalixQL2Variant(), true}};
    for (const auto& c : cases) {
        TReportFlags flags;  // all set
        // The zero-delay timer fires only after EditReportFlags has entered the dialog's modal
        // loop, so it finds the dialog as the active modal widget and ends it. Without the timer
        // the call below would block.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmReportOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->cbCharts->click();  // all charts off
            d->cbStatistics->setChecked(false);
            c.ok ? d->accept() : d->reject();
        });
        // EditReportFlags returns true on accept and writes the boxes into flags; on reject, flags
        // stays as it started, with every flag set.
        EXPECT_EQ(EditReportFlags(flags, *c.variant, nullptr), c.ok);
        TReportFlags expected;
        if (c.ok) {
            // OK copies the unchecked chart boxes and the statistics box into the flags; every
            // other flag keeps its set value.
            expected.ShowAmpliChart = expected.ShowFreqChart = expected.ShowWindChart = expected.ShowMaxAmpliChart = false;
            expected.ShowStatistics = false;
            // The bundle program has no box for these two: they keep their values.
            expected.ShowAccuChart = c.variant->IsQL2();
        }
        EXPECT_EQ(flags, expected) << c.variant->ProgramName << " ok " << c.ok;
    }
}

}  // namespace

TEST(ReportOptions, EachProgramTabsThroughItsBoxesInItsOwnOrder)
{
    const auto tabOrder = [](const TfrmReportOptions& d) {
        QStringList names;
        // Walks the focus chain from the dialog all the way round back to it and keeps only the
        // check boxes, which gives their Tab order.
        for (QWidget* w = d.nextInFocusChain(); w != &d; w = w->nextInFocusChain())
            if (qobject_cast<QCheckBox*>(w))
                names << w->objectName();
        return names;
    };
    TfrmReportOptions ormalix(OrmalixVariant()), bundle(OrmalixQL2Variant());
    EXPECT_EQ(tabOrder(ormalix), QStringList({"cbProjectData", "cbStatistics", "cbConductorData", "cbSetup", "cbMatrix",
                                              "cbLifetime", "cbCharts", "cbAmpliChart", "cbFreqChart", "cbWindChart",
                                              "cbAccuChart", "cbMaxAmpliChart"}));
    // The bundle variant puts the chart group first and its max-amplitude box last.
    EXPECT_EQ(tabOrder(bundle), QStringList({"cbCharts", "cbAmpliChart", "cbFreqChart", "cbWindChart", "cbProjectData",
                                             "cbStatistics", "cbConductorData", "cbSetup", "cbMatrix",
                                             "cbMaxAmpliChart"}));
    EXPECT_EQ(ormalix.cbAccuChart->text(), "Acc amp cycles");
    EXPECT_EQ(bundle.cbMatrix->text(), "Matrix data");
}
