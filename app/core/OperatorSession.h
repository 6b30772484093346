#pragma once
// Who is logged in at the station: the one place the inspection, the part log (through the
// parts and teach saves) and the plant link learn the operator from. GUI thread only.
#include <QObject>
#include <QString>

class COperatorSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `name` logs in (an empty name logs out); Changed follows when the name changes.
    void LogIn(const QString& name);
    void LogOut() { LogIn(QString()); }
    bool IsLoggedIn() const { return !m_strName.isEmpty(); }
    // The logged-in operator, empty while nobody is.
    const QString& Name() const { return m_strName; }

signals:
    // Someone logged in (the name) or out (empty).
    void Changed(const QString& name);

private:
    QString m_strName;
};
