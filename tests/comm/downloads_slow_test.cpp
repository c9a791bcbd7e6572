// The wind/temperature download against the simulated recorder: placement in a full and a partial
// ring, Cancel part-way, refusal of a second recorder action while it runs, and its trace file.
#include "comm/frm_progress_dlg.h"
#include "comm/result_codes.h"
#include "link_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace {


TDateTime DateOf(std::uint32_t Seconds) { return UnixEpochDays + Seconds / 86400.0; }

int SlowRequests(TSimDevice& Device)
{
    int Count = 0;
    for (const auto& Line : Device.Requests())
        Count += Line.rfind("KDxy", 0) == 0;
    return Count;
}

class DownloadsSlow : public TLinkFixture {
protected:
    void AttachRing(std::uint16_t Top, std::uint16_t Bottom)
    {
        TSimRecorderState S = DefaultSimRecorderState();
        S.StatWords = {0, 0, Top, Bottom};
        Attach(S);
    }
    const std::vector<TSimSlowEntry>& Ring() { return Device->Recorder().Commands.SlowRing; }
};

TEST_F(DownloadsSlow, FullRingLandsWhereTheRecorderKeepsIt)
{
    AttachRing(0, 2);  // full: the first entry at 35,039, the second at 0
    std::uint16_t Top = 9, Bottom = 9;
    ASSERT_EQ(Comm->GetSlowTimeHistStat(Top, Bottom), rcOk);
    EXPECT_EQ(Bottom, 2);
    TSlowTimeHists List;
    TDateTime First = 0, Last = 0;
    ASSERT_EQ(Comm->GetSlowTimeHist(Top, Bottom, List, First, Last), rcOk);
    EXPECT_EQ(SlowRequests(*Device), 548);
    ASSERT_EQ(List.size(), 35040u);
    for (std::size_t p = 0; p < List.size(); ++p) {
        const TSimSlowEntry& E = Ring()[p];
        ASSERT_EQ(List[p].DateTime, DateOf(E.Seconds)) << p;
        ASSERT_EQ(List[p].ThirdAndWind, E.ThirdAndWind) << p;
        ASSERT_EQ(List[p].WindLow, E.WindLow) << p;
        ASSERT_EQ(List[p].Temperature, E.Temperature) << p;
    }
    // The simulated ring's dates rise with the position: 15 minutes apart from 1,690,000,000 s.
    EXPECT_EQ(First, DateOf(1690000000u));
    EXPECT_EQ(Last, DateOf(1690000000u + 900u * 35039u));
}

TEST_F(DownloadsSlow, PartialRingTakesOnlyItsEntries)
{
    AttachRing(65, 0);
    TSlowTimeHists List(70, TSlowTimeHist{1, 2, 3, 4});
    TDateTime First = 0, Last = 0;
    ASSERT_EQ(Comm->GetSlowTimeHist(65, 0, List, First, Last), rcOk);
    EXPECT_EQ(SlowRequests(*Device), 2);
    ASSERT_EQ(List.size(), 65u);
    EXPECT_EQ(List[64].DateTime, DateOf(Ring()[64].Seconds));
    EXPECT_EQ(Last, DateOf(Ring()[64].Seconds));  // the second block's other 63 entries are not taken
    EXPECT_EQ(First, DateOf(Ring()[0].Seconds));

    // Empty ring: no request and no box; out-of-ring states: 3, list untouched.
    const auto Sent = Device->RequestCount();
    EXPECT_EQ(Comm->GetSlowTimeHist(0, 0, List, First, Last), rcOk);
    EXPECT_EQ(Comm->GetSlowTimeHist(35041, 0, List, First, Last), rcIncorrectData);
    EXPECT_EQ(Comm->GetSlowTimeHist(0, 35042, List, First, Last), rcIncorrectData);
    EXPECT_EQ(Device->RequestCount(), Sent);
    EXPECT_EQ(List.size(), 65u);
}

// The link's progress box, a window of its own here (the link has no owner window in these tests).
TfrmProgressDlg* ShownProgressBox()
{
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Box = qobject_cast<TfrmProgressDlg*>(Window); Box && Box->isVisible())
            return Box;
    return nullptr;
}

TEST_F(DownloadsSlow, CancelPartWayAndNoSecondActionMeanwhile)
{
    AttachRing(0, 2);
    TSlowTimeHists List;
    TDateTime First = 0, Last = 0;
    TSlowTimeHists Nested(3);
    TDateTime NestedFirst = 0, NestedLast = 0;
    int NestedDownload = -1, NestedSetup = -1;
    std::int64_t RequestsAtNested = -1;
    bool Clicked = false;
    QTimer Click;
    Click.setInterval(0);
    QObject::connect(&Click, &QTimer::timeout, [&] {
        auto* Box = ShownProgressBox();
        if (!Box || Clicked || SlowRequests(*Device) < 10)
            return;
        // A menu command arriving meanwhile: refused, nothing sent, its list untouched.
        RequestsAtNested = Device->RequestCount();
        NestedDownload = Comm->GetSlowTimeHist(0, 2, Nested, NestedFirst, NestedLast);
        TRecorderSetup Setup;
        NestedSetup = Comm->GetSetup(Setup);
        EXPECT_EQ(Device->RequestCount(), RequestsAtNested);
        EXPECT_TRUE(Box->isModal());
        // The percentage shows once, in the label.
        EXPECT_EQ(Box->windowTitle(), QStringLiteral("Load slow time history"));
        EXPECT_FALSE(Box->ProgressBar->isTextVisible());
        EXPECT_TRUE(Box->lblDetail->text().endsWith(QLatin1Char('%')));
        Box->btnCancel->click();
        Clicked = true;
    });
    Click.start();
    EXPECT_EQ(Comm->GetSlowTimeHist(0, 2, List, First, Last), rcAborted);
    Click.stop();
    EXPECT_TRUE(Clicked);
    EXPECT_EQ(NestedDownload, rcTimeout);
    EXPECT_EQ(NestedSetup, rcTimeout);
    EXPECT_EQ(Nested.size(), 3u);
    EXPECT_EQ(ShownProgressBox(), nullptr);  // the box is gone

    // The block under way was finished, then the download stopped.
    const int Blocks = SlowRequests(*Device);
    EXPECT_GE(Blocks, 10);
    EXPECT_LT(Blocks, 548);
    ASSERT_EQ(List.size(), 35040u);
    const std::size_t Received = static_cast<std::size_t>(Blocks) * 64;
    std::uint32_t Earliest = 0xFFFFFFFF, Latest = 0;
    for (std::size_t i = 0; i < 35040; ++i) {
        const std::size_t p = (35039 + i) % 35040;
        if (i < Received) {
            ASSERT_EQ(List[p].DateTime, DateOf(Ring()[p].Seconds)) << p;
            Earliest = std::min(Earliest, Ring()[p].Seconds);
            Latest = std::max(Latest, Ring()[p].Seconds);
        } else {
            ASSERT_EQ(List[p], TSlowTimeHist{}) << p;
        }
    }
    EXPECT_EQ(First, DateOf(Earliest));
    EXPECT_EQ(Last, DateOf(Latest));
}

std::string ReadFile(const QString& Path)
{
    std::ifstream In(Path.toStdString(), std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

TEST_F(DownloadsSlow, TraceFileWithThirtyGenerations)
{
    AttachRing(65, 0);
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    auto Name = [&](int n) { return Dir.filePath(n == 0 ? QStringLiteral("STH.trc") : QStringLiteral("STH.%1.trc").arg(n)); };
    for (int n = 0; n <= 30; ++n)
        std::ofstream(Name(n).toStdString(), std::ios::binary) << "generation " << n;
    Comm->SlowTraceMode = true;
    Comm->SlowTraceFolder = Dir.path().toStdString();
    TSlowTimeHists List;
    TDateTime First = 0, Last = 0;
    ASSERT_EQ(Comm->GetSlowTimeHist(65, 0, List, First, Last), rcOk);

    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ(ReadFile(Name(n)), "generation " + std::to_string(n - 1)) << n;
    EXPECT_FALSE(QDir(Dir.path()).exists(QStringLiteral("STH.31.trc")));
    const std::string Trace = ReadFile(Name(0));
    EXPECT_EQ(Trace.rfind("USB\r\n", 0), 0u);
    EXPECT_NE(Trace.find("\r\nTop: 65\r\nBot: 0\r\nKDxy0: 0\r\nidx: 0 i: 0 1690000000 <"), std::string::npos);
    // Entry 64: third channel 448, wind low 64, temperature 34; the trailing blank stays.
    EXPECT_NE(Trace.find("\r\nKDxy1: 0\r\nidx: 64 i: 64 1690057600 <"), std::string::npos);
    EXPECT_NE(Trace.find("> 448 64 34 \r\n"), std::string::npos);
    EXPECT_EQ(Trace.find("idx: 65 "), std::string::npos);

    // Without trace mode nothing is written.
    Comm->SlowTraceMode = false;
    ASSERT_EQ(Comm->GetSlowTimeHist(65, 0, List, First, Last), rcOk);
    EXPECT_EQ(ReadFile(Name(0)), Trace);
}

}  // namespace
