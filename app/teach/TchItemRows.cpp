#include "TchItemRows.h"

#include <QtGlobal>

const std::vector<TchItemRow>& TchItemRows(int camera) {
    static const std::vector<TchItemRow> head = {
        {ItemId::HeadD, QT_TRANSLATE_NOOP("CTchItemPage", "Head diameter"), kColAll, false, false},
        {ItemId::DianD, QT_TRANSLATE_NOOP("CTchItemPage", "Plating"), kColMin | kColMax | kColScore,
         false, false},
        {ItemId::ZenYuanD, QT_TRANSLATE_NOOP("CTchItemPage", "Out of round"),
         kColMin | kColMax | kColScore, false, false},
        {ItemId::BiaoM1, QT_TRANSLATE_NOOP("CTchItemPage", "Surface check 1"), kColScore, false,
         false},
        {ItemId::BiaoM2, QT_TRANSLATE_NOOP("CTchItemPage", "Surface check 2"), kColScore, true,
         true},
        {ItemId::ZenTongX, QT_TRANSLATE_NOOP("CTchItemPage", "Recess centring"),
         kColMax | kColScore, false, false},
        {ItemId::ZenTongXnD, QT_TRANSLATE_NOOP("CTchItemPage", "Broken pin"), kColScore, true,
         false},
        {ItemId::ZenTongXnS, QT_TRANSLATE_NOOP("CTchItemPage", "Plugged recess"), kColScore, true,
         false},
    };
    static const std::vector<TchItemRow> side = {
        {ItemId::HeadHeight, QT_TRANSLATE_NOOP("CTchItemPage", "Head height"), kColAll, false,
         false},
        {ItemId::HeadWidth, QT_TRANSLATE_NOOP("CTchItemPage", "Head width"), kColAll, false, false},
    };
    static const std::vector<TchItemRow> tail = {
        {ItemId::HeadXiaLen, QT_TRANSLATE_NOOP("CTchItemPage", "Length under head"), kColAll, false,
         false},
        {ItemId::TotalLen, QT_TRANSLATE_NOOP("CTchItemPage", "Total length"), kColAll, false,
         false},
        {ItemId::YaWaiJin, QT_TRANSLATE_NOOP("CTchItemPage", "Thread diameter"), kColAll, false,
         false},
        {ItemId::YaPinZhi, QT_TRANSLATE_NOOP("CTchItemPage", "Thread quality"), kColMin | kColScore,
         false, false},
        {ItemId::WeiBuXinZhang, QT_TRANSLATE_NOOP("CTchItemPage", "Tail shape"),
         kColMin | kColMax | kColScore, false, false},
    };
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

const std::vector<const char*>& TchSpareRows() {
    static const std::vector<const char*> rows = {
        QT_TRANSLATE_NOOP("CTchItemPage", "Inner diameter"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Out of round"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Concentricity"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Concentricity"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Plugged recess"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Chamfer diameter"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Surface feature 1"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Feature 2"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Across flats"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Across corners"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Rim crack"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Side feature"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Marking"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Outer perimeter"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Inner perimeter"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Ring thickness"),
        QT_TRANSLATE_NOOP("CTchItemPage", "Turned marking"),
    };
    return rows;
}
