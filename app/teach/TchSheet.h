#pragma once
// The teach sheet "教导": the four teach pages as tabs with "确定", "取消" and "应用". Only the
// showing page takes its controls over; "确定" closes the sheet after applying and tells the
// operator that the changes are in force; "取消", Escape and the close box close it without
// taking anything over. Closing ends the editing of CCD2's and CCD3's rectangles on the views. When
// a file cannot be written the sheet says which, writes it to the log and stays open with the
// values.
//
// Modeless; the caller sets Qt::WA_DeleteOnClose and watches destroyed() (the document clears
// its teach flag then). GUI thread only. settings must outlive the sheet.
#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class CItemMeasurer;
class CProductSettings;
class CTchPage;
class CTeachViews;
class QPushButton;
class QTabWidget;

class CTchSheet : public QDialog {
    Q_OBJECT
public:
    enum Command { kIdOk = 1, kIdCancel = 2, kIdApply = 0x3021 };

    // The sheet with its four pages; takes the views over, and the measurer of the item pages'
    // "测试" and "校正" (null while inspection is off: those buttons do nothing).
    CTchSheet(CProductSettings* settings, std::unique_ptr<CTeachViews> views, QWidget* parent,
              std::unique_ptr<CItemMeasurer> measurer = nullptr);
    ~CTchSheet() override;

    // A sheet button: sets the pressed flags, then lets every page apply (or cancel).
    void OnCommand(int id);

    CTchPage* GetPage(int index) const { return m_pages.at(index); }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CTchPage* GetActivePage() const;
    void SetActivePage(int index);
    void EnableApplyOk();
    // A page could not write `path` during the running apply.
    void AddSaveFailure(const QString& path);
    // The files the last apply could not write (empty after a full save).
    const QStringList& SaveFailures() const { return m_failedFiles; }

    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* ApplyButton() const { return m_pApply; }

    bool m_bOkPressed = false;
    bool m_bCancelPressed = false;

public slots:
    void reject() override; // Escape: as "取消"

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void AddPage(CTchPage* page);
    void OnInitDialog();
    // Makes the sheet large enough to show every page whole where the screen has room.
    void FitPagesToScreen();
    void OnPageDone();

    std::unique_ptr<CTeachViews> m_pViews;
    std::unique_ptr<CItemMeasurer> m_pMeasurer;
    std::vector<CTchPage*> m_pages;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;
    int m_nButtonDepth = 0; // > 0 while the pages run a button's apply or cancel
    bool m_bClosePending = false;
    QStringList m_failedFiles;
    bool m_bClosed = false;
};
