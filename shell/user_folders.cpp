/*
 * Prepares the user's folders at start: HOME is filled from the user database when the environment
 * lacks it, and a folder is made with its parents. A failure becomes a box text that names the
 * deepest existing part of the path, the system's reason and a remedy. The anonymous helpers turn
 * paths into shown names and find where the existing part of a path ends.
 */
#include "shell/user_folders.h"

#include "records/shown_text.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QString Shown(const fs::path& Path)
{
    // The path's native bytes go through Qt's file-name decoding, so a name in the local 8-bit
    // encoding becomes a QString before it is shown.
    return ShownFileName(QFile::decodeName(QByteArray::fromStdString(Path.string())));
}

// The deepest part of Path that is there (a folder, or a file where a folder belongs).
fs::path DeepestThere(fs::path Path)
{
    std::error_code error;
    // Strips one trailing part at a time until a part exists; symlink_status makes a dangling link
    // count as there. With only /a present, /a/b/c gives /a; a relative path with no part present
    // ends as an empty path.
    while (Path.has_relative_path() && !fs::exists(fs::symlink_status(Path, error)))
        Path = Path.parent_path();
    return Path;
}

}  // namespace

void TakeHomeFromUserDatabaseWhenUnset()
{
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, like a missing one.
    if (home && *home)
        return;
    // The effective user's entry is used; when it has no home folder, HOME stays unset.
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir && *user->pw_dir)
        ::setenv("HOME", user->pw_dir, 1);
}

QString MakeFolderOrSayWhyNot(const QString& Folder)
{
    // The folder is encoded back to local bytes and normalised, so "a/./b/../c" is made and
    // checked as "a/c".
    const fs::path wanted = fs::path(QFile::encodeName(Folder).toStdString()).lexically_normal();
    std::error_code error;
    fs::create_directories(wanted, error);
    // Success needs both no error and a folder at the path; a folder that is already there also
    // returns the empty text.
    if (!error && fs::is_directory(wanted, error))
        return {};
    // With no system error, something other than a folder stands at the path, and the reason is
    // taken as ENOTDIR.
    const int reason = error ? error.value() : ENOTDIR;
    const QString said = QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(reason)) + QStringLiteral("). ");
    const QString text = QStringLiteral("Cannot create ") + ShownFileName(Folder) + QStringLiteral("\r\r");
    // The causes below are judged at the deepest existing part, where the first new folder would
    // have been made.
    const fs::path there = DeepestThere(wanted);
    // A non-folder at that place is reported first, whatever the reason code was.
    if (!fs::is_directory(there, error))
        return text + QLatin1Char('"') + Shown(there) + QStringLiteral("\" is a file, where a folder belongs") + said +
               QStringLiteral("Move or rename that file, and start the program again.");
    if (reason == EROFS)
        return text + QStringLiteral("The folder \"") + Shown(there) + QStringLiteral("\" is on a read-only medium") +
               said + QStringLiteral("Make the medium writable, and start the program again.");
    if (reason == ENOSPC || reason == EDQUOT)
        return text + QStringLiteral("There is no room left in \"") + Shown(there) + QLatin1Char('"') + said +
               QStringLiteral("Free some space on its medium, and start the program again.");
    if (reason == EACCES || reason == EPERM)
        return text + QStringLiteral("The folder \"") + Shown(there) + QStringLiteral("\" cannot be written") + said +
               QStringLiteral("Make it writable, or ask its owner to, and start the program again.");
    if (reason == EIO)
        return text + QStringLiteral("The medium of \"") + Shown(there) + QStringLiteral("\" failed") + said +
               QStringLiteral("Check the medium and its connection, and start the program again.");
    // Any other reason falls back to asking the user to make the folder.
    return text + QStringLiteral("The folder cannot be made in \"") + Shown(there) + QLatin1Char('"') + said +
           QStringLiteral("Create it yourself, and start the program again.");
}
