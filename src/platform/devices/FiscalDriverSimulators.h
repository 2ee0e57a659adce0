#pragma once

// Simulators of the three fiscal register drivers the cash desk speaks to:
// the ATOL driver ("AddIn.FprnM45"), the Shtrih-M driver ("AddIn.DrvFR")
// and the SP101-FRK driver ("SP101FRKLib.SP101FRObject"). Each keeps a
// receipt and a shift, serial, session and receipt numbers, its logical
// registers, and answers the properties and methods the register object
// uses with the result codes a real one gives. Tests script failures:
//
//   auto atol = std::make_unique<AtolDriverSimulator>();
//   atol->scriptResults("Registration", {-3807, 0});   // paper out once
//   atol->Online = false;                              // no link: -1
//   atol->loseAnswer("CloseCheck");                    // closed, answer lost
//
// Every driver tells the number and total of the last receipt it closed in
// LastReceiptNumber and LastReceiptTotal (null when the register cannot be
// reached; scriptResults("LastReceipt", {0, -1}) fails the second read).
//
// Every property written and every method called is kept in Trace
// ("Price=10", "Registration"); the printed receipt lines in Tape.

#include "platform/devices/AutomationDriver.h"
#include "platform/value/Currency.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qx::devices {

class FiscalDriverSimulator : public PropertyBagDriver {
public:
    // One logical register of the driver.
    struct Device {
        std::string Serial;
        bool SessionOpened = false;
        int Session = 0;
        int CheckNumber = 0;
        // 0 no receipt, 1 sale, 2 return (SP101-FRK: 3 cash in, 4 cash out).
        int CheckState = 0;
        // The open receipt's total.
        Currency Total = {};
        // The total of the last receipt closed (CheckNumber is its number).
        Currency LastTotal = {};
    };

    explicit FiscalDriverSimulator(std::string name);

    Variant get(std::string_view property) override;
    void set(std::string_view property, const Variant& value) override;
    Variant call(std::string_view method, std::vector<Variant>& args) override;

    // The next calls of the method answer these codes in order (0 runs the
    // method as usual); a non-zero code does nothing else.
    void scriptResults(const std::string& method, std::vector<int> codes);
    // The next call of the method is carried out, but its answer is lost on
    // the way back: the caller gets Code (no link by default).
    void loseAnswer(const std::string& method, int code = -1);
    // The link: off, every method answers -1 (SP101-FRK: -1 as well).
    bool Online = true;
    std::vector<std::string> Trace;
    std::vector<std::string> Tape;
    std::vector<Device> Devices;
    // The trace without property writes: the methods only, in order.
    std::vector<std::string> Calls() const;
    // How often the method was called (whatever its arguments).
    int count(std::string_view method) const;

    Device& current();
    // The description of a result code in the driver's words.
    virtual std::string describe(int code) const;

protected:
    // Sets the result and its description (ResultCode, ResultDescription or
    // ResultCodeDescription) and returns the code.
    int answer(int code);
    virtual int currentIndex() const { return 0; }
    virtual void onResult(int code);
    std::string line(const char* kind);
    // Quantity × Price of the row being registered.
    Currency rowAmount();
    // The receipt closed: its number steps on, the change (when any) is
    // printed.
    void closeReceipt(Currency Change);
    // Where the driver tells the text of its result, when it has one.
    std::string descriptionProperty_;

private:
    std::map<std::string, std::deque<int>> scripted_;
    std::map<std::string, std::deque<int>> lost_;
};

class AtolDriverSimulator : public FiscalDriverSimulator {
public:
    AtolDriverSimulator();
    Variant get(std::string_view property) override;
    std::string describe(int code) const override;
    // The control tape's records, read by BeginReport and GetRecord.
    struct TapeRecord {
        int CheckNumber = 0;
        int TransactionType = 0;
        int Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0;
        int Operator = 0;
        double Quantity = 0;
        int Percents = 0;
        Currency Summ = {};
        int Department = 0;
        int PLUNumber = 0;
    };
    std::vector<TapeRecord> ControlTape;
    // The register's clock differs from the computer's by the time a test
    // wrote into Day..Second (the next GetStatus keeps them).
    bool clockSet_ = false;

protected:
    int currentIndex() const override;

private:
    // The record GetRecord gave last; -1 outside a control-tape report.
    int tapeAt_ = -1;
};

class ShtrihDriverSimulator : public FiscalDriverSimulator {
public:
    ShtrihDriverSimulator();
    std::string describe(int code) const override;

protected:
    int currentIndex() const override;
};

// Its methods answer the result code themselves.
class Sp101DriverSimulator : public FiscalDriverSimulator {
public:
    Sp101DriverSimulator();
    std::string describe(int code) const override;
    int Port = 0;
};

// The ProgIDs.
inline constexpr const char* kAtolProgId = "AddIn.FprnM45";
inline constexpr const char* kShtrihProgId = "AddIn.DrvFR";
inline constexpr const char* kSp101ProgId = "SP101FRKLib.SP101FRObject";

// Registers the three simulators with the driver registry under their
// ProgIDs (offered when simulators are allowed).
void RegisterFiscalDriverSimulators();

} // namespace qx::devices
