/*
 * Turns grid layouts into their stored names and back; the parser compares with DisplayModeName's
 * own results, so the names are spelled in one place.
 */
#include "DisplayMode.h"

#include <QString>

const char* DisplayModeName(DisplayMode mode) {
    switch (mode) {
    case DisplayMode::LeftRight:
        return "左右";
    case DisplayMode::OnlyLeft:
        return "单左";
    case DisplayMode::OnlyRight:
        return "单右";
    case DisplayMode::UpDown:
        return "上下";
    case DisplayMode::ResultsView:
        return "结果显示";
    }
    return "左右";
}

std::optional<DisplayMode> ParseDisplayMode(const std::string& text) {
    // Two characters tell the names apart: "结果" is enough for ResultsView, while an empty or
    // one-character text matches none.
    const QString head = QString::fromUtf8(text).left(2);
    for (DisplayMode mode : {DisplayMode::LeftRight, DisplayMode::OnlyLeft, DisplayMode::OnlyRight,
                             DisplayMode::UpDown, DisplayMode::ResultsView}) {
        if (head.compare(QString::fromUtf8(DisplayModeName(mode)).left(2), Qt::CaseInsensitive) ==
            0)
            return mode;
    }
    return std::nullopt;
}
