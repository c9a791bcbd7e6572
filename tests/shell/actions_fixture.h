/*
 * Builds a scratch project in a temporary folder and a TRecorderActions whose dialogs are lambdas
 * that only record. Result messages go to TFakePrompts by kind, description editors write a fixed
 * text and answer from DescribeOk, selections run queued choices from Selections, and opened
 * charts are kept in Charts with their serialised records. Tests queue answers first, then call
 * Actions, then inspect Dialogs, Boxes(), Charts and the database. TSimRecorderRig supplies a
 * simulated recorder on virtual time, and AcceptModalDialogs answers modal dialogs as they appear.
 */
#pragma once
// The measurement actions on a scratch project, with the boxes answered by TFakePrompts and the
// dialogs and chart windows replaced by recorders of what they were shown.
#include "comm/frm_comm.h"
#include "project/project_file.h"
#include "shell/recorder/comm_link.h"
#include "shell/recorder/recorder_actions.h"
#include "shell/result_messages.h"
#include "sim/sim_device.h"
#include "tests/comm/sim_comm.h"
#include "tests/shell/fake_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>

// A communication form on a simulated recorder, on virtual time, with the actions' view of it.
struct TSimRecorderRig {
    // The links refer to *Comm, so they are released before it. WakeRecorder reads RigVariant when
    // it is called, so changing RigVariant after Attach still takes effect.
    void Attach(const TSimRecorderState& State)
    {
        RecorderLink.reset();
        Link.reset();
        Comm.reset();
        Bus = TSimBus::Virtual();
        Device = Bus->Plug("FT4XQ2ZB", "KD300", State);
        Comm = OpenSimComm(Bus);
        Link = std::make_unique<TCommLink>(*Comm);
        RecorderLink = std::make_unique<TCommRecorderLink>(
            *Comm, [this](bool AllowAnyType) { return WakeRecorder(*Link, AllowAnyType, *RigVariant); });
    }

    const TVariant* RigVariant = &OrmalixVariant();

    std::shared_ptr<TSimBus> Bus;
    std::shared_ptr<TSimDevice> Device;
    std::unique_ptr<TfrmComm> Comm;
    std::unique_ptr<TCommLink> Link;
    std::unique_ptr<TCommRecorderLink> RecorderLink;
};

// Answers every modal dialog with OK as soon as it shows, noting its caption in Titles.
inline void AcceptModalDialogs(QTimer& Timer, std::vector<std::string>& Titles)
{
    // Every 5 ms the active modal widget, if it is a QDialog, is accepted; Titles is captured by
    // reference and must outlive the timer.
    QObject::connect(&Timer, &QTimer::timeout, [&Titles] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Titles.push_back(dialog->windowTitle().toStdString());
            dialog->accept();
        }
    });
    Timer.start(5);
}

struct TOpenedChart {
    std::string Kind;  // "matrix", "timehist", "slowtimehist"
    TBytes Blob;       // the records the window got, in their stored layout
    std::string SerialNo;
    // Time-history charts get neither a serial nor a device ID, so those fields stay empty and 0.
    int DeviceID = 0, RowID = 0;
};

class TActionsFixture : public ::testing::Test {
protected:
    // Variant is held by reference, so the variant passed in must outlive the fixture. The
    // conductor library is opened only when the variant does not bundle its data.
    explicit TActionsFixture(const TVariant& ProgramVariant = OrmalixVariant()) : Variant(ProgramVariant)
    {
        Project.DatabaseFolder = Dir.path() + "/";
        Project.DocumentsFolder = Dir.path() + "/";
        Project.ProgramFileName = QString::fromStdString(Variant.ProgramName);
        if (!Variant.BundleData) {
            EXPECT_TRUE(Project.OpenConductorLibrary());
        }
        EXPECT_TRUE(Project.CreateProjectFile(Project.ScratchPath()));
    }

    TActionDialogs MakeDialogs()
    {
        TActionDialogs d;
        d.ShowResultMessage = [this](std::uint16_t Code) {
            const auto m = ResultMessageFor(Code, Variant);
            // A code without a message shows no box.
            if (!m)
                return;
            const QString text = QString::fromLatin1(m->Text.c_str());
            switch (m->Kind) {
            case TMessageKind::Information: Prompts.Information(text, {}); break;
            case TMessageKind::Warning: Prompts.Warning(text, {}); break;
            case TMessageKind::Error: Prompts.Error(text, {}); break;
            }
        };
        // Each call logs the dialog name and takes the next answer from DescribeOk. It writes
        // '<name> text' into DESC even when the answer is Cancel.
        const auto describe = [this](TDataSet& Table, const char* Dialog) {
            return [this, &Table, Dialog] {
                Dialogs.push_back(Dialog);
                const bool ok = DescribeOk.empty() || DescribeOk.front();
                if (!DescribeOk.empty())
                    DescribeOk.pop_front();
                Table.Edit();
                Table.SetValue("DESC", std::string(Dialog) + " text");
                return ok;
            };
        };
        d.EditRecDesc = describe(DM.nxTDevices, "recorder");
        d.EditMeasDesc = describe(DM.nxTMatrices, "matrix");
        d.EditTimeHistDesc = describe(DM.nxTTimeHist, "timehist");
        d.EditSlowTimeHistDesc = describe(DM.nxTSlowTimeHist, "slowtimehist");
        // Each call logs the name with delete or select. With nothing queued it cancels; otherwise
        // it pops the next choice and returns what that choice returns.
        const auto select = [this](const char* Name) {
            return [this, Name](bool Delete) {
                Dialogs.push_back(std::string(Name) + (Delete ? " delete" : " select"));
                if (Selections.empty())
                    return false;
                auto choose = std::move(Selections.front());
                Selections.pop_front();
                return choose();
            };
        };
        d.SelectMatrix = select("matrices");
        d.SelectTimeHist = select("timehist");
        d.SelectSlowTimeHist = select("slowtimehist");
        d.SelectRecorderTimeHist = [this](TTimeHistStats&, const TRecorderSetup&) {
            Dialogs.push_back("recorder list");
            return RecorderListChoice;
        };
        d.OpenMatrixChart = [this](const TRecorderSetup& S, const TMatrixData& M, const std::string& Serial, int Dev,
                                   int Row) {
            Charts.push_back({"matrix", MatrixBlob(S, M, Variant.MatrixLayout), Serial, Dev, Row});
        };
        d.OpenTimeHistChart = [this](const TRecorderSetup& S, const TTimeHistData& T, int Row) {
            Charts.push_back({"timehist", TimeHistBlob(S, T), {}, 0, Row});
        };
        d.OpenSlowTimeHistChart = [this](const TRecorderSetup& S, const TSlowTimeHists& E, int Row) {
            Charts.push_back({"slowtimehist", SlowTimeHistBlob(S, E), {}, 0, Row});
        };
        // A fixed time, so anything the actions stamp with Now is the same on every run.
        d.Now = [] { return 46000.5; };
        return d;
    }

    // A selection that makes the row with this ID of Table current (its recorder first).
    std::function<bool()> Choose(TDataSet& Table, const std::string& Serial, std::int64_t Id)
    {
        // The recorder is located first; an Id of 0 leaves only the recorder current. The
        // selection always confirms.
        return [this, &Table, Serial, Id] {
            EXPECT_TRUE(DM.nxTDevices.Locate("SERIALNO", Serial));
            if (Id != 0) {
                EXPECT_TRUE(Table.Locate("ID", Id));
            }
            return true;
        };
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const TPromptRecord& r : Prompts.Shown)
            boxes.push_back(r.Kind + ": " + r.Text.toStdString());
        return boxes;
    }

    // std::get throws if the count does not come back as a 64-bit integer.
    int Rows(const char* Table)
    {
        return static_cast<int>(std::get<std::int64_t>(
            DM.ProjectDatabase()->Scalar(std::string("SELECT COUNT(*) FROM \"") + Table + "\"")));
    }

    // The stored DATA of a row.
    TBytes StoredData(const char* Table, std::int64_t Id)
    {
        const TValue v =
            DM.ProjectDatabase()->Scalar(std::string("SELECT DATA FROM \"") + Table + "\" WHERE ID = ?", {Id});
        // A missing row, or a DATA value that is not a blob, gives empty bytes.
        return std::holds_alternative<TBytes>(v) ? std::get<TBytes>(v) : TBytes{};
    }

    // Members are built in this order: DM needs Variant, and Project needs DM and Prompts.
    // Actions, built last, calls MakeDialogs, whose lambdas capture this and reach the members
    // above when the actions run.
    const TVariant& Variant;
    QTemporaryDir Dir;
    TDM DM{Variant};
    TFakePrompts Prompts;
    TProjectFile Project{DM, Prompts};
    std::vector<std::string> Dialogs;
    std::deque<bool> DescribeOk;  // OK when empty
    std::deque<std::function<bool()>> Selections;  // Cancel when empty
    int RecorderListChoice = 0;
    std::vector<TOpenedChart> Charts;
    TRecorderActions Actions{DM, Prompts, MakeDialogs()};
};
