#include "LoginDlg.h"

#include "Diagnostics.h"
#include "UserDatabase.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CLoginDlg::CLoginDlg(CUserDatabase& database, const QString& lastName, QWidget* parent)
    : QDialog(parent), m_database(database) {
    setObjectName("Login");
    setProperty("dialogId", 102);
    setWindowTitle(tr("Log In"));

    m_pName = new QLineEdit(lastName);
    m_pName->setObjectName("Name");
    m_pName->setProperty("controlId", 1013);
    m_pPassword = new QLineEdit;
    m_pPassword->setObjectName("Password");
    m_pPassword->setProperty("controlId", 1006);
    m_pPassword->setEchoMode(QLineEdit::Password);

    auto* ok = new QPushButton(tr("OK"));
    auto* cancel = new QPushButton(tr("Cancel"));
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CLoginDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(tr("User name:"), m_pName);
    fields->addRow(tr("Password:"), m_pPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // With the name filled in already, what is typed at once is the password.
    (lastName.isEmpty() ? m_pName : m_pPassword)->setFocus();
}

void CLoginDlg::OnOK() {
    // The texts go to the query exactly as typed: no trimming, no case change.
    switch (m_database.CheckLogin(m_pName->text(), m_pPassword->text())) {
    case CUserDatabase::ELogin::Ok:
        accept();
        return;
    case CUserDatabase::ELogin::NoSuchUser:
        Say(tr("No such user!"));
        return;
    case CUserDatabase::ELogin::WrongPassword:
        Say(tr("Wrong password!"));
        m_pPassword->clear();
        // The message box took the window's activation; without a window manager to hand it
        // back, the typed password would go nowhere.
        activateWindow();
        m_pPassword->setFocus();
        return;
    case CUserDatabase::ELogin::InUse:
        // Another program is writing the table: a moment later the login works.
        Report("login not possible now: %s\n", qPrintable(m_database.LastError()));
        Say(tr("The operators' database is in use by another program. Please try again."));
        return;
    case CUserDatabase::ELogin::NotConnected:
        Report("login not possible: %s\n", qPrintable(m_database.LastError()));
        Say(tr("Cannot connect to the database!"));
        reject();
        return;
    }
}

void CLoginDlg::Say(const QString& text) {
    m_strLastMessage = text;
    ShowMessage(text);
}

void CLoginDlg::ShowMessage(const QString& text) {
    QMessageBox::warning(this, QString(), text);
}

bool AskLogout(QWidget* parent) {
    return QMessageBox::question(parent, QString(), CLoginDlg::tr("Log out?"),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}
