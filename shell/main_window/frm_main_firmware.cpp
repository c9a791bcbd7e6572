// "Firmware upgrade...": a checked HEX file through the recorder's boot loader.
#include "comm/frm_comm.h"
#include "comm/frm_progress_dlg.h"
#include "platform/screen/wait_cursor.h"
#include "shell/main_window/frm_main.h"
#include "shell/recorder/firmware_upload.h"

#include <QApplication>
#include <QLabel>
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

private:
    QWidget* Owner;
    std::unique_ptr<TfrmProgressDlg> Box;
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
    // A close asked for while busy, also the title bar's under the progress box, ends the upload
    // between two blocks; the window closes once this command has ended.
    const int code = UploadFirmware(
        hex.Lines, link, progress,
        [&comm](int Milliseconds) {
            QCoreApplication::processEvents();
            comm.Converter.Clock().SleepMs(Milliseconds);
        },
        [this] { return CloseRequestedWhileBusy(); });
    cursor.reset();
    if (code == FirmwareNoBootLoader) {
        Prompts().Warning(QStringLiteral("Cannot start bootloader mode"));
    } else if (code == FirmwareStoppedForClose) {
        Prompts().Warning(QString::fromLatin1(FirmwareStoppedMessage));
    } else {
        ShowResultMessage(static_cast<std::uint16_t>(code));
    }
}
