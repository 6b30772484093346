#pragma once
// A page of the teach sheet. The sheet calls the page's operations the way a property sheet
// does: OnInitDialog once after all pages exist, OnApply on every page when "应用" or "确定"
// is pressed, OnCancel on every page for "取消". GUI thread only.
#include <QWidget>

#include <string>

class CProductSettings;
class CTchSheet;
class CTeachViews;

class CTchPage : public QWidget {
    Q_OBJECT
public:
    // settings and views must outlive the page.
    CTchPage(CProductSettings* settings, CTeachViews* views, const QString& title);

    const QString& Title() const { return m_strTitle; }
    void SetSheet(CTchSheet* sheet) { m_pSheet = sheet; }

    virtual void OnInitDialog() {}
    // The framework's apply: calls OnOK. Pages take their controls over first, and only while
    // they are the page showing.
    virtual bool OnApply();
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // The sheet closes (after "确定", "取消" or by its close box): what the page shows on the
    // views for adjusting goes.
    virtual void OnSheetClosed() {}

protected:
    // True while this page is the sheet's showing page.
    bool IsActivePage() const;
    // Enables the sheet's "应用" and "确定".
    void EnableApplyOk();
    // Tells the sheet that OK or Cancel reached this page (WM_TEACH_PAGE_DONE).
    void SendPageDone();
    // A file this page's apply could not write; the sheet says so and stays open.
    void ReportSaveFailure(const std::string& path);

    CProductSettings* m_pSettings;
    CTeachViews* m_pViews;
    CTchSheet* m_pSheet = nullptr;

private:
    QString m_strTitle;
};
