#pragma once

// The vendor surfaces of label-printing scales reached through drivers, and
// their simulators:
// - "wip.dll", the Massa-K VPM library: its entry points as methods
//   (Wip_LogSetup, Wip_CreateDevice, Wip_IsDeviceConnected, Wip_SetID,
//   Wip_Setup, Wip_Connect, Wip_SendPLU, Wip_SendFile, Wip_Disconnect,
//   Wip_DestroyDevice), each returning its code;
// - "AddIn.LP45", the Atol scales driver (DeviceEnabled, Model, PortNumber,
//   BaudRate, ShowProgress, the goods record, BeginAdd, SetRecord, EndAdd);
// - "AddIn.DrvLP", the Shtrih-M driver of Shtrih-Print scales (version,
//   UDP connection, the goods record, Connect, SetPLUDataEx, Disconnect).
// The simulators keep what they were given in a state object the tests
// look at.

#include "platform/devices/AutomationDriver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kWipLibraryName = "wip.dll";
inline constexpr const char* kAtolScaleDriverName = "AddIn.LP45";
inline constexpr const char* kShtrihScaleDriverName = "AddIn.DrvLP";

struct WipLibraryState {
    int Handle = 7;  // 0: the library cannot make a device
    int DeviceConnectedCode = 0, SetupCode = 0, ConnectCode = 0, SendFileCode = 0;
    // Codes of Wip_SendPLU in order; 0 once they run out.
    std::vector<int> SendAnswers;
    std::vector<std::string> Packets;
    // The bytes of every file sent.
    std::vector<std::string> Files;
    // Every call by name, in order.
    std::vector<std::string> Calls;
    std::vector<Variant> LastArgs;
};

struct ScaleDriverState {
    // Property writes in order ("Plu=5").
    std::vector<std::string> Writes;
    // The goods records committed (property -> value at SetRecord/SetPLUDataEx).
    std::vector<std::map<std::string, Variant>> Records;
    // The record (1-based) whose commit fails with code -1; 0: none.
    int FailRecord = 0;
    // Methods called in order.
    std::vector<std::string> Calls;
    // Shtrih-M: the version the driver reports and its default password.
    int VersionMS = (1 << 16) | 1, VersionLS = (3 << 16) | 0;
    int ConnectCode = 0;
};

class WipLibrarySimulator : public PropertyBagDriver {
public:
    explicit WipLibrarySimulator(std::shared_ptr<WipLibraryState> State);
};

class AtolScaleDriverSimulator : public PropertyBagDriver {
public:
    explicit AtolScaleDriverSimulator(std::shared_ptr<ScaleDriverState> State);
    void set(std::string_view property, const Variant& value) override;

private:
    std::shared_ptr<ScaleDriverState> state_;
};

class ShtrihScaleDriverSimulator : public PropertyBagDriver {
public:
    explicit ShtrihScaleDriverSimulator(std::shared_ptr<ScaleDriverState> State);
    void set(std::string_view property, const Variant& value) override;

private:
    std::shared_ptr<ScaleDriverState> state_;
};

// Registers the three simulators (a missing state: a fresh one per object).
void RegisterScaleDriverSimulators(std::shared_ptr<WipLibraryState> Wip = nullptr,
                                   std::shared_ptr<ScaleDriverState> Atol = nullptr,
                                   std::shared_ptr<ScaleDriverState> Shtrih = nullptr);

} // namespace qx::devices
