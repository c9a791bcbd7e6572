#pragma once
// Sending a checked firmware file to the recorder's boot loader: wake-up, boot loader started unless
// it already runs, program memory erased, the blocks sent, boot loader left.
#include "shell/recorder/hex_file.h"

#include <functional>
#include <string>
#include <vector>

// The recorder commands of the upload, each a result code (0 when done).
class TBootLoaderLink {
public:
    virtual ~TBootLoaderLink() = default;
    virtual int WakeRecorder() = 0;  // any recorder generation
    virtual int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix) = 0;
    virtual int StartBootLoader() = 0;
    virtual int EraseFlash(std::string& Text) = 0;
    virtual int ProgramFlash(const std::string& Data) = 0;
    virtual int LeaveBootLoader(std::string& Text) = 0;
};

// The modeless progress box of the upload (no Cancel: an upload cannot be stopped half-way).
class TFirmwareProgress {
public:
    virtual ~TFirmwareProgress() = default;
    virtual void Open() = 0;  // caption "Firmware update in progress", "Uploading HEX-file...", "0%"
    virtual void SetStatus(const std::string& Text) = 0;
    virtual void SetPercent(int Percent) = 0;
    virtual void Close() = 0;
};

// The result when the boot loader did not start: the caller warns "Cannot start bootloader mode"
// instead of showing a result box.
constexpr int FirmwareNoBootLoader = -1;

// The result when the program's close stopped the upload between two blocks: the recorder waits in
// its boot loader, its memory partly written, and the next upload goes straight to the erase.
constexpr int FirmwareStoppedForClose = -2;
extern const char* const FirmwareStoppedMessage;

// True when the release text names the boot loader ("BL" as its third and fourth characters).
bool ReleaseIsBootLoader(const std::string& Release);

// Runs the upload of Lines (which passed CheckHexLines) and returns the code whose message ends it,
// FirmwareNoBootLoader or FirmwareStoppedForClose. Sleep waits the given milliseconds (and keeps the
// window responsive); StopRequested is asked before each block, as a block cannot be taken back.
int UploadFirmware(const THexLineList& Lines, TBootLoaderLink& Link, TFirmwareProgress& Progress,
                   const std::function<void(int Milliseconds)>& Sleep, const std::function<bool()>& StopRequested);
