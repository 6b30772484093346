/*
 * Describes the inspection items in one fixed table and answers lookups by camera and by item.
 * CProductSettings walks the table to load, save and list items, so a row's camera, section and
 * key mask decide which file and which keys are touched.
 */
#include "InspectionItem.h"

const std::array<ItemDescription, kItemCount>& ItemTable() {
    // Rows follow the order of ItemId. A mask such as kKeyIsCheck | kKeyMin | kKeyMax is 1 + 2 + 4
    // = 7, which leaves offset and scale out of both loading and saving.
    static const std::array<ItemDescription, kItemCount> table{{
        {ItemId::HeadD, 0, "HeadD", "头径尺寸", kKeysAll},
        {ItemId::DianD, 0, "DianD", "电镀", kKeyIsCheck | kKeyMin | kKeyMax},
        {ItemId::ZenYuanD, 0, "ZenYuanD", "真圆度", kKeyIsCheck | kKeyMin | kKeyMax},
        {ItemId::BiaoM1, 0, "BiaoM1", "表面检查1", kKeyIsCheck},
        {ItemId::BiaoM2, 0, "BiaoM2", "表面检查2", kKeyIsCheck},
        {ItemId::ZenTongX, 0, "ZenTongX", "针孔同心", kKeyIsCheck | kKeyMax},
        {ItemId::ZenTongXnD, 0, "ZenTongXnD", "断针", kKeyIsCheck | kKeyMax},
        {ItemId::ZenTongXnS, 0, "ZenTongXnS", "塞孔", kKeyIsCheck | kKeyMax},
        {ItemId::HeadHeight, 1, "HeadHeight", "头高", kKeysAll},
        {ItemId::HeadWidth, 1, "HeadWidth", "头宽", kKeysAll},
        {ItemId::HeadXiaLen, 2, "HeadXiaLen", "头下长", kKeysAll},
        {ItemId::TotalLen, 2, "TotalLen", "总长", kKeysAll},
        {ItemId::YaWaiJin, 2, "YaWaiJin", "牙外径", kKeysAll},
        {ItemId::YaPinZhi, 2, "YaPinZhi", "牙品质", kKeyIsCheck | kKeyMin},
        {ItemId::WeiBuXinZhang, 2, "WeiBuXinZhang", "尾部形状", kKeyIsCheck | kKeyMin | kKeyMax},
    }};
    return table;
}

const char* ItemFileName(int camera) {
    static const char* const names[] = {"HdMs.ini", "WlyHd.ini", "WlyRr.ini"};
    // Out of range gives an empty string, not null, so the result can still be appended to a path.
    return camera >= 0 && camera < 3 ? names[camera] : "";
}

int ItemValueDecimals(ItemId id) {
    switch (id) {
    case ItemId::HeadD:
    case ItemId::ZenYuanD:
    case ItemId::ZenTongX:
    case ItemId::HeadHeight:
    case ItemId::HeadWidth:
    case ItemId::HeadXiaLen:
    case ItemId::TotalLen:
    case ItemId::YaWaiJin:
    case ItemId::WeiBuXinZhang:
        return 3;
    case ItemId::BiaoM1:
    case ItemId::BiaoM2:
        return 0;
    // DianD, ZenTongXnD, ZenTongXnS and YaPinZhi end here, as would a newly added item without a
    // case of its own.
    default:
        return 1;
    }
}
