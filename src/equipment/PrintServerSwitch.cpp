/*
 * Keeps an off flag and two callbacks, so that callers can switch the print server or open its
 * window without knowing either. One mutex guards all three, and callbacks run on a copy.
 */
#include "equipment/PrintServerSwitch.h"

#include <mutex>

namespace {

std::mutex printServerSwitchLock;
std::function<void(bool)> printServerSwitch;
bool printServerOff = false;

} // namespace

void SetPrintServerDisabled(bool Disabled) {
    std::function<void(bool)> fn;
    {
        std::lock_guard guard(printServerSwitchLock);
        printServerOff = Disabled;
        fn = printServerSwitch;
    }
    // Called after the lock is released: a switch that asks PrintServerDisabled would otherwise
    // block on the mutex.
    if (fn) fn(Disabled);
}

bool PrintServerDisabled() {
    std::lock_guard guard(printServerSwitchLock);
    return printServerOff;
}

void SetPrintServerSwitch(std::function<void(bool Disabled)> Switch) {
    std::lock_guard guard(printServerSwitchLock);
    printServerSwitch = std::move(Switch);
}

namespace {
std::function<void()> printQueueWindowOpener;
}

bool ShowPrintQueueWindow() {
    std::function<void()> fn;
    {
        std::lock_guard guard(printServerSwitchLock);
        fn = printQueueWindowOpener;
    }
    if (!fn) return false;
    fn();
    return true;
}

void SetPrintQueueWindowOpener(std::function<void()> Opener) {
    std::lock_guard guard(printServerSwitchLock);
    printQueueWindowOpener = std::move(Opener);
}
