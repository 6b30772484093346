#include "RecorderJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kHeader = 9; // topic length, payload length (u32 each), flags

void Put32(char* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
std::uint32_t Get32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads the whole entries of an open file into `left` and cuts a torn end; the count read, or
// -1 when the torn end could not be cut.
std::int64_t ReadEntries(int fd, std::vector<SJournalEntry>& left, std::int64_t* bytes) {
    QByteArray all;
    char buffer[65536];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
        all.append(buffer, static_cast<int>(n));
    std::size_t at = 0;
    std::int64_t count = 0;
    const std::size_t size = static_cast<std::size_t>(all.size());
    while (at + kHeader <= size) {
        const std::uint32_t topicLength = Get32(all.constData() + at);
        const std::uint32_t payloadLength = Get32(all.constData() + at + 4);
        const std::size_t end = at + kHeader + topicLength + payloadLength;
        if (end > size || end < at)
            break;
        SJournalEntry e;
        e.bOversized = all[static_cast<int>(at + 8)] & 1;
        e.topic = all.mid(static_cast<int>(at + kHeader), static_cast<int>(topicLength));
        e.payload =
            all.mid(static_cast<int>(at + kHeader + topicLength), static_cast<int>(payloadLength));
        left.push_back(std::move(e));
        at = end;
        ++count;
    }
    if (at != size && ftruncate(fd, static_cast<off_t>(at)) != 0)
        return -1;
    *bytes = static_cast<std::int64_t>(at);
    return count;
}

// The numbers of the segment files `path.N` beside `path`, ascending.
std::vector<std::int64_t> SegmentNumbers(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path base(path);
    const std::string prefix = base.filename().string() + ".";
    std::vector<std::int64_t> numbers;
    std::error_code ec;
    const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            continue;
        numbers.push_back(std::stoll(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
} // namespace

CRecorderJournal::~CRecorderJournal() {
    for (SSegment& segment : m_segments)
        if (!segment.bLockFile && segment.nFd >= 0)
            close(segment.nFd);
    if (m_nLockFd >= 0)
        close(m_nLockFd);
}

bool CRecorderJournal::Open(const std::string& path, std::vector<SJournalEntry>& left,
                            std::string& problem) {
    m_strPath = path;
    m_nLockFd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_nLockFd < 0) {
        problem = "cannot open the journal " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(m_nLockFd, LOCK_EX | LOCK_NB) != 0) {
        problem =
            "the journal " + path + " is in use by another recorder (give each its own ClientId)";
        close(m_nLockFd);
        m_nLockFd = -1;
        return false;
    }
    SSegment first{path, m_nLockFd, 0, 0, true};
    first.nEntries = ReadEntries(m_nLockFd, left, &first.nBytes);
    if (first.nEntries < 0) {
        problem = "cannot cut the torn end of the journal " + path;
        return false;
    }
    if (first.nEntries > 0)
        m_segments.push_back(first);
    for (std::int64_t number : SegmentNumbers(path)) {
        SSegment segment{path + "." + std::to_string(number), -1, 0, 0, false};
        segment.nFd = open(segment.strPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (segment.nFd < 0) {
            problem = "cannot open the journal " + segment.strPath + ": " + std::strerror(errno);
            return false;
        }
        segment.nEntries = ReadEntries(segment.nFd, left, &segment.nBytes);
        if (segment.nEntries < 0) {
            close(segment.nFd);
            problem = "cannot cut the torn end of the journal " + segment.strPath;
            return false;
        }
        m_nNext = number + 1;
        if (segment.nEntries == 0)
            Drop(segment);
        else
            m_segments.push_back(segment);
    }
    return StartSegment(problem);
}

bool CRecorderJournal::StartSegment(std::string& problem) {
    SSegment segment{m_strPath + "." + std::to_string(m_nNext++), -1, 0, 0, false};
    segment.nFd =
        open(segment.strPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (segment.nFd < 0) {
        problem = "cannot open the journal " + segment.strPath + ": " + std::strerror(errno);
        return false;
    }
    m_segments.push_back(segment);
    return true;
}

void CRecorderJournal::Drop(SSegment& segment) {
    if (segment.bLockFile) { // the lock stays; its entries are all stored
        if (ftruncate(segment.nFd, 0) != 0)
            return;
    } else {
        close(segment.nFd);
        unlink(segment.strPath.c_str());
    }
    segment.nFd = -1;
}

bool CRecorderJournal::Append(const SJournalEntry& entry) {
    QByteArray record(static_cast<int>(kHeader), '\0');
    Put32(record.data(), static_cast<std::uint32_t>(entry.topic.size()));
    Put32(record.data() + 4, static_cast<std::uint32_t>(entry.payload.size()));
    record[8] = entry.bOversized ? 1 : 0;
    record += entry.topic;
    record += entry.payload;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_segments.back().nEntries >= kSegmentEntries ||
        m_segments.back().nBytes >= kSegmentBytes) {
        fdatasync(m_segments.back().nFd); // what Sync would no longer reach
        std::string problem;
        if (!StartSegment(problem))
            return false;
    }
    SSegment& segment = m_segments.back();
    const char* p = record.constData();
    std::size_t rest = static_cast<std::size_t>(record.size());
    while (rest > 0) {
        const ssize_t n = write(segment.nFd, p, rest);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        rest -= static_cast<std::size_t>(n);
    }
    ++segment.nEntries;
    segment.nBytes += record.size();
    return true;
}

void CRecorderJournal::Sync() {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fd = m_segments.back().nFd;
    }
    // Only this (the writer's) thread closes segments, so the descriptor stays valid here.
    fdatasync(fd);
}

void CRecorderJournal::Committed(std::int64_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nCommitted += count;
    while (!m_segments.empty() && m_nCommitted >= m_segments.front().nEntries) {
        SSegment& front = m_segments.front();
        if (m_segments.size() == 1) { // the one taking appends: emptied in place
            if (front.nEntries > 0 && ftruncate(front.nFd, 0) == 0) {
                front.nEntries = front.nBytes = 0;
                m_nCommitted = 0;
            }
            break;
        }
        m_nCommitted -= front.nEntries;
        Drop(front);
        m_segments.pop_front();
    }
}

std::int64_t CRecorderJournal::Appended() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::int64_t held = -m_nCommitted;
    for (const SSegment& segment : m_segments)
        held += segment.nEntries;
    return held;
}

std::size_t CRecorderJournal::SegmentCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_segments.size();
}
