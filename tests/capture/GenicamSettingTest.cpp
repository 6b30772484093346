// [Capture] keys of industrial cameras: Source=genicam, TriggerN, FeaturesN.
#include "CaptureSetting.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Five setup.ini texts go through ReadCaptureSetting, which gives either a setting or an error.
// The bare [Capture] row pins the defaults: device source, free triggers and no features.
// "GenICam" has to match in spite of its capitals, and the blanks around "LINE0" and the feature
// list have to be dropped.
TEST(GenicamSetting, TriggerFeaturesAndSourceFromSetupIni) {
    struct SCase {
        const char* content;
        bool valid;
        ECaptureSource source;
        ETriggerMode trigger1, trigger2;
        const char* features1;
    } cases[] = {
        {"[Capture]\n", true, ECaptureSource::kDevices, ETriggerMode::kFree, ETriggerMode::kFree,
         ""},
        {"[Capture]\nSource=GenICam\nTrigger1=software\nTrigger2= LINE0 \n", true,
         ECaptureSource::kGenicam, ETriggerMode::kSoftware, ETriggerMode::kLine0, ""},
        {"[Capture]\nTrigger2=free\nFeatures1= PixelFormat=BayerRG8 Width=640 \n", true,
         ECaptureSource::kDevices, ETriggerMode::kFree, ETriggerMode::kFree,
         "PixelFormat=BayerRG8 Width=640"},
        {"[Capture]\nTrigger1=line1\n", false, ECaptureSource::kDevices, ETriggerMode::kFree,
         ETriggerMode::kFree, ""},
        {"[Capture]\nTrigger2=hardware\n", false, ECaptureSource::kDevices, ETriggerMode::kFree,
         ETriggerMode::kFree, ""},
    };
    for (const SCase& c : cases) {
        // A new folder per row, so that no row reads the file of the one before.
        CTempFolder folder;
        WriteFileText(folder / "Data/setup.ini", c.content);
        std::string error;
        const auto setting = ReadCaptureSetting(folder / "Data/setup.ini", error);
        // Fatal on purpose: the checks below dereference the optional, which a wrongly refused
        // file would leave empty.
        ASSERT_EQ(setting.has_value(), c.valid) << c.content;
        if (!c.valid) {
            // For "line1" and "hardware" alike the message has to name the key and list the
            // accepted words.
            EXPECT_NE(error.find("Trigger"), std::string::npos) << error;
            EXPECT_NE(error.find("free, software or line0"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(setting->eSource, c.source) << c.content;
        EXPECT_EQ(setting->eTriggers[0], c.trigger1) << c.content;
        EXPECT_EQ(setting->eTriggers[1], c.trigger2) << c.content;
        EXPECT_EQ(setting->strFeatures[0], c.features1) << c.content;
    }
}

} // namespace
