#pragma once

namespace platform {

// Lets the event loop run between two generations of a long simulation loop.
// Loops call it after every generation and then read their window's stop flag:
// that is how buttons (and the launcher at shutdown) reach a running loop.
class Pump {
public:
    virtual ~Pump() = default;
    virtual void processPendingEvents() = 0;
};

// A pump that does nothing; for engine code run outside any window.
class NullPump final : public Pump {
public:
    void processPendingEvents() override {}
};

} // namespace platform
