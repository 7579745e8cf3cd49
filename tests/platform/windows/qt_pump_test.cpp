#include "platform/qt/qt_services.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

// A loop that calls the pump after every short generation still sees a
// posted event (a click) within a fraction of a millisecond, while most of
// its calls return at once.
TEST(QtPump, AnEventPostedDuringATightLoopActsSoon)
{
    platform::QtPump pump;
    pump.processPendingEvents(); // a look: the next is some way off
    bool acted = false;
    QTimer::singleShot(0, [&] { acted = true; });
    const auto start = Steady::now();
    while (!acted && Steady::now() - start < std::chrono::seconds(2))
        pump.processPendingEvents();
    ASSERT_TRUE(acted);
    EXPECT_LT(Steady::now() - start, std::chrono::milliseconds(50));
}

// After a pause longer than the gap (a slow-motion slice, a held run) the
// first call looks at once.
TEST(QtPump, TheFirstCallAfterAPauseLooksAtOnce)
{
    platform::QtPump pump;
    pump.processPendingEvents();
    bool acted = false;
    QTimer::singleShot(0, [&] { acted = true; });
    std::this_thread::sleep_for(std::chrono::microseconds(platform::QtPump::MinGapUs) + std::chrono::milliseconds(1));
    pump.processPendingEvents();
    EXPECT_TRUE(acted);
}

// A look that may not be skipped (the frame a display asked for) acts even
// right after another look.
TEST(QtPump, ALookNowIsNeverSkipped)
{
    platform::QtPump pump;
    pump.processPendingEvents();
    bool acted = false;
    QTimer::singleShot(0, [&] { acted = true; });
    pump.processPendingEventsNow();
    EXPECT_TRUE(acted);
}

} // namespace
