#pragma once

// Simulators of the vendor software behind the data-collection terminals:
// the automation servers "HSPCTRL.HSPinterface" (CIPHER 720), "Addin.PDX45"
// (ZEBEX), "ScCt.Cpt" and "CitySoftWarehouseDOS.Cpt" (CIPHER 8xxx), the
// libraries "exch7xx.dll", "CipherLab.dll" and "Csp2.dll" (their entry
// points as methods) and the ATOL terminal control. Each holds the records
// the terminal collected, fields separated by ",", and gives them the way
// its vendor does: record by record, field by field, in a file, or as
// Opticon packets. Tests script results through the object the device made.
//
//   auto* sim = dynamic_cast<TerminalDriverSimulator*>(terminal.Driver.get());
//   sim->Records = {"4600000000011,2"};
//   sim->Busy = -1;   // answers "busy" for ever

#include "platform/devices/AutomationDriver.h"

#include <deque>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kHspProgId = "HSPCTRL.HSPinterface";
inline constexpr const char* kPdxProgId = "Addin.PDX45";
inline constexpr const char* kExch7xxLibrary = "exch7xx.dll";
inline constexpr const char* kCipherLabLibrary = "CipherLab.dll";
inline constexpr const char* kScCtProgId = "ScCt.Cpt";
inline constexpr const char* kCitySoftProgId = "CitySoftWarehouseDOS.Cpt";
inline constexpr const char* kCsp2Library = "Csp2.dll";
inline constexpr const char* kAtolTerminalProgId = "AddIn.AtolTerminal";

class TerminalDriverSimulator : public PropertyBagDriver {
public:
    explicit TerminalDriverSimulator(const std::string& name);
    Variant call(std::string_view method, std::vector<Variant>& args) override;
    Variant get(std::string_view property) override;
    void set(std::string_view property, const Variant& value) override;

    // The collected records, fields separated by ",".
    std::vector<std::string> Records;
    // Results the next main operations (a reading, a clearing, a writing,
    // opening the line) give instead of their own, in order.
    std::deque<int> Results;
    // How many times the line answers "busy" (81 reading and clearing, 80
    // writing) before it is done; -1 for ever.
    int Busy = 0;
    // The library's error (CipherLab): its code and text.
    int ErrorCode = 0;
    std::string ErrorText;
    // What was written into the terminal.
    std::string Written;
    std::vector<std::string> Calls;

private:
    int next(int normal);
    int busyOr(int done, int busy, int operation);
    void finishOperation();
    void writeFile(const std::string& path) const;
    void defineCipher720();
    void defineZebex();
    void defineExch7xx();
    void defineCipherLab();
    void defineScCt();
    void defineCitySoft();
    void defineCsp2();
    void defineAtol();
    std::vector<std::string> fields(size_t record) const;
    size_t cursor_ = 0;
    int busyOp_ = 0;
};

// Offers the simulators above under their drivers' names.
void RegisterTerminalDriverSimulators();

} // namespace qx::devices
