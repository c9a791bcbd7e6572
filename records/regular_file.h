#pragma once
// Reading a file the user chose. Only a regular file is opened: opening a pipe for reading waits for
// a writer (for good, if none comes), and a device may act when opened or never end. The name is
// checked before the open and the opened file once more, since the name may point elsewhere by then.
#include <cstddef>
#include <string>

enum class TFileRead { Done, CannotRead, NotRegular, TooLarge };

struct TFileReadResult {
    TFileRead Outcome = TFileRead::CannotRead;
    int Error = 0;  // errno of a failed call, for CannotRead
};

// The whole file into Bytes when it holds at most MaxBytes; a file larger than that is refused by its
// size, and one that grows while it is read is read no further than MaxBytes + 1 bytes.
TFileReadResult ReadRegularFile(const std::string& FileName, std::size_t MaxBytes, std::string& Bytes);
