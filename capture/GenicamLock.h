#pragma once
// Aravis keeps one list of interfaces and devices per process; finding devices and opening
// one both rewrite it. Every such call of the capture layer holds this lock.
#include <mutex>

std::mutex& GenicamSystemLock();
