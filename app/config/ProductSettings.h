#pragma once
// The current product's settings: camera values ("BMP.ini"), image options and flips
// ("setup.ini"), head properties and the fifteen inspection items ("HdMs.ini", "WlyHd.ini",
// "WlyRr.ini"). Loaded once by the document; the windows that edit values call the saves.
// Call from the GUI thread only.
#include "HeadPatternValue.h"
#include "InspectionItem.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

constexpr int kCameraCount = 3;

class CProductSettings {
public:
    CProductSettings() = default;
    CProductSettings(const CProductSettings&) = delete;
    CProductSettings& operator=(const CProductSettings&) = delete;

    // Product keys and image options from "setup.ini", then "BMP.ini" and the three item files.
    void LoadAll();

    void LoadProductKeys();
    void LoadBmpIni();
    bool SaveBmpIni() const;
    void LoadImageOptions();
    bool SaveImageOptions() const;
    void LoadItemFile(int camera);
    bool SaveItemFile(int camera) const;
    // "setup.ini" names another product now: LoadAll, and no head pattern until the caller reads
    // the new product's (LoadHeadPattern of torvane_headpattern).
    void LoadOtherProduct();

    // "<app>/Prod/<name>/", created (every missing level) on each call.
    std::string GetProductFolder() const;
    // Stored names of the camera's checked items in table order ("表面检查2" never listed).
    std::vector<std::string> GetCheckedItemNames(int camera) const;

    InspectionItem& Item(ItemId id) { return m_items[static_cast<int>(id)]; }
    const InspectionItem& Item(ItemId id) const { return m_items[static_cast<int>(id)]; }

    // A product name from "setup.ini" that would leave the "Prod" folder; the default
    // product is used instead. Empty when the name was accepted.
    const std::optional<std::string>& RefusedProductName() const { return m_strRefusedName; }

    std::array<long, kCameraCount> m_nShutter{50, 50, 50};
    std::array<long, kCameraCount> m_nGain{150, 150, 150};
    std::string m_strName = "616405_001";
    std::string m_strNo = "20110623";
    int m_nSnapSizeType = 0;
    std::array<bool, kCameraCount> m_bIsQxUse{};
    std::array<bool, kCameraCount> m_bIsHrnFlip{};
    std::array<bool, kCameraCount> m_bIsVrtFlip{};
    int m_nCapDelay = 0;
    int m_nHeadShape = 0; // 0 round, 1 polygon, 2 square, 3 other; other values are kept
    bool m_bIsHeadBlack = false;
    SHeadPattern m_headPattern; // the taught head pattern ("HdPat.mod"), empty for none

    // Image size of every camera buffer, and the frame size of the panes (image + 12 x + 5).
    int m_nImageWidth = 640;
    int m_nImageHeight = 480;
    int FrameWidth() const { return m_nImageWidth + 12; }
    int FrameHeight() const { return m_nImageHeight + 5; }
    // The item file of camera 0..2 ("HdMs.ini", "WlyHd.ini", "WlyRr.ini" in the product folder).
    std::string ItemFilePath(int camera) const;

private:
    std::array<InspectionItem, kItemCount> m_items{};
    std::optional<std::string> m_strRefusedName;
};

// True for names that stay inside the "Prod" folder as one folder of their own.
bool IsSafeProductName(const std::string& name);
