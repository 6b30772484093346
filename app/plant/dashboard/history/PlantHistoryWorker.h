#pragma once
// Runs the plant view's queries on a thread of its own with its own database connection, so
// the GUI never waits on the server. Each request is a call that returns at once; its answer
// comes back as a call of `apply` on the GUI thread, through `receiver` (nothing comes when
// the receiver is gone). A lost connection is made again at the next request.
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <string>

struct pg_conn;

class CPlantHistoryWorker : public QObject {
    Q_OBJECT
public:
    explicit CPlantHistoryWorker(std::string conninfo);
    ~CPlantHistoryWorker() override; // waits for the running query, then ends the thread

    // `query` runs on the worker's thread with a live connection and returns false with
    // `problem` on error; `done(ok, problem)` then runs on `receiver`'s thread.
    void Post(QObject* receiver, std::function<bool(pg_conn*, QString&)> query,
              std::function<void(bool, const QString&)> done);

private:
    bool Connection(QString& problem);

    const std::string m_strConninfo;
    QThread m_thread;
    QObject* m_pContext; // lives on m_thread
    pg_conn* m_pConn = nullptr;
};
