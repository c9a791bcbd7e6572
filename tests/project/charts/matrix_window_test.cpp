/*
 * Google Test cases that drive the matrix evaluation window TfrmChild2DGraphs against a real data
 * module, opened on a temporary library folder and a new project. Each fixture test adds a
 * recorder row to nxTDevices and then a matrix row to nxTMatrices, serialised from a synthetic
 * recorder setup and count matrix. It then builds the window from those row IDs, a
 * TDMMatrixWindowStore over the data module, and FakePrompts, which records messages instead of
 * showing them. Assertions read the window's computed values, its QCustomPlot charts, its editable
 * count grid, the rows stored back, and the collected warnings, errors and questions. The last
 * test uses its own data module in the QL2 variant and restores the default variant when it ends.
 */
#include "project/charts/frm_child_2d_graphs.h"
#include "project/dm_matrix_window_store.h"
#include "project/user_prompts.h"
#include "tests/project/project_fixture.h"
#include "tests/support/tool_tips.h"

#include <qcustomplot.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Message, Information and Error all land in Errors, so a test checking Errors.size() counts those
// three kinds together, while Warning alone fills Warnings.
struct FakePrompts : TUserPrompts {
    std::vector<std::string> Warnings, Errors, Questions;
    // Tests set this before closing a window to choose what the save question returns; the default
    // Cancel keeps the edits.
    TPromptAnswer Answer = TPromptAnswer::Cancel;
    void Message(const QString& Text) override { Errors.push_back(Text.toStdString()); }
    void Information(const QString& Text, const QString&) override { Errors.push_back(Text.toStdString()); }
    void Warning(const QString& Text, const QString&) override { Warnings.push_back(Text.toStdString()); }
    void Error(const QString& Text, const QString&) override { Errors.push_back(Text.toStdString()); }
    TPromptAnswer Question(const QString& Text, bool WithCancel, const QString&) override
    {
        // The suffix records which answers were offered, e.g. "Save changes?" asked with cancel is
        // stored as "Save changes? [Yes/No/Cancel]".
        Questions.push_back(Text.toStdString() + (WithCancel ? " [Yes/No/Cancel]" : " [Yes/No]"));
        return Answer;
    }
    // Both file dialogs return an empty QString, so any path through them sees no file chosen.
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return {}; }
};

// A month of measurements of a recorder on a conductor: 16 amplitude classes of 20 µm from 10 µm,
// 16 frequency classes of 10 Hz from 5 Hz, 2,880 measurements of 10 s every 15 minutes (8 hours
// measured, year factor 1,095), aeolian vibration around 20 Hz and rarer large amplitudes.
void RealisticMatrix(TRecorderSetup& Setup, TMatrixData& Matrix)
{
    // Upper amplitude bounds run 30, 50, … 330 (30 + 20 × 15), with MinAmpli as the lower edge of
    // class 0, so class 0 spans 10 to 30 µm.
    Setup.NAmpli = 16;
    Setup.MinAmpli = 10;
    for (int i = 0; i < 16; ++i)
        Setup.AmpliBounds[i] = 30 + 20 * i;
    // Upper frequency bounds run 15, 25, … 165; the grid shows the first, 15, as its first row
    // header.
    Setup.NFreq = 16;
    Setup.MinFreq = 5;
    for (int i = 0; i < 16; ++i)
        Setup.FreqBounds[i] = 15 + 10 * i;
    // Wind classes have upper bounds 1 to 8 from 0; a test overwrites the first with 1.5 to get a
    // fractional label.
    Setup.NWind = 8;
    Setup.MinWind = 0;
    for (int i = 0; i < 8; ++i)
        Setup.WindBounds[i] = 1.0 + i;
    // A nonzero WindSensor keeps the wind page shown; setting it to 0 before AddMatrix hides that
    // page.
    Setup.WindSensor = 1;
    // 2,880 measurements × 10 s = 28,800 s = 8 h, and 8,760 h a year / 8 h gives the year factor
    // 1,095 that a test reads back.
    Setup.Duration = 10;
    Setup.CycleTimeBase = 60;
    Setup.CycleCount = 15;
    // 30 days × 96 quarter-hours = 2,880.
    Matrix.NoOfMess = 2880;
    // The eight wind counts add up to 2,880, the same as NoOfMess: 120 + 410 + 820 + 760 + 450 +
    // 210 + 80 + 30.
    Matrix.WindCounts = {120, 410, 820, 760, 450, 210, 80, 30};
    for (int a = 0; a < 16; ++a)
        for (int f = 0; f < 16; ++f) {
            // A bell over the frequency class index, centred at 1.5 with width 2.5: classes 1 and
            // 2 get exp(-0.04) ≈ 0.96, class 0 gets exp(-0.36) ≈ 0.70, and class 15 is practically
            // 0.
            const double peak = std::exp(-std::pow((f - 1.5) / 2.5, 2));
            // Each amplitude class has e^-0.9 ≈ 0.41 times the count of the one below: class 0 at
            // frequency 1 gets about 1.92 million, class 15 about 2.6.
            const double n = 2.0e6 * peak * std::exp(-0.9 * a);
            // The cast truncates, so the top class holds 2 and far-off cells hold 0; the largest
            // value, 2 million, fits in 32 bits.
            Matrix.Counts[a][f] = static_cast<std::uint32_t>(n);
        }
    // The two stamps lie 30 apart; a test shifts both by 40 to store a different measurement under
    // reused IDs.
    Matrix.FirstMeas = 45000;
    Matrix.LastMeas = 45030;
}

// Members are built in declaration order: Dir before DM, and DM before Store, which takes it.
// Moving Store above DM would hand it an unconstructed data module.
class MatrixWindow : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TDM DM{OrmalixVariant()};
    TDMMatrixWindowStore Store{DM};
    FakePrompts Prompts;
    TRecorderSetup Setup;
    TMatrixData Matrix;

    void SetUp() override
    {
        // The library tables must be open before the new project is created on top of them.
        DM.OpenLibraryTables(Dir.path().toStdString());
        OpenNewProject(DM, "", OrmalixVariant());
        // Every test starts from the same realistic setup and matrix and may change them before
        // calling AddMatrix.
        RealisticMatrix(Setup, Matrix);
    }

    // A recorder with the S-N curve of the new-record values and the given factor choice.
    int AddRecorder(const std::string& Serial, int Use, double Factor)
    {
        // AddDevice leaves the new device row current, so the Edit, SetValue and Post that follow
        // change that row. The tests use USE to pick the factor source (useFactor, useStrandData,
        // useAreaEI, useNone).
        AddDevice(DM, Serial);
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("USE", std::int64_t{Use});
        DM.nxTDevices.SetValue("FACTOR", Factor);
        DM.nxTDevices.Post();
        // The new recorder stays the current row afterwards; several tests rely on this to show
        // that a window ignores the current row and uses its own.
        return static_cast<int>(DM.nxTDevices.CurrentId());
    }

    // Strand data (1 + 6 wires of 3.5 mm steel) and a bending-strain limit within the measured
    // classes: the S-N curve and the limit line show.
    int AddLimitedRecorder(const std::string& Serial)
    {
        // Factor 0, so the window has to derive the factor from the strand data set below.
        const int device = AddRecorder(Serial, useStrandData, 0);
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("DOUT", 3.5);
        DM.nxTDevices.SetValue("MAXBEND", 80.0);
        DM.nxTDevices.Post();
        // AddLayer takes the wire count, the wire diameter and the material, in that order;
        // material 1 is steel.
        AddLayer(DM, 1, 3.5, 1);
        AddLayer(DM, 6, 3.5, 1);
        return device;
    }

    int AddMatrix()
    {
        // Append then Edit, then WriteMatrixData serialises the fixture's Setup and Matrix into
        // the row. The tests treat a matrix as belonging to the recorder added just before it.
        DM.nxTMatrices.Append();
        DM.nxTMatrices.Edit();
        DM.WriteMatrixData(DM.nxTMatrices, Setup, Matrix);
        DM.nxTMatrices.Post();
        return static_cast<int>(DM.nxTMatrices.CurrentId());
    }

    // The serial "12345678" goes into the window title. The papailiou page is hidden unless the
    // last argument is true.
    std::unique_ptr<TfrmChild2DGraphs> Open(int Device, int MatrixRow, bool Papailiou = false)
    {
        return std::make_unique<TfrmChild2DGraphs>(Setup, Matrix, "12345678", Device, MatrixRow, Store, Prompts,
                                                   Papailiou);
    }

    // Locates the row by ID (moving the matrix cursor) and reads it back into fresh structures, so
    // the result shows what is stored rather than the window's copy.
    TMatrixData Stored(int MatrixRow)
    {
        EXPECT_TRUE(DM.nxTMatrices.Locate("ID", std::int64_t{MatrixRow}));
        TRecorderSetup s;
        TMatrixData m;
        EXPECT_TRUE(DM.ReadMatrixData(DM.nxTMatrices, s, m).Whole());
        return m;
    }
};

}  // namespace

// Two recorders with factors 50 and 25, each with its own matrix, opened in two windows at once.
TEST_F(MatrixWindow, EachWindowEvaluatesWithItsOwnRecorderWhateverRowIsCurrent)
{
    const int first = AddRecorder("1001", useFactor, 50);
    const int firstMatrix = AddMatrix();
    const int second = AddRecorder("1002", useFactor, 25);
    const int secondMatrix = AddMatrix();
    auto w1 = Open(first, firstMatrix);
    auto w2 = Open(second, secondMatrix);
    EXPECT_EQ(w1->Matrix().FACTOR, 50);
    EXPECT_EQ(w2->Matrix().FACTOR, 25);
    // Makes the second recorder the current row. A window that evaluated with the current row
    // would now show factor 25.
    DM.nxTDevices.Locate("ID", std::int64_t{second});
    w1->RefreshView();
    EXPECT_EQ(w1->Matrix().FACTOR, 50);
    // Class 0 spans 10 to 30 µm, midpoint 20. With factor 50: 50 × 40 / 2000 = 1.0.
    EXPECT_EQ(w1->Matrix().ClassStresses[0], 50 * (10 + 30) / 2000.0);
    EXPECT_TRUE(Prompts.Warnings.empty());
    EXPECT_EQ(w1->windowTitle(), "Recorder No.: 12345678 / Meas. no.: " + QString::number(firstMatrix));
}

TEST_F(MatrixWindow, StrandDataReadLayersWithTheirMaterials)
{
    const int device = AddRecorder("1001", useStrandData, 0);
    DM.nxTDevices.Edit();
    DM.nxTDevices.SetValue("DOUT", 3.5);
    DM.nxTDevices.Post();
    // Three layers of 3.5 mm wire: 1 + 6 steel and 12 aluminium, 19 wires in all, which the area
    // check below counts.
    AddLayer(DM, 1, 3.5, 1);  // steel, 206,010 N/mm²
    AddLayer(DM, 6, 3.5, 1);
    AddLayer(DM, 12, 3.5, 2);  // aluminium, 70,000 N/mm²
    const int matrix = AddMatrix();
    auto w = Open(device, matrix, true);
    EXPECT_NEAR(w->Matrix().AREA, 182.801422531, 1e-8);  // 19 x 3.5² x pi / 4
    // (7 x 206010 + 12 x 70000) x 3.5^4 x pi / 64
    EXPECT_NEAR(w->Matrix().EI, (7 * 206010.0 + 12 * 70000.0) * 150.0625 * 0.04908738521234052, 1e-3);
    EXPECT_EQ(w->Matrix().EOut, 206010);  // the device's material: steel
    EXPECT_GT(w->Matrix().FACTOR, 0);
    EXPECT_EQ(w->SimpleDaten().NL, 2);
    EXPECT_TRUE(w->ChartVisible(TMatrixChart::Papailiou));
    EXPECT_TRUE(Prompts.Warnings.empty());
    auto* seil = w->Chart(TMatrixChart::Papailiou);
    // The papailiou chart carries three plottables, the first of them a two-point curve.
    ASSERT_EQ(seil->plottableCount(), 3);
    EXPECT_EQ(qobject_cast<QCPCurve*>(seil->plottable(0))->dataCount(), 2);
    // Without the papailiou switch the page is hidden.
    auto plain = Open(device, matrix, false);
    EXPECT_FALSE(plain->ChartVisible(TMatrixChart::Papailiou));
}

TEST_F(MatrixWindow, BadInputIsAnsweredWithTheWarning)
{
    // useAreaEI with neither AREA nor EI set cannot produce a factor.
    const int device = AddRecorder("1001", useAreaEI, 0);  // AREA and EI empty
    const int matrix = AddMatrix();
    auto w = Open(device, matrix);
    // Exactly one warning; the window still opens.
    ASSERT_EQ(Prompts.Warnings.size(), 1u);
    EXPECT_EQ(Prompts.Warnings[0], "Calculation of stress/ampli factor failed!\rPlease check input data.");
    // FACTOR -1 marks that no factor was found, and the strain axis is then hidden.
    EXPECT_EQ(w->Matrix().FACTOR, -1);
    EXPECT_FALSE(w->Chart(TMatrixChart::Amplitude)->yAxis2->visible());
}

// Everything else the strand data need is there (the outer wire's diameter, the layers' wires): the
// missing material alone stops the evaluation, and a material chosen for that layer lets it run.
TEST_F(MatrixWindow, LayerWithoutMaterialIsAnsweredWithTheWarning)
{
    // The same setup runs twice with and without MAT. Each pass uses its own serial and clears
    // Warnings, so each expectation covers only that pass's window.
    for (const bool materialChosen : {false, true}) {
        SCOPED_TRACE(materialChosen ? "material chosen" : "no material");
        Prompts.Warnings.clear();
        const int device = AddRecorder(materialChosen ? "1002" : "1001", useStrandData, 0);
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("DOUT", 3.5);
        DM.nxTDevices.Post();
        AddLayer(DM, 1, 3.5, 1);
        // The second layer is appended by hand rather than with AddLayer so that MAT can be left
        // unset.
        DM.nxTLayers.Append();
        DM.nxTLayers.Edit();
        DM.nxTLayers.SetValue("N", std::int64_t{6});
        DM.nxTLayers.SetValue("D", 3.5);
        if (materialChosen)
            DM.nxTLayers.SetValue("MAT", std::int64_t{1});
        DM.nxTLayers.Post();
        auto w = Open(device, AddMatrix());
        if (materialChosen) {
            EXPECT_TRUE(Prompts.Warnings.empty());
            EXPECT_GT(w->Matrix().FACTOR, 0);
        } else {
            EXPECT_EQ(Prompts.Warnings,
                      std::vector<std::string>{"Calculation of stress/ampli factor failed!\rPlease check input data."});
            EXPECT_EQ(w->Matrix().FACTOR, -1);
        }
    }
}

// Axis labels and the grid's headers with the system's decimal separator.
TEST_F(MatrixWindow, LabelsUseTheDecimalSeparator)
{
    // The labels are formatted while the window is built, so the locale has to be German only
    // until Open returns. It is reset to C before any assertion so that an early ASSERT return
    // cannot leave it changed for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Setup.WindBounds[0] = 1.5;
    const int device = AddRecorder("1001", useFactor, 50);
    auto w = Open(device, AddMatrix());
    QLocale::setDefault(QLocale::c());
    // Only text tickers yield labels; any other ticker gives an empty list, which the ASSERT_FALSE
    // checks then catch.
    auto labels = [&](QCPAxis* Axis) {
        QStringList texts;
        if (auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(Axis->ticker()))
            for (const QString& t : ticker->ticks())
                if (!t.isEmpty())
                    texts << t;
        return texts;
    };
    const QStringList wind = labels(w->Chart(TMatrixChart::Wind)->yAxis);
    ASSERT_FALSE(wind.isEmpty());
    EXPECT_EQ(wind.first(), "1,5");
    EXPECT_EQ(wind.filter(".").size(), 0) << wind.join(' ').toStdString();
    const QStringList strain = labels(w->Chart(TMatrixChart::Amplitude)->yAxis2);
    ASSERT_FALSE(strain.isEmpty());
    // The strain axis starts at 0, so its first label is "0,0" under the German separator.
    EXPECT_EQ(strain.first(), "0,0");
    EXPECT_EQ(strain.filter(".").size(), 0) << strain.join(' ').toStdString();
}

TEST_F(MatrixWindow, WithoutItsRecorderRowOnlyTheStatisticsRun)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    AddRecorder("1002", useFactor, 77);  // current row: another recorder with a factor
    // No recorder row has this ID, while the current row holds a recorder with factor 77. The
    // window must not fall back to it.
    auto w = Open(device + 100, matrix);
    EXPECT_EQ(w->Matrix().FACTOR, -1);
    EXPECT_EQ(Prompts.Warnings.size(), 1u);
    // The statistics need only the setup and the matrix, so the year factor is still 8,760 h / 8
    // h.
    EXPECT_DOUBLE_EQ(w->Matrix().YearFactor, 1095);
}

TEST_F(MatrixWindow, GridSaveWritesEveryCellOrNothing)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    // Marks the setup as saved, so HasUnsavedChanges stays false unless a save writes something.
    DM.TakeEditsAsSaved();
    auto w = Open(device, matrix);
    QTableWidget* grid = w->Grid();
    // 16 × 16 counts plus one header row and one header column. Columns are amplitude classes and
    // rows frequency classes, so grid cell (r, c) holds Counts[c - 1][r - 1].
    ASSERT_EQ(grid->rowCount(), 17);
    ASSERT_EQ(grid->columnCount(), 17);
    EXPECT_EQ(grid->item(0, 0)->text(), "[Hz] / [µm]");
    EXPECT_EQ(grid->item(0, 1)->text(), "30");  // first amplitude bound
    EXPECT_EQ(grid->item(1, 0)->text(), "15");  // first frequency bound
    EXPECT_FALSE(w->SaveButton()->isEnabled());

    // 4294967295 is the largest uint32 value, the type of every count cell, so it is accepted.
    grid->item(3, 2)->setText("4294967295");  // amplitude class 1, frequency class 2
    EXPECT_TRUE(w->Modified());
    EXPECT_TRUE(w->SaveButton()->isEnabled());
    EXPECT_TRUE(w->CancelButton()->isEnabled());
    // One past the uint32 range: grid cell (5, 5), that is Counts[4][4], now makes the whole save
    // fail.
    grid->item(5, 5)->setText("4294967296");
    EXPECT_FALSE(w->btnSaveClick());
    ASSERT_EQ(Prompts.Errors.size(), 1u);
    EXPECT_EQ(Prompts.Errors[0], "'4294967296' is out of range: the value must be between 0 and 4294967295");
    // The save is all or nothing: the valid cell typed earlier is not copied into the window or
    // the row either, and the window stays modified.
    EXPECT_EQ(w->Matrix().Counts[1][2], Matrix.Counts[1][2]);  // the window's copy is untouched
    EXPECT_EQ(Stored(matrix).Counts[1][2], Matrix.Counts[1][2]);
    EXPECT_FALSE(DM.HasUnsavedChanges());  // nothing written
    EXPECT_TRUE(w->Modified());

    // With the last bad cell mended, both typed cells are written together.
    grid->item(5, 5)->setText("7");
    ASSERT_TRUE(w->btnSaveClick());
    // The save goes into the data module as a pending edit, not into a file.
    EXPECT_TRUE(DM.HasUnsavedChanges());  // among the project's unsaved edits
    EXPECT_EQ(w->Matrix().Counts[1][2], 4294967295u);
    const TMatrixData stored = Stored(matrix);
    EXPECT_EQ(stored.Counts[1][2], 4294967295u);
    EXPECT_EQ(stored.Counts[4][4], 7u);
    EXPECT_EQ(stored.Counts[0][0], Matrix.Counts[0][0]);
    EXPECT_FALSE(w->Modified());
    EXPECT_FALSE(w->SaveButton()->isEnabled());
    EXPECT_EQ(w->Grid()->item(3, 2)->text(), "4294967295");
}

TEST_F(MatrixWindow, SaveIsRefusedWhenTheRowsAreGoneOrNoLongerBelongTogether)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    const int other = AddRecorder("1002", useFactor, 50);
    const int otherMatrix = AddMatrix();
    // Taking the edits as saved lets each refused case prove, through HasUnsavedChanges, that
    // nothing was written.
    DM.TakeEditsAsSaved();

    // The three cases: a real matrix of the other recorder, a recorder ID that does not exist, and
    // a matrix ID that does not exist.
    struct Case {
        const char* Name;
        int Device, Matrix;
    };
    // Each case must be refused with exactly one error, and CheckRows must agree that the pair is
    // invalid.
    for (const Case& c : {Case{"matrix of another recorder", device, otherMatrix},
                          Case{"recorder gone", device + 50, matrix}, Case{"matrix gone", device, matrix + 50}}) {
        SCOPED_TRACE(c.Name);
        Prompts.Errors.clear();
        auto w = Open(c.Device, c.Matrix);
        w->Grid()->item(1, 1)->setText("1");
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(Prompts.Errors.size(), 1u);
        EXPECT_FALSE(w->CheckRows());
        EXPECT_FALSE(DM.HasUnsavedChanges());
    }
    // After a discard the rows of an unsaved download are gone.
    auto w = Open(other, otherMatrix);
    EXPECT_TRUE(w->CheckRows());
    DM.nxTDevices.Append();  // an unsaved edit that the discard takes back with the new rows
    const int newDevice = static_cast<int>(DM.nxTDevices.CurrentId());
    const int newMatrix = AddMatrix();
    auto fresh = Open(newDevice, newMatrix);
    // Drops the appended device and matrix; the window opened on them must now find its rows gone.
    DM.DiscardEdits();
    EXPECT_FALSE(fresh->CheckRows());
    EXPECT_TRUE(w->CheckRows());
    // The next download may be given the same IDs again; it is another measurement all the same.
    DM.nxTDevices.Append();
    const int reusedDevice = static_cast<int>(DM.nxTDevices.CurrentId());
    // Shifting both time stamps makes the new matrix differ from the one the window was opened on,
    // even if the data module hands out the same IDs again.
    Matrix.FirstMeas += 40;
    Matrix.LastMeas += 40;
    const int reusedMatrix = AddMatrix();
    SCOPED_TRACE(testing::Message() << "IDs " << newDevice << "/" << newMatrix << " then " << reusedDevice << "/"
                                    << reusedMatrix);
    fresh->Grid()->item(1, 1)->setText("1");
    // The window's save must be refused even when its IDs point to rows again, and the new matrix
    // must keep the counts it was written with.
    EXPECT_FALSE(fresh->btnSaveClick());
    DM.nxTMatrices.Locate("ID", std::int64_t{reusedMatrix});
    EXPECT_EQ(Stored(reusedMatrix).Counts[0][0], Matrix.Counts[0][0]);
}

TEST_F(MatrixWindow, SaveOverADamagedStoredMatrixSaysSoAndWritesNothing)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    auto w = Open(device, matrix);
    // 800 bytes, each 7, replace the stored data after the window has opened, so the window still
    // holds the intact matrix.
    const TBytes damaged(800, 7);
    DM.nxTMatrices.Edit();
    DM.nxTMatrices.SetValue("DATA", damaged);
    DM.nxTMatrices.Post();
    w->Grid()->item(1, 1)->setText("1");
    EXPECT_FALSE(w->btnSaveClick());
    // The save reads the stored row first, reports its length against the expected one, and leaves
    // the bytes exactly as they were.
    EXPECT_EQ(Prompts.Errors,
              std::vector<std::string>{"The measurement is damaged.\rIts data are 800 bytes long instead of 13792."});
    ASSERT_TRUE(DM.nxTMatrices.Locate("ID", std::int64_t{matrix}));
    EXPECT_EQ(DM.nxTMatrices.AsBytes("DATA"), damaged);
}

TEST_F(MatrixWindow, CancelRestoresTheCellsAndCloseAsksAboutEdits)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    auto w = Open(device, matrix);
    // Shown, so that close() goes through the window's close handling.
    w->show();
    w->Grid()->item(1, 1)->setText("x");
    // Cancel puts back the counts the window holds, turning "x" back into Counts[0][0].
    w->btnCancelClick();
    EXPECT_EQ(w->Grid()->item(1, 1)->text(), QString::number(Matrix.Counts[0][0]));
    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(w->close());  // nothing to ask
    EXPECT_TRUE(Prompts.Questions.empty());

    auto edited = Open(device, matrix);
    edited->show();
    edited->Grid()->item(1, 1)->setText("x");
    // Refreshing re-evaluates the charts but keeps counts typed into the grid.
    edited->RefreshView();  // as after the project editor closed: typed counts stay
    EXPECT_EQ(edited->Grid()->item(1, 1)->text(), "x");
    Prompts.Answer = TPromptAnswer::Cancel;
    EXPECT_FALSE(edited->close());
    EXPECT_EQ(Prompts.Questions, std::vector<std::string>{"Save changes? [Yes/No/Cancel]"});
    EXPECT_EQ(edited->Grid()->item(1, 1)->text(), "x");  // the edits stay
    // Yes tries to save, but "x" is no count, so the save fails and the window refuses to close.
    Prompts.Answer = TPromptAnswer::Yes;  // the save fails on the bad cell: the window stays
    EXPECT_FALSE(edited->close());
    Prompts.Answer = TPromptAnswer::No;
    // No closes without writing, so the stored count is the original.
    EXPECT_TRUE(edited->close());
    EXPECT_EQ(Stored(matrix).Counts[0][0], Matrix.Counts[0][0]);
}

TEST_F(MatrixWindow, WindPageOnlyWithAWindSensorAndStrainAxisOnlyWithAFactor)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    auto w = Open(device, matrix);
    EXPECT_TRUE(w->ChartVisible(TMatrixChart::Wind));
    EXPECT_TRUE(w->Chart(TMatrixChart::Amplitude)->yAxis2->visible());
    EXPECT_EQ(w->Chart(TMatrixChart::Amplitude)->yAxis->label(), "Bending amplitude (p-p) [µm]");
    // Changed before the next AddMatrix, so only the second matrix is stored without a wind
    // sensor.
    Setup.WindSensor = 0;
    // useNone gives no factor, so the strain axis on the amplitude chart stays hidden, and no
    // warning is raised either.
    const int none = AddRecorder("1002", useNone, 50);
    auto plain = Open(none, AddMatrix());
    EXPECT_FALSE(plain->ChartVisible(TMatrixChart::Wind));
    EXPECT_FALSE(plain->Chart(TMatrixChart::Amplitude)->yAxis2->visible());
    EXPECT_TRUE(Prompts.Warnings.empty());
}

TEST_F(MatrixWindow, NoMeasurementsWithAWindSensorEndsTheRefreshWithAnError)
{
    const int device = AddRecorder("1001", useNone, 0);
    // No measurements and no cycle interval. The fixture's wind sensor is still 1, and that
    // combination makes the refresh report exactly one error.
    Matrix.NoOfMess = 0;
    Setup.CycleCount = 0;  // no interval: the time stamps give the duration
    auto w = Open(device, AddMatrix());
    EXPECT_EQ(Prompts.Errors.size(), 1u);
}

TEST_F(MatrixWindow, ChartsPaintForReportsAndAsScreenshots)
{
    const int device = AddRecorder("1001", useStrandData, 0);
    DM.nxTDevices.Edit();
    DM.nxTDevices.SetValue("DOUT", 3.5);
    DM.nxTDevices.SetValue("MAXBEND", 80.0);  // within the measured classes: the limit line shows
    DM.nxTDevices.Post();
    AddLayer(DM, 1, 3.5, 1);
    AddLayer(DM, 6, 3.5, 1);
    AddLayer(DM, 12, 3.5, 2);
    auto w = Open(device, AddMatrix(), true);
    QCustomPlot* max = w->Chart(TMatrixChart::MaxAmplitude);
    // The maximum amplitude chart holds the bars and a two-point curve for the bending limit,
    // which is visible because MAXBEND falls within the classes.
    ASSERT_EQ(max->plottableCount(), 2);
    EXPECT_EQ(qobject_cast<QCPCurve*>(max->plottable(1))->dataCount(), 2);
    EXPECT_TRUE(max->plottable(1)->visible());
    w->resize(1000, 700);
    w->show();

    // PaintChart draws onto a white image. Sampling every fourth pixel each way (200 × 125 =
    // 25,000 samples) and counting gray values under 128 shows that something was drawn.
    QImage image(800, 500, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        w->PaintChart(TMatrixChart::Amplitude, painter, QRectF(0, 0, 800, 500));
    }
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    QPicture picture;
    // The report painter is asked by chart kind. The max amplitude chart records a picture wider
    // than 300, while the spectrum chart records nothing at all, so its picture stays empty.
    w->ReportChartPainter()(TReportChart::MaxAmpliChart, 0, picture, QSizeF(600, 400));
    EXPECT_GT(picture.boundingRect().width(), 300);
    QPicture none;
    w->ReportChartPainter()(TReportChart::SpectrumChart, 0, none, QSizeF(600, 400));
    EXPECT_EQ(none.size(), 0u);

    // Screenshots go to an artifacts folder under the build tree; mkpath creates the folder if
    // needed.
    const QString folder = QString(ORMALIX_BINARY_DIR) + "/artifacts";
    QDir().mkpath(folder);
    const struct {
        TMatrixChart Chart;
        const char* Name;
    } pages[] = {{TMatrixChart::Amplitude, "amplitude"}, {TMatrixChart::Frequency, "frequency"},
                 {TMatrixChart::Wind, "wind"}, {TMatrixChart::Accumulated, "accumulated"},
                 {TMatrixChart::MaxAmplitude, "max_amplitude"}, {TMatrixChart::Papailiou, "papailiou"}};
    for (const auto& page : pages) {
        // Each page is made current and replotted before grab(), so the capture shows that chart
        // rather than the page shown before.
        w->Pages()->setCurrentWidget(w->Chart(page.Chart)->parentWidget());
        w->Chart(page.Chart)->replot();
        EXPECT_TRUE(w->grab().save(folder + "/matrix_window_" + page.Name + ".png")) << page.Name;
    }
    // The last tab is the count grid.
    w->Pages()->setCurrentIndex(w->Pages()->count() - 1);
    EXPECT_TRUE(w->grab().save(folder + "/matrix_window_grid.png"));
}

TEST(MatrixWindowBundleProgram, ShowsSubspanAmplitudesWithTheWindowsOwnBundleData)
{
    SelectVariant(OrmalixQL2Variant());
    // The destructor restores the default variant even when an assertion ends the test early.
    struct Restore {
        ~Restore() { SelectVariant(OrmalixVariant()); }
    } restore;
    TDM dm(OrmalixQL2Variant());
    OpenNewProject(dm, "", OrmalixQL2Variant());
    TDMMatrixWindowStore store(dm);
    FakePrompts prompts;
    TRecorderSetup setup;
    TMatrixData matrix;
    RealisticMatrix(setup, matrix);

    // Writes the bundle fields on a new device and then a matrix right after it, returning both
    // IDs.
    auto addDevice = [&](const std::string& Serial, double Force, double Weight, double Subspan, double Dist) {
        AddDevice(dm, Serial);
        dm.nxTDevices.Edit();
        dm.nxTDevices.SetValue("FORCE", Force);
        dm.nxTDevices.SetValue("WEIGHT", Weight);
        dm.nxTDevices.SetValue("SUBSPAN", Subspan);
        dm.nxTDevices.SetValue("DIST", Dist);
        dm.nxTDevices.Post();
        const int id = static_cast<int>(dm.nxTDevices.CurrentId());
        dm.nxTMatrices.Append();
        dm.nxTMatrices.Edit();
        dm.WriteMatrixData(dm.nxTMatrices, setup, matrix);
        dm.nxTMatrices.Post();
        return std::pair{id, static_cast<int>(dm.nxTMatrices.CurrentId())};
    };
    // FORCE 20,000 N, WEIGHT 1.5 kg/m, SUBSPAN 50 m: F0 = sqrt(20000 / 1.5) / 100 = 1.1547 Hz.
    const auto [bundled, bundledMatrix] = addDevice("2001", 20000, 1.5, 50, 1);
    // Added last, so the current device row has no bundle data while the first window is opened.
    const auto [plain, plainMatrix] = addDevice("2002", 0, 0, 0, 0);  // current row: no bundle data

    // Built on the bundled recorder's IDs; its F0 and Force must come from its own row, not from
    // the current one.
    TfrmChild2DGraphs w(setup, matrix, "2001", bundled, bundledMatrix, store, prompts, true);
    EXPECT_NEAR(w.Matrix().F0, 1.1547005, 1e-6);
    EXPECT_EQ(w.Matrix().Force, 20000);
    auto title = [](QCustomPlot* Plot) {
        return qobject_cast<QCPTextElement*>(Plot->plotLayout()->element(0, 0))->text();
    };
    EXPECT_EQ(title(w.Chart(TMatrixChart::Amplitude)), "Amplitude classes");
    EXPECT_EQ(title(w.Chart(TMatrixChart::MaxAmplitude)), "Maximum amplitude");
    // In this variant the accumulated and papailiou charts do not exist even with the papailiou
    // switch on, so Chart returns nullptr.
    EXPECT_EQ(w.Chart(TMatrixChart::Accumulated), nullptr);
    EXPECT_EQ(w.Chart(TMatrixChart::Papailiou), nullptr);
    EXPECT_FALSE(w.Chart(TMatrixChart::Amplitude)->yAxis2->visible());
    EXPECT_EQ(w.Chart(TMatrixChart::Amplitude)->yAxis->label(), "Amplitude (p-p) [mm]");
    EXPECT_EQ(w.Chart(TMatrixChart::Amplitude)->xAxis->range().upper, 1e9);
    EXPECT_EQ(w.Chart(TMatrixChart::MaxAmplitude)->xAxis->range().upper, 5);
    EXPECT_EQ(w.Grid()->item(0, 0)->text(), "[Hz] / [mm]");
    // Frequency headers here carry one decimal, unlike the "15" of the default variant.
    EXPECT_EQ(w.Grid()->item(1, 0)->text(), "15.0");
    EXPECT_EQ(w.Pages()->tabText(w.Pages()->count() - 1), "Matri&x");
    EXPECT_TRUE(prompts.Warnings.empty());
    EXPECT_TRUE(prompts.Errors.empty());

    // The recorder without bundle data: F0 is -1 and the subspan counts equal the measured counts.
    TfrmChild2DGraphs measured(setup, matrix, "2002", plain, plainMatrix, store, prompts, true);
    EXPECT_EQ(measured.Matrix().F0, -1);
    EXPECT_EQ(measured.Matrix().SubspanCounts[3][2], matrix.Counts[3][2]);
    EXPECT_EQ(title(measured.Chart(TMatrixChart::Amplitude)), "Amplitude classes (measured)");
    EXPECT_EQ(title(measured.Chart(TMatrixChart::MaxAmplitude)), "Maximum amplitude (measured)");
    // The counts as measured, not scaled to a year: class 0 sums its row.
    double row0 = 0;
    for (int f = 0; f < 16; ++f)
        row0 += matrix.Counts[0][f];
    const auto bars = qobject_cast<QCPBars*>(measured.Chart(TMatrixChart::Amplitude)->plottable(0));
    // Bar index 1 holds class 0, whose value is its row total of raw counts with no year factor
    // applied.
    EXPECT_EQ(bars->data()->at(1)->value, row0);
}

TEST_F(MatrixWindow, LegendsListOnlySeriesShown)
{
    const int plainDevice = AddRecorder("1001", useNone, 0);
    auto plain = Open(plainDevice, AddMatrix());
    // Collects the names of plottable legend items; other legend items are skipped.
    auto legendTexts = [](QCustomPlot* Plot) {
        QStringList texts;
        for (int i = 0; i < Plot->legend->itemCount(); ++i)
            if (auto* item = qobject_cast<QCPPlottableLegendItem*>(Plot->legend->item(i)))
                texts << item->plottable()->name();
        return texts;
    };
    // Without a factor or a limit, each chart lists only its measured series.
    EXPECT_EQ(legendTexts(plain->Chart(TMatrixChart::Accumulated)), QStringList{"Acc amp cycles"});
    EXPECT_EQ(legendTexts(plain->Chart(TMatrixChart::MaxAmplitude)), QStringList{"Max amp"});

    const int device = AddLimitedRecorder("1002");
    auto limited = Open(device, AddMatrix());
    // With strand data and a limit, the S-N curve and the bending limit series join the legends.
    EXPECT_EQ(legendTexts(limited->Chart(TMatrixChart::Accumulated)), QStringList({"Acc amp cycles", "SN curve"}));
    EXPECT_EQ(legendTexts(limited->Chart(TMatrixChart::MaxAmplitude)), QStringList({"Max amp", "Bending limit"}));
}

TEST_F(MatrixWindow, TopClassBarIsDrawnWhole)
{
    const int device = AddRecorder("1001", useNone, 0);
    auto w = Open(device, AddMatrix());
    for (TMatrixChart chart : {TMatrixChart::Amplitude, TMatrixChart::Frequency, TMatrixChart::Wind}) {
        QCustomPlot* plot = w->Chart(chart);
        auto* bars = qobject_cast<QCPBars*>(plot->plottable(0));
        ASSERT_GT(bars->dataCount(), 0);
        // The top bar's upper edge is its key plus half its width; it must lie inside the vertical
        // range, which starts at 0.
        const double topEdge = bars->data()->at(bars->dataCount() - 1)->key + bars->width() / 2;
        EXPECT_LE(topEdge, plot->yAxis->range().upper) << int(chart);
        EXPECT_EQ(plot->yAxis->range().lower, 0) << int(chart);
    }
    // Both vertical axes of a chart keep one scale, so the strain labels stay beside their classes.
    QCustomPlot* ampli = w->Chart(TMatrixChart::Amplitude);
    // Equal ranges keep each strain label level with the amplitude class it belongs to.
    EXPECT_EQ(ampli->yAxis->range(), ampli->yAxis2->range());
}

// The limit line in the top class, and lower down: the annotation sits right above the line (or
// right below it when there is no room above), inside the plot and clear of the legend.
TEST_F(MatrixWindow, BendingLimitAnnotationStaysInThePlotAndClearOfTheLegend)
{
    const int device = AddLimitedRecorder("1001");
    auto w = Open(device, AddMatrix());
    const double factor = w->Matrix().FACTOR;
    const double eOut = w->Matrix().EOut;
    ASSERT_GT(factor, 0);
    ASSERT_GT(eOut, 0);
    QCustomPlot* plot = w->Chart(TMatrixChart::MaxAmplitude);
    // Keeps the last text item found in the chart. The same pointer is checked after every
    // refresh, so RefreshView must reuse that item.
    QCPItemText* annotation = nullptr;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(plot->item(i)))
            annotation = text;
    ASSERT_NE(annotation, nullptr);
    // A real size and a shown, current page give the pixel positions compared below.
    w->resize(900, 620);
    w->show();
    w->Pages()->setCurrentWidget(plot->parentWidget());

    // Stress of the bound between classes k and k + 1 (1-based), as the limit line compares it.
    auto maxBendAt = [&](int Class, double Fraction) {
        // AmpliBounds[Class - 1] is the upper bound of 1-based class Class, and AmpliBounds[Class]
        // that of the next one. Case {15, 0.9} lands at 310 + 0.9 × 20 = 328 µm, converted to
        // stress and then to a bending strain through EOut.
        const double f = Setup.AmpliBounds[Class - 1] * factor / 1000;
        const double e = Setup.AmpliBounds[Class] * factor / 1000;
        return (f + Fraction * (e - f)) / (eOut * 1e-6);
    };
    struct {
        int Class;
        double Fraction;
    } cases[] = {{15, 0.9}, {15, 0.1}, {12, 0.5}, {3, 0.5}};
    for (const auto& c : cases) {
        // Locating first makes the edit land on this recorder's row whatever row is current.
        ASSERT_TRUE(DM.nxTDevices.Locate("ID", std::int64_t{device}));
        DM.nxTDevices.Edit();
        DM.nxTDevices.SetValue("MAXBEND", maxBendAt(c.Class, c.Fraction));
        DM.nxTDevices.Post();
        w->RefreshView();
        plot->replot();
        ASSERT_TRUE(annotation->visible()) << c.Class;
        const QRectF text(annotation->topLeft->pixelPosition(), annotation->bottomRight->pixelPosition());
        // The line sits at axis coordinate Class + Fraction, e.g. 15.9.
        const double line = plot->yAxis->coordToPixel(c.Class + c.Fraction);
        EXPECT_TRUE(QRectF(plot->axisRect()->rect()).contains(text)) << c.Class << ": " << text.top();
        EXPECT_FALSE(text.intersects(plot->legend->outerRect())) << c.Class;
        // The text box (the text with its 5-pixel padding) touches the line from above or below
        // and ends at the line's right end.
        EXPECT_TRUE(std::abs(text.bottom() - line) < 1.5 || std::abs(text.top() - line) < 1.5)
            << c.Class << ": line " << line << ", text " << text.top() << " .. " << text.bottom();
        EXPECT_NEAR(text.right(), plot->xAxis->coordToPixel(200), 1.5) << c.Class;
        EXPECT_EQ(annotation->padding().right(), 5);
    }
}

// A count cell typed into key by key: a key no count has is refused by name; a text that is no
// count stays in its open editor with the reason, and Save writes nothing until it is mended.
TEST_F(MatrixWindow, CountCellRefusesVisiblyAndKeepsTheTypedText)
{
    const int device = AddRecorder("1001", useFactor, 50);
    const int matrix = AddMatrix();
    DM.TakeEditsAsSaved();
    auto w = Open(device, matrix);
    w->show();
    // Selects the tab holding the grid so that it is visible and receives key events;
    // processEvents lets it lay out.
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(w->Grid()))
                tabs->setCurrentIndex(i);
    QApplication::processEvents();
    QTableWidget* grid = w->Grid();
    const QModelIndex cell = grid->model()->index(3, 2);
    grid->setCurrentIndex(cell);
    // F2 opens the cell's editor, which indexWidget then returns for the cell.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    ShownRefusal();
    // Key by key, '.' is refused and the digits stay, leaving "15".
    QTest::keyClicks(editor, "1.5");
    EXPECT_EQ(ShownRefusal(), "'.' is not accepted here. Whole numbers here take digits only, no sign.");
    EXPECT_EQ(editor->text(), "15");
    editor->home(false);
    QTest::keyClicks(editor, "-");  // no count has a sign, not even in front
    EXPECT_EQ(ShownRefusal(), "'-' is not accepted here. Whole numbers here take digits only, no sign.");
    EXPECT_EQ(editor->text(), "15");
    // setText bypasses key filtering, so only the save checks the range. The refusal is shown at
    // the editor rather than through Prompts, and the editor stays open on its cell.
    editor->setText("-15");  // pasted
    EXPECT_FALSE(w->btnSaveClick());
    QApplication::processEvents();
    EXPECT_EQ(ShownRefusal(), "'-15' is out of range: the value must be between 0 and 4294967295");
    ASSERT_EQ(grid->indexWidget(cell), editor);
    EXPECT_TRUE(Prompts.Errors.empty());
    EXPECT_EQ(Stored(matrix).Counts[1][2], Matrix.Counts[1][2]);

    // Once the text is a valid count, the save succeeds. Grid cell (3, 2) is amplitude class 1,
    // frequency class 2.
    editor->setText("15");
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(w->Matrix().Counts[1][2], 15u);
}
