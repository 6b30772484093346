// torvane-users: maintains the operators' table of the application folder this program lies
// in (Database/Ovasco.db, made with the User table when missing, mode 0600).
//
//   torvane-users add NAME      new operator; refuses a name that exists
//   torvane-users passwd NAME   new password for an existing operator
//   torvane-users remove NAME   removes the operator
//   torvane-users list          the operators' names, one a line
//
// Passwords are read twice without echo from a terminal, or as one line from standard input
// otherwise (at most 4096 bytes, no NUL); they are stored only as hashes and never printed.
// Names with control characters, and names starting with = + - @ (a spreadsheet would run
// them as a formula in the parts' CSV export), are refused, and `list` shows such characters of
// names stored by other programs as \xNN. Every run makes a database file of ours that others may
// read private (0600) and keeps user names unique (removing older duplicate entries of a
// table made before, keeping the newest); both are said on standard error. A database that
// another program holds locked is reported as in use within a fraction of a second. Exit status 0
// on success, 1 on a refusal or failure, 2 on wrong usage; reasons go to standard error.
#include "Diagnostics.h"
#include "PasswordInput.h"
#include "UserDatabase.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage() {
    Report("usage: torvane-users add NAME | passwd NAME | remove NAME | list\n");
    return kExitUsage;
}

int Failed(const QString& reason) {
    Report("%s\n", qPrintable(reason));
    return kExitFailed;
}

int Run(const QString& command, const QString& name) {
    CUserDatabase database;
    const bool connected = database.CreateIfMissing();
    for (const QString& notice : database.Notices())
        Report("%s\n", qPrintable(notice));
    if (!connected)
        return Failed(database.LastError());

    if (command == QLatin1String("list")) {
        const QStringList names = database.ListUsers();
        if (!database.LastError().isEmpty())
            return Failed(database.LastError());
        // Control characters of names stored by other programs are shown, not obeyed.
        for (const QString& user : names)
            std::printf("%s\n", CUserDatabase::PrintableName(user).toLocal8Bit().constData());
        return 0;
    }
    if (command == QLatin1String("remove"))
        return database.RemoveUser(name) ? 0 : Failed(database.LastError());

    // add and passwd: check the name before asking for a password.
    const bool exists = database.ListUsers().contains(name);
    if (!database.LastError().isEmpty())
        return Failed(database.LastError());
    if (command == QLatin1String("add") && exists)
        return Failed(QStringLiteral("user %1 already exists").arg(name));
    if (command == QLatin1String("add") && !CUserDatabase::IsValidName(name))
        return Failed(QStringLiteral("the user name %1 holds control characters")
                          .arg(CUserDatabase::PrintableName(name)));
    // The name lands in the parts' CSV export, where a spreadsheet would run it as a formula.
    if (command == QLatin1String("add") && QStringLiteral("=+-@").contains(name.front()))
        return Failed(QStringLiteral("the user name %1 starts with =, +, - or @: a spreadsheet "
                                     "would read it as a formula")
                          .arg(name));
    if (command == QLatin1String("passwd") && !exists)
        return Failed(QStringLiteral("no user %1").arg(name));
    QString password;
    QString error;
    if (!ReadNewPassword(password, error))
        return Failed(error);
    const bool done = command == QLatin1String("add") ? database.AddUser(name, password)
                                                      : database.SetPassword(name, password);
    return done ? 0 : Failed(database.LastError());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return Usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == QLatin1String("list"))
        return argc == 2 ? Run(command, QString()) : Usage();
    if (command != QLatin1String("add") && command != QLatin1String("passwd") &&
        command != QLatin1String("remove"))
        return Usage();
    if (argc != 3)
        return Usage();
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (name.isEmpty())
        return Failed(QStringLiteral("the user name is empty"));
    return Run(command, name);
}
