/*
 * Holds the head pattern in two forms: a model inside the imaging library, named by an identifier
 * in a long, and a plain SHeadPattern value with score, size and grey pixels. Teaching makes a
 * model from an image region, and saving sets its search values before writing it to a file.
 * Loading restores a model just long enough to copy its score and drawn template into the value.
 * The query and image functions come in a version for each form.
 */
#include "HeadPattern.h"

#include "AppUtil.h"
#include "imaging/Imaging.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// Model settings the head pattern is stored with.
constexpr double kOccurrences = 1;
constexpr double kPrecision = 1;
constexpr double kSureScore = 80.0;
constexpr double kEffort = 3;

// NaN and both infinities give the low end, because std::clamp would hand a NaN straight back. A
// score of 130 in the range 0 to 100 becomes 100, and a NaN score becomes 0.
double Clamped(double value, double low, double high) {
    if (!std::isfinite(value))
        return low;
    return std::clamp(value, low, high);
}

img::Id ModelOf(const long* model) {
    return model ? static_cast<img::Id>(*model) : img::kNone;
}

} // namespace

void ReleasePattern(long* model) {
    if (!model || *model == 0)
        return;
    img::Release(static_cast<img::Id>(*model));
    *model = 0;
}

void RestorePattern(const std::string& path, long* model) {
    if (!model)
        return;
    // The old model goes first: the next line overwrites its identifier, and it could not be
    // released afterwards.
    ReleasePattern(model);
    *model = img::RestorePattern(img::kDefault, path);
}

long TeachPattern(long image, long left, long top, long width, long height) {
    if (image == 0)
        return 0;
    return img::NewPattern(img::kDefault, static_cast<img::Id>(image), img::kPatternGrey, left, top,
                           width, height);
}

bool SavePattern(const long* model, const PatternParams& params, const std::string& path) {
    const img::Id id = ModelOf(model);
    if (id == img::kNone || path.empty())
        return false;
    // The values are set on the live model, so they must come before the save, and they stay on
    // the model after it.
    img::SetPatternValue(id, img::kPatCount, kOccurrences);
    img::SetPatternValue(id, img::kPatPrecision, kPrecision);
    // The library takes scores of 0..100 only; the operator's number is kept as near as it can.
    img::SetPatternValue(id, img::kPatMinScore, Clamped(params.m_dScore, 0, 100));
    img::SetPatternValue(id, img::kPatSureScore, kSureScore);
    img::SetPatternValue(id, img::kPatEffort, kEffort);
    img::SetPatternControl(id, img::kPatPrepare, img::kEnable);
    if (params.m_bOption) {
        // One range serves both directions: 15 lets the search turn from 15 degrees down to 15
        // degrees up, and 200 is cut to 180.
        const double range = Clamped(params.m_dOption1, 0, 180);
        img::SetPatternControl(id, img::kPatRotation, img::kEnable);
        img::SetPatternControl(id, img::kPatAngleDown, range);
        img::SetPatternControl(id, img::kPatAngleUp, range);
    } else {
        // Switched off explicitly, since the same model may have been saved with rotation on
        // before.
        img::SetPatternControl(id, img::kPatRotation, img::kDisable);
    }
    return img::SavePattern(id, path);
}

PatternQuery QueryPattern(const long* model) {
    PatternQuery answer;
    const img::Id id = ModelOf(model);
    if (id == img::kNone)
        return answer;
    // Read into locals first, so that a query failing halfway leaves the answer at score -1.0 and
    // size 0, not partly filled.
    double score = -1.0, width = 0, height = 0;
    // A model that is gone answers like no model.
    if (!img::QueryPattern(id, img::kPatMinScore, &score) ||
        !img::QueryPattern(id, img::kPatWidth, &width) ||
        !img::QueryPattern(id, img::kPatHeight, &height))
        return answer;
    answer.score = score;
    answer.width = width;
    answer.height = height;
    return answer;
}

QImage PatternImage(const long* model, int zoom) {
    const PatternQuery query = QueryPattern(model);
    if (query.width < 1 || query.height < 1)
        return QImage();
    const img::Id buffer =
        img::NewBuffer(img::kDefault, 1, long(query.width), long(query.height), 8, img::kAttrImage);
    if (buffer == img::kNone)
        return QImage();
    // White first, so that pixels the template does not draw come out as 255.
    img::Clear(buffer, 255);
    img::DrawPattern(ModelOf(model), buffer);
    QImage image = img::ToImage(buffer, zoom);
    img::Release(buffer);
    return image;
}

void LoadHeadPattern(const std::string& productFolder, SHeadPattern* pattern) {
    if (!pattern)
        return;
    if (!CAppUtil::FolderContains(productFolder, "HdPat.mod"))
        return;
    // The name is appended without a separator, so productFolder has to end with one.
    const std::string path = productFolder + "HdPat.mod";
    long model = 0;
    RestorePattern(path, &model);
    const PatternQuery query = QueryPattern(&model);
    // Score and picture are both taken before the release below, which ends the model's life.
    const QImage image = PatternImage(&model, 1).convertToFormat(QImage::Format_Grayscale8);
    ReleasePattern(&model);
    *pattern = SHeadPattern();
    // A restore that failed shows here as score -1.0 or a null image; the pattern was already
    // emptied above, so the old one does not survive a corrupt file.
    if (query.score < 0 || image.isNull())
        return;
    pattern->width = image.width();
    pattern->height = image.height();
    pattern->stride = image.width();
    pattern->score = query.score;
    pattern->pixels.resize(std::size_t(pattern->stride) * std::size_t(pattern->height));
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width(),
                    pattern->pixels.begin() + std::ptrdiff_t(y) * pattern->stride);
}

PatternQuery QueryPattern(const SHeadPattern& pattern) {
    PatternQuery answer;
    if (pattern.IsEmpty())
        return answer;
    answer.score = pattern.score;
    answer.width = pattern.width;
    answer.height = pattern.height;
    return answer;
}

QImage PatternImage(const SHeadPattern& pattern, int zoom) {
    // The rows below are read by stride and height alone, so a value whose pixel vector is too
    // short is turned away before it can be read past its end.
    if (pattern.IsEmpty() || pattern.stride < pattern.width ||
        pattern.pixels.size() < std::size_t(pattern.stride) * std::size_t(pattern.height))
        return QImage();
    const img::Id buffer =
        img::NewBuffer(img::kDefault, 1, pattern.width, pattern.height, 8, img::kAttrImage);
    if (buffer == img::kNone)
        return QImage();
    // Written one row at a time because stride may be larger than width. Every pixel of the buffer
    // is covered, so it needs no clearing.
    for (int y = 0; y < pattern.height; ++y)
        img::PutBlock(buffer, 0, y, pattern.width, 1,
                      pattern.pixels.data() + std::size_t(y) * std::size_t(pattern.stride));
    QImage image = img::ToImage(buffer, zoom);
    img::Release(buffer);
    return image;
}
