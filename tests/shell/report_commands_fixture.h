#pragma once
// A main window with an open project, a recorder's stored matrix and its chart window, and an
// answerer for the report options dialog.
#include "shell_fixtures.h"

#include "project/charts/frm_child_2d_graphs.h"
#include "project/dialogs/frm_report_options.h"
#include "project/dm_matrix_window_store.h"
#include "shell/main_window/frm_main.h"
#include "tests/project/project_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Answers the next report options dialog: Change sets its boxes, then OK or Cancel.
class TOptionsAnswer {
public:
    TOptionsAnswer(std::function<void(TfrmReportOptions&)> Change, bool Ok)
    {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this, Change, Ok] {
            auto* dialog = qobject_cast<TfrmReportOptions*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            Timer.stop();
            Seen = true;
            if (Change)
                Change(*dialog);
            Ok ? dialog->accept() : dialog->reject();
        });
        Timer.start();
    }
    bool Seen = false;

private:
    QTimer Timer;
};

inline QString RunTool(const QString& Program, const QStringList& Arguments)
{
    QProcess process;
    process.start(Program, Arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPages(const QString& File)
{
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(RunTool("pdfinfo", {File}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Public so the tables of cases can act on it.
class ReportCommands : public ::testing::Test {
public:
    void SetUp() override { Build(OrmalixVariant()); }

    void Build(const TVariant& Variant)
    {
        Window = nullptr;
        Prompts.Shown.clear();
        Prompts.FileNames.clear();
        Prompts.ProposedFiles.clear();
        Shown.clear();
        ShownPdfFiles.clear();
        Main.reset();
        Store.reset();
        Project.reset();
        DM.reset();
        TMainOptions options;
        options.Variant = &Variant;
        options.Prompts = &Prompts;
        options.ShowSplash = false;
        Main = std::make_unique<TfrmMain>(options);
        Main->ReportTemplateFolder = QStringLiteral(ORMALIX_SOURCE_DIR "/templates/");
        Main->ShowReport = [this](const TPreparedReport& Report, const QString& PdfFile) {
            Shown.push_back(Report.PageCount());
            ShownPdfFiles.push_back(PdfFile);
        };
        DM = std::make_unique<TDM>(Variant);
        Project = std::make_unique<TProjectFile>(*DM, Prompts);
        Main->ConnectProject(*Project, *DM);
        if (!Variant.IsQL2())
            DM->OpenLibraryTables(Library.path().toStdString());
        OpenNewProject(*DM, "", Variant);
        DM->nxTProjects.Edit();
        DM->nxTProjects.SetValue("NAME", std::string("Line 17 Riverside crossing"));
        DM->nxTProjects.Post();
        DM->TakeEditsAsSaved();
        Store = std::make_unique<TDMMatrixWindowStore>(*DM);
    }

    // A recorder with one stored month of counts (16 x 16 classes, 2880 measurements).
    std::pair<int, int> AddRecorderWithMatrix(const std::string& Serial)
    {
        AddDevice(*DM, Serial);
        DM->nxTDevices.Edit();
        DM->nxTDevices.SetValue("DESC", "Tower 112, phase " + Serial);
        DM->nxTDevices.Post();
        const int device = int(DM->nxTDevices.CurrentId());
        Setup.NAmpli = 16;
        Setup.NFreq = 16;
        Setup.NWind = 8;
        Setup.WindSensor = 1;
        Setup.Duration = 10;
        for (int i = 0; i < 16; ++i) {
            Setup.AmpliBounds[i] = 30 + 20 * i;
            Setup.FreqBounds[i] = 15 + 10 * i;
        }
        for (int i = 0; i < 8; ++i)
            Setup.WindBounds[i] = 1.0 + i;
        Matrix.NoOfMess = 2880;
        Matrix.NoOfEntries = 1234;
        for (int a = 0; a < 16; ++a)
            for (int f = 0; f < 16; ++f)
                Matrix.Counts[a][f] = std::uint32_t(1000 * (16 - a) + f);
        Matrix.FirstMeas = 45000;
        Matrix.LastMeas = 45030;
        DM->nxTMatrices.Append();
        DM->nxTMatrices.Edit();
        DM->nxTMatrices.SetValue("DESC", std::string("June " + Serial));
        DM->WriteMatrixData(DM->nxTMatrices, Setup, Matrix);
        DM->nxTMatrices.Post();
        return {device, int(DM->nxTMatrices.CurrentId())};
    }

    void OpenWindow(std::pair<int, int> Rows)
    {
        Window = new TfrmChild2DGraphs(Setup, Matrix, "S", Rows.first, Rows.second, *Store, Prompts, false);
        QMdiSubWindow* sub = Main->MdiArea()->addSubWindow(Window);
        sub->show();
        Main->MdiArea()->setActiveSubWindow(sub);
    }

    bool WasShown(const char* Kind, const QString& Start) const
    {
        for (const auto& p : Prompts.Shown)
            if (p.Kind == Kind && (Start.isEmpty() || p.Text.startsWith(Start)))
                return true;
        return false;
    }

    // No confirmation, no PDF file, no preview.
    void ExpectNoReport(const QString& Pdf) const
    {
        EXPECT_FALSE(WasShown("Information", ""));
        EXPECT_FALSE(QFile::exists(Pdf));
        EXPECT_TRUE(Shown.empty());
    }

    TTempHome Home;
    QTemporaryDir Library;
    TFakePrompts Prompts;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TProjectFile> Project;
    std::unique_ptr<TDMMatrixWindowStore> Store;
    std::unique_ptr<TfrmMain> Main;
    TfrmChild2DGraphs* Window = nullptr;
    TRecorderSetup Setup;
    TMatrixData Matrix;
    std::vector<int> Shown;  // page counts of the reports shown in the preview
    QStringList ShownPdfFiles;  // the PDF file each preview proposes
};
