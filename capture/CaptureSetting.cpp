/*
 * Turns the text of the [Capture] section into a checked SCaptureSetting, and that setting into
 * the object that lists the cameras. Reading comes first: each value is trimmed, keywords are
 * matched in lower case, and the first Source, Seed or Trigger that is not understood ends the
 * read with a reason and no setting. Building the source then works from the setting alone and
 * does not look at the setup file again.
 */
#include "CaptureSetting.h"

#include "AppUtil.h"
#include "DeviceSource.h"
#include "GenicamSource.h"
#include "ProfileFile.h"
#include "SimulatedSource.h"

#include <algorithm>
#include <cctype>

namespace {

// Expects plain char text; the lambda takes unsigned char because std::tolower is undefined for
// negative values, which bytes above 127 can be.
std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text of blanks only gives "", so the callers can treat it like an empty value.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Digits only, so a sign or a blank inside is refused, and so is empty text. The limit of 10
// digits keeps std::stoull from throwing on overflow; 4294967296 still has 10 digits and is caught
// by the range test below.
std::optional<std::uint32_t> ParseSeed(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(text);
    if (value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Expects text already trimmed and in lower case; an empty value means free run.
std::optional<ETriggerMode> ParseTrigger(const std::string& kind) {
    if (kind == "free" || kind.empty()) {
        return ETriggerMode::kFree;
    }
    if (kind == "software") {
        return ETriggerMode::kSoftware;
    }
    if (kind == "line0") {
        return ETriggerMode::kLine0;
    }
    return std::nullopt;
}

} // namespace

std::string GetSetupPath() {
    return CAppUtil::GetAppFolder() + "Data/setup.ini";
}

std::optional<SCaptureSetting> ReadCaptureSetting(const std::string& setupPath, std::string& error,
                                                  std::FILE* warnings) {
    SCaptureSetting setting;
    // The trimmed text keeps its spelling for the error message, while the lower-case copy is only
    // for comparing.
    const std::string source = Trim(ReadProfileString(setupPath, "Capture", "Source", "devices"));
    const std::string kind = Lowercase(source);
    if (kind == "devices" || kind.empty()) {
        setting.eSource = ECaptureSource::kDevices;
    } else if (kind == "simulated") {
        setting.eSource = ECaptureSource::kSimulated;
    } else if (kind == "genicam") {
        setting.eSource = ECaptureSource::kGenicam;
    } else {
        error = "[Capture] Source=" + source + " in " + setupPath +
                " is not known; use devices, genicam or simulated";
        return std::nullopt;
    }
    // Checked for every source, so a bad Seed also stops a service that uses real cameras.
    const std::string seedText = Trim(ReadProfileString(setupPath, "Capture", "Seed", "1"));
    const std::optional<std::uint32_t> seed = ParseSeed(seedText);
    if (!seed) {
        error = "[Capture] Seed=" + seedText + " in " + setupPath +
                " is not a whole number from 0 to 4294967295";
        return std::nullopt;
    }
    setting.nSeed = *seed;
    for (std::size_t slot = 0; slot < setting.strCameraBindings.size(); ++slot) {
        // Keys count from 1 and slots from 0: slot 0 reads Camera1. The value keeps its case.
        const std::string key = "Camera" + std::to_string(slot + 1);
        setting.strCameraBindings[slot] = Trim(ReadProfileString(setupPath, "Capture", key, ""));
    }
    for (std::size_t slot = 0; slot < setting.eTriggers.size(); ++slot) {
        const std::string number = std::to_string(slot + 1);
        const std::string trigger =
            Trim(ReadProfileString(setupPath, "Capture", "Trigger" + number, "free"));
        const std::optional<ETriggerMode> mode = ParseTrigger(Lowercase(trigger));
        if (!mode) {
            error = "[Capture] Trigger" + number + "=" + trigger + " in " + setupPath +
                    " is not known; use free, software or line0";
            return std::nullopt;
        }
        setting.eTriggers[slot] = *mode;
        setting.strFeatures[slot] =
            Trim(ReadProfileString(setupPath, "Capture", "Features" + number, ""));
    }
    setting.strSimulatedStall = Trim(ReadProfileString(setupPath, "Capture", "SimulatedStall", ""));
    // Other sources skip these keys, so they give no warnings about them and bChineseMark keeps
    // its default.
    if (setting.eSource == ECaptureSource::kSimulated) {
        setting.simulatedParts = ReadSimulatedPartSetting(setupPath, warnings);
        setting.bChineseMark =
            Trim(ReadProfileString(setupPath, "CurrentProduct", "ExecLanguage", "0")) == "0";
    }
    return setting;
}

// Bindings, triggers and features are not handed on here; the caller has to take them from the
// setting.
std::unique_ptr<CCameraSource> MakeCameraSource(const SCaptureSetting& setting) {
    if (setting.eSource == ECaptureSource::kSimulated) {
        SSimulatedOptions options;
        options.nSeed = setting.nSeed;
        options.strStallFile = setting.strSimulatedStall;
        options.parts = setting.simulatedParts.parts;
        options.dPartSeconds = setting.simulatedParts.dPartSeconds;
        options.strTruthFile = setting.simulatedParts.strTruthFile;
        if (setting.bChineseMark)
            options.mark = LoadSimulatedMark(CAppUtil::GetAppFolder() + kChineseMarkFile);
        return std::make_unique<CSimulatedSource>(options);
    }
    if (setting.eSource == ECaptureSource::kGenicam) {
        return std::make_unique<CGenicamSource>();
    }
    // Reached by whatever the tests above leave, so a new ECaptureSource value without its own
    // branch would open real cameras.
    return std::make_unique<CCombinedSource>(std::make_unique<CDeviceSource>(),
                                             std::make_unique<CGenicamSource>());
}
