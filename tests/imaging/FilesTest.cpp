#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace img;
using test::Pixels;
using test::PositionFrame;
namespace fs = std::filesystem;

namespace {

constexpr int W = 40, H = 30;

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("imaging-files-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        buffer = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
        frame = PositionFrame(W, H);
        PutFrame(buffer, kPackedBgr, frame.data());
    }
    void TearDown() override {
        Release(buffer);
        fs::remove_all(dir);
    }
    fs::path dir;
    Id buffer = kNone;
    std::vector<std::uint8_t> frame;
};

} // namespace

TEST_F(Files, BmpSaveAndLoadGiveTheSamePixels) {
    ASSERT_TRUE(SaveFile(buffer, (dir / "a.bmp").string(), kFileBmp));
    Id copy = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile((dir / "a.bmp").string(), copy));
    EXPECT_EQ(Pixels(copy), frame);
    Release(copy);
}

TEST_F(Files, OneBandBuffersRoundTripAndGreyFilesFillEveryBand) {
    Id grey = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
    FillRamp(grey, 0, 0, W - 1, 39 * 6);
    ASSERT_TRUE(SaveFile(grey, (dir / "g.bmp").string(), kFileBmp));
    Id back = NewBuffer(kDefault, 1, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile((dir / "g.bmp").string(), back));
    EXPECT_EQ(Pixels(back), Pixels(grey));
    ASSERT_TRUE(LoadFile((dir / "g.bmp").string(), buffer));
    auto p = Pixels(buffer);
    EXPECT_EQ(p[10 * 3 + 0], 60);
    EXPECT_EQ(p[10 * 3 + 1], 60);
    EXPECT_EQ(p[10 * 3 + 2], 60);
    Release(grey);
    Release(back);
}

TEST_F(Files, TiffAndRawLoad) {
    cv::Mat m(H, W, CV_8UC3, frame.data());
    ASSERT_TRUE(cv::imwrite((dir / "t.tiff").string(), m));
    WriteBytes(dir / "r.raw", frame);
    Id other = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile((dir / "t.tiff").string(), other));
    EXPECT_EQ(Pixels(other), frame);
    Clear(other, 0);
    ASSERT_TRUE(LoadFile((dir / "r.raw").string(), other));
    EXPECT_EQ(Pixels(other), frame);
    Release(other);
}

TEST_F(Files, BadFilesAreRefusedAndLeaveTheBufferAsItWas) {
    cv::Mat m(H, W, CV_8UC3, frame.data());
    cv::Mat small(H / 2, W, CV_8UC3, frame.data());
    ASSERT_TRUE(cv::imwrite((dir / "good.bmp").string(), m));
    ASSERT_TRUE(cv::imwrite((dir / "good.tiff").string(), m));
    ASSERT_TRUE(cv::imwrite((dir / "small.bmp").string(), small));
    ASSERT_TRUE(cv::imwrite((dir / "small.tiff").string(), small));
    auto bmp = ReadBytes(dir / "good.bmp");
    auto tiff = ReadBytes(dir / "good.tiff");

    auto truncatedBmp = bmp;
    truncatedBmp.resize(bmp.size() / 2);
    auto hugeBmp = bmp; // header claims 100000 x 100000
    for (int i = 0; i < 4; ++i)
        hugeBmp[18 + i] = hugeBmp[22 + i] = std::uint8_t(100000 >> (8 * i));
    auto truncatedTiff = tiff;
    truncatedTiff.resize(tiff.size() / 3);
    auto garbledTiff = tiff;
    for (size_t i = 4; i < garbledTiff.size(); i += 3)
        garbledTiff[i] ^= 0xA5;
    std::vector<std::uint8_t> headerOnly(bmp.begin(), bmp.begin() + 20);
    std::vector<std::uint8_t> shortRaw(frame.begin(), frame.end() - 1);
    auto longRaw = frame;
    longRaw.push_back(0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"truncated.bmp", truncatedBmp},
                 {"huge.bmp", hugeBmp},
                 {"header.bmp", headerOnly},
                 {"empty.bmp", {}},
                 {"truncated.tiff", truncatedTiff},
                 {"garbled.tif", garbledTiff},
                 {"short.raw", shortRaw},
                 {"long.raw", longRaw},
                 {"text.png", {'h', 'e', 'l', 'l', 'o'}}};
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_FALSE(LoadFile((dir / c.name).string(), buffer)) << c.name;
        EXPECT_EQ(Pixels(buffer), frame) << c.name;
    }
    for (const char* name : {"small.bmp", "small.tiff", "missing.bmp"}) {
        EXPECT_FALSE(LoadFile((dir / name).string(), buffer)) << name;
        EXPECT_EQ(Pixels(buffer), frame) << name;
    }
    EXPECT_FALSE(LoadFile(dir.string(), buffer));
    EXPECT_EQ(Pixels(buffer), frame);
}

TEST_F(Files, SaveRefusesUnknownFormatsAndUnwritablePlaces) {
    EXPECT_FALSE(SaveFile(buffer, (dir / "x.bmp").string(), 5));
    EXPECT_FALSE(SaveFile(buffer, (dir / "no" / "such" / "x.bmp").string(), kFileBmp));
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    EXPECT_TRUE(fs::is_empty(dir)); // no temporary left behind
}

TEST_F(Files, SavingOverAnExistingFileReplacesIt) {
    const std::string path = (dir / "a.bmp").string();
    WriteBytes(path, {1, 2, 3});
    ASSERT_TRUE(SaveFile(buffer, path, kFileBmp));
    Id copy = NewBuffer(kDefault, 3, W, H, 8, kAttrImage);
    ASSERT_TRUE(LoadFile(path, copy));
    EXPECT_EQ(Pixels(copy), frame);
    Release(copy);
}
