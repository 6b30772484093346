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

TEST_F(LoginDlgTest, OpensWithAdminAndAnEmptyHiddenPassword) {
    CQuietLoginDlg dialog(m_database);
    EXPECT_EQ(dialog.windowTitle(), QString("用户登录"));
    EXPECT_EQ(dialog.m_pName->text(), QString("admin"));
    EXPECT_TRUE(dialog.m_pPassword->text().isEmpty());
    EXPECT_EQ(dialog.m_pPassword->echoMode(), QLineEdit::Password);
    // The name is filled in: what is typed at once must land in the password field.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.focusWidget(), dialog.m_pPassword);
}

TEST_F(LoginDlgTest, MissSaysNoSuchUserAndStaysOpenThenAHitAccepts) {
    CQuietLoginDlg dialog(m_database);
    dialog.show();
    dialog.m_pPassword->setText("wrong");
    Press(dialog, "OK");
    EXPECT_EQ(dialog.m_strLastMessage, QString("无此用户!"));
    EXPECT_EQ(dialog.m_nShown, 1);
    EXPECT_TRUE(dialog.isVisible());

    dialog.m_pPassword->setText("pw");
    Press(dialog, "OK");
    EXPECT_EQ(dialog.m_nShown, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginDlgTest, WithoutConnectionSaysSoAndRejects) {
    CUserDatabase unconnected;
    CQuietLoginDlg dialog(unconnected);
    dialog.show();
    dialog.m_pPassword->setText("pw");
    Press(dialog, "OK");
    EXPECT_EQ(dialog.m_strLastMessage, QString("无法连接到数据库!"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoginDlgTest, CancelRejectsWithoutAMessage) {
    CQuietLoginDlg dialog(m_database);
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
    EXPECT_EQ(shown, QString("无此用户!"));
    EXPECT_TRUE(dialog.isVisible());
}

// A login while another program writes the table: said as such, the dialog stays for another
// try, and once the lock is gone the same login goes through.
TEST_F(LoginDlgTest, LockedDatabaseSaysItIsInUseAndStaysOpen) {
    CQuietLoginDlg dialog(m_database);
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
    EXPECT_EQ(shown, QString("确定要注销吗?"));
    AnswerNextBox(shown, QMessageBox::Cancel);
    EXPECT_FALSE(AskLogout(nullptr));
}
} // namespace
