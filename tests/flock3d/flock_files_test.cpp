/*
 * Tests loading bird files into a Flight: the fixture writes .brd files into a temporary folder,
 * FrenzyFilesArray loads a whole list and BirdFileOpen loads one file, and each loaded file adds a
 * flock after the start flock and becomes the current one. The checks cover missing and oversized
 * files, the caption, notes and messages each load returns, the list's ready flag, and the
 * MaxFlightBirds cap on all flocks together. Every test starts from SetDefault, whose single flock
 * holds 20 birds, so totals count those 20 too.
 */
#include "flock3d/flock_files.h"
#include "platform/random.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace flock3d;

namespace {

class FlockFiles : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The trailing slash lets file names be appended directly.
        folder = dir.string() + "/";
        // Flock counts below are relative to this one start flock.
        flight.SetDefault();
    }
    void WriteBird(const std::string& name, int birds)
    {
        BirdParams p;
        p.Name = name;
        p.BirdCount = birds;
        // Only the name and bird count differ from a default record.
        ASSERT_TRUE(WriteBirdFile(folder + name, ToBirdFileRecord(p)));
    }
    // A fixed seed gives the same random sequence on every run.
    platform::Random random{5};
    Flight flight{random};
    testing_support::RecordingDataErrors errors;
    std::string folder;
};

} // namespace

TEST_F(FlockFiles, TwoListedFilesJoinTheDefaultFlockAndAgainOnTheNextFlight)
{
    WriteBird("Blue.brd", 20);
    WriteBird("Green.brd", 20);
    // Missing.brd is never written, so it yields the only message while the other two load.
    FlockList list{{"Blue.brd", "Missing.brd", "Green.brd"}, true};
    auto result = FrenzyFilesArray(flight, list, folder, &errors);
    EXPECT_TRUE(result.Loaded);
    EXPECT_TRUE(list.ready);
    ASSERT_EQ(flight.Flocks.size(), 3u);
    EXPECT_EQ(flight.CurrentFlock, 2);
    EXPECT_EQ(flight.Flocks[1].Params.Name, "Blue.brd");
    EXPECT_EQ(flight.Flocks[2].Birds.size(), 20u);
    // 60 is the start flock's 20 plus 20 from each loaded file.
    EXPECT_EQ(result.Caption, "There are now 60 birds in the pi");
    EXPECT_EQ(result.Messages, std::vector<std::string>{"Missing.brd not found"});
    EXPECT_EQ(flight.BirdTotal, 60);

    // The same list loaded again adds two more flocks, so there are 5 and Sum is 100, which is 60
    // plus 40.
    result = FrenzyFilesArray(flight, list, folder, &errors);
    EXPECT_EQ(flight.Flocks.size(), 5u);
    EXPECT_EQ(result.Sum, 100);

    FlockList empty;
    empty.ready = true;
    // An empty list loads nothing and clears its ready flag.
    result = FrenzyFilesArray(flight, empty, folder, &errors);
    EXPECT_FALSE(result.Loaded);
    EXPECT_FALSE(empty.ready);
    EXPECT_EQ(result.Messages, std::vector<std::string>{"Please load a Frenzy file first"});
}

TEST_F(FlockFiles, AFileThatCannotBeReadOrIsTooLargeAddsNoFlock)
{
    auto result = BirdFileOpen(flight, folder + "none.brd", &errors);
    EXPECT_FALSE(result.Added);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(flight.Flocks.size(), 1u);

    // One bird over MaxFileBirdCount is enough for the file to be refused.
    WriteBird("Huge.brd", MaxFileBirdCount + 1);
    result = BirdFileOpen(flight, folder + "Huge.brd", &errors);
    EXPECT_FALSE(result.Added);
    EXPECT_NE(result.Error.find("not loaded"), std::string::npos);
    EXPECT_EQ(flight.Flocks.size(), 1u);

    // The default file twice: flocks 0 and 1 besides the start flock, the last current.
    WriteBird("Cardinal.brd", 20);
    EXPECT_TRUE(BirdFileOpen(flight, folder + "Cardinal.brd", &errors).Added);
    EXPECT_TRUE(BirdFileOpen(flight, folder + "Cardinal.brd", &errors).Added);
    EXPECT_EQ(flight.Flocks.size(), 3u);
    EXPECT_EQ(flight.CurrentFlock, 2);
    EXPECT_EQ(flight.Flocks[2].Params.FlockWeight, 0.0);
}

// All flocks of a flight together hold at most MaxFlightBirds birds: a file
// that would pass it is cut to the room left with a note, a file that finds no
// room is refused, and a long list says once how many of its flocks stayed out.
TEST_F(FlockFiles, TheBirdsOfAFlightAreCappedAndTheCapIsSaid)
{
    WriteBird("Big.brd", 6000);
    auto result = BirdFileOpen(flight, folder + "Big.brd", &errors);
    ASSERT_TRUE(result.Added);
    // 6020 is the 6000 from the file plus the start flock's 20.
    EXPECT_EQ(flight.TotalBirds(), 6020);

    result = BirdFileOpen(flight, folder + "Big.brd", &errors);
    ASSERT_TRUE(result.Added);
    // 3980 is the room left under the cap after 6020 birds, so the second copy is cut rather than
    // refused.
    EXPECT_EQ(flight.Flocks.back().Birds.size(), 3980u);
    EXPECT_EQ(flight.TotalBirds(), MaxFlightBirds);
    ASSERT_EQ(result.Notes.size(), 1u);
    EXPECT_EQ(result.Notes[0], "BirdCount 6000 set to 3980: " + FlightFullText());

    // With the flight full, a third copy is refused and the flock count stays at 3.
    result = BirdFileOpen(flight, folder + "Big.brd", &errors);
    EXPECT_FALSE(result.Added);
    EXPECT_NE(result.Error.find(FlightFullText()), std::string::npos);
    EXPECT_EQ(flight.Flocks.size(), 3u);

    // Growing a flock and starting a flight keep the cap as well.
    flight.BirdsMaker(0, MaxFlightBirds);
    EXPECT_EQ(flight.TotalBirds(), MaxFlightBirds);
    flight.Flocks[0].Params.BirdCount = MaxFlightBirds;
    flight.BirdStartup(false);
    EXPECT_EQ(flight.TotalBirds(), MaxFlightBirds);
    EXPECT_EQ(flight.BirdTotal, MaxFlightBirds);

    flight.SetDefault();
    // After SetDefault only 20 birds fly: the first copy adds 6000, the second is cut to 3980, and
    // the other 38 are refused in one message.
    FlockList list{std::vector<std::string>(40, "Big.brd"), true};
    const auto load = FrenzyFilesArray(flight, list, folder, &errors);
    EXPECT_EQ(flight.Flocks.size(), 3u);
    EXPECT_EQ(flight.TotalBirds(), MaxFlightBirds);
    EXPECT_EQ(load.Sum, MaxFlightBirds);
    EXPECT_EQ(load.Messages, std::vector<std::string>{"38 flocks of the list not loaded: " + FlightFullText()});
}
