#include "comm/comm_lock.h"

std::recursive_mutex& CommLock()
{
    static std::recursive_mutex Lock;
    return Lock;
}

std::mutex& WaitCounterLock()
{
    static std::mutex Lock;
    return Lock;
}
