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

    enum class Result { Acquired, HeldElsewhere, Unavailable };
    // Acquired also when this object already holds it. Unavailable (no private runtime
    // folder, lock file not openable) is reported on standard error.
    Result TryAcquire();
    bool IsHeld() const { return m_nFd >= 0; }

private:
    std::string m_strName;
    int m_nFd = -1;
};

// The single-instance lock of the station program.
inline constexpr const char* kStationLockName = "QUENTARIS_CONN_2007_12";
