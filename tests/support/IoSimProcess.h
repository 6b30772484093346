#pragma once
// The remote I/O module of a test: torvane-io-sim on 127.0.0.1, a child process the test owns
// (ended by its pid). The coil words it reports are collected as they come; reading them
// delivers the calling thread's events, so a wait on them keeps the test's GUI thread running.
#include "MessagePump.h"

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#ifndef TORVANE_IO_SIM
#error "TORVANE_IO_SIM names the simulator's executable"
#endif

class CIoSimProcess {
public:
    ~CIoSimProcess() { Kill9(); }

    // Starts the module on `port` (0: a free one); true once it listens.
    bool Start(int port = 0) {
        m_lines.clear();
        m_nNext = 0;
        m_process.setProgram(TORVANE_IO_SIM);
        m_process.setArguments({"--host", "127.0.0.1", "--port", QString::number(port)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        if (!WaitForLine([](const std::string& line) { return line.rfind("listening ", 0) == 0; }))
            return false;
        m_nPort = std::stoi(m_lines.front().substr(m_lines.front().rfind(':') + 1));
        return true;
    }
    // kill -9, as a module that loses power.
    void Kill9() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    // One command line ("input 3 1", "mute 1").
    void Send(const std::string& command) {
        m_process.write((command + "\n").c_str());
        m_process.waitForBytesWritten(1000);
    }

    int Port() const { return m_nPort; }
    // Every line so far.
    const std::vector<std::string>& Lines() {
        Read();
        return m_lines;
    }
    // The coil words reported so far, in order.
    std::vector<unsigned> CoilWords() {
        std::vector<unsigned> words;
        for (const std::string& line : Lines())
            if (line.rfind("coils ", 0) == 0)
                words.push_back(std::stoul(line.substr(6), nullptr, 16));
        return words;
    }
    // Waits up to 10 s (delivering events) for a line that `match` accepts, after the line the
    // last wait found.
    template <typename F> bool WaitForLine(F match) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            Read();
            for (; m_nNext < m_lines.size(); ++m_nNext)
                if (match(m_lines[m_nNext])) {
                    ++m_nNext;
                    return true;
                }
            m_process.waitForReadyRead(2);
            WaitWithPump(1);
        }
        return false;
    }
    bool WaitForCoils(unsigned word) {
        const std::string text = "coils 0x" + Hex4(word);
        return WaitForLine([&](const std::string& line) { return line == text; });
    }

private:
    static std::string Hex4(unsigned word) {
        char text[8];
        std::snprintf(text, sizeof(text), "%04X", word);
        return text;
    }
    void Read() {
        m_pending += m_process.readAllStandardOutput().toStdString();
        for (auto end = m_pending.find('\n'); end != std::string::npos;
             end = m_pending.find('\n')) {
            m_lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }

    QProcess m_process;
    std::string m_pending;
    std::vector<std::string> m_lines;
    std::size_t m_nNext = 0; // the first line the next wait looks at
    int m_nPort = 0;
};
