/*
 * Wraps one FT-driver port with opening and closing, line settings, reads and writes, and a
 * timestamped trace file. Every driver call goes through PortCall under FPortMutex, which answers
 * with the invalid-handle status once the port is gone. FConnected is an atomic flag that readers
 * check without that lock. Failures go to ReportError, which shows them through ErrorBox only when
 * reports are enabled. The trace functions share a recursive mutex, because they call one another
 * while holding it.
 */
#include "comm/traced_device.h"

#include "platform/screen/plain_text.h"
#include "records/date_time_text.h"

#include <QApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

namespace {

void DefaultErrorBox(const std::string& Text)
{
    // qobject_cast yields null for a non-GUI application, so such programs and threads other than
    // the GUI thread write to standard error, since Qt widgets may only be shown on the GUI
    // thread.
    auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (App && QThread::currentThread() == App->thread())
        ExecPlainTextBox(nullptr, QMessageBox::Critical, QString(), QString::fromLatin1(Text));
    else
        std::fprintf(stderr, "%s\n", Text.c_str());
}

std::string DefaultDateTimeText()
{
    return ShortDateLongTimeText(QDateTime::currentDateTime()).toLatin1().toStdString();
}

}  // namespace

// For example, "AB\0C" becomes "AB", "ABC" becomes "AB", and an empty text stays empty.
void CutAtNul(std::string& Text)
{
    const auto Nul = Text.find('\0');
    if (Nul != std::string::npos)
        Text.resize(Nul);
    else if (!Text.empty())
        Text.pop_back();
}

TFTDI_Dev::TFTDI_Dev(std::shared_ptr<TFtDriver> Driver)
    : ErrorBox(DefaultErrorBox), DateTimeText(DefaultDateTimeText), FDriver(std::move(Driver))
{
}

TFTDI_Dev::~TFTDI_Dev()
{
    if (Connected())
        Close();
    std::lock_guard Guard(FTraceMutex);
    if (FTraceFile)
        std::fclose(FTraceFile);
}

void TFTDI_Dev::SetSleepTime(std::int32_t Value)
{
    // Values outside 1..1000 are ignored, so 0 keeps the previous sleep time.
    if (Value >= 1 && Value <= 1000)
        FSleepTime = Value;
}

void TFTDI_Dev::SetConnected(bool Value)
{
    // Acts only on a change of state; the result of the open is not passed on.
    if (Value && !Connected())
        OpenBySerial();
    else if (!Value && Connected())
        Close();
}

int TFTDI_Dev::PortCall(const std::function<int(TFtPort&)>& Call)
{
    std::lock_guard Guard(FPortMutex);
    // After Close the call is never made, so a late reader gets a failure status instead of
    // touching a freed port.
    if (!FPort)
        return ftInvalidHandle;
    return Call(*FPort);
}

bool TFTDI_Dev::OpenBySerial()
{
    // Reports run outside the port mutex: an error box lets messages run, which may read.
    int Status;
    {
        std::lock_guard Guard(FPortMutex);
        std::unique_ptr<TFtPort> Port;
        Status = FDriver->OpenBySerialNumber(SerialNumber, Port);
        // A driver that reports success but gives no port is treated as a failure.
        if (Status == ftOk && !Port)
            Status = ftOtherError;
        if (Status == ftOk) {
            FPort = std::move(Port);
            FConnected = true;
        }
    }
    if (Status != ftOk) {
        ReportError("FT_OpenEx", Status);
        return false;
    }
    // This runs after the port mutex is released, because each setting takes the non-recursive
    // FPortMutex again through PortCall.
    ApplyLineSettings();
    if (!TraceName.empty()) {
        std::lock_guard Guard(FTraceMutex);
        // Opened for appending, so earlier sessions stay; a file that is already open is kept.
        if (!FTraceFile)
            FTraceFile = std::fopen(TraceName.c_str(), "ab");  // a trace that cannot be written stops nothing
        FTraceOpen = FTraceFile != nullptr;
        TFtEepromTexts Eeprom;
        // Read only for the Description line; a failed read leaves the texts empty.
        ReadEEPROM(Eeprom);
        // Resetting before the header makes the header's stamps start near zero.
        ResetTraceTimer();
        WriteLine(DateTimeText ? DateTimeText() : std::string());
        Trace("TFTDI_Dev.OpenBySerial");
        WriteLine("SerialNumber: " + SerialNumber);
        WriteLine("Description: " + Eeprom.Description);
    }
    return true;
}

void TFTDI_Dev::Close()
{
    // Readers on other threads stop starting driver calls at once; the port goes when they are out.
    const bool WasConnected = FConnected.exchange(false);
    int Status;
    {
        std::lock_guard Guard(FPortMutex);
        // A failed close puts the flag back and keeps the port, but the trace file is closed
        // either way.
        Status = FPort ? FPort->Close() : ftInvalidHandle;
        if (Status == ftOk)
            FPort.reset();
        else
            FConnected = WasConnected;
    }
    if (Status != ftOk)
        ReportError("FT_Close", Status);
    std::lock_guard Guard(FTraceMutex);
    if (FTraceFile) {
        std::fclose(FTraceFile);
        FTraceFile = nullptr;
    }
    FTraceOpen = false;
}

void TFTDI_Dev::ApplyLineSettings()
{
    int Status = PortCall([&](TFtPort& P) { return P.SetBaudRate(static_cast<std::uint32_t>(BaudRate)); });
    if (Status != ftOk) {
        ReportError("FT_SetBaudRate", Status);
        return;
    }
    // Any invalid setting is reported and stops every later setting. A failed driver call for data
    // characteristics, flow control or timeouts is only reported, and the next settings are still
    // applied.
    if (DataBits != 7 && DataBits != 8) {
        ReportError("SetDataCharacteristics - WordLength not applicable (" + std::to_string(DataBits) + ")", -1);
        return;
    }
    std::uint8_t Stop;
    if (StopBits == 1)
        Stop = ftStopBits1;
    else if (StopBits == 2)
        Stop = ftStopBits2;
    else {
        ReportError("SetDataCharacteristics - StopBit-count not applicable (" + std::to_string(StopBits) + ")", -1);
        return;
    }
    if (Parity < paNone || Parity > paSpace) {
        ReportError("SetDataCharacteristics - Parity value not found (" + std::to_string(Parity) + ")", -1);
        return;
    }
    Status = PortCall([&](TFtPort& P) {
        return P.SetDataCharacteristics(DataBits, Stop, static_cast<std::uint8_t>(Parity));
    });
    if (Status != ftOk)
        ReportError("FT_SetDataCharacteristics", Status);
    // The table is indexed by the TFT_FlowControl value, so flRTS_CTS (1) selects ftFlowRtsCts;
    // the range check below keeps the index inside the table.
    static const std::uint16_t FlowModes[] = {ftFlowNone, ftFlowRtsCts, ftFlowDtrDsr, ftFlowXonXoff};
    if (FlowControl < flNone || FlowControl > flXOnXOff) {
        ReportError("SetFlowControl - FlowControl value not found (" + std::to_string(FlowControl) + ")", -1);
        return;
    }
    Status = PortCall([&](TFtPort& P) { return P.SetFlowControl(FlowModes[FlowControl], XOn, XOff); });
    if (Status != ftOk)
        ReportError("FT_SetFlowControl", Status);
    Status = PortCall([&](TFtPort& P) { return P.SetTimeouts(ReadTimeout, WriteTimeout); });
    if (Status != ftOk)
        ReportError("FT_SetTimeouts", Status);
}

int TFTDI_Dev::Read(std::uint8_t* Buffer, int Count)
{
    auto Move = [Buffer](TFtPort& P, std::uint32_t Size, std::uint32_t& Done) { return P.Read(Buffer, Size, Done); };
    return Transfer("Read", "BytesReturned", Buffer, Count, Move);
}

int TFTDI_Dev::Write(const std::uint8_t* Buffer, int Count)
{
    auto Move = [Buffer](TFtPort& P, std::uint32_t Size, std::uint32_t& Done) { return P.Write(Buffer, Size, Done); };
    return Transfer("Write", "BytesWritten", Buffer, Count, Move);
}

int TFTDI_Dev::Transfer(const char* Name, const char* CountLabel, const std::uint8_t* Buffer, int Count,
                        const std::function<int(TFtPort&, std::uint32_t Size, std::uint32_t& Done)>& Move)
{
    std::uint32_t Done = 0;
    // A count of zero or less makes no driver call and is reported as invalid arguments, so 0 is
    // returned.
    const int Status = Count <= 0 ? ftInvalidArgs : PortCall([&](TFtPort& P) {
        return Move(P, static_cast<std::uint32_t>(Count), Done);
    });
    if (Status != ftOk) {
        ReportError(std::string("FT_") + Name, Status);
        return 0;
    }
    // The lock-free flag avoids building the dump when there is no trace; only the Done bytes are
    // dumped, not Count.
    if (TraceOpen())
        TraceLines(std::string("TFTDI_Dev.") + Name, [&] {
            std::vector<std::string> Lines{std::string(CountLabel) + ": " + std::to_string(Done)};
            for (auto& Line : DumpLines(Buffer, Done))
                Lines.push_back(std::move(Line));
            return Lines;
        }());
    return static_cast<int>(Done);
}

void TFTDI_Dev::Purge(std::uint32_t Mask)
{
    const int Status = PortCall([&](TFtPort& P) { return P.Purge(Mask); });
    if (Status != ftOk)
        ReportError("FT_Purge", Status);
}

int TFTDI_Dev::GetQueueStatus()
{
    std::uint32_t Waiting = 0;
    const int Status = PortCall([&](TFtPort& P) { return P.GetQueueStatus(Waiting); });
    if (Status != ftOk) {
        ReportError("FT_GetQueueStatus", Status);
        return 0;
    }
    return static_cast<int>(Waiting);
}

bool TFTDI_Dev::ReadEEPROM(TFtEepromTexts& Data)
{
    TFtEepromTexts Raw;
    const int Status = PortCall([&](TFtPort& P) { return P.ReadEeprom(Raw); });
    if (Status != ftOk) {
        ReportError("FT_EE_Read", Status);
        Data = TFtEepromTexts{};
        return false;
    }
    // Each text in its buffer of 65, 17, 65 and 17 bytes.
    auto Cut = [](std::string Text, std::size_t Size) {
        // Pads with zeros or cuts to the buffer size before the NUL cut, so a 65-byte description
        // with no zero byte keeps 64 characters.
        Text.resize(Size, '\0');
        CutAtNul(Text);
        return Text;
    };
    Data.Manufacturer = Cut(Raw.Manufacturer, 65);
    Data.ManufacturerId = Cut(Raw.ManufacturerId, 17);
    Data.Description = Cut(Raw.Description, 65);
    Data.SerialNumber = Cut(Raw.SerialNumber, 17);
    return true;
}

std::uint32_t TFTDI_Dev::TraceTime()
{
    return Clock().NowMs();
}

void TFTDI_Dev::ResetTraceTimer()
{
    std::lock_guard Guard(FTraceMutex);
    FTraceStart = TraceTime();
    Trace("TFTDI_Dev.ResetTraceTimer");
}

std::string TFTDI_Dev::FormatTraceTime(std::uint32_t Milliseconds)
{
    // Pads to seven digits and puts a dot before the last three: 1234 gives "0001.234", and
    // 12345678 gives "12345.678".
    std::string Digits = std::to_string(Milliseconds);
    if (Digits.size() < 7)
        Digits.insert(0, 7 - Digits.size(), '0');
    Digits.insert(Digits.size() - 3, 1, '.');
    return Digits;
}

std::vector<std::string> TFTDI_Dev::DumpLines(const std::uint8_t* Data, std::size_t Count)
{
    std::vector<std::string> Lines;
    if (Count == 0)
        return Lines;
    std::string Line;
    // Printable bytes 0x21..0x7E appear as themselves, and all others, space included, appear as
    // "[XX]". Column runs one ahead of the line length, so the first line holds at most 75
    // characters and each continuation line holds four spaces plus at most 75.
    int Column = 5;
    for (std::size_t i = 0; i < Count; ++i) {
        std::string Item;
        if (Data[i] >= 0x21 && Data[i] <= 0x7E) {
            Item.assign(1, static_cast<char>(Data[i]));
        } else {
            static const char Hex[] = "0123456789ABCDEF";
            Item = {'[', Hex[Data[i] >> 4], Hex[Data[i] & 15], ']'};
        }
        const int Width = static_cast<int>(Item.size());
        Column += Width;
        if (Column > 80) {
            Lines.push_back(Line);
            Line = "    ";
            Column = Width + 5;
        }
        Line += Item;
    }
    Lines.push_back(Line);
    return Lines;
}

void TFTDI_Dev::Trace(const std::string& Text)
{
    TraceLines(Text, {});
}

void TFTDI_Dev::TraceLines(const std::string& Stamped, const std::vector<std::string>& Plain)
{
    // Recursive because ResetTraceTimer calls Trace while holding this mutex, and WriteLine takes
    // it again here.
    std::lock_guard Guard(FTraceMutex);
    if (!FTraceFile)
        return;
    // Unsigned subtraction still gives the elapsed time after the millisecond counter wraps at
    // 2^32.
    std::string Stamp = FormatTraceTime(TraceTime() - FTraceStart);
    if (Stamp.size() < 8)
        Stamp.insert(0, 8 - Stamp.size(), ' ');
    WriteLine(Stamp + " " + Stamped);
    for (const std::string& Line : Plain)
        WriteLine(Line);
}

void TFTDI_Dev::WriteLine(const std::string& Text)
{
    std::lock_guard Guard(FTraceMutex);
    if (!FTraceFile)
        return;
    std::fwrite(Text.data(), 1, Text.size(), FTraceFile);
    std::fwrite("\r\n", 1, 2, FTraceFile);
    // Each line is flushed, so the trace is complete up to its last line even if the program
    // stops.
    std::fflush(FTraceFile);
}

void TFTDI_Dev::ReportError(const std::string& FunctionName, int Status)
{
    // A zero status is never reported; the text is the function name followed by the driver's
    // status text.
    if (!EnableErrorReports || Status == 0)
        return;
    if (ErrorBox)
        ErrorBox(FunctionName + FtStatusText(Status));
}
