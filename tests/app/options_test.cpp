/*
 * Tests for the settings record and the shared services beside it. Each fixture test points
 * ProgramDir at a fresh temporary folder, so options.path() and writeFile both land there, and
 * every message goes to ScriptedDialogs instead of the screen. The record is a fixed 1040-byte
 * file of length-prefixed texts and little-endian 32-bit words at fixed offsets. The tests read
 * raw bytes back to check the default layout, round trips, cutting of long texts, failed writes
 * and unreadable files. The free tests cover the message catalogue's kinds and positions, the data
 * error text, RunProgram's cutting of its texts and IsTrueColorScreen.
 */
#include "app/settings.h"
#include "support/fakes.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace app;
namespace fs = std::filesystem;

namespace {

class OptionsFileTest : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The trailing slash matters because the folder is joined straight to a file name, and it
        // keeps every load and save of these tests inside the temporary folder.
        options.settings.ProgramDir = dir.string() + "/";
    }

    // Reads whatever is at options.path() now, so it follows any later change of ProgramDir.
    std::vector<uint8_t> fileBytes() { return read(options.path()); }
    void writeFile(const std::vector<uint8_t>& bytes) { write(OptionsFileName, bytes); }
    // The folder holds no record yet, so this save takes the first-start path that shows the "Does
    // NOT Exist" message. A fatal ASSERT here only leaves the helper, not the calling test.
    void firstStart()
    {
        SetDefaults(options.settings);
        ASSERT_TRUE(SaveOptions(options, dialogs));
    }

    Options options;
    testing_support::ScriptedDialogs dialogs;
};

// Builds a little-endian 32-bit signed word from four bytes; the top byte is widened to uint32_t
// before the shift by 24 so a byte of 0x80 or more cannot overflow a signed int. Bytes AB 01 00 00
// give 0x1AB = 427.
int32_t wordAt(const std::vector<uint8_t>& bytes, int offset)
{
    return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

} // namespace

TEST_F(OptionsFileTest, FirstStartWritesTheDefaultRecord)
{
    firstStart();
    ASSERT_EQ(dialogs.messageTexts(), std::vector<std::string>{"Vyre.pof Does NOT Exist"});
    EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].position, std::make_pair(123, 123));

    const auto bytes = fileBytes();
    // The record has one fixed size whatever its texts hold.
    ASSERT_EQ(bytes.size(), 1040u);
    const std::vector<uint8_t> colours(bytes.begin() + 512, bytes.begin() + 528);
    EXPECT_EQ(colours, (std::vector<uint8_t>{0xC0, 0xC0, 0xC0, 0, 0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0, 0xFF, 0, 0, 0}));
    // Offset and default word pairs, read through wordAt; their order in the table does not
    // matter.
    struct Expect {
        int offset;
        int32_t value;
    } words[] = {{852, 10},  {988, 10},  {784, 3},    {828, 427}, {832, 1000}, {944, 123},
                 {948, 123}, {836, 123}, {864, 123},  {908, 0},   {916, 0},    {928, 0},
                 {976, 0},   {984, 0},   {1032, 123}, {1036, 0},  {788, 0},    {824, 0}};
    // The streamed offset tells which entry failed, since every entry fails on the same line.
    for (const Expect& e : words)
        EXPECT_EQ(wordAt(bytes, e.offset), e.value) << "offset " << e.offset;
    // Folders default to the program folder, stored length-prefixed.
    EXPECT_EQ(bytes[0], options.settings.ProgramDir.size());
    // Texts are stored as one length byte followed by that many characters, so this reads bytes 1
    // to bytes[0].
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]), options.settings.ProgramDir);
    EXPECT_EQ(std::string(bytes.begin() + 529, bytes.begin() + 529 + bytes[528]), FixedBanner);
}

// The bytes follow i * 7 + 3 modulo 256, so neighbouring bytes differ and a field read or written
// one place off shows up; byte 10, for example, is 73.
TEST_F(OptionsFileTest, LoadAndSaveReproduceTheFileExceptTheBanner)
{
    // A record full of odd values, including reserved areas and a foreign banner.
    std::vector<uint8_t> original(1040);
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<uint8_t>(i * 7 + 3);
    // A length of 20 puts the first text in bytes 1 to 20; the bytes after it, up to 255, are what
    // the loop below skips.
    original[0] = 20;
    // A full-length second text fills its whole field, 257 to 511, so every one of those bytes
    // must come back unchanged.
    original[256] = 255;
    // A five-byte banner: BannerText must become exactly bytes 529 to 533 of the file.
    original[528] = 5;
    writeFile(original);

    ASSERT_EQ(LoadOptions(options, dialogs), LoadResult::Loaded);
    EXPECT_EQ(options.settings.BannerText, std::string(original.begin() + 529, original.begin() + 534));
    ASSERT_TRUE(SaveOptions(options, dialogs));
    EXPECT_TRUE(dialogs.messages.empty());

    const auto saved = fileBytes();
    ASSERT_EQ(saved.size(), 1040u);
    for (std::size_t i = 0; i < 1040; ++i) {
        // The banner field, bytes 528 to 783, is skipped because the save always writes
        // FixedBanner there, as the check after the loop shows.
        const bool bannerField = i >= 528 && i < 784;
        // Bytes after a text are not significant; the texts themselves must match.
        const bool afterPatternDir = i > 20 && i < 256;
        if (!bannerField && !afterPatternDir) {
            EXPECT_EQ(saved[i], original[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(std::string(saved.begin() + 529, saved.begin() + 529 + saved[528]), FixedBanner);
}

// One length byte can count at most 255, so a 300-character folder comes back as its first 255
// characters.
TEST_F(OptionsFileTest, LongFolderIsStoredAsItsFirst255Characters)
{
    firstStart();
    options.settings.PatternDir = std::string(300, 'p');
    ASSERT_TRUE(SaveOptions(options, dialogs));
    Options reread;
    // Only ProgramDir is copied so that the reread finds the same file while every other setting
    // comes from that file.
    reread.settings.ProgramDir = options.settings.ProgramDir;
    ASSERT_EQ(LoadOptions(reread, dialogs), LoadResult::Loaded);
    EXPECT_EQ(reread.settings.PatternDir, std::string(255, 'p'));
}

// A failed write must leave the previous record byte for byte, show one message and leave no
// second file in the folder.
TEST_F(OptionsFileTest, FailedWriteShowsTheMessageAndKeepsTheOldFile)
{
    firstStart();
    const auto before = fileBytes();
    dialogs.messages.clear();
    options.settings.word(904) = 555; // the termite window's left
    {
        // The size limit holds only inside this block, so the checks that read the file afterwards
        // are not hindered by it.
        testing_support::FileSizeLimit limit(100);
        EXPECT_FALSE(SaveOptions(options, dialogs));
    }
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{"Failed writing Vyre.pof File"});
    EXPECT_EQ(fileBytes(), before);
    // Exactly one entry remains in the folder: no partial or temporary copy sits beside the
    // record.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

// A damaged settings file is moved aside as deruz.pof.bad before the
// defaults can be written over it, and the message says so; a pipe, a device
// or a folder at the path is refused at once and left alone.
TEST_F(OptionsFileTest, AFileThatCannotBeReadIsKeptAsBadAndNeverWaitedOn)
{
    const std::string read = "Failed reading Vyre.pof File";
    struct Case {
        std::string what;
        std::function<void(const std::string&)> make;
        std::string note;
        bool keptAside;
    };
    // Short (1000 bytes, below the 1040 of a record) and empty files are regular files and are
    // kept aside; a folder, a FIFO and a symlink to /dev/zero are not regular files and stay where
    // they are.
    const Case cases[] = {
        {"short", [&](const std::string&) { writeFile(std::vector<uint8_t>(1000, 0x55)); },
         "It was kept as deruz.pof.bad", true},
        {"empty", [&](const std::string&) { writeFile({}); }, "It was kept as deruz.pof.bad", true},
        {"folder", [](const std::string& path) { fs::create_directory(path); }, "deruz.pof is not a regular file",
         false},
        {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "deruz.pof is not a regular file", false},
        {"device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "deruz.pof is not a regular file", false},
    };
    for (const Case& c : cases) {
        // Both paths are removed first because the previous case may have left a folder or a .bad
        // file behind.
        fs::remove_all(options.path());
        fs::remove_all(options.path() + ".bad");
        c.make(options.path());
        // Bytes are taken only from a regular file: opening a FIFO for reading blocks until a
        // writer appears, and /dev/zero never ends.
        const auto before =
            fs::exists(options.path()) && fs::is_regular_file(options.path()) ? fileBytes() : std::vector<uint8_t>{};
        // Reset with FullColor set to a marker, so the next checks show that an unreadable file
        // puts the defaults in place, unlike a missing one.
        options = Options{};
        options.settings.ProgramDir = dir.string() + "/";
        options.settings.FullColor = 0x123456;
        dialogs.messages.clear();
        EXPECT_EQ(LoadOptions(options, dialogs), LoadResult::Unreadable) << c.what;
        EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{read + "\n" + c.note}) << c.what;
        EXPECT_EQ(options.settings.FullColor, 0x008000u) << c.what;
        EXPECT_EQ(options.settings.Left(LauncherSlot), 10) << c.what;
        EXPECT_EQ(fs::exists(options.path() + ".bad"), c.keptAside) << c.what;
        // For a file kept aside, the exit's save must write the defaults quietly and leave the
        // .bad copy as it was.
        if (c.keptAside) {
            EXPECT_EQ(this->read(options.path() + ".bad"), before) << c.what;
            // The exit's save writes the defaults without a "does not exist".
            dialogs.messages.clear();
            EXPECT_TRUE(SaveOptions(options, dialogs)) << c.what;
            EXPECT_TRUE(dialogs.messageTexts().empty()) << c.what;
            EXPECT_EQ(this->read(options.path() + ".bad"), before) << c.what;
        }
    }
}

// A missing file gives Missing and leaves every setting as it was, here the 0x123456 marker.
TEST_F(OptionsFileTest, MissingFileAtLoadKeepsTheSettings)
{
    options.settings.FullColor = 0x123456;
    EXPECT_EQ(LoadOptions(options, dialogs), LoadResult::Missing);
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{"Vyre.pof Does NOT Exist"});
    EXPECT_EQ(options.settings.FullColor, 0x123456u);
}

// Window places and the values among them are words of the record: each
// keeps its own value through a save and a read.
TEST_F(OptionsFileTest, EveryWordKeepsItsValue)
{
    // Each word from FirstWordOffset to LastWordOffset gets its own value, 100000 plus its offset
    // (offset 784 gets 100784), so swapped or overlapping words would show after the reread.
    firstStart();
    for (int offset = Settings::FirstWordOffset; offset <= Settings::LastWordOffset; offset += 4)
        options.settings.word(offset) = 100000 + offset;
    ASSERT_TRUE(SaveOptions(options, dialogs));
    Options reread;
    reread.settings.ProgramDir = options.settings.ProgramDir;
    ASSERT_EQ(LoadOptions(reread, dialogs), LoadResult::Loaded);
    for (int offset = Settings::FirstWordOffset; offset <= Settings::LastWordOffset; offset += 4)
        EXPECT_EQ(reread.settings.word(offset), 100000 + offset) << offset;
}

// The cases check the kind for sample numbers: 5 and 9999 give Information, 10000 Confirmation,
// 25000 Warning, 39984 and 40000 Error, while 0, -3 and 40001 show nothing. Only 39984 has a text
// among them.
TEST(Catalogue, KindFollowsTheNumberRange)
{
    Settings settings;
    SetDefaults(settings);
    // Distinct coordinates so each shown message can be checked to open at MessageX, MessageY.
    settings.MessageX() = 40;
    settings.MessageY() = 50;
    struct Case {
        int number;
        bool shown;
        platform::MessageKind kind;
        std::string text;
    } cases[] = {
        {5, true, platform::MessageKind::Information, ""},
        {9999, true, platform::MessageKind::Information, ""},
        {10000, true, platform::MessageKind::Confirmation, ""},
        {25000, true, platform::MessageKind::Warning, ""},
        {39984, true, platform::MessageKind::Error, "Failed reading Vyre.pof File"},
        {40000, true, platform::MessageKind::Error, ""},
        {0, false, {}, ""},
        {40001, false, {}, ""},
        {-3, false, {}, ""},
    };
    for (const Case& c : cases) {
        testing_support::ScriptedDialogs dialogs;
        ShowCatalogueMessage(dialogs, settings, c.number);
        ASSERT_EQ(dialogs.messages.size(), c.shown ? 1u : 0u) << c.number;
        if (c.shown) {
            EXPECT_EQ(dialogs.messages[0].kind, c.kind) << c.number;
            EXPECT_EQ(dialogs.messages[0].text, c.text) << c.number;
            EXPECT_EQ(dialogs.messages[0].position, std::make_pair(40, 50));
        }
    }
}

TEST(Catalogue, DataErrorShowsThreeLines)
{
    testing_support::ScriptedDialogs dialogs;
    // The expected text is the fixed prefix, then the number and the bad data, each on its own
    // line.
    ShowDataError(dialogs, "12a", 3);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Plain);
    EXPECT_EQ(dialogs.messages[0].text, "Error in data Number: \n3\n12a");
}

TEST(SharedServices, RunProgramCutsEachTextAndTrueColourNeeds24Bits)
{
    testing_support::RecordingShell shell;
    // A 100-character file and an 80-character folder both come back as 79 characters; the empty
    // parameters stay empty.
    RunProgram(shell, std::string(100, 'f'), "", std::string(80, 'd'), 1);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].file, std::string(79, 'f'));
    EXPECT_EQ(shell.calls[0].parameters, "");
    EXPECT_EQ(shell.calls[0].folder, std::string(79, 'd'));
    // Depths of 16 bits and below are not true colour; 24 and 32 are.
    for (auto [depth, expected] : {std::pair{8, false}, {15, false}, {16, false}, {24, true}, {32, true}})
        EXPECT_EQ(IsTrueColorScreen(depth), expected) << depth;
}
