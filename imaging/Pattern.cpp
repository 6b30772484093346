// Pattern models: grey templates cut from a buffer, their values and controls, model files
// and a correlation search.
#include "imaging/FileIo.h"
#include "imaging/PatternFile.h"
#include "imaging/Pixels.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace img {

using namespace detail;

namespace {

constexpr std::size_t kMaxModelFileBytes = std::size_t(1) << 30;

// Each model starts from its own copy of this table. It has an entry for every code that
// Acceptable knows, which lets QueryPattern treat a missing entry as an unknown code.
const std::map<long, double>& DefaultValues() {
    static const std::map<long, double> values = {
        {kPatCount, 1},           {kPatPrecision, 1}, {kPatMinScore, 70},
        {kPatSureScore, 80},      {kPatEffort, 2},    {kPatPrepare, kDisable},
        {kPatRotation, kDisable}, {kPatAngleUp, 0},   {kPatAngleDown, 0}};
    return values;
}

bool IsSwitch(double v) {
    return v == kEnable || v == kDisable;
}

// Whether `value` is acceptable for `code`; unknown codes are never.
bool Acceptable(long code, double value) {
    if (!std::isfinite(value))
        return false;
    switch (code) {
    case kPatCount:
        return value >= 1 && value <= 1000;
    case kPatPrecision:
    case kPatEffort:
        return value >= 0 && value <= 10;
    case kPatMinScore:
    case kPatSureScore:
        return value >= 0 && value <= 100;
    case kPatPrepare:
    case kPatRotation:
        return IsSwitch(value);
    case kPatAngleUp:
    case kPatAngleDown:
        return value >= 0 && value <= 180;
    default:
        return false;
    }
}

// Common last step of both setters. Lookup, check and write happen under one lock, so the model
// cannot be freed in between, and a refused value leaves the old one in place.
bool Store(Id model, long code, double value, const char* op) {
    Guard g(Lock());
    PatternObj* p = FindPattern(model, op);
    if (!p)
        return false;
    if (!Acceptable(code, value))
        return Fail(op, "code " + std::to_string(code) + " does not take " + std::to_string(value));
    p->values[code] = value;
    return true;
}

// The caller must hold Lock(), because Add changes the shared table without locking. The grey
// image must not share pixels with a buffer, since the model keeps this matrix without copying it.
Id AddModel(Id system, cv::Mat grey, long type, std::map<long, double> values) {
    auto p = std::make_unique<PatternObj>();
    p->grey = std::move(grey);
    p->type = type;
    p->values = std::move(values);
    return Add(std::move(p), system);
}

} // namespace

Id NewPattern(Id system, Id image, long type, long x, long y, long width, long height) {
    Guard g(Lock());
    const char* op = "NewPattern";
    if (!CheckSystem(system, op))
        return kNone;
    BufferObj* b = FindBuffer(image, op);
    if (!b)
        return kNone;
    if (type != kPatternGrey)
        return Fail(op, "unknown model type " + std::to_string(type)), kNone;
    // The region must lie wholly inside: in an image 100 wide, x = 98 with width 2 fits exactly,
    // while x = 99 reaches 101 and is refused. OpenCV would throw on such a region below.
    if (x < 0 || y < 0 || width < 2 || height < 2 || x + width > b->rect.width ||
        y + height > b->rect.height)
        return Fail(op, "region outside the image or smaller than 2 x 2"), kNone;
    cv::Mat grey;
    OnPixels(*b, false, [&](cv::Mat& m) {
        // This is only a view of the buffer's pixels. cvtColor fills a new matrix and clone
        // copies, so the template stays unchanged when the buffer is drawn on later.
        cv::Mat part = m(cv::Rect(int(x), int(y), int(width), int(height)));
        if (part.channels() == 3)
            cv::cvtColor(part, grey, cv::COLOR_BGR2GRAY);
        else
            grey = part.clone();
    });
    return AddModel(system, std::move(grey), type, DefaultValues());
}

bool SetPatternValue(Id model, long which, double value) {
    if (which < kPatCount || which > kPatEffort) {
        Guard g(Lock());
        return Fail("SetPatternValue", "unknown value " + std::to_string(which));
    }
    return Store(model, which, value, "SetPatternValue");
}

bool SetPatternControl(Id model, long code, double value) {
    if (code != kPatPrepare && code != kPatRotation && code != kPatAngleUp &&
        code != kPatAngleDown) {
        Guard g(Lock());
        return Fail("SetPatternControl", "unknown control " + std::to_string(code));
    }
    return Store(model, code, value, "SetPatternControl");
}

bool QueryPattern(Id model, long what, double* value) {
    Guard g(Lock());
    PatternObj* p = FindPattern(model, "QueryPattern");
    if (!p)
        return false;
    if (!value)
        return Fail("QueryPattern", "no place for the answer");
    if (what == kPatWidth || what == kPatHeight) {
        *value = what == kPatWidth ? p->grey.cols : p->grey.rows;
        return true;
    }
    auto it = p->values.find(what);
    if (it == p->values.end())
        return Fail("QueryPattern", "unknown code " + std::to_string(what));
    *value = it->second;
    return true;
}

bool DrawPattern(Id model, Id buffer) {
    Guard g(Lock());
    PatternObj* p = FindPattern(model, "DrawPattern");
    BufferObj* b = p ? FindBuffer(buffer, "DrawPattern") : nullptr;
    if (!b)
        return false;
    OnPixels(*b, true, [&](cv::Mat& m) {
        // Clipped from the top left corner to the smaller of both sizes: a 64 x 48 model on a 50 x
        // 100 buffer draws its left 50 columns and all 48 rows.
        cv::Rect area(0, 0, std::min(m.cols, p->grey.cols), std::min(m.rows, p->grey.rows));
        // Has the same size as m(area), whose type also fits the result, so OpenCV writes into the
        // existing pixels instead of allocating a new output.
        cv::Mat source = p->grey(area);
        if (m.channels() == 3)
            cv::cvtColor(source, m(area), cv::COLOR_GRAY2BGR);
        else
            source.copyTo(m(area));
    });
    Touched(*b);
    return true;
}

bool SavePattern(Id model, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    {
        Guard g(Lock());
        PatternObj* p = FindPattern(model, "SavePattern");
        if (!p)
            return false;
        // All pixels and values are copied into the byte vector here, so the model may change or
        // be freed once the lock is gone.
        bytes = EncodePattern(PatternRecord{p->type, p->grey, p->values});
    }
    // Replaced atomically and outside the lock: a failed write keeps the saved model.
    std::string why;
    if (!WriteAtomically(path, bytes, &why))
        return Fail("SavePattern", why);
    return true;
}

Id RestorePattern(Id system, const std::string& path) {
    const char* op = "RestorePattern";
    {
        Guard g(Lock());
        // Lets a bad system fail before the file is read; the check is repeated below because the
        // lock is released in between.
        if (!CheckSystem(system, op))
            return kNone;
    }
    // Read and decoded outside the lock; only a regular file is read.
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadRegularFile(path, kMaxModelFileBytes, &bytes, &why))
        return Fail(op, why), kNone;
    PatternRecord record;
    if (!DecodePattern(bytes, &record, &why))
        return Fail(op, path + ": " + why), kNone;
    if (record.type != kPatternGrey)
        return Fail(op, path + ": unknown model type"), kNone;
    // Codes missing from the file keep their defaults: a file with only kPatMinScore 85 gives that
    // value and the other eight defaults.
    std::map<long, double> values = DefaultValues();
    for (const auto& [code, value] : record.values) {
        // The same test as in Store, so a file cannot bring in a value the setters refuse; one bad
        // or unknown code rejects the whole file.
        if (!Acceptable(code, value))
            return Fail(op, path + ": bad value for code " + std::to_string(code)), kNone;
        values[code] = value;
    }
    Guard g(Lock());
    if (!CheckSystem(system, op)) // freed while the file was read
        return kNone;
    return AddModel(system, std::move(record.grey), record.type, std::move(values));
}

// Reports the single best position of the model in the buffer. True means that the search ran, not
// that the fit is good: the caller has to judge the score.
bool FindPattern(Id model, Id image, Match* match) {
    Guard g(Lock());
    PatternObj* p = detail::FindPattern(model, "FindPattern");
    BufferObj* b = p ? FindBuffer(image, "FindPattern") : nullptr;
    if (!b)
        return false;
    if (!match)
        return Fail("FindPattern", "no place for the result");
    if (b->rect.width < p->grey.cols || b->rect.height < p->grey.rows)
        return Fail("FindPattern", "the image is smaller than the model");
    cv::Mat grey;
    OnPixels(*b, false, [&](cv::Mat& m) {
        if (m.channels() == 3)
            cv::cvtColor(m, grey, cv::COLOR_BGR2GRAY);
        else
            grey = m;
        // One score per possible top left corner: a 640 x 480 image and a 64 x 48 model give 577 x
        // 433 scores. Equal sizes leave exactly one.
        cv::Mat scores;
        cv::matchTemplate(grey, p->grey, scores, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point at;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
        match->x = at.x;
        match->y = at.y;
        // The correlation runs from -1 to 1: 0.83 becomes 83, while a negative best or one that is
        // not finite becomes 0.
        match->score = std::isfinite(best) ? std::max(0.0, best) * 100.0 : 0.0;
    });
    return true;
}

} // namespace img
