/*
 * Runs a throwaway database cluster as child processes. The constructor prepares a folder and a
 * port, Start runs initdb once and then launches the server, and Stop ends it by the stored pid.
 * Folder and port outlive Stop, so a later Start serves the same data at the same address. Failed
 * steps leave their text in one shared problem string. QueryText stands apart and opens a
 * connection for each call.
 */
#include "PostgresFixture.h"

#include "FreePort.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const char* const kBin = "/usr/lib/postgresql/15/bin/";

// Runs `argv` as the postgres user when we are root; returns the child's pid.
pid_t SpawnAsServerUser(const std::vector<std::string>& argv, const std::string& log) {
    // Looked up before the fork; without root it stays null and the child keeps its user.
    const passwd* pw = getuid() == 0 ? getpwnam("postgres") : nullptr;
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, since after setuid the child may no longer change it. _exit ends
        // the child without running the parent's exit handlers.
        if (pw && (setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0))
            _exit(126);
        if (!freopen(log.c_str(), "a", stdout) || !freopen(log.c_str(), "a", stderr))
            _exit(125);
        setenv("LC_ALL", "C", 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}
} // namespace

CTestPostgres::CTestPostgres() {
    char tmpl[] = "/tmp/torvane-pg-XXXXXX";
    m_strFolder = mkdtemp(tmpl) ? tmpl : "";
    if (getuid() == 0)
        if (const passwd* pw = getpwnam("postgres"))
            if (chown(m_strFolder.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                m_strProblem = "cannot hand the folder to postgres";
    m_nPort = FreeTcpPort();
}

CTestPostgres::~CTestPostgres() {
    // The server must be down before its files go; the error code keeps a failed removal from
    // throwing here.
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
}

std::string CTestPostgres::Conninfo(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(m_nPort) + " dbname=" + database +
           " user=torvane connect_timeout=5";
}

bool CTestPostgres::Start() {
    const std::string data = m_strFolder + "/data", log = m_strFolder + "/server.log";
    if (!m_bInitialised) {
        const pid_t init = SpawnAsServerUser({std::string(kBin) + "initdb", "-D", data, "-U",
                                              "torvane", "-A", "trust", "--no-sync", "-E", "UTF8"},
                                             m_strFolder + "/initdb.log");
        int status = 0;
        waitpid(init, &status, 0);
        // A child killed by a signal has no exit code, hence two tests; 125 to 127 from the spawn
        // also land here.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            m_strProblem = "initdb failed (see " + m_strFolder + "/initdb.log)";
            return false;
        }
        m_bInitialised = true;
    }
    m_pid = SpawnAsServerUser({std::string(kBin) + "postgres", "-D", data, "-p",
                               std::to_string(m_nPort), "-k", m_strFolder, "-c",
                               "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                               "synchronous_commit=off", "-c", "max_connections=50"},
                              log);
    // 300 tries 50 ms apart, about 15 s plus the pings. On failure m_pid stays set, so Stop still
    // ends the child.
    for (int i = 0; i < 300; ++i) {
        if (PQping(Conninfo().c_str()) == PQPING_OK)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_strProblem = "the server did not start (see " + log + ")";
    return false;
}

void CTestPostgres::Stop() {
    // -1 must not reach kill, which would take it as every process the user may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGINT);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool CTestPostgres::CreateDatabase(const std::string& name) {
    std::string problem;
    // The name goes in unquoted, so it must be a plain identifier.
    QueryText(Conninfo(), "CREATE DATABASE " + name, &problem);
    return problem.empty();
}

// Writes problem only on failure, so callers pass it in empty; a query without rows also returns
// an empty string.
std::string QueryText(const std::string& conninfo, const std::string& sql, std::string* problem) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    std::string out;
    if (PQstatus(c) != CONNECTION_OK) {
        if (problem)
            *problem = PQerrorMessage(c);
        PQfinish(c);
        return out;
    }
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i)
            out += (i ? "\n" : "") + std::string(PQgetvalue(r, i, 0));
    } else if (PQresultStatus(r) != PGRES_COMMAND_OK && problem) {
        *problem = PQerrorMessage(c);
    }
    PQclear(r);
    PQfinish(c);
    return out;
}
