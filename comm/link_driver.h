#pragma once
// The converter backend of the running program: the simulated devices when ORMALIX_SIMULATOR names
// a simulation (see SimulatorDriverFromName), real converters through libftdi1 otherwise.
#include "platform/ftdi/ft_device.h"

#include <memory>

std::shared_ptr<TFtDriver> ProgramFtDriver();
