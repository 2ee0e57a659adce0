/*
 * Answers the calls of two register libraries out of an AmcLibraryState instead of a device. The
 * constructor fills the base driver's method table with lambdas that hold the state by shared_ptr,
 * so a test that keeps the pointer can set the answers first and read the recorded calls later.
 * Kind 1 is driven by polling: StartWaiting arms it, WaitingStatus counts the polls and ends the
 * wait by calling a handler from AmcEvents. The other kind settles a receipt within the call
 * itself.
 */
#include "platform/devices/AmcLibrarySimulators.h"

namespace qx::devices {

AmcLibraryEvents& AmcEvents() {
    static AmcLibraryEvents events;
    return events;
}

AmcLibrarySimulator::AmcLibrarySimulator(int Kind, std::shared_ptr<AmcLibraryState> State)
    : PropertyBagDriver(Kind == 1 ? kAmc100LibraryName : kAmc200LibraryName) {
    auto s = std::move(State);
    // Calls and Args grow together, so the same index in both describes one call. The arguments
    // are copied before a method writes its out values, which keeps the record at what the caller
    // passed in.
    auto note = [s](const char* Name, std::vector<Variant>& args) {
        s->Calls.emplace_back(Name);
        s->Args.push_back(args);
    };
    auto plain = [this, s, note](const char* Name, int Answer) {
        defineMethod(Name, [s, note, Name, Answer](std::vector<Variant>& args) {
            note(Name, args);
            return Variant(s->FailingCall == Name ? 0 : Answer);
        });
    };
    // The member pointer is read at call time, so a sale number raised by a receipt shows in the
    // next query.
    auto number = [this, s, note](const char* Name, int AmcLibraryState::*Field) {
        defineMethod(Name, [s, note, Name, Field](std::vector<Variant>& args) {
            note(Name, args);
            if (!args.empty()) args[0] = Variant((*s).*Field);
            return Variant(1);
        });
    };
    if (Kind == 1) {
        for (const char* m : {"SetQueryEvent", "SetErrorEvent", "cbClearTitle", "cbClearSales", "cbClearBottom",
                              "cbAddTitleLine", "cbAddSale", "cbAddBottomLine", "cbSetCash", "cbSetCreditMode",
                              "cbSetReturnMode", "cbSetLinesInSale", "ConnectKKM"})
            plain(m, 1);
        number("GetKKMNum", &AmcLibraryState::KkmNumber);
        number("GetKLNum", &AmcLibraryState::KlNumber);
        number("GetSaleNum", &AmcLibraryState::SaleNumber);
        defineMethod("GetErrorCode", [s](std::vector<Variant>&) { return Variant(s->ErrorCode); });
        defineMethod("GetErrorMsg", [s](std::vector<Variant>&) { return Variant(s->ErrorMsg); });
        // Argument 0 stays as given and each later one gets its own index: four arguments come
        // back with 1, 2 and 3 in the last three.
        defineMethod("ReadSaleFromKL", [s, note](std::vector<Variant>& args) {
            note("ReadSaleFromKL", args);
            for (size_t i = 1; i < args.size(); ++i) args[i] = Variant(int(i));
            return Variant(1);
        });
        defineMethod("StartWaiting", [s, note](std::vector<Variant>& args) {
            note("StartWaiting", args);
            s->Waiting = true;
            s->Polls = 0;
            return Variant(1);
        });
        defineMethod("StopWaiting", [s, note](std::vector<Variant>& args) {
            note("StopWaiting", args);
            s->Waiting = false;
            return Variant(1);
        });
        // Answers 1 while the wait goes on and 0 once it is over. With PrintOnPoll 2 and a sale
        // number of 40, the first poll gives 1; the second raises the number to 41, calls Query
        // and gives 0.
        defineMethod("WaitingStatus", [s](std::vector<Variant>&) {
            if (!s->Waiting) return Variant(0);
            ++s->Polls;
            // The error is tested first, so it wins when both events fall on the same poll.
            // Waiting and SaleNumber change before the handler runs, so a handler that calls back
            // in sees the finished state.
            if (s->ErrorOnPoll > 0 && s->Polls == s->ErrorOnPoll) {
                s->Waiting = false;
                if (s->PrintDespiteError) ++s->SaleNumber;
                if (AmcEvents().Error) AmcEvents().Error(s->ErrorCode, s->ErrorMsg);
                return Variant(0);
            }
            if (s->PrintOnPoll > 0 && s->Polls == s->PrintOnPoll) {
                s->Waiting = false;
                ++s->SaleNumber;
                if (AmcEvents().Query) AmcEvents().Query();
                return Variant(0);
            }
            return Variant(1);
        });
    } else {
        for (const char* m : {"ResetPort", "SetVnNal"}) plain(m, 0);
        plain("SetPort", 1);
        number("GetKkmNumber", &AmcLibraryState::KkmNumber);
        number("GetKlNumber", &AmcLibraryState::KlNumber);
        number("GetCheckNumber", &AmcLibraryState::SaleNumber);
        defineMethod("GetKkmError", [s](std::vector<Variant>&) { return Variant(s->ErrorCode); });
        for (const char* m : {"OutCheck", "OutBezNal", "ReturnP"})
            defineMethod(m, [s, note, m](std::vector<Variant>& args) {
                note(m, args);
                if (s->ReceiptResult > 0) ++s->SaleNumber;
                return Variant(s->ReceiptResult);
            });
    }
}

// A given state is shared by all drivers made from it, while a null one is replaced inside the
// factory, separately for each driver.
void RegisterAmcLibrarySimulators(std::shared_ptr<AmcLibraryState> Amc100, std::shared_ptr<AmcLibraryState> Amc200) {
    DriverRegistry& r = DriverRegistry::instance();
    r.registerSimulator(kAmc100LibraryName, [Amc100] {
        return std::make_unique<AmcLibrarySimulator>(1, Amc100 ? Amc100 : std::make_shared<AmcLibraryState>());
    });
    r.registerSimulator(kAmc200LibraryName, [Amc200] {
        return std::make_unique<AmcLibrarySimulator>(2, Amc200 ? Amc200 : std::make_shared<AmcLibraryState>());
    });
}

} // namespace qx::devices
