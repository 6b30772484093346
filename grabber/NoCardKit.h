// CNoCardKit: the kit in place when no card kit can be used. It reports no card present, and
// its error text says why, so CGrablet shows the reason through its own "no card" path.
#pragma once

#include "GrabKit.h"

// Stands in for a card kit by refusing every operation. Calls that hand back a count, handle, lock
// or address also clear it, so a caller that ignores the status finds no stale value. The reason
// given at construction is returned by GetErrorString whatever the code.
class CNoCardKit : public CGrabKit {
public:
    explicit CNoCardKit(std::string reason) : m_strReason(std::move(reason)) {}

    int GetCardTotal(int* count) override {
        *count = 0;
        // Differs in name from the general kFailed so that a caller can tell "no card" from a
        // failed operation and ask GetErrorString for the reason.
        return kGrabErrorNoCard;
    }
    std::string GetErrorString(int) override { return m_strReason; }
    int BeginCard(int, int* handle) override {
        *handle = 0;
        return kFailed;
    }
    int EndCard(int) override { return kFailed; }
    int SetVideoStandard(int, int) override { return kFailed; }
    int SetVideoSource(int, int, int) override { return kFailed; }
    int SetVideoFormat(int, int) override { return kFailed; }
    int SetScanMode(int, int) override { return kFailed; }
    int AdjustVideo(int, int, unsigned char) override { return kFailed; }
    int SetPLLFrequency(int, int) override { return kFailed; }
    int SelectCryOSC(int, int) override { return kFailed; }
    int SetInputWindow(int, int, int, int, int) override { return kFailed; }
    int SetOutputWindow(int, int, int, int, int) override { return kFailed; }
    int GetStaticMem(int* pages) override {
        *pages = 0;
        return kFailed;
    }
    int SnapShot(int, int, int, int, int) override { return kFailed; }
    int OpenSnapEx(int, GrabSnapCallback, void*) override { return kFailed; }
    int StartSnapEx(int, int, int, int) override { return kFailed; }
    int StopSnapEx(int) override { return kFailed; }
    int CloseSnapEx(int) override { return kFailed; }
    // Lock 0 with a null address means that nothing is held, so no unlock is due; StaticMemUnlock
    // refuses any value.
    int StaticMemLock(int, int, std::uintptr_t* lock, const unsigned char** address) override {
        *lock = 0;
        *address = nullptr;
        return kFailed;
    }
    int StaticMemUnlock(std::uintptr_t) override { return kFailed; }
    // The destination stays untouched, so its pixels are meaningful only if the caller checks the
    // result.
    int DataTransform(unsigned char*, const unsigned char*, int, int, int, int) override {
        return kFailed;
    }

private:
    static constexpr int kFailed = -1;
    std::string m_strReason;
};
