/*
 * Checks how the Simulated keys in the [Capture] section of an ini file become part settings, and
 * what is written to the warning stream on the way. The table tests write one small ini per row,
 * read it with a temporary stream for the warnings, then compare the fields and the text that
 * StreamText gets back. An unusable value is expected to read as the default and be named in a
 * warning, while a usable one must leave the stream empty. The later tests take the same keys
 * through ReadCaptureSetting as far as a camera source, and turn seconds per part into frames
 * without any file. A warning stream has to be read before it is closed.
 */
#include "SimulatedSetting.h"
#include "CaptureSetting.h"
#include "SimulatedSource.h"

#include "../support/TempFolder.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What was written to a temporary stream.
std::string StreamText(std::FILE* file) {
    // The stream was last written to, and C needs a flush or a reposition before it may be read;
    // the rewind then starts the reading at the first byte.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    std::size_t n;
    // The last block is usually short and the buffer has no terminating zero, so exactly n bytes
    // are appended. A count of 0 ends the loop, which for an empty stream gives an empty string.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, n);
    }
    return text;
}

// Counts newline characters, so empty text gives 0 and a last line without its newline would not
// be counted.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Out of range values fall back to the default and are not clamped: a defect rate of 1.5 reads as
// 0, not as 1. Units after a number, a decimal comma, nan and inf are refused in the same way. An
// empty value counts as not set and stays silent.
TEST(SimulatedSetting, KeysReadTheirValuesAndGarbageReadsAsTheDefaultWithAWarning) {
    using K = EPartDefect;
    struct SCase {
        const char* lines;
        double rate;
        // Names match whatever their case, with a space or a hyphen between words, and a comma or
        // a semicolon separates them. An unknown name is dropped and the known ones stay: "long,
        // bent" leaves just kLong.
        std::vector<EPartDefect> kinds;
        double pixelSize;
        double seconds;
        const char* warning; // nullptr: no warning; else a part of the one warning line
        // Last and with a default, so that rows which don't concern the spread can leave it out
        // and still check that it stays 0.
        double spread = 0;
    } cases[] = {
        {"", 0, {}, 0.02, 4, nullptr},
        {"SimulatedSpread=1\n", 0, {}, 0.02, 4, nullptr, 1},
        {"SimulatedSpread=0.5\n", 0, {}, 0.02, 4, nullptr, 0.5},
        {"SimulatedSpread=lots\n", 0, {}, 0.02, 4, "SimulatedSpread=lots", 0},
        {"SimulatedSpread=11\n", 0, {}, 0.02, 4, "SimulatedSpread=11", 0},
        {"SimulatedDefects=0.1\nSimulatedPixelSize=0.035\nSimulatedPartSeconds=1.5\n",
         0.1,
         {},
         0.035,
         1.5,
         nullptr},
        {"SimulatedDefects = 1 \nSimulatedDefectKinds=Plugged recess, broken-pin;SHORT\n",
         1,
         {K::kPluggedRecess, K::kBrokenPin, K::kShort},
         0.02,
         4,
         nullptr},
        {"SimulatedDefects=0\nSimulatedDefects=\n", 0, {}, 0.02, 4, nullptr},
        {"SimulatedDefects=abc\n", 0, {}, 0.02, 4, "SimulatedDefects=abc"},
        {"SimulatedDefects=1.5\n", 0, {}, 0.02, 4, "SimulatedDefects=1.5"},
        {"SimulatedDefects=-0.1\n", 0, {}, 0.02, 4, "SimulatedDefects=-0.1"},
        {"SimulatedDefects=0,1\n", 0, {}, 0.02, 4, "SimulatedDefects=0,1"},
        {"SimulatedDefects=nan\n", 0, {}, 0.02, 4, "SimulatedDefects=nan"},
        {"SimulatedPixelSize=0\n", 0, {}, 0.02, 4, "SimulatedPixelSize=0"},
        {"SimulatedPixelSize=0.02mm\n", 0, {}, 0.02, 4, "SimulatedPixelSize=0.02mm"},
        {"SimulatedPixelSize=inf\n", 0, {}, 0.02, 4, "SimulatedPixelSize=inf"},
        {"SimulatedPartSeconds=-2\n", 0, {}, 0.02, 4, "SimulatedPartSeconds=-2"},
        {"SimulatedPartSeconds=1e9\n", 0, {}, 0.02, 4, "SimulatedPartSeconds=1e9"},
        {"SimulatedDefectKinds=long, bent\n", 0, {K::kLong}, 0.02, 4, "\"bent\""},
        {"SimulatedDefectKinds=none\n", 0, {}, 0.02, 4, "\"none\""},
    };
    for (const SCase& c : cases) {
        CTempFolder folder;
        WriteFileText(folder / "Data/setup.ini",
                      std::string("[Capture]\nSource=simulated\n") + c.lines);
        std::FILE* warnings = std::tmpfile();
        const SSimulatedPartSetting setting =
            ReadSimulatedPartSetting(folder / "Data/setup.ini", warnings);
        const std::string text = StreamText(warnings);
        std::fclose(warnings);
        // Exact comparison of doubles is meant: the value read has to be the very number written
        // in the row, with no scaling in between.
        EXPECT_EQ(setting.parts.dDefectRate, c.rate) << c.lines;
        EXPECT_EQ(setting.parts.defectKinds, c.kinds) << c.lines;
        EXPECT_EQ(setting.parts.dPixelSize, c.pixelSize) << c.lines;
        EXPECT_EQ(setting.dPartSeconds, c.seconds) << c.lines;
        EXPECT_EQ(setting.parts.dSpread, c.spread) << c.lines;
        if (c.warning == nullptr) {
            EXPECT_EQ(text, "") << c.lines;
        } else {
            // At least one, not exactly one: "none" leaves the list without a known kind, which
            // adds a line about the fallback to the one about the word.
            EXPECT_GE(CountLines(text), 1) << c.lines;
            // rfind with position 0 can match only at the very start, so this tests the prefix of
            // the first warning.
            EXPECT_EQ(text.rfind("Lensway: [Capture] ", 0), 0u) << text;
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
            EXPECT_NE(text.find(folder / "Data/setup.ini"), std::string::npos) << text;
        }
    }
}

TEST(SimulatedSetting, OpticsRecessAndTurnKeysReadTheirValuesAndGarbageWarns) {
    struct SCase {
        const char* lines;
        // Each row brings its own check, as the rows concern different fields. Several also look
        // at a neighbouring field, to show that one key doesn't change another's value.
        std::function<bool(const SPartOptions&)> holds;
        const char* warning; // nullptr: no warning
    } cases[] = {
        {"",
         [](const SPartOptions& o) {
             // With no keys the optics effects are off, the recess is unset and both turn limits
             // are 6. The rows with a refused value below expect these same defaults, such as 6
             // for a side turn of 10.
             return o.dBlur == 0 && o.dNoise == 0 && o.dLightGradient == 0 && o.dMinContrast == 0 &&
                    !o.recess && o.dRecessTurnDeg == 0 && !o.bRecessTurnFree &&
                    o.dHeadTurnDeg == 6 && o.dSideTurnDeg == 6;
         },
         nullptr},
        {"SimulatedBlur=1.8\nSimulatedNoise=8\nSimulatedLightGradient=0.2\nSimulatedContrast=40\n",
         [](const SPartOptions& o) {
             // SimulatedContrast ends up in dMinContrast, the one key here whose field has a
             // different name.
             return o.dBlur == 1.8 && o.dNoise == 8 && o.dLightGradient == 0.2 &&
                    o.dMinContrast == 40;
         },
         nullptr},
        {"SimulatedRecess=Star\nSimulatedRecessTurn=free\nSimulatedSideTurn=0\n",
         [](const SPartOptions& o) {
             // "free" alone sets the flag and leaves the angle at 0. A side turn of 0 is a valid
             // value, unlike a pixel size of 0, and the head turn keeps its own default.
             return o.recess == ERecessShape::kStar && o.bRecessTurnFree && o.dRecessTurnDeg == 0 &&
                    o.dSideTurnDeg == 0 && o.dHeadTurnDeg == 6;
         },
         nullptr},
        {"SimulatedRecess=seed\nSimulatedRecessTurn=free 12.5\nSimulatedHeadTurn=0.5\n",
         [](const SPartOptions& o) {
             // "seed" leaves the recess unset without a warning, whereas "triangle" also leaves it
             // unset but warns. "free 12.5" sets both the flag and the angle.
             return !o.recess && o.bRecessTurnFree && o.dRecessTurnDeg == 12.5 &&
                    o.dHeadTurnDeg == 0.5;
         },
         nullptr},
        {"SimulatedRecessTurn=-30\n",
         [](const SPartOptions& o) { return o.dRecessTurnDeg == -30 && !o.bRecessTurnFree; },
         nullptr},
        {"SimulatedBlur=6\n", [](const SPartOptions& o) { return o.dBlur == 0; },
         "SimulatedBlur=6"},
        {"SimulatedNoise=-1\n", [](const SPartOptions& o) { return o.dNoise == 0; },
         "SimulatedNoise=-1"},
        {"SimulatedLightGradient=20%\n",
         [](const SPartOptions& o) { return o.dLightGradient == 0; }, "SimulatedLightGradient=20%"},
        {"SimulatedContrast=300\n", [](const SPartOptions& o) { return o.dMinContrast == 0; },
         "SimulatedContrast=300"},
        {"SimulatedRecess=triangle\n", [](const SPartOptions& o) { return !o.recess; },
         "SimulatedRecess=triangle"},
        {"SimulatedRecessTurn=freely\n",
         [](const SPartOptions& o) { return !o.bRecessTurnFree && o.dRecessTurnDeg == 0; },
         "SimulatedRecessTurn=freely"},
        {"SimulatedSideTurn=10\n", [](const SPartOptions& o) { return o.dSideTurnDeg == 6; },
         "SimulatedSideTurn=10"},
    };
    for (const SCase& c : cases) {
        CTempFolder folder;
        // No Source line is needed here: ReadSimulatedPartSetting reads the keys whatever the
        // source, and it is ReadCaptureSetting that skips them for real cameras.
        WriteFileText(folder / "Data/setup.ini", std::string("[Capture]\n") + c.lines);
        std::FILE* warnings = std::tmpfile();
        const SSimulatedPartSetting setting =
            ReadSimulatedPartSetting(folder / "Data/setup.ini", warnings);
        const std::string text = StreamText(warnings);
        std::fclose(warnings);
        EXPECT_TRUE(c.holds(setting.parts)) << c.lines;
        if (c.warning == nullptr) {
            EXPECT_EQ(text, "") << c.lines;
        } else {
            // Exactly one line, since each bad row has a single bad value and no list that could
            // add a fallback line.
            EXPECT_EQ(CountLines(text), 1) << text;
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        }
    }
}

TEST(SimulatedSetting, ListWithoutAKnownKindSeedsAllNineAndSaysSo) {
    CTempFolder folder;
    // The blank item between the semicolon and the comma must be skipped silently; a warning for
    // it would make four lines instead of three.
    WriteFileText(folder / "Data/setup.ini", "[Capture]\nSimulatedDefectKinds=bent; , rusty\n");
    std::FILE* warnings = std::tmpfile();
    const SSimulatedPartSetting setting =
        ReadSimulatedPartSetting(folder / "Data/setup.ini", warnings);
    const std::string text = StreamText(warnings);
    std::fclose(warnings);
    EXPECT_TRUE(setting.parts.defectKinds.empty()); // empty = all nine
    EXPECT_EQ(CountLines(text), 3) << text;         // bent, rusty, and the fallback
    EXPECT_NE(text.find("all nine"), std::string::npos) << text;
}

TEST(SimulatedSetting, CaptureSettingCarriesThePartKeysToTheSimulatedCameras) {
    CTempFolder folder;
    // The spaces around the truth file's path are deliberate: the path compared below has none, so
    // they must be trimmed.
    WriteFileText(folder / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSeed=5\nSimulatedDefects=0.25\n"
                  "SimulatedDefectKinds=blemish\nSimulatedPixelSize=0.04\nSimulatedSpread=1\n"
                  "SimulatedPartSeconds=2\nSimulatedTruth = " +
                      (folder / "truth.jsonl") + " \n");
    std::string error;
    std::FILE* warnings = std::tmpfile();
    const auto setting = ReadCaptureSetting(folder / "Data/setup.ini", error, warnings);
    EXPECT_EQ(StreamText(warnings), "");
    std::fclose(warnings);
    // Stops the test here on failure, because the lines below dereference the setting.
    ASSERT_TRUE(setting) << error;
    EXPECT_EQ(setting->simulatedParts.parts.dDefectRate, 0.25);
    EXPECT_EQ(setting->simulatedParts.parts.defectKinds,
              std::vector<EPartDefect>{EPartDefect::kBlemish});
    EXPECT_EQ(setting->simulatedParts.parts.dPixelSize, 0.04);
    EXPECT_EQ(setting->simulatedParts.parts.dSpread, 1.0);
    EXPECT_EQ(setting->simulatedParts.dPartSeconds, 2.0);
    EXPECT_EQ(setting->simulatedParts.strTruthFile, folder / "truth.jsonl");
    EXPECT_NE(MakeCameraSource(*setting), nullptr);

    // Real cameras: the simulated keys are not read, so garbage in them says nothing.
    WriteFileText(folder / "Data/setup.ini", "[Capture]\nSource=devices\nSimulatedDefects=x\n");
    warnings = std::tmpfile();
    const auto devices = ReadCaptureSetting(folder / "Data/setup.ini", error, warnings);
    EXPECT_EQ(StreamText(warnings), "");
    std::fclose(warnings);
    ASSERT_TRUE(devices);
    // Garbage would read as 0 as well, so it is the empty warning text above that shows the key
    // was skipped.
    EXPECT_EQ(devices->simulatedParts.parts.dDefectRate, 0.0);
}

// The frame count is seconds times frames per second, but never below one: 4 s at 30 gives 120,
// while 0.01 s at 30 would be 0.3 of a frame and gives 1.
TEST(SimulatedSetting, PartSecondsBecomeWholeFramesOfAtLeastOne) {
    struct SCase {
        double seconds;
        int fps;
        std::int64_t frames;
    } cases[] = {{4, 30, 120}, {0.2, 30, 6}, {0.01, 30, 1}, {0.1, 30, 3}, {3600, 30, 108000}};
    for (const SCase& c : cases) {
        SSimulatedOptions options;
        options.dPartSeconds = c.seconds;
        options.nFramesPerSecond = c.fps;
        EXPECT_EQ(FramesPerPart(options), c.frames) << c.seconds;
    }
}

} // namespace
