#pragma once
// The user's own folders: the home folder, and the program's folders below it made at start.
#include <QString>

// Without HOME in the environment (a service, a cron job, "env -i") the home folder is the one the
// user database names, as the shell and most programs take it; HOME is set to it for the rest of the
// process, so every folder taken from it (the settings, the documents) agrees.
void TakeHomeFromUserDatabaseWhenUnset();

// Makes Folder and the folders above it. When it cannot, returns the box text: what stands in the way,
// the system's reason, and what lets the next start make it. Empty when the folder is there.
QString MakeFolderOrSayWhyNot(const QString& Folder);
