// The teach sheet's live measuring: the frames after the call, the page's items, the runner's
// engine, and the part judged as the station judges it.
#include "LiveItemMeasurer.h"

#include "InspectItems.h"
#include "ProductSettings.h"

#include <gtest/gtest.h>

namespace {

class CFakeFrames : public CPartFrameSource {
public:
    explicit CFakeFrames(bool frames) : m_bFrames(frames) {}
    // The slots differ on purpose: 40 and 42 become frames 20 and 21, so a mix-up of the two would
    // show.
    SFrameMark Mark() override {
        SFrameMark mark;
        mark.nFirstSequence[0] = 40;
        mark.nFirstSequence[1] = 42;
        return mark;
    }
    bool Take(const SFrameMark& mark, std::int64_t, SPartFrames& frames) override {
        // Kept before the check for frames, so the mark is known even when none are delivered.
        m_taken = mark;
        if (!m_bFrames)
            return false;
        for (int slot = 0; slot < 2; ++slot) {
            // Slot 0 is filled with 10 and slot 1 with 11, which the engine below expects as head
            // and side frame.
            frames.frame[slot] = cv::Mat(480, 640, CV_8UC3, cv::Scalar(10 + slot));
            frames.nFrame[slot] = static_cast<std::int64_t>(mark.nFirstSequence[slot] / 2);
        }
        return true;
    }
    bool m_bFrames;
    SFrameMark m_taken;
};

} // namespace

TEST(LiveItemMeasurer, MeasuresTheFramesAfterTheCallWithTheGivenItemsAsTheStationJudges) {
    CProductSettings settings;
    auto frames = std::make_unique<CFakeFrames>(true);
    // The measurer takes over the source, so this pointer is good only while the measurer lives.
    CFakeFrames* source = frames.get();
    int calls = 0;
    // Runs within MeasureLive, as the count read right after that call shows. It checks its input
    // and returns a head diameter of 5.5 against a maximum of 5.0.
    CLiveItemMeasurer measurer(settings, std::move(frames), [&](const SInspectionInput& input) {
        ++calls;
        EXPECT_EQ(input.headFrame.at<cv::Vec3b>(0, 0)[0], 10);
        EXPECT_EQ(input.sideFrame.at<cv::Vec3b>(0, 0)[0], 11);
        EXPECT_TRUE(input.items[ItemIndex(EInspectItem::kHeadDiameter)].bCheck);
        EXPECT_EQ(input.items[ItemIndex(EInspectItem::kHeadDiameter)].dMax, 5.0);
        SInspectionResult result;
        result.bPartPresent = true;
        SItemResult& head = result.items[ItemIndex(EInspectItem::kHeadDiameter)];
        head.bHasValue = true;
        head.dValue = 5.5;
        head.dValuePx = 275;
        head.eVerdict = EVerdict::kTooLarge;
        result.cameraPass = {false, true, true};
        return result;
    });
    // The braces zero the array, so all items but the head diameter stay unchecked and the part
    // lists just one.
    std::array<SItemSetting, kInspectItemCount> items{};
    items[ItemIndex(EInspectItem::kHeadDiameter)] = SItemSetting{true, 4.0, 5.0, 0.0, 0.02};

    const SLiveMeasurement measured = measurer.MeasureLive(items);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(source->m_taken.nFirstSequence[1], 42u); // the mark taken at the call
    ASSERT_TRUE(measured.bMeasured);
    EXPECT_EQ(measured.part.nFrame[1], 21);
    EXPECT_TRUE(measured.part.bPartPresent);
    EXPECT_FALSE(measured.part.bCameraOk[0]);
    ASSERT_EQ(measured.part.items.size(), 1u); // the checked item only
    EXPECT_EQ(measured.part.items[0].nItemId, 1);
    EXPECT_EQ(measured.part.items[0].dValue, 5.5);
    EXPECT_EQ(measured.part.items[0].eVerdict, EItemVerdict::kTooLarge);
    // The engine's own result comes back beside the judged part, with the measured pixels kept.
    EXPECT_EQ(measured.result.items[ItemIndex(EInspectItem::kHeadDiameter)].dValuePx, 275);
}

TEST(LiveItemMeasurer, WithoutFramesInTimeNothingIsMeasured) {
    CProductSettings settings;
    int calls = 0;
    CLiveItemMeasurer measurer(settings, std::make_unique<CFakeFrames>(false),
                               [&](const SInspectionInput&) {
                                   ++calls;
                                   return SInspectionResult();
                               });
    // Even with no item checked, it is the missing frames that end this: the source refuses, the
    // engine is not called and bMeasured stays false.
    const SLiveMeasurement measured = measurer.MeasureLive({});
    EXPECT_FALSE(measured.bMeasured);
    EXPECT_EQ(calls, 0);
}
