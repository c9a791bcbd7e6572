// The device wrapper: trace line format, byte dumps, the trace of one link check line by line,
// opening and closing, driver-failure reports and a close while another thread reads.
#include "comm/frm_comm.h"
#include "comm/result_codes.h"
#include "comm/traced_device.h"
#include "sim/sim_device.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

struct TStampCase {
    std::uint32_t Ms;
    const char* Text;
};

class TraceStamps : public ::testing::TestWithParam<TStampCase> {};

TEST_P(TraceStamps, HaveThreeDecimalsAndFourIntegerDigits)
{
    // Milliseconds are shown as seconds with three decimals, the integer part zero-padded to four
    // digits and widened when needed: 61234 gives 0061.234 and 10000000 gives 10000.000.
    EXPECT_EQ(TFTDI_Dev::FormatTraceTime(GetParam().Ms), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Ms, TraceStamps,
                         ::testing::Values(TStampCase{0, "0000.000"}, TStampCase{999, "0000.999"},
                                           TStampCase{1000, "0001.000"}, TStampCase{61234, "0061.234"},
                                           TStampCase{9999999, "9999.999"}, TStampCase{10000000, "10000.000"},
                                           TStampCase{12345678, "12345.678"}),
                         [](const auto& Info) { return "Ms" + std::to_string(Info.param.Ms); });

struct TDumpCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    std::vector<std::string> Lines;
};

class ByteDumps : public ::testing::TestWithParam<TDumpCase> {};

TEST_P(ByteDumps, WrapBeforeColumnEighty)
{
    // Bytes 0x21 to 0x7E print as characters, and every other byte, including a blank, as [XX]
    // hex. Continuation lines start with four spaces. A line holds 75 columns after its prefix, so
    // 18 hex groups of four fit (72) but a 19th would not (76).
    EXPECT_EQ(TFTDI_Dev::DumpLines(GetParam().Bytes.data(), GetParam().Bytes.size()), GetParam().Lines);
}

std::string Repeat(const std::string& Item, int Count)
{
    std::string Text;
    for (int i = 0; i < Count; ++i)
        Text += Item;
    return Text;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ByteDumps,
    ::testing::Values(TDumpCase{"BlankAndLineEnd", {'O', 'K', ' ', 13, 10}, {"OK[20][0D][0A]"}},
                      TDumpCase{"PrintableEdgesDelAndNul", {0x21, 0x7E, 0x7F, 0x00}, {"!~[7F][00]"}},
                      TDumpCase{"ThirtyControlBytes",
                                std::vector<std::uint8_t>(30, 1),
                                {Repeat("[01]", 18), "    " + Repeat("[01]", 12)}},
                      // 75 printable characters fill columns 6 to 80; the 76th wraps.
                      TDumpCase{"SeventySixPrintable", std::vector<std::uint8_t>(76, 'x'), {std::string(75, 'x'), "    x"}},
                      TDumpCase{"Empty", {}, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TCutCase {
    const char* Name;
    std::string Raw;
    std::string Text;
};

class CutAtNulCases : public ::testing::TestWithParam<TCutCase> {};

TEST_P(CutAtNulCases, EndAtTheFirstZeroOrDropTheTerminatorsPlace)
{
    std::string Text = GetParam().Raw;
    // Cuts at the first zero. Without one, the last character is dropped as the terminator's
    // place, so "ABCDEFGH" becomes "ABCDEFG". An empty string stays empty.
    CutAtNul(Text);
    EXPECT_EQ(Text, GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Texts, CutAtNulCases,
                         ::testing::Values(TCutCase{"PaddedWithZeros", std::string("KD300\0\0\0", 8), "KD300"},
                                           TCutCase{"ZeroInTheLastPlace", std::string("ABCDEFG\0", 8), "ABCDEFG"},
                                           TCutCase{"NoZero", "ABCDEFGH", "ABCDEFG"}, TCutCase{"Empty", "", ""}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Reads the file as bytes and splits on '\n', stripping one '\r' from each piece. A trailing '\n'
// adds no empty line. AllEndInCrLf ends false if the file is empty or any piece lacks '\r',
// including an unterminated last one.
std::vector<std::string> FileLines(const std::string& Path, bool& AllEndInCrLf)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Buffer;
    Buffer << In.rdbuf();
    const std::string Text = Buffer.str();
    std::vector<std::string> Lines;
    AllEndInCrLf = !Text.empty();
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const std::size_t End = Text.find('\n', Pos);
        std::string Line = Text.substr(Pos, End == std::string::npos ? std::string::npos : End - Pos);
        if (Line.empty() || Line.back() != '\r')
            AllEndInCrLf = false;
        else
            Line.pop_back();
        Lines.push_back(Line);
        Pos = End == std::string::npos ? Text.size() : End + 1;
    }
    return Lines;
}

class TracedLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TracePath = Dir.filePath("comm.trc").toStdString();
        // The description KD300 is the one the trace header shows after "Description:".
        Bus->Plug("FT4XQ2ZB", "KD300");
        Comm.Converter.SerialNumber = "FT4XQ2ZB";
        Comm.Converter.TraceName = TracePath;
        // A fixed date text makes the header's second line the same on every run.
        Comm.Converter.DateTimeText = [] { return std::string("12.12.2026 13:30:00"); };
    }

    QTemporaryDir Dir;
    std::string TracePath;
    std::shared_ptr<TSimBus> Bus = TSimBus::Virtual();
    TfrmComm Comm{nullptr, Bus};
};

TEST_F(TracedLink, LinkCheckTraceReadsLineByLine)
{
    Comm.Converter.SetConnected(true);
    // The connect and close around the check make the trace hold exactly one opening.
    EXPECT_EQ(Comm.GetConnection(), rcOk);
    Comm.Converter.SetConnected(false);
    // Request "KD" + CRC C336 + CR (7 bytes, 607 us), 5 ms latency, reply of 10 bytes (868 us): the
    // first read returns 2 ms after the last byte (8.475 ms), the empty read 20 ms later.
    const std::vector<std::string> Expected = {
        "0000.000 TFTDI_Dev.ResetTraceTimer",
        "12.12.2026 13:30:00",
        "0000.000 TFTDI_Dev.OpenBySerial",
        "SerialNumber: FT4XQ2ZB",
        "Description: KD300",
        "0000.000 > TfrmComm.GetConnection",
        "0000.000 > TfrmComm.GetCrcDataPack",
        "0000.000   TfrmComm.GetCrcDataPack, NumOfRetries: 0",
        "0000.000 > TfrmComm.SendString",
        "0000.000 TFTDI_Dev.Write",
        "BytesWritten: 7",
        "KDC336[0D]",
        "0000.000 < TfrmComm.SendString",
        "0000.008 TFTDI_Dev.Read",
        "BytesReturned: 10",
        "BODP0080[E8][BE]",
        "0000.028 TFTDI_Dev.Read",
        "BytesReturned: 0",
        "0000.028 Len: 10",
        "0000.028 LenSoll: 8",
        "0000.028 < TfrmComm.GetCrcDataPack (0)",
        "0000.028 < TfrmComm.GetConnection",
    };
    bool CrLf = false;
    const auto Lines = FileLines(TracePath, CrLf);
    ASSERT_EQ(Lines.size(), Expected.size());
    for (std::size_t i = 0; i < Lines.size(); ++i)
        EXPECT_EQ(Lines[i], Expected[i]) << "line " << i + 1;
    // Every line, including the last, ends in CR LF.
    EXPECT_TRUE(CrLf);
}

struct TClosingCase {
    const char* Method;
    std::function<int(TfrmComm&)> Run;
    const char* LastLine;  // after a failed exchange
};

class ClosingLines : public TracedLink, public ::testing::WithParamInterface<TClosingCase> {};

TEST_P(ClosingLines, AreWrittenAlwaysOrOnlyOnSuccess)
{
    TSimFault Silence;
    Silence.Kind = TSimFaultKind::Silence;
    Silence.Times = -1;
    // A second device that stays silent for every exchange, so each method's request times out.
    Bus->Plug("FT4XQ2ZC", "KD300")->InjectFault(Silence);
    Comm.Converter.SerialNumber = "FT4XQ2ZC";
    Comm.Converter.SetConnected(true);
    EXPECT_EQ(GetParam().Run(Comm), rcTimeout);
    Comm.Converter.SetConnected(false);
    bool CrLf = false;
    const auto Lines = FileLines(TracePath, CrLf);
    ASSERT_FALSE(Lines.empty());
    // substr(9) skips the eight-character stamp and its blank. GetConnection and Disconnect still
    // write their closing line. GetSetup and GetDaten end at the GetCrcDataPack exit, with no
    // closing line of their own.
    EXPECT_EQ(Lines.back().substr(9), GetParam().LastLine);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ClosingLines,
    ::testing::Values(
        TClosingCase{"GetConnection", [](TfrmComm& C) { return C.GetConnection(); }, "< TfrmComm.GetConnection"},
        TClosingCase{"Disconnect", [](TfrmComm& C) { return C.Disconnect(); }, "< TfrmComm.Disconnect"},
        TClosingCase{"GetSetup",
                     [](TfrmComm& C) {
                         TRecorderSetup S;
                         return C.GetSetup(S);
                     },
                     "< TfrmComm.GetCrcDataPack (2)"},
        TClosingCase{"GetDaten",
                     [](TfrmComm& C) {
                         TMatrixData M;
                         return C.GetDaten(M);
                     },
                     "< TfrmComm.GetCrcDataPack (2)"}),
    [](const auto& Info) { return std::string(Info.param.Method); });

TEST_F(TracedLink, EveryOpeningAppendsItsHeader)
{
    Comm.Converter.SetConnected(true);
    Comm.Converter.SetConnected(false);
    Bus->Clock().SleepMs(61234);
    Comm.Converter.SetConnected(true);
    Bus->Clock().SleepMs(1500);
    Comm.Trace("after a second and a half");
    Comm.Converter.SetConnected(false);
    bool CrLf = false;
    const auto Lines = FileLines(TracePath, CrLf);
    ASSERT_EQ(Lines.size(), 11u);
    EXPECT_EQ(Lines[0], "0000.000 TFTDI_Dev.ResetTraceTimer");
    EXPECT_EQ(Lines[5], "0000.000 TFTDI_Dev.ResetTraceTimer");
    EXPECT_EQ(Lines[10], "0001.500 after a second and a half");
}

TEST_F(TracedLink, UnknownSerialNumberOpensNothingAndWritesNoHeader)
{
    std::vector<std::string> Boxes;
    Comm.Converter.ErrorBox = [&](const std::string& Text) { Boxes.push_back(Text); };
    Comm.Converter.SerialNumber = "NOSUCH";
    // An unknown serial number opens nothing and creates no trace file.
    EXPECT_FALSE(Comm.Converter.OpenBySerial());
    EXPECT_FALSE(Comm.Converter.Connected());
    EXPECT_FALSE(std::ifstream(TracePath).good());
    EXPECT_TRUE(Boxes.empty());  // error reports are off on the recorder's device
    Comm.Converter.EnableErrorReports = true;
    // The same failure produces exactly one box once reports are enabled.
    EXPECT_FALSE(Comm.Converter.OpenBySerial());
    EXPECT_EQ(Boxes, std::vector<std::string>{"FT_OpenEx - Device not found..."});
}

TEST_F(TracedLink, ConnectedTwiceOpensOnceAndClosedTwiceDoesNothing)
{
    Comm.Converter.SetConnected(true);
    Comm.Converter.SetConnected(true);  // a second open of the same device would fail
    EXPECT_TRUE(Comm.Converter.Connected());
    Comm.Converter.SetConnected(false);
    std::vector<std::string> Boxes;
    Comm.Converter.EnableErrorReports = true;
    Comm.Converter.ErrorBox = [&](const std::string& Text) { Boxes.push_back(Text); };
    // A second close of an already closed device reports nothing.
    Comm.Converter.SetConnected(false);
    EXPECT_FALSE(Comm.Converter.Connected());
    EXPECT_TRUE(Boxes.empty());
}

TEST(FtdiDevice, SleepTimeKeepsOnlyValidValues)
{
    TFTDI_Dev Dev(TSimBus::Virtual());
    // The default is 10 ms. Setting 0 or 1001 leaves the value unchanged, while 1000 is accepted.
    EXPECT_EQ(Dev.SleepTime(), 10);
    Dev.SetSleepTime(0);
    Dev.SetSleepTime(1001);
    EXPECT_EQ(Dev.SleepTime(), 10);
    Dev.SetSleepTime(1000);
    EXPECT_EQ(Dev.SleepTime(), 1000);
}

struct TLineSettingsCase {
    const char* Name;
    std::uint8_t DataBits;
    std::uint8_t StopBits;
    int Parity;
    int FlowControl;
    std::vector<std::string> Reports;
};

class LineSettings : public ::testing::TestWithParam<TLineSettingsCase> {};

TEST_P(LineSettings, ReportValuesTheDriverCannotTake)
{
    auto Bus = TSimBus::Virtual();
    Bus->Plug("A1", "KD300");
    TFTDI_Dev Dev(Bus);
    std::vector<std::string> Reports;
    Dev.EnableErrorReports = true;
    Dev.ErrorBox = [&](const std::string& Text) { Reports.push_back(Text); };
    Dev.SerialNumber = "A1";
    Dev.DataBits = GetParam().DataBits;
    Dev.StopBits = GetParam().StopBits;
    Dev.Parity = GetParam().Parity;
    Dev.FlowControl = GetParam().FlowControl;
    // Each unsupported value produces one report, of the form "call - problem (value) - unknown
    // (-1)", and the device still opens.
    EXPECT_TRUE(Dev.OpenBySerial());  // failures of the settings do not undo the opening
    EXPECT_EQ(Reports, GetParam().Reports);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LineSettings,
    ::testing::Values(
        TLineSettingsCase{"EightBitsOneStop", 8, 1, paNone, flNone, {}},
        TLineSettingsCase{"SevenBitsTwoStopsSpaceParityXOnXOff", 7, 2, paSpace, flXOnXOff, {}},
        TLineSettingsCase{"NineDataBits",
                          9,
                          1,
                          paNone,
                          flNone,
                          {"SetDataCharacteristics - WordLength not applicable (9) - unknown (-1)"}},
        TLineSettingsCase{"ThreeStopBits",
                          8,
                          3,
                          paNone,
                          flNone,
                          {"SetDataCharacteristics - StopBit-count not applicable (3) - unknown (-1)"}},
        TLineSettingsCase{"UnknownParity",
                          8,
                          1,
                          5,
                          flNone,
                          {"SetDataCharacteristics - Parity value not found (5) - unknown (-1)"}},
        TLineSettingsCase{"UnknownFlowControl",
                          8,
                          1,
                          paNone,
                          4,
                          {"SetFlowControl - FlowControl value not found (4) - unknown (-1)"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FtdiDevice, ClosedDeviceFailsEveryCallQuietly)
{
    TFTDI_Dev Dev(TSimBus::Virtual());
    std::uint8_t Byte = 'x';
    // On a closed device, Read, Write and GetQueueStatus return 0 and Purge does not throw.
    EXPECT_EQ(Dev.Read(&Byte, 1), 0);
    EXPECT_EQ(Dev.Write(&Byte, 1), 0);
    EXPECT_EQ(Dev.GetQueueStatus(), 0);
    Dev.Purge(ftPurgeRx | ftPurgeTx);
}

TEST(FtdiDevice, QueueStatusCountsBytesThatHaveArrived)
{
    auto Bus = TSimBus::Virtual();
    Bus->Plug("A1", "KD300");
    TFTDI_Dev Dev(Bus);
    Dev.SerialNumber = "A1";
    ASSERT_TRUE(Dev.OpenBySerial());
    const std::string Request = "KDC336\r";
    ASSERT_EQ(Dev.Write(reinterpret_cast<const std::uint8_t*>(Request.data()), 7), 7);
    // Virtual time has not advanced yet, so no reply byte has arrived.
    EXPECT_EQ(Dev.GetQueueStatus(), 0);
    Bus->Clock().SleepMs(100);
    // After 100 ms the 10-byte reply is queued; purging the receive side then empties the queue.
    EXPECT_EQ(Dev.GetQueueStatus(), 10);
    Dev.Purge(ftPurgeRx);
    EXPECT_EQ(Dev.GetQueueStatus(), 0);
}

TEST(FtdiDevice, CloseWhileAnotherThreadReadsIsSafe)
{
    // A steady clock is used instead of virtual time, because the reader thread runs on real time
    // alongside the test thread.
    auto Bus = std::make_shared<TSimBus>(std::make_shared<TSteadyLinkClock>());
    auto Device = Bus->Plug("A1", "KD300");
    TSimFault Babble;
    Babble.Kind = TSimFaultKind::Babble;
    Babble.Times = -1;
    Device->InjectFault(Babble);
    TFTDI_Dev Dev(Bus);
    Dev.SerialNumber = "A1";
    // A 5 ms read timeout keeps each read short, so the loop keeps calling Read across the close.
    Dev.ReadTimeout = 5;
    ASSERT_TRUE(Dev.OpenBySerial());
    const std::string Request = "KDC336\r";
    Dev.Write(reinterpret_cast<const std::uint8_t*>(Request.data()), 7);
    std::atomic<bool> Stop{false};
    std::atomic<int> Reads{0};
    std::thread Reader([&] {
        std::vector<std::uint8_t> Buffer(65536);
        while (!Stop) {
            if (Dev.Connected())
                Dev.Read(Buffer.data(), static_cast<int>(Buffer.size()));
            else
                Dev.Read(Buffer.data(), 1);  // a read on the closed device fails quietly
            ++Reads;
        }
    });
    // Waiting for three reads before the close and three after it shows that the reader keeps
    // running, through the closed-device path, once the device is gone.
    while (Reads < 3)
        std::this_thread::yield();
    Dev.Close();
    const int ReadsAtClose = Reads;
    while (Reads < ReadsAtClose + 3)
        std::this_thread::yield();
    Stop = true;
    Reader.join();
    EXPECT_FALSE(Dev.Connected());
}

}  // namespace
