#include "LoginDlg.h"
#include "UsersFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {
// The dialog with its message boxes replaced by a count, so no modal box waits for a click.
class CQuietLoginDlg : public CLoginDlg {
public:
    using CLoginDlg::CLoginDlg;
    int m_nShown = 0;

protected:
    void ShowMessage(const QString&) override { ++m_nShown; }
};

// Once the next modal message box is up, records its text and presses `button` on it.
void AnswerNextBox(QString& text, QMessageBox::StandardButton button) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &text, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        text = box->text();
        box->button(button)->click();
    });
    poll->start(10);
}

class LoginDlgTest : public CUsersFixture {
protected:
    void SetUp() override {
        CUsersFixture::SetUp();
        {
            CUserDatabase maker;
            ASSERT_TRUE(maker.CreateIfMissing());
            ASSERT_TRUE(maker.AddUser("admin", "pw"));
        }
        ASSERT_TRUE(m_database.ConnectDatabase());
    }
    void Press(QDialog& dialog, const char* button) {
        dialog.findChild<QPushButton*>(button)->click();
    }
    CUserDatabase m_database;
};

TEST_F(LoginDlgTest, OpensWithTheLastOperatorAndAnEmptyHiddenPassword) {
    CQuietLoginDlg dialog(m_database, "admin");
    EXPECT_EQ(dialog.windowTitle(), QString("Log In"));
    EXPECT_EQ(dialog.m_pName->text(), QString("admin"));
    EXPECT_TRUE(dialog.m_pPassword->text().isEmpty());
    EXPECT_EQ(dialog.m_pPassword->echoMode(), QLineEdit::Password);
    // The name is filled in: what is typed at once must land in the password field.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.m_pPassword);
}

// Nobody has logged in yet: no name is offered (not even one no operator has), and typing
// starts in the name field.
TEST_F(LoginDlgTest, OpensWithAnEmptyNameWhenNobodyLoggedInBefore) {
    CQuietLoginDlg dialog(m_database);
    EXPECT_TRUE(dialog.m_pName->text().isEmpty());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.m_pName);
}

// What a miss says: a known name with another password is a wrong password, not an unknown
// user; names are exact. Each miss leaves the window open for another try.
TEST_F(LoginDlgTest, MissSaysWrongPasswordForAKnownNameAndNoSuchUserOtherwise) {
    struct Case {
        const char* name;
        const char* password;
        const char* said;
    };
    const Case cases[] = {
        {"admin", "wrong", "Wrong password!"}, {"admin", "", "Wrong password!"},
        {"nobody", "pw", "No such user!"},     {"Admin", "pw", "No such user!"},
        {"", "pw", "No such user!"},
    };
    CQuietLoginDlg dialog(m_database, "admin");
    dialog.show();
    for (const Case& c : cases) {
        dialog.m_strLastMessage.clear();
        dialog.m_pName->setText(c.name);
        dialog.m_pPassword->setText(c.password);
        Press(dialog, "OK");
        EXPECT_EQ(dialog.m_strLastMessage, QString(c.said)) << c.name << "/" << c.password;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
    }
    EXPECT_EQ(dialog.m_nShown, 5);

    dialog.m_pName->setText("admin");
    dialog.m_pPassword->setText("pw");
    Press(dialog, "OK");
    EXPECT_EQ(dialog.m_nShown, 5);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginDlgTest, WithoutConnectionSaysSoAndRejects) {
    CUserDatabase unconnected;
    CQuietLoginDlg dialog(unconnected);
    dialog.show();
    dialog.m_pPassword->setText("pw");
    Press(dialog, "OK");
    EXPECT_EQ(dialog.m_strLastMessage, QString("Cannot connect to the database!"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoginDlgTest, CancelRejectsWithoutAMessage) {
    CQuietLoginDlg dialog(m_database, "admin");
    dialog.show();
    dialog.m_pPassword->setText("pw");
    Press(dialog, "Cancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.m_nShown, 0);
}

TEST_F(LoginDlgTest, MissShowsARealMessageBox) {
    CLoginDlg dialog(m_database);
    dialog.show();
    QString shown;
    AnswerNextBox(shown, QMessageBox::Ok);
    Press(dialog, "OK"); // returns once the box has been answered
    EXPECT_EQ(shown, QString("No such user!"));
    EXPECT_TRUE(dialog.isVisible());
}

// A login while another program writes the table: said as such, the dialog stays for another
// try, and once the lock is gone the same login goes through.
TEST_F(LoginDlgTest, LockedDatabaseSaysItIsInUseAndStaysOpen) {
    CQuietLoginDlg dialog(m_database, "admin");
    dialog.show();
    dialog.m_pPassword->setText("pw");
    WithRawDatabase([&](QSqlDatabase& db) {
        QSqlQuery lock(db);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(lock.exec("INSERT INTO \"User\" (U_Name) VALUES ('held')"));
        Press(dialog, "OK");
        ASSERT_TRUE(lock.exec("ROLLBACK"));
    });
    EXPECT_EQ(dialog.m_strLastMessage,
              QString("The operators' database is in use by another program. Please try again."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(m_database.LastError().contains("in use")) << m_database.LastError().toStdString();

    Press(dialog, "OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A station started while the tool writes the table still connects: it is a database.
TEST_F(LoginDlgTest, DatabaseLockedAtConnectIsStillConnected) {
    WithRawDatabase([&](QSqlDatabase& db) {
        QSqlQuery lock(db);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(lock.exec("INSERT INTO \"User\" (U_Name) VALUES ('held')"));
        CUserDatabase database;
        EXPECT_TRUE(database.ConnectDatabase()) << database.LastError().toStdString();
        EXPECT_EQ(database.CheckLogin("admin", "pw"), CUserDatabase::ELogin::InUse)
            << database.LastError().toStdString();
        ASSERT_TRUE(lock.exec("ROLLBACK"));
        EXPECT_EQ(database.CheckLogin("admin", "pw"), CUserDatabase::ELogin::Ok);
    });
}

TEST_F(LoginDlgTest, LogoutIsConfirmedOnlyByOk) {
    QString shown;
    AnswerNextBox(shown, QMessageBox::Ok);
    EXPECT_TRUE(AskLogout(nullptr));
    EXPECT_EQ(shown, QString("Log out?"));
    AnswerNextBox(shown, QMessageBox::Cancel);
    EXPECT_FALSE(AskLogout(nullptr));
}
} // namespace
