#include "platform/devices/CasScaleSimulators.h"

namespace qx::devices {

CasTcpServerSimulator::CasTcpServerSimulator(std::shared_ptr<CasTcpServerState> State)
    : PropertyBagDriver(kCasTcpServerName) {
    auto s = std::move(State);
    defineMethod("Ping", [s](std::vector<Variant>&) {
        ++s->Pings;
        return Variant(s->AnswersPing ? 1 : 0);
    });
    defineMethod("OpenConnection", [s](std::vector<Variant>&) {
        ++s->OpenCalls;
        return Variant(s->Opens ? 1 : 0);
    });
    defineMethod("LP16TCPSendPLU", [s](std::vector<Variant>& args) {
        const size_t n = s->Sent.size();
        s->Sent.push_back(args);
        return Variant(n < s->SendAnswers.size() ? s->SendAnswers[n] : 0);
    });
    defineMethod("CloseConnection", [s](std::vector<Variant>&) {
        ++s->Closes;
        return Variant();
    });
}

ForCasSimulator::ForCasSimulator(std::shared_ptr<ForCasState> State) : PropertyBagDriver(kCasForCasName) {
    auto s = std::move(State);
    auto fail = [](const char* what) { throw DeviceError(std::string("ForCas: ") + what); };
    defineMethod("Init", [s, fail](std::vector<Variant>&) {
        if (s->FailInit) fail("Init");
        return Variant();
    });
    defineMethod("Connection", [s, fail](std::vector<Variant>& args) {
        s->ConnectionArgs = args;
        if (s->FailConnection) fail("Connection");
        return Variant();
    });
    defineMethod("SetPlu", [s](std::vector<Variant>& args) {
        s->Lines.push_back(args.empty() ? std::string() : args[0].asString());
        return Variant();
    });
    defineMethod("SendPlu", [s, fail](std::vector<Variant>&) {
        ++s->Sends;
        if (s->FailSend) fail("SendPlu");
        return Variant();
    });
    defineMethod("GetState", [s](std::vector<Variant>& args) {
        const size_t n = static_cast<size_t>(s->StateCalls++);
        const int state = s->States.empty() ? 99 : s->States[std::min(n, s->States.size() - 1)];
        if (!args.empty()) args[0] = Variant(state);
        return Variant();
    });
    defineMethod("GetTransStatus", [](std::vector<Variant>& args) {
        if (args.size() > 1) args[1] = Variant(std::string("OK"));
        return Variant();
    });
    for (const char* name : {"Close", "Disconnect"})
        defineMethod(name, [s, name](std::vector<Variant>&) {
            s->Closing.emplace_back(name);
            return Variant();
        });
}

void RegisterCasScaleSimulators(std::shared_ptr<CasTcpServerState> Tcp, std::shared_ptr<ForCasState> ForCas) {
    DriverRegistry& r = DriverRegistry::instance();
    r.registerSimulator(kCasTcpServerName, [Tcp] {
        return std::make_unique<CasTcpServerSimulator>(Tcp ? Tcp : std::make_shared<CasTcpServerState>());
    });
    r.registerSimulator(kCasForCasName, [ForCas] {
        return std::make_unique<ForCasSimulator>(ForCas ? ForCas : std::make_shared<ForCasState>());
    });
}

} // namespace qx::devices
