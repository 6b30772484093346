#pragma once
// One inspection item of a product and the fixed table of the fifteen items.
#include <array>
#include <cstdint>

struct InspectionItem {
    bool IsCheck = false;
    double MinValue = 1.0;
    double MaxValue = 3.0;
    double OffsetValue = 0.0;
    double ScaleValue = 1.0;
};

// Items in table order; the value is the index into the product's item array.
enum class ItemId {
    HeadD,
    DianD,
    ZenYuanD,
    BiaoM1,
    BiaoM2,
    ZenTongX,
    ZenTongXnD,
    ZenTongXnS, // CCD1, "HdMs.ini"
    HeadHeight,
    HeadWidth, // CCD2, "WlyHd.ini"
    HeadXiaLen,
    TotalLen,
    YaWaiJin,
    YaPinZhi,
    WeiBuXinZhang, // CCD3, "WlyRr.ini"
};
constexpr int kItemCount = 15;

// Which keys an item stores in its file.
enum ItemKeys : std::uint8_t {
    kKeyIsCheck = 1,
    kKeyMin = 2,
    kKeyMax = 4,
    kKeyOffset = 8,
    kKeyScale = 16,
    kKeysAll = 31,
};

struct ItemDescription {
    ItemId id;
    int camera;             // 0 = CCD1, 1 = CCD2, 2 = CCD3
    const char* section;    // the item's identifier in its file
    const char* storedName; // as Results.db and the plant messages keep it (ShownItemName shows it)
    std::uint8_t keys;      // ItemKeys stored in the file
};

// The fifteen items in table order.
const std::array<ItemDescription, kItemCount>& ItemTable();
// The item file of a camera: "HdMs.ini", "WlyHd.ini", "WlyRr.ini".
const char* ItemFileName(int camera);
// Decimals a measured value of the item is shown with (results view, teach sheet): lengths in
// mm to the micrometre, counts whole, the rest (grey, percent, score) to a tenth.
int ItemValueDecimals(ItemId id);
