#include "platform/devices/ScaleDriverSimulators.h"

namespace qx::devices {

WipLibrarySimulator::WipLibrarySimulator(std::shared_ptr<WipLibraryState> State) : PropertyBagDriver(kWipLibraryName) {
    auto s = std::move(State);
    auto code = [s](const char* Name, int WipLibraryState::*Code) {
        return [s, Name, Code](std::vector<Variant>& args) {
            s->Calls.emplace_back(Name);
            s->LastArgs = args;
            return Variant(Code ? (*s).*Code : 0);
        };
    };
    defineMethod("Wip_LogSetup", code("Wip_LogSetup", nullptr));
    defineMethod("Wip_CreateDevice", [s](std::vector<Variant>&) {
        s->Calls.emplace_back("Wip_CreateDevice");
        return Variant(s->Handle);
    });
    defineMethod("Wip_IsDeviceConnected", code("Wip_IsDeviceConnected", &WipLibraryState::DeviceConnectedCode));
    defineMethod("Wip_SetID", code("Wip_SetID", nullptr));
    defineMethod("Wip_Setup", code("Wip_Setup", &WipLibraryState::SetupCode));
    defineMethod("Wip_Connect", code("Wip_Connect", &WipLibraryState::ConnectCode));
    defineMethod("Wip_Disconnect", code("Wip_Disconnect", nullptr));
    defineMethod("Wip_DestroyDevice", code("Wip_DestroyDevice", nullptr));
    defineMethod("Wip_SendPLU", [s](std::vector<Variant>& args) {
        s->Calls.emplace_back("Wip_SendPLU");
        const size_t n = s->Packets.size();
        const std::string* bytes = args.size() > 1 ? args[1].asBlob() : nullptr;
        s->Packets.push_back(bytes ? *bytes : args.size() > 1 ? args[1].asString() : std::string());
        return Variant(n < s->SendAnswers.size() ? s->SendAnswers[n] : 0);
    });
    defineMethod("Wip_SendFile", [s](std::vector<Variant>& args) {
        s->Calls.emplace_back("Wip_SendFile");
        s->LastArgs = args;
        std::string bytes;
        if (args.size() > 1)
            if (FILE* f = std::fopen(args[1].asString().c_str(), "rb")) {
                char buf[4096];
                for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
                std::fclose(f);
            }
        s->Files.push_back(bytes);
        return Variant(s->SendFileCode);
    });
}

namespace {

// The driver's result of the last call and its text.
void defineResult(PropertyBagDriver& d, const char* DescriptionName) {
    d.defineProperty("ResultCode", Variant(0));
    d.defineProperty(DescriptionName, Variant("Ошибок нет"));
}

void setResult(PropertyBagDriver& d, const char* DescriptionName, int Code) {
    d.setResultCode(Code);
    d.PropertyBagDriver::set("ResultCode", Variant(Code));
    d.PropertyBagDriver::set(DescriptionName, Variant(Code == 0 ? "Ошибок нет" : "Ошибка " + std::to_string(Code)));
}

std::map<std::string, Variant> recordOf(PropertyBagDriver& d, const std::vector<const char*>& Names) {
    std::map<std::string, Variant> r;
    for (const char* n : Names) r[n] = d.get(n);
    return r;
}

} // namespace

AtolScaleDriverSimulator::AtolScaleDriverSimulator(std::shared_ptr<ScaleDriverState> State)
    : PropertyBagDriver(kAtolScaleDriverName), state_(std::move(State)) {
    for (const char* p : {"DeviceEnabled", "Model", "PortNumber", "BaudRate", "ShowProgress", "ICode", "Plu", "Name",
                          "Name2", "Price", "Tare", "GCode", "WareType", "LabelFont"})
        defineProperty(p, Variant(0));
    defineResult(*this, "ResultDescription");
    auto s = state_;
    for (const char* m : {"BeginAdd", "EndAdd"})
        defineMethod(m, [this, s, m](std::vector<Variant>&) {
            s->Calls.emplace_back(m);
            setResult(*this, "ResultDescription", 0);
            return Variant();
        });
    defineMethod("SetRecord", [this, s](std::vector<Variant>&) {
        s->Calls.emplace_back("SetRecord");
        s->Records.push_back(
            recordOf(*this, {"ICode", "Plu", "Name", "Name2", "Price", "Tare", "GCode", "WareType", "LabelFont"}));
        setResult(*this, "ResultDescription", int(s->Records.size()) == s->FailRecord ? -1 : 0);
        return Variant();
    });
}

void AtolScaleDriverSimulator::set(std::string_view property, const Variant& value) {
    PropertyBagDriver::set(property, value);
    state_->Writes.push_back(std::string(property) + "=" + value.asString());
    setResult(*this, "ResultDescription", 0);
}

ShtrihScaleDriverSimulator::ShtrihScaleDriverSimulator(std::shared_ptr<ScaleDriverState> State)
    : PropertyBagDriver(kShtrihScaleDriverName), state_(std::move(State)) {
    defineProperty("FileVersionMS", Variant(state_->VersionMS));
    defineProperty("FileVersionLS", Variant(state_->VersionLS));
    for (const char* p : {"ComNumber", "Timeout", "BaudRate", "DeviceInterface", "RemotePort", "LocalPort", "TimeoutUDP",
                          "BroadcastPause", "PLUNumber", "ItemCode", "Price", "Tare", "GroupCode", "MessageNumber",
                          "GoodsType"})
        defineProperty(p, Variant(0));
    for (const char* p : {"RemoteHost", "NameFirst", "NameSecond"}) defineProperty(p, Variant(""));
    defineProperty("Synchronize", Variant(false));
    defineProperty("Password", Variant(30));
    defineResult(*this, "ResultCodeDescription");
    auto s = state_;
    defineMethod("Connect", [this, s](std::vector<Variant>&) {
        s->Calls.emplace_back("Connect");
        setResult(*this, "ResultCodeDescription", s->ConnectCode);
        return Variant();
    });
    defineMethod("Disconnect", [this, s](std::vector<Variant>&) {
        s->Calls.emplace_back("Disconnect");
        setResult(*this, "ResultCodeDescription", 0);
        return Variant();
    });
    defineMethod("SetPLUDataEx", [this, s](std::vector<Variant>&) {
        s->Calls.emplace_back("SetPLUDataEx");
        s->Records.push_back(recordOf(*this, {"Password", "PLUNumber", "ItemCode", "NameFirst", "NameSecond", "Price",
                                              "Tare", "GroupCode", "MessageNumber", "GoodsType"}));
        setResult(*this, "ResultCodeDescription", int(s->Records.size()) == s->FailRecord ? -1 : 0);
        return Variant();
    });
}

void ShtrihScaleDriverSimulator::set(std::string_view property, const Variant& value) {
    PropertyBagDriver::set(property, value);
    state_->Writes.push_back(std::string(property) + "=" + value.asString());
    setResult(*this, "ResultCodeDescription", 0);
}

void RegisterScaleDriverSimulators(std::shared_ptr<WipLibraryState> Wip, std::shared_ptr<ScaleDriverState> Atol,
                                   std::shared_ptr<ScaleDriverState> Shtrih) {
    DriverRegistry& r = DriverRegistry::instance();
    r.registerSimulator(kWipLibraryName, [Wip] {
        return std::make_unique<WipLibrarySimulator>(Wip ? Wip : std::make_shared<WipLibraryState>());
    });
    r.registerSimulator(kAtolScaleDriverName, [Atol] {
        return std::make_unique<AtolScaleDriverSimulator>(Atol ? Atol : std::make_shared<ScaleDriverState>());
    });
    r.registerSimulator(kShtrihScaleDriverName, [Shtrih] {
        return std::make_unique<ShtrihScaleDriverSimulator>(Shtrih ? Shtrih : std::make_shared<ScaleDriverState>());
    });
}

} // namespace qx::devices
