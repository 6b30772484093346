#pragma once
// GigE Vision test cameras: Aravis's fake camera (arv-fake-gv-camera-0.8) on the loopback
// interface of a network namespace that belongs to the test process alone, so tests running
// in parallel and the machine's own network never meet. The namespace is entered before main
// (FakeGigeCameras.cpp), when the process still has one thread; lo is brought up and gets
// 127.0.0.2/8 beside 127.0.0.1. Only these two addresses are ever used.
//
//   CFakeGigeCameras cameras;           // GTEST_SKIP when NamespaceError() is not empty
//   cameras.Start("GV01", "127.0.0.1"); // waits until it answers on the GVCP port
//   cameras.Stop("GV01");               // kills that process (by its pid) and reaps it
//
// Every process started here is ended by the destructor, by pid.
#include <map>
#include <string>
#include <sys/types.h>

class CFakeGigeCameras {
public:
    CFakeGigeCameras() = default;
    ~CFakeGigeCameras();
    CFakeGigeCameras(const CFakeGigeCameras&) = delete;
    CFakeGigeCameras& operator=(const CFakeGigeCameras&) = delete;

    // Why the test cannot have its own network (unshare refused, no `ip`); empty when it has.
    static const std::string& NamespaceError();

    // Starts a fake camera with serial `serial` listening on `address` and waits (at most
    // 5 s) until its control port is open. False when it cannot be started.
    bool Start(const std::string& serial, const std::string& address);
    // Starts GV01 on 127.0.0.1 and GV02 on 127.0.0.2.
    bool StartBoth();
    void Stop(const std::string& serial);

private:
    std::map<std::string, pid_t> m_pids;
    std::map<std::string, std::string> m_addresses;
};

#define SKIP_WITHOUT_OWN_NETWORK()                                                                 \
    do {                                                                                           \
        if (!CFakeGigeCameras::NamespaceError().empty()) {                                         \
            GTEST_SKIP() << "no network namespace of its own: "                                    \
                         << CFakeGigeCameras::NamespaceError();                                    \
        }                                                                                          \
    } while (false)
