// File > Import stores only what opens again: each date the stored measurement's reader refuses is
// refused by the import of both programs, with the file's name and line, and each it takes is
// imported and read back whole.
#include "records/number_text.h"
#include "tests/records/date_line_cases.h"
#include "tests/shell/actions_fixture.h"
#include "variant/ql2_import.h"

#include <QFile>

#include <stdexcept>

namespace {

class ImportReadBack : public TActionsFixture, public ::testing::WithParamInterface<const TVariant*> {
protected:
    ImportReadBack() : TActionsFixture(*GetParam()) {}

    // The smallest file of the program's layout (one class each way, one count) with the given dates on
    // its last two lines.
    std::string OldFile(const std::string& First, const std::string& Last) const
    {
        const std::string classes = "old data\nRec.: 4711\n1\n0\nlimits\n50\n1\n1\nlimits\n5\n";
        const std::string blocks = Variant.IsQL2() ? "" : "1\np1\np2\np3\n0\nq1\nq2\n";
        const std::string timing = "6\n600\n0\n3\n";
        const std::string counts = Variant.IsQL2() ? "7\n" : "7\n0\n0\n";
        return classes + blocks + timing + counts + "10\n20\n" + First + "\n" + Last + "\n";
    }

    QString Write(const std::string& Text)
    {
        const QString path = Dir.path() + "/old.vdt";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Text.data(), static_cast<qint64>(Text.size()));
        return path;
    }

    // A matrix of recorder "4711" stored with the given first date, bypassing the import.
    void StoreMatrixDated(double First)
    {
        TRecorderSetup setup;
        setup.SerialNumber = "4711";
        TMatrixData matrix;
        matrix.FirstMeas = First;
        matrix.LastMeas = 45000.5;
        if (!LocateDevice(DM, "4711")) {
            DM.nxTDevices.Append();
            DM.nxTDevices.Edit();
            DM.nxTDevices.SetValue("SERIALNO", std::string("4711"));
            DM.nxTDevices.Post();
        }
        DM.nxTMatrices.Append();
        DM.nxTMatrices.Edit();
        DM.WriteMatrixData(DM.nxTMatrices, setup, matrix);
        DM.nxTMatrices.Post();
    }
};

TEST_P(ImportReadBack, AStoredImportOpensAgain)
{
    TActionDialogs dialogs = MakeDialogs();
    dialogs.ImportOldDataFile = [this](const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix) {
        ImportOldDataFileOf(Variant, FileName, Setup, Matrix);
    };
    TRecorderActions actions(DM, Prompts, dialogs);
    const int lineCount = 19 + (Variant.IsQL2() ? 0 : 9);
    for (const TDateLine& date : DateLines) {
        for (const TDateLineCase& c : DateLineCases) {
            SCOPED_TRACE(std::string(date.What) + ": " + c.Text);
            const bool first = date.FromEnd == 2;
            const QString path = Write(OldFile(first ? c.Text : "45000.5", first ? "45001" : c.Text));
            Prompts.FileNames = {path};
            Prompts.Shown.clear();
            Charts.clear();
            const int stored = Rows("matrices");
            try {
                actions.MatrixImport(Dir.path());
                EXPECT_TRUE(c.Taken) << "imported";
                ASSERT_EQ(Charts.size(), 1u);
                Selections.push_back(Choose(DM.nxTMatrices, "4711", Charts[0].RowID));
                actions.MatrixOpen();
                ASSERT_EQ(Charts.size(), 2u) << (Boxes().empty() ? "" : Boxes().back());
                EXPECT_EQ(Charts[1].Blob, Charts[0].Blob);
            } catch (const std::runtime_error& e) {
                EXPECT_FALSE(c.Taken) << e.what();
                EXPECT_EQ(DateRefusal(path.toStdString(), lineCount + 1 - date.FromEnd, c, date.What), e.what());
                EXPECT_EQ(Rows("matrices"), stored);
                EXPECT_TRUE(Charts.empty());
            }
        }
    }
}

// The dates the import refuses are the ones the stored measurement's reader refuses: stored past the
// import, each leaves a measurement that cannot be opened.
TEST_P(ImportReadBack, TheReaderRefusesWhatTheImportRefuses)
{
    for (const TDateLineCase& c : DateLineCases) {
        if (c.Taken)
            continue;
        SCOPED_TRACE(c.Text);
        double value = 0;
        ASSERT_TRUE(StrToFloatC(c.Text, value));
        StoreMatrixDated(value);
        Selections.push_back(Choose(DM.nxTMatrices, "4711", DM.nxTMatrices.CurrentId()));
        Prompts.Shown.clear();
        Actions.MatrixOpen();
        EXPECT_TRUE(Charts.empty());
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"Error: The measurement is damaged.\rIts measuring period has no calendar dates."});
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ImportReadBack, ::testing::Values(&OrmalixVariant(), &OrmalixQL2Variant()),
                         [](const auto& Info) { return Info.param->IsQL2() ? "QL2" : "Ormalix"; });

}  // namespace
