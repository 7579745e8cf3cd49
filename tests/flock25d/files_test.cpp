/*
 * Checks the 2.5-D bird file: the exact CR LF text written for default parameters, loading it
 * back, and the round trip through the panel bars. It also checks the frenzy list and hunter
 * readers, and the field table through which this flock and the 3-D flock both read and write.
 * File tests run in the temporary folder of TempFolderTest, and this fixture wraps its byte write
 * and read helpers for text. Most file tests edit the 30-line DefaultFile text or compare against
 * it.
 */
#include "flock25d/dx_files.h"
#include "flock3d/bird_fields.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace flock25d;
using testing_support::RecordingDataErrors;

namespace {

// writeText stores a string's bytes under a name in dir, readText returns a file's bytes as a
// string, and path joins a name onto dir.
class DxFiles : public testing_support::TempFolderTest {
protected:
    std::string writeText(const std::string& name, const std::string& text) const
    {
        return write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static std::string readText(const std::string& path)
    {
        const auto bytes = read(path);
        return {bytes.begin(), bytes.end()};
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Ends every line with CR LF, the last one included, matching the files BirdFileText writes.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

const std::string DefaultFile = Lines({"Version 1.0",
                                       "Big Red.brd",
                                       "Big Red.wav",
                                       "Big Red.3ds",
                                       "Big Red.bmp",
                                       "2",
                                       "20",
                                       "14",
                                       " 0.380",
                                       " 0.240",
                                       "255",
                                       "128",
                                       "88",
                                       " 0.780",
                                       " 0.750",
                                       " 0.500",
                                       "60",
                                       " 0.300",
                                       " 7.00000000000000E-0001",
                                       " 0.900",
                                       "50",
                                       " 0.400",
                                       "10",
                                       " 270.000",
                                       "30",
                                       " 0.600",
                                       "15",
                                       "  90.000",
                                       "15",
                                       " 0.900"});

} // namespace

TEST_F(DxFiles, DefaultBirdFileBytesAndBack)
{
    // The default parameters give exactly DefaultFile, both as a string and as the saved file's
    // bytes.
    EXPECT_EQ(BirdFileText(DxBirdParams{}), DefaultFile);
    ASSERT_TRUE(SaveBirdsFile(path("Big Red.brd"), DxBirdParams{}));
    EXPECT_EQ(readText(path("Big Red.brd")), DefaultFile);

    // Speed and Scale are preset so the load can be seen to change them: the file sets Speed back
    // to 75, while Scale, which the file does not hold, stays at 55.
    DxBirdParams loaded;
    loaded.Speed = 1;
    loaded.Scale = 55;
    RecordingDataErrors errors;
    ASSERT_TRUE(BirdFileOpen(path("Big Red.brd"), loaded, &errors));
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(loaded.Speed, 75);
    EXPECT_EQ(loaded.Scale, 55.0); // not part of the file
    EXPECT_EQ(BirdFileText(loaded), DefaultFile);
}

// Values the bars show in hundredths survive load, panel and save unchanged
// (0.29 x 100 lies just below 29 in double precision); a size below the bar's
// minimum is raised to it, and so are radii below the size.
TEST_F(DxFiles, LoadThroughThePanelAndSaveIsAFixedPoint)
{
    std::string text = DefaultFile;
    // Replaces the text of 1-based line n and keeps its CR LF: it skips n - 1 line ends, then
    // replaces everything up to the next one.
    auto replaceLine = [&](int line, const std::string& value) {
        std::size_t at = 0;
        for (int n = 1; n < line; ++n)
            at = text.find("\r\n", at) + 2;
        const std::size_t end = text.find("\r\n", at);
        text.replace(at, end - at, value);
    };
    replaceLine(9, " 0.290");
    replaceLine(18, " 0.570");
    replaceLine(22, " 0.580");
    replaceLine(15, " 1.230");
    writeText("odd.brd", text);

    DxBirdParams p;
    ASSERT_TRUE(BirdFileOpen(path("odd.brd"), p, nullptr));
    // Feed 0.29 sits at bar position 29 and comes back from the panel as 0.29 exactly, so the text
    // written from the panel's values equals the edited file.
    const DxBirdParams shown = ThroughPanel(p);
    EXPECT_EQ(BarPosition(p, DxBar::Feed), 29);
    EXPECT_EQ(shown.Feed, 0.29);
    EXPECT_EQ(shown.Speed, 123);
    EXPECT_EQ(BirdFileText(shown), text);

    replaceLine(8, "2");
    writeText("small.brd", text);
    ASSERT_TRUE(BirdFileOpen(path("small.brd"), p, nullptr));
    EXPECT_EQ(ThroughPanel(p).Size, 3);
    // With size 40, the visual and avoid radii are raised to 40 and the copy radius comes out as
    // 60.
    p.Size = 40;
    const DxBirdParams big = ThroughPanel(p);
    EXPECT_EQ(big.VisualRadius, 40);
    EXPECT_EQ(big.AvoidRadius, 40);
    EXPECT_EQ(big.CopyRadius, 60);
}

// A file of the 3-D window (every real scientific, speed 0.35) loads here;
// a first line other than "Version 1.0" is accepted; bad numbers are reported
// and reading goes on.
TEST_F(DxFiles, ReadsOtherFormsAndReportsBadNumbers)
{
    std::string text = DefaultFile;
    // The version line is replaced and the feed is written in scientific form; "1x4" goes in place
    // of the size 14.
    text.replace(0, 11, "Version 2.7");
    const std::string fixed = " 0.380\r\n";
    text.replace(text.find(fixed), fixed.size(), " 3.80000000000000E-0001\r\n");
    text.replace(text.find("\r\n14\r\n"), 6, "\r\n1x4\r\n");
    writeText("other.brd", text);
    DxBirdParams p;
    RecordingDataErrors errors;
    // The load still succeeds: feed reads as 0.38, and the single bad value is reported with its
    // text and position 2.
    ASSERT_TRUE(BirdFileOpen(path("other.brd"), p, &errors));
    EXPECT_EQ(p.Feed, 0.38);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].text, "1x4");
    EXPECT_EQ(errors.reports[0].position, 2);
}

TEST_F(DxFiles, UnreadableFileChangesNothing)
{
    DxBirdParams p;
    p.Name = "kept.brd";
    p.Size = 33;
    // A folder named like a bird file cannot be read as one either.
    std::filesystem::create_directory(dir / "folder.brd");
    std::string error;
    // The missing file fills the error string; neither failed open touches the name or size held
    // in p.
    EXPECT_FALSE(BirdFileOpen(path("missing.brd"), p, nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(BirdFileOpen(path("folder.brd"), p, nullptr));
    EXPECT_EQ(p.Name, "kept.brd");
    EXPECT_EQ(p.Size, 33);
}

TEST_F(DxFiles, SaveKeepsTheValuesNoBarShows)
{
    DxBirdParams p;
    p.BodyFile = "Kestrel.3ds";
    p.TextureFile = "Kestrel.bmp";
    p.Randomosity = 7;
    p.Sexy = 0.51;
    p.Energy = 0.12;
    // Body and texture names, Randomosity, Sexy and Energy have no bar, yet ThroughPanel and a
    // save must keep them.
    ASSERT_TRUE(SaveBirdsFile(path("k.brd"), ThroughPanel(p)));
    DxBirdParams back;
    ASSERT_TRUE(BirdFileOpen(path("k.brd"), back, nullptr));
    EXPECT_EQ(back.BodyFile, "Kestrel.3ds");
    EXPECT_EQ(back.TextureFile, "Kestrel.bmp");
    EXPECT_EQ(back.Randomosity, 7);
    EXPECT_EQ(back.Sexy, 0.51);
    EXPECT_EQ(back.Energy, 0.12);
}

TEST_F(DxFiles, FlockListResolvesAgainstTheProgramFolder)
{
    DxBirdParams a;
    a.BirdCount = 6;
    a.Name = "Twenty characters!!.brd";
    DxBirdParams none;
    none.BirdCount = 0;
    ASSERT_TRUE(SaveBirdsFile(path("a.brd"), a));
    ASSERT_TRUE(SaveBirdsFile(path("none.brd"), none));
    const auto cwd = std::filesystem::current_path();
    // From {a, gone, none, a}, the two copies of a.brd are kept and the zero-bird flock is
    // dropped. The missing file gives one message, and the current directory is left as it was.
    const FrenzyLoad load = FrenzyFilesArray({"a.brd", "gone.brd", "none.brd", "a.brd"}, dir.string(), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    ASSERT_EQ(load.Flocks.size(), 2u);
    EXPECT_EQ(load.Flocks[0].BirdCount, 6);
    EXPECT_EQ(load.Messages, std::vector<std::string>{"gone.brd not found"});
    // FlockRecordOf cuts the name to its first 15 characters.
    EXPECT_EQ(FlockRecordOf(load.Flocks[0]).Name, "Twenty characte");

    // An empty list loads nothing and asks for a frenzy file.
    const FrenzyLoad empty = FrenzyFilesArray({}, dir.string(), nullptr);
    EXPECT_TRUE(empty.Flocks.empty());
    EXPECT_EQ(empty.Messages, std::vector<std::string>{"Please load a Frenzy file first"});
    EXPECT_EQ(BirdsInThePiCaption(12), "There are now 12 birds in the pi");
}

TEST_F(DxFiles, HunterFileDefaultsAndBadLines)
{
    std::vector<std::string> problems;
    // With no hunter.hk in the folder, ReadHunter returns its defaults and reports no problems.
    HunterSpec h = ReadHunter(dir.string(), &problems);
    EXPECT_EQ(h.BodyColor, 8421504u);
    EXPECT_EQ(h.WingColor, 0u);
    EXPECT_EQ(h.Size, 42);
    EXPECT_EQ(h.Speed, 123);
    EXPECT_TRUE(problems.empty());

    // The second line, "black", is not a number. Size 500 is lowered to 180, speed 77 is kept, and
    // problems are reported.
    writeText("hunter.hk", "255\r\nblack\r\n500\r\n77\r\nHunter.bmp\r\n");
    h = ReadHunter(dir.string(), &problems);
    EXPECT_EQ(h.BodyColor, 255u);
    EXPECT_EQ(h.Size, 180);
    EXPECT_EQ(h.Speed, 77);
    EXPECT_FALSE(problems.empty());
}

TEST(DxReport, LinesOfTheDefaults)
{
    // The report opens with a blank-line header and the bird's name. Scale, feed and the angles
    // use three decimals, and speed is a whole number.
    const std::string report = BirdReportText(DxBirdParams{});
    for (const char* line :
         {" \r\nBirds Data\r\n \r\nBirdName  Big Red.brd\r\n", "Bird Scale  20.000\r\n", " Feed    0.380\r\n",
          " Speed  75\r\n", " View Degrees   270.000\r\n", " Avoid Weight   0.900\r\n \r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

TEST(DxBars, LabelsAndPositions)
{
    struct Case {
        DxBar bar;
        int position;
        const char* label;
    } cases[] = {{DxBar::Feed, 38, "Feed 0.38 "},      {DxBar::Speed, 75, "Speed 75 "},
                 {DxBar::CopyWeight, 30, "0.30 "},     {DxBar::AvoidRadius, 14, "Distance 14 "},
                 {DxBar::ViewAngle, 270, "View 270 "}, {DxBar::Scale, 20, "Scale 20 "}};
    for (const Case& c : cases)
        EXPECT_EQ(BarLabel(c.bar, c.position), c.label);
    // Every bar starts at its parameter's default.
    const DxBirdParams defaults;
    // Every bar spec's Start must equal the position that the default parameters give.
    for (const DxBarSpec& spec : DxBars())
        EXPECT_EQ(BarPosition(defaults, spec.Bar), spec.Start) << spec.TrackBar;
}

// The sample frenzy of a fresh install: every listed file loads, shows on the
// panel and saves back byte for byte.
TEST(SampleFrenzy, ListedFilesAreFixedPoints)
{
    // The sample frenzy folder is found relative to VYRE_FIXTURES.
    const std::filesystem::path folder =
        (std::filesystem::path(VYRE_FIXTURES) / "../../../assets/frenzy").lexically_normal();
    std::vector<std::string> list;
    ASSERT_TRUE(flock3d::ReadFlockList((folder / "Frenzy.fnz").string(), list));
    ASSERT_EQ(list.size(), 3u);
    const FrenzyLoad load = FrenzyFilesArray(list, folder.string(), nullptr);
    EXPECT_TRUE(load.Messages.empty());
    ASSERT_EQ(load.Flocks.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::ifstream in(folder / list[i], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Each listed file, loaded and passed through the panel, must write back to its exact
        // bytes.
        EXPECT_EQ(BirdFileText(ThroughPanel(load.Flocks[i])), bytes) << list[i];
        // The 3-D window takes them as they are too: nothing off its bars' grid.
        flock3d::BirdFileRead read;
        ASSERT_TRUE(flock3d::ReadBirdFile((folder / list[i]).string(), read, nullptr));
        const flock3d::BirdParamsLoad flock = flock3d::ToBirdParams(read.Record);
        // The 3-D reader accepts each file with no notes.
        EXPECT_TRUE(flock.Accepted) << list[i];
        EXPECT_TRUE(flock.Notes.empty()) << list[i] << ": " << (flock.Notes.empty() ? "" : flock.Notes[0]);
    }
}

// One field table drives both flocks' files: a parameter set with a different
// value in every field is written, read and written again to the same bytes
// by each flock, and every field reads back to its own value (a field read
// into its neighbour's place would show here).
TEST(BirdFieldTable, BothFlocksWriteReadAndWriteTheSameBytes)
{
    using flock3d::BirdField;
    using flock3d::BirdFields;
    using flock3d::FieldKind;
    // A value in the file's units that both flocks' ranges hold, different for
    // every line.
    auto valueOf = [](const BirdField& field) -> double {
        // Fields with narrow ranges get a value inside them. Every other field gets a value built
        // from its file line, so no two fields share one: colours get 0x123456 plus the line,
        // whole numbers 30 plus the line, and reals the line in hundredths.
        switch (field.Line) {
        case 6: return 7;     // Randomosity 1..9
        case 7: return 1234;  // BirdCount
        case 8: return 21;    // Size, below every radius
        case 15: return 0.61; // Speed above MinVelocity
        case 19: return 0.07; // Glide 0.01..0.09
        case 24: return 123;  // ViewAngle, degrees
        case 28: return 321;  // AvoidAngle, degrees
        default: break;
        }
        if (field.Kind == FieldKind::Colour)
            return 0x123456 + field.Line;
        if (field.Kind == FieldKind::Whole)
            return 30 + field.Line;
        return field.Line / 100.0;
    };
    // Text fields get their name plus ".x"; every other field is stored in file units through
    // StoreFileValue.
    auto fill = [&](auto& params) {
        for (const BirdField& field : BirdFields) {
            if (field.Kind == FieldKind::Text)
                params.*flock3d::PlaceIn<std::decay_t<decltype(params)>>(field).Text = std::string(field.Name) + ".x";
            else
                flock3d::StoreFileValue(field, params, valueOf(field));
        }
    };
    // Reads each field back in file units through the same table, within 1e-9 for numbers and
    // exactly for text.
    auto expectEveryField = [&](const auto& params, const char* kind) {
        for (const BirdField& field : BirdFields) {
            if (field.Kind == FieldKind::Text)
                EXPECT_EQ(params.*flock3d::PlaceIn<std::decay_t<decltype(params)>>(field).Text,
                          std::string(field.Name) + ".x")
                    << kind << ' ' << field.Name;
            else
                EXPECT_NEAR(flock3d::FileValue(field, params), valueOf(field), 1e-9) << kind << ' ' << field.Name;
        }
    };

    flock3d::BirdParams bird3d;
    fill(bird3d);
    // The 3-D set is written, parsed with no bad lines, converted back and checked, then written
    // again to the same text.
    const std::string first3d = flock3d::FormatBirdFile(flock3d::ToBirdFileRecord(bird3d));
    const flock3d::BirdFileRead read3d = flock3d::ParseBirdFile(first3d, nullptr);
    ASSERT_TRUE(read3d.BadLines.empty());
    const flock3d::BirdParamsLoad load3d = flock3d::ToBirdParams(read3d.Record);
    ASSERT_TRUE(load3d.Accepted);
    EXPECT_TRUE(load3d.Notes.empty()) << load3d.Notes.front();
    expectEveryField(load3d.Params, "3-D");
    EXPECT_EQ(flock3d::FormatBirdFile(flock3d::ToBirdFileRecord(load3d.Params)), first3d);

    DxBirdParams bird25d;
    fill(bird25d);
    const std::string first25d = BirdFileText(bird25d);
    const flock3d::BirdFileRead read25d = flock3d::ParseBirdFile(first25d, nullptr);
    ASSERT_TRUE(read25d.BadLines.empty());
    // The parsed record is laid over default 2.5-D parameters, then checked and written again.
    const DxBirdParams back25d = FromBirdFileRecord(read25d.Record, DxBirdParams{});
    expectEveryField(back25d, "2.5-D");
    EXPECT_EQ(BirdFileText(back25d), first25d);
    // Speed 0.61 in the file is 61 here, and the view angle stays at 123 degrees.
    EXPECT_EQ(back25d.Speed, 61);
    EXPECT_EQ(back25d.ViewAngle, 123.0);
}

// Every bar of both panels finds its field through the field table: a
// position stored by one bar is shown by that bar and no other field moves.
TEST(BirdFieldTable, EveryBarOfBothPanelsEditsItsOwnField)
{
    for (const DxBarSpec& spec : DxBars()) {
        DxBirdParams p;
        // The stored position must differ from the bar's start: Max - 1, or Min when Max - 1 is
        // the start. Otherwise an unchanged field would pass unnoticed.
        const int position = spec.Max - 1 == spec.Start ? spec.Min : spec.Max - 1;
        StoreBar(p, spec.Bar, position);
        EXPECT_EQ(BarPosition(p, spec.Bar), position) << spec.TrackBar;
        for (const DxBarSpec& other : DxBars()) {
            if (other.Bar != spec.Bar) {
                // Every other bar must still show the position the default parameters give.
                EXPECT_EQ(BarPosition(p, other.Bar), BarPosition(DxBirdParams{}, other.Bar))
                    << spec.TrackBar << " moved " << other.TrackBar;
            }
        }
    }
    for (const flock3d::BirdControlSpec& spec : flock3d::BirdControls()) {
        flock3d::BirdParams p;
        // Min + 1 is the position tried for every 3-D control.
        const int position = spec.Min + 1;
        flock3d::StoreControl(p, spec.Control, position);
        EXPECT_EQ(flock3d::ControlPosition(p, spec.Control), position) << spec.TrackBar;
        for (const flock3d::BirdControlSpec& other : flock3d::BirdControls()) {
            if (other.Control != spec.Control) {
                EXPECT_EQ(flock3d::ControlPosition(p, other.Control),
                          flock3d::ControlPosition(flock3d::BirdParams{}, other.Control))
                    << spec.TrackBar << " moved " << other.TrackBar;
            }
        }
    }
}

// A field both panels show has one step: any position the two bars share,
// set on one flock's bar and carried to the other flock in a bird file, stands
// at the same position on the other flock's bar (the 2.5-D speed is kept
// whole in hundredths, the 3-D angles in radians).
TEST(BirdFieldTable, BothPanelsShowASharedFieldAtTheSamePosition)
{
    for (const flock3d::BirdField& field : flock3d::BirdTable) {
        // Only fields with a bar on both panels are tried, over the positions both ranges share.
        if (!field.Bar3d.Shown() || !field.Bar25d.Shown())
            continue;
        const int low = std::max(field.Bar3d.Min, field.Bar25d.Min);
        const int high = std::min(field.Bar3d.Max, field.Bar25d.Max);
        ASSERT_LT(low, high) << field.Name;
        for (int position = low; position <= high; ++position) {
            flock3d::BirdParams bird3d;
            flock3d::StoreBarPosition(field, bird3d, position);
            const std::string written3d = flock3d::FormatBirdFile(flock3d::ToBirdFileRecord(bird3d));
            // A position set on the 3-D bar, written and read into default 2.5-D parameters, must
            // stand at the same position on the 2.5-D bar. The reverse path below checks the other
            // direction.
            const DxBirdParams read25d = FromBirdFileRecord(flock3d::ParseBirdFile(written3d, nullptr).Record, {});
            EXPECT_EQ(flock3d::BarPositionOf(field, read25d), position) << field.Name << " 3-D to 2.5-D";

            DxBirdParams bird25d;
            flock3d::StoreBarPosition(field, bird25d, position);
            flock3d::BirdParams read3d;
            flock3d::CopyBirdFields(flock3d::ParseBirdFile(BirdFileText(bird25d), nullptr).Record, read3d);
            EXPECT_EQ(flock3d::BarPositionOf(field, read3d), position) << field.Name << " 2.5-D to 3-D";
        }
    }
}

// The label formats of the table: the position, the value with two decimals,
// and the value at a given width and precision.
TEST(BirdFieldTable, LabelFormats)
{
    // The test dereferences FieldNamed's results directly, so these three names must exist in the
    // table.
    const flock3d::BirdField& speed = *flock3d::FieldNamed("Speed");
    const flock3d::BirdField& flockWeight = *flock3d::FieldNamed("FlockWeight");
    const flock3d::BirdField& view = *flock3d::FieldNamed("ViewAngle");
    const struct {
        const flock3d::BirdField* field;
        const flock3d::FieldBar* bar;
        int position;
        std::string label;
    } cases[] = {
        {&speed, &speed.Bar3d, 35, "Max 0.35 "},
        {&speed, &speed.Bar25d, 150, "Speed 150 "},
        {&view, &view.Bar3d, 359, "View 359 "},
        {&flockWeight, &flockWeight.Bar3d, 20, "0.002000"},
        {&flockWeight, &flockWeight.Bar3d, 0, "0.000000"},
    };
    // The 3-D speed bar shows the position in hundredths with its caption, the 2.5-D speed bar
    // shows the whole position, and FlockWeight shows six decimals with no caption.
    for (const auto& c : cases)
        EXPECT_EQ(flock3d::BarLabelText(*c.field, *c.bar, c.position), c.label) << c.field->Name;
}
