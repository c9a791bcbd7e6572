#include "project_file_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <deque>
#include <functional>

TEST_F(LifeCycle, ChangesAreDiscardedSavedOrCarriedIntoANewFile)
{
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        std::int64_t MatricesInA;
        std::int64_t MatricesInB;  // -1: no file B
        const char* OpenFile;
        std::int64_t Conductors;
    };
    const TCase cases[] = {
        {"discard", [&] { Project.DiscardChanges(); }, 2, -1, "A.kd3", 1},
        {"save", [&] { Project.SaveProject(); }, 4, -1, "A.kd3", 1},
        {"save as and reopen",
         [&] {
             Prompts.Files = {Doc("B.kd3")};
             EXPECT_TRUE(Project.SaveProjectAs(true));
         },
         2, 4, "B.kd3", 1},
        {"save as without reopening",
         [&] {
             Prompts.Files = {Doc("B.kd3")};
             EXPECT_TRUE(Project.SaveProjectAs(false));
         },
         2, 4, "A.kd3", 1},
        {"open answering Yes",
         [&] {
             Prompts.Answers = {TPromptAnswer::Yes};
             Prompts.Files = {Doc("A.kd3")};
             Project.FileOpenClick();
         },
         4, -1, "A.kd3", 1},
        {"open answering No",
         [&] {
             Prompts.Answers = {TPromptAnswer::No};
             Prompts.Files = {Doc("A.kd3")};
             Project.FileOpenClick();
         },
         2, -1, "A.kd3", 1},
        {"open answering Cancel",
         [&] {
             Prompts.Answers = {TPromptAnswer::Cancel};
             Project.FileOpenClick();
             EXPECT_TRUE(DM.HasUnsavedChanges());
             Project.SaveProject();
         },
         4, -1, "A.kd3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
        QFile::remove(Doc("A.kd3"));
        QFile::remove(Doc("B.kd3"));
        DM.nxTConductors.First();
        while (!DM.nxTConductors.IsEmpty())
            DM.nxTConductors.Delete();
        MakeSavedProject();

        // Changes under both recorders, the second one current, and a library edit meanwhile.
        AddMatrix("1");
        AddMatrix("2");
        AddConductor("ACSR");
        ASSERT_TRUE(DM.HasUnsavedChanges());
        c.Act();
        Prompts.Answers.clear();

        EXPECT_EQ(Project.OpenFileName(), Doc(c.OpenFile));
        EXPECT_EQ(Project.Caption(), "ORMALIX - " + QDir::toNativeSeparators(Doc(c.OpenFile)));
        EXPECT_FALSE(DM.HasUnsavedChanges());
        EXPECT_EQ(OpenMatrices(), c.OpenFile == std::string("B.kd3") ? c.MatricesInB : c.MatricesInA);
        EXPECT_EQ(DM.nxTConductors.RecordCount(), c.Conductors);
        EXPECT_EQ(RowsInFile(Doc("A.kd3"), "matrices"), c.MatricesInA);
        EXPECT_EQ(QFileInfo::exists(Doc("B.kd3")), c.MatricesInB >= 0);
        if (c.MatricesInB >= 0) {
            EXPECT_EQ(RowsInFile(Doc("B.kd3"), "matrices"), c.MatricesInB);
            EXPECT_EQ(RowsInFile(Doc("B.kd3"), "devices"), 2);
            EXPECT_EQ(RowsInFile(Doc("B.kd3"), "project"), 1);
            EXPECT_FALSE(QFileInfo::exists(Doc("B.kd3.part")));
        }
        EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
        Prompts.Shown.clear();
    }
}

TEST_F(LifeCycle, SaveAsKeepsIdsBlobsAndTheCopyContinuesNumbering)
{
    MakeSavedProject();
    DM.nxTDevices.Locate("SERIALNO", std::string("1"));
    DM.nxTMatrices.Last();
    const std::int64_t id = DM.nxTMatrices.CurrentId();
    const TBytes blob = StoredData(DM.nxTMatrices);
    DM.nxTMatrices.Delete();  // the highest ID is gone, uncommitted
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    EXPECT_EQ(RowsInFile(Doc("B.kd3"), "matrices"), 1);
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "matrices"), 2);
    DM.nxTDevices.Locate("SERIALNO", std::string("2"));
    EXPECT_TRUE(DM.nxTMatrices.Locate("ID", std::int64_t{2}));
    EXPECT_EQ(StoredData(DM.nxTMatrices), blob);
    AddMatrix("2");
    EXPECT_GT(DM.nxTMatrices.CurrentId(), std::max<std::int64_t>(id, 2));
}

TEST_F(LifeCycle, ScratchProject)
{
    EXPECT_TRUE(Project.IsScratchProject());
    EXPECT_EQ(Project.Caption(), "ORMALIX");
    EXPECT_EQ(DM.nxTProjects.RecordCount(), 1);
    EXPECT_FALSE(DM.HasUnsavedChanges());
    EXPECT_FALSE(QFileInfo::exists(Project.ScratchPath() + ".kd3"));

    // Save asks for a file name; cancelling keeps the changes.
    AddMatrix("1");
    Prompts.Files = {QString()};
    Project.FileSaveClick();
    EXPECT_TRUE(DM.HasUnsavedChanges());
    EXPECT_EQ(OpenMatrices(), 1);
    EXPECT_EQ(Prompts.LastDialog.Title, "Save as");
    EXPECT_EQ(Prompts.LastDialog.Folder, Docs);
    EXPECT_EQ(Prompts.LastDialog.FileName, "");

    // Leaving it: Yes asks for a name; a cancelled dialog asks again; Cancel stops.
    Prompts.Answers = {TPromptAnswer::Yes, TPromptAnswer::Cancel};
    Prompts.Files = {QString()};
    EXPECT_FALSE(Project.Settle());
    EXPECT_EQ(Prompts.Questions, 2);
    EXPECT_TRUE(DM.HasUnsavedChanges());

    // New with No: a fresh empty scratch project.
    Prompts.Answers = {TPromptAnswer::No};
    Project.FileNewClick();
    EXPECT_EQ(ChartsClosed, 1);
    EXPECT_TRUE(Project.IsScratchProject());
    EXPECT_EQ(DM.nxTProjects.RecordCount(), 1);
    EXPECT_TRUE(DM.nxTDevices.IsEmpty());
    EXPECT_FALSE(DM.HasUnsavedChanges());
    EXPECT_TRUE(Prompts.Shown.isEmpty());
}

TEST_F(LifeCycle, WhatIsNotAProjectIsRefusedAndTheOpenProjectStays)
{
    MakeSavedProject();
    AddMatrix("1");  // uncommitted: survives a refused drop untouched
    QFile text(Doc("notes.kd3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("line 1\nline 2\n");
    text.close();
    {
        TDatabase other(QFile::encodeName(Doc("other.kd3")).toStdString(), true);
        other.Exec("CREATE TABLE t (x)");
        TDatabase ql2(QFile::encodeName(Doc("bundle.kd3")).toStdString(), true);
        CreateProjectTables(ql2, OrmalixQL2Variant());
    }
    // A dropped file that is not a project is of an invalid format; one that is not there is not.
    const QString invalid = "Invalid file format:\r", cannotOpen = "Cannot open database:\r";
    const std::vector<std::tuple<const char*, QString, QString>> cases = {
        {"notes.kd3", invalid, "It is not a project file of ORMALIX."},
        {"other.kd3", invalid, "It is not a project file of ORMALIX."},
        {"bundle.kd3", invalid, "It is not a project file of ORMALIX."},
        {"missing.kd3", cannotOpen, "The file was not found."},
    };
    for (const auto& [name, dropHeading, why] : cases) {
        SCOPED_TRACE(name);
        const QString file = Doc(name);
        Prompts.Shown.clear();
        Project.HandleDropFiles({file});
        EXPECT_EQ(Prompts.Shown, QStringList{"Warning||" + dropHeading + file + "\r\r" + why});
        EXPECT_EQ(Prompts.Questions, 0);
        EXPECT_TRUE(DM.HasUnsavedChanges());

        Prompts.Shown.clear();
        Prompts.Answers = {TPromptAnswer::Yes};
        Prompts.Files = {file};
        Project.FileOpenClick();
        EXPECT_EQ(Prompts.Shown, QStringList{"Warning||Cannot open database:\r" + file + "\r\r" + why});
        EXPECT_TRUE(Project.AllTablesOpen());
        EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
        EXPECT_EQ(Project.Caption(), "ORMALIX - " + QDir::toNativeSeparators(Doc("A.kd3")));
        AddMatrix("2");
        Prompts.Questions = 0;
    }
    QFile check(Doc("notes.kd3"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("line 1\nline 2\n"));
}

TEST_F(LifeCycle, DroppedFilesAndRecentFiles)
{
    MakeSavedProject();
    Prompts.Files = {Doc("B.kd3")};
    ASSERT_TRUE(Project.SaveProjectAs(true));
    const QStringList recent = Project.RecentFiles.Items();
    EXPECT_EQ(recent, (QStringList{Doc("B.kd3"), Doc("A.kd3")}));

    Project.HandleDropFiles({Doc("A.kd3"), Doc("B.kd3")});
    EXPECT_EQ(Prompts.Shown, QStringList{"Message||You can drop only one project file at a time!"});
    EXPECT_EQ(Project.OpenFileName(), Doc("B.kd3"));

    Prompts.Shown.clear();
    Project.HandleDropFiles({Doc("A.kd3")});
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    EXPECT_EQ(ChartsClosed, 0);
    EXPECT_EQ(Project.RecentFiles.Items(), recent);

    // A recent entry whose file is gone: the message, nothing else, and the entry stays.
    QFile::remove(Doc("B.kd3"));
    Project.MRUListItemClick(Doc("B.kd3"));
    EXPECT_EQ(Prompts.Shown, QStringList{"Error|Open|" + Doc("B.kd3") + "\n\rFile not found."});
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    EXPECT_EQ(Project.RecentFiles.Items(), recent);

    TRecentFiles list;
    for (const char* f : {"1", "2", "3", "4", "5", "6", "3"})
        list.Add(f);
    EXPECT_EQ(list.Items(), (QStringList{"3", "6", "5", "4", "2"}));
}

// A dropped path is taken whole, however long: a file named by its first part is another project.
TEST_F(LifeCycle, ALongDroppedPathOpensThatProjectAndNotANamesakeOfItsBeginning)
{
    MakeSavedProject();
    const QString folder = Doc(QString(120, 'f'));
    const QString inner = folder + "/" + QString(200, 'p');
    ASSERT_TRUE(QDir().mkpath(inner));
    const QString dropped = inner + "/A.kd3";
    ASSERT_GT(dropped.size(), 260);
    ASSERT_TRUE(QFile::copy(Doc("A.kd3"), dropped));
    // The namesake: a project with other content where the path's first 260 characters lead.
    const QString namesake = dropped.left(260);
    ASSERT_LT(folder.size() + 1, namesake.size());
    ASSERT_LT(namesake.size(), inner.size());
    Prompts.Files = {namesake};
    SetProjectName("namesake");
    ASSERT_TRUE(Project.SaveProjectAs(true));
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));

    Project.HandleDropFiles({dropped});
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Project.OpenFileName().toStdString(), dropped.toStdString());
    EXPECT_EQ(DM.nxTProjects.AsString("NAME"), "New project");
    EXPECT_EQ(OpenMatrices(), 2);

    // Without the namesake, the long path is still found.
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    ASSERT_TRUE(QFile::remove(namesake));
    Project.HandleDropFiles({dropped});
    EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
    EXPECT_EQ(Project.OpenFileName().toStdString(), dropped.toStdString());
}

// The start-up, the settings and the recent files name a project without its extension; a file
// saved with the extension in capitals is still found.
TEST_F(LifeCycle, ProjectNamedWithoutExtensionOpensWhateverCaseItsExtensionHas)
{
    MakeSavedProject();
    for (const char* name : {"Upper.KD3", "Mixed.Kd3"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::copy(Doc("A.kd3"), Doc(name)));
        const QString withoutExtension = Doc(QString::fromLatin1(name).chopped(4));
        ASSERT_TRUE(Project.OpenProject(withoutExtension));
        EXPECT_EQ(Project.OpenFileName(), Doc(name));
        EXPECT_EQ(OpenMatrices(), 2);
    }
    EXPECT_FALSE(Project.OpenProject(Doc("upper")));  // the name itself keeps its case
    EXPECT_TRUE(Prompts.Shown.isEmpty());
}

TEST_F(LifeCycle, SaveAsOntoTheOpenFileUnderAnotherSpellingSavesInPlace)
{
    MakeSavedProject();
    ASSERT_TRUE(QFile::link(Doc("A.kd3"), Doc("link.kd3")));
    QDir().mkpath(Doc("sub"));
    const QString spellings[] = {Doc("A.kd3"), Doc("link.kd3"), Doc("sub/../A.kd3")};
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        AddMatrix("1");
        Prompts.Files = {spelling};
        EXPECT_FALSE(Project.SaveProjectAs(true));
        EXPECT_FALSE(DM.HasUnsavedChanges());
        EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
        EXPECT_TRUE(QFileInfo(Doc("link.kd3")).isSymLink());
    }
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "matrices"), 5);
    EXPECT_TRUE(Prompts.Shown.isEmpty());
}

TEST_F(LifeCycle, AFailedSaveIsReportedAndLosesNothing)
{
    MakeSavedProject();
    AddMatrix("1");

    // Save as into a folder that does not exist: reported, no file left, changes kept.
    const QString nowhere = Doc("no/such/folder/C.kd3");
    Prompts.Files = {nowhere};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 1);
    EXPECT_TRUE(Prompts.Shown[0].startsWith("Error||Cannot create database:\r" + nowhere));
    EXPECT_FALSE(QFileInfo::exists(nowhere + ".part"));
    EXPECT_TRUE(DM.HasUnsavedChanges());
    EXPECT_EQ(OpenMatrices(), 3);

    // The save writes into the file: another process in the middle of reading it holds the commit
    // up; when it does not finish in time the save fails without a loss, and succeeds once it has.
    Prompts.Shown.clear();
    Project.LockWait = std::chrono::milliseconds(50);
    {
        TDatabase reader(QFile::encodeName(Doc("A.kd3")).toStdString(), false);
        reader.Exec("BEGIN");
        EXPECT_EQ(reader.Scalar("SELECT COUNT(*) FROM matrices"), TValue{std::int64_t{2}});
        EXPECT_FALSE(Project.SaveProject());
        ASSERT_EQ(Prompts.Shown.size(), 1);
        EXPECT_TRUE(Prompts.Shown[0].contains("The file is in use by another program")) << Prompts.Shown[0].toStdString();
        EXPECT_TRUE(Prompts.Shown[0].contains("Nothing was lost"));
        EXPECT_TRUE(DM.HasUnsavedChanges());
        EXPECT_EQ(reader.Scalar("SELECT COUNT(*) FROM matrices"), TValue{std::int64_t{2}});
        reader.Exec("COMMIT");
    }
    Prompts.Shown.clear();
    EXPECT_TRUE(Project.SaveProject());
    EXPECT_TRUE(Prompts.Shown.isEmpty());
    EXPECT_FALSE(DM.HasUnsavedChanges());
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "matrices"), 3);
}

TEST_F(LifeCycle, TheSecondProgramHasNoLibraryAndItsOwnExtension)
{
    TDM dm(OrmalixQL2Variant());
    TScriptedPrompts prompts;
    TProjectFile project(dm, prompts);
    project.DatabaseFolder = Settings + "2";
    project.DocumentsFolder = Docs;
    QDir().mkpath(project.DatabaseFolder);
    EXPECT_TRUE(project.OpenConductorLibrary());
    ASSERT_TRUE(project.CreateProjectFile(project.ScratchPath()));
    EXPECT_EQ(project.ScratchPath(), QDir(project.DatabaseFolder).filePath("<ORMALIX_QL2>"));
    EXPECT_TRUE(project.AllTablesOpen());
    AddDevice(dm, "QL1");
    prompts.Files = {Doc("Q")};
    ASSERT_TRUE(project.SaveProjectAs(true));
    EXPECT_EQ(prompts.LastDialog.DefaultSuffix, "ql2");
    EXPECT_EQ(prompts.LastDialog.Filter, "ORMALIX data file (*.ql2)");
    // The dialog supplies the suffix in the program; here the bare name is the file.
    EXPECT_EQ(project.Caption(), "ORMALIX-QL2 - " + QDir::toNativeSeparators(Doc("Q")));
    EXPECT_FALSE(dm.LibraryOpen());
    EXPECT_TRUE(QDir(project.DatabaseFolder).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(project.IsProjectFile(Doc("A.kd3")));
}

TEST_F(LifeCycle, CreatingOverAnExistingProjectLeavesAnEmptyOne)
{
    MakeSavedProject();
    ASSERT_TRUE(Project.CreateProjectFile(Doc("A")));
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "project"), 1);
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "devices"), 0);
    EXPECT_EQ(RowsInFile(Doc("A.kd3"), "matrices"), 0);
    EXPECT_FALSE(DM.HasUnsavedChanges());
    // The scratch project went with the engine restart of the opening.
    EXPECT_FALSE(Project.OpenProject(Project.ScratchPath()));
}

TEST_F(LifeCycle, TheLastAddressableRowIdIsStoredAndTheNextInsertRefusedBeforeAnythingIsStored)
{
    MakeSavedProject();
    DM.ProjectDatabase()->Exec("UPDATE sqlite_sequence SET seq = 4294967294 WHERE name = 'matrices'");
    AddMatrix("1");
    EXPECT_EQ(DM.nxTMatrices.CurrentId(), 4294967295);
    try {
        AddMatrix("1");
        ADD_FAILURE() << "an ID beyond 32 bits was given";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "The row IDs of A:devices:matrices have reached 4294967295, the most this program can "
                               "address: no row can be added.");
    }
    EXPECT_EQ(OpenMatrices(), 3);
    ASSERT_TRUE(Project.SaveProject());
    ASSERT_TRUE(Project.OpenProject(Doc("A.kd3")));
    EXPECT_EQ(OpenMatrices(), 3);
}

// A dropped folder is no file, also beside a project of its name; the start-up and the recent files
// name that project without its extension and still find it.
TEST_F(LifeCycle, ADroppedFolderIsRefusedAsNoFileAndNeverOpensItsNamesake)
{
    MakeSavedProject();
    ASSERT_TRUE(QDir().mkpath(Doc("A")));
    ASSERT_TRUE(QDir().mkpath(Doc("lone")));
    ASSERT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    for (const QString& folder : {Doc("A"), Doc("A") + "/", Doc("lone"), Doc("lone") + "/"}) {
        SCOPED_TRACE(folder.toStdString());
        Prompts.Shown.clear();
        Project.HandleDropFiles({folder});
        EXPECT_EQ(Prompts.Shown, QStringList{"Warning||Invalid file format:\r" + folder + "\r\rIt is not a file."});
        EXPECT_TRUE(Project.IsScratchProject());
    }

    // Named as a folder, it is one; named as a project, the project opens.
    EXPECT_FALSE(Project.OpenProject(Doc("A") + "/"));
    EXPECT_EQ(Project.CannotOpenMessage(Doc("A") + "/"), "Cannot open database:\r" + Doc("A") + "/\r\rIt is not a file.");
    ASSERT_TRUE(Project.OpenProject(Doc("A")));
    EXPECT_EQ(Project.OpenFileName(), Doc("A.kd3"));
}

// A file's name in a box is escaped and cut as a value is: a direction override would turn the name
// around, and 6,000 characters would run off the box. The settings, the command line, a drop, the
// recent files and the file dialogs all hand over names like this one.
TEST_F(LifeCycle, FileNamesAreShownEscapedAndCutInEveryBox)
{
    const QString override(QChar(0x202E));
    const QString hostile = Doc(QString(6000, 'n') + override + "3dk.txt.kd3");
    Prompts.Shown.clear();
    ASSERT_FALSE(Project.OpenProject(hostile));
    QStringList boxes{Project.CannotOpenMessage(hostile)};
    Project.MRUListItemClick(hostile);
    Project.HandleDropFiles({hostile});
    AddMatrix("1");
    Prompts.Files = {hostile};
    EXPECT_FALSE(Project.SaveProjectAs(true));
    ASSERT_EQ(Prompts.Shown.size(), 3) << Prompts.Shown.join("\n").left(2000).toStdString();
    boxes << Prompts.Shown;
    for (const QString& box : boxes) {
        SCOPED_TRACE(box.left(300).toStdString());
        EXPECT_FALSE(box.contains(override));
        EXPECT_TRUE(box.contains("...nnn"));
        EXPECT_TRUE(box.contains("\\xE2\\x80\\xAE3dk.txt.kd3"));
        for (const QString& line : box.split(QRegularExpression("[\r\n]")))
            EXPECT_LT(line.size(), 400);
    }

    // The window's title names the open project the same way.
    const QString reversed = Doc("p" + override + "3dk.txt.kd3");
    Prompts.Shown.clear();
    Prompts.Files = {reversed};
    ASSERT_TRUE(Project.SaveProjectAs(true)) << Prompts.Shown.join("\n").toStdString();
    EXPECT_FALSE(Project.Caption().contains(override));
    EXPECT_TRUE(Project.Caption().endsWith("/p\\xE2\\x80\\xAE3dk.txt.kd3")) << Project.Caption().toStdString();
}
