// Project file speed and memory at three sizes: about 5, 56 and 500 MB (one recorder with 100, 1,000
// or 9,000 matrices and 10, 100 or 900 wind/temperature histories of 35,040 entries each).
// The project past 2 GiB (argument 2300) is made only when asked for: it takes a few minutes and 7 GB
// of disk. Goals: saving one change costs about the same at 5 MB as at 500 MB (at most 1.5 times a bare SQLite
// commit of that change, BM_BareCommitOfOneChange; BM_SaveBesideBareCommit pairs the two); "Save as" at most 1.5 times a cp and sync of the
// file (BM_CopyAndSyncOfTheFile); opening the 56 MB project stays under 100 ms; filling a new, never
// saved project (BM_WriteRowsIntoNewProject) takes about one page from the system per 4 KiB of rows.
// Counters: file_MB, the project's size; peak_MB, the growth of the resident set.
#include "peak_memory.h"
#include "project/dm.h"
#include "project/project_file.h"
#include "silent_prompts.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// Tenths of the 56 MB project, by benchmark argument. The project past 2 GiB is the 5 MB one with
// 2,300 more stored matrices of 1 MB each (a season of read-outs with their time histories).
const std::map<int, int> TenthsOfSize = {{5, 1}, {56, 10}, {113, 20}, {500, 90}, {2300, 1}};
constexpr int PastTwoGibibytes = 2300;

// One recorder's rows into the open project: 100 matrices and 10 wind/temperature histories a tenth.
void AppendRecorderRows(TDM& dm, int Tenths)
{
    dm.nxTDevices.Append();
    dm.nxTDevices.Edit();
    dm.nxTDevices.SetValue("SERIALNO", std::string("12345678"));
    dm.nxTDevices.Post();
    TRecorderSetup setup{};
    setup.SerialNumber = "12345678";
    TMatrixData matrix{};
    for (int i = 0; i < 100 * Tenths; ++i) {
        matrix.Counts[i % 32][(i / 32) % 32] = static_cast<std::uint32_t>(i);
        dm.nxTMatrices.Append();
        dm.nxTMatrices.Edit();
        dm.WriteMatrixData(dm.nxTMatrices, setup, matrix);
        dm.nxTMatrices.Post();
    }
    TSlowTimeHists entries(MaxSlowTimeHists);
    for (int i = 0; i < MaxSlowTimeHists; ++i)
        entries[static_cast<std::size_t>(i)].DateTime = 45000.0 + i / 96.0;
    for (int i = 0; i < 10 * Tenths; ++i) {
        dm.nxTSlowTimeHist.Append();
        dm.nxTSlowTimeHist.Edit();
        dm.WriteSlowTimeHistData(dm.nxTSlowTimeHist, setup, entries);
        dm.nxTSlowTimeHist.Post();
    }
}

struct TBigProject {
    QTemporaryDir Dir;
    QString File = Dir.filePath("big.kd3");
    int Matrices = 0;
    // Changes made so far, in every run: a change never writes what a row holds already (SQLite
    // would write nothing then).
    int Changes = 0;

    explicit TBigProject(int Tenths) : Matrices(100 * Tenths)
    {
        TDM dm(OrmalixVariant());
        auto db = std::make_shared<TDatabase>(QFile::encodeName(File).toStdString(), true);
        CreateProjectTables(*db, OrmalixVariant());
        dm.OpenProjectTables(db, "big");
        db->Begin();  // one commit for the whole project, not one per row
        dm.nxTProjects.Append();
        AppendRecorderRows(dm, Tenths);
        db->Commit();
        dm.TakeEditsAsSaved();
    }
    // Stored blobs of 1 MB each, added as another program would, after the matrices that are read.
    void Grow(int Rows)
    {
        TDatabase db(QFile::encodeName(File).toStdString(), false);
        db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Rows) +
                ") INSERT INTO matrices (DEVICEID, DESC, DATA) SELECT (SELECT min(ID) FROM devices), 'grown', "
                "randomblob(1000000) FROM n");
    }
    double Megabytes() const { return double(QFileInfo(File).size()) / (1024 * 1024); }
};

TBigProject& BigProject(int Megabytes)
{
    static std::map<int, std::unique_ptr<TBigProject>> projects;
    auto& project = projects[Megabytes];
    if (!project) {
        project = std::make_unique<TBigProject>(TenthsOfSize.at(Megabytes));
        if (Megabytes == PastTwoGibibytes)
            project->Grow(PastTwoGibibytes);
    }
    return *project;
}

// The data module and life cycle of a program whose settings folder holds the big project.
struct TProgram {
    TBigProject& Big;
    TDM DM{OrmalixVariant()};
    TSilentPrompts Prompts;
    TProjectFile Project{DM, Prompts};

    explicit TProgram(int Megabytes) : Big(BigProject(Megabytes))
    {
        Project.DatabaseFolder = Big.Dir.path();
        Project.OpenConductorLibrary();
    }

    // One change: a matrix's description. The change is the data set's work, not the save's, and is
    // left out of the times.
    void ChangeOneMatrix()
    {
        const int n = ++Big.Changes;
        DM.nxTMatrices.MoveTo(n % Big.Matrices);
        DM.nxTMatrices.Edit();
        DM.nxTMatrices.SetValue("DESC", "changed " + std::to_string(n));
        DM.nxTMatrices.Post();
    }
};

void BM_OpenProjectAndReadOneMatrix(benchmark::State& State)
{
    TProgram program(static_cast<int>(State.range(0)));
    TDM& dm = program.DM;
    double peak = 0;
    for (auto _ : State) {
        const TPeakMemory memory;
        if (!program.Project.OpenProject(program.Big.File))
            State.SkipWithError("cannot open");
        dm.nxTMatrices.MoveTo(program.Big.Matrices / 2);
        TRecorderSetup setup{};
        TMatrixData matrix{};
        if (!dm.ReadMatrixData(dm.nxTMatrices, setup, matrix).Whole())
            State.SkipWithError("damaged");
        benchmark::DoNotOptimize(matrix.Counts[0][0]);
        peak = std::max(peak, memory.Megabytes());
        dm.CloseProjectTables();
    }
    State.counters["file_MB"] = program.Big.Megabytes();
    State.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OpenProjectAndReadOneMatrix)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(56)->Arg(113)->Arg(500);
BENCHMARK(BM_OpenProjectAndReadOneMatrix)->Unit(benchmark::kMillisecond)->Arg(PastTwoGibibytes)->Iterations(3);

void BM_SaveAfterOneChange(benchmark::State& State)
{
    TProgram program(static_cast<int>(State.range(0)));
    program.Project.OpenProject(program.Big.File);
    double peak = 0;
    for (auto _ : State) {
        State.PauseTiming();
        program.ChangeOneMatrix();
        // Measuring memory costs a heap trim and reads of the system's figures: outside the time,
        // which the bare commit is compared with.
        const TPeakMemory memory;
        State.ResumeTiming();
        if (!program.Project.SaveProject())
            State.SkipWithError("cannot save");
        State.PauseTiming();
        peak = std::max(peak, memory.Megabytes());
        State.ResumeTiming();
    }
    State.counters["file_MB"] = program.Big.Megabytes();
    State.counters["peak_MB"] = peak;
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(56)->Arg(113)->Arg(500);
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Arg(PastTwoGibibytes)->Iterations(10);

// What the user waits for after typing one change: the row posted (its table not read again) and saved.
void BM_EditAndSaveOneChange(benchmark::State& State)
{
    TProgram program(static_cast<int>(State.range(0)));
    program.Project.OpenProject(program.Big.File);
    for (auto _ : State) {
        program.ChangeOneMatrix();
        if (!program.Project.SaveProject())
            State.SkipWithError("cannot save");
    }
    State.counters["file_MB"] = program.Big.Megabytes();
}
BENCHMARK(BM_EditAndSaveOneChange)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(500);

// Posting one change alone: its cost does not grow with the project.
void BM_PostOneChange(benchmark::State& State)
{
    TProgram program(static_cast<int>(State.range(0)));
    program.Project.OpenProject(program.Big.File);
    for (auto _ : State)
        program.ChangeOneMatrix();
    State.counters["file_MB"] = program.Big.Megabytes();
}
BENCHMARK(BM_PostOneChange)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(500);

// The floor for a save: the same one-row change committed by SQLite alone, with the project's
// journal and full sync.
void BM_BareCommitOfOneChange(benchmark::State& State)
{
    TBigProject& big = BigProject(static_cast<int>(State.range(0)));
    TDatabase db(QFile::encodeName(big.File).toStdString(), false);
    for (auto _ : State) {
        const int n = ++big.Changes;
        db.Begin();
        db.Scalar("UPDATE matrices SET \"DESC\" = ? WHERE \"ID\" = ?",
                  {"bare " + std::to_string(n), std::int64_t{n % big.Matrices + 1}});
        db.Commit();
    }
    State.counters["file_MB"] = big.Megabytes();
}
BENCHMARK(BM_BareCommitOfOneChange)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(56)->Arg(113)->Arg(500);

// Save and the bare commit of one change each, taken in turns on two copies of the project, so that
// both meet the disk in the same mood: a shared disk's flushes vary tenfold from minute to minute,
// which separate runs cannot tell from the save's own cost. Time: the save's; bare_ms: the bare
// commit's median; ratio: the median of save over bare commit, pair by pair (goal: at most 1.5).
// A save flushes once more (its journal's removal with its folder, which makes it last) and opens
// the file afresh, reading its schema: on a medium whose flushes cost next to nothing (tmpfs) the
// ratio shows that fixed cost alone.
void BM_SaveBesideBareCommit(benchmark::State& State)
{
    TProgram program(static_cast<int>(State.range(0)));
    program.Project.OpenProject(program.Big.File);
    const QString copy = program.Big.Dir.filePath("bare.kd3");
    QFile::remove(copy);
    if (!QFile::copy(program.Big.File, copy))
        State.SkipWithError("cannot copy the project");
    TDatabase bare(QFile::encodeName(copy).toStdString(), false);
    std::vector<double> saves;
    std::vector<double> bares;
    const auto secondsOf = [](auto&& Work) {
        const auto start = std::chrono::steady_clock::now();
        Work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : State) {
        program.ChangeOneMatrix();
        const int n = program.Big.Changes;
        const auto save = [&] {
            if (!program.Project.SaveProject())
                State.SkipWithError("cannot save");
        };
        const auto commit = [&] {
            bare.Begin();
            bare.Scalar("UPDATE matrices SET \"DESC\" = ? WHERE \"ID\" = ?",
                        {"bare " + std::to_string(n), std::int64_t{n % program.Big.Matrices + 1}});
            bare.Commit();
        };
        // Turn about, so that neither always follows the other's flushes.
        if (n % 2 == 0) {
            saves.push_back(secondsOf(save));
            bares.push_back(secondsOf(commit));
        } else {
            bares.push_back(secondsOf(commit));
            saves.push_back(secondsOf(save));
        }
        State.SetIterationTime(saves.back());
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < saves.size(); ++i)
        ratios.push_back(saves[i] / bares[i]);
    const auto median = [](std::vector<double> Values) {
        if (Values.empty())
            return 0.0;
        std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
        return Values[Values.size() / 2];
    };
    State.counters["file_MB"] = program.Big.Megabytes();
    State.counters["bare_ms"] = median(bares) * 1000;
    State.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_SaveBesideBareCommit)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(5)->Arg(500);

// The floor for "Save as": the same file copied by the system's cp and flushed to the disk with sync.
void BM_CopyAndSyncOfTheFile(benchmark::State& State)
{
    TBigProject& big = BigProject(static_cast<int>(State.range(0)));
    const QString copy = big.Dir.filePath("cp.kd3");
    const std::string command = "cp '" + QFile::encodeName(big.File).toStdString() + "' '" +
                                QFile::encodeName(copy).toStdString() + "' && sync '" +
                                QFile::encodeName(copy).toStdString() + "'";
    for (auto _ : State) {
        State.PauseTiming();
        QFile::remove(copy);
        State.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            State.SkipWithError("cp failed");
    }
    State.counters["file_MB"] = big.Megabytes();
}
BENCHMARK(BM_CopyAndSyncOfTheFile)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(56)->Arg(500)->Arg(PastTwoGibibytes)->Iterations(3);

// The floor for opening: SQLite's quick check of the file, on a connection of its own.
void BM_QuickCheckOfTheFile(benchmark::State& State)
{
    TBigProject& big = BigProject(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TDatabase db(QFile::encodeName(big.File).toStdString(), TOpenMode::Inspect);
        if (db.QuickCheck() != "ok")
            State.SkipWithError("the project is damaged");
    }
    State.counters["file_MB"] = big.Megabytes();
}
BENCHMARK(BM_QuickCheckOfTheFile)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(56)->Arg(500)->Arg(PastTwoGibibytes)->Iterations(3);

// A new project never saved, filled with a recorder's rows as a read-out stores them: each row
// committed as it is posted (second argument 0) or all in one commit (1). Counters: file_MB, the
// project's size in memory; peak_MB, the growth of the resident set while writing; faults, the pages
// taken from the system while writing (steadier than the time on a busy machine).
void BM_WriteRowsIntoNewProject(benchmark::State& State)
{
    const QTemporaryDir dir;
    TDM dm(OrmalixVariant());
    TSilentPrompts prompts;
    TProjectFile project(dm, prompts);
    project.DatabaseFolder = dir.path();
    project.ProgramFileName = QStringLiteral("ORMALIX");
    project.OpenConductorLibrary();
    const int tenths = TenthsOfSize.at(static_cast<int>(State.range(0)));
    const bool oneCommit = State.range(1) != 0;
    double peak = 0;
    double megabytes = 0;
    long faults = 0;
    for (auto _ : State) {
        State.PauseTiming();
        if (!project.CreateProjectFile(project.ScratchPath()))
            State.SkipWithError("cannot create the project");
        const TPeakMemory memory;
        const long faultsBefore = MinorFaults();
        State.ResumeTiming();
        if (oneCommit)
            dm.ProjectDatabase()->Begin();
        AppendRecorderRows(dm, tenths);
        if (oneCommit)
            dm.ProjectDatabase()->Commit();
        State.PauseTiming();
        faults += MinorFaults() - faultsBefore;
        peak = std::max(peak, memory.Megabytes());
        megabytes = double(std::get<std::int64_t>(dm.ProjectDatabase()->Scalar("PRAGMA page_count")) *
                           std::get<std::int64_t>(dm.ProjectDatabase()->Scalar("PRAGMA page_size"))) /
                    (1024 * 1024);
        State.ResumeTiming();
    }
    State.counters["file_MB"] = megabytes;
    State.counters["peak_MB"] = peak;
    State.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteRowsIntoNewProject)->Unit(benchmark::kMillisecond)->ArgsProduct({{5, 56, 500}, {0, 1}});

// "Save as" after one change: the open project written whole from its working copy.
void BM_SaveProjectAs(benchmark::State& State)
{
    TProgram program(static_cast<int>(State.range(0)));
    program.Project.OpenProject(program.Big.File);
    program.Prompts.SaveAs = program.Big.Dir.filePath("copy.kd3");
    double peak = 0;
    for (auto _ : State) {
        State.PauseTiming();
        program.ChangeOneMatrix();
        State.ResumeTiming();
        const TPeakMemory memory;
        if (!program.Project.SaveProjectAs(false))
            State.SkipWithError("cannot save as");
        peak = std::max(peak, memory.Megabytes());
    }
    State.counters["file_MB"] = program.Big.Megabytes();
    State.counters["peak_MB"] = peak;
}
BENCHMARK(BM_SaveProjectAs)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(56)->Arg(500)->Arg(PastTwoGibibytes)->Iterations(3);

}  // namespace
