#pragma once

#include <cstdint>

namespace platform {

// Milliseconds and pauses ("slow motion" in the simulation loops).
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t milliseconds() = 0;
    virtual void sleep(int ms) = 0;
};

class SteadyClock final : public Clock {
public:
    int64_t milliseconds() override;
    void sleep(int ms) override;
};

} // namespace platform
