/*
 * Decides which of the found cameras serves which capture slot. Devices are reduced to plain
 * identities (path, name, serial, address), which are then compared with each slot's binding text.
 * SelectSlotDevices assigns all slots in one go, while FindSlotDevice looks for one slot's device
 * around those the others hold. Both return indices into the caller's device list, -1 for none, so
 * a result is only meaningful for that same list.
 */
#include "CameraBinding.h"

#include <algorithm>
#include <filesystem>

namespace {

// The path with symbolic links resolved; the text itself when it is no existing file
// (simulated devices, a camera that is unplugged right now).
std::string ResolvedPath(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a missing file through `error` instead of throwing.
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

bool SamePath(const std::string& a, const std::string& b) {
    // Without this, two unknown paths would compare equal.
    if (a.empty() || b.empty()) {
        return false;
    }
    return a == b || ResolvedPath(a) == ResolvedPath(b);
}

bool IsHeld(const SDeviceIdentity& device, const std::vector<std::string>& held) {
    return std::any_of(held.begin(), held.end(),
                       [&](const std::string& path) { return SamePath(path, device.strPath); });
}

bool AnyBindingNames(const std::array<std::string, kCameraSlots>& bindings,
                     const SDeviceIdentity& device) {
    return std::any_of(bindings.begin(), bindings.end(), [&](const std::string& binding) {
        return BindingNamesDevice(binding, device);
    });
}

} // namespace

SDeviceIdentity GetDeviceIdentity(const CCameraDevice& device) {
    return SDeviceIdentity{device.GetPath(), device.GetDisplayName(), device.GetSerial(),
                           device.GetAddress()};
}

std::vector<SDeviceIdentity> GetDeviceIdentities(const CameraDeviceList& devices) {
    std::vector<SDeviceIdentity> identities;
    identities.reserve(devices.size());
    for (const auto& device : devices) {
        identities.push_back(GetDeviceIdentity(*device));
    }
    return identities;
}

bool BindingNamesDevice(const std::string& binding, const SDeviceIdentity& device) {
    if (binding.empty()) {
        return false;
    }
    // The binding is not empty here, so a device without a name or serial cannot match by it.
    return SamePath(binding, device.strPath) || binding == device.strName ||
           binding == device.strSerial ||
           (!device.strAddress.empty() && binding == device.strAddress);
}

bool SSlotWant::Matches(const SDeviceIdentity& device) const {
    // A binding decides alone: the kept device is not consulted, even when the bound one is
    // absent.
    if (IsBound()) {
        return BindingNamesDevice(strBinding, device);
    }
    if (kept.strPath.empty()) {
        return false;
    }
    // The serial recognises a kept camera that returns under another path.
    return SamePath(kept.strPath, device.strPath) ||
           (!kept.strSerial.empty() && kept.strSerial == device.strSerial);
}

std::array<int, kCameraSlots>
SelectSlotDevices(const std::vector<SDeviceIdentity>& devices,
                  const std::array<std::string, kCameraSlots>& bindings) {
    std::array<int, kCameraSlots> chosen;
    chosen.fill(-1);
    std::vector<bool> taken(devices.size(), false);
    // Bound slots choose first, whatever their number. With slot 0 unbound, slot 1 bound to B and
    // devices [B, A], slot 1 takes index 0 and slot 0 then gets index 1.
    for (int slot = 0; slot < kCameraSlots; ++slot) {
        if (bindings[slot].empty()) {
            continue;
        }
        for (std::size_t k = 0; k < devices.size(); ++k) {
            if (!taken[k] && BindingNamesDevice(bindings[slot], devices[k])) {
                chosen[slot] = static_cast<int>(k);
                taken[k] = true;
                break;
            }
        }
    }
    for (int slot = 0; slot < kCameraSlots; ++slot) {
        if (!bindings[slot].empty()) {
            continue;
        }
        for (std::size_t k = 0; k < devices.size(); ++k) {
            // A device named by a binding stays unused rather than going to an unbound slot, even
            // if its own slot took another match.
            if (!taken[k] && !AnyBindingNames(bindings, devices[k])) {
                chosen[slot] = static_cast<int>(k);
                taken[k] = true;
                break;
            }
        }
    }
    return chosen;
}

int FindSlotDevice(const std::vector<SDeviceIdentity>& devices, const SSlotWant& want,
                   const std::vector<std::string>& heldByOthers,
                   const std::array<std::string, kCameraSlots>& bindings) {
    for (std::size_t k = 0; k < devices.size(); ++k) {
        if (IsHeld(devices[k], heldByOthers)) {
            continue;
        }
        // Only a slot with neither binding nor kept path accepts any device that no binding names.
        const bool fits = want.IsBound() || !want.kept.strPath.empty()
                              ? want.Matches(devices[k])
                              : !AnyBindingNames(bindings, devices[k]);
        if (fits) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

std::string DescribeDevice(const SDeviceIdentity& device) {
    std::string parts;
    // Empty parts are skipped: path P, name N and address A without a serial give "P (N, A)".
    for (const std::string* part : {&device.strName, &device.strSerial, &device.strAddress}) {
        if (!part->empty()) {
            parts += (parts.empty() ? "" : ", ") + *part;
        }
    }
    return parts.empty() ? device.strPath : device.strPath + " (" + parts + ")";
}
