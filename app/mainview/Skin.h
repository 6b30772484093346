#pragma once
// The skin file "eSkin.sdt": a style sheet for the whole application.
#include <optional>
#include <string>

#include <QString>

inline constexpr const char* kSkinFileName = "eSkin.sdt";

// Why a skin was not loaded.
enum class ESkinProblem { kNone, kMissing, kUnreadable, kTooLarge, kNotText, kNotStyleSheet };

// Reads and checks the skin: readable, UTF-8 text without NUL bytes, at most 1 MiB, with
// balanced braces and at least one rule. Nothing when the file is missing or not a skin;
// `problem` (may be null) then says why.
std::optional<QString> LoadSkin(const std::string& path, ESkinProblem* problem = nullptr);
// The operator's words for a problem ("not found"), translated.
QString SkinProblemText(ESkinProblem problem);
// Applies a loaded skin to the application.
void ApplySkin(const QString& styleSheet);
