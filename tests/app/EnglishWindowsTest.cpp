// The English build's windows read English: the results view with every item checked and a
// part whose head edge C0 missed, the camera settings, the teach sheet's four pages, the port
// test and the history window, every text they show (titles, labels, buttons, group and tab
// titles, table cells and headers, list entries, tool tips). Stored item names come from the
// product's settings and the part log, so this catches what the sources' literals cannot.
#include "StationFixture.h"

#include "AboutDlg.h"
#include "ClockText.h"
#include "CommandIds.h"
#include "InspectReasons.h"
#include "RstView.h"
#include "StationTranslations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include <tuple>

namespace {

// Every text `window` and its children show, each with where it was found.
QStringList ShownTexts(QWidget* window) {
    QStringList texts;
    const auto add = [&](const QWidget* w, const QString& text) {
        if (!text.isEmpty())
            texts << w->metaObject()->className() + QStringLiteral(" ") + w->objectName() +
                         QStringLiteral(": ") + text;
    };
    add(window, window->windowTitle());
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        add(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            add(w, group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            add(w, edit->text());
            add(w, edit->placeholderText());
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* h = table->horizontalHeaderItem(c))
                    add(w, h->text());
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c)) {
                        add(w, item->text());
                        add(w, item->toolTip());
                    }
        }
    }
    return texts;
}

// With TORVANE_WINDOWS_SCREENSHOTS naming a folder, `widget` is saved there as `name`.png.
void SaveScreenshot(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("TORVANE_WINDOWS_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}

QWidget* OpenWindow(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

// A started station with an operator logged in and every item checked, in the results layout.
class WindowsTextTest : public StationTest {
protected:
    CRstView* OpenResultsWithEveryItem() {
        Start();
        for (const ItemDescription& d : ItemTable())
            m_doc->Settings().Item(d.id).IsCheck = true;
        m_doc->Session().LogIn("admin");
        m_doc->OnCommand(ID_LAYOUT_RESULTS);
        QApplication::processEvents();
        auto* results = m_frame->findChild<CRstView*>("RstView");
        if (results)
            results->RebuildRows();
        return results;
    }
};

TEST_F(WindowsTextTest, EveryTextOfTheEnglishBuildsWindowsIsEnglish) {
    CRstView* results = OpenResultsWithEveryItem();
    ASSERT_NE(results, nullptr);
    SInspectedPart part;
    part.nTimeMs = 1000;
    part.strProduct = m_doc->Settings().m_strName;
    part.bCameraInspected[0] = true;
    part.items.push_back({1, "头径尺寸", 0, 0, false, false, 4.0, 5.0, EItemVerdict::kError,
                          reason::kHeadEdgeNotFound});
    emit m_doc->PartInspected(part);
    QApplication::processEvents();

    SaveScreenshot(results, "results_english");
    const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    QStringList shown = ShownTexts(results);
    EXPECT_TRUE(shown.filter(QRegularExpression(": Head diameter$")).size() == 1)
        << shown.join('\n').toStdString();
    EXPECT_FALSE(shown.filter(QRegularExpression(": C0$")).isEmpty()) // what to teach
        << shown.join('\n').toStdString();
    for (const auto& [id, name] :
         std::initializer_list<std::pair<int, const char*>>{{ID_CAMERA_SETUP, "CCameraSettingsDlg"},
                                                            {ID_TEACH, "CTchSheet"},
                                                            {ID_PORT_SETUP, "CPortDlg"},
                                                            {ID_HISTORY, "CHistoryWnd"}}) {
        m_doc->SetActiveView(m_frame->m_pView1);
        m_doc->OnCommand(id);
        QApplication::processEvents();
        QWidget* window = OpenWindow(name);
        ASSERT_NE(window, nullptr) << name;
        if (id == ID_TEACH)
            SaveScreenshot(window, "teach_english");
        shown << ShownTexts(window);
        window->close();
        QApplication::processEvents();
    }
    EXPECT_GT(shown.size(), 100);
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains(cjk)) << text.toStdString();
}

// The Chinese build shows what it showed before its source texts became English: the grids'
// headers and titles, the stored item names, the tool windows' titles, tabs and buttons.
TEST_F(WindowsTextTest, TheChineseBuildsWindowsShowTheirChineseTexts) {
    QObject owner;
    ASSERT_TRUE(InstallStationTranslations(0, &owner));
    EXPECT_EQ(FormatClockText(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))),
              QString::fromUtf8("日期/时间: 2024-03-07 09:05:01"));
    EXPECT_EQ(CAboutDlg().windowTitle(), QString::fromUtf8("关于 Torvane"));
    CRstView* results = OpenResultsWithEveryItem();
    ASSERT_NE(results, nullptr);
    const auto row = [](QTableWidget* grid, int r, int from, int to) {
        QStringList texts;
        for (int c = from; c <= to; ++c)
            texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return texts.join('|').toStdString();
    };
    EXPECT_EQ(row(results->StatGrid(), 0, 0, 6), "项目|检测时间|总数|合格|失败|良率|超时");
    QTableWidget* grid = results->ResultGrid();
    EXPECT_EQ(row(grid, 0, 0, 6), "项目|最小值|检测成绩|最大值|过小失败|过大失败|错误");
    QStringList names, titles;
    for (int r = 1; r < grid->rowCount(); ++r) {
        const QString text = grid->item(r, 0) ? grid->item(r, 0)->text() : QString();
        if (!text.isEmpty())
            names << text;
        else if (grid->item(r, 1) && !grid->item(r, 1)->text().startsWith("CCD"))
            titles << grid->item(r, 1)->text();
    }
    EXPECT_EQ(names.join('|').toStdString(),
              "头径尺寸|电镀|真圆度|表面检查1|针孔同心|断针|塞孔|头高|头宽|头下长|总长|牙外径|"
              "牙品质|尾部形状");
    EXPECT_EQ(titles.join('|').toStdString(), "螺帽头部|外螺牙(头部)|外螺牙(尾部)");

    m_doc->SetActiveView(m_frame->m_pView1);
    m_doc->OnCommand(ID_TEACH);
    QApplication::processEvents();
    QWidget* sheet = OpenWindow("CTchSheet");
    ASSERT_NE(sheet, nullptr);
    SaveScreenshot(results, "results_chinese");
    SaveScreenshot(sheet, "teach_chinese");
    EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("教导"));
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QStringList tabTexts;
    for (int i = 0; i < tabs->count(); ++i)
        tabTexts << tabs->tabText(i);
    EXPECT_EQ(
        tabTexts.join('|').toStdString(),
        "头部检测设定(顶端) CCD1|外螺牙检测设定(头部) CCD2|外螺牙检测设定(尾部) CCD3|其它设定");
    QStringList buttons;
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
        buttons << b->text();
    for (const char* b : {"确定", "取消", "应用", "测试", "校正", "搜索测试", "头径尺寸", "内孔径"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(b))) << b;
    sheet->close();
    QApplication::processEvents();
    for (const auto& [id, name, title] :
         std::initializer_list<std::tuple<int, const char*, const char*>>{
             {ID_CAMERA_SETUP, "CCameraSettingsDlg", "像机设置"},
             {ID_PORT_SETUP, "CPortDlg", "端口设置"}}) {
        m_doc->OnCommand(id);
        QApplication::processEvents();
        QWidget* window = OpenWindow(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(title));
        window->close();
        QApplication::processEvents();
    }
}

} // namespace
