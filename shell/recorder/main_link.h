#pragma once
// What the main window needs of the recorder link; the program gives it the communication form,
// tests a simulated or scripted link.
#include "records/kddata.h"
#include "variant/variant.h"


class TMainLink {
public:
    virtual ~TMainLink() = default;
    virtual bool Linked() const = 0;
    virtual bool IsRadio() const = 0;
    // The USB device is open; read under the exchange lock.
    virtual bool DeviceConnected() = 0;
    virtual int ErrorCounter(int Index) const = 0;
    virtual void ResetRetryStatistic() = 0;
    virtual TRecorderType RecorderType() const = 0;
    // The bare link check "KD"; a result code.
    virtual int GetConnection() = 0;
    // At program end: ends a radio session and stops the keep-alive polling.
    virtual void CloseDown() = 0;
    // The wake-up's wait between link checks, on the link's clock.
    virtual void Pause(int Milliseconds) = 0;
};

// Refuses the other generation (unless AllowAnyType), then up to five link checks with a pause of
// 200 ms after each failure; resets the retry statistic; returns the last check's code.
int WakeRecorder(TMainLink& Link, bool AllowAnyType, const TVariant& Variant);
