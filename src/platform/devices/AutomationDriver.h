#pragma once

// Vendor drivers of fiscal registers, scales, terminals and the like are
// objects with named properties and methods. Every one is reached through
// this surface: a plug-in library that speaks to the real device, or a
// simulator that the tests (or a person who asks for simulators) register.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/DeviceClock.h"
#include "platform/value/Variant.h"

namespace qx::devices {

class AutomationDriver {
public:
    virtual ~AutomationDriver() = default;
    // The name it was made by ("AddIn.DrvFR").
    virtual std::string driverName() const = 0;
    // Properties and methods by name; names are compared without regard to
    // the case of Latin letters, as the drivers' callers spell them freely.
    // An unknown name raises DeviceError.
    virtual Variant get(std::string_view property) = 0;
    virtual void set(std::string_view property, const Variant& value) = 0;
    // Arguments by reference: a method writes its out arguments back.
    virtual Variant call(std::string_view method, std::vector<Variant>& args) = 0;
    // The result code of the last operation, 0 for success.
    virtual int resultCode() const = 0;
};

// A driver kept as a bag of properties and a table of methods: the base of
// the simulators. A method sets ResultCode itself through setResultCode.
class PropertyBagDriver : public AutomationDriver {
public:
    using Method = std::function<Variant(std::vector<Variant>& args)>;
    explicit PropertyBagDriver(std::string name) : name_(std::move(name)) {}

    std::string driverName() const override { return name_; }
    Variant get(std::string_view property) override;
    void set(std::string_view property, const Variant& value) override;
    Variant call(std::string_view method, std::vector<Variant>& args) override;
    int resultCode() const override { return resultCode_; }

    void setResultCode(int code) { resultCode_ = code; }
    // A property the driver has; set() of an unknown one raises.
    void defineProperty(std::string_view property, Variant initial = Variant());
    void defineMethod(std::string_view method, Method body);

private:
    std::string name_;
    std::map<std::string, Variant> properties_;
    std::map<std::string, Method> methods_;
    int resultCode_ = 0;
};

// Where drivers come from. A name is looked up first among the simulators
// (when they are allowed), then as a plug-in: the library of
// pluginFileName(name) in driversFolder(), which must pass the safe-library
// checks and export
//     extern "C" qx::devices::AutomationDriver* quaxel_create_driver(const char* name);
// Nothing is loaded from the working or the home folder.
class DriverRegistry {
public:
    using Factory = std::function<std::unique_ptr<AutomationDriver>()>;
    static DriverRegistry& instance();

    void registerSimulator(const std::string& name, Factory factory);
    void unregisterSimulator(const std::string& name);
    // Off unless QUAXEL_DEVICE_SIMULATORS=1 at start (the tests switch them on).
    bool simulatorsAllowed() const;
    void setSimulatorsAllowed(bool on);

    // <install>/lib/quaxel/drivers: <install> is the folder above the
    // program's "bin", else the program's own folder.
    std::string driversFolder() const;
    void setDriversFolder(std::string folder);
    // "AddIn.DrvFR" -> "addin.drvfr.so", "exch7xx.dll" -> "exch7xx.so".
    static std::string pluginFileName(std::string_view driverName);

    // The driver, or DeviceError "Драйвер <name> не доступен в этой системе"
    // (with the reason a plug-in was refused as its detail).
    std::unique_ptr<AutomationDriver> create(const std::string& name);

private:
    DriverRegistry();
    mutable std::mutex lock_;
    std::map<std::string, Factory> simulators_;
    std::map<std::string, void*> plugins_;
    bool simulatorsAllowed_ = false;
    std::string driversFolder_;
};

} // namespace qx::devices
