// Works on a project file as the program does (a working copy, saved into the file) until
// it is killed, telling its parent on stdout what it has done; or holds it open as another program.
//   crash_writer FILE hold    one unsaved batch, then "written" and wait to be killed
//   crash_writer FILE commit  batches 1, 2, ... each saved, then "committed N"
//   crash_writer FILE describe  "NAME|matrices|DESC" of the project and its first recorder, as opened
//   crash_writer FILE save-as TARGET NAME  another instance of the program: FILE opened, its project
//       named NAME with a batch, "ready"; at the next input line "Save as" TARGET, "saved" or
//       "refused: <message>"; at the next one another batch saved, told the same way, once saved as
//       TARGET ("skipped" else)
//   crash_writer FILE read-log  another program: FILE read in write-ahead-log mode and held open,
//       "holding", until its input ends
//   crash_writer FILE write  another program: a write transaction on FILE begun and its journal
//       written, "holding", held until its input ends and then rolled back
//   crash_writer FILE open-within MEGABYTES  the program with only MEGABYTES of address space more
//       than it has once started: FILE opened, "opened" or "refused: <message>"
//   crash_writer FILE open-with-threads N  the same with at most N processes and threads of the user
//   crash_writer FILE peak TARGET  FILE opened, a batch saved, saved as TARGET and reopened from
//       there: "peak <kilobytes>", the most memory the process held, or "refused: <message>"
// A batch is five stored matrices of one recorder and the project NAME "batch N".
#include "project/database/database_file_write.h"
#include "project/database/working_copy.h"
#include "project/dm.h"
#include "project/project_file.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void WriteBatch(TDM& DM, int Batch)
{
    TMatrixData matrix{};
    for (int i = 0; i < 5; ++i) {
        DM.nxTMatrices.Append();
        DM.nxTMatrices.Edit();
        DM.nxTMatrices.SetValue("DESC", "batch " + std::to_string(Batch));
        matrix.Counts[0][0] = static_cast<std::uint32_t>(Batch);
        DM.WriteMatrixData(DM.nxTMatrices, TRecorderSetup{}, matrix);
        DM.nxTMatrices.Post();
    }
    DM.nxTProjects.Edit();
    DM.nxTProjects.SetValue("NAME", "batch " + std::to_string(Batch));
    DM.nxTProjects.Post();
}

// Says what a command's last message was, on one line.
class TReportedPrompts : public TUserPrompts {
public:
    QString SaveAs, Last;

    void Message(const QString& Text) override { Last = Text; }
    void Information(const QString& Text, const QString&) override { Last = Text; }
    void Warning(const QString& Text, const QString&) override { Last = Text; }
    void Error(const QString& Text, const QString&) override { Last = Text; }
    TPromptAnswer Question(const QString&, bool, const QString&) override { return TPromptAnswer::Cancel; }
    QString OpenFileName(const TFileDialogOptions&) override { return {}; }
    QString SaveFileName(const TFileDialogOptions&) override { return SaveAs; }
    void Tell(bool Done)
    {
        std::printf("%s\n", Done ? "saved" : ("refused: " + Last.simplified()).toLocal8Bit().constData());
        Last.clear();
    }
};

void Named(TDM& DM, const std::string& Name, int Batch)
{
    WriteBatch(DM, Batch);
    DM.nxTProjects.Edit();
    DM.nxTProjects.SetValue("NAME", Name);
    DM.nxTProjects.Post();
}

// The program's data module and project life cycle with a settings folder of its own; "Save as"
// answered with SaveAs.
struct TInstance {
    QTemporaryDir Settings;
    TDM DM{OrmalixVariant()};
    TReportedPrompts Prompts;
    TProjectFile Project{DM, Prompts};

    explicit TInstance(const char* SaveAs = "")
    {
        Prompts.SaveAs = QString::fromLocal8Bit(SaveAs);
        Project.DatabaseFolder = Settings.path();
    }
};

int AnotherInstance(const char* File, const char* Target, const std::string& Name)
{
    TInstance instance(Target);
    TDM& dm = instance.DM;
    TReportedPrompts& prompts = instance.Prompts;
    TProjectFile& project = instance.Project;
    if (!project.OpenConductorLibrary() || !project.OpenProject(QString::fromLocal8Bit(File)))
        return 1;
    Named(dm, Name, 1);
    std::printf("ready\n");
    std::string line;
    if (!std::getline(std::cin, line))
        return 1;
    const bool savedAs = project.SaveProjectAs(true);
    prompts.Tell(savedAs);
    if (!std::getline(std::cin, line))
        return 1;
    if (!savedAs) {
        std::printf("skipped\n");
        return 0;
    }
    Named(dm, Name, 2);
    prompts.Tell(project.SaveProject());
    return 0;
}

int AnotherProgram(const char* File, const std::string& Mode)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    const char* sql = Mode == "read-log" ? "PRAGMA journal_mode=WAL; SELECT count(*) FROM project"
                                         : "BEGIN IMMEDIATE; UPDATE project SET NAME = 'being written'";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    std::printf("holding\n");
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

// The address space the process has mapped now.
rlim_t MappedNow()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Opens File as the program does, once Limit is set: "opened" or "refused: <message>".
int OpenUnder(const char* File, const std::function<bool()>& Limit)
{
    TInstance instance;
    TProjectFile& project = instance.Project;
    if (!project.OpenConductorLibrary() || !Limit())
        return 1;
    const QString file = QString::fromLocal8Bit(File);
    if (project.OpenProject(file))
        std::printf("opened\n");
    else
        std::printf("refused: %s\n", project.CannotOpenMessage(file).simplified().toLocal8Bit().constData());
    return 0;
}

int OpenWithin(const char* File, const char* Megabytes)
{
    return OpenUnder(File, [&] {
        const rlim_t bytes = MappedNow() + (static_cast<rlim_t>(std::stoll(Megabytes)) << 20);
        const rlimit limit{bytes, bytes};
        return setrlimit(RLIMIT_AS, &limit) == 0;
    });
}

int OpenWithThreads(const char* File, const char* Count)
{
    return OpenUnder(File, [&] {
        const auto count = static_cast<rlim_t>(std::stoll(Count));
        const rlimit limit{count, count};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0)
            return false;
        // The limit never holds for root: the program goes on as an ordinary user, all its ids given up.
        return geteuid() != 0 || (setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0);
    });
}

int PeakMemory(const char* File, const char* Target)
{
    TInstance instance(Target);
    TDM& dm = instance.DM;
    TReportedPrompts& prompts = instance.Prompts;
    TProjectFile& project = instance.Project;
    const QString file = QString::fromLocal8Bit(File);
    if (!project.OpenConductorLibrary())
        return 1;
    bool done = project.OpenProject(file);
    if (done) {
        dm.nxTDevices.First();
        WriteBatch(dm, 1);
        done = project.SaveProject();
    }
    if (done) {
        WriteBatch(dm, 2);
        done = project.SaveProjectAs(true) && project.OpenProject(prompts.SaveAs);
    }
    if (!done) {
        std::printf("refused: %s %s\n", project.CannotOpenMessage(file).simplified().toLocal8Bit().constData(),
                    prompts.Last.simplified().toLocal8Bit().constData());
        return 0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak %ld\n", usage.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string mode = argv[2];
    if (mode == "save-as" && argc == 5)
        return AnotherInstance(argv[1], argv[3], argv[4]);
    if (mode == "read-log" || mode == "write")
        return AnotherProgram(argv[1], mode);
    if (mode == "open-within" && argc == 4)
        return OpenWithin(argv[1], argv[3]);
    if (mode == "open-with-threads" && argc == 4)
        return OpenWithThreads(argv[1], argv[3]);
    if (mode == "peak" && argc == 4)
        return PeakMemory(argv[1], argv[3]);
    if (argc != 3)
        return 2;
    TDM dm(OrmalixVariant());
    std::string version;
    std::shared_ptr<TDatabase> workingCopy;
    {
        const int held = ::open(argv[1], O_RDONLY | O_CLOEXEC);
        {
            TDatabase file(argv[1], TOpenMode::Inspect);
            const TReadLock lock(file);
            version = ContentVersion(file);
            workingCopy = MakeWorkingCopy(file, held);
        }
        ::close(held);
    }
    dm.OpenProjectTables(workingCopy, "P");
    dm.nxTDevices.First();
    if (mode == "describe") {
        std::printf("%s|%lld|%s\n", dm.nxTProjects.AsString("NAME").c_str(),
                    static_cast<long long>(std::get<std::int64_t>(workingCopy->Scalar("SELECT count(*) FROM matrices"))),
                    dm.nxTDevices.AsString("DESC").c_str());
        return 0;
    }
    int batch = std::stoi(dm.nxTProjects.AsString("NAME").substr(6));
    if (mode == "hold") {
        WriteBatch(dm, batch + 1);
        std::printf("written\n");
        for (;;)
            pause();
    }
    for (;;) {
        WriteBatch(dm, ++batch);
        SaveChangesInto(argv[1], version, dm.EditChanges(), *dm.ProjectDatabase());
        dm.TakeEditsAsSaved();
        std::printf("committed %d\n", batch);
    }
}
