#pragma once
// The capture status section: a second named shared memory beside the frame section, in which
// the capture service says how each camera is doing. The frame section keeps its layout and
// name (peers map it); everything a reader needs to trust a slot's picture lives here.
//
// Name: the frame section's name (GetFrameSectionName()) followed by "-status", e.g.
// "/Shared_Memory_File-status". Written only by the capture service; readers map it
// read-only. Private to the user: mode 0600 and owned by the effective user, like the frame
// section; a reader refuses an object of another owner, mode, size, magic or version.
//
// Layout (native byte order, 64-bit Linux; sizes fixed by the static_asserts below), 4096 bytes:
//   offset    0  SCaptureStatusHeader (128 bytes)
//   offset  128  SCaptureSlotStatus[2] (2 x 512 bytes), slot n describes frame slot n
//   offset 1152  zero padding to 4096
//
// Frame sequence lock (per slot, nSequence): the service makes it odd before it writes the
// slot's pixels in the frame section and even again (+2 in all) once they are complete, so
//   frames published = nSequence / 2.
// A reader that copies a slot reads nSequence (acquire), copies when it is even, reads it again
// and keeps the copy only when both reads agree; otherwise the copy mixed two grabs and is
// retried. A service that starts again begins at 0, so a reader treats any change of
// nSequence as a new frame. Readers that do not know this section map the frame section as
// before.
//
// Wake word (header nWake): incremented after every published frame of either slot, followed
// by a futex wake of all waiters, so a reader can sleep until a new frame instead of polling.
//
// Text fields are NUL-terminated UTF-8 cut to their size. Device identity, size, rate and the
// control read-back change only while nInfoSequence is odd (the same sequence rule applies).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint32_t kCaptureStatusMagic = 0x53435654; // "TVCS" in memory
constexpr std::uint32_t kCaptureStatusVersion = 1;
constexpr std::size_t kCaptureStatusBytes = 4096;
constexpr int kCaptureStatusSlots = 2;

// The state of one slot.
enum class ECaptureState : std::uint32_t {
    kOpening = 0,  // looking for or starting its camera; no frames yet
    kLive = 1,     // frames are being published
    kStopped = 2,  // the camera stopped delivering (error, end of stream, no frame for 2 s);
                   // the service reopens it every 2 s
    kNoDevice = 3, // no camera for this slot (none found, or the bound one is absent)
};

// Bits of nControlFlags: which camera controls exist and took a value.
constexpr std::uint32_t kControlExposureSupported = 1u << 0;
constexpr std::uint32_t kControlGainSupported = 1u << 1;
constexpr std::uint32_t kControlReadBackValid = 1u << 2; // the "actual" fields were read back

struct SCaptureSlotStatus {
    std::atomic<std::uint64_t> nSequence;     // frame sequence lock, see above
    std::atomic<std::int64_t> nLastFrameNs;   // CLOCK_MONOTONIC of the last publish, 0 = never
    std::atomic<std::uint32_t> nState;        // ECaptureState
    std::atomic<std::uint32_t> nInfoSequence; // sequence lock of the fields below
    std::uint32_t nWidth; // negotiated size of the camera's frames (before scaling)
    std::uint32_t nHeight;
    std::uint32_t nRateNumerator; // negotiated frame rate, 0/1 when unknown
    std::uint32_t nRateDenominator;
    std::int32_t nExposureRequested; // stored shutter value the service applied, -1 = none
    std::int32_t nExposureActual;    // read back from the camera, -1 = unknown
    std::int32_t nGainRequested;
    std::int32_t nGainActual;
    std::uint32_t nControlFlags;
    std::uint32_t nReserved;
    char szDevicePath[128]; // e.g. "/dev/video0", "simulated:0"
    char szDeviceName[96];
    char szDeviceSerial[64];
    // The simulated part the slot's frame shows (1 = the first part of the sequence; the
    // simulated cameras' truth file names it), 0 = none (a real camera). Written under the
    // frame sequence lock with the frame's pixels. Zero in a section of an older service.
    std::atomic<std::int64_t> nPartNumber;
    char szPadding[152];
};

struct SCaptureStatusHeader {
    std::uint32_t nMagic;     // kCaptureStatusMagic once the header is complete
    std::uint32_t nVersion;   // kCaptureStatusVersion
    std::uint32_t nSize;      // kCaptureStatusBytes
    std::uint32_t nSlotCount; // kCaptureStatusSlots
    std::int32_t nServicePid;
    std::uint32_t nReserved;
    std::uint64_t nServiceStartTicks;       // field 22 of /proc/<pid>/stat: tells a reused pid
    std::int64_t nServiceStartNs;           // CLOCK_MONOTONIC at the service's start
    std::atomic<std::int64_t> nHeartbeatNs; // CLOCK_MONOTONIC, renewed at least every 100 ms
    std::atomic<std::uint32_t> nWake;       // futex word, see above
    char szPadding[76];
};

struct SCaptureStatus {
    SCaptureStatusHeader header;
    SCaptureSlotStatus slotStatus[kCaptureStatusSlots];
    char szPadding[kCaptureStatusBytes - sizeof(SCaptureStatusHeader) -
                   kCaptureStatusSlots * sizeof(SCaptureSlotStatus)];
};

static_assert(sizeof(SCaptureSlotStatus) == 512, "a slot's status is 512 bytes");
static_assert(offsetof(SCaptureSlotStatus, nPartNumber) == 352,
              "fields before it keep their place");
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "shared atomics need no lock");
static_assert(sizeof(SCaptureStatusHeader) == 128, "the header is 128 bytes");
static_assert(sizeof(SCaptureStatus) == kCaptureStatusBytes, "the section is one page");
static_assert(offsetof(SCaptureStatus, slotStatus) == 128, "slots follow the header");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "shared atomics need no lock");
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "shared atomics need no lock");

// "<frame section name>-status".
std::string GetCaptureStatusName();

// Monotonic clock in nanoseconds (the clock of every *Ns field).
std::int64_t CaptureClockNs();

// ---- Writer side (the capture service only) -----------------------------------------------

// Creates the section (0600) or takes over the existing one of this user (made 0600, sized),
// maps it read-write and starts it afresh: every slot kOpening, counters 0 except the wake
// word (kept, so sleeping readers see a change), this process's pid, start ticks and clock,
// magic and version last. A reader keeps its mapping across service restarts. Returns the
// section, or nullptr when it cannot be created, claimed or mapped.
SCaptureStatus* CreateCaptureStatus();

// Removes the section's name when it belongs to this user (the station's shut-down, after it
// has ended the service). Mappings stay valid. True when a name was removed.
bool UnlinkCaptureStatus();

// The section CreateCaptureStatus mapped in this process, or nullptr.
SCaptureStatus* GetWrittenCaptureStatus();
// Unmaps it (the service itself keeps it until it ends; tests and a restart within the
// process use this). The name stays.
void ReleaseCaptureStatus();

// Frame sequence lock of one slot around the copy of its pixels into the frame section.
void BeginSlotWrite(SCaptureStatus& status, int slot);
// Ends the write, stamps the time and wakes readers.
void EndSlotWrite(SCaptureStatus& status, int slot);

// The info sequence lock of one slot around writes of its identity, format and control fields.
// One writer per slot (the slot's capture thread).
void BeginSlotInfoWrite(SCaptureStatus& status, int slot);
void EndSlotInfoWrite(SCaptureStatus& status, int slot);

void SetSlotState(SCaptureStatus& status, int slot, ECaptureState state);
// Between BeginSlotWrite and EndSlotWrite: the part the frame being written shows (0 = none).
void SetSlotPartNumber(SCaptureStatus& status, int slot, std::int64_t partNumber);
void Heartbeat(SCaptureStatus& status);

// Copies `text` into a fixed field, cut at a character boundary so it stays valid UTF-8.
void CopyStatusText(char* field, std::size_t size, const std::string& text);

// ---- Reader side --------------------------------------------------------------------------

// A read-only mapping of the section. One object per reader; GUI thread or any single thread.
class CCaptureStatusReader {
public:
    CCaptureStatusReader() = default;
    ~CCaptureStatusReader();
    CCaptureStatusReader(const CCaptureStatusReader&) = delete;
    CCaptureStatusReader& operator=(const CCaptureStatusReader&) = delete;

    // Maps the section when it is not mapped yet. False when it is missing, of another owner,
    // not 0600, of the wrong size, or its magic or version is wrong (a refused section stays
    // unmapped; the caller tries again later).
    bool Map();
    void Unmap();
    // The section, or nullptr while not mapped (or no longer valid).
    const SCaptureStatus* Get() const { return m_pStatus; }

    // True when the service that last wrote the section still runs: its pid exists with the
    // same start ticks and its heartbeat is younger than `maxAgeNs`.
    bool IsServiceAlive(std::int64_t maxAgeNs = 1000000000) const;

private:
    const SCaptureStatus* m_pStatus = nullptr;
    int m_nFd = -1;
};

// Frames published in `slot` so far (nSequence / 2), 0 for a bad slot.
std::uint64_t PublishedFrames(const SCaptureStatus& status, int slot);

// Copies `bytes` bytes from `source` (the slot's pixels in the frame section) to `target`
// under the slot's sequence lock: retries while the sequence is odd or changed during the
// copy, at most `maxTries` times. Returns the sequence the copy belongs to (even), or 1 (odd,
// never a real result) when no whole copy could be made within the tries; `target` then holds
// the last attempt. With `partNumber` given, the slot's part number is read within the same
// copy, so it belongs to the copied frame.
std::uint64_t CopySlotConsistent(const SCaptureStatus& status, int slot,
                                 const unsigned char* source, unsigned char* target,
                                 std::size_t bytes, int maxTries = 8,
                                 std::int64_t* partNumber = nullptr);

// Sleeps until the wake word differs from `seen` or `timeoutNs` passes. Returns the word's
// value at return.
std::uint32_t WaitForFrame(const SCaptureStatus& status, std::uint32_t seen,
                           std::int64_t timeoutNs);
