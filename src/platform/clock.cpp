/*
 * Supplies the real Clock: a monotonic millisecond count, and a sleep that returns at once for
 * zero or negative pauses.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

int64_t SteadyClock::milliseconds()
{
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
