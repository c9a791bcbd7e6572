// "Firmware upgrade...": a checked HEX file through the recorder's boot loader.
#include "comm/frm_comm.h"
#include "comm/frm_progress_dlg.h"
#include "platform/screen/wait_cursor.h"
#include "shell/main_window/frm_main.h"
#include "shell/recorder/firmware_upload.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

namespace {

class TCommBootLoader : public TBootLoaderLink {
public:
    TCommBootLoader(TfrmMain& Main, TfrmComm& Comm) : Main(Main), Comm(Comm) {}
    int WakeRecorder() override { return Main.WakeRecorder(true); }
    int GetVersionInfo(std::string& Release, std::string& Serial, std::string& Suffix) override
    {
        return Comm.GetVersionInfo(Release, Serial, Suffix);
    }
    int StartBootLoader() override { return Comm.StartBootLoader(); }
    int EraseFlash(std::string& Text) override { return Comm.EraseFlash(Text); }
    int ProgramFlash(const std::string& Data) override { return Comm.ProgramFlash(Data); }
    int LeaveBootLoader(std::string& Text) override { return Comm.LeaveBootLoader(Text); }

private:
    TfrmMain& Main;
    TfrmComm& Comm;
};

// The progress box without Cancel: an upload cannot be stopped half-way.
class TFirmwareBox : public TFirmwareProgress {
public:
    explicit TFirmwareBox(QWidget* Owner) : Owner(Owner) {}
    void Open() override
    {
        Box = std::make_unique<TfrmProgressDlg>(Owner);
        Box->ProgressBar->setValue(0);
        Box->setWindowTitle(QStringLiteral("Firmware update in progress"));
        Box->lblStatus->setText(QStringLiteral("Uploading HEX-file..."));
        Box->lblDetail->setText(QStringLiteral("0%"));
        Box->lblStatus->show();
        Box->lblDetail->show();
        Box->btnCancel->hide();
        Box->show();
        QCoreApplication::processEvents();
    }
    void SetStatus(const std::string& Text) override
    {
        Box->lblStatus->setText(QString::fromLatin1(Text.c_str()));
        QCoreApplication::processEvents();
    }
    void SetPercent(int Percent) override
    {
        Box->ProgressBar->setValue(Percent);
        Box->lblDetail->setText(QString::number(Percent) + QLatin1Char('%'));
    }
    void Close() override { Box.reset(); }
    QWidget* Window() const { return Box.get(); }

private:
    QWidget* Owner;
    std::unique_ptr<TfrmProgressDlg> Box;
};

// The question a close of the main window asks during the upload, over its progress box. The upload
// goes on while it is up: going on is what nobody answering, Escape and the default button choose.
class TCloseDuringUpload {
public:
    void Ask(QWidget* Progress)
    {
        if (Box || !Progress)
            return;
        Asked = true;
        Box = new QMessageBox(QMessageBox::Question, QStringLiteral("Firmware update in progress"),
                              QStringLiteral("The firmware upload is not finished.\n\n"
                                             "Stop it now and close? The recorder then waits in its boot "
                                             "loader with its program memory partly written.\n\n"
                                             "Or go on, and the program closes once the upload is done."),
                              QMessageBox::NoButton, Progress);
        Box->setTextFormat(Qt::PlainText);
        Box->setAttribute(Qt::WA_DeleteOnClose);
        Box->setWindowModality(Qt::ApplicationModal);
        QPushButton* stop = Box->addButton(QStringLiteral("Stop upload and close"), QMessageBox::DestructiveRole);
        QPushButton* goOn = Box->addButton(QStringLiteral("Close when done"), QMessageBox::AcceptRole);
        Box->setDefaultButton(goOn);
        Box->setEscapeButton(goOn);
        QObject::connect(stop, &QPushButton::clicked, [this] { StopChosen = true; });
        Box->show();
    }
    bool Asked = false;
    bool StopChosen = false;

private:
    QPointer<QMessageBox> Box;  // gone with the progress box
};

}  // namespace

void TfrmMain::FirmwareUpgradeClick()
{
    if (HexFolder.isEmpty())
        HexFolder = DocumentsFolder;
    const QString file = Prompts().OpenFileName(
        {QStringLiteral("Open Hex-File"), QStringLiteral("Intel HEX-File (*.hex)"), QStringLiteral("hex"), HexFolder, {}});
    if (file.isEmpty())
        return;
    TBusy busy(*this);
    std::optional<TWaitCursor> cursor(std::in_place);

    // The whole file is checked before the recorder is touched: its memory is never erased for a
    // file that cannot be sent.
    const THexLines hex = LoadHexFile(file.toLocal8Bit().toStdString());
    if (!hex.Ok()) {
        cursor.reset();
        Prompts().Error(QString::fromLocal8Bit(hex.Error.c_str()));
        return;
    }
    TCommBootLoader link(*this, *FActionComm);
    TFirmwareBox progress(this);
    TfrmComm& comm = *FActionComm;
    // A close asked for while busy, also the title bar's under the progress box, asks whether to
    // stop the upload between two blocks or to let it finish; the window closes once this command has
    // ended either way. A logout asks nobody: the upload ends between two blocks.
    TCloseDuringUpload question;
    OnCloseWhileBusy = [this, &question, &progress] {
        if (!SessionCloseRequestedWhileBusy())
            question.Ask(progress.Window());
    };
    struct TUnhook {
        TfrmMain& Main;
        ~TUnhook() { Main.OnCloseWhileBusy = nullptr; }
    } unhook{*this};
    const int code = UploadFirmware(
        hex.Lines, link, progress,
        [&comm](int Milliseconds) {
            QCoreApplication::processEvents();
            comm.Converter.Clock().SleepMs(Milliseconds);
        },
        [this, &question, &progress] {
            if (SessionCloseRequestedWhileBusy())
                return true;
            if (CloseRequestedWhileBusy() && !question.Asked)
                question.Ask(progress.Window());  // a close before the progress box was up
            return question.StopChosen;
        });
    cursor.reset();
    if (code == FirmwareNoBootLoader) {
        Prompts().Warning(QStringLiteral("Cannot start bootloader mode"));
    } else if (code == FirmwareStoppedForClose) {
        Prompts().Warning(QString::fromLatin1(FirmwareStoppedMessage));
    } else {
        ShowResultMessage(static_cast<std::uint16_t>(code));
    }
}
