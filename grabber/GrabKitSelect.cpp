/*
 * Picks the card kit for the process and keeps the single instance behind a mutex. The first
 * GrabKit call builds it from the environment; InstallGrabKit swaps in another. A bad setting
 * still yields a kit object, which carries the reason as its text, so callers need no null check.
 */
#include "GrabKitSelect.h"

#include "NoCardKit.h"
#include "SimGrabKit.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_kitMutex;
std::unique_ptr<CGrabKit> g_kit;

QString Tr(const char* text) {
    return QCoreApplication::translate("CGrabKit", text);
}

// The whole-number value of `name`, `fallback` when unset; false when malformed or out of range.
bool ReadSize(const char* name, long fallback, long maximum, long& value) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        value = fallback;
        return true;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it, so a stale value would reject a good
    // number. "12x" fails because end stops at the x.
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= 0 && value <= maximum;
}

} // namespace

std::unique_ptr<CGrabKit> CreateGrabKitFromEnvironment() {
    const char* kit = std::getenv("GRABLET_KIT");
    const QString choice = kit ? QString::fromUtf8(kit) : QString();
    if (choice.isEmpty() || choice == QLatin1String("card"))
        return std::make_unique<CNoCardKit>(
            Tr("No card kit: this machine has no frame-grabber card kit. Set "
               "GRABLET_KIT=simulated to use the simulated cards.")
                .toStdString());
    if (choice != QLatin1String("simulated"))
        return std::make_unique<CNoCardKit>(
            Tr("No card kit: GRABLET_KIT=\"%1\" names no kit (known: simulated, card).")
                .arg(choice)
                .toStdString());
    long cards = 0;
    long pages = 0;
    if (!ReadSize("GRABLET_SIM_CARDS", 2, 16, cards))
        return std::make_unique<CNoCardKit>(
            Tr("No card kit: GRABLET_SIM_CARDS must be a whole number from 0 to 16.")
                .toStdString());
    if (!ReadSize("GRABLET_SIM_PAGES", 1024, 262144, pages))
        return std::make_unique<CNoCardKit>(
            Tr("No card kit: GRABLET_SIM_PAGES must be a whole number from 0 to 262144.")
                .toStdString());
    // The range checks make both casts lossless; 262144 pages of 4096 bytes are 2^30 bytes, which
    // still fits an int.
    return std::make_unique<CSimGrabKit>(static_cast<int>(cards), static_cast<int>(pages));
}

CGrabKit& GrabKit() {
    std::lock_guard<std::mutex> lock(g_kitMutex);
    if (!g_kit)
        g_kit = CreateGrabKitFromEnvironment();
    // The reference outlives the lock, so it dangles once InstallGrabKit replaces the kit.
    return *g_kit;
}

void InstallGrabKit(std::unique_ptr<CGrabKit> kit) {
    // Declared outside the locked block so the old kit's destructor runs after the mutex is
    // released.
    std::unique_ptr<CGrabKit> old;
    {
        std::lock_guard<std::mutex> lock(g_kitMutex);
        old = std::move(g_kit);
        g_kit = std::move(kit);
    }
}
