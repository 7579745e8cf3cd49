#include "platform/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Every fsync of this test program passes through here, so that a test can see
// which files and folders a save flushes, and in which state. Outside a
// recording it only forwards to the C library.
namespace {

struct SyncRecord {
    bool folder;
    ino_t inode;
    std::vector<uint8_t> targetThen; // the target's bytes when the sync happened
};

bool recording = false;
std::string recordedTarget;
std::vector<SyncRecord> syncs;

} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (recording) {
        struct stat info {};
        ::fstat(fd, &info);
        std::vector<uint8_t> then;
        platform::readWholeFile(recordedTarget, then);
        syncs.push_back({S_ISDIR(info.st_mode), info.st_ino, then});
    }
    return real(fd);
}

namespace {

using Bytes = std::vector<uint8_t>;

class AtomicFile : public testing_support::TempFolderTest {
protected:
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static mode_t modeOf(const std::string& path)
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
};

TEST_F(AtomicFile, FileSizeLimitIsReportedAndLeavesNoTemporaryFile)
{
    const std::string path = write("deruz.pof", Bytes(10, 'o'));
    const std::string fresh = (dir / "new.l01").string();
    std::string error, freshError;
    bool saved = true, freshSaved = true;
    {
        testing_support::FileSizeLimit limit(100); // SIGXFSZ at its default: fatal unless handled
        saved = platform::writeFileAtomic(path, Bytes(1000, 'n'), &error);
        freshSaved = platform::writeFileAtomic(fresh, Bytes(1000, 'n'), &freshError);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(freshSaved);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_NE(freshError.find("File too large"), std::string::npos) << freshError;
    EXPECT_EQ(read(path), Bytes(10, 'o'));
    EXPECT_EQ(entries(), std::vector<std::string>{"deruz.pof"});
    // The signal held back during the save does not arrive later either.
    EXPECT_TRUE(platform::writeFileAtomic(path, Bytes(1000, 'n')));
}

TEST_F(AtomicFile, NamesUpToTheFileSystemLimitSave)
{
    for (std::size_t length : {std::size_t{5}, std::size_t{248}, std::size_t{255}}) {
        const std::string name = std::string(length - 4, 'v') + ".lrf";
        const std::string path = (dir / name).string();
        const Bytes bytes(14976, 1);
        std::string error;
        EXPECT_TRUE(platform::writeFileAtomic(path, bytes, &error)) << length << ": " << error;
        EXPECT_TRUE(platform::writeFileAtomic(path, bytes, &error)) << length << " again: " << error;
        EXPECT_EQ(read(path), bytes) << length;
        EXPECT_EQ(entries(), std::vector<std::string>{name}) << length;
        std::filesystem::remove(path);
    }
}

TEST_F(AtomicFile, ReplacedFileKeepsItsModeAndNewFilesFollowTheUmask)
{
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}, mode_t{0000}}) {
        const std::string path = write("kept", Bytes(3, 'o'));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_TRUE(platform::writeFileAtomic(path, Bytes(5, 'n')));
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(read(path), Bytes(5, 'n'));
        std::filesystem::remove(path);
    }
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const mode_t previous = ::umask(mask);
        const std::string path = (dir / "new").string();
        EXPECT_TRUE(platform::writeFileAtomic(path, Bytes(5, 'n')));
        ::umask(previous);
        EXPECT_EQ(modeOf(path), 0666 & ~mask) << std::oct << mask;
        std::filesystem::remove(path);
    }
}

TEST_F(AtomicFile, FolderIsFlushedAfterTheRename)
{
    const std::string path = write("grid.llf", Bytes(936, 0));
    recordedTarget = path;
    syncs.clear();
    recording = true;
    const bool saved = platform::writeFileAtomic(path, Bytes(936, 1));
    recording = false;
    ASSERT_TRUE(saved);
    struct stat folder {};
    ::stat(dir.c_str(), &folder);
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_EQ(syncs[0].targetThen, Bytes(936, 0)) << "the file is flushed before it replaces the old one";
    EXPECT_TRUE(syncs[1].folder);
    EXPECT_EQ(syncs[1].inode, folder.st_ino);
    EXPECT_EQ(syncs[1].targetThen, Bytes(936, 1)) << "the folder is flushed after the rename";
}

TEST_F(AtomicFile, FailuresKeepWhatWasThereAndLeaveNothingBehind)
{
    std::filesystem::create_directory(dir / "folder");
    write("folder/inside", Bytes(1, 'x'));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {(dir / "folder").string(), "Is a directory"},
        {(dir / "missing" / "file").string(), "cannot write " + (dir / "missing" / "file").string() + ": No such file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::writeFileAtomic(c.path, Bytes(4, 'n'), &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(entries(), std::vector<std::string>{"folder"}) << c.path;
        EXPECT_EQ(read((dir / "folder" / "inside").string()), Bytes(1, 'x'));
    }
}

// A save acts by what stands at its path: it replaces only a regular file (or
// makes a new one), follows a link to the node it names, writes straight into
// a device or a pipe, and refuses a folder. Each row is checked with the whole
// save and with the check made before a run.
TEST_F(AtomicFile, SavesByTheKindOfNodeAtThePath)
{
    namespace fs = std::filesystem;
    const std::string regular = write("regular", Bytes(3, 'o'));
    const std::string linked = write("linked", Bytes(3, 'o'));
    fs::create_symlink(linked, dir / "link");
    fs::create_symlink(dir / "made-by-link", dir / "dangling");
    fs::create_symlink("/dev/null", dir / "null");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "folder", dir / "folder-link");
    const std::string fifo = (dir / "fifo").string(), lonely = (dir / "lonely-fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    struct Case {
        std::string name;
        bool saves;
        const char* error;       // part of the message when refused
        std::string holds;       // the file that then holds the bytes ("" for none)
        fs::file_type pathStays; // what the path is afterwards
    };
    const Case cases[] = {
        {"regular", true, "", regular, fs::file_type::regular},
        {"new", true, "", (dir / "new").string(), fs::file_type::regular},
        {"link", true, "", linked, fs::file_type::symlink},
        {"dangling", true, "", (dir / "made-by-link").string(), fs::file_type::symlink},
        {"null", true, "", "", fs::file_type::symlink},
        {"fifo", true, "", "", fs::file_type::fifo},
        {"lonely-fifo", false, "no program reads from the pipe", "", fs::file_type::fifo},
        {"folder", false, "Is a directory", "", fs::file_type::directory},
        {"folder-link", false, "Is a directory", "", fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        std::string checkError, saveError;
        const bool checked = platform::checkCanSave(path, &checkError);
        const bool saved = platform::writeFileAtomic(path, Bytes(5, 'n'), &saveError);
        EXPECT_EQ(saved, c.saves) << c.name << ": " << saveError;
        if (c.name != "lonely-fifo") { // a pipe is taken as it is until the save opens it
            EXPECT_EQ(checked, c.saves) << c.name << ": " << checkError;
        }
        if (!c.saves) {
            EXPECT_NE(saveError.find(c.error), std::string::npos) << saveError;
            EXPECT_EQ(saveError.rfind("cannot write " + path + ": ", 0), 0u) << saveError;
        }
        if (!c.holds.empty()) {
            EXPECT_EQ(read(c.holds), Bytes(5, 'n')) << c.name;
        }
        EXPECT_EQ(fs::symlink_status(path).type(), c.pathStays) << c.name;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "nnnnn");
    ::close(reader);
    // Nothing left behind: no temporary file in the folder.
    for (const std::string& name : entries())
        EXPECT_NE(name.rfind(".vyre-", 0), 0u) << name;
}

TEST_F(AtomicFile, AnOutputFolderIsMadeOrTheReasonGiven)
{
    std::string error;
    EXPECT_TRUE(platform::makeOutputFolder((dir / "a" / "b").string(), &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
    write("plain", Bytes(1, 'x'));
    EXPECT_FALSE(platform::makeOutputFolder((dir / "plain" / "b").string(), &error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    // A folder that takes no new folder (sysfs refuses even root) says so,
    // not "No such file or directory".
    if (std::filesystem::is_directory("/sys/kernel")) {
        EXPECT_FALSE(platform::makeOutputFolder("/sys/vyre-frames/b", &error));
        EXPECT_EQ(error.find("No such file"), std::string::npos) << error;
        EXPECT_EQ(error.rfind("cannot make /sys/vyre-frames/b: ", 0), 0u) << error;
    }
}

} // namespace
