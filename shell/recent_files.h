#pragma once
// The recent-files list of the File menu: at most five files, the most recent on top.
#include <QStringList>

class TRecentFiles {
public:
    static constexpr int MaxCount = 5;

    // Puts File on top; a file already listed moves there; the sixth entry drops out.
    void Add(const QString& File);
    // Fills the list from stored entries, top first, skipping empty ones and duplicates.
    void Assign(const QStringList& Entries);
    const QStringList& Items() const { return FItems; }

private:
    QStringList FItems;
};
