/*
 * Tests the 3-D bird file code: formatting and parsing the 30-line bird file, turning a parsed
 * record into BirdParams (values brought into range, each change reported as a note), reading
 * whole files and refusing short or unreadable ones, the printed report, control bar positions and
 * labels, the hunter file and flock lists. Most tests follow the path BirdParams →
 * ToBirdFileRecord → FormatBirdFile → text → ParseBirdFile → record → ToBirdParams, and check the
 * bytes or values at some step. The BirdFiles fixture works in the temporary folder of
 * TempFolderTest, and its RecordingDataErrors collects every bad number that parsing reports.
 */
#include "flock3d/bird_file.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace flock3d;

namespace {

class BirdFiles : public testing_support::TempFolderTest {
protected:
    // Writes the text's bytes under `name` in the temporary folder; the result is used as the
    // file's path.
    std::string WriteText(const std::string& name, const std::string& text)
    {
        return write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static std::string ReadText(const std::string& path)
    {
        const auto bytes = read(path);
        return {bytes.begin(), bytes.end()};
    }
    testing_support::RecordingDataErrors errors;
};

// Splits text at each CR LF, so "a\r\nb\r\n" gives {"a", "b"} with no empty last item; callers
// pass text whose last line ends in CR LF.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

const char* const DefaultBirdFile =
    "Version 1.0\r\n"
    "Cardinal.brd\r\n"
    "Cardinal.wav\r\n"
    "Cardinal.3ds\r\n"
    "Cardinal.bmp\r\n"
    "2\r\n"
    "20\r\n"
    "34\r\n"
    " 3.80000000000000E-0001\r\n"
    " 2.40000000000000E-0001\r\n"
    "128\r\n"
    "255\r\n"
    "84\r\n"
    " 7.80000000000000E-0001\r\n"
    " 3.50000000000000E-0001\r\n"
    " 2.50000000000000E-0001\r\n"
    "60\r\n"
    " 3.00000000000000E-0001\r\n"
    " 2.00000000000000E-0002\r\n"
    " 9.00000000000000E-0001\r\n"
    "66\r\n"
    " 4.00000000000000E-0001\r\n"
    "10\r\n"
    " 2.70000000000000E+0002\r\n"
    "30\r\n"
    " 6.00000000000000E-0001\r\n"
    "15\r\n"
    " 9.00000000000000E+0001\r\n"
    "35\r\n"
    " 6.00000000000000E-0001\r\n";

// A file as the 2.5-D window writes it (fixed forms, its own defaults), with LF
// line ends and no line break after the last line.
const char* const FixedFormFile =
    "Version 1.0\n"
    "Big Red.brd\n"
    "Big Red.wav\n"
    "Big Red.3ds\n"
    "Big Red.bmp\n"
    "2\n"
    "20\n"
    "14\n"
    " 0.380\n"
    " 0.240\n"
    "255\n"
    "128\n"
    "88\n"
    " 0.780\n"
    " 0.750\n"
    " 0.500\n"
    "60\n"
    " 0.300\n"
    " 7.00000000000000E-0001\n"
    " 0.900\n"
    "50\n"
    " 0.400\n"
    "10\n"
    " 270.000\n"
    "30\n"
    " 0.600\n"
    "15\n"
    "  90.000\n"
    "15\n"
    " 0.900";

} // namespace

// The default flock formats to these bytes, and WriteBirdFile puts the same bytes on disk with
// nothing added.
TEST_F(BirdFiles, DefaultFlockWritesTheKnownBytes)
{
    EXPECT_EQ(FormatBirdFile(ToBirdFileRecord(BirdParams{})), DefaultBirdFile);
    const std::string path = (dir / "Cardinal.brd").string();
    ASSERT_TRUE(WriteBirdFile(path, ToBirdFileRecord(BirdParams{})));
    EXPECT_EQ(ReadText(path), DefaultBirdFile);
}

// Any flock on the control grid survives write -> read -> write byte for byte.
TEST_F(BirdFiles, FilesOnTheControlGridRoundTripByteForByte)
{
    // Values at the ends of their control ranges (Randomosity 9, Size 99, a view of 1 degree and
    // so on), so loading must leave every one unchanged and give no notes.
    BirdParams odd;
    odd.Name = "Odd bird.brd";
    odd.SongFile = "";
    odd.Randomosity = 9;
    odd.BirdCount = 0;
    odd.Size = 99;
    odd.Feed = 0.01;
    odd.Sexy = 0.99;
    odd.WingColor = 0xFFFFFF;
    odd.BodyColor = 0;
    odd.Speed = 0.99;
    odd.MinVelocity = 0.98;
    odd.Glide = 0.09;
    odd.ViewAngle = DegreesToRadians(1);
    odd.AvoidAngle = DegreesToRadians(359);
    odd.CopyWeight = 0.07;
    odd.TurnMoment = 0.29;
    odd.AvoidWeight = 0.57;
    for (const BirdParams& params : {BirdParams{}, odd}) {
        const std::string first = FormatBirdFile(ToBirdFileRecord(params));
        const auto read = ParseBirdFile(first, &errors);
        EXPECT_TRUE(read.BadLines.empty());
        const auto load = ToBirdParams(read.Record);
        ASSERT_TRUE(load.Accepted);
        EXPECT_TRUE(load.Notes.empty()) << load.Notes.front();
        // Formatting the loaded params again must match the first text, so neither the parse nor
        // the range check changed anything.
        EXPECT_EQ(FormatBirdFile(ToBirdFileRecord(load.Params)), first);
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(BirdFiles, ReadsTheFixedFormOfTheOtherWindowWithLfAndNoLastBreak)
{
    // LF line ends and no break after the last line must still be read without reports.
    const auto read = ParseBirdFile(FixedFormFile, &errors);
    EXPECT_TRUE(errors.reports.empty());
    const BirdFileRecord& r = read.Record;
    EXPECT_EQ(r.Name, "Big Red.brd");
    EXPECT_EQ(r.Size, 14);
    EXPECT_DOUBLE_EQ(r.Speed, 0.75);
    EXPECT_DOUBLE_EQ(r.Glide, 0.7);
    EXPECT_DOUBLE_EQ(r.ViewDegrees, 270);
    EXPECT_DOUBLE_EQ(r.AvoidDegrees, 90);
    EXPECT_DOUBLE_EQ(r.AvoidWeight, 0.9);
    // The same record written in the fixed form gives the file back (with CR LF).
    std::string crlf;
    // Turning each LF into CR LF and adding a final break gives exactly what the fixed form
    // writes, Glide's exponent-form line included.
    for (const char c : std::string(FixedFormFile) + "\n")
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(FormatBirdFile(r, BirdNumberForm::Fixed), crlf);

    // Here its Glide 0.7 lies beyond the 3-D bar and is brought into range.
    const auto load = ToBirdParams(r);
    ASSERT_TRUE(load.Accepted);
    // Glide 0.7 is above the 0.09 end of its range, so it is set to 0.09 with one note.
    EXPECT_DOUBLE_EQ(load.Params.Glide, 0.09);
    ASSERT_EQ(load.Notes.size(), 1u);
    EXPECT_EQ(load.Notes[0], "Glide 0.7 is outside 0.01..0.09, set to 0.09");
    // 270 degrees held as radians, 3π/2.
    EXPECT_NEAR(load.Params.ViewAngle, 4.71238898, 1e-8);
}

TEST_F(BirdFiles, BadAndMissingNumbersAreReportedAndEndInRange)
{
    std::string text = DefaultBirdFile;
    // 23 is the length of the replaced Feed text; the Activity search includes both CR LFs so it
    // matches the line that is exactly "84".
    text.replace(text.find(" 3.80000000000000E-0001"), 23, "abc"); // Feed, line 9
    text.replace(text.find("\r\n84\r\n"), 6, "\r\n8x4\r\n");       // Activity, line 13
    const auto read = ParseBirdFile(text, &errors);
    ASSERT_EQ(errors.reports.size(), 2u);
    EXPECT_EQ(errors.reports[0].text, "abc");
    EXPECT_EQ(errors.reports[0].position, 1);
    EXPECT_EQ(errors.reports[1].text, "8x4");
    EXPECT_EQ(errors.reports[1].position, 2);
    EXPECT_EQ(read.BadLines, (std::vector<int>{9, 13}));
    // A number that cannot be read is stored as 0 in the record.
    EXPECT_EQ(read.Record.Feed, 0.0);

    const auto load = ToBirdParams(read.Record);
    ASSERT_TRUE(load.Accepted);
    EXPECT_DOUBLE_EQ(load.Params.Feed, 0.01); // never 0: it divides the feeding speed
    EXPECT_EQ(load.Params.Activity, 10);
    // One note for each value that loading moved, Feed and Activity.
    EXPECT_EQ(load.Notes.size(), 2u);

    // Thirty empty lines: every number reported, and the flock is still whole
    // and finite.
    errors.reports.clear();
    // Two text lines and 28 empty lines make 30 lines, so the file is complete; 3 of those empty
    // lines are file names, which leaves 25 numbers to report.
    const auto emptyRead = ParseBirdFile("Version 1.0\r\nEmpty\r\n" + std::string(28, '\n'), &errors);
    ASSERT_TRUE(emptyRead.Complete());
    EXPECT_EQ(errors.reports.size(), 25u);
    EXPECT_EQ(errors.reports.back().text, "");
    EXPECT_EQ(errors.reports.back().position, 1);
    const auto emptyLoad = ToBirdParams(emptyRead.Record);
    ASSERT_TRUE(emptyLoad.Accepted);
    const BirdParams& p = emptyLoad.Params;
    EXPECT_EQ(p.Name, "Empty");
    EXPECT_EQ(p.Randomosity, 1);
    EXPECT_EQ(p.Size, 5);
    EXPECT_EQ(p.BirdCount, 0);
    EXPECT_DOUBLE_EQ(p.Speed, 0.02);
    EXPECT_DOUBLE_EQ(p.MinVelocity, 0.01);
    EXPECT_GT(p.ViewAngle, 0.0);
    // Every loaded value must sit on its control's bar, between its Min and Max, FlockWeight
    // aside.
    for (const auto& spec : BirdControls()) {
        if (spec.Control == BirdControl::FlockWeight)
            continue;
        const int position = ControlPosition(p, spec.Control);
        EXPECT_GE(position, spec.Min) << spec.Field;
        EXPECT_LE(position, spec.Max) << spec.Field;
    }
}

// A file with fewer lines than a bird file has is refused whole with one
// message naming the line where it ends: nothing is read, nothing reported.
TEST_F(BirdFiles, AShortFileIsRefusedWholeWithOneMessage)
{
    const std::vector<std::string> lines = Lines(DefaultBirdFile);
    // Joins the first `count` lines of the default file with CR LF and ends the last one with
    // `end`.
    auto first = [&](std::size_t count, const char* end) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += lines[i] + (i + 1 < count ? "\r\n" : end);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* says; // empty: the file is read
    };
    const Case cases[] = {
        {"empty", "", " is empty (a bird file has 30 lines): nothing was loaded"},
        {"the header alone", first(1, "\r\n"), " ends after line 1 (a bird file has 30 lines): nothing was loaded"},
        {"cut after line 15", first(15, "\r\n"), " ends after line 15 "},
        {"cut inside line 16", first(15, "\r\n") + " 2.5", " ends after line 16 "},
        {"29 lines, LF", first(29, "\n"), " ends after line 29 "},
        {"30 lines, no last break", first(30, ""), ""},
        {"30 lines", first(30, "\r\n"), ""},
    };
    for (const Case& c : cases) {
        errors.reports.clear();
        const std::string path = WriteText("cut.brd", c.text);
        BirdFileRead out;
        // A preset name shows whether a refused read left `out` untouched.
        out.Record.Name = "kept";
        std::string error;
        const bool read = ReadBirdFile(path, out, &errors, &error);
        EXPECT_TRUE(errors.reports.empty()) << c.what;
        // An empty expected message marks a file that must be read.
        if (*c.says == '\0') {
            EXPECT_TRUE(read) << c.what << ": " << error;
            EXPECT_EQ(out.Record.Name, "Cardinal.brd") << c.what;
            continue;
        }
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(out.Record.Name, "kept") << c.what;
        // The error message must start with the file's path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }

    // A bad number in a whole file stays a reported data error.
    std::string bad = DefaultBirdFile;
    bad.replace(bad.find("\r\n84\r\n"), 6, "\r\nx\r\n");
    BirdFileRead out;
    ASSERT_TRUE(ReadBirdFile(WriteText("bad.brd", bad), out, &errors));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(out.BadLines, std::vector<int>{13});
}

TEST_F(BirdFiles, LoadingBringsValuesOntoTheGridAndKeepsHoverBelowSpeed)
{
    struct Case {
        const char* what;
        double speed, hover;
        double wantSpeed, wantHover;
    };
    // Values round to the 0.01 grid (0.354 → 0.35). Hover must stay below speed, so it becomes
    // speed − 0.01 (0.5 → 0.49). Speed can go no lower than 0.02, so 0.01 becomes 0.02 and hover
    // stays at 0.01. Huge numbers are capped at 0.99 and 0.98.
    const Case cases[] = {
        {"on the grid", 0.35, 0.25, 0.35, 0.25},         {"between grid points", 0.354, 0.246, 0.35, 0.25},
        {"hover equal to speed", 0.5, 0.5, 0.5, 0.49},   {"hover above speed", 0.3, 0.9, 0.3, 0.29},
        {"speed at its lowest", 0.01, 0.01, 0.02, 0.01}, {"huge numbers", 1e300, 1e300, 0.99, 0.98},
    };
    for (const auto& c : cases) {
        BirdFileRecord r = ToBirdFileRecord(BirdParams{});
        r.Speed = c.speed;
        r.MinVelocity = c.hover;
        const auto load = ToBirdParams(r);
        ASSERT_TRUE(load.Accepted) << c.what;
        // Exact comparison: the loaded doubles must equal the literals bit for bit.
        EXPECT_EQ(load.Params.Speed, c.wantSpeed) << c.what;
        EXPECT_EQ(load.Params.MinVelocity, c.wantHover) << c.what;
    }
}

TEST_F(BirdFiles, BirdCountsOutsideTheirRange)
{
    BirdFileRecord r = ToBirdFileRecord(BirdParams{});
    // A negative count is raised to 0 and the file is still accepted, with one note.
    r.BirdCount = -5;
    auto load = ToBirdParams(r);
    ASSERT_TRUE(load.Accepted);
    EXPECT_EQ(load.Params.BirdCount, 0);
    EXPECT_EQ(load.Notes.size(), 1u);

    r.BirdCount = MaxFileBirdCount;
    EXPECT_TRUE(ToBirdParams(r).Accepted);
    // One above MaxFileBirdCount refuses the whole file, with a note that says it was not loaded.
    r.BirdCount = MaxFileBirdCount + 1;
    load = ToBirdParams(r);
    EXPECT_FALSE(load.Accepted);
    ASSERT_EQ(load.Notes.size(), 1u);
    EXPECT_NE(load.Notes[0].find("not loaded"), std::string::npos);
}

TEST_F(BirdFiles, LongTextsAreCutAndNewlinesNeverSplitALine)
{
    BirdFileRecord r = ToBirdFileRecord(BirdParams{});
    // Texts are cut to 255 bytes, and the CR LF inside a text is written as two spaces, so the
    // file keeps its 30 lines and BodyFile is still read from its own line.
    r.Name = std::string(300, 'n');
    r.SongFile = "two\r\nlines.wav";
    const auto read = ParseBirdFile(FormatBirdFile(r), &errors);
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(read.Record.Name, std::string(255, 'n'));
    EXPECT_EQ(read.Record.SongFile, "two  lines.wav");
    EXPECT_EQ(read.Record.BodyFile, "Cardinal.3ds");

    // A cut never splits a UTF-8 character.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9";
    EXPECT_EQ(CutBirdText(accented), std::string(254, 'a'));
}

TEST_F(BirdFiles, UnreadableFileLeavesTheResultUntouched)
{
    BirdFileRead out;
    out.Record.Name = "kept";
    std::string error;
    // A missing path and a folder both fail and leave `out` and its name as they were.
    EXPECT_FALSE(ReadBirdFile((dir / "missing.brd").string(), out, &errors, &error));
    EXPECT_FALSE(ReadBirdFile(dir.string(), out, &errors, &error)); // a folder
    EXPECT_EQ(out.Record.Name, "kept");
    EXPECT_FALSE(error.empty());

    const std::string path = WriteText("ok.brd", DefaultBirdFile);
    ASSERT_TRUE(ReadBirdFile(path, out, &errors, &error));
    EXPECT_EQ(out.Record.Name, "Cardinal.brd");
}

TEST_F(BirdFiles, ReportOfTheDefaultFlock)
{
    // The report has 39 CR LF lines; the indexes below count from 0.
    const auto lines = Lines(FormatBirdReport(BirdParams{}));
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[0], "Version 1.0");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[4], "BirdName  Cardinal.brd");
    EXPECT_EQ(lines[9], "Number of Birds  20");
    EXPECT_EQ(lines[11], " Feed    0.380");
    EXPECT_EQ(lines[13], " Wing Color  128");
    EXPECT_EQ(lines[18], "Flight Data: ");
    EXPECT_EQ(lines[24], "Bird Glide   0.020");
    EXPECT_EQ(lines[30], " View Degrees   270.000");
    EXPECT_EQ(lines[35], " Avoid Degrees    90.000");
    EXPECT_EQ(lines[37], " Avoid Weight   0.600");
    EXPECT_EQ(lines[38], " ");
}

TEST_F(BirdFiles, ControlPositionsAndLabels)
{
    BirdParams p;
    // A FlockWeight of 0.0005 maps to bar position 5 and the label "0.000500".
    p.FlockWeight = 0.0005;
    struct Case {
        BirdControl control;
        int position;
        const char* label;
    };
    const Case cases[] = {
        {BirdControl::Randomosity, 2, "Rand 2 "},      {BirdControl::Size, 34, "[Size 34 ]"},
        {BirdControl::Feed, 38, "Feed 0.38 "},         {BirdControl::Speed, 35, "Max 0.35 "},
        {BirdControl::MinVelocity, 25, "Hover 0.25 "}, {BirdControl::CopyWeight, 30, "0.30 "},
        {BirdControl::Glide, 2, "Glide 0.02 "},        {BirdControl::FlockWeight, 5, "0.000500"},
        {BirdControl::ViewAngle, 270, "View 270 "},    {BirdControl::AvoidAngle, 90, "Avoid 90 "},
        {BirdControl::Tenacity, 15, "Defend 15 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ControlPosition(p, c.control), c.position) << SpecOf(c.control).TrackBar;
        EXPECT_EQ(ControlLabel(c.control, c.position), c.label);
    }
    // A half position rounds to even, and the bar never leaves its range.
    p.Feed = 0.125;
    EXPECT_EQ(ControlPosition(p, BirdControl::Feed), 12);
    p.Feed = 7.0;
    EXPECT_EQ(ControlPosition(p, BirdControl::Feed), 99);
    // Storing bar position 180 on the view angle gives π radians.
    StoreControl(p, BirdControl::ViewAngle, 180);
    EXPECT_DOUBLE_EQ(p.ViewAngle, Pi);
}

TEST_F(BirdFiles, HunterFile)
{
    const std::string path = (dir / HunterFileName).string();
    ASSERT_TRUE(WriteHunterFile(path, HunterFile{}));
    // The default hunter file's five CR LF lines, in the order the parse cases use: body color,
    // wing color, size, speed, texture.
    EXPECT_EQ(ReadText(path), "8421504\r\n128\r\n60\r\n123\r\nHunter.bmp\r\n");
    auto back = ReadHunterFile(path);
    EXPECT_TRUE(back.Found);
    EXPECT_TRUE(back.Problems.empty());
    EXPECT_EQ(back.Hunter.Speed, 123);

    EXPECT_FALSE(ReadHunterFile((dir / "none.hk").string()).Found);

    struct Case {
        const char* text;
        uint32_t body, wing;
        int32_t size, speed;
        const char* texture;
        std::size_t problems;
    };
    // Missing lines take the defaults, each one counted as a problem. An unreadable or
    // out-of-range color falls back to its default, size 500 is capped at 180 and speed 0 is
    // raised to 1. An empty texture line is kept as an empty name, and empty text gives all five
    // defaults with five problems.
    const Case cases[] = {
        {"1\n2\n30\n40\nt.bmp", 1, 2, 30, 40, "t.bmp", 0},
        {"1\n2\n", 1, 2, 60, 123, "Hunter.bmp", 3},
        {"x\n2\n500\n0\nt.bmp\n", 8421504, 2, 180, 1, "t.bmp", 3},
        {"-1\n16777216\n60\n123\n\n", 8421504, 128, 60, 123, "", 2},
        {"", 8421504, 128, 60, 123, "Hunter.bmp", 5},
    };
    for (const auto& c : cases) {
        const auto read = ParseHunterFile(c.text);
        EXPECT_EQ(read.Hunter.BodyColor, c.body) << c.text;
        EXPECT_EQ(read.Hunter.WingColor, c.wing) << c.text;
        EXPECT_EQ(read.Hunter.Size, c.size) << c.text;
        EXPECT_EQ(read.Hunter.Speed, c.speed) << c.text;
        EXPECT_EQ(read.Hunter.TextureFile, c.texture) << c.text;
        EXPECT_EQ(read.Problems.size(), c.problems) << c.text;
    }
}

TEST_F(BirdFiles, FlockLists)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // A break after the last line adds no item, an empty line inside the list stays an empty item,
    // and a lone CR LF is one empty item.
    const Case cases[] = {
        {"", {}},
        {"a.brd\r\nb.brd\r\n", {"a.brd", "b.brd"}},
        {"a.brd\n\nb.brd", {"a.brd", "", "b.brd"}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFlockList(c.text), c.items) << c.text;

    const std::vector<std::string> items{"Cardinal.brd", "", "Blue Jay.brd"};
    const std::string path = (dir / DefaultFlockListName).string();
    ASSERT_TRUE(WriteFlockList(path, items));
    // Writing ends every item with CR LF, empty items included, and reading gives the same list
    // back.
    EXPECT_EQ(ReadText(path), "Cardinal.brd\r\n\r\nBlue Jay.brd\r\n");
    std::vector<std::string> back;
    ASSERT_TRUE(ReadFlockList(path, back));
    EXPECT_EQ(back, items);
    EXPECT_FALSE(ReadFlockList((dir / "none.fnz").string(), back));
    // The extension is lowercased, and a name without a dot has an empty extension.
    EXPECT_EQ(LowerExtension("x/Frenzy.FNZ"), ".fnz");
    EXPECT_EQ(LowerExtension("noext"), "");
}
