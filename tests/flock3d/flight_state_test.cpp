#include "flock3d/flight_state.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace flock3d;

namespace {

Flight Flown(platform::Random& random, int flocks, int frames)
{
    Flight flight(random);
    flight.SetDefault();
    for (int f = 1; f < flocks; ++f)
        flight.AddFlock(BirdParams{});
    flight.BirdStartup(false);
    for (int i = 0; i < frames; ++i)
        flight.FrameStep();
    return flight;
}

// The virtual memory of this process now, in bytes.
std::size_t VirtualBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(FlightState, AStateReadsBackToTheSameBytes)
{
    platform::Random random{3};
    const Flight flown = Flown(random, 2, 12);
    const std::string text = FormatFlightState(flown);

    platform::Random other{99};
    Flight again = Flown(other, 2, 0);
    std::string error;
    ASSERT_TRUE(ParseFlightState(text, again, error)) << error;
    EXPECT_EQ(FormatFlightState(again), text);
}

// A flight saved with its numbers started again at a drawn seed goes on the
// same way in another flight that reads the state, whatever that flight's
// numbers were; a state without the seed leaves the reader's numbers alone.
TEST(FlightState, TheSeedLineCarriesTheNumbersThatFollow)
{
    platform::Random random{3};
    Flight flown = Flown(random, 2, 12);
    flown.ObstaclesShown = true;
    const std::optional<uint32_t> seed = flown.RestartRandomAtDrawnSeed();
    ASSERT_TRUE(seed.has_value());
    const std::string text = FormatFlightState(flown, seed);
    EXPECT_NE(text.find("\nrandom " + std::to_string(*seed) + "\n"), std::string::npos);
    for (int i = 0; i < 15; ++i)
        flown.FrameStep();

    platform::Random other{99};
    Flight again = Flown(other, 2, 3);
    again.ObstaclesShown = true;
    std::string error;
    std::optional<uint32_t> read;
    ASSERT_TRUE(ParseFlightState(text, again, error, &read)) << error;
    EXPECT_EQ(read, seed);
    for (int i = 0; i < 15; ++i)
        again.FrameStep();
    EXPECT_EQ(FormatFlightState(again), FormatFlightState(flown));

    // Without the line (and with blank lines after the birds) the numbers go on.
    platform::Random third{5};
    Flight plain = Flown(third, 2, 0);
    const std::size_t used = third.used();
    ASSERT_TRUE(ParseFlightState(FormatFlightState(flown) + "\n\n", plain, error, &read)) << error;
    EXPECT_FALSE(read.has_value());
    EXPECT_EQ(third.used(), used);
    EXPECT_EQ(third.startSeed(), 5u);
}

TEST(FlightState, BadStatesAreRefusedAndLeaveTheFlightAlone)
{
    platform::Random random{3};
    const std::string good = FormatFlightState(Flown(random, 1, 2));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "line 1: missing"},
        {"another version", replaced("flock3d-state 1", "flock3d-state 2"), "version"},
        {"a value too many", replaced("feed ", "feed 1 "), "line 3: expected \"feed\" with 3 values"},
        {"not a number", replaced("feed ", "feed x"), "line 3:"},
        {"more birds than a flight holds", replaced("flock 20", "flock " + std::to_string(MaxFlightBirds + 1)),
         "is not a whole number from 0 to 10000"},
        {"a count without its birds", replaced("flock 20", "flock 21"), "missing \"bird\""},
        {"a seed past the largest", good + "random 2147483648\n", "is not a whole number from 0 to 2147483647"},
        {"a seed that is no number", good + "random seven\n", "is not a whole number"},
        {"two seeds", good + "random 1 2\n", "expected \"random\" with 1 values"},
    };
    for (const Case& c : cases) {
        platform::Random other{7};
        Flight flight = Flown(other, 1, 0);
        const std::string before = FormatFlightState(flight);
        std::string error;
        EXPECT_FALSE(ParseFlightState(c.text, flight, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(FormatFlightState(flight), before) << c.what;
    }
}

// A state of millions of empty lines costs the memory of its text, not that of
// a string per line: read in a child whose address space is capped at what it
// has now plus a few times the text.
TEST(FlightState, MemoryStaysInProportionToTheText)
{
#if defined(__SANITIZE_ADDRESS__)
#define VYRE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) // clang names it this way
#define VYRE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VYRE_ADDRESS_SANITIZER)
    GTEST_SKIP() << "an address-space cap and the address sanitizer's shadow memory do not mix";
#endif
    const std::string text = "flock3d-state 1\n" + std::string(std::size_t{12} << 20, '\n');
    platform::Random random{1};
    Flight flight = Flown(random, 1, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = VirtualBytes() + (std::size_t{64} << 20);
        setrlimit(RLIMIT_AS, &cap);
        std::string error;
        try {
            const bool read = ParseFlightState(text, flight, error);
            _exit(!read && error.find("line 2") != std::string::npos ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
