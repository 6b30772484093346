// The status section between the capture service and its readers: who may map it, what a
// reader trusts, the frame sequence lock and the wake word.
#include "CaptureStatus.h"
#include "TestSection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test a status section under a name of its own and removes it afterwards.
class CaptureStatusTest : public ::testing::Test {
protected:
    // Drops the mapping and then the name. The unlink also covers sections that a test made by
    // hand, and its result is ignored because there may be none.
    void TearDown() override {
        ReleaseCaptureStatus();
        shm_unlink(GetCaptureStatusName().c_str());
    }
    // Supplies the base of the status section's name. It is destroyed only after TearDown, so the
    // name is still this test's own when it is unlinked.
    CTestSection m_section;
};

TEST_F(CaptureStatusTest, ReaderSeesWhatTheServiceWrote) {
    SCaptureStatus* written = CreateCaptureStatus();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(GetCaptureStatusName(), m_section.Name() + "-status");
    SetSlotState(*written, 1, ECaptureState::kLive);
    // One pair of begin and end counts as one published frame, so slot 1 reads 1 below while the
    // untouched slot 0 stays at 0.
    BeginSlotWrite(*written, 1);
    EndSlotWrite(*written, 1);

    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    const SCaptureStatus& status = *reader.Get();
    EXPECT_EQ(status.header.nServicePid, getpid());
    EXPECT_TRUE(reader.IsServiceAlive());
    EXPECT_EQ(PublishedFrames(status, 0), 0u);
    EXPECT_EQ(PublishedFrames(status, 1), 1u);
    EXPECT_EQ(status.slotStatus[1].nState.load(), static_cast<std::uint32_t>(ECaptureState::kLive));
    EXPECT_GT(status.slotStatus[1].nLastFrameNs.load(), 0);

    // Linux shows shared memory objects as files below /dev/shm. The mask drops the file type and
    // keeps the permission bits, which must admit the owner alone.
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm" + GetCaptureStatusName()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(CaptureStatusTest, ReaderRefusesAnUnsoundSection) {
    // Each case departs in one point from a sound section, which has 4096 bytes, mode 0600 and a
    // header with the magic number.
    struct Case {
        const char* what;
        off_t size;
        mode_t mode;
        bool writeMagic;
    };
    const Case cases[] = {
        {"too short", 1024, 0600, true},
        {"too long", 8192, 0600, true},
        {"open to the group", 4096, 0640, true},
        {"no magic", 4096, 0600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the section of the case before, so that shm_open creates a new, empty one.
        shm_unlink(GetCaptureStatusName().c_str());
        const int fd = shm_open(GetCaptureStatusName().c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        // Sets the mode outright, because the process's umask can take bits away from the mode
        // given to shm_open.
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        if (c.writeMagic) {
            const std::uint32_t head[4] = {kCaptureStatusMagic, kCaptureStatusVersion,
                                           static_cast<std::uint32_t>(kCaptureStatusBytes), 2};
            ASSERT_EQ(pwrite(fd, head, sizeof(head), 0), static_cast<ssize_t>(sizeof(head)));
        }
        // Closing the descriptor leaves the object under its name, where the reader looks for it.
        close(fd);
        CCaptureStatusReader reader;
        EXPECT_FALSE(reader.Map());
        EXPECT_EQ(reader.Get(), nullptr);
    }
    // The service takes such a section over and makes it sound.
    ASSERT_NE(CreateCaptureStatus(), nullptr);
    CCaptureStatusReader reader;
    EXPECT_TRUE(reader.Map());
}

TEST_F(CaptureStatusTest, AServiceThatEndedIsNotAlive) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child creates the section under its own process id and leaves through _exit, which skips
    // exit handlers and destructors. The section therefore stays behind for the parent to read.
    if (child == 0) {
        _exit(CreateCaptureStatus() != nullptr ? 0 : 1);
    }
    int status = 0;
    // Waiting also reaps the child; until then its process id would still be taken by a zombie.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    EXPECT_EQ(reader.Get()->header.nServicePid, child);
    EXPECT_FALSE(reader.IsServiceAlive());
}

// A writer fills the whole slot with one value per frame; every copy a reader keeps must hold
// one value only.
TEST_F(CaptureStatusTest, ConsistentCopiesNeverMixTwoFrames) {
    SCaptureStatus* written = CreateCaptureStatus();
    ASSERT_NE(written, nullptr);
    constexpr std::size_t kBytes = 640 * 480 * 3;
    std::vector<unsigned char> slot(kBytes, 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        unsigned char value = 0;
        while (!stop.load()) {
            BeginSlotWrite(*written, 0);
            std::memset(slot.data(), ++value, kBytes);
            EndSlotWrite(*written, 0);
            // A short gap as between a camera's frames: without one a copy succeeds only when
            // the writer happens to be descheduled, and the test ran 30 s or found no copy.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    std::vector<unsigned char> copy(kBytes);
    int kept = 0;
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t sequence =
            CopySlotConsistent(*reader.Get(), 0, slot.data(), copy.data(), kBytes, 1000);
        if (sequence & 1u) {
            continue;
        }
        ++kept;
        const unsigned char first = copy[0];
        ASSERT_EQ(std::count(copy.begin(), copy.end(), first), static_cast<long>(kBytes))
            << "copy " << i << " mixes two frames";
    }
    stop = true;
    writer.join();
    EXPECT_GT(kept, 0);
}

TEST_F(CaptureStatusTest, WaitForFrameWakesOnPublishAndTimesOutOtherwise) {
    SCaptureStatus* written = CreateCaptureStatus();
    ASSERT_NE(written, nullptr);
    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    // Read before any wait and handed in as the value already seen. A wait that returns the same
    // value has met no new frame.
    const std::uint32_t seen = reader.Get()->header.nWake.load();
    EXPECT_EQ(WaitForFrame(*reader.Get(), seen, 20000000), seen); // nothing published

    // Publishes after a delay, so that the main thread is normally waiting by then.
    std::thread publisher([written] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        BeginSlotWrite(*written, 1);
        EndSlotWrite(*written, 1);
    });
    std::uint32_t now = seen;
    // One wait may end without a new frame, so it is repeated until the word changes or 100 tries
    // are used up.
    for (int i = 0; i < 100 && now == seen; ++i) {
        now = WaitForFrame(*reader.Get(), seen, 100000000);
    }
    publisher.join();
    EXPECT_NE(now, seen);
}

TEST(CaptureStatusText, CutsAtACharacterBoundary) {
    // Seven bytes are left beside the closing zero. The first two letters and the first three-byte
    // character take 5; the next character would make 8, so it is dropped whole and not split.
    char field[8];
    CopyStatusText(field, sizeof(field), "ab相机cd"); // 2 + 3 + 3 + 2 bytes
    EXPECT_STREQ(field, "ab相");
    CopyStatusText(field, sizeof(field), "short");
    EXPECT_STREQ(field, "short");
}

} // namespace
