#pragma once
// The request texts of the setup write commands, built from a setup record in physical units: the
// inverse unit conversions and the recorder's fixed digit fields. Every builder returns 0 with the
// text, or 3 (incorrect data) with an empty text when a value has no raw form (not finite, a
// calibration whose two points are equal, a class count beyond the record's tables); nothing is sent
// then.
#include "records/kddata.h"

#include <cstdint>
#include <string>

// Amplitude (µm, or the calibrated unit when FastChannel is 4) to digits, rounded half to even.
bool AmplitudeToDigits(const TRecorderSetup& Setup, double Value, double& Digits);
// Frequency in Hz to the period in ms the recorder counts with: at least 0.2 Hz, 5..5000 ms.
bool FrequencyToPeriod(double Hz, double& PeriodMs);
// Wind speed in m/s to the recorder's raw value (x 5), rounded half to even.
bool WindToRaw(double MetresPerSecond, double& Raw);
// Date/time to the whole seconds since 1970-01-01 00:00:00 it lies in, the low 32 bits as the recorder
// keeps them.
bool DateTimeToUnixSeconds(TDateTime Value, std::uint32_t& Seconds);

// An integral value with at least Width digits ("0042", "12345", "-0005").
std::string AtLeastDigits(double Integral, int Width);
// "000250.000" / "-00012.500": three decimals, '.' whatever the locale.
std::string FixedPointText(double Value);

int BuildClassesCommand(const TRecorderSetup& Setup, std::string& Command);      // "KDA"
int BuildWindClassCommand(const TRecorderSetup& Setup, std::string& Command);    // "KDW"
int BuildSetupDetailsCommand(const TRecorderSetup& Setup, std::string& Command); // "KDC"
int BuildAdminSetupCommand(const TRecorderSetup& Setup, std::string& Command);   // "KDB"
int BuildDateTimeCommand(TDateTime Value, std::string& Command);                 // "KDT"
std::string BuildDACCommand(const TRecorderSetup& Setup);                        // "KDD"
std::string BuildFactoryResetCommand(std::uint8_t Sensors, std::uint8_t WindSensor);  // "KDaa"
