#include "platform/devices/DisplayScaleSimulators.h"

#include "platform/os/TextCase.h"

namespace qx::devices {

namespace {

std::string argText(const std::vector<Variant>& args) {
    std::string s;
    for (const Variant& a : args) s += " " + a.toString();
    return s;
}

} // namespace

LineDisplaySimulator::LineDisplaySimulator() : PropertyBagDriver(kLineDisplayProgId) {
    defineProperty("ResultCode", Variant(0));
    defineProperty("ResultDescription", Variant("Ошибок нет"));
    defineProperty("DeviceEnabled", Variant(false));
    defineProperty("ServerLoaded", Variant(true));
    defineMethod("ClearText", [this](std::vector<Variant>&) {
        Rows = {};
        return Variant(0);
    });
    defineMethod("CreateWindow", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("DisplayTextAt", [this](std::vector<Variant>& args) {
        const int64_t row = args.empty() ? 0 : args[0].toInt();
        if (row == 0 || row == 1) Rows[static_cast<size_t>(row)] = args.size() > 3 ? args[3].toString() : "";
        return Variant(0);
    });
}

void LineDisplaySimulator::answer(int code) {
    setResultCode(code);
    PropertyBagDriver::set("ResultCode", Variant(code));
    PropertyBagDriver::set("ResultDescription", Variant(code == 0 ? "Ошибок нет" : "Нет связи"));
}

void LineDisplaySimulator::set(std::string_view property, const Variant& value) {
    Calls.push_back(std::string(property) + "=" + value.toString());
    PropertyBagDriver::set("ServerLoaded", Variant(Loaded));
    if (FailWith != 0) return answer(FailWith);
    PropertyBagDriver::set(property, value);
    answer(0);
}

Variant LineDisplaySimulator::call(std::string_view method, std::vector<Variant>& args) {
    Calls.push_back(std::string(method) + argText(args));
    if (FailWith != 0) {
        answer(FailWith);
        return Variant(FailWith);
    }
    Variant r = PropertyBagDriver::call(method, args);
    answer(0);
    return r;
}

ScaleDriverSimulator::ScaleDriverSimulator(const std::string& name) : PropertyBagDriver(name) {
    const std::string kind = qx::os::lowerLatin(name);
    if (!raises()) {
        defineProperty("ResultCode", Variant(0));
        defineProperty(kind == qx::os::lowerLatin(kDrvSmProgId) ? "ResultCodeDescription" : "ResultDescription",
                       Variant("Ошибок нет"));
        defineProperty("DeviceEnabled", Variant(false));
        defineMethod("ShowProperties", [this](std::vector<Variant>&) { return result(0, ""); });
    }
    defineProperty("Weight", Variant(0.0));
    auto connect = [this](std::vector<Variant>&) {
        return Online ? result(0, "") : result(-1, "Нет связи с весами");
    };
    auto read = [this](std::vector<Variant>&) {
        return reading() ? result(0, "") : result(-1, "Весы не отвечают");
    };
    auto done = [this](std::vector<Variant>&) { return result(0, ""); };
    if (kind == qx::os::lowerLatin(kScale45ProgId)) {
        defineMethod("ReadWeight", read);
    } else if (kind == qx::os::lowerLatin(kDrvSmProgId)) {
        defineMethod("Connect", connect);
        defineMethod("GetChannelStatus", read);
    } else if (kind == qx::os::lowerLatin(kCasApProgId)) {
        defineMethod("Open", connect);
        defineMethod("Close", done);
        defineMethod("RequestWeight", read);
    } else {
        defineMethod("Connect", connect);
        defineMethod("Disconnect", done);
        defineMethod("UpdateOnlyWeight", read);
    }
}

bool ScaleDriverSimulator::raises() const {
    const std::string kind = qx::os::lowerLatin(driverName());
    return kind == qx::os::lowerLatin(kCasApProgId) || kind == qx::os::lowerLatin(kCasAdProgId);
}

bool ScaleDriverSimulator::reading() {
    if (FailReads <= 0) return true;
    --FailReads;
    return false;
}

Variant ScaleDriverSimulator::result(int code, const std::string& text) {
    if (raises()) {
        if (code != 0) throw DeviceError(text);
        return Variant(0);
    }
    setResultCode(code);
    PropertyBagDriver::set("ResultCode", Variant(code));
    const bool sm = qx::os::lowerLatin(driverName()) == qx::os::lowerLatin(kDrvSmProgId);
    PropertyBagDriver::set(sm ? "ResultCodeDescription" : "ResultDescription", Variant(code == 0 ? "Ошибок нет" : text));
    return Variant(code);
}

Variant ScaleDriverSimulator::get(std::string_view property) {
    if (qx::os::lowerLatin(property) == "weight") return Variant(Weight);
    return PropertyBagDriver::get(property);
}

void ScaleDriverSimulator::set(std::string_view property, const Variant& value) {
    Calls.push_back(std::string(property) + "=" + value.toString());
    PropertyBagDriver::set(property, value);
    if (qx::os::lowerLatin(property) == "deviceenabled" && !raises()) {
        if (value.toBool() && !Online) result(-1, "Нет связи с весами");
        else result(0, "");
    }
}

Variant ScaleDriverSimulator::call(std::string_view method, std::vector<Variant>& args) {
    Calls.push_back(std::string(method) + argText(args));
    return PropertyBagDriver::call(method, args);
}

void RegisterDisplayScaleSimulators() {
    DriverRegistry& r = DriverRegistry::instance();
    r.registerSimulator(kLineDisplayProgId, [] { return std::make_unique<LineDisplaySimulator>(); });
    for (const char* name : {kScale45ProgId, kCasApProgId, kCasAdProgId, kDrvSmProgId})
        r.registerSimulator(name, [name] { return std::make_unique<ScaleDriverSimulator>(name); });
}

} // namespace qx::devices
