/*
 * Moves the regions of interest between the profile file and memory. Loading turns text into
 * numbers, falls back to defaults and holds the results within limits; saving writes under the
 * same key names, so a saved file can be loaded again. For the shapes, one table ties the keys to
 * positions in the list, and both directions rely on its order. The cameras' rectangles take a
 * separate integer path that is checked against the image size on loading.
 */
#include "RoiFile.h"

#include "ProductSettings.h"
#include "ProfileFile.h"
#include "ShapeList.h"
#include "ValueForms.h"

#include <algorithm>
#include <cmath>

namespace {

// The spelling is part of the stored format: with another one, the keys of existing files would
// not be found and loading would give the defaults.
std::string Section(int cameraNo) {
    return "Cammera_" + std::to_string(cameraNo);
}

std::string Key(const char* name, int index) {
    return name + std::to_string(index);
}

// One shape's key stems and defaults. The index is appended to each stem, so the width of "C1" is
// read from "CircleWidth_1".
struct ShapeKeys {
    const char* name;
    int kind;
    int index; // of the keys
    const char* width;
    const char* height;
    const char* centreX;
    const char* centreY;
    const char* defaults[4]; // width, height, centre x, centre y
};

// Row order is list order: SaveShapes pairs row i with shape i, so moving a row would write one
// shape's values under another's keys.
const ShapeKeys kShapeKeys[] = {
    {"C0",
     SHAPE_ARC,
     0,
     "CircleWidth_",
     "CircleHeight_",
     "CircleCenX_",
     "CircleCenY_",
     {"120", "120", "320", "240"}},
    {"C1",
     SHAPE_ARC,
     1,
     "CircleWidth_",
     "CircleHeight_",
     "CircleCenX_",
     "CircleCenY_",
     {"80", "80", "350", "240"}},
    {"R0",
     SHAPE_RECT,
     0,
     "RectWidth_",
     "RectHeight_",
     "RectCenX_",
     "RectCenY_",
     {"200", "200", "280", "280"}},
};

// Sizes and centres beyond this lie far outside any picture; holding them here keeps a stray
// value such as 1e308 from being written back as a number of hundreds of digits.
constexpr double kShapeValueLimit = 1e6;

// A key's number; text that is no finite number takes the default, then the limits apply
// (values of 0 or less become `floor`, values above kShapeValueLimit that limit).
double ReadNumber(const std::string& path, const std::string& section, const std::string& key,
                  const char* defaultText, double floor) {
    double value = ToDouble(ReadProfileString(path, section, key, defaultText));
    if (!std::isfinite(value))
        value = ToDouble(defaultText);
    // The floor replaces only values of 0 or less: with floor 10, -5 becomes 10 but 3 stays 3. At
    // the other end 2e6 becomes 1000000.
    return value <= 0.0 ? floor : std::min(value, kShapeValueLimit);
}

// The value a shape's key is saved with: held within +-kShapeValueLimit, a value that is no
// number saved as the key's default.
double SavedNumber(double value, const char* defaultText) {
    if (!std::isfinite(value))
        return ToDouble(defaultText);
    // Negative values are kept here; the next LoadShapes raises them to the floor.
    return std::clamp(value, -kShapeValueLimit, kShapeValueLimit);
}

struct RectKeys {
    const char* name;
    const char* defaultText;
};
const RectKeys kRectKeys[4] = {
    {"RectLeft_", "100"}, {"RectTop_", "100"}, {"RectRight_", "380"}, {"RectBottom_", "380"}};

// Truncation toward zero, held inside int for huge or non-finite sizes (NaN gives 0).
int TruncToInt(double value) {
    // NaN is caught first because clamp would hand it through.
    if (std::isnan(value))
        return 0;
    // Converting a double outside int's range is undefined, hence the clamp before the cast. With
    // 1e9 as the limit, the sum of two results in GetShapeRect still fits a 32-bit int.
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

} // namespace

std::string RoiFilePath(const CProductSettings& settings) {
    // The name is appended without a separator, so the folder string has to end in one.
    return settings.GetProductFolder() + "ROI.ini";
}

// Appends without clearing the list, whereas SaveShapes counts from index 0, so the two match only
// if the list was empty before loading. The ids are 0, 1 and 2 whatever the list held.
void LoadShapes(const std::string& path, CShapeList& shapes) {
    const std::string section = Section(1);
    int listIndex = 0;
    for (const ShapeKeys& keys : kShapeKeys) {
        ShapeParams params;
        params.W = ReadNumber(path, section, Key(keys.width, keys.index), keys.defaults[0], 10.0);
        params.H = ReadNumber(path, section, Key(keys.height, keys.index), keys.defaults[1], 10.0);
        params.X = ReadNumber(path, section, Key(keys.centreX, keys.index), keys.defaults[2], 1.0);
        params.Y = ReadNumber(path, section, Key(keys.centreY, keys.index), keys.defaults[3], 1.0);
        params.Kind = keys.kind;
        params.Name = keys.name;
        params.Id = listIndex++;
        params.Angle = 0.0;
        params.EndAngle = 360.0;
        params.Color = kColorRed;
        CShape shape;
        shape.Assign(params);
        // Assign leaves the rotation flag alone, so it is set here. SetRotatable erases first,
        // which paints the figure in the key colour if an overlay is set.
        shape.SetRotatable(true);
        shapes.Add(shape);
    }
}

// Goes by position, not by name or id. With fewer than three shapes the keys of the absent ones
// keep their stored values.
bool SaveShapes(const std::string& path, const CShapeList& shapes) {
    const std::string section = Section(1);
    bool ok = true;
    const int count = std::min(shapes.GetCount(), 3);
    for (int i = 0; i < count; ++i) {
        const ShapeKeys& keys = kShapeKeys[i];
        const CShape& shape = shapes.GetAt(i);
        const std::pair<const char*, double> values[4] = {{keys.width, shape.m_dW},
                                                          {keys.height, shape.m_dH},
                                                          {keys.centreX, shape.m_dX},
                                                          {keys.centreY, shape.m_dY}};
        for (int k = 0; k < 4; ++k) {
            const double value = SavedNumber(values[k].second, keys.defaults[k]);
            // The write stands to the left of && so that it runs even after an earlier failure;
            // one failed key does not stop the others.
            ok = WriteProfileString(path, section, Key(values[k].first, keys.index),
                                    FormatWhole(value)) &&
                 ok;
        }
    }
    return ok;
}

ImageRect LoadRoi(const std::string& path, int cameraNo, int imageWidth, int imageHeight) {
    const std::string section = Section(cameraNo);
    int edges[4];
    for (int i = 0; i < 4; ++i)
        edges[i] = ToInteger(
            ReadProfileString(path, section, Key(kRectKeys[i].name, 0), kRectKeys[i].defaultText));
    // A width of 640 gives 639. The limit never drops below 1, so the smallest left edge still
    // fits and clamp gets a valid range even for an image size of 0.
    const int lastX = std::max(imageWidth - 1, 1);
    const int lastY = std::max(imageHeight - 1, 1);
    ImageRect rect;
    // Each edge is corrected by itself and not compared with its opposite: a stored left of 300
    // and right of 200 come back as they are if the image is wide enough.
    rect.left = edges[0] <= 0 ? 1 : std::min(edges[0], lastX);
    rect.top = edges[1] <= 0 ? 1 : std::min(edges[1], lastY);
    rect.right = std::clamp(edges[2], 0, lastX);
    rect.bottom = std::clamp(edges[3], 0, lastY);
    return rect;
}

// Writes the edges unchecked; LoadRoi corrects them on the next read. The key index is 0 for each
// camera, as the section tells them apart.
bool SaveRoi(const std::string& path, int cameraNo, const ImageRect& rect) {
    const std::string section = Section(cameraNo);
    const int edges[4] = {rect.left, rect.top, rect.right, rect.bottom};
    bool ok = true;
    for (int i = 0; i < 4; ++i)
        ok =
            WriteProfileString(path, section, Key(kRectKeys[i].name, 0), FormatInteger(edges[i])) &&
            ok;
    return ok;
}

ImageRect GetShapeRect(const CShape& shape) {
    ImageRect rect;
    rect.left = TruncToInt(shape.m_dX - 0.5 * shape.m_dW);
    rect.top = TruncToInt(shape.m_dY - 0.5 * shape.m_dH);
    // Adding the truncated size keeps it the same wherever the centre lies: x 10 and width 121
    // give left -50 (from -50.5) and right 71, while truncating 70.5 would lose a pixel.
    rect.right = rect.left + TruncToInt(shape.m_dW);
    rect.bottom = rect.top + TruncToInt(shape.m_dH);
    return rect;
}
