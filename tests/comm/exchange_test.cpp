// The frame exchange against the simulated recorder on virtual time: request framing, every kind of
// damaged reply with the result and the attempts it costs, the idle limits, sending in pieces, the
// refusal of a nested exchange and a device that goes away while the exchange waits.
#include "comm/crc_exchange.h"
#include "comm/result_codes.h"
#include "comm/thread_exchange.h"
#include "link_fixture.h"

#include <QTimer>

#include <atomic>
#include <cctype>
#include <thread>

namespace {

// A command and the full frame it must become.
struct TRequestCase {
    std::string Command;
    std::string Frame;
};

class RequestFrames : public TLinkFixture, public ::testing::WithParamInterface<TRequestCase> {};

TEST_P(RequestFrames, CarryTheCrcDigitsAndReachTheRecorder)
{
    const TRequestCase& Case = GetParam();
    // RequestFrame appends four CRC digits and a carriage return; the device logs each request
    // without that carriage return.
    EXPECT_EQ(RequestFrame(Case.Command), Case.Frame);
    TReplyBuffer Buffer;
    // One attempt, an idle limit of 80 reads and no pause; only the request that goes out is
    // checked here.
    Comm->GetCrcDataPack(Case.Command, Buffer, 1, 80, 0);
    ASSERT_EQ(Device->RequestCount(), 1);
    EXPECT_EQ(Device->Requests()[0] + "\r", Case.Frame);
}

// CRC-16/ARC digits computed independently of the code under test.
INSTANTIATE_TEST_SUITE_P(Commands, RequestFrames,
                         ::testing::Values(TRequestCase{"KD", "KDC336\r"}, TRequestCase{"KDZ", "KDZ2DC3\r"},
                                           TRequestCase{"KDxp", "KDxp1574\r"}, TRequestCase{"KDxC", "KDxC0034\r"},
                                           TRequestCase{"KDxs", "KDxs1434\r"}, TRequestCase{"KDxM0", "KDxM0A305\r"},
                                           TRequestCase{"KDxM28", "KDxM28B163\r"},
                                           TRequestCase{"KDxW", "KDxW0F34\r"},
                                           TRequestCase{std::string("KD\0x", 4), std::string("KD\0xD357\r", 9)}),
                         [](const auto& Info) {
                             // Characters that are not letters or digits, the NUL byte included,
                             // become underscores, so "KD\0x" is named KD_x.
                             std::string Name;
                             for (char C : Info.param.Command)
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

// One damaged-reply row: the fault injected into the simulated device and what five attempts must
// yield.
struct TReplyCase {
    const char* Name;
    TSimFault Fault;
    int Result;
    int Requests;  // complete requests the recorder received
    int Failed;    // attempts added to ErrorCounters[0]
};

// A Times of -1 keeps a fault active for every exchange.
constexpr int Always = -1;

TSimFault Fault(TSimFaultKind Kind, int Times = Always)
{
    TSimFault F;
    F.Kind = Kind;
    F.Times = Times;
    return F;
}
TSimFault LengthText(const char* Text)
{
    TSimFault F = Fault(TSimFaultKind::LengthText);
    F.Text = Text;
    return F;
}
// Sets any int field of TSimFault through a member pointer, such as Delta or Count, and returns
// the changed copy.
TSimFault With(TSimFault F, int TSimFault::*Field, int Value)
{
    F.*Field = Value;
    return F;
}
// Builds a fault with a gap in microseconds and an offset, used for split and delayed replies.
TSimFault Gap(TSimFaultKind Kind, std::int64_t GapUs, int Offset = 0)
{
    TSimFault F = Fault(Kind);
    F.GapUs = GapUs;
    F.Offset = Offset;
    return F;
}
// Builds a fault whose reply carries the given status character.
TSimFault Status(char C)
{
    TSimFault F = Fault(TSimFaultKind::Status);
    F.Status = C;
    return F;
}

class ReplyFrames : public TLinkFixture, public ::testing::WithParamInterface<TReplyCase> {};

TEST_P(ReplyFrames, GiveTheirResultAfterTheirAttempts)
{
    const TReplyCase& Case = GetParam();
    Device->InjectFault(Case.Fault);
    TReplyBuffer Buffer;
    // At most five attempts, each ending after 80 empty reads.
    EXPECT_EQ(Comm->GetCrcDataPack("KDxW", Buffer, 5, 80, 0), Case.Result);
    EXPECT_EQ(Device->RequestCount(), Case.Requests);
    EXPECT_EQ(Comm->ErrorCounters[0], Case.Failed);
    if (Case.Result == rcOk) {
        // The length field counts all but two bytes of the frame: here 40 against the 42 received.
        // The payload's first big-endian long word is the device's first wind count.
        EXPECT_EQ(Buffer.FrameLength, 40u);
        TReplyCursor Payload = Buffer.Payload();
        EXPECT_EQ(ReadBELongWord(Payload), Device->Recorder().State.WindCounts[0]);
    }
}

// The rows give the retry rule by result. CRC failures, status 1 to 3, and a length that is not a
// number use all five attempts. Anything ending as rcTimeout stops after two, and status 9 stops
// after one. A single bad reply or short write followed by a good exchange costs one counted
// attempt. A leading blank in the length is accepted. Gaps of 300 ms and delays of 1 s stay within
// the 80 × 20 ms idle limit; 5 s does not.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReplyFrames,
    ::testing::Values(
        TReplyCase{"Good", Fault(TSimFaultKind::Silence, 0), rcOk, 1, 0},
        TReplyCase{"PayloadBitOnce", Fault(TSimFaultKind::FlipPayloadBit, 1), rcOk, 2, 1},
        TReplyCase{"PayloadBitAlways", Fault(TSimFaultKind::FlipPayloadBit), rcCrcReceive, 5, 5},
        TReplyCase{"CrcByteAlways", Fault(TSimFaultKind::FlipCrcByte), rcCrcReceive, 5, 5},
        TReplyCase{"WrongMagic", Fault(TSimFaultKind::WrongMagic), rcTimeout, 2, 2},
        TReplyCase{"LengthWithBlank", LengthText(" 40"), rcOk, 1, 0},
        TReplyCase{"LengthNotANumber", LengthText("4x0"), rcIncorrectData, 5, 5},
        TReplyCase{"LengthBelowHead", LengthText("005"), rcTimeout, 2, 2},
        TReplyCase{"LengthNegative", LengthText("-40"), rcTimeout, 2, 2},
        TReplyCase{"LengthBeyondBuffer", LengthText("600"), rcTimeout, 2, 2},
        TReplyCase{"LengthOneTooLong", With(Fault(TSimFaultKind::LengthDelta), &TSimFault::Delta, 1), rcTimeout, 2, 2},
        TReplyCase{"LengthOneTooShort", With(Fault(TSimFaultKind::LengthDelta), &TSimFault::Delta, -1), rcTimeout, 2,
                   2},
        TReplyCase{"Truncated", With(Fault(TSimFaultKind::TruncateReply), &TSimFault::Count, 3), rcTimeout, 2, 2},
        TReplyCase{"StrayTrailingByte", Fault(TSimFaultKind::StrayBytes), rcTimeout, 2, 2},
        TReplyCase{"SplitShortGap", Gap(TSimFaultKind::SplitReply, 15000, 20), rcOk, 1, 0},
        TReplyCase{"SplitLongGap", Gap(TSimFaultKind::SplitReply, 300000, 9), rcOk, 1, 0},
        TReplyCase{"DelayWithinLimit", Gap(TSimFaultKind::Delay, 1000000), rcOk, 1, 0},
        TReplyCase{"DelayBeyondLimit", Gap(TSimFaultKind::Delay, 5000000), rcTimeout, 2, 2},
        TReplyCase{"Silence", Fault(TSimFaultKind::Silence), rcTimeout, 2, 2},
        TReplyCase{"Status1", Status('1'), rcUnknownCommand, 5, 5},
        TReplyCase{"Status2", Status('2'), rcCrcSend, 5, 5},
        TReplyCase{"Status3", Status('3'), rcCrcSend, 5, 5},
        TReplyCase{"Status9", Status('9'), rcRtcTimeout, 1, 1},
        TReplyCase{"Babble", Fault(TSimFaultKind::Babble), rcTimeout, 2, 2},
        TReplyCase{"ShortWriteAlways", Fault(TSimFaultKind::ShortWrite), rcTimeout, 0, 2},
        TReplyCase{"ShortWriteOnce", Fault(TSimFaultKind::ShortWrite, 1), rcOk, 1, 1}),
    [](const ::testing::TestParamInfo<TReplyCase>& Info) { return std::string(Info.param.Name); });

TEST_F(TLinkFixture, NoAnswerCostsTwoAttemptsOfEightyEmptyReads)
{
    Device->InjectFault(Fault(TSimFaultKind::Silence));
    const std::int64_t Start = NowUs();
    TReplyBuffer Buffer;
    EXPECT_EQ(Comm->GetCrcDataPack("KD", Buffer, 5, 80, 0), rcTimeout);
    // 2 attempts × 80 empty reads × 20,000 µs = 3,200,000 µs.
    EXPECT_EQ(NowUs() - Start, 2 * 80 * 20000);  // each empty read costs the 20 ms read time-out
}

TEST_F(TLinkFixture, LongerIdleLimitWaitsForASlowRecorder)
{
    Device->InjectFault(Gap(TSimFaultKind::Delay, 5000000));
    TReplyBuffer Buffer;
    // An idle limit of 500 reads of 20 ms is 10 s, so a 5 s delay is answered on the first
    // request.
    EXPECT_EQ(Comm->GetCrcDataPack("KDxs", Buffer, 5, 500, 0), rcOk);
    EXPECT_EQ(Device->RequestCount(), 1);
}

TEST_F(TLinkFixture, DelayIsSpentBeforeTheFirstRead)
{
    TReplyBuffer Buffer;
    const std::int64_t Start = NowUs();
    EXPECT_EQ(Comm->GetCrcDataPack("KD", Buffer, 5, 80, 3000), rcOk);
    // 3 s pause, the reply (already complete by then) in one read, one empty read.
    EXPECT_EQ(NowUs() - Start, 3000000 + 20000);
}

TEST_F(TLinkFixture, FailedSendIsPurgedAndPausedBeforeTheNextAttempt)
{
    Device->InjectFault(Fault(TSimFaultKind::ShortWrite));
    const std::int64_t Start = NowUs();
    TReplyBuffer Buffer;
    EXPECT_EQ(Comm->GetCrcDataPack("KD", Buffer, 5, 80, 0), rcTimeout);
    // Each failed send costs a 50,000 µs pause, two attempts giving 100,000 µs.
    EXPECT_EQ(NowUs() - Start, 2 * 50000);  // no read is made after a failed send
}

TEST_F(TLinkFixture, BabblingDeviceIsCutOffByTheIdleLimit)
{
    Device->InjectFault(Fault(TSimFaultKind::Babble));
    const std::int64_t Start = NowUs();
    TReplyBuffer Buffer;
    EXPECT_EQ(Comm->GetCrcDataPack("KD", Buffer, 5, 80, 0), rcTimeout);
    // Each attempt ends after roughly 80 reads of 20 ms once more than a frame has come.
    EXPECT_LT(NowUs() - Start, 2 * 90 * 20000);
    // Received keeps counting past ReplyBufferSize while the attempt runs.
    EXPECT_GT(Buffer.Received, ReplyBufferSize);
}

// The GUI thread's exchange and the worker threads' exchange collect replies through one loop; each
// row runs through both.
class ReplyCollection : public TLinkFixture, public ::testing::WithParamInterface<bool> {
protected:
    // false runs the GUI thread's exchange on Comm. true runs a TThreadExchange on the same
    // converter, with a terminate flag that is never set.
    int OneAttempt(TReplyBuffer& Buffer)
    {
        if (!GetParam())
            return Comm->GetCrcDataPack("KDxW", Buffer, 1, 80, 0);
        std::atomic<bool> Terminated{false};
        TThreadExchange Worker(Comm->Converter, "TPingThrd", Terminated, false);
        return Worker.GetCrcDataPack("KDxW", Buffer, 1, 80, 0);
    }
};

TEST_P(ReplyCollection, CompleteFrameTooLongToAcceptEndsTheAttemptAtOnce)
{
    // The 42-byte frame stretched to the 602 bytes its length field announces.
    Device->InjectFault(LengthText("600"));
    // The length field says 600 and 560 stray bytes follow the 42-byte frame: 42 + 560 = 602 = 600
    // + 2, so the announced frame is complete yet too long.
    Device->InjectFault(With(Fault(TSimFaultKind::StrayBytes), &TSimFault::Count, 560));
    TReplyBuffer Buffer;
    const std::int64_t Start = NowUs();
    EXPECT_EQ(OneAttempt(Buffer), rcTimeout);
    EXPECT_EQ(Buffer.Received, 602u);
    // FrameLength stays 0 because the frame is never accepted.
    EXPECT_EQ(Buffer.FrameLength, 0u);
    // 602 bytes at line rate take about 52 ms; the idle limit alone would add 80 reads of 20 ms.
    EXPECT_LT(NowUs() - Start, 200000);
}

TEST_P(ReplyCollection, ZeroLengthFieldWaitsForTheIdleLimit)
{
    Device->InjectFault(LengthText("000"));
    TReplyBuffer Buffer;
    const std::int64_t Start = NowUs();
    EXPECT_EQ(OneAttempt(Buffer), rcTimeout);
    EXPECT_EQ(Buffer.Received, 42u);
    EXPECT_EQ(Buffer.FrameLength, 0u);
    // A zero length never completes a frame, so the attempt ends only after 80 empty reads; the
    // upper bound allows one more read plus 100 ms.
    EXPECT_GE(NowUs() - Start, 80 * 20000);
    EXPECT_LT(NowUs() - Start, 81 * 20000 + 100000);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, ReplyCollection, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "WorkerThread" : "GuiThread");
                         });

struct TSendCase {
    std::size_t Length;
    int Result;
    // Expected pause time in microseconds.
    std::int64_t PausesUs;
};

class SendPieces : public TLinkFixture, public ::testing::WithParamInterface<TSendCase> {};

TEST_P(SendPieces, LongRequestsGoOutIn128BytePiecesWithPauses)
{
    const std::int64_t Start = NowUs();
    EXPECT_EQ(Comm->SendString(std::string(GetParam().Length, 'A')), GetParam().Result);
    EXPECT_EQ(NowUs() - Start, GetParam().PausesUs);
}

// Pieces are 128 bytes with 200 ms between them: 129 bytes makes two pieces and one pause, and 276
// (128 + 128 + 20) makes three pieces and two pauses. 65,537 bytes is refused with rcTimeout
// before any time passes.
INSTANTIATE_TEST_SUITE_P(Lengths, SendPieces,
                         ::testing::Values(TSendCase{127, rcOk, 0}, TSendCase{128, rcOk, 0},
                                           TSendCase{129, rcOk, 200000}, TSendCase{276, rcOk, 400000},
                                           TSendCase{65537, rcTimeout, 0}),
                         [](const auto& Info) { return "Bytes" + std::to_string(Info.param.Length); });

TEST_F(TLinkFixture, NestedExchangeFromTheMessageLoopIsRefused)
{
    int Inner = -1;
    std::int64_t RequestsBeforeInner = -1;
    // The timer fires inside GetStatistics's wait, after its one request went out. The nested
    // GetConnection is refused with rcTimeout before sending, so the request count stays 1.
    QTimer::singleShot(0, [&] {
        RequestsBeforeInner = Device->RequestCount();
        Inner = Comm->GetConnection();
    });
    TMatrixData Matrix;
    EXPECT_EQ(Comm->GetStatistics(Matrix), rcOk);
    EXPECT_EQ(Inner, rcTimeout);
    EXPECT_EQ(RequestsBeforeInner, 1);
    EXPECT_EQ(Device->RequestCount(), 1);
    EXPECT_FALSE(Comm->ExchangeActive);
    EXPECT_EQ(Comm->GetConnection(), rcOk);  // the flag is clear between exchanges
}

TEST_F(TLinkFixture, WorkerThreadExchangesWithoutTheMessageLoop)
{
    bool TimerRan = false;
    QTimer::singleShot(0, [&] { TimerRan = true; });
    int Result = -1;
    // The exchange runs on its own thread; the GUI thread only joins, so the queued timer never
    // runs.
    std::thread Worker([&] { Result = Comm->GetConnection(); });
    Worker.join();
    EXPECT_EQ(Result, rcOk);
    EXPECT_FALSE(TimerRan);  // the GUI thread's messages run only in the GUI thread's waits
}

TEST_F(TLinkFixture, DeviceClosedDuringTheWaitEndsTheCallWithoutCounting)
{
    Device->InjectFault(Fault(TSimFaultKind::Silence));
    // Closing the converter during the wait ends the call with rcTimeout without counting an
    // attempt. The converter stays closed, so the next call also times out.
    QTimer::singleShot(0, [&] { Comm->Converter.SetConnected(false); });
    TReplyBuffer Buffer;
    EXPECT_EQ(Comm->GetCrcDataPack("KD", Buffer, 5, 80, 0), rcTimeout);
    EXPECT_EQ(Comm->ErrorCounters[0], 0);
    EXPECT_EQ(Comm->GetConnection(), rcTimeout);
}

TEST_F(TLinkFixture, UnpluggedDeviceEndsTheCallWithTimeout)
{
    // Losing the device 3 ms into the call counts two failed attempts, as silence does.
    Device->UnplugAfterMs(3);
    TReplyBuffer Buffer;
    EXPECT_EQ(Comm->GetCrcDataPack("KDxC", Buffer, 5, 80, 0), rcTimeout);
    EXPECT_EQ(Comm->ErrorCounters[0], 2);
}

TEST(ReplyVerification, ChecksRunInOrderLengthStatusCrc)
{
    // "BODP008" + status + CRC of the first 8 bytes, low byte first (computed by hand).
    auto Frame = [](char Status, std::uint8_t Low, std::uint8_t High) {
        return std::vector<std::uint8_t>{'B', 'O', 'D', 'P', '0', '0', '8', static_cast<std::uint8_t>(Status), Low, High};
    };
    const auto Good = Frame('0', 0xE8, 0xBE);
    EXPECT_EQ(VerifyReplyFrame(Good.data(), Good.size(), 8), rcOk);
    // A frame one byte longer than the data given, or a length field that disagrees with the size,
    // fails on length before status and CRC are looked at.
    EXPECT_EQ(VerifyReplyFrame(Good.data(), Good.size() + 1, 8), rcTimeout);
    EXPECT_EQ(VerifyReplyFrame(Good.data(), Good.size(), 7), rcTimeout);
    const auto BadCrc = Frame('0', 0xE8, 0xBF);
    EXPECT_EQ(VerifyReplyFrame(BadCrc.data(), BadCrc.size(), 8), rcCrcReceive);
    // The status is judged before the CRC: a refused request with a damaged CRC still reads as refused.
    const auto Refused = Frame('2', 0x00, 0x00);
    EXPECT_EQ(VerifyReplyFrame(Refused.data(), Refused.size(), 8), rcCrcSend);
    const auto Status2 = Frame('2', 0x69, 0x7F);
    // With a correct CRC, status '2' gives the same rcCrcSend as with a damaged one.
    EXPECT_EQ(VerifyReplyFrame(Status2.data(), Status2.size(), 8), rcCrcSend);
}

}  // namespace
