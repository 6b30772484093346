// How CGrablet tells the operator: a modal message box when a GUI application runs and the
// caller is on its thread, else a line on standard error with the program's name in front.
// A reporter put in place takes every message instead (tests, programs with their own log).
#pragma once

#include <QString>
#include <functional>

enum class GrabletIcon { Warning, Critical };

using GrabletReporter = std::function<void(const QString& caption, const QString& text)>;

// Any thread. An empty reporter restores the default.
void SetGrabletReporter(GrabletReporter reporter);

void ShowGrabletMessage(const QString& text, const QString& caption, GrabletIcon icon);
