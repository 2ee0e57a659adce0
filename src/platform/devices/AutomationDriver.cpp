/*
 * Implements drivers as tables of named properties and methods, and the process-wide registry that
 * makes drivers by name. Names pass through key() both when stored and when looked up, which is
 * what makes their case irrelevant. The registry prefers an allowed simulator and otherwise loads
 * a plug-in library, keeping its handle for later calls. One mutex guards the registry's maps and
 * settings, and it is held only for short lookups and updates.
 */
#include "platform/devices/AutomationDriver.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/Folders.h"
#include "platform/os/Library.h"
#include "platform/os/TextCase.h"

namespace qx::devices {

namespace {

// Names of properties, methods and drivers compare without regard to the
// case of Latin letters.
std::string key(std::string_view name) { return qx::os::lowerLatin(name); }

} // namespace

Variant PropertyBagDriver::get(std::string_view property) {
    const auto it = properties_.find(key(property));
    if (it == properties_.end()) throw DeviceError("Драйвер " + name_ + " не знает свойства " + std::string(property));
    return it->second;
}

// Never adds a property: the name must have been given to defineProperty first, so a misspelt name
// raises an error instead of creating a new entry.
void PropertyBagDriver::set(std::string_view property, const Variant& value) {
    const auto it = properties_.find(key(property));
    if (it == properties_.end()) throw DeviceError("Драйвер " + name_ + " не знает свойства " + std::string(property));
    it->second = value;
}

Variant PropertyBagDriver::call(std::string_view method, std::vector<Variant>& args) {
    const auto it = methods_.find(key(method));
    if (it == methods_.end()) throw DeviceError("Драйвер " + name_ + " не знает метода " + std::string(method));
    return it->second(args);
}

void PropertyBagDriver::defineProperty(std::string_view property, Variant initial) {
    properties_[key(property)] = std::move(initial);
}

void PropertyBagDriver::defineMethod(std::string_view method, Method body) { methods_[key(method)] = std::move(body); }

DriverRegistry& DriverRegistry::instance() {
    static DriverRegistry registry;
    return registry;
}

// The variable is read once, when the registry is first used; after that only setSimulatorsAllowed
// changes the answer. Any value other than exactly "1" leaves simulators off.
DriverRegistry::DriverRegistry() {
    const char* env = std::getenv("QUAXEL_DEVICE_SIMULATORS");
    simulatorsAllowed_ = env && std::string_view(env) == "1";
}

void DriverRegistry::registerSimulator(const std::string& name, Factory factory) {
    std::lock_guard guard(lock_);
    simulators_[key(name)] = std::move(factory);
}

void DriverRegistry::unregisterSimulator(const std::string& name) {
    std::lock_guard guard(lock_);
    simulators_.erase(key(name));
}

bool DriverRegistry::simulatorsAllowed() const {
    std::lock_guard guard(lock_);
    return simulatorsAllowed_;
}

void DriverRegistry::setSimulatorsAllowed(bool on) {
    std::lock_guard guard(lock_);
    simulatorsAllowed_ = on;
}

// A folder that was set wins over the derived one. Otherwise /opt/q/bin/app and /opt/q/app both
// give /opt/q/lib/quaxel/drivers, as only a last folder named "bin" is stepped over. The result is
// empty when the program's path is unknown.
std::string DriverRegistry::driversFolder() const {
    std::lock_guard guard(lock_);
    if (!driversFolder_.empty()) return driversFolder_;
    const std::string exe = qx::os::executablePath();
    if (exe.empty()) return {};
    std::filesystem::path install = std::filesystem::path(exe).parent_path();
    if (qx::os::lowerLatin(install.filename().string()) == "bin") install = install.parent_path();
    return (install / "lib" / "quaxel" / "drivers").string();
}

void DriverRegistry::setDriversFolder(std::string folder) {
    std::lock_guard guard(lock_);
    driversFolder_ = std::move(folder);
}

// Lowercasing comes first, so ".DLL" is cut off too and capitals are not turned into underscores.
// Path separators become '_' and a leading dot gets a prefix, so the result is a single file name:
// "../x" gives "_.._x.so".
std::string DriverRegistry::pluginFileName(std::string_view driverName) {
    std::string name = key(driverName);
    if (name.size() > 4 && name.ends_with(".dll")) name.resize(name.size() - 4);
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    if (name.empty() || name.front() == '.') name.insert(0, "_");
    return name + ".so";
}

std::unique_ptr<AutomationDriver> DriverRegistry::create(const std::string& name) {
    const std::string unavailable = "Драйвер " + name + " не доступен в этой системе";
    Factory simulator;
    {
        // The factory is copied under the lock and run after its release. The mutex is not
        // recursive, so a factory that used the registry would otherwise deadlock; driversFolder()
        // below takes the same lock.
        std::lock_guard guard(lock_);
        const auto it = simulators_.find(key(name));
        if (simulatorsAllowed_ && it != simulators_.end()) simulator = it->second;
    }
    if (simulator) return simulator();

    const std::string folder = driversFolder();
    if (folder.empty()) throw DeviceError(unavailable);
    const std::string file = (std::filesystem::path(folder) / pluginFileName(name)).string();
    std::error_code ec;
    // With the error code overload a failed check does not throw; it counts as a missing file and
    // gives the same DeviceError.
    if (!std::filesystem::exists(file, ec)) throw DeviceError(unavailable);

    void* handle = nullptr;
    {
        std::lock_guard guard(lock_);
        const auto it = plugins_.find(file);
        if (it != plugins_.end()) handle = it->second;
    }
    if (!handle) {
        std::string why;
        handle = qx::os::loadSafeLibrary(file, why);
        if (!handle) throw DeviceError(unavailable, why);
        // Kept loaded: the drivers it makes run its code until the end.
        std::lock_guard guard(lock_);
        // The loading ran without the lock, so another thread may have stored this file meanwhile;
        // emplace then keeps the earlier entry.
        plugins_.emplace(file, handle);
    }
    using CreateFn = AutomationDriver* (*)(const char*);
    const auto createFn = reinterpret_cast<CreateFn>(::dlsym(handle, "quaxel_create_driver"));
    if (!createFn) throw DeviceError(unavailable, file + ": нет функции quaxel_create_driver");
    // The plug-in gets the name as the caller spelled it, not the file name, and may refuse it
    // with null. Ownership of the object passes to the caller here.
    std::unique_ptr<AutomationDriver> driver(createFn(name.c_str()));
    if (!driver) throw DeviceError(unavailable, file + " не знает драйвера " + name);
    return driver;
}

} // namespace qx::devices
