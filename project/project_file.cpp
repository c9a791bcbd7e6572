#include "project/project_file.h"

#include "platform/screen/wait_cursor.h"
#include "project/database/database_file_write.h"
#include "project/database/project_content_check.h"
#include "project/database/quick_check_aside.h"
#include "project/database/schema.h"
#include "project/save_advice.h"
#include "project/database/working_copy.h"
#include "records/shown_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <new>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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
QString NothingLostInUse()
{
    return NothingLost(true) + QStringLiteral("Close the other program and save again, or save the project under "
                                              "another name (\"Save as\").");
}

QString NothingLostTargetInUse(bool Changes)
{
    return NothingLost(Changes) +
           QStringLiteral("Close the other program and save under this name again, or choose another name.");
}

QString NothingLostLeftover(bool Changes)
{
    return NothingLost(Changes) + QStringLiteral("Remove it, or ask its owner to, and save under this name again; or "
                                                 "choose another name.");
}

QString NothingLostGone()
{
    return NothingLost(true) + QStringLiteral("Save the project under another name (\"Save as\"), or put the file "
                                              "back and save again.");
}

QString NothingLostOfBoth()
{
    return NothingLost(true) + QStringLiteral("To keep both, save the project under another name (\"Save as\"); or "
                                              "discard the changes and open the file again.");
}

// The system's reason is in Error; the way out depends on what the file, its folder and its volume show.
QString NothingLostRefused(const QString& File, const EDatabaseError& Error, TSaveWay Way, bool Changes)
{
    const std::string file = QFile::encodeName(File).toStdString();
    const TWriteRefusal why = WhyWriteRefused(file, Error, Way == TSaveWay::NewFile);
    return NothingLost(Changes) + SaveAdvice(why, Way);
}

// Said when a failed save could not set the file back at once.
QString JournalStays(const EJournalLeft& Error)
{
    return QStringLiteral("\r\rThe file could not be set back to the project as last saved: the journal \"%1\" "
                          "beside it holds the way back and must stay with it. Copy or move the file only "
                          "together with it; the file's next opening sets it back.")
        .arg(ShownFileName(FromFileSystem(Error.Journal())));
}

QString NotConfirmed(const QString& File, const EDatabaseError& Error)
{
    return QStringLiteral("Cannot confirm that the project was saved:\r") + ShownFileName(File) + QStringLiteral("\r\r") +
           QString::fromLocal8Bit(Error.what()) +
           QStringLiteral("\r\rThe file holds every change, but the system did not confirm that it reached the "
                          "disk for good. Check the medium, and keep a copy on another one (\"Save as\").");
}

// True when the file starts as a database does; when it cannot be read at all, Unreadable says why.
// Read before SQLite is asked: no connection of this process has the file open then, so a descriptor
// of our own cannot drop a lock of one.
bool HasDatabaseHeader(const QString& File, QString& Unreadable)
{
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly)) {
        Unreadable = QStringLiteral("It cannot be read (") + file.errorString() +
                     QStringLiteral("). Ask the file's owner for read and write access, or for a copy.");
        return false;
    }
    return file.read(16) == QByteArrayLiteral("SQLite format 3\0");
}

// The file format versions in the header say so; read while no connection has the file open.
bool InWriteAheadLogMode(const QString& File)
{
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(18))
        return false;
    const QByteArray versions = file.read(2);
    return versions.size() == 2 && (versions[0] == 2 || versions[1] == 2);
}

// What to copy of a file in write-ahead-log mode: a log that is not empty may hold saved changes that
// the file itself does not have yet, and a copy without it would lose them without a word. Real is
// the file itself, Linked when the user named it through a link.
QString WithItsLog(const QString& Real, bool Linked)
{
    const QString log = Real + QStringLiteral("-wal"), shared = Real + QStringLiteral("-shm");
    QString what = Linked ? QStringLiteral("the linked file \"") + ShownFileName(Real) + QLatin1Char('"') : QStringLiteral("the file");
    if (QFileInfo(log).size() == 0)
        return what;
    what += QStringLiteral(" together with its log \"") + ShownFileName(log) + QLatin1Char('"');
    if (QFileInfo::exists(shared))
        what += QStringLiteral(" and its shared-memory file \"") + ShownFileName(shared) + QLatin1Char('"');
    return what;
}

// The project is worked on in a file of the program's own: what opening it takes of memory does not
// grow with the project, and memory refused is no fault of the file.
QString NotEnoughMemory()
{
    return QStringLiteral("There was not enough memory to open the project. The file itself is not damaged: it was "
                          "left as it is. Close other programs and open it again.");
}

// The working copy's disk refused to read or write it: once the file was copied, its faults are the
// copy's.
bool WorkingCopyFault(const EDatabaseError& Error)
{
    return Error.IsWriteRefused() && Error.Code() != SQLITE_IOERR_NOMEM;
}

// A descriptor of the file held from before SQLite opens it until after SQLite closed it: closing a
// descriptor of a file drops every lock this process holds on it.
class TFileHeld {
public:
    explicit TFileHeld(const QString& File) : Fd(::open(QFile::encodeName(File).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~TFileHeld()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFileHeld(const TFileHeld&) = delete;
    TFileHeld& operator=(const TFileHeld&) = delete;
    int Fd;
};

// Why SQLite could not read the file or check its copy, in the user's terms.
QString WhyNotRead(const QString& File, const EDatabaseError& Error, bool& FormatFault)
{
    // SQLite's own reason, without the file's name that the message names already.
    QString reason = FromFileSystem(Error.what());
    const QString opening = QStringLiteral("Cannot open \"") + ShownFileName(File) + QStringLiteral("\": ");
    if (reason.startsWith(opening))
        reason = reason.mid(opening.size());
    FormatFault = false;
    if (Error.IsBusy())
        return QStringLiteral("The file is in use by another program (") + reason +
               QStringLiteral("). Close that program, or wait until it is done, and open the file again.");
    // SQLite keeps the journal and the log of a file opened through a link beside the file it names.
    const bool linked = QFileInfo(File).isSymLink();
    const QString real = linked ? QFileInfo(File).canonicalFilePath() : File;
    const QString folder = QLatin1Char('"') + ShownFileName(QFileInfo(real).path()) + QLatin1Char('"');
    const QString journal = real + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && Error.IsWriteRefused())
        return QStringLiteral("A save that did not finish left its journal \"") + ShownFileName(journal) +
               QStringLiteral("\" beside the file (") + reason +
               QStringLiteral("). Only with write access to the file and its folder ") + folder +
               QStringLiteral(" can the file be brought back to its last saved state: make both writable, or copy ") +
               (linked ? QStringLiteral("the linked file \"") + ShownFileName(real) + QLatin1Char('"') : QStringLiteral("the file")) +
               QStringLiteral(" together with its journal into a folder you can write, and open it there.");
    if (InWriteAheadLogMode(File) && Error.IsWriteRefused())
        return QStringLiteral("The file is in write-ahead-log mode, and its log \"") + ShownFileName(real) +
               QStringLiteral("-wal\" or shared-memory file \"") + ShownFileName(real) +
               QStringLiteral("-shm\" cannot be opened beside it (") + reason +
               QStringLiteral("). Make the folder ") + folder + QStringLiteral(" writable, or copy ") +
               WithItsLog(real, linked) + QStringLiteral(" into a folder you can write and open it there.");
    if (Error.IsWriteRefused())
        return QStringLiteral("It cannot be read (") + reason + QStringLiteral(").");
    if (Error.IsOutOfMemory())
        return NotEnoughMemory();
    FormatFault = true;
    return QStringLiteral("The file is damaged (") + reason + QStringLiteral(").");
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
    // A program killed with a project open left its working copy behind.
    RemoveLeftoverWorkingCopies();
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
    // A name written as a folder's ("p3/") is that folder, never the project "p3".
    const bool folder = Path.endsWith(QLatin1Char('/')) && QFileInfo(Path).isDir();
    if (Path.endsWith(suffix, Qt::CaseInsensitive) || folder || QFileInfo(Path).isFile())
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
    // The new project is made in a working copy with its project row; a new file then takes it whole.
    // Where the cache folder takes none, memory holds it, as long as no file is opened.
    try {
        std::shared_ptr<TDatabase> db;
        try {
            db = MakeEmptyWorkingCopy();
        } catch (const EWorkingCopyNotMade&) {
            db = std::make_shared<TDatabase>(":memory:", true);
        }
        CreateProjectTables(*db, DM.Variant());
        ScratchDb = db;
    } catch (const EDatabaseError&) {
        UpdateCaption();
        return false;
    }
    if (!OpenProject(ScratchPath()))
        return false;
    try {
        DM.nxTProjects.Append();
    } catch (const EDatabaseError&) {
        return false;
    }
    if (scratch)
        return SaveProject();
    const QString file = ResolveFile(Path);
    std::string version;
    try {
        WriteDatabaseCopy(*DM.ProjectDatabase(), FileSystemName(file), version);
    } catch (const EDatabaseError&) {
        return false;
    }
    TakeWorkingCopyAs(file, version);
    return AllTablesOpen();
}

bool TProjectFile::IsProjectFile(const QString& Path) const
{
    QString problem;
    return ReadProjectFile(ResolveFile(Path), problem).has_value();
}

std::optional<TProjectFile::TReadProject> TProjectFile::ReadProjectFile(const QString& File, QString& Problem,
                                                                        bool* FormatFault) const
{
    Problem.clear();
    bool formatFault = true;
    if (!FormatFault)
        FormatFault = &formatFault;
    *FormatFault = true;
    const QFileInfo info(File);
    if (!info.exists()) {
        *FormatFault = false;
        Problem = QStringLiteral("The file was not found.");
        return std::nullopt;
    }
    if (!info.isFile()) {
        Problem = QStringLiteral("It is not a file.");
        return std::nullopt;
    }
    const QString program = QString::fromStdString(DM.Variant().ProgramName);
    const QString notOpened = QStringLiteral(" It was not opened, so nothing can be stored into it.");
    QString unreadable;
    if (!HasDatabaseHeader(File, unreadable)) {
        *FormatFault = unreadable.isEmpty();
        Problem = *FormatFault ? QStringLiteral("It is not a project file of ") + program + QLatin1Char('.') : unreadable;
        return std::nullopt;
    }
    const TWaitCursor busy;
    try {
        return ReadSoundProject(File, Problem, *FormatFault);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    *FormatFault = false;
    Problem = NotEnoughMemory() + notOpened;
    return std::nullopt;
}

std::optional<TProjectFile::TReadProject> TProjectFile::ReadSoundProject(const QString& File, QString& Problem,
                                                                         bool& FormatFault) const
{
    const QString program = QString::fromStdString(DM.Variant().ProgramName);
    const QString notOpened = QStringLiteral(" It was not opened, so nothing can be stored into it.");
    TReadProject read;
    bool checked = false;
    try {
        const TFileHeld held(File);
        TDatabase disk(FileSystemName(File), TOpenMode::Inspect, static_cast<int>(LockWait.count()));
        if (disk.Scalar("PRAGMA application_id") != TValue{std::int64_t{ProjectFileMark(DM.Variant())}}) {
            Problem = QStringLiteral("It is not a project file of ") + program + QLatin1Char('.');
            return std::nullopt;
        }
        if (disk.HoldsTriggersOrViews()) {
            Problem = QStringLiteral("It holds triggers or views, which no project file of ") + program +
                      QStringLiteral(" has, so it is not one.") + notOpened;
            return std::nullopt;
        }
        // One read lock: the version names exactly the content copied.
        const TReadLock lock(disk);
        read.Version = ContentVersion(disk);
        TQuickCheckAside check(disk);
        read.Copy = MakeWorkingCopy(disk, held.Fd);
        checked = check.FoundNothing();
    } catch (const EWorkingCopyNotMade& e) {
        FormatFault = false;
        Problem = FromFileSystem(e.what()) + QLatin1Char('.') + notOpened;
        return std::nullopt;
    } catch (const EDatabaseError& e) {
        Problem = WhyNotRead(File, e, FormatFault) + notOpened;
        return std::nullopt;
    }
    // What the file itself was not found whole in is checked in the working copy, which tells memory
    // refused from damage.
    TDatabase& copy = *read.Copy;
    try {
        const std::string check = checked ? std::string("ok") : copy.QuickCheck();
        if (check != "ok") {
            Problem = QStringLiteral("The file is damaged (") + FromFileSystem(check) + QStringLiteral(").") + notOpened;
            return std::nullopt;
        }
        if (const std::string why = WhyNotProjectDatabase(copy, DM.Variant()); !why.empty()) {
            Problem = QStringLiteral("Its tables are not those of a project file of ") + program +
                      QStringLiteral(". ") + FromFileSystem(why) + notOpened;
            return std::nullopt;
        }
        if (const std::string why = WhyContentUnusable(copy, DM.Variant()); !why.empty()) {
            Problem = FromFileSystem(why) + notOpened;
            return std::nullopt;
        }
    } catch (const EDatabaseError& e) {
        Problem = WorkingCopyFault(e) ? FromFileSystem(WorkingCopyUnusable(e).what()) + QLatin1Char('.') + notOpened
                                      : WhyNotRead(File, e, FormatFault) + notOpened;
        if (WorkingCopyFault(e))
            FormatFault = false;
        return std::nullopt;
    }
    return read;
}

QString TProjectFile::CannotOpenMessage(const QString& File) const
{
    // The file as it was looked for: a project named without its extension is shown with it.
    QString text = QStringLiteral("Cannot open database:\r") + ShownFileName(ResolveFile(File));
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
        DM.OpenProjectTables(ScratchDb, name.toStdString());
        ScratchOpen = true;
        OpenFile.clear();
        UpdateCaption();
        return AllTablesOpen();
    }

    const QString file = ResolveFile(Path);
    const std::optional<TReadProject> read = ReadProjectFile(file, OpenProblem);
    return read && TakeProject(file, *read, BeforeSwitch);
}

bool TProjectFile::TakeProject(const QString& File, const TReadProject& Read, const std::function<void()>& BeforeSwitch)
{
    // The session works on a working copy: a save writes only its changes into the file, in one
    // transaction, so a failed save or a crash leaves the file as last saved.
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
        DM.OpenProjectTables(Read.Copy, ProjectNameOf(File).toStdString());
        OpenFile = File;
        OpenFileVersion = Read.Version;
        DM.SetProjectNotWritable(WhyNotWritable(FileSystemName(File)));
    } catch (const EDatabaseError& e) {
        DM.CloseProjectTables();
        if (e.IsOutOfMemory())
            OpenProblem = NotEnoughMemory();
        else if (WorkingCopyFault(e))
            OpenProblem = FromFileSystem(WorkingCopyUnusable(e).what()) + QLatin1Char('.');
    } catch (const std::bad_alloc&) {
        DM.CloseProjectTables();
        OpenProblem = NotEnoughMemory();
    } catch (const std::system_error&) {
        DM.CloseProjectTables();
        OpenProblem = NotEnoughMemory();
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
    if (!AllTablesOpen() || !DM.HasUnsavedChanges())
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
        Prompts.Error(QStringLiteral("Cannot save database:\r") + ShownFileName(OpenFile) + QStringLiteral("\r\r") +
                      QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool TProjectFile::SaveProject()
{
    if (!DM.HasUnsavedChanges())
        return true;
    if (!PostPendingEdits())
        return false;
    // The file gets the session's changes first; only then does the working copy take them as saved.
    const QString cannotSave = QStringLiteral("Cannot save database:\r") + ShownFileName(OpenFile) + QStringLiteral("\r\r");
    try {
        if (!OpenFile.isEmpty()) {
            const TWaitCursor busy;
            SaveChangesInto(FileSystemName(OpenFile), OpenFileVersion, DM.EditChanges(), *DM.ProjectDatabase(),
                            LockWait);
        }
        DM.TakeEditsAsSaved();
        return true;
    } catch (const EWriteNotConfirmed& e) {
        // The file took the changes: taking them as saved keeps it and the session alike.
        try {
            DM.TakeEditsAsSaved();
        } catch (const EDatabaseError&) {
        }
        Prompts.Error(NotConfirmed(OpenFile, e));
        return false;
    } catch (const EFileChangedMeanwhile& e) {
        Prompts.Error(cannotSave + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") + NothingLostOfBoth());
        return false;
    } catch (const EFileInUse& e) {
        Prompts.Error(cannotSave + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") + NothingLostInUse());
        return false;
    } catch (const EFileGone& e) {
        Prompts.Error(cannotSave + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") + NothingLostGone());
        return false;
    } catch (const EJournalLeft& e) {
        Prompts.Error(cannotSave + QString::fromLocal8Bit(e.what()) + JournalStays(e) +
                      NothingLostRefused(OpenFile, e, TSaveWay::IntoTheFile, true));
        return false;
    } catch (const EDatabaseError& e) {
        Prompts.Error(cannotSave + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") +
                      NothingLostRefused(OpenFile, e, TSaveWay::IntoTheFile, true));
        return false;
    }
}

void TProjectFile::DiscardChanges()
{
    if (!DM.HasUnsavedChanges())
        return;
    for (TDataSet* table : DM.PostOrder())
        table->Cancel();
    try {
        DM.DiscardEdits();
    } catch (const EDatabaseError& e) {
        Prompts.Error(QStringLiteral("Cannot discard the changes:\r") + QString::fromLocal8Bit(e.what()) +
                      QStringLiteral("\r\rThe open project still holds them."));
        return;
    }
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

    // The open project's own file, as last saved, takes the changes in place; gone, moved away or
    // replaced, it is written anew like any other.
    if (IsOpenProjectFile(chosen) && OpenFileAsLastSaved()) {
        SaveProject();
        return false;
    }
    if (!PostPendingEdits())
        return false;
    const QString cannotCreate = QStringLiteral("Cannot create database:\r") + ShownFileName(chosen) + QStringLiteral("\r\r");
    const bool changes = DM.HasUnsavedChanges();
    std::string version;
    try {
        const TWaitCursor busy;
        // The working copy alone is the project with its changes: the file it came from may be the
        // very thing that failed.
        WriteDatabaseCopy(*DM.ProjectDatabase(), FileSystemName(chosen), version);
    } catch (const EWriteNotConfirmed& e) {
        Prompts.Error(NotConfirmed(chosen, e));
    } catch (const EFileInUse& e) {
        Prompts.Error(cannotCreate + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") +
                      NothingLostTargetInUse(changes));
        return false;
    } catch (const ELeftoverInTheWay& e) {
        Prompts.Error(cannotCreate + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") +
                      NothingLostLeftover(changes));
        return false;
    } catch (const EDatabaseError& e) {
        Prompts.Error(cannotCreate + QString::fromLocal8Bit(e.what()) + QStringLiteral(".") +
                      NothingLostRefused(chosen, e, TSaveWay::NewFile, changes));
        return false;
    }
    if (ReopenAfterSave)
        TakeWorkingCopyAs(chosen, version);
    else
        DiscardChanges();
    return true;
}

bool TProjectFile::OpenFileAsLastSaved() const
{
    if (!QFileInfo(OpenFile).isFile())
        return false;
    try {
        return ContentVersion(FileSystemName(OpenFile)) == OpenFileVersion;
    } catch (const EDatabaseError& e) {
        // Not a database any more: replaced. Anything else (a lock, no access) is Save's to tell.
        return (e.Code() & 0xff) != SQLITE_NOTADB;
    }
}

void TProjectFile::TakeWorkingCopyAs(const QString& Target, const std::string& Version)
{
    // The new file holds exactly the working copy with its changes: it goes on as that file's session
    // without being read back (by then it may be another instance's, saved under the same name).
    const std::shared_ptr<TDatabase> db = DM.ProjectDatabaseShared();
    try {
        DM.OpenProjectTables(db, ProjectNameOf(Target).toStdString());
        ScratchDb.reset();
        ScratchOpen = false;
        OpenFile = Target;
        OpenFileVersion = Version;
        DM.SetProjectNotWritable(WhyNotWritable(FileSystemName(Target)));
    } catch (const EDatabaseError&) {
        if (!OpenProject(Target))
            Prompts.Warning(CannotOpenMessage(Target));
    }
    UpdateCaption();
}

QString TProjectFile::Caption() const
{
    if (!AllTablesOpen() || IsScratchProject())
        return ApplicationTitle;
    return ApplicationTitle + QStringLiteral(" - ") + ShownFileName(QDir::toNativeSeparators(OpenFile));
}

void TProjectFile::UpdateCaption()
{
    emit CaptionChanged(Caption());
}

bool TProjectFile::Settle()
{
    // A chart window saves into the open project's unsaved edits: that has to happen before the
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
        Prompts.Error(QStringLiteral("Cannot create database:\r") + ShownFileName(ScratchPath()));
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
        Prompts.Error(ShownFileName(Entry) + QStringLiteral("\n\r") + QStringLiteral("File not found."), QStringLiteral("Open"));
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
    const QString file = Files.constFirst();
    // Checked once, before anything is asked or closed: a wrong file leaves the open project as it is.
    // What was dropped is there and is taken as it is: a folder "p3" is no name of the project "p3".
    const QString resolved = QFileInfo::exists(file) ? file : ResolveFile(file);
    QString problem;
    bool formatFault = true;
    const std::optional<TReadProject> read = ReadProjectFile(resolved, problem, &formatFault);
    if (!read) {
        Prompts.Warning((formatFault ? QStringLiteral("Invalid file format:\r") : QStringLiteral("Cannot open database:\r")) +
                        ShownFileName(file) + (problem.isEmpty() ? QString() : QStringLiteral("\r\r") + problem));
        return;
    }
    // The open project itself may be saved by the question: then it is read again.
    const bool reread = IsOpenProjectFile(resolved);
    if (!Settle())
        return;
    const QString remembered = !AllTablesOpen() ? QString() : IsScratchProject() ? ScratchPath() : OpenFile;
    OpenProblem.clear();
    if (reread ? !OpenProject(resolved) : !TakeProject(resolved, *read, {})) {
        Prompts.Warning(QStringLiteral("Invalid file format:\r") + ShownFileName(file) +
                        (OpenProblem.isEmpty() ? QString() : QStringLiteral("\r\r") + OpenProblem));
        if (!AllTablesOpen() && !remembered.isEmpty())
            OpenProject(remembered);
    }
}
