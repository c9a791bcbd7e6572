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


    // Setup writes. Each works on the caller's record without changing it; a value without a raw
    // form gives 3 before anything is sent.
    int SetSetup(const TRecorderSetup& Setup);
    int SetClasses(const TRecorderSetup& Setup);
    int SetWindClass(const TRecorderSetup& Setup);
    int SetSetupDetails(const TRecorderSetup& Setup);
    int SaveSetup();
    int SetAdminSetup(const TRecorderSetup& Setup);
    int SaveSetupAsDefault();
    int ResetToDefault();
    int ResetToFactoryDefaults(std::uint8_t Sensors, std::uint8_t WindSensor);
    int SetDateTime(TDateTime DateTime);
    int SetDACSetup(const TRecorderSetup& Setup);

    // Clock, live monitor, service and boot-loader commands. Out values are set only on success.
    int GetMonitorData(std::uint16_t& MinValue, std::uint16_t& MaxValue, std::uint16_t& Period,
                       std::uint32_t& LongValue, std::uint16_t& ThirdAndWind, std::uint8_t& WindLow,
                       std::int8_t& Temperature);
    int GetSimpleMonitorData(std::uint16_t& LVDTAmplitude, std::uint16_t& LVDTAbsolute,
                             std::uint16_t& BridgeCorrected, std::uint16_t& BridgeRaw);
    int GetDateTime(TDateTime& DateTime);
    int GetTSicTemp(double& Temperature);
    int TestDataTransfer(char Character, std::uint32_t& RoundTripMs);
    int GetVersionInfo(std::string& Release, std::string& SerialNumber, std::string& SerialSuffix);
    int ClearData();
    int ClearBatteryUsage();
    int DoSingleMeasurement();
    int StartBootLoader();
    int EraseFlash(std::string& Text);
    int ProgramFlash(const std::string& Data);
    int LeaveBootLoader(std::string& Text);

    // Time-history and wind/temperature rings. Ring states outside the rings' arithmetic give 3
    // before any request; a call made while another exchange or download waits gives 2 and leaves
    // the caller's list as it was.
    int GetTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom, std::uint32_t& Counter);
    int GetSlowTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom);
    int GetTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity, TTimeHistStats& List);
    int SetTimeHistIndex(int Number);
    int GetTimeHistory(TTimeHistData& Data);
    int GetTimeHistoryChunk(int Chunk, TTimeHistData& Data);
    int GetSlowTimeHist(std::uint16_t Top, std::uint16_t Bottom, TSlowTimeHists& List, TDateTime& First,
                        TDateTime& Last);
    int FillSlowTimeHist(int A, std::uint16_t B, TDateTime Time, std::uint16_t C, std::uint16_t D);
    int SwitchAnalog(const std::string& Arg);
    // The wind/temperature download writes STH.trc (30 older generations kept) into this folder
    // while SlowTraceMode is set.
    bool SlowTraceMode = false;
    std::string SlowTraceFolder;

    void Trace(const std::string& Text) { FTDI_Dev1.Trace(Text); }

private:
    // "KD..." with the standard parameters (5 attempts, 80 idle reads, no delay).
    int Exchange(const std::string& Command, TReplyBuffer& Buffer);

    TCrcExchange FExchange;
};
