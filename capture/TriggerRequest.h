#pragma once
// The software trigger between the station and the capture service, through the slot's
// request word in the capture status section (CaptureStatus.h):
//   station:  RequestSoftwareTrigger(slot) adds 1 to the word and wakes the service;
//   service:  a slot whose camera runs with [Capture] TriggerN=software waits on the word and
//             fires the camera's TriggerSoftware once per change it sees.
// Requests that come faster than the camera answers are merged into one frame. The word is
// the only field of the section that a process other than the service writes; the station
// maps the section read-write just for that one increment.
#include "CaptureStatus.h"

#include <atomic>
#include <cstdint>

// Station side: asks the camera of `slot` for one frame. False when there is no capture
// status section of this user (no service), or the slot does not exist. Any thread.
bool RequestSoftwareTrigger(int slot);

// The same on a section the caller has mapped read-write (the service's tests).
void RequestSoftwareTrigger(SCaptureStatus& status, int slot);

// Service side: sleeps until `word` differs from `seen`, `timeoutNs` passes or WakeTriggerWaiters
// is called; returns the word's value at return.
std::uint32_t WaitForTriggerRequest(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                                    std::int64_t timeoutNs);
// Wakes every waiter on `word` without changing it (a waiter that is to end looks at its flag).
void WakeTriggerWaiters(const std::atomic<std::uint32_t>& word);
