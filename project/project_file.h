#pragma once
// The life cycle of the open project: the conductor library, the scratch project, creating, opening,
// saving, discarding and saving under another name, the question before a project is left, the
// recent-files list and the window caption. The main window's File commands call these.
#include "project/database/database.h"
#include "project/database/database_file_write.h"
#include "project/dm.h"
#include "project/user_prompts.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// At most five files, the latest on top.
class TRecentFiles {
public:
    static constexpr int MaxCount = 5;
    void Add(const QString& File);
    const QStringList& Items() const { return List; }
    void SetItems(const QStringList& Items);

private:
    QStringList List;
};

class TProjectFile : public QObject {
    Q_OBJECT
public:
    TProjectFile(TDM& DM, TUserPrompts& Prompts, QObject* Parent = nullptr);

    // Set by the main window at start-up.
    QString DatabaseFolder;    // the settings folder: the library and the scratch project's name
    QString DocumentsFolder;   // first folder of the file dialogs
    QString ProgramFileName;   // without extension; names the scratch project
    QString ApplicationTitle;  // the caption without a project
    std::function<void()> CloseAllCharts;
    // The chart windows' own questions about unsaved edits, asked before the project's; false stops.
    std::function<bool()> QueryCharts;
    TRecentFiles RecentFiles;
    std::chrono::milliseconds LockWait{2000};  // how long Open and Save wait out another program's lock
    QString OpenDialogFolder, SaveDialogFolder;

    QString Extension() const;     // "kd3" / "ql2"
    QString DialogFilter() const;  // for the Open and Save as dialogs
    QString ScratchPath() const;   // DatabaseFolder + "<" + ProgramFileName + ">"
    QString OpenFileName() const { return OpenFile; }  // the open project's file; empty for scratch or none

    bool OpenConductorLibrary();
    // New, empty project with its project row; only ever called for the scratch project.
    bool CreateProjectFile(const QString& Path);
    // Path with or without the extension. A file that is not a project of this program, or a damaged
    // one, is refused before anything is closed, so the open project stays usable. The session works
    // on a working copy of the file (project/database/working_copy.h); a file that cannot be written
    // is said at once.
    // BeforeSwitch runs once the file has proved to be a readable project, just before the open
    // one is closed (the File commands close the chart windows there).
    bool OpenProject(const QString& Path, const std::function<void()>& BeforeSwitch = {});
    // "Cannot open database:" with the file and, when known, why the last OpenProject refused it.
    QString CannotOpenMessage(const QString& File) const;
    bool IsProjectFile(const QString& Path) const;
    bool IsScratchProject() const;
    bool AllTablesOpen() const;
    // 0 nothing to save; 1 Yes, 2 No, -1 Cancel to "Save changes?".
    int AskSaveChanges();
    // Writes the session's changes into the project file, then takes them as saved; false (reported,
    // every change kept unless the file took them) when the file cannot be written.
    bool SaveProject();
    void DiscardChanges();
    bool SaveProjectAs(bool ReopenAfterSave);
    QString Caption() const;
    void UpdateCaption();
    // The question before the open project is left; false: the command stops.
    bool Settle();

    // The File menu's commands, a recent-files entry and a file dropped on the main window.
    void FileNewClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void MRUListItemClick(const QString& Entry);
    void HandleDropFiles(const QStringList& Files);

signals:
    void CaptionChanged(const QString& Caption);

private:
    QString ResolveFile(const QString& Path) const;
    QString ProjectNameOf(const QString& Path) const;
    bool IsOpenProjectFile(const QString& File) const;
    bool PostPendingEdits();
    // A project file copied into a working copy and found sound, with the version of the content read.
    struct TReadProject {
        std::shared_ptr<TDatabase> Copy;
        std::string Version;
    };
    // The file read when it is a sound project of this program; otherwise nothing, with Problem saying
    // why and FormatFault whether the file itself is at fault (not a project, damaged) rather than
    // access to it. The open project stays as it is either way.
    std::optional<TReadProject> ReadProjectFile(const QString& File, QString& Problem, bool* FormatFault = nullptr) const;
    // ReadProjectFile once the file is known to start as a database; memory refused throws.
    std::optional<TReadProject> ReadSoundProject(const QString& File, QString& Problem, bool& FormatFault) const;
    // Takes a read file as the open project.
    bool TakeProject(const QString& File, const TReadProject& Read, const std::function<void()>& BeforeSwitch);
    // "Save as" when it is done: the working copy now is the file Target, written with content version
    // Version, or a file that only needs the folder's flush confirmed.
    void TakeWorkingCopyAs(const QString& Target, const std::string& Version);
    // The open project's file still holds what this session last read or wrote.
    bool OpenFileAsLastSaved() const;

    TDM& DM;
    TUserPrompts& Prompts;
    std::shared_ptr<TDatabase> ScratchDb;  // the scratch project, alive until another project opens
    bool ScratchOpen = false;
    QString OpenFile;
    std::string OpenFileVersion;  // the open file's content as this session last read or wrote it
    QString OpenProblem;
};
