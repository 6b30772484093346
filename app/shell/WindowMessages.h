#pragma once
// Talking to other programs' windows by their title.
#include "WindowTitle.h"

#include <string>

// Sends the close message once to each window titled `title` and waits until every one is gone.
// A window that cannot be reached is given up, and the wait ends after 10 s at most, so a hung
// peer cannot hold the station.
void CloseWindowsTitled(const std::string& title);

// Posts the message to the first window titled `title`; false when there is none.
bool PostToWindowTitled(const std::string& title, unsigned message, long wParam, long lParam);
