#include "project/database/quick_check_aside.h"

#include <sqlite3.h>

#include <cstdint>
#include <new>
#include <system_error>

namespace {

// Below this the check is over about as soon as a thread and a connection of its own would be ready,
// and the working copy's own check warms the cache that the checks after it read.
constexpr std::int64_t SmallestWorthAThread = std::int64_t{16} << 20;

}  // namespace

TQuickCheckAside::TQuickCheckAside(TDatabase& Disk)
{
    if (!sqlite3_threadsafe() || Disk.Scalar("PRAGMA journal_mode") == TValue{std::string("wal")} ||
        Disk.SizeInBytes() < SmallestWorthAThread)
        return;
    try {
        // A second connection of this process shares the first one's locks: opening and closing it
        // takes or drops none of them.
        Db = std::make_unique<TDatabase>(Disk.FileName(), TOpenMode::Inspect);
        Worker = std::thread([this] {
            try {
                Findings = Db->QuickCheck();
            } catch (...) {
                // Whatever stopped the check is found again, and told, by the caller's own check.
                Findings.clear();
            }
        });
    } catch (const EDatabaseError&) {
        Db.reset();
    } catch (const std::bad_alloc&) {
        Db.reset();
    } catch (const std::system_error&) {
        Db.reset();
    }
}

TQuickCheckAside::~TQuickCheckAside()
{
    if (!Worker.joinable())
        return;
    sqlite3_interrupt(Db->Handle());
    Worker.join();
}

bool TQuickCheckAside::FoundNothing()
{
    if (!Worker.joinable())
        return false;
    Worker.join();
    return Findings == "ok";
}
