#include "project/project_file.h"

#include "project/database_file_write.h"
#include "project/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

std::string FileSystemName(const QString& Path)
{
    return QFile::encodeName(Path).toStdString();
}

QString FromFileSystem(const std::string& Text)
{
    return QString::fromLocal8Bit(Text.c_str());
}

// Said with every failed save: the open project is a working copy that a failed write leaves alone.
QString NothingLost()
{
    return QStringLiteral("\r\rNothing was lost: every change is still in the open project. Free some space or make "
                          "the file writable and save again, save the project under another name (\"Save as\"), "
                          "or discard the changes.");
}

}  // namespace

void TRecentFiles::Add(const QString& File)
{
    List.removeAll(File);
    List.prepend(File);
    while (List.size() > MaxCount)
        List.removeLast();
}

void TRecentFiles::SetItems(const QStringList& Items)
{
    List.clear();
    for (const QString& item : Items)
        if (!item.isEmpty() && !List.contains(item) && List.size() < MaxCount)
            List.append(item);
}

TProjectFile::TProjectFile(TDM& DM, TUserPrompts& Prompts, QObject* Parent)
    : QObject(Parent), DM(DM), Prompts(Prompts)
{
    ProgramFileName = QString::fromStdString(DM.Variant().ProgramName);
    ApplicationTitle = QString::fromStdString(DM.Variant().Title);
}

QString TProjectFile::Extension() const
{
    return QString::fromStdString(DM.Variant().DataFileExtension);
}

QString TProjectFile::DialogFilter() const
{
    return QStringLiteral("ORMALIX data file (*.%1)").arg(Extension());
}

QString TProjectFile::ScratchPath() const
{
    return QDir(DatabaseFolder).filePath(QLatin1Char('<') + ProgramFileName + QLatin1Char('>'));
}

QString TProjectFile::ResolveFile(const QString& Path) const
{
    const QString suffix = QLatin1Char('.') + Extension();
    if (Path.endsWith(suffix, Qt::CaseInsensitive) || QFileInfo(Path).isFile())
        return Path;
    const QFileInfo wanted(Path + suffix);
    if (wanted.exists())
        return wanted.filePath();
    // The file system tells letter cases apart: the project "Name" may lie in "Name.KD3".
    const QString base = wanted.fileName().chopped(suffix.size());
    for (const QString& name : wanted.dir().entryList(QDir::Files | QDir::Hidden))
        if (name.size() == wanted.fileName().size() && name.startsWith(base) && name.endsWith(suffix, Qt::CaseInsensitive))
            return wanted.dir().filePath(name);
    return wanted.filePath();
}

QString TProjectFile::ProjectNameOf(const QString& Path) const
{
    const QString name = QFileInfo(Path).fileName();
    const QString suffix = QLatin1Char('.') + Extension();
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return name.left(name.size() - suffix.size());
    return QFileInfo(Path).completeBaseName();
}

bool TProjectFile::OpenConductorLibrary()
{
    if (!DM.HasLibrary())
        return true;
    try {
        DM.OpenLibraryTables(FileSystemName(DatabaseFolder));
        return true;
    } catch (const EDatabaseError&) {
        DM.CloseLibraryTables();
        return false;
    }
}

bool TProjectFile::CreateProjectFile(const QString& Path)
{
    const QString name = ProjectNameOf(Path);
    const bool scratch = name == QLatin1Char('<') + ProgramFileName + QLatin1Char('>');
    DM.CloseProjectTables();
    ScratchOpen = false;
    OpenFile.clear();
    try {
        if (scratch) {
            auto db = std::make_shared<TDatabase>(":memory:", true);
            CreateProjectTables(*db, DM.Variant());
            ScratchDb = db;
        } else {
            WriteDatabaseFile(FileSystemName(ResolveFile(Path)),
                              [this](TDatabase& Db) { CreateProjectTables(Db, DM.Variant()); });
        }
    } catch (const EDatabaseError&) {
        UpdateCaption();
        return false;
    }
    if (!OpenProject(Path))
        return false;
    try {
        DM.nxTProjects.Append();
    } catch (const EDatabaseError&) {
        return false;
    }
    return SaveProject();
}

bool TProjectFile::IsProjectFile(const QString& Path) const
{
    QString problem;
    return CheckedProjectFile(ResolveFile(Path), problem) != nullptr;
}

std::unique_ptr<TDatabase> TProjectFile::CheckedProjectFile(const QString& File, QString& Problem) const
{
    Problem.clear();
    if (!QFileInfo(File).isFile())
        return nullptr;
    try {
        auto db = std::make_unique<TDatabase>(FileSystemName(File), false);
        const bool ours = IsProjectDatabase(*db, DM.Variant());
        // A damaged project shows as one by its mark even when its tables cannot be read any more.
        if (!ours && db->Scalar("PRAGMA application_id") != TValue{std::int64_t{ProjectFileMark(DM.Variant())}})
            return nullptr;
        const std::string check = db->QuickCheck();
        if (check != "ok") {
            Problem = QStringLiteral("The file is damaged (") + FromFileSystem(check) +
                      QStringLiteral("). It was not opened, so nothing can be stored into it.");
            return nullptr;
        }
        return ours ? std::move(db) : nullptr;
    } catch (const EDatabaseError&) {
        return nullptr;
    }
}

QString TProjectFile::CannotOpenMessage(const QString& File) const
{
    QString text = QStringLiteral("Cannot open database:\r") + File;
    if (!OpenProblem.isEmpty())
        text += QStringLiteral("\r\r") + OpenProblem;
    return text;
}

bool TProjectFile::OpenProject(const QString& Path, const std::function<void()>& BeforeSwitch)
{
    OpenProblem.clear();
    const QString name = ProjectNameOf(Path);
    if (name == QLatin1Char('<') + ProgramFileName + QLatin1Char('>')) {
        // The scratch project lives only as long as no other project has been opened.
        if (!ScratchDb)
            return false;
        DM.CloseProjectTables();
        DM.OpenProjectTables(ScratchDb, FileSystemName(QFileInfo(Path).path()), name.toStdString());
        ScratchOpen = true;
        OpenFile.clear();
        UpdateCaption();
        return AllTablesOpen();
    }

    // The session works on a copy in memory: the file is only ever replaced whole by a save, so a
    // failed save or a crash leaves it as last saved.
    const QString file = ResolveFile(Path);
    std::shared_ptr<TDatabase> db;
    try {
        const std::unique_ptr<TDatabase> disk = CheckedProjectFile(file, OpenProblem);
        if (!disk)
            return false;
        db = std::make_shared<TDatabase>(":memory:", true);
        disk->CopyInto(*db);
    } catch (const EDatabaseError& e) {
        OpenProblem = QString::fromLocal8Bit(e.what());
        return false;
    }

    if (BeforeSwitch)
        BeforeSwitch();
    DM.CloseProjectTables();
    ScratchDb.reset();
    ScratchOpen = false;
    OpenFile.clear();
    if (!DM.LibraryOpen() && !OpenConductorLibrary()) {
        UpdateCaption();
        return false;
    }
    try {
        DM.OpenProjectTables(db, FileSystemName(QFileInfo(file).path()), name.toStdString());
        OpenFile = file;
        OpenFileStamp = FileStamp(FileSystemName(file));
        DM.SetProjectNotWritable(WhyNotWritable(FileSystemName(file)));
    } catch (const EDatabaseError&) {
        DM.CloseProjectTables();
    }
    UpdateCaption();
    if (!AllTablesOpen())
        return false;
    if (!DM.ProjectNotWritable().empty())
        Prompts.Warning(QStringLiteral("This project cannot be saved:\r") + FromFileSystem(DM.ProjectNotWritable()) +
                        QStringLiteral(".\r\rRecorder downloads are refused while it is open. To keep changes, save "
                                       "the project under another name (\"Save as\")."));
    return true;
}

bool TProjectFile::IsScratchProject() const
{
    return ScratchOpen && DM.ProjectOpen();
}

bool TProjectFile::AllTablesOpen() const
{
    if (!DM.ProjectOpen())
        return false;
    TDM& dm = DM;
    for (TDataSet* table : dm.ProjectTables())
        if (!table->Active())
            return false;
    if (dm.HasLibrary())
        for (const TDataSet* table : {&dm.nxTConductors, &dm.nxTCondLayers, &dm.nxTMaterial})
            if (!table->Active())
                return false;
    return true;
}

int TProjectFile::AskSaveChanges()
{
    if (!AllTablesOpen() || !DM.InTransaction())
        return 0;
    switch (Prompts.Question(QStringLiteral("Save changes?"), true)) {
    case TPromptAnswer::Yes: return 1;
    case TPromptAnswer::No: return 2;
    default: return -1;
    }
}

bool TProjectFile::PostPendingEdits()
{
    try {
        for (TDataSet* table : DM.PostOrder())
            table->CheckBrowseMode();
        return true;
    } catch (const EDatabaseError& e) {
        Prompts.Error(QStringLiteral("Cannot save database:\r") + OpenFile + QStringLiteral("\r\r") +
                      QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool TProjectFile::SaveProject()
{
    if (!DM.InTransaction())
        return true;
    if (!PostPendingEdits())
        return false;
    try {
        // The file gets the session's changes first; only then does the working copy take them as saved.
        if (!OpenFile.isEmpty()) {
            // Another program (or another copy of this one) saved the file meanwhile: keep its work.
            const std::string stamp = FileStamp(FileSystemName(OpenFile));
            if (!stamp.empty() && stamp != OpenFileStamp)
                throw EDatabaseError("The file was changed by another program since it was opened; saving would "
                                     "overwrite those changes");
            WriteCopy(OpenFile);
            OpenFileStamp = FileStamp(FileSystemName(OpenFile));
        }
        DM.CommitEditTransaction();
        return true;
    } catch (const EDatabaseError& e) {
        Prompts.Error(QStringLiteral("Cannot save database:\r") + OpenFile + QStringLiteral("\r\r") +
                      QString::fromLocal8Bit(e.what()) + NothingLost());
        return false;
    }
}

void TProjectFile::DiscardChanges()
{
    if (!DM.InTransaction())
        return;
    for (TDataSet* table : DM.PostOrder())
        table->Cancel();
    DM.RollbackEditTransaction();
    for (TDataSet* table : DM.PostOrder())
        table->First();
}

bool TProjectFile::IsOpenProjectFile(const QString& File) const
{
    if (OpenFile.isEmpty() || !DM.ProjectOpen())
        return false;
    const QFileInfo open(OpenFile);
    const QFileInfo chosen(File);
    // The same file under another spelling (a link, a relative path, "..") is still the same file.
    if (chosen.exists())
        return chosen.canonicalFilePath() == open.canonicalFilePath();
    const QString folder = QFileInfo(chosen.path()).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(open.path()).canonicalFilePath() &&
           ProjectNameOf(File) == ProjectNameOf(OpenFile);
}

void TProjectFile::WriteCopy(const QString& Target)
{
    WriteDatabaseFile(FileSystemName(Target), [this](TDatabase& Copy) {
        CreateProjectTables(Copy, DM.Variant());
        DM.CopyProjectTo(Copy);
    });
}

bool TProjectFile::SaveProjectAs(bool ReopenAfterSave)
{
    const QString proposed = AllTablesOpen() && !IsScratchProject()
        ? QString::fromStdString(DM.ProjectName()) + QLatin1Char('.') + Extension()
        : QString();
    if (SaveDialogFolder.isEmpty())
        SaveDialogFolder = DocumentsFolder;
    const QString chosen =
        Prompts.SaveFileName({QStringLiteral("Save as"), DialogFilter(), Extension(), SaveDialogFolder, proposed});
    if (chosen.isEmpty())
        return false;
    SaveDialogFolder = QFileInfo(chosen).path();
    RecentFiles.Add(chosen);

    if (IsOpenProjectFile(chosen)) {
        SaveProject();
        return false;
    }
    if (!PostPendingEdits())
        return false;
    try {
        WriteCopy(chosen);
    } catch (const EDatabaseError& e) {
        Prompts.Error(QStringLiteral("Cannot create database:\r") + chosen + QStringLiteral("\r\r") +
                      QString::fromLocal8Bit(e.what()) + NothingLost());
        return false;
    }
    DiscardChanges();
    if (!ReopenAfterSave)
        return true;
    if (OpenProject(chosen))
        return true;
    Prompts.Warning(CannotOpenMessage(chosen));
    return false;
}

QString TProjectFile::Caption() const
{
    if (!AllTablesOpen() || IsScratchProject())
        return ApplicationTitle;
    return ApplicationTitle + QStringLiteral(" - ") + QDir::toNativeSeparators(OpenFile);
}

void TProjectFile::UpdateCaption()
{
    emit CaptionChanged(Caption());
}

bool TProjectFile::Settle()
{
    // A chart window saves into the open project's transaction: that has to happen before the
    // project's own question, or the saved counts would be left behind uncommitted.
    if (QueryCharts && !QueryCharts())
        return false;
    for (;;) {
        const int answer = AskSaveChanges();
        if (answer == -1)
            return false;
        bool saved = true;
        if (IsScratchProject()) {
            if (answer == 1)
                saved = SaveProjectAs(false);
        } else if (answer == 1) {
            saved = SaveProject();
        } else if (answer == 2) {
            DiscardChanges();
        }
        if (answer != 1 || saved)
            return true;
    }
}

void TProjectFile::FileNewClick()
{
    if (!Settle())
        return;
    if (CloseAllCharts)
        CloseAllCharts();
    if (!CreateProjectFile(ScratchPath()))
        Prompts.Error(QStringLiteral("Cannot create database:\r") + ScratchPath());
}

void TProjectFile::FileOpenClick()
{
    if (!Settle())
        return;
    if (OpenDialogFolder.isEmpty())
        OpenDialogFolder = DocumentsFolder;
    const QString file =
        Prompts.OpenFileName({QStringLiteral("Open"), DialogFilter(), Extension(), OpenDialogFolder, QString()});
    if (file.isEmpty())
        return;
    OpenDialogFolder = QFileInfo(file).path();
    RecentFiles.Add(file);
    if (!OpenProject(file, CloseAllCharts))
        Prompts.Warning(CannotOpenMessage(file));
}

void TProjectFile::FileSaveClick()
{
    if (IsScratchProject())
        SaveProjectAs(true);
    else
        SaveProject();
}

void TProjectFile::FileSaveAsClick()
{
    SaveProjectAs(true);
}

void TProjectFile::MRUListItemClick(const QString& Entry)
{
    if (!QFileInfo::exists(ResolveFile(Entry))) {
        Prompts.Error(Entry + QStringLiteral("\n\r") + QStringLiteral("File not found."), QStringLiteral("Open"));
        return;
    }
    if (!Settle())
        return;
    if (!OpenProject(Entry, CloseAllCharts))
        Prompts.Warning(CannotOpenMessage(Entry));
}

void TProjectFile::HandleDropFiles(const QStringList& Files)
{
    if (Files.size() >= 2) {
        Prompts.Message(QStringLiteral("You can drop only one project file at a time!"));
        return;
    }
    if (Files.isEmpty())
        return;
    const QString file = Files.constFirst().left(260);
    // Checked before anything is asked or closed: a wrong file leaves the open project as it is.
    QString problem;
    if (!CheckedProjectFile(ResolveFile(file), problem)) {
        Prompts.Warning(QStringLiteral("Invalid file format:\r") + file +
                        (problem.isEmpty() ? QString() : QStringLiteral("\r\r") + problem));
        return;
    }
    if (!Settle())
        return;
    const QString remembered = !AllTablesOpen() ? QString() : IsScratchProject() ? ScratchPath() : OpenFile;
    if (!OpenProject(file)) {
        Prompts.Warning(QStringLiteral("Invalid file format:\r") + file);
        if (!AllTablesOpen() && !remembered.isEmpty())
            OpenProject(remembered);
    }
}
