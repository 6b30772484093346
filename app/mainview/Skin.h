#pragma once
// The skin file "eSkin.sdt": a style sheet for the whole application.
#include <optional>
#include <string>

#include <QString>

// Reads and checks the skin: readable, UTF-8 text without NUL bytes, at most 1 MiB, with
// balanced braces and at least one rule. Nothing when the file is missing or not a skin.
std::optional<QString> LoadSkin(const std::string& path);
// Applies a loaded skin to the application.
void ApplySkin(const QString& styleSheet);
