#pragma once
// How a recorder is set up for a season on a line, in its raw units: 10 s measurements every 15
// minutes, a wind sensor, conductor temperature on the third channel, and classes for what it is
// there to see. "QL" recorders sit on a bundle subconductor and measure subspan oscillation in mm
// (calibrated fast channel, 0.5 to 5 Hz); the others measure aeolian vibration in µm 89 mm from
// the suspension clamp (5 to 100 Hz).
#include "sim/sim_recorder.h"

#include <string>

TSimRecorderState FieldSetup(const std::string& ProductCode, const std::string& SerialNumber = "04711234");
