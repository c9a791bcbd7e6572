// The plain-text dialogues with the dongle and with the recorder's radio module, on virtual time.
#include "comm/dongle_dialogue.h"
#include "comm/radio_dialogue.h"
#include "comm/result_codes.h"
#include "radio_fixture.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace {

using TStrings = std::vector<std::string>;

// Fixture for the dialogue tests; LinkTo is the setup step they share.
class RadioDialogueTest : public TRadioFixture {
protected:
    // The dongle connected by radio to the recorder with the given id, out of configuration mode.
    void LinkTo(const std::string& Id)
    {
        // Each step of the connect sequence must succeed, and the dongle must end connected to the
        // id asked for.
        std::string Reply;
        ASSERT_EQ(Comm->StartRadioConnect(Reply), rcOk);
        ASSERT_EQ(Comm->DoRadioConnect(Id, Reply), rcOk);
        ASSERT_EQ(Comm->EndRadioConnect(Reply), rcOk);
        ASSERT_EQ(Dongle->ConnectedId(), Id);
        // The log is drained so that each test sees only its own writes.
        Writes();
    }
};

// One dongle request: the call, the writes it must make in order, and the whole reply it must
// return.
struct TDongleCase {
    const char* Name;
    std::function<int(TfrmComm&, std::string&)> Call;
    TStrings Writes;
    std::string Reply;
};

TEST_F(RadioDialogueTest, EveryDongleRequestIsOneWriteAndItsWaitEndsAtTheFirstEmptyReadAfterTheAnswer)
{
    AttachDongle({Peer("AB12", 100000), Peer("CD34", 300000)});
    // The info request's reply: the release line, then one line per register 01 to 20, each with a
    // two-digit number (N = 7 gives "#r07,5A", N = 12 gives "#r12,5A").
    std::string Registers = "#s00,R1.4\r\n";
    // The info request makes 22 writes: the opening one with S00, one per register, and the
    // closing tag.
    TStrings InfoWrites{"<CONFIG_MODE>\r\n#S00\r\n"};
    for (int N = 1; N <= 20; ++N) {
        const std::string Two = (N < 10 ? "0" : "") + std::to_string(N);
        InfoWrites.push_back("#R" + Two + "\r\n");
        Registers += "#r" + Two + ",5A\r\n";
    }
    InfoWrites.push_back("<\\CONFIG_MODE>\r\n");
    // The cases run in order on one link, so DoBroadCast follows StartBroadCast and DoRadioConnect
    // follows StartRadioConnect, as in a real sequence.
    const std::vector<TDongleCase> Cases = {
        {"StartBroadCast", [](TfrmComm& C, std::string& R) { return C.StartBroadCast(R); },
         {"<CONFIG_MODE>\r\n#S10000\r\n", "#S03\r\n"}, "#s10,000\r\n#s03,terminate connection\r\n"},
        {"DoBroadCast", [](TfrmComm& C, std::string& R) { return C.DoBroadCast(R); },
         {"#S01\r\n"}, "#s01,00x1yAB12\r\n#s01,00x1yCD34\r\n#s01,broadcast end\r\n"},
        {"EndBroadCast", [](TfrmComm& C, std::string& R) { return C.EndBroadCast(R); }, {"<\\CONFIG_MODE>\r\n"}, ""},
        {"StartRadioConnect", [](TfrmComm& C, std::string& R) { return C.StartRadioConnect(R); },
         {"<CONFIG_MODE>\r\n#S10001\r\n", "#S03\r\n"}, "#s10,001\r\n#s03,terminate connection\r\n"},
        {"DoRadioConnect", [](TfrmComm& C, std::string& R) { return C.DoRadioConnect("CD34", R); },
         {"#S02CD34\r\n"}, "#s02,ACK\r\n"},
        {"EndRadioConnect", [](TfrmComm& C, std::string& R) { return C.EndRadioConnect(R); },
         {"<\\CONFIG_MODE>\r\n"}, ""},
        {"GetDongleInfo", [](TfrmComm& C, std::string& R) { return C.GetDongleInfo(R); }, InfoWrites, Registers},
        {"GetDongleReleaseInfo", [](TfrmComm& C, std::string& R) { return C.GetDongleReleaseInfo(R); },
         {"<CONFIG_MODE>\r\n#S00\r\n", "<\\CONFIG_MODE>\r\n"}, "R1.4\r"},
    };
    for (const TDongleCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::int64_t Start = NowUs();
        // Starting from "stale" shows that every call replaces the reply; EndBroadCast must return
        // it empty.
        std::string Reply = "stale";
        EXPECT_EQ(Case.Call(*Comm, Reply), rcOk);
        EXPECT_EQ(Reply, Case.Reply);
        EXPECT_EQ(Writes(), Case.Writes);
        // An answered wait costs the answer and one empty read (20 ms + 10 ms), never the 50 of its limit.
        const std::int64_t PerWait = std::string(Case.Name) == "DoBroadCast" ? 1600000 : 120000;
        // The bound grows with the number of writes: GetDongleInfo, with 22 writes, may take up to
        // 22 x 120 ms.
        EXPECT_LT(NowUs() - Start, PerWait * static_cast<std::int64_t>(Case.Writes.size()));
    }
    // DoRadioConnect left the dongle connected to CD34, and EndRadioConnect only writes the
    // closing tag.
    EXPECT_EQ(Dongle->ConnectedId(), "CD34");
}

TEST_F(RadioDialogueTest, ASilentDongleCostsFiftyEmptyReadsPerWaitAndGivesTwo)
{
    AttachDongle();
    // A silent dongle never answers, so each wait runs to its limit.
    Dongle->Silent = true;
    std::int64_t Start = NowUs();
    std::string Reply;
    EXPECT_EQ(Comm->StartBroadCast(Reply), rcTimeout);
    // Two waits of 50 x (20 ms read time-out + 10 ms pause), plus the request bytes on the line.
    EXPECT_GE(NowUs() - Start, 3000000);
    // 3.0 s is two waits of 50 x 30 ms = 1.5 s each; the 100 ms margin covers the request bytes.
    EXPECT_LT(NowUs() - Start, 3100000);
    Start = NowUs();
    std::string Release;
    // The release request stops after its first wait, under 1.6 s, and still sets the release to
    // "Unknown".
    EXPECT_EQ(Comm->GetDongleReleaseInfo(Release), rcTimeout);
    EXPECT_EQ(Release, "Unknown");
    EXPECT_LT(NowUs() - Start, 1600000);
}

TEST_F(RadioDialogueTest, ReleaseWithoutItsTagIsUnknownButTheReplyCounts)
{
    AttachDongle();
    // The usual release reply carries the tag, as "R1.4\r" in the first test; this one has none,
    // so the text falls back to "Unknown" while the answer still counts as rcOk.
    Dongle->ReleaseReply = "??\r\n";
    std::string Release;
    EXPECT_EQ(Comm->GetDongleReleaseInfo(Release), rcOk);
    EXPECT_EQ(Release, "Unknown");
}

TEST_F(RadioDialogueTest, ADeviceThatNeverStopsSendingCannotHoldTheWait)
{
    // No AttachDongle here: a bare device that keeps sending stands in the dongle's place.
    Device = Bus->Plug("FT4XQ2ZB", "KD300");
    TSimFault Babble;
    Babble.Kind = TSimFaultKind::Babble;
    Babble.Times = -1;
    Device->InjectFault(Babble);
    Comm->Converter.SerialNumber = "FT4XQ2ZB";
    Comm->Converter.SetConnected(true);
    const std::int64_t Start = NowUs();
    std::string Reply;
    EXPECT_EQ(Comm->GetDongleInfo(Reply), rcOk);
    // However much the device sends, the reply text stops at DialogueTextCap, and the call returns
    // well within a minute.
    EXPECT_LE(Reply.size(), DialogueTextCap);
    EXPECT_LT(NowUs() - Start, 60000000);
}

TEST_F(RadioDialogueTest, CancelledBroadcastRoundEndsAtItsNextEmptyRead)
{
    AttachDongle({Peer("AB12", 10000)});
    std::string Reply;
    ASSERT_EQ(Comm->StartBroadCast(Reply), rcOk);
    // The flag is set before the round starts, so the round ends at its first empty read after the
    // entry, not at the end line.
    Comm->BroadcastCancelled = true;
    const std::int64_t Start = NowUs();
    EXPECT_EQ(Comm->DoBroadCast(Reply), rcOk);
    EXPECT_EQ(Reply, "#s01,00x1yAB12\r\n");  // what came before the quiet read, not the end line
    EXPECT_LT(NowUs() - Start, 200000);
}

TEST_F(RadioDialogueTest, ARequestStartedWhileAnotherWaitsIsRefusedUnwritten)
{
    AttachDongle();
    // Set by hand as if another request were waiting; the new request is refused with rcTimeout
    // before anything is written, and the flag is then cleared again.
    Comm->ExchangeActive = true;
    std::string Reply;
    EXPECT_EQ(Comm->StartBroadCast(Reply), rcTimeout);
    EXPECT_TRUE(Writes().empty());
    Comm->ExchangeActive = false;
}

// Lets messages run as the dialogue does and, at the first chance after each of its writes, starts
// the 'Dongle' request as a click would; every such request must be refused unwritten.
class TMeddler {
public:
    // The first check is posted at construction, so it is already queued when the dialogue starts
    // letting messages run.
    TMeddler(TfrmComm& Comm, TWriteLog& Log) : FComm(Comm), FLog(Log) { Post(); }
    // Queued calls can outlive the meddler; the shared flag tells them not to touch it.
    ~TMeddler() { *FAlive = false; }
    std::vector<int> Results;

private:
    void Post()
    {
        // Each call posts the next one, so the check runs again every time the dialogue lets
        // messages run.
        QMetaObject::invokeMethod(
            qApp,
            [this, Alive = FAlive] {
                // The flag is shared with the destroyed meddler, so a call that runs after its end
                // returns here without using this or posting again.
                if (!*Alive)
                    return;
                std::size_t Count = 0;
                {
                    // Only the count is taken under the log's mutex, and the lock is released
                    // before the request below, which may itself touch the log.
                    std::lock_guard Guard(FLog.Mutex);
                    Count = FLog.Writes.size();
                }
                // One request per new write: FSeen moves up to the count, so 5 writes give at most
                // 5 requests.
                if (Count > FSeen) {
                    FSeen = Count;
                    std::string Reply;
                    Results.push_back(FComm.GetDongleInfo(Reply));
                }
                Post();
            },
            Qt::QueuedConnection);
    }
    TfrmComm& FComm;
    TWriteLog& FLog;
    std::size_t FSeen = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The write that ends every radio disconnect in these tests.
const std::string RadioDrop = "<CONFIG_MODE>\r\n#S03\r\n<\\CONFIG_MODE>\r\n";

struct TDialogueCase {
    const char* Name;
    std::function<int(TfrmComm&)> Dialogue;
    TStrings Writes;
};

class RunningDialogue : public RadioDialogueTest, public ::testing::WithParamInterface<TDialogueCase> {};

TEST_P(RunningDialogue, LetsNoRequestIn)
{
    AttachDongle({Peer("AB12")});
    LinkTo("AB12");
    // The link is marked up so the dialogues run as they would with a linked recorder.
    Comm->SetLinked(true);
    std::vector<int> Refused;
    {
        // The meddler lives only while the dialogue runs; its results are copied out before it is
        // destroyed.
        TMeddler Meddler(*Comm, *Driver->Log);
        EXPECT_EQ(GetParam().Dialogue(*Comm), rcOk);
        Refused = Meddler.Results;
    }
    // The dialogue's own writes alone show that no meddling request was written, and one refusal
    // per write shows that a request was tried after each write.
    EXPECT_EQ(Writes(), GetParam().Writes);
    EXPECT_EQ(Refused, std::vector<int>(GetParam().Writes.size(), rcTimeout));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogues, RunningDialogue,
    ::testing::Values(TDialogueCase{"RecorderRadioInfo",
                                    [](TfrmComm& C) {
                                        std::string Info;
                                        return C.GetRecorderRadioInfo(Info);
                                    },
                                    {"<KD-300_config>\r\n", "#V00\r\n", "#V95\r\n", "#V97\r\n",
                                     "<\\KD-300_config>\r\n"}},
                      TDialogueCase{"DisconnectKeepingTheRecorder",
                                    [](TfrmComm& C) { return C.DisconnectRadio(true); },
                                    {RadioDrop}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TDisconnectCase {
    const char* Name;
    // True sends only RadioDrop; false first sends the write that ends the recorder session.
    bool KeepRecorder;
    TStrings Writes;
};

class RadioDisconnect : public RadioDialogueTest, public ::testing::WithParamInterface<TDisconnectCase> {};

TEST_P(RadioDisconnect, DropsTheRadioConnectionWithOrWithoutTheRecorderSession)
{
    AttachDongle({Peer("AB12")});
    LinkTo("AB12");
    Comm->SetLinked(true);
    // Either way the link ends down and the dongle is no longer connected.
    EXPECT_EQ(Comm->DisconnectRadio(GetParam().KeepRecorder), rcOk);
    EXPECT_EQ(Writes(), GetParam().Writes);
    EXPECT_FALSE(Comm->Linked());
    EXPECT_EQ(Dongle->ConnectedId(), "");
}

INSTANTIATE_TEST_SUITE_P(Sessions, RadioDisconnect,
                         ::testing::Values(TDisconnectCase{"RecorderKept", true, {RadioDrop}},
                                           TDisconnectCase{"RecorderSessionEnded", false, {"KDZ2DC3\r", RadioDrop}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RadioDialogueTest, DisconnectOnTheCableDoesNothing)
{
    Bus->Plug("FT4XQ2ZB", "KD300");
    Comm->Converter.SerialNumber = "FT4XQ2ZB";
    Comm->Converter.SetConnected(true);
    // On the cable, DisconnectRadio writes nothing and leaves the link as it was.
    Comm->SetLinked(true);
    Writes();
    EXPECT_EQ(Comm->DisconnectRadio(false), rcOk);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(Comm->Linked());
}

// A broadcast reply, the ids known before parsing, and the ids the parse must add.
struct TParseCase {
    const char* Name;
    std::string Reply;
    TStrings Known;
    TStrings New;
};

TEST(RadioBroadcastReply, ReadsEntryLinesUpToTheEndLine)
{
    const std::string End = "#s01,broadcast end\r\n";
    // Entry lines count only when an end line follows; known and repeated ids are skipped, case is
    // kept as sent, a stray line between entries adds one empty id, and the end line needs no CR
    // LF.
    const std::vector<TParseCase> Cases = {
        {"two recorders", "#s01,00xyzAB12\r\n#s01,00xyzCD34\r\n" + End, {}, {"AB12", "CD34"}},
        {"no end line", "#s01,00xyzAB12\r\n#s01,00xyzCD34\r\n", {}, {}},
        {"nothing found", "#s01,broadcast end\r\n", {}, {}},
        {"noise before the first entry", "#S01\r\n#s01,00xyzAB12\r\n" + End, {}, {"AB12"}},
        {"known and repeated ids", "#s01,00xyzAB12\r\n#s01,01xyzCD34\r\n#s01,02xyzAB12\r\n" + End, {"CD34"}, {"AB12"}},
        {"case counts", "#s01,00xyzab12\r\n#s01,01xyzAB12\r\n" + End, {}, {"ab12", "AB12"}},
        {"a stray line gives an empty id once", "#s01,00xyzAB12\r\nxyz\r\n#s01,01xyzCD34\r\n" + End, {},
         {"AB12", "", "CD34"}},
        {"end line without CR LF", "#s01,00xyzAB12\r\n#s01,broadcast end", {}, {"AB12"}},
    };
    for (const TParseCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The parse returns the new ids and also appends them, after the known ones, to the list
        // it is given.
        TStrings Ids = Case.Known;
        EXPECT_EQ(ReadBroadcastReply(Case.Reply, Ids), Case.New);
        TStrings All = Case.Known;
        All.insert(All.end(), Case.New.begin(), Case.New.end());
        EXPECT_EQ(Ids, All);
    }
}

TEST_F(RadioDialogueTest, RecorderRadioSetupIsReadThroughTheRadioLink)
{
    AttachDongle({Peer("AB12")});
    LinkTo("AB12");
    std::string Info, RadioId, Error;
    int Baud = 0;
    // The dialogue opens the module's configuration mode, asks three questions and closes it
    // again, as the writes show.
    EXPECT_EQ(Comm->GetRecorderRadioSetup(Info, RadioId, Baud, Error), rcOk);
    EXPECT_EQ(Writes(), (TStrings{"<KD-300_config>\r\n", "#V00\r\n", "#V95\r\n", "#V97\r\n", "<\\KD-300_config>\r\n"}));
    EXPECT_EQ(Info, "ZANTU KD-300 MSP430F149 SW V2.14");
    EXPECT_EQ(RadioId, "RID00042");
    // The module's default baud reply gives code 1.
    EXPECT_EQ(Baud, 1);
    EXPECT_EQ(Error, "");
    EXPECT_FALSE(Dongle->Peer("AB12")->Module.ConfigMode);
}

struct TBaudCase {
    const char* Name;
    std::string Reply;
    int Result;
    int Code;
    std::string Error;
};

class BaudReply : public RadioDialogueTest, public ::testing::WithParamInterface<TBaudCase> {};

TEST_P(BaudReply, MustBeADecimalNumberAfterItsFinalLineFeed)
{
    // The reply's final line feed is dropped, and what is left must be a decimal number; the error
    // shows any non-printable byte as a \xNN escape.
    const TBaudCase& Case = GetParam();
    AttachDongle({Peer("AB12")});
    Dongle->Peer("AB12")->Module.BaudReply = Case.Reply;
    LinkTo("AB12");
    std::string Info, RadioId, Error;
    int Baud = 0;
    EXPECT_EQ(Comm->GetRecorderRadioSetup(Info, RadioId, Baud, Error), Case.Result);
    EXPECT_EQ(Error, Case.Error);
    if (Case.Result == rcOk)
        EXPECT_EQ(Baud, Case.Code);
    else  // the dialogue ends at the bad reply
        EXPECT_EQ(Writes().back(), "#V95\r\n");
}

// Only "4\n" is read; a CR before the LF stays in the text and makes it fail, shown as \x0D.
INSTANTIATE_TEST_SUITE_P(
    Replies, BaudReply,
    ::testing::Values(TBaudCase{"DigitAndLineFeed", "4\n", rcOk, 4, ""},
                      TBaudCase{"CarriageReturnBeforeTheLineFeed", "4\r\n", rcIncorrectData, 0,
                                "'4\\x0D' is not a valid integer value"},
                      TBaudCase{"NotANumber", "x1\n", rcIncorrectData, 0, "'x1' is not a valid integer value"},
                      // The module's bytes are shown, never taken raw: an escape sequence would act.
                      TBaudCase{"EscapeSequence", "\x1B[2J4\n", rcIncorrectData, 0,
                                "'\\x1B[2J4' is not a valid integer value"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RadioDialogueTest, ASilentRadioModuleEndsWithTheConversionErrorAfterThreeFullWaits)
{
    AttachDongle({Peer("AB12")});
    Dongle->Peer("AB12")->Module.Silent = true;
    LinkTo("AB12");
    const std::int64_t Start = NowUs();
    std::string Info, RadioId, Error;
    int Baud = 0;
    EXPECT_EQ(Comm->GetRecorderRadioSetup(Info, RadioId, Baud, Error), rcIncorrectData);
    EXPECT_EQ(Error, "'' is not a valid integer value");
    // 4.5 s is three full waits of 1.5 s each; the empty answer then fails the number check.
    EXPECT_GE(NowUs() - Start, 4500000);
    EXPECT_LT(NowUs() - Start, 4600000);
    std::string Text = "x";
    // After the failed setup read the module still answers nothing: the info text is cleared to
    // "", and both calls give rcTimeout.
    EXPECT_EQ(Comm->GetRecorderRadioInfo(Text), rcTimeout);
    EXPECT_EQ(Text, "");
    EXPECT_EQ(Comm->SetRecorderRadioSetup("ID", 1), rcTimeout);
}

TEST_F(RadioDialogueTest, RecorderRadioSetupIsWrittenAndTheModuleStaysInConfigurationMode)
{
    AttachDongle({Peer("AB12")});
    LinkTo("AB12");
    // The write ends without the closing tag, so the module stays in configuration mode.
    EXPECT_EQ(Comm->SetRecorderRadioSetup("NEWID001", 0), rcOk);
    EXPECT_EQ(Writes(), (TStrings{"<KD-300_config>\r\n", "#V960\r\n", "#V99NEWID001\r\n"}));
    const TSimRadioModule& Module = Dongle->Peer("AB12")->Module;
    EXPECT_EQ(Module.BaudCode, 0);
    EXPECT_EQ(Module.RadioId, "NEWID001");
    EXPECT_TRUE(Module.ConfigMode);
}

TEST_F(RadioDialogueTest, RadioInfoShowsEveryReplyLineEndedByCrLf)
{
    AttachDongle({Peer("AB12")});
    LinkTo("AB12");
    std::string Info;
    EXPECT_EQ(Comm->GetRecorderRadioInfo(Info), rcOk);
    // Every reply line is kept with its CR LF except the last, which the module ends with a bare
    // LF.
    EXPECT_EQ(Info,
              "\r\n--  KD-300 in config mode  --\r\n"
              "ZANTU KD-300 MSP430F149 SW V2.14\r\n"
              "1\r\n"
              "RID00042\r\n"
              "leaving config mode\n");
}

}  // namespace
