/*
 * Checks the shared memory section that carries two camera pictures: its layout and name, and how
 * it is mapped, written, unmapped and unlinked. The functions under test work on one mapping held
 * for the whole process, while COtherMapping opens the same name separately and plays the other
 * process. A CTestSection has to exist before MapFrameSection is called, because it decides which
 * name gets mapped. Unmapping ends access but leaves the name, which UnlinkFrameSection removes
 * afterwards.
 */
#include "FrameSection.h"

#include "TestSection.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Bytes of the section as another process sees them: an independent mapping of the name.
class COtherMapping {
public:
    // With createBytes 0 only an existing section is opened; otherwise it is created if needed and
    // set to that size. Failures are not reported here: Data() stays null, which callers must
    // check before they write.
    explicit COtherMapping(const std::string& name, std::size_t createBytes = 0) {
        m_fd = shm_open(name.c_str(), O_RDWR | (createBytes ? O_CREAT : 0), 0600);
        if (m_fd >= 0 && createBytes > 0) {
            (void)ftruncate(m_fd, static_cast<off_t>(createBytes));
        }
        // The length comes from the object itself, so Bytes() is its real size even when the
        // caller gave none. An empty object is left unmapped because mmap refuses a length of
        // zero.
        struct stat info {};
        if (m_fd >= 0 && fstat(m_fd, &info) == 0 && info.st_size > 0) {
            m_nBytes = static_cast<std::size_t>(info.st_size);
            void* view = mmap(nullptr, m_nBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
            m_pData = view == MAP_FAILED ? nullptr : static_cast<unsigned char*>(view);
        }
    }
    // Only this view and its descriptor go away. The name stays, so a section made in an inner
    // block is still there for MapFrameSection.
    ~COtherMapping() {
        if (m_pData) {
            munmap(m_pData, m_nBytes);
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    unsigned char* Data() const { return m_pData; }
    std::size_t Bytes() const { return m_nBytes; }

private:
    int m_fd = -1;
    unsigned char* m_pData = nullptr;
    std::size_t m_nBytes = 0;
};

// True for zero bytes, which the write test relies on when nothing lies before or after the copied
// part.
bool AllBytesAre(const unsigned char* data, std::size_t bytes, unsigned char value) {
    for (std::size_t i = 0; i < bytes; ++i) {
        if (data[i] != value) {
            return false;
        }
    }
    return true;
}

TEST(FrameSection, LayoutIsTwoPackedSlotsOf640By480Bgr) {
    EXPECT_EQ(kFrameRowBytes, 1920u);
    EXPECT_EQ(kFrameSlotBytes, 921600u);
    EXPECT_EQ(kFrameSectionBytes, 1843200u);
    EXPECT_STREQ(kFrameSectionName, "/Shared_Memory_File");

    // The offset is slot * 921600 + y * 1920 + x * 3 + channel, with blue 0, green 1 and red 2.
    // Green at x 10, y 20 of slot 0 is 38400 + 30 + 1 = 38431. The last byte of slot 0, 921599, is
    // directly followed by the first of slot 1.
    struct SCase {
        int slot, x, y, channel;
        std::size_t offset;
    } cases[] = {
        {0, 0, 0, kFrameBlue, 0},
        {0, 0, 0, kFrameRed, 2},
        {0, 639, 0, kFrameRed, 1919},
        {0, 0, 1, kFrameBlue, 1920},
        {0, 10, 20, kFrameGreen, 1920 * 20 + 3 * 10 + 1},
        {0, 639, 479, kFrameRed, 921599},
        {1, 0, 0, kFrameBlue, 921600},
        {1, 639, 479, kFrameRed, 1843199},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(FramePixelOffset(c.slot, c.x, c.y, c.channel), c.offset)
            << "slot " << c.slot << " x " << c.x << " y " << c.y << " channel " << c.channel;
    }
}

TEST(FrameSection, NameComesFromTheEnvironmentOnlyWhenItIsASingleShmName) {
    // A name is taken only when it starts with a slash, has something after it and contains no
    // second slash. Anything else falls back to the default name.
    struct SCase {
        const char* value;
        const char* expected;
    } cases[] = {
        {nullptr, "/Shared_Memory_File"}, {"", "/Shared_Memory_File"},
        {"/", "/Shared_Memory_File"},     {"frames", "/Shared_Memory_File"},
        {"/a/b", "/Shared_Memory_File"},  {"/frames-1", "/frames-1"},
    };
    for (const SCase& c : cases) {
        if (c.value) {
            setenv("TORVANE_FRAME_SECTION", c.value, 1);
        } else {
            unsetenv("TORVANE_FRAME_SECTION");
        }
        EXPECT_EQ(GetFrameSectionName(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // The variable belongs to the whole process and would otherwise still be set for the tests
    // that run after this one.
    unsetenv("TORVANE_FRAME_SECTION");
}

TEST(FrameSection, MapCreatesAPrivateSectionOfExactlyTwoSlots) {
    CTestSection section;
    ASSERT_TRUE(MapFrameSection());
    ASSERT_NE(GetFrameSection(), nullptr);
    struct stat info {};
    ASSERT_EQ(stat(section.ShmPath().c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), kFrameSectionBytes);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(GetFrameSlot(0), GetFrameSection());
    EXPECT_EQ(GetFrameSlot(1), GetFrameSection() + kFrameSlotBytes);
    EXPECT_EQ(GetFrameSlot(2), nullptr);
    EXPECT_EQ(GetFrameSlot(-1), nullptr);
}

TEST(FrameSection, MappingSecondBlanksWhatTheOtherSideWrote) {
    CTestSection section;
    // This view is opened before MapFrameSection and kept. That it later reads zeros proves the
    // existing object was blanked in place and not replaced by a new one under the same name.
    COtherMapping other(section.Name(), kFrameSectionBytes);
    ASSERT_NE(other.Data(), nullptr);
    std::memset(other.Data(), 0x5A, kFrameSectionBytes);

    ASSERT_TRUE(MapFrameSection());
    EXPECT_TRUE(AllBytesAre(GetFrameSection(), kFrameSectionBytes, 0));
    EXPECT_TRUE(AllBytesAre(other.Data(), kFrameSectionBytes, 0)); // the same memory, blanked

    // From then on both sides see each other's writes.
    other.Data()[FramePixelOffset(1, 5, 7, kFrameRed)] = 200;
    EXPECT_EQ(GetFrameSection()[FramePixelOffset(1, 5, 7, kFrameRed)], 200);
}

TEST(FrameSection, MapGivesASectionOfAnotherSizeItsExactSizeAndMode) {
    CTestSection section;
    {
        COtherMapping small(section.Name(), 4096);
        ASSERT_NE(small.Data(), nullptr);
    }
    chmod(section.ShmPath().c_str(), 0644);
    ASSERT_TRUE(MapFrameSection());
    struct stat info {};
    ASSERT_EQ(stat(section.ShmPath().c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), kFrameSectionBytes);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Touching the last byte would end the process with SIGBUS if the object were still shorter
    // than its mapping.
    GetFrameSection()[kFrameSectionBytes - 1] = 1; // the whole of it is usable
}

TEST(FrameSection, WriteCopiesAtMostOneSlotAndLeavesTheRest) {
    CTestSection section;
    ASSERT_TRUE(MapFrameSection());
    struct SCase {
        int slot;
        std::size_t bytes, copied;
    } cases[] = {
        {0, 10, 10},
        {1, 230400, 230400},
        {0, kFrameSlotBytes, kFrameSlotBytes},
        {0, kFrameSlotBytes + 5000, kFrameSlotBytes}, // cut off; slot 1 stays as it was
        {1, kFrameSlotBytes + 5000, kFrameSlotBytes},
        {2, 10, 0},
        {-1, 10, 0},
    };
    // The source is as long as the largest count asked for, so the cases that are cut off never
    // name bytes beyond the vector.
    const std::vector<unsigned char> frame(kFrameSlotBytes + 5000, 0x11);
    for (const SCase& c : cases) {
        // The section is refilled for each case, so bytes written by an earlier case cannot pass
        // for those of this one.
        std::memset(GetFrameSection(), 0xEE, kFrameSectionBytes);
        EXPECT_EQ(WriteFrameSlot(c.slot, frame.data(), c.bytes), c.copied) << "slot " << c.slot;
        // A refused slot copies nothing; start is then 0 and the last check covers the whole
        // section. It also keeps slot -1 out of the unsigned product. For slot 1 with 230400
        // bytes, start is 921600, the copy ends at 1152000 and the remaining 691200 bytes must
        // still be 0xEE.
        const std::size_t start = c.copied ? kFrameSlotBytes * static_cast<std::size_t>(c.slot) : 0;
        const unsigned char* section = GetFrameSection();
        EXPECT_TRUE(AllBytesAre(section, start, 0xEE));
        EXPECT_TRUE(AllBytesAre(section + start, c.copied, 0x11));
        EXPECT_TRUE(
            AllBytesAre(section + start + c.copied, kFrameSectionBytes - start - c.copied, 0xEE))
            << "slot " << c.slot << " bytes " << c.bytes;
    }
    EXPECT_EQ(WriteFrameSlot(0, nullptr, 10), 0u);
}

TEST(FrameSection, FailedMappingMapsNothingAndWritesNothing) {
    CTestSection section;
    ASSERT_TRUE(section.Block());
    EXPECT_FALSE(MapFrameSection());
    EXPECT_EQ(GetFrameSection(), nullptr);
    EXPECT_EQ(GetFrameSlot(0), nullptr);
    const std::vector<unsigned char> frame(kFrameSlotBytes, 0x11);
    EXPECT_EQ(WriteFrameSlot(0, frame.data(), frame.size()), 0u);
    EXPECT_EQ(WriteFrameSlot(1, frame.data(), frame.size()), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(section.ShmPath()));
}

TEST(FrameSection, FailedRemapDropsTheOldMapping) {
    CTestSection first;
    ASSERT_TRUE(MapFrameSection());
    // The mapping of `first` is still live here. A failed remap must end with no mapping at all,
    // or later writes would go on into the section of the earlier name.
    CTestSection second; // now the name points at a blocked section
    ASSERT_TRUE(second.Block());
    EXPECT_FALSE(MapFrameSection());
    EXPECT_EQ(GetFrameSection(), nullptr);
}

// An object under the name that another user owns is refused whatever its mode: its owner could
// write pictures into the alignment display or truncate it under the mapping (SIGBUS).
TEST(FrameSection, ASectionOfAnotherUserIsRefused) {
    // Changing the owner needs root, and root may open either mode, so the refusal cannot come
    // from the permission bits.
    for (const mode_t mode : {0600, 0666}) {
        CTestSection section;
        {
            COtherMapping other(section.Name(), kFrameSectionBytes);
            ASSERT_NE(other.Data(), nullptr);
        }
        if (chown(section.ShmPath().c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "giving the section to another user needs root";
        }
        ASSERT_EQ(chmod(section.ShmPath().c_str(), mode), 0);
        EXPECT_FALSE(MapFrameSection()) << std::oct << mode;
        EXPECT_EQ(GetFrameSection(), nullptr);
        EXPECT_FALSE(UnlinkFrameSection()); // a stranger's object is not ours to remove either
        struct stat info {};
        ASSERT_EQ(stat(section.ShmPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_mode & 0777, mode); // left as it was
    }
}

TEST(FrameSection, UnlinkRemovesTheNameThatWasMapped) {
    CTestSection mapped;
    ASSERT_TRUE(MapFrameSection());
    UnmapFrameSection();
    CTestSection later; // the environment now names another section, which exists too
    // The second section is really created, so unlinking by the current environment instead of the
    // mapped name would remove it and fail the checks below.
    COtherMapping other(later.Name(), kFrameSectionBytes);
    EXPECT_TRUE(UnlinkFrameSection());
    EXPECT_FALSE(std::filesystem::exists(mapped.ShmPath()));
    EXPECT_TRUE(std::filesystem::exists(later.ShmPath()));
    EXPECT_FALSE(UnlinkFrameSection()); // already gone
}

TEST(FrameSection, UnmapEndsWritesButKeepsTheName) {
    CTestSection section;
    ASSERT_TRUE(MapFrameSection());
    UnmapFrameSection();
    UnmapFrameSection(); // harmless twice
    EXPECT_EQ(GetFrameSection(), nullptr);
    // Three bytes fit into a slot easily, so the 0 returned below can only come from the missing
    // mapping.
    const unsigned char pixel[3] = {1, 2, 3};
    EXPECT_EQ(WriteFrameSlot(0, pixel, 3), 0u);
    EXPECT_TRUE(std::filesystem::exists(section.ShmPath()));
    UnlinkFrameSection();
    EXPECT_FALSE(std::filesystem::exists(section.ShmPath()));
}

} // namespace
