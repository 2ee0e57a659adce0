/*
 * Simulates two payment terminal services whose answers are set through public fields. Each call
 * is written to Trace first and then matched by name; unlike the property bag drivers, these
 * compare names with exact case. The server keeps a parameter table that SParam, NFun and Clear
 * change and GParamString reads, while the link needs Open before Exchange and reports its outcome
 * through properties.
 */
#include "platform/devices/BankTerminalSimulators.h"

#include "platform/devices/DeviceClock.h"

namespace qx::devices {

namespace {

std::string traced(std::string_view method, const std::vector<Variant>& args) {
    std::string t(method);
    if (args.empty()) return t;
    t += '(';
    for (size_t i = 0; i < args.size(); ++i) t += (i ? "," : "") + args[i].toString();
    return t + ')';
}

std::string arg(const std::vector<Variant>& args, size_t i) { return i < args.size() ? args[i].toString() : std::string(); }

} // namespace

Variant SberServerSimulator::get(std::string_view property) {
    throw DeviceError("Сервер Сбербанка не знает свойства " + std::string(property));
}

void SberServerSimulator::set(std::string_view property, const Variant&) {
    throw DeviceError("Сервер Сбербанка не знает свойства " + std::string(property));
}

// The trace entry is made before the name is checked, so an unknown method is recorded as well and
// then raises DeviceError.
Variant SberServerSimulator::call(std::string_view method, std::vector<Variant>& args) {
    Trace.push_back(traced(method, args));
    if (method == "SParam") {
        Params[arg(args, 0)] = arg(args, 1);
        return Variant(0);
    }
    if (method == "GParamString") {
        const auto it = Params.find(arg(args, 0));
        return Variant(it == Params.end() ? std::string() : it->second);
    }
    if (method == "Clear") {
        Params.clear();
        return Variant(0);
    }
    if (method == "NFun") {
        // A missing or non-integer argument counts as code 0.
        const int code = static_cast<int>(args.empty() ? 0 : args[0].asIntOr(0));
        const auto it = Results.find(code);
        result_ = it == Results.end() ? 0 : it->second;
        // A function of the bank answers with its parameters and receipt.
        if (code >= 4000)
            for (const auto& [name, value] : Answer) Params[name] = value;
        return Variant(result_);
    }
    throw DeviceError("Сервер Сбербанка не знает метода " + std::string(method));
}

Variant InpasLinkSimulator::get(std::string_view property) {
    // Reads -1 until an exchange has taken place since the last Open. Close does not reset this,
    // so the status can still be read afterwards.
    if (property == "Status") return Variant(exchanged_ ? Status : -1);
    if (property == "ReceiptText") return Variant(ReceiptText);
    if (property == "ErrorText") return Variant(ErrorText);
    throw DeviceError("Коннектор ИНПАС не знает свойства " + std::string(property));
}

void InpasLinkSimulator::set(std::string_view property, const Variant&) {
    throw DeviceError("Коннектор ИНПАС не знает свойства " + std::string(property));
}

Variant InpasLinkSimulator::call(std::string_view method, std::vector<Variant>& args) {
    Trace.push_back(traced(method, args));
    if (method == "Open") {
        Opened = true;
        exchanged_ = false;
    } else if (method == "Close") {
        Opened = false;
    } else if (method == "Exchange") {
        if (!Opened) throw DeviceError("Коннектор ИНПАС не открыт");
        Request.clear();
        // Argument 0, the time-out, is left out: Exchange(30,a,b) stores a and b.
        for (size_t i = 1; i < args.size(); ++i) Request.push_back(args[i].toString());
        exchanged_ = true;
    } else if (method != "Connect" && method != "SetSerial") {
        throw DeviceError("Коннектор ИНПАС не знает метода " + std::string(method));
    }
    return Variant(0);
}

// Each creation gives a new object with default fields, so no parameters or traces carry over
// between drivers.
void RegisterBankTerminalSimulators() {
    DriverRegistry& r = DriverRegistry::instance();
    r.registerSimulator(kSberServerProgId, [] { return std::make_unique<SberServerSimulator>(); });
    r.registerSimulator(kInpasLinkProgId, [] { return std::make_unique<InpasLinkSimulator>(); });
}

} // namespace qx::devices
