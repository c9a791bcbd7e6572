// The main window's commands for time histories and wind/temperature histories.
#include "comm/frm_progress_dlg.h"
#include "shell/main_window/frm_main.h"
#include "shell/recorder/recorder_actions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace {

// "Load all" in the progress box of long recorder operations.
class TProgressBox : public TActionProgress {
public:
    // Open shows the box but does not run the event loop itself, so the box is only painted once a
    // SetStatus, SetDetail or Cancelled call runs it.
    explicit TProgressBox(QWidget* Owner) : Owner(Owner) {}
    void Open(const std::string& Caption, const std::string& Status, const std::string& Detail) override
    {
        // This assignment destroys any box left from an earlier Open. Every other member
        // dereferences Box, so those calls are only valid between Open and Close.
        Box = std::make_unique<TfrmProgressDlg>(Owner);
        Box->setWindowTitle(QString::fromLatin1(Caption.c_str()));
        Box->lblStatus->setText(QString::fromLatin1(Status.c_str()));
        Box->lblDetail->setText(QString::fromLatin1(Detail.c_str()));
        Box->lblStatus->show();
        Box->lblDetail->show();
        Box->show();
    }
    void SetStatus(const std::string& Text) override
    {
        Box->lblStatus->setText(QString::fromLatin1(Text.c_str()));
        QCoreApplication::processEvents();
    }
    void SetDetail(const std::string& Text) override
    {
        Box->lblDetail->setText(QString::fromLatin1(Text.c_str()));
        // The bar's value is read back from the detail text by dropping its last character: "42%"
        // gives 42, and text that is not a number then gives 0.
        Box->ProgressBar->setValue(QString::fromLatin1(Text.c_str()).chopped(1).toInt());
        QCoreApplication::processEvents();
    }
    bool Cancelled() override
    {
        // Running the event loop here delivers a click on Cancel before the flag is read.
        QCoreApplication::processEvents();
        return Box->Cancelled;
    }
    void Close() override { Box.reset(); }

private:
    QWidget* Owner;
    std::unique_ptr<TfrmProgressDlg> Box;
};

}  // namespace

void TfrmMain::LoadTimeHistoryClick()
{
    TBusy busy(*this);
    FRecorderActions->LoadTimeHistory(*FRecorderLink);
}

void TfrmMain::LoadAllTimeHistsClick()
{
    TBusy busy(*this);
    // The box is declared after busy, so it is destroyed first and is gone before TBusy schedules
    // any close that was refused during the load.
    TProgressBox progress(this);
    FRecorderActions->LoadAllTimeHists(*FRecorderLink, progress);
}

void TfrmMain::LoadSlowTimehistoryClick()
{
    TBusy busy(*this);
    FRecorderActions->LoadSlowTimeHistory(*FRecorderLink);
}

void TfrmMain::TimehistoryOpenClick()
{
    FRecorderActions->TimeHistoryOpen();
}

void TfrmMain::TimehistoryDeleteClick()
{
    FRecorderActions->TimeHistoryDelete();
}

void TfrmMain::OpenSlowTimehistoryClick()
{
    FRecorderActions->SlowTimeHistoryOpen();
}

void TfrmMain::DeleteSlowTimehistoryClick()
{
    FRecorderActions->SlowTimeHistoryDelete();
}
