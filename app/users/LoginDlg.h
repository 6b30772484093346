#pragma once
// The login dialog (dialog 102, "用户登录"): name and hidden password, checked against the
// operators' table on OK. Accepted only for a matching row; the caller then sets the logged-in
// flag. GUI thread.
//
// Messages to the operator go through ShowMessage, a modal warning box; the text is kept in
// m_strLastMessage first, so tests can override ShowMessage (no box) and read what was said.
#include <QDialog>
#include <QString>

class CUserDatabase;
class QLineEdit;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    // `database` is not owned and must outlive the dialog. The name field starts with
    // `lastName` (the operator who logged in last; empty: nobody yet).
    explicit CLoginDlg(CUserDatabase& database, const QString& lastName = QString(),
                       QWidget* parent = nullptr);

    QLineEdit* m_pName;     // control 1013, starts with the last operator's name
    QLineEdit* m_pPassword; // control 1006, characters hidden, starts empty
    QString m_strLastMessage;

    // "确定": a matching row accepts; an unknown name says "无此用户!", a known name with
    // another password "密码错误!", and both stay open for another try;
    // no usable connection says "无法连接到数据库!" and rejects (the connection is never reopened
    // while the station runs, so another try could not succeed).
    void OnOK();

protected:
    virtual void ShowMessage(const QString& text);

private:
    void Say(const QString& text);

    CUserDatabase& m_database;
};

// The logout question "确定要注销吗?" with OK and Cancel; true on OK. GUI thread.
bool AskLogout(QWidget* parent);
