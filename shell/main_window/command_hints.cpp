#include "shell/main_window/command_hints.h"

#include <utility>

QString CommandHint(std::string_view CommandName)
{
    // Letter for letter, slips and double blanks included, as users and their manuals know them.
    static constexpr std::pair<std::string_view, const char*> hints[] = {
        {"MatrixLoadClick", "Load matrix from recorder"},
        {"MatrixOpenClick", "Open matríx"},
        {"MatrixDeleteClick", "Delete matrix from data file"},
        {"ImportClick", "Import"},
        {"LoadTimeHistoryClick", "Load  vibration sequence from recorder"},
        {"LoadAllTimeHistsClick", "Load all  vibration sequence from recorder"},
        {"TimehistoryOpenClick", "Open vibration sequence"},
        {"TimehistoryDeleteClick", "Delete  vibration sequence from data file"},
        {"LoadSlowTimehistoryClick", "Load wind/temprature from recorder"},
        {"OpenSlowTimehistoryClick", "Open wind/temprature"},
        {"DeleteSlowTimehistoryClick", "Delete wind/temprature from data file"},
    };
    for (const auto& [name, hint] : hints)
        if (name == CommandName)
            return QString::fromUtf8(hint);
    return {};
}
