#pragma once
// A named lock held for the life of its owner: an flock()ed file in the runtime folder.
// The kernel releases it when the process ends, even by SIGKILL. Not inherited by children.
#include <string>

class CNamedLock {
public:
    explicit CNamedLock(std::string name) : m_strName(std::move(name)) {}
    ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // True when this object now holds the lock; false when another process holds it
    // (or the runtime folder is unusable, which is reported on standard error).
    bool TryAcquire();
    bool IsHeld() const { return m_nFd >= 0; }

private:
    std::string m_strName;
    int m_nFd = -1;
};

// The single-instance lock of the station program.
inline constexpr const char* kStationLockName = "QUENTARIS_CONN_2007_12";
