/*
 * Holds the fixed tables that decide which items each teach page shows, in which order and with
 * which columns. A row's position here becomes its row number on the page, and its column bits
 * decide which edit boxes are made. The tables are built on first use and live until the program
 * ends, so the references returned stay valid. Names are only marked for translation and must be
 * translated when shown.
 */
#include "TchItemRows.h"

#include <QtGlobal>

const std::vector<TchItemRow>& TchItemRows(int camera) {
    // Column bits add up: minimum, maximum and score are 1 + 2 + 8 = 11. Rows with kColAll include
    // the scale bit and so also get a calibrate button. The two flags at the end are subItem, then
    // disabled; only the second surface row sets both.
    static const std::vector<TchItemRow> head = {
        {ItemId::HeadD, QT_TRANSLATE_NOOP("CTchItemPage", "头径尺寸"), kColAll, false, false},
        {ItemId::DianD, QT_TRANSLATE_NOOP("CTchItemPage", "电镀"), kColMin | kColMax | kColScore,
         false, false},
        {ItemId::ZenYuanD, QT_TRANSLATE_NOOP("CTchItemPage", "真圆度"),
         kColMin | kColMax | kColScore, false, false},
        {ItemId::BiaoM1, QT_TRANSLATE_NOOP("CTchItemPage", "表面检查1"), kColScore, false, false},
        {ItemId::BiaoM2, QT_TRANSLATE_NOOP("CTchItemPage", "表面检查2"), kColScore, true, true},
        {ItemId::ZenTongX, QT_TRANSLATE_NOOP("CTchItemPage", "针孔同心"), kColMax | kColScore,
         false, false},
        {ItemId::ZenTongXnD, QT_TRANSLATE_NOOP("CTchItemPage", "断针"), kColScore, true, false},
        {ItemId::ZenTongXnS, QT_TRANSLATE_NOOP("CTchItemPage", "塞孔"), kColScore, true, false},
    };
    static const std::vector<TchItemRow> side = {
        {ItemId::HeadHeight, QT_TRANSLATE_NOOP("CTchItemPage", "头高"), kColAll, false, false},
        {ItemId::HeadWidth, QT_TRANSLATE_NOOP("CTchItemPage", "头宽"), kColAll, false, false},
    };
    static const std::vector<TchItemRow> tail = {
        {ItemId::HeadXiaLen, QT_TRANSLATE_NOOP("CTchItemPage", "头下长"), kColAll, false, false},
        {ItemId::TotalLen, QT_TRANSLATE_NOOP("CTchItemPage", "总长"), kColAll, false, false},
        {ItemId::YaWaiJin, QT_TRANSLATE_NOOP("CTchItemPage", "牙外径"), kColAll, false, false},
        {ItemId::YaPinZhi, QT_TRANSLATE_NOOP("CTchItemPage", "牙品质"), kColMin | kColScore, false,
         false},
        {ItemId::WeiBuXinZhang, QT_TRANSLATE_NOOP("CTchItemPage", "尾部形状"),
         kColMin | kColMax | kColScore, false, false},
    };
    // Gives unknown camera numbers something to refer to, so callers can loop over the result
    // without a check.
    static const std::vector<TchItemRow> none;
    switch (camera) {
    case 0:
        return head;
    case 1:
        return side;
    case 2:
        return tail;
    default:
        return none;
    }
}

// Texts only, without an ItemId. Names repeat, within this list and against the real rows, so a
// name cannot serve as a key.
const std::vector<const char*>& TchSpareRows() {
    static const std::vector<const char*> rows = {
        QT_TRANSLATE_NOOP("CTchItemPage", "内孔径"),
        QT_TRANSLATE_NOOP("CTchItemPage", "真圆度"),
        QT_TRANSLATE_NOOP("CTchItemPage", "同心度"),
        QT_TRANSLATE_NOOP("CTchItemPage", "同心度"),
        QT_TRANSLATE_NOOP("CTchItemPage", "塞孔"),
        QT_TRANSLATE_NOOP("CTchItemPage", "倒角直径"),
        QT_TRANSLATE_NOOP("CTchItemPage", "表面特征1"),
        QT_TRANSLATE_NOOP("CTchItemPage", "特征2"),
        QT_TRANSLATE_NOOP("CTchItemPage", "对边"),
        QT_TRANSLATE_NOOP("CTchItemPage", "对角"),
        QT_TRANSLATE_NOOP("CTchItemPage", "外轮裂"),
        QT_TRANSLATE_NOOP("CTchItemPage", "侧面特征"),
        QT_TRANSLATE_NOOP("CTchItemPage", "印记"),
        QT_TRANSLATE_NOOP("CTchItemPage", "外周长"),
        QT_TRANSLATE_NOOP("CTchItemPage", "内周长"),
        QT_TRANSLATE_NOOP("CTchItemPage", "环厚"),
        QT_TRANSLATE_NOOP("CTchItemPage", "旋转印记"),
    };
    return rows;
}
