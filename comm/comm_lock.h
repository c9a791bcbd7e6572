#pragma once
// The two process-wide locks of the communication: CommLock around every exchange with the recorder
// or the dongle (re-entrant: a command may call another command), WaitCounterLock around the
// keep-alive thread's wait counter. Never hold both at once.
#include <mutex>

std::recursive_mutex& CommLock();
std::mutex& WaitCounterLock();
