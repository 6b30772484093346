/*
 * Passes queries to an object living on a separate thread, whose event loop runs them one by one,
 * and posts each outcome to the receiver.
 */
#include "PlantHistoryWorker.h"

#include <QPointer>

#include <libpq-fe.h>

CPlantHistoryWorker::CPlantHistoryWorker(std::string conninfo)
    : m_strConninfo(std::move(conninfo)), m_pContext(new QObject) {
    m_pContext->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_pContext, &QObject::deleteLater);
    m_thread.start();
}

CPlantHistoryWorker::~CPlantHistoryWorker() {
    m_thread.quit();
    m_thread.wait();
    // Closed after the wait, because two threads must not use one libpq connection at once.
    if (m_pConn)
        PQfinish(m_pConn);
}

bool CPlantHistoryWorker::Connection(QString& problem) {
    // PQstatus() does not ask the server: a query that meets a dropped connection fails, and the
    // next request reconnects.
    if (m_pConn && PQstatus(m_pConn) == CONNECTION_OK)
        return true;
    if (m_pConn)
        PQfinish(m_pConn);
    m_pConn = PQconnectdb(m_strConninfo.c_str());
    if (PQstatus(m_pConn) != CONNECTION_OK) {
        problem = QString::fromUtf8(PQerrorMessage(m_pConn)).trimmed();
        PQfinish(m_pConn);
        m_pConn = nullptr;
        return false;
    }
    // The queries cut hours with date_trunc, which follows the session's time zone, so each new
    // connection needs this.
    PQclear(PQexec(m_pConn, "SET TIME ZONE 'UTC'"));
    return true;
}

void CPlantHistoryWorker::Post(QObject* receiver, std::function<bool(pg_conn*, QString&)> query,
                               std::function<void(bool, const QString&)> done) {
    QPointer<QObject> target(receiver);
    QMetaObject::invokeMethod(m_pContext, [this, target, query, done] {
        QString problem;
        // Without a connection the query is skipped, but `done` still gets the failure.
        const bool ok = Connection(problem) && query(m_pConn, problem);
        if (target)
            QMetaObject::invokeMethod(target.data(), [done, ok, problem] { done(ok, problem); });
    });
}
