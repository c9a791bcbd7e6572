// Works on a project file as the program does (a working copy in memory, saved into the file) until
// it is killed, telling its parent on stdout what it has done.
//   crash_writer FILE hold    one unsaved batch, then "written" and wait to be killed
//   crash_writer FILE commit  batches 1, 2, ... each saved, then "committed N"
//   crash_writer FILE describe  "NAME|matrices|DESC" of the project and its first recorder, as opened
// A batch is five stored matrices of one recorder and the project NAME "batch N".
#include "project/database/database_file_write.h"
#include "project/dm.h"

#include <cstdio>
#include <string>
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TDM dm(OrmalixVariant());
    std::string version;
    std::shared_ptr<TDatabase> workingCopy;
    {
        TDatabase file(argv[1], TOpenMode::Inspect);
        const TReadLock lock(file);
        version = ContentVersion(file);
        workingCopy = file.MemoryCopy();
    }
    dm.OpenProjectTables(workingCopy, "P");
    dm.nxTDevices.First();
    const std::string mode = argv[2];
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
