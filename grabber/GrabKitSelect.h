// Which card kit the process uses. Chosen by the environment, never silently:
//   GRABLET_KIT=simulated   the simulated kit; GRABLET_SIM_CARDS cards (default 2, 0..16) and
//                           GRABLET_SIM_PAGES pages of 4096 bytes of card memory (default 1024,
//                           0..262144)
//   GRABLET_KIT unset/"card" the card maker's kit, which this build does not have: a kit that
//                           reports no card, with the reason as its error text
// Any other value, or a size that is not a whole number in range, gives a no-card kit whose
// error text names the fault.
#pragma once

#include "GrabKit.h"

#include <memory>

std::unique_ptr<CGrabKit> CreateGrabKitFromEnvironment();

// The process-wide kit, made by CreateGrabKitFromEnvironment on first use. Any thread.
CGrabKit& GrabKit();

// Puts `kit` in place of the process-wide kit (a program's own choice, or a test's). Only while
// no CGrablet has cards open; the old kit is destroyed.
void InstallGrabKit(std::unique_ptr<CGrabKit> kit);
