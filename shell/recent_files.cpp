#include "shell/recent_files.h"

void TRecentFiles::Add(const QString& File)
{
    if (File.isEmpty())
        return;
    FItems.removeAll(File);
    FItems.prepend(File);
    while (FItems.size() > MaxCount)
        FItems.removeLast();
}

void TRecentFiles::Assign(const QStringList& Entries)
{
    FItems.clear();
    for (const QString& entry : Entries)
        if (!entry.isEmpty() && !FItems.contains(entry) && FItems.size() < MaxCount)
            FItems.append(entry);
}
