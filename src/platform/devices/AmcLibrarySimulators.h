#pragma once

// The vendor libraries of AMC-100 ("Chon100.DLL") and AMC-200
// ("A200ChOnLine.DLL") registers as drivers: each exported function is a
// method of the same name; out arguments are written back into the call's
// arguments. An AMC-100 tells the program that the register asked for the
// receipt, and of its errors, through the two events below, which the
// register layer sets and the library (or its simulator) calls.

#include "platform/devices/AutomationDriver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kAmc100LibraryName = "Chon100.DLL";
inline constexpr const char* kAmc200LibraryName = "A200ChOnLine.DLL";

struct AmcLibraryEvents {
    std::function<void()> Query;
    std::function<void(int Code, const std::string& Text)> Error;
};
AmcLibraryEvents& AmcEvents();

struct AmcLibraryState {
    int KkmNumber = 12, KlNumber = 3, SaleNumber = 40;
    int ErrorCode = 0;
    std::string ErrorMsg;
    // AMC-100: the register asks for the receipt after this many polls of
    // WaitingStatus (0: never); ErrorOnPoll fires the error event at that
    // poll (with the receipt printed all the same when PrintDespiteError).
    int PrintOnPoll = 2;
    int ErrorOnPoll = 0;
    bool PrintDespiteError = false;
    // A call that answers a failure (AMC-100 buffers: 0 instead of 1).
    std::string FailingCall;
    // AMC-200: the result of the receipt calls.
    int ReceiptResult = 1;
    // Every call by name, in order, with its arguments.
    std::vector<std::string> Calls;
    std::vector<std::vector<Variant>> Args;
    int Polls = 0;
    bool Waiting = false;
};

class AmcLibrarySimulator : public PropertyBagDriver {
public:
    AmcLibrarySimulator(int Kind, std::shared_ptr<AmcLibraryState> State);
};

// Registers both simulators (a missing state: a fresh one per object).
void RegisterAmcLibrarySimulators(std::shared_ptr<AmcLibraryState> Amc100 = nullptr,
                                  std::shared_ptr<AmcLibraryState> Amc200 = nullptr);

} // namespace qx::devices
