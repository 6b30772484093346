#pragma once
// Which camera goes into which slot. A slot is either bound (setup.ini's Camera1 / Camera2 name
// one camera by path, name or serial) or free (it takes the cameras nobody else wants, in the
// source's order). Once a free slot has a camera it keeps to that camera: when it is reopened,
// only the same device (same path, or same serial when it has one) will do, so a camera that
// comes back never lands in the other slot's place.
#include "CameraSource.h"

#include <array>
#include <string>
#include <vector>

constexpr int kCameraSlots = 2;

// Who a device says it is (see CCameraDevice).
struct SDeviceIdentity {
    std::string strPath;
    std::string strName;
    std::string strSerial;
    std::string strAddress = std::string(); // GigE Vision cameras only
};

SDeviceIdentity GetDeviceIdentity(const CCameraDevice& device);
std::vector<SDeviceIdentity> GetDeviceIdentities(const CameraDeviceList& devices);

// True when `binding` names the device: its path (both sides with symbolic links resolved, so
// a /dev/v4l/by-id/ link matches its /dev/videoN), its name, its serial or its network address
// (GigE Vision), compared exactly.
// An empty binding names nothing.
bool BindingNamesDevice(const std::string& binding, const SDeviceIdentity& device);

// What one slot looks for.
struct SSlotWant {
    std::string strBinding; // set: a bound slot
    SDeviceIdentity kept;   // a free slot that already had this camera (path not empty)
    bool IsBound() const { return !strBinding.empty(); }
    bool Matches(const SDeviceIdentity& device) const;
};

// The start-up choice: for each slot the position of its camera in `devices`, or -1. Bound
// slots first, each taking the first device its binding names that the other bound slot has
// not taken; then free slots in slot order, each taking the first device that is not taken
// and that no binding names. Without bindings slot n gets device n.
std::array<int, kCameraSlots>
SelectSlotDevices(const std::vector<SDeviceIdentity>& devices,
                  const std::array<std::string, kCameraSlots>& bindings);

// A later look for one slot: the first device that `want` matches and whose path is not in
// `heldByOthers`, or -1. A free slot without a kept camera takes the first device that is not
// held and that no binding in `bindings` names.
int FindSlotDevice(const std::vector<SDeviceIdentity>& devices, const SSlotWant& want,
                   const std::vector<std::string>& heldByOthers,
                   const std::array<std::string, kCameraSlots>& bindings);

// "path (name, serial)" for diagnostics; the parts the device does not give are left out.
std::string DescribeDevice(const SDeviceIdentity& device);
