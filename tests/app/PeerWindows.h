#pragma once
// Window-title endpoints of "other programs" for tests: served by a thread of their own, so the
// code under test can send to them and wait for the answer.
#include "WindowEndpoint.h"
#include "WindowMessage.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Endpoints titled `title` served by a thread of their own, as other programs' windows are.
// Each closes its endpoint `lingerMs` after it was asked to close.
class PeerWindows {
public:
    // The last message of any kind: its number and second parameter.
    std::atomic<unsigned> m_nLastMessage{0};
    std::atomic<long> m_nLastLParam{-1};

    PeerWindows(const std::string& title, std::vector<int> lingerMs) {
        m_pThread = QThread::create([this, title, lingerMs] {
            QEventLoop loop;
            std::vector<std::unique_ptr<CWindowEndpoint>> endpoints;
            for (int linger : lingerMs) {
                auto endpoint = std::make_unique<CWindowEndpoint>();
                CWindowEndpoint* raw = endpoint.get();
                QObject::connect(raw, &CWindowEndpoint::messageReceived, raw,
                                 [this, raw, linger](unsigned message, long, long lParam) {
                                     m_nLastMessage = message;
                                     m_nLastLParam = lParam;
                                     if (message != kWmClose)
                                         return;
                                     ++m_nCloses;
                                     QTimer::singleShot(linger, raw, [raw] { raw->Close(); });
                                 });
                m_nListening += raw->Listen(title) ? 1 : 0;
                endpoints.push_back(std::move(endpoint));
            }
            m_bReady = true;
            while (!m_bStop)
                loop.processEvents(QEventLoop::AllEvents, 20);
        });
        m_pThread->start();
        while (!m_bReady)
            QThread::msleep(5);
    }
    ~PeerWindows() {
        m_bStop = true;
        m_pThread->wait();
        delete m_pThread;
    }
    std::atomic<int> m_nCloses{0};
    std::atomic<int> m_nListening{0};

private:
    QThread* m_pThread;
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bStop{false};
};
