#include "shell/recorder/firmware_upload.h"

const char* const FirmwareStoppedMessage =
    "The firmware upload was stopped because the program is closing.\r"
    "The recorder waits in its boot loader with its program memory partly written: the next firmware "
    "upload goes straight to the erase.";

bool ReleaseIsBootLoader(const std::string& Release)
{
    return Release.size() >= 4 && Release.compare(2, 2, "BL") == 0;
}

namespace {

// 0 when the boot loader runs or is assumed to (a failed query lets the erase find out); otherwise a
// code to show, or FirmwareNoBootLoader.
int EnterBootLoader(TBootLoaderLink& Link, const std::function<void(int)>& Sleep)
{
    std::string release, serial, suffix;
    int code = Link.GetVersionInfo(release, serial, suffix);
    if (code != 0)
        return code;
    if (ReleaseIsBootLoader(release))
        return 0;
    if (Link.StartBootLoader() != 0)
        return 0;
    Sleep(3000);
    code = Link.WakeRecorder();
    if (code != 0)
        return code;
    if (Link.GetVersionInfo(release, serial, suffix) != 0 || ReleaseIsBootLoader(release))
        return 0;
    return FirmwareNoBootLoader;
}

}  // namespace

int UploadFirmware(const THexLineList& Lines, TBootLoaderLink& Link, TFirmwareProgress& Progress,
                   const std::function<void(int)>& Sleep, const std::function<bool()>& StopRequested)
{
    int code = Link.WakeRecorder();
    if (code != 0)
        return code;
    code = EnterBootLoader(Link, Sleep);
    if (code != 0)
        return code;
    std::string eraseText;
    code = Link.EraseFlash(eraseText);
    if (code != 0)
        return code;

    struct TCloser {
        TFirmwareProgress& Box;
        ~TCloser() { Box.Close(); }
    } closer{Progress};
    Progress.Open();
    Sleep(2000);
    Progress.SetStatus(eraseText);
    for (const THexBlock& block : BuildHexBlocks(Lines)) {
        if (StopRequested())
            return FirmwareStoppedForClose;
        Progress.SetPercent(HexBlockPercent(block.FirstLine, Lines.size()));
        Progress.SetStatus(std::string(Lines[block.FirstLine].substr(0, 10)) + "...");
        code = Link.ProgramFlash(block.Data);
        if (code != 0)
            return code;
    }
    Progress.SetStatus("Trying to leave bootloader...");
    std::string leaveText;
    code = Link.LeaveBootLoader(leaveText);
    Sleep(2000);
    return code;
}
