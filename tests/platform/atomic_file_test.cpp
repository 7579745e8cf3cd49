#include "platform/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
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
        const char* message;
    } cases[] = {
        {(dir / "folder").string(), "cannot replace"},
        {(dir / "missing" / "file").string(), "cannot create a temporary file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::writeFileAtomic(c.path, Bytes(4, 'n'), &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(entries(), std::vector<std::string>{"folder"}) << c.path;
        EXPECT_EQ(read((dir / "folder" / "inside").string()), Bytes(1, 'x'));
    }
}

} // namespace
