#pragma once
// Decoding of the recorder's reply payloads into the records, with the unit conversions. Every
// decoder reads only the payload it is given: a numeric field the payload does not hold gives result
// 3 and leaves the record unchanged; a text field reads as far as the payload goes.
#include "records/kddata.h"
#include "records/reply_cursor.h"

#include <cstdint>
#include <string>

// Nearest integer, halves to the even neighbour; 0 for a value that is not finite.
double RoundHalfEven(double Value);

// Amplitude digits to micrometres (or the calibrated unit when FastChannel is 4), rounded; 0 when the
// calibration points give no factor (equal raw values, values not finite).
double AmplitudeFromDigits(const TRecorderSetup& Setup, double Digits);
// The same, kept in a byte as the record stores it: the low 8 bits of the rounded value.
std::uint8_t AmplitudeByteFromDigits(const TRecorderSetup& Setup, std::uint8_t Digits);
// Period in ms to Hz, rounded to 0.1 Hz; 0 for a period of 0.
double FrequencyFromPeriod(double PeriodMs);
// Raw wind value to m/s, rounded to 0.01 m/s.
double WindFromRaw(double Raw);

// The product code of a status payload (the zero-ended text at offset 52); empty when the payload
// does not reach it.
std::string StatusProductCode(TReplyCursor Payload);

int DecodeConfiguration(TReplyCursor Payload, TRecorderSetup& Setup);
int DecodeStatistics(TReplyCursor Payload, TMatrixData& Matrix);
// Four frequency classes from FirstFreqClass on (0, 4, ..., 28), 32 amplitude classes each.
int DecodeMatrixColumns(TReplyCursor Payload, int FirstFreqClass, TMatrixData& Matrix);
int DecodeWindCounts(TReplyCursor Payload, TMatrixData& Matrix);
