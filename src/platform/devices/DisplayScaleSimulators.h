#pragma once

// Simulators of the drivers behind the customer display and the scales:
// the ATOL display driver ("AddIn.Line45"), the ATOL/Shtrih scale driver
// ("AddIn.Scale45"), the two CAS servers ("CasAD_AP_DB_EM.Scale" and
// "Cas_AD_AP.Scale", the latter in grams) and the Shtrih-VM100M driver
// ("AddIn.DrvSM"). Each records the calls it got in Calls; tests script
// failures through the public members of the object the device made:
//
//   auto* sim = dynamic_cast<ScaleDriverSimulator*>(scale.Driver.get());
//   sim->Weight = 1250;  // grams on "Cas_AD_AP.Scale"
//   sim->FailReads = 2;  // the next two readings fail

#include "platform/devices/AutomationDriver.h"

#include <array>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kLineDisplayProgId = "AddIn.Line45";
inline constexpr const char* kScale45ProgId = "AddIn.Scale45";
inline constexpr const char* kCasApProgId = "CasAD_AP_DB_EM.Scale";
inline constexpr const char* kCasAdProgId = "Cas_AD_AP.Scale";
inline constexpr const char* kDrvSmProgId = "AddIn.DrvSM";

// The two-line display behind the ATOL display driver.
class LineDisplaySimulator : public PropertyBagDriver {
public:
    LineDisplaySimulator();
    void set(std::string_view property, const Variant& value) override;
    Variant call(std::string_view method, std::vector<Variant>& args) override;

    // What the display shows, row 0 and row 1.
    std::array<std::string, 2> Rows;
    // "DeviceEnabled=1", "CreateWindow 0 0 20 2 20 2", "DisplayTextAt 0 0 0 text", "ClearText".
    std::vector<std::string> Calls;
    // While not 0, every call answers this code (negative: a failure).
    int FailWith = 0;
    bool Loaded = true;  // ServerLoaded

private:
    void answer(int code);
};

// A scale behind one of the five drivers; the name decides its surface.
class ScaleDriverSimulator : public PropertyBagDriver {
public:
    explicit ScaleDriverSimulator(const std::string& name);
    Variant get(std::string_view property) override;
    void set(std::string_view property, const Variant& value) override;
    Variant call(std::string_view method, std::vector<Variant>& args) override;

    // The weight in the driver's unit (grams on "Cas_AD_AP.Scale", else kg).
    double Weight = 0;
    // Off: connecting fails.
    bool Online = true;
    // The next readings fail.
    int FailReads = 0;
    std::vector<std::string> Calls;

private:
    // Sets the result of the driver's kind; the CAS servers raise instead.
    Variant result(int code, const std::string& text);
    bool raises() const;
    bool reading();
};

// Offers the simulators above under their drivers' names.
void RegisterDisplayScaleSimulators();

} // namespace qx::devices
