#pragma once
// Why the system refused to write a project file, as far as the file, its folder and its volume show
// it: each reason has its own way out for the user.
#include "project/database/database.h"

#include <climits>
#include <cstddef>
#include <string>

enum class TWriteRefusal {
    Other,              // nothing the file system shows
    NameTooLong,        // the name leaves no room for the journal's name
    FolderMissing,
    ReadOnlyVolume,
    VolumeFull,         // no free blocks for this user (or no free files, where the volume counts them)
    NotOwner,           // a folder where only a file's owner may replace it, and it is another user's
    FolderNotWritable,
    FileNotWritable,
    MediumFault,        // an I/O error
};

// SQLite names its journal after the file ("-journal"): the journal's name must fit, too.
constexpr std::size_t LongestProjectFileName = NAME_MAX - 8;

// What kept Error from writing File. Replacing: the write puts a new file in File's place (a new
// project, "Save as"), rather than into the file itself.
TWriteRefusal WhyWriteRefused(const std::string& File, const EDatabaseError& Error, bool Replacing);

// True when Folder's volume has no room left for this user. A volume that counts no files (FAT,
// exFAT, some memory file systems) reports none free, which is no lack of room.
bool VolumeFull(const std::string& Folder);
