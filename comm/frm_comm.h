#pragma once
// TfrmComm: the communication form. It owns the converter FTDI_Dev1 and the link state and holds the
// recorder commands; the radio control window is built on it. Constructible headless.
#include "comm/crc_exchange.h"
#include "comm/ftdi_dev.h"
#include "records/kddata.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TfrmComm : public QWidget {
    Q_OBJECT
public:
    // Driver: the converter backend; by default the program's (ProgramFtDriver).
    explicit TfrmComm(QWidget* Parent = nullptr, std::shared_ptr<TFtDriver> Driver = nullptr);
    ~TfrmComm() override;

    TFTDI_Dev FTDI_Dev1;

    // [0] failed exchange attempts of the GUI thread; [1..9] keep-alive polls failed with that code.
    std::array<std::int32_t, 10> ErrorCounters{};
    // Set while an exchange of the GUI thread waits; a nested one is refused with 2.
    bool ExchangeActive = false;
    TRecorderType RecorderType = rtRM;
    bool IsRadio = false;
    bool Linked = false;
    std::string DeviceDescription;
    std::string DongleRelease;

    int GetCrcDataPack(const std::string& Command, TReplyBuffer& Buffer, std::uint8_t Tries,
                       std::uint16_t MaxIdleReads, std::uint16_t DelayMs);
    int SendString(const std::string& Text);

    int GetConnection();
    int Disconnect();
    int GetSetup(TRecorderSetup& Setup);

    int GetDaten(TMatrixData& Matrix);
    int GetStatistics(TMatrixData& Matrix);
    int GetMatrix(TMatrixData& Matrix);
    int GetMatrixRows(std::uint8_t Start, TMatrixData& Matrix);
    int GetWindArray(TMatrixData& Matrix);

    void Trace(const std::string& Text) { FTDI_Dev1.Trace(Text); }

private:
    // "KD..." with the standard parameters (5 attempts, 80 idle reads, no delay).
    int Exchange(const std::string& Command, TReplyBuffer& Buffer);

    TCrcExchange FExchange;
};
