#pragma once
// The main window's measurement actions without the window: count matrices loaded from the recorder
// or imported, time histories and wind/temperature histories loaded, stored measurements opened and
// deleted. The window supplies the recorder, the dialogs and the chart windows through the
// interfaces below, so that tests drive the actions against the simulated recorder.
#include "project/dm.h"
#include "project/database/row_id.h"
#include "project/user_prompts.h"
#include "records/kddata.h"
#include "shell/recorder/measurement_store.h"

#include <cstdint>
#include <functional>
#include <string>

class TfrmComm;

// The recorder commands of the matrix actions; each returns a result code.
class TMatrixLink {
public:
    virtual ~TMatrixLink() = default;
    // The wake-up of every recorder action (refusing the other generation unless AllowAnyType).
    virtual int WakeRecorder(bool AllowAnyType) = 0;
    virtual int GetSetup(TRecorderSetup& Setup) = 0;
    virtual int GetDaten(TMatrixData& Matrix) = 0;
};

// The time-history and wind/temperature commands besides.
class THistoryLink : public TMatrixLink {
public:
    virtual int GetTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom, std::uint32_t& Counter) = 0;
    virtual int GetTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity,
                                TTimeHistStats& List) = 0;
    virtual int SetTimeHistIndex(int Number) = 0;
    virtual int GetTimeHistory(TTimeHistData& Data) = 0;
    virtual int GetSlowTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom) = 0;
    // Shows its own progress box; Cancel there gives 99.
    virtual int GetSlowTimeHist(std::uint16_t Top, std::uint16_t Bottom, TSlowTimeHists& List, TDateTime& First,
                                TDateTime& Last) = 0;
    virtual int RetryCount() const = 0;  // the exchange's retry statistic
};

// The recorder commands over the communication form; the wake-up comes from the window.
class TCommRecorderLink : public THistoryLink {
public:
    TCommRecorderLink(TfrmComm& Comm, std::function<int(bool)> Wake) : Comm(Comm), Wake(std::move(Wake)) {}
    int WakeRecorder(bool AllowAnyType) override { return Wake(AllowAnyType); }
    int GetSetup(TRecorderSetup& Setup) override;
    int GetDaten(TMatrixData& Matrix) override;
    int GetTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom, std::uint32_t& Counter) override;
    int GetTimeHistList(std::uint16_t Top, std::uint16_t Bottom, std::uint16_t Capacity, TTimeHistStats& List) override;
    int SetTimeHistIndex(int Number) override;
    int GetTimeHistory(TTimeHistData& Data) override;
    int GetSlowTimeHistStat(std::uint16_t& Top, std::uint16_t& Bottom) override;
    int GetSlowTimeHist(std::uint16_t Top, std::uint16_t Bottom, TSlowTimeHists& List, TDateTime& First,
                        TDateTime& Last) override;
    int RetryCount() const override;

private:
    TfrmComm& Comm;
    std::function<int(bool)> Wake;
};

// The modeless progress box of "Load all" with its Cancel button.
class TActionProgress {
public:
    virtual ~TActionProgress() = default;
    virtual void Open(const std::string& Caption, const std::string& Status, const std::string& Detail) = 0;
    virtual void SetStatus(const std::string& Text) = 0;
    virtual void SetDetail(const std::string& Text) = 0;
    virtual bool Cancelled() = 0;  // pumps messages first, so that Cancel gets through
    virtual void Close() = 0;
};

// What the actions show; each dialog answers true for OK.
struct TActionDialogs {
    std::function<void(std::uint16_t Code)> ShowResultMessage;
    std::function<bool()> EditRecDesc, EditMeasDesc, EditTimeHistDesc, EditSlowTimeHistDesc;
    // The selection dialogs of stored data; Delete: retitled for deleting ("Delete" and "Close").
    std::function<bool(bool Delete)> SelectMatrix, SelectTimeHist, SelectSlowTimeHist;
    // The recorder's list: the chosen entry's index, or -1.
    std::function<int(TTimeHistStats& Stats, const TRecorderSetup& Setup)> SelectRecorderTimeHist;
    std::function<void(const TRecorderSetup& Setup, const TMatrixData& Matrix, const std::string& SerialNo,
                       TRowId DeviceID, TRowId MatrixID)> OpenMatrixChart;
    std::function<void(const TRecorderSetup& Setup, const TTimeHistData& Data, TRowId MeasNo)> OpenTimeHistChart;
    std::function<void(const TRecorderSetup& Setup, const TSlowTimeHists& Entries, TRowId MeasNo)> OpenSlowTimeHistChart;
    std::function<TDateTime()> Now;
    // Imports the older program's matrix file (the program's variant of the import).
    std::function<void(const std::string& FileName, TRecorderSetup& Setup, TMatrixData& Matrix)> ImportOldDataFile;
};

class TRecorderActions {
public:
    TRecorderActions(TDM& DM, TUserPrompts& Prompts, TActionDialogs Dialogs)
        : DM(DM), Prompts(Prompts), Dialogs(std::move(Dialogs))
    {
    }

    // The working records the chart windows copy.
    TRecorderSetup RecorderSetup;
    TMatrixData MatrixData;
    TTimeHistData TimeHistData;
    TSlowTimeHists SlowTimeHists;
    // The recorder's time-history list, read for the recorder and counter below.
    TTimeHistStats TimeHistStats;
    std::uint32_t TimeHistListCount = 0;
    std::string TimeHistListSerial;
    bool TimeHistListValid = false;
    // On every connect and disconnect: the next load reads the list again.
    void ResetTimeHistList();

    void MatrixLoad(TMatrixLink& Link);
    // DocumentsFolder presets an empty initial folder of the open dialog.
    void MatrixImport(const QString& DocumentsFolder);
    void MatrixOpen();
    void MatrixDelete();

    void LoadTimeHistory(THistoryLink& Link);
    void LoadAllTimeHists(THistoryLink& Link, TActionProgress& Progress);
    void LoadSlowTimeHistory(THistoryLink& Link);
    void TimeHistoryOpen();
    void TimeHistoryDelete();
    void SlowTimeHistoryOpen();
    void SlowTimeHistoryDelete();

private:
    void StoreMatrix(bool Imported);
    // Appends the rows, lets the user describe them and writes the blob (unless the measurement was
    // already stored). A failure is reported, takes back the rows appended, and gives false.
    bool Store(TDataSet& Table, const std::function<TStoredRows()>& Add, const std::function<bool()>& EditDescription,
               const std::function<void(const TStoredRows&)>& Write, TStoredRows& Rows);
    // Before a time history is chosen: reads the setup and the ring state, and the recorder's list of
    // time histories when it changed. True when the list is ready; otherwise the message was shown.
    bool PrepareTimeHistList(THistoryLink& Link);
    void Show(int Code);
    // False, said, when the open project's file cannot be written.
    bool ProjectTakesDownloads();
    void StoreFailed(const std::exception& Error);
    // False, with the damage shown, when a stored measurement was not read whole.
    bool OpenedWhole(const TBlobRead& Read);
    void DescribeNewRecorder(const TStoredRows& Rows);
    void DeleteLoop(TDataSet& Table, const std::function<bool(bool)>& Select, bool AllowDevice,
                    const std::string& What);

    TDM& DM;
    TUserPrompts& Prompts;
    TActionDialogs Dialogs;
    QString ImportFolder;
};
