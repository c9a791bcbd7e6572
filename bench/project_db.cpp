// Project file speed: opening a large project and reading one stored matrix, and saving after one
// change. The project holds one recorder with 1,000 matrices and 100 wind/temperature histories of
// 35,040 entries each (about 56 MB).
#include "project/dm.h"
#include "project/project_file.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

class TSilentPrompts : public TUserPrompts {
public:
    void Message(const QString&) override {}
    void Information(const QString&, const QString&) override {}
    void Warning(const QString&, const QString&) override {}
    void Error(const QString&, const QString&) override {}
    TPromptAnswer Question(const QString&, bool, const QString&) override { return TPromptAnswer::Cancel; }
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return {}; }
};

struct TBigProject {
    QTemporaryDir Dir;
    QString File = Dir.filePath("big.kd3");

    TBigProject()
    {
        TDM dm(OrmalixVariant());
        auto db = std::make_shared<TDatabase>(QFile::encodeName(File).toStdString(), true);
        CreateProjectTables(*db, OrmalixVariant());
        dm.OpenProjectTables(db, "", "big");
        dm.nxTProjects.Append();
        dm.nxTDevices.Append();
        dm.nxTDevices.Edit();
        dm.nxTDevices.SetValue("SERIALNO", std::string("12345678"));
        dm.nxTDevices.Post();
        TRecorderSetup setup{};
        setup.SerialNumber = "12345678";
        TMatrixData matrix{};
        for (int i = 0; i < 1000; ++i) {
            matrix.Counts[i % 32][(i / 32) % 32] = static_cast<std::uint32_t>(i);
            dm.nxTMatrices.Append();
            dm.nxTMatrices.Edit();
            dm.WriteMatrixData(dm.nxTMatrices, setup, matrix);
            dm.nxTMatrices.Post();
        }
        TSlowTimeHists entries(MaxSlowTimeHists);
        for (int i = 0; i < MaxSlowTimeHists; ++i)
            entries[static_cast<std::size_t>(i)].DateTime = 45000.0 + i / 96.0;
        for (int i = 0; i < 100; ++i) {
            dm.nxTSlowTimeHist.Append();
            dm.nxTSlowTimeHist.Edit();
            dm.WriteSlowTimeHistData(dm.nxTSlowTimeHist, setup, entries);
            dm.nxTSlowTimeHist.Post();
        }
        dm.CommitEditTransaction();
    }
};

TBigProject& BigProject()
{
    static TBigProject project;
    return project;
}

// The data module and life cycle of a program whose settings folder holds the big project.
struct TProgram {
    TBigProject& Big = BigProject();
    TDM DM{OrmalixVariant()};
    TSilentPrompts Prompts;
    TProjectFile Project{DM, Prompts};

    TProgram()
    {
        Project.DatabaseFolder = Big.Dir.path();
        Project.OpenConductorLibrary();
    }
};

void BM_OpenProjectAndReadOneMatrix(benchmark::State& State)
{
    TProgram program;
    TBigProject& big = program.Big;
    TDM& dm = program.DM;
    TProjectFile& project = program.Project;
    for (auto _ : State) {
        if (!project.OpenProject(big.File))
            State.SkipWithError("cannot open");
        dm.nxTMatrices.MoveTo(500);
        TRecorderSetup setup{};
        TMatrixData matrix{};
        if (!dm.ReadMatrixData(dm.nxTMatrices, setup, matrix).Whole())
            State.SkipWithError("damaged");
        benchmark::DoNotOptimize(matrix.Counts[0][0]);
        dm.CloseProjectTables();
    }
}
BENCHMARK(BM_OpenProjectAndReadOneMatrix)->Unit(benchmark::kMillisecond);

void BM_SaveAfterOneChange(benchmark::State& State)
{
    TProgram program;
    TBigProject& big = program.Big;
    TDM& dm = program.DM;
    TProjectFile& project = program.Project;
    project.OpenProject(big.File);
    int n = 0;
    for (auto _ : State) {
        dm.nxTMatrices.MoveTo(n % 1000);
        dm.nxTMatrices.Edit();
        dm.nxTMatrices.SetValue("DESC", "changed " + std::to_string(++n));
        dm.nxTMatrices.Post();
        if (!project.SaveProject())
            State.SkipWithError("cannot save");
    }
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond);

void BM_SaveProjectAs(benchmark::State& State)
{
    TProgram program;
    TBigProject& big = program.Big;
    TDM& dm = program.DM;
    TProjectFile& project = program.Project;
    project.OpenProject(big.File);
    const std::string target = QFile::encodeName(big.Dir.filePath("copy.kd3")).toStdString();
    for (auto _ : State) {
        std::remove(target.c_str());
        TDatabase db(target, true);
        CreateProjectTables(db, OrmalixVariant());
        dm.CopyProjectTo(db);
    }
}
BENCHMARK(BM_SaveProjectAs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
