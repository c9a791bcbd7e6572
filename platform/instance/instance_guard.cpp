#include "platform/instance/instance_guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace {

const QByteArray ActivateRequest = "activate\n";

}  // namespace

QString DefaultLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString folder = QDir::tempPath() + QStringLiteral("/ormalix-%1").arg(getuid());
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

TInstanceGuard::TInstanceGuard(const QString& ProgramPath, const QString& LockFolder, QObject* Parent)
    : QObject(Parent)
{
    const QFileInfo program(ProgramPath);
    QString path = program.canonicalFilePath();
    if (path.isEmpty())
        path = program.absoluteFilePath();
    // The hash keeps the socket path short whatever the program path is.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = LockFolder.isEmpty() ? DefaultLockFolder() : LockFolder;
    Base = folder + QLatin1Char('/') + program.fileName() + QLatin1Char('-') + QString::fromLatin1(hash);
}

TInstanceGuard::~TInstanceGuard()
{
    if (Server) {
        Server->close();
        QFile::remove(SocketPath());
    }
    if (LockFd >= 0)
        ::close(LockFd);  // releases the lock
}

bool TInstanceGuard::CheckPreviousInstance()
{
    const QByteArray lockPath = QFile::encodeName(LockFilePath());
    LockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFd < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot create " + lockPath.toStdString());
    if (::flock(LockFd, LOCK_EX | LOCK_NB) == 0) {
        Listen();
        return false;
    }
    const int error = errno;
    ::close(LockFd);
    LockFd = -1;
    if (error != EWOULDBLOCK)
        throw std::system_error(error, std::generic_category(), "Cannot lock " + lockPath.toStdString());
    AskRunningInstance();
    return true;
}

void TInstanceGuard::Listen()
{
    // A socket file left by a killed instance would make listen() fail; we own the lock, so it is stale.
    QLocalServer::removeServer(SocketPath());
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = Server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains(ActivateRequest))
                    emit ActivationRequested();
            });
        }
    });
    Server->listen(SocketPath());
}

bool TInstanceGuard::AskRunningInstance()
{
    // The running instance may hold the lock but not listen yet when both start in the same instant.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(250)) {
            socket.write(ActivateRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}
