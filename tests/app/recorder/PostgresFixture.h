#pragma once
// A PostgreSQL server of the test run's own: initdb into a temporary folder owned by the
// "postgres" user (the server refuses to run as root), the server on 127.0.0.1 at a free port
// with its socket in that folder, started and ended by its pid. Each test takes a fresh
// database of it.
#include <string>
#include <sys/types.h>

class CTestPostgres {
public:
    CTestPostgres();
    ~CTestPostgres(); // ends the server, removes the folder
    bool Start();     // true once it accepts connections (initdb on the first start)
    void Stop();      // a fast shutdown (SIGINT), then waits
    int Port() const { return m_nPort; }
    // A libpq connection string for `database`.
    std::string Conninfo(const std::string& database = "postgres") const;
    // Creates an empty database; false on error.
    bool CreateDatabase(const std::string& name);
    const std::string& Problem() const { return m_strProblem; }

private:
    std::string m_strFolder;
    int m_nPort = 0;
    pid_t m_pid = -1;
    bool m_bInitialised = false;
    std::string m_strProblem;
};

// Runs one query with psql-free libpq and returns the first column of each row joined by
// '\n' (empty on error, with the error in `problem` when given).
std::string QueryText(const std::string& conninfo, const std::string& sql,
                      std::string* problem = nullptr);
