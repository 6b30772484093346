/*
 * Translates V4L2 control ids and integer values into reads and writes of a GenICam camera's
 * features. Automatic modes go through AutoFeature to an enumeration written as text; numeric
 * controls go through FindNumeric, which looks the node up anew on each call and gives the scale
 * between control units and feature units. The object holds no state but the borrowed device
 * pointer. A null device, a missing feature or an Aravis error comes back as nullopt or false,
 * without a message.
 */
#include "GenicamControls.h"

#include <arv.h>
#include <cmath>
#include <limits>
#include <linux/videodev2.h>

namespace {

// How many feature units one control unit is: exposure counts 100 us, a float gain 1/100.
constexpr double kExposureUsPerUnit = 100.0;
// A float gain of 2.5 is control value 250, since 2.5 / 0.01 = 250.
constexpr double kFloatGainPerUnit = 0.01;

// A null pNode means the camera has no matching feature; callers test it before they use the
// scale. The node belongs to the device, so nobody here releases it.
struct SFeature {
    ArvGcNode* pNode = nullptr;
    double dPerUnit = 1.0; // feature value = control value x dPerUnit
};

// A check that fails with an error counts as not usable. The error is dropped here, so callers see
// only the null.
ArvGcNode* Available(ArvDevice* device, const char* name) {
    ArvGcNode* node = arv_device_get_feature(device, name);
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) {
        return nullptr;
    }
    GError* error = nullptr;
    const bool usable = arv_gc_feature_node_is_available(ARV_GC_FEATURE_NODE(node), &error) &&
                        arv_gc_feature_node_is_implemented(ARV_GC_FEATURE_NODE(node), &error);
    g_clear_error(&error);
    return usable ? node : nullptr;
}

// The feature behind a numeric control: the first of `names` the camera has.
SFeature FindNumeric(ArvDevice* device, std::uint32_t id) {
    SFeature feature;
    if (id == V4L2_CID_EXPOSURE_ABSOLUTE) {
        for (const char* name : {"ExposureTime", "ExposureTimeAbs"}) {
            if ((feature.pNode = Available(device, name)) != nullptr) {
                feature.dPerUnit = kExposureUsPerUnit;
                return feature;
            }
        }
    } else if (id == V4L2_CID_GAIN) {
        // GainRaw is taken only when it is an integer; with another type the search goes on to
        // Gain.
        if ((feature.pNode = Available(device, "GainRaw")) != nullptr &&
            ARV_IS_GC_INTEGER(feature.pNode)) {
            feature.dPerUnit = 1.0;
            return feature;
        }
        if ((feature.pNode = Available(device, "Gain")) != nullptr) {
            feature.dPerUnit = ARV_IS_GC_INTEGER(feature.pNode) ? 1.0 : kFloatGainPerUnit;
            return feature;
        }
    }
    feature.pNode = nullptr;
    return feature;
}

// Also serves as the test for an automatic-mode control: null sends the callers down the numeric
// path.
const char* AutoFeature(std::uint32_t id) {
    if (id == V4L2_CID_EXPOSURE_AUTO) {
        return "ExposureAuto";
    }
    if (id == V4L2_CID_AUTOGAIN) {
        return "GainAuto";
    }
    return nullptr;
}

// Saturates because casting a double outside the int32 range is undefined. A float maximum of 1e12
// us is 1e10 units and becomes 2147483647.
std::int32_t ToControl(double value) {
    const double rounded = std::round(value);
    if (rounded <= std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace

std::optional<SControlRange> CGenicamControlDevice::Query(std::uint32_t id) {
    if (m_pDevice == nullptr) {
        return std::nullopt;
    }
    if (const char* name = AutoFeature(id)) {
        if (Available(m_pDevice, name) == nullptr) {
            return std::nullopt;
        }
        // 0 to 3 spans V4L2's exposure modes, of which Set singles out manual (1).
        return SControlRange{0, 3, 1};
    }
    const SFeature feature = FindNumeric(m_pDevice, id);
    if (feature.pNode == nullptr) {
        return std::nullopt;
    }
    GError* error = nullptr;
    double minimum = 0, maximum = 0, increment = 0;
    if (ARV_IS_GC_INTEGER(feature.pNode)) {
        ArvGcInteger* integer = ARV_GC_INTEGER(feature.pNode);
        minimum = static_cast<double>(arv_gc_integer_get_min(integer, &error));
        maximum = static_cast<double>(arv_gc_integer_get_max(integer, &error));
        increment = static_cast<double>(arv_gc_integer_get_inc(integer, &error));
    } else if (ARV_IS_GC_FLOAT(feature.pNode)) {
        ArvGcFloat* number = ARV_GC_FLOAT(feature.pNode);
        minimum = arv_gc_float_get_min(number, &error);
        maximum = arv_gc_float_get_max(number, &error);
        increment = arv_gc_float_get_inc(number, &error);
    } else {
        return std::nullopt;
    }
    if (error != nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // Whole control units inside the feature's range, so a set value is never refused.
    SControlRange range;
    // The minimum rounds up and the maximum down: 32 us to 10050 us becomes 1 to 100. The 1e-9
    // absorbs division error, as 0.07 / 0.01 comes out just above 7 and would otherwise round up
    // to 8.
    range.nMinimum = ToControl(std::ceil(minimum / feature.dPerUnit - 1e-9));
    range.nMaximum = ToControl(std::floor(maximum / feature.dPerUnit + 1e-9));
    // The step must not be 0: an increment of 1 us is 0.01 unit, which rounds to 0 and is raised
    // to 1.
    range.nStep = std::max<std::int32_t>(1, ToControl(increment / feature.dPerUnit));
    return range;
}

bool CGenicamControlDevice::Set(std::uint32_t id, std::int32_t value) {
    if (m_pDevice == nullptr) {
        return false;
    }
    GError* error = nullptr;
    if (const char* name = AutoFeature(id)) {
        // The two controls code manual differently: 1 for exposure_auto, 0 for autogain. Every
        // other value turns the automatic on.
        const bool manual =
            id == V4L2_CID_EXPOSURE_AUTO ? value == V4L2_EXPOSURE_MANUAL : value == 0;
        arv_device_set_string_feature_value(m_pDevice, name, manual ? "Off" : "Continuous", &error);
    } else {
        const SFeature feature = FindNumeric(m_pDevice, id);
        if (feature.pNode == nullptr) {
            return false;
        }
        if (ARV_IS_GC_INTEGER(feature.pNode)) {
            arv_gc_integer_set_value(ARV_GC_INTEGER(feature.pNode), value, &error);
        } else {
            // Exposure control 50 writes 50 x 100 = 5000 us, and gain control 250 writes 2.5.
            arv_gc_float_set_value(ARV_GC_FLOAT(feature.pNode), value * feature.dPerUnit, &error);
        }
    }
    const bool done = error == nullptr;
    g_clear_error(&error);
    return done;
}

std::optional<std::int32_t> CGenicamControlDevice::Get(std::uint32_t id) {
    // Automatic modes can be set but not read back here: Get gives nullopt even when the camera
    // has the feature.
    if (m_pDevice == nullptr || AutoFeature(id) != nullptr) {
        return std::nullopt;
    }
    const SFeature feature = FindNumeric(m_pDevice, id);
    if (feature.pNode == nullptr) {
        return std::nullopt;
    }
    GError* error = nullptr;
    double value = 0;
    if (ARV_IS_GC_INTEGER(feature.pNode)) {
        value =
            static_cast<double>(arv_gc_integer_get_value(ARV_GC_INTEGER(feature.pNode), &error));
    } else {
        // Undoes the scaling of Set; ToControl then rounds, so 5004 us is 50.04 units and reads as
        // 50.
        value = arv_gc_float_get_value(ARV_GC_FLOAT(feature.pNode), &error) / feature.dPerUnit;
    }
    if (error != nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    return ToControl(value);
}
