#pragma once

namespace platform {

// Lets the event loop run between two generations of a long simulation loop.
// Loops call it after every generation and then read their window's stop flag:
// that is how buttons (and the launcher at shutdown) reach a running loop.
class Pump {
public:
    virtual ~Pump() = default;
    virtual void processPendingEvents() = 0;
    // The same, without leave to skip the look: a display that asked for a
    // frame has it drawn (and timed) here. A pump that never skips looks as
    // processPendingEvents does.
    virtual void processPendingEventsNow() { processPendingEvents(); }
};

// A pump that does nothing; for engine code run outside any window.
class NullPump final : public Pump {
public:
    void processPendingEvents() override {}
};

} // namespace platform
