#include "sim/sim_field_setup.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

template <std::size_t N, typename T>
void SetBounds(std::array<T, N>& Bounds, std::uint8_t& Count, std::initializer_list<T> Values)
{
    Bounds.fill(0);
    std::copy(Values.begin(), Values.end(), Bounds.begin());
    Count = static_cast<std::uint8_t>(Values.size());
}

// Amplitude classes given in µm, in the digits the recorder counts with (832 digits per 2000 µm). The
// program shows the digits converted back and rounded to whole µm, so only values whose nearest
// digit converts back to them are used: 25, 100 or 150 µm would show as 24, 101 or 149 µm.
std::uint16_t MicrometreDigits(double Micrometres)
{
    return static_cast<std::uint16_t>(std::lround(Micrometres * 832 / 2000));
}

void AeolianClasses(TSimRecorderState& S)
{
    S.MinAmpli = MicrometreDigits(10);
    S.Hysteresis = static_cast<std::uint8_t>(MicrometreDigits(10));
    S.TimeHistHyst = static_cast<std::uint8_t>(MicrometreDigits(250));
    S.AmpliBounds.fill(0);
    S.NAmpli = 0;
    for (double Micrometres : {50, 75, 125, 175, 200, 250, 300, 375, 450, 500, 625, 750, 875, 1000, 1250, 1500})
        S.AmpliBounds[S.NAmpli++] = MicrometreDigits(Micrometres);
    // Periods in ms: 5 Hz up to 100 Hz. The program shows 1000 / period, so only periods that give a
    // round frequency are used: none lies between 20 ms (50 Hz) and 10 ms (100 Hz).
    S.MinFreq = 200;
    SetBounds<32, std::uint16_t>(S.FreqBounds, S.NFreq, {125, 100, 67, 50, 40, 33, 25, 20, 10});
    S.MinWind = 5;  // m/s x 5: 1 m/s up to 20 m/s
    SetBounds<8, std::uint8_t>(S.WindBounds, S.NWind, {10, 15, 20, 25, 35, 50, 75, 100});
    S.TimeHistoryDuration = 4;  // 2 s
}

// Fast channel calibrated at 0.2 mm a digit: 1000 digits span 200 mm. The classes reach far beyond
// what the sensor near the spacer can see, because the program converts the counts to the loop's
// antinode, some two to five times wider, and books them in the same classes.
void SubspanClasses(TSimRecorderState& S)
{
    S.FastChannel = 4;
    S.BridgeUnit = "mm";
    S.BridgeMinValue = 0;
    S.BridgeMaxValue = 200;
    S.BridgeKalibBits = {0, 500, 1000};
    S.BridgeKalibValue = {0, 100, 200};
    S.MinAmpli = 10;  // 2 mm
    S.Hysteresis = 10;
    S.TimeHistHyst = 150;  // 30 mm
    SetBounds<32, std::uint16_t>(S.AmpliBounds, S.NAmpli,
                                 {20, 30, 40, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 625, 750, 1000, 1250,
                                  1500, 2000, 2500, 3000});  // 4 mm to 600 mm
    S.MinFreq = 2000;  // periods in ms: 0.5 Hz up to 5 Hz
    SetBounds<32, std::uint16_t>(S.FreqBounds, S.NFreq, {1000, 667, 500, 400, 333, 286, 250, 222, 200});
    S.MinWind = 5;  // m/s x 5: 1 m/s up to 20 m/s
    SetBounds<8, std::uint8_t>(S.WindBounds, S.NWind, {10, 20, 30, 40, 50, 60, 70, 100});
    S.TimeHistoryDuration = 20;  // 10 s
}

}  // namespace

TSimRecorderState FieldSetup(const std::string& ProductCode, const std::string& SerialNumber)
{
    TSimRecorderState S;
    S.ProductCode = ProductCode;
    S.SerialNumber = SerialNumber;
    S.StatusName = "Line 7 span 12";
    S.SlowChannel = 5;  // temperature sensor on the conductor
    S.SlowName = "Conductor temp.";
    S.FastChannel = 2;
    S.WindSensor = 1;
    S.InternalTemprActive = 1;
    S.NumOfTimeHists = 300;
    S.CircularBuffer = 1;
    S.Duration = 10;
    S.CycleTimeBase = 1;
    S.CycleCount = 900;
    if (ProductCode == "QL")
        SubspanClasses(S);
    else
        AeolianClasses(S);
    S.Counts = {};
    S.WindCounts = {};
    S.NoOfMess = 0;
    S.StatWords = {};
    S.StatLong = 0;
    S.FirstMeas = S.LastMeas = 0;
    S.BatteryUsed = 0;
    return S;
}
