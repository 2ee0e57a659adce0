/*
 * Checks how the driver registry finds drivers by name, either as plug-in files in a drivers
 * folder or as simulators registered in the process. The registry is a single shared object, so
 * each test that changes it must put its state back. A failed create throws a DeviceError whose
 * message names the driver, while its detail can carry the reason.
 */
#include "platform/devices/AutomationDriver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/TempDir.h"

using qx::devices::AutomationDriver;
using qx::devices::DeviceError;
using qx::devices::DriverRegistry;
using qx::devices::PropertyBagDriver;

namespace {

// Lays the test plug-in out in a drivers folder of the given mode.
struct DriversFolder {
    qx::test::TempDir root;
    std::string folder;
    // The folder is filled first and given its mode afterwards by chmod, because the mode of a
    // newly created directory depends on the process umask. The registry is pointed at it last,
    // when the plug-in is in place.
    explicit DriversFolder(mode_t mode) {
        folder = (root / "drivers").string();
        std::filesystem::create_directory(folder);
        // The copy takes the name that pluginFileName derives, since the tests ask for the driver
        // as "Test.Driver" and not by file.
        std::filesystem::copy_file(QUAXEL_TEST_DRIVER_PLUGIN, folder + "/" + DriverRegistry::pluginFileName("Test.Driver"));
        ::chmod(folder.c_str(), mode);
        DriverRegistry::instance().setDriversFolder(folder);
    }
    // This body runs before the members are destroyed, so the registry lets go of the path while
    // root still exists.
    ~DriversFolder() { DriverRegistry::instance().setDriversFolder({}); }
};

// Gives the message and the detail of the DeviceError, or two empty strings when the driver was
// created. Other exceptions pass through and fail the test.
std::pair<std::string, std::string> errorOf(const std::string& name) {
    try {
        DriverRegistry::instance().create(name);
    } catch (const DeviceError& e) {
        return {e.what(), e.detail()};
    }
    return {};
}

TEST(DriverRegistry, PluginFileNames) {
    struct Case {
        const char* driver;
        const char* file;
    } cases[] = {
        {"AddIn.DrvFR", "addin.drvfr.so"},
        {"exch7xx.dll", "exch7xx.so"},
        {"CitySoftWarehouseDOS.Cpt", "citysoftwarehousedos.cpt.so"},
        {"../../etc/x", "_.._.._etc_x.so"},
        {"", "_.so"},
    };
    // Names are lower-cased, ".dll" gives way to ".so" and slashes become underscores, so
    // "../../etc/x" names a file in the drivers folder instead of a path leading out of it. An
    // empty name still yields a file name.
    for (const Case& c : cases) EXPECT_EQ(DriverRegistry::pluginFileName(c.driver), c.file) << c.driver;
}

TEST(DriverRegistry, AMissingDriverIsNamedInTheMessage) {
    DriversFolder drivers(0755);
    EXPECT_EQ(errorOf("AddIn.Missing").first, "Драйвер AddIn.Missing не доступен в этой системе");
}

TEST(DriverRegistry, APluginIsLoadedAndSpokenToByName) {
    DriversFolder drivers(0755);
    auto driver = DriverRegistry::instance().create("Test.Driver");
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->driverName(), "Test.Driver");
    driver->set("Value", Variant(std::string("Касса 1")));
    EXPECT_EQ(driver->get("Value").toString(), "Касса 1");
    // Arguments go by reference and the driver writes its answer back into them: 21 becomes 42,
    // while the return value only tells success.
    std::vector<Variant> args{Variant(21)};
    EXPECT_TRUE(driver->call("Twice", args).toBool());
    EXPECT_EQ(args[0].toInt(), 42);
    EXPECT_EQ(driver->resultCode(), 0);
    std::vector<Variant> none;
    // A call without its argument is reported through the result code and does not throw.
    driver->call("Twice", none);
    EXPECT_EQ(driver->resultCode(), -12);
}

TEST(DriverRegistry, APluginInAFolderOthersCanWriteIsRefused) {
    DriversFolder drivers(0777);
    const auto [message, detail] = errorOf("Test.Driver");
    // The message is the same as for a missing driver; the detail alone tells that the folder's
    // mode was the cause.
    EXPECT_EQ(message, "Драйвер Test.Driver не доступен в этой системе");
    EXPECT_NE(detail.find("запись разрешена другим"), std::string::npos) << detail;
}

TEST(DriverRegistry, SimulatorsAreOfferedOnlyWhenAllowed) {
    auto& registry = DriverRegistry::instance();
    registry.registerSimulator("AddIn.Sim", [] {
        auto d = std::make_unique<PropertyBagDriver>("AddIn.Sim");
        d->defineProperty("Password", Variant(30));
        // The method needs its own driver to set the result code. Moving d out to the caller
        // leaves the object at the same address, so the raw pointer holds for as long as the
        // driver lives.
        d->defineMethod("Beep", [raw = d.get()](std::vector<Variant>&) {
            raw->setResultCode(0);
            return Variant(true);
        });
        return d;
    });
    // The flag belongs to the shared registry, so the value found here is restored at the end of
    // the test.
    const bool was = registry.simulatorsAllowed();
    registry.setSimulatorsAllowed(false);
    // Registering alone is not enough: while simulators are off, create answers as for an unknown
    // driver.
    EXPECT_EQ(errorOf("AddIn.Sim").first, "Драйвер AddIn.Sim не доступен в этой системе");
    registry.setSimulatorsAllowed(true);
    // Driver, property and method names are all looked up without regard to case, but an unknown
    // property still throws.
    auto sim = registry.create("addin.sim");
    EXPECT_EQ(sim->get("PASSWORD").toInt(), 30);
    std::vector<Variant> args;
    EXPECT_TRUE(sim->call("beep", args).toBool());
    EXPECT_THROW(sim->set("NoSuch", Variant(1)), DeviceError);
    registry.setSimulatorsAllowed(was);
    registry.unregisterSimulator("AddIn.Sim");
}

} // namespace
