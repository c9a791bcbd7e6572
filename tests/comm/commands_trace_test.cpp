// The closing trace line of each command after a failed exchange: written always, only on success,
// or in the command's own form.
#include "comm/result_codes.h"
#include "link_fixture.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

// Fixture that writes the link's trace into a temporary file and makes the simulated device stay
// silent. As a result, every command fails, and the last trace line it leaves can be read back.
class CommandsTrace : public TLinkFixture {
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        ASSERT_TRUE(Dir.isValid());
        // The trace name is changed only while the converter is closed; the converter is then
        // reopened under the new name.
        Comm->Converter.SetConnected(false);
        Comm->Converter.TraceName = Dir.filePath(QStringLiteral("comm.trc")).toStdString();
        Comm->Converter.SetConnected(true);
        TSimFault Silence;
        Silence.Kind = TSimFaultKind::Silence;
        // Times of -1 keeps the silence in force for every exchange, not just the first.
        Silence.Times = -1;
        Device->InjectFault(Silence);
    }
    // The text of the last line, after its time stamp.
    std::string LastLine()
    {
        // The converter is closed before the file is read; the case loop reopens it before the
        // next command.
        Comm->Converter.SetConnected(false);
        std::ifstream In(Comm->Converter.TraceName, std::ios::binary);
        std::string Line, Last;
        while (std::getline(In, Line))
            if (!Line.empty())
                Last = Line;
        if (!Last.empty() && Last.back() == '\r')
            Last.pop_back();
        // Lines of up to nine characters are returned whole; longer ones lose their first nine,
        // the stamp. For example, a nine-character stamp followed by "< TfrmComm.ClearData" yields
        // just "< TfrmComm.ClearData".
        return Last.size() > 9 ? Last.substr(9) : Last;
    }
    QTemporaryDir Dir;
};

TEST_F(CommandsTrace, ClosingLineAfterAFailedExchange)
{
    // Each case pairs a command with the closing line its failure must leave: its own name, the
    // shared GetCrcDataPack line with its count, or its own line with the result code.
    const struct {
        const char* Name;
        std::function<int(TfrmComm&)> Run;
        const char* Last;
    } Cases[] = {
        {"SetSetup", [](TfrmComm& C) { return C.SetSetup(TRecorderSetup{}); }, "< TfrmComm.SetSetup"},
        {"ResetToDefault", [](TfrmComm& C) { return C.ResetToDefault(); }, "< TfrmComm.GetCrcDataPack (2)"},
        {"GetDateTime", [](TfrmComm& C) { TDateTime T; return C.GetDateTime(T); }, "< TfrmComm.GetCrcDataPack (2)"},
        {"GetTSicTemp", [](TfrmComm& C) { double T; return C.GetTSicTemp(T); }, "< TfrmComm.GetCrcDataPack (2)"},
        {"ClearData", [](TfrmComm& C) { return C.ClearData(); }, "< TfrmComm.ClearData"},
        {"EraseFlash", [](TfrmComm& C) { std::string T; return C.EraseFlash(T); }, "< TfrmComm.EraseFlash"},
        {"SwitchAnalog", [](TfrmComm& C) { return C.SwitchAnalog("1"); }, "< TfrmComm.SwitchAnalog (result: 2)"},
        {"GetSlowTimeHist",
         [](TfrmComm& C) {
             TSlowTimeHists L;
             TDateTime F, T;
             return C.GetSlowTimeHist(65, 0, L, F, T);
         },
         "< TfrmComm.GetSlowTimeHist"},
    };
    for (const auto& C : Cases) {
        Comm->Converter.SetConnected(true);
        // The device never answers, so each command must end with rcTimeout before its last line
        // is compared.
        EXPECT_EQ(C.Run(*Comm), rcTimeout) << C.Name;
        EXPECT_EQ(LastLine(), C.Last) << C.Name;
    }
}

}  // namespace
