#pragma once
// The parts the part log could not take before the station closed, kept in a file beside it
// ("Results.db.waiting", one JSON object a line, mode 0600), or where that cannot be written
// (the disk is full) in the user's runtime folder, and loaded again at the next start.
// Written atomically: the file holds either the earlier parts or all of the new ones. Any
// thread.
#include "InspectedPart.h"

#include <deque>
#include <string>
#include <vector>

// The spill file of the part log at `dbPath`.
std::string PartSpillPath(const std::string& dbPath);
// Where the spill file may be, the first choice first: beside the log, then the runtime
// folder (another file system, usually in memory: kept until the machine restarts).
std::vector<std::string> PartSpillPaths(const std::string& dbPath);

// Replaces the file with `parts`; false with the reason in `error` when it cannot be written.
bool WritePartSpill(const std::string& path, const std::deque<SInspectedPart>& parts,
                    std::string* error);

// The parts of the file in their order (none when it is missing). Lines that are no part are
// counted in `unreadable` and left out.
std::vector<SInspectedPart> ReadPartSpill(const std::string& path, int* unreadable = nullptr);
