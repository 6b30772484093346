// The side frame's items: head height and width (CCD2's region), lengths, thread and tail
// (CCD3's region), all measured on one straightened silhouette of the screw.
#include "InspectItems.h"
#include "InspectParts.h"
#include "InspectReasons.h"
#include "Sampling.h"
#include "SideView.h"
#include "ThreadCrests.h"
#include "Verdict.h"

namespace {

using E = EInspectItem;

// Both borders count as inside: x 10 with width 5 takes points from 10 to 14. A width or height of
// 0 puts the upper limit below the lower one, so such a region holds no point.
bool Inside(const cv::Rect& region, cv::Point2d p) {
    // In doubles: a region at the end of the int range must not overflow.
    return p.x >= region.x && p.y >= region.y && p.x <= double(region.x) + region.width - 1 &&
           p.y <= double(region.y) + region.height - 1;
}

} // namespace

// Works in stages (frame, regions, silhouette, ends inside the regions, thread), and each stage
// marks the items it rules out before the next one measures. An item in error keeps its first
// reason, because later stages look for kError before they write. Unchecked items are left
// untouched.
void MeasureSideItems(const SInspectionInput& input, ItemResults& results) {
    const auto checked = [&](E item) { return IsChecked(input, item); };
    const auto fail = [&](E item, const std::string& why) {
        if (checked(item))
            SetError(results[ItemIndex(item)], why);
    };
    // Scaling gets the settings of all items, because a length item may take its pixel size from
    // another one (eScaleFrom). The line is appended, so a caller can add a second one, as the
    // thread diameter does.
    const auto value = [&](E item, double measured, const SInspectLine& line) {
        if (!checked(item))
            return;
        SItemResult& result = results[ItemIndex(item)];
        SetMeasuredValue(InspectItemRule(item), input.items, measured, result);
        result.geometry.lines.push_back(line);
    };
    // An item left out of this list would get no reason when no screw is found, and would end as
    // "not measured" in the caller.
    const E all[] = {E::kHeadHeight,  E::kHeadWidth,     E::kLengthUnderHead, E::kTotalLength,
                     E::kThreadMajor, E::kThreadQuality, E::kTailShape};
    if (!IsUsableFrame(input.sideFrame)) {
        for (E item : all)
            fail(item, "no side picture");
        return;
    }
    const cv::Rect& headRegion = input.regions.headSide;
    const cv::Rect& shankRegion = input.regions.shank;
    const cv::Rect picture(0, 0, input.sideFrame.cols, input.sideFrame.rows);
    // Width and height are tested first because a stored rectangle can have a negative width.
    // Partial overlap is enough: x -50 with width 200 keeps the 150 columns that lie in the
    // picture.
    const bool headUsable =
        headRegion.width > 0 && headRegion.height > 0 && (headRegion & picture).area() > 0;
    const bool shankUsable =
        shankRegion.width > 0 && shankRegion.height > 0 && (shankRegion & picture).area() > 0;
    // Only the items of the unusable region are refused here; those of the other camera go on with
    // the area that is left.
    for (E item : all) {
        const bool usable = InspectItemRule(item).nCamera == 1 ? headUsable : shankUsable;
        if (!usable)
            fail(item, InspectItemRule(item).nCamera == 1 ? reason::kHeadRegionUnusable
                                                          : reason::kShankRegionUnusable);
    }
    // Both cameras' items are measured on one silhouette, so the search takes the rectangle round
    // both regions, any gap between them included: rows 100 to 200 and 190 to 900 give 100 to 900.
    cv::Rect area = headUsable ? headRegion & picture : cv::Rect();
    if (shankUsable)
        area = area.area() > 0 ? area | (shankRegion & picture) : shankRegion & picture;
    // Only the searched area is turned grey.
    cv::Mat grey(input.sideFrame.size(), CV_8UC1);
    // The grey picture has the size of the whole frame, so places in it are frame pixels without
    // an offset. Its pixels outside the area are never set and must not be read.
    if (area.area() > 0) {
        const cv::Mat part = ToGrey(input.sideFrame(area));
        part.copyTo(grey(area));
    }
    const SSideView view = AnalyseSideView(grey, area);
    if (!view.bFound) {
        // A part is there (the head pattern found it): a searched area without a screw is a
        // region that misses it, and each item names the region it needs.
        const bool missed = view.strWhy == kNoScrewInSideView;
        // Items refused for their region keep that reason. A failure other than a missing screw is
        // passed on in the view's own words.
        for (E item : all) {
            if (results[ItemIndex(item)].eVerdict == EVerdict::kError)
                continue;
            const bool head = InspectItemRule(item).nCamera == 1;
            fail(item, !missed ? view.strWhy
                       : head  ? std::string(reason::kNoPartInHeadRegion)
                               : std::string(reason::kNoPartInShankRegion));
        }
        return;
    }
    // u runs along the screw and v across it, and ToPicture turns a pair into frame pixels.
    // Lengths are differences of u: head top 100, underside 140 and tip 600 give a head height of
    // 40 px, 460 px under the head and 500 px in total.
    const double v = view.dAxisV, half = view.dHeadWidth / 2;
    const cv::Point2d headTop = view.ToPicture(view.dHeadTopU, v);
    const cv::Point2d headUnder = view.ToPicture(view.dHeadUnderU, v);
    const cv::Point2d tip = view.ToPicture(view.dTipU, v);
    // All four corners are tested, since the head's axis can lie inside the region while a corner
    // sticks out.
    const bool headInRegion = Inside(headRegion, view.ToPicture(view.dHeadTopU, v - half)) &&
                              Inside(headRegion, view.ToPicture(view.dHeadTopU, v + half)) &&
                              Inside(headRegion, view.ToPicture(view.dHeadUnderU, v - half)) &&
                              Inside(headRegion, view.ToPicture(view.dHeadUnderU, v + half));
    // An end at the border of the searched area may be where the area cuts the screw off.
    const cv::Rect inner(area.x + 2, area.y + 2, area.width - 4, area.height - 4);
    // The margin is 2 px a side: an area from row 0 with height 1000 accepts ends from row 2 to
    // 997.
    const bool headInside = headInRegion && Inside(inner, headTop);
    const bool shankInside =
        Inside(shankRegion, headUnder) && Inside(shankRegion, tip) && Inside(inner, tip);
    // Tells whether an item can still be measured. It returns true for an unchecked item too, so
    // whatever writes the result afterwards needs its own check, as value() has.
    const auto sideFail = [&](E item, bool ok, const char* why) {
        if (!ok && results[ItemIndex(item)].eVerdict != EVerdict::kError)
            fail(item, why);
        return ok && results[ItemIndex(item)].eVerdict != EVerdict::kError;
    };
    const char* headOut = reason::kHeadNotInRegion;
    const char* shankOut = reason::kShankNotInRegion;
    if (sideFail(E::kHeadHeight, headInside, headOut))
        value(E::kHeadHeight, view.dHeadUnderU - view.dHeadTopU, {headTop, headUnder});
    if (sideFail(E::kHeadWidth, headInside, headOut)) {
        // This place serves the drawing only: the line crosses the head halfway between top and
        // underside, while the value is dHeadWidth itself.
        const double u = (view.dHeadTopU + view.dHeadUnderU) / 2;
        value(E::kHeadWidth, view.dHeadWidth,
              {view.ToPicture(u, v - half), view.ToPicture(u, v + half)});
    }
    if (sideFail(E::kLengthUnderHead, shankInside, shankOut))
        value(E::kLengthUnderHead, view.dTipU - view.dHeadUnderU, {headUnder, tip});
    // Total length needs both ends; when both are out, the CCD3 reason is the one given.
    if (sideFail(E::kTotalLength, shankInside && headInside, shankInside ? headOut : shankOut))
        value(E::kTotalLength, view.dTipU - view.dHeadTopU, {headTop, tip});
    const bool tailWanted = sideFail(E::kTailShape, shankInside, shankOut);
    bool threadWanted = false;
    if (checked(E::kThreadMajor) || checked(E::kThreadQuality)) {
        const bool majorWanted = sideFail(E::kThreadMajor, shankInside, shankOut);
        const bool qualityWanted = sideFail(E::kThreadQuality, shankInside, shankOut);
        // One open item is enough to go on, so each of the two is tested again before its result
        // is written.
        threadWanted = majorWanted || qualityWanted;
    }
    if (!tailWanted && !threadWanted)
        return;
    const SThread thread = AnalyseThread(view);
    // The tail comes before the test for a found thread, so it gets its value without one. A start
    // at u 560 and a tip at 600 give 40 px.
    if (tailWanted) {
        // The thread's fitted roots give the core width better than the silhouette's narrowest
        // columns, which noise makes narrower.
        const double start =
            thread.dCorePx > 0 ? TaperStart(view, thread.dCorePx) : view.dTaperStartU;
        value(E::kTailShape, view.dTipU - start, {view.ToPicture(start, v), tip});
    }
    if (!threadWanted)
        return;
    // A missing thread is an error for the diameter, but a real value of 0 for the quality, which
    // is then judged against its limits.
    if (!thread.bFound) {
        if (results[ItemIndex(E::kThreadMajor)].eVerdict != EVerdict::kError)
            fail(E::kThreadMajor, thread.strWhy);
        // No crests at all is the worst thread there is.
        if (checked(E::kThreadQuality) &&
            results[ItemIndex(E::kThreadQuality)].eVerdict != EVerdict::kError)
            SetMeasuredValue(InspectItemRule(E::kThreadQuality), input.items, 0.0,
                             results[ItemIndex(E::kThreadQuality)]);
        return;
    }
    if (results[ItemIndex(E::kThreadMajor)].eVerdict != EVerdict::kError) {
        // Each side's crest line is v = a + b * u: a 20 and b 0.01 give v 22 at u 200.
        const auto at = [&](double u, double a, double b) { return view.ToPicture(u, a + b * u); };
        value(E::kThreadMajor, thread.dMajorPx,
              {at(thread.dFromU, thread.dUpperA, thread.dUpperB),
               at(thread.dToU, thread.dUpperA, thread.dUpperB)});
        // value() skips an unchecked item, so the lower line needs the same check, or it would be
        // left on an item without a value.
        if (checked(E::kThreadMajor))
            results[ItemIndex(E::kThreadMajor)].geometry.lines.push_back(
                {at(thread.dFromU, thread.dLowerA, thread.dLowerB),
                 at(thread.dToU, thread.dLowerA, thread.dLowerB)});
    }
    if (checked(E::kThreadQuality) &&
        results[ItemIndex(E::kThreadQuality)].eVerdict != EVerdict::kError) {
        SItemResult& result = results[ItemIndex(E::kThreadQuality)];
        SetMeasuredValue(InspectItemRule(E::kThreadQuality), input.items, thread.dQuality, result);
        // dOut is the distance from the axis: with the axis at v 50 and dOut 12, an upper crest is
        // drawn at 38 and a lower one at 62.
        for (const SCrest& c : thread.crests)
            result.geometry.points.push_back(
                view.ToPicture(c.dU, c.bUpper ? v - c.dOut : v + c.dOut));
    }
}
