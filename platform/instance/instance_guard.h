#pragma once
// One running instance per program file. The first instance holds an advisory lock on a file named
// after its program path (the kernel drops it when the process ends, however it ends) and listens
// on a local socket; a later start finds the lock taken, asks the running instance through the
// socket to come to the front, and ends. A copy of the program in another folder has another path
// and so its own lock.
#include <QLocalServer>
#include <QObject>
#include <QString>

class TInstanceGuard : public QObject {
    Q_OBJECT
public:
    // ProgramPath: the running program file; LockFolder: where lock and socket live (empty: the
    // user's runtime folder).
    explicit TInstanceGuard(const QString& ProgramPath, const QString& LockFolder = QString(),
                            QObject* Parent = nullptr);
    ~TInstanceGuard() override;

    // True when an instance of this program already runs; it has then been asked to come to the
    // front, and the caller must end. False when this process may run; it then holds the lock.
    // Throws std::system_error when the lock file cannot be created.
    bool CheckPreviousInstance();

    QString LockFilePath() const { return Base + QStringLiteral(".lock"); }
    QString SocketPath() const { return Base + QStringLiteral(".sock"); }

signals:
    void ActivationRequested();  // a later start asked this instance to come to the front

private:
    void Listen();
    bool AskRunningInstance();

    QString Base;
    int LockFd = -1;
    QLocalServer* Server = nullptr;
};

// The user's runtime folder for lock files ($XDG_RUNTIME_DIR, else a private folder under /tmp).
QString DefaultLockFolder();
