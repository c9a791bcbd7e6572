#include "comm/link_driver.h"

#include "sim/sim_device.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

std::shared_ptr<TFtDriver> ProgramFtDriver()
{
    static std::once_flag Once;
    static std::shared_ptr<TFtDriver> Driver;
    std::call_once(Once, [] {
        if (const char* Name = std::getenv("ORMALIX_SIMULATOR"); Name && *Name) {
            Driver = SimulatorDriverFromName(Name);
            if (!Driver) {
                std::fprintf(stderr, "ORMALIX_SIMULATOR=%s is not a known simulation; no device attached\n", Name);
                Driver = SimulatorDriverFromName("none");
            }
        }
        if (!Driver)
            Driver = CreateLibFtdiDriver();
    });
    return Driver;
}
