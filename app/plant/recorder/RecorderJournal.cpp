#include "RecorderJournal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
} // namespace

CRecorderJournal::~CRecorderJournal() {
    if (m_nFd >= 0)
        close(m_nFd);
}

bool CRecorderJournal::Open(const std::string& path, std::vector<SJournalEntry>& left,
                            std::string& problem) {
    m_nFd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_nFd < 0) {
        problem = "cannot open the journal " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(m_nFd, LOCK_EX | LOCK_NB) != 0) {
        problem =
            "the journal " + path + " is in use by another recorder (give each its own ClientId)";
        close(m_nFd);
        m_nFd = -1;
        return false;
    }
    QByteArray all;
    char buffer[65536];
    ssize_t n;
    lseek(m_nFd, 0, SEEK_SET);
    while ((n = read(m_nFd, buffer, sizeof(buffer))) > 0)
        all.append(buffer, static_cast<int>(n));
    std::size_t at = 0;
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
    }
    if (at != size && ftruncate(m_nFd, static_cast<off_t>(at)) != 0) {
        problem = "cannot cut the torn end of the journal " + path;
        return false;
    }
    m_nAppended = static_cast<std::int64_t>(left.size());
    return true;
}

bool CRecorderJournal::Append(const SJournalEntry& entry) {
    QByteArray record(static_cast<int>(kHeader), '\0');
    Put32(record.data(), static_cast<std::uint32_t>(entry.topic.size()));
    Put32(record.data() + 4, static_cast<std::uint32_t>(entry.payload.size()));
    record[8] = entry.bOversized ? 1 : 0;
    record += entry.topic;
    record += entry.payload;
    std::lock_guard<std::mutex> lock(m_mutex);
    const char* p = record.constData();
    std::size_t rest = static_cast<std::size_t>(record.size());
    while (rest > 0) {
        const ssize_t n = write(m_nFd, p, rest);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        rest -= static_cast<std::size_t>(n);
    }
    ++m_nAppended;
    return true;
}

void CRecorderJournal::Sync() {
    fdatasync(m_nFd);
}

void CRecorderJournal::Committed(std::int64_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nCommitted += count;
    if (m_nCommitted >= m_nAppended && ftruncate(m_nFd, 0) == 0) {
        m_nAppended = 0;
        m_nCommitted = 0;
    }
}

std::int64_t CRecorderJournal::Appended() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nAppended;
}
