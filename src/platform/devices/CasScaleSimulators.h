#pragma once

// The two servers of the CAS label-printing scales, as drivers: the CAS TCP
// server of LP scales ("CAS.TCPserv": Ping, OpenConnection, LP16TCPSendPLU,
// CloseConnection) and the ForCas server of CL-5000JR scales ("CAS.ForCas":
// Init, Close, Disconnect, SendPlu, SetPlu, Connection, GetState,
// GetTransStatus; a failure raises). Their simulators keep what they were
// sent in a state object the tests look at.
//
//   auto state = std::make_shared<qx::devices::CasTcpServerState>();
//   state->SendAnswers = {1};   // the first item refused with code 1
//   RegisterCasScaleSimulators(state, nullptr);

#include "platform/devices/AutomationDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kCasTcpServerName = "CAS.TCPserv";
inline constexpr const char* kCasForCasName = "CAS.ForCas";

struct CasTcpServerState {
    bool AnswersPing = true;
    bool Opens = true;
    // Answers of LP16TCPSendPLU in order; 0 once they run out.
    std::vector<int> SendAnswers;
    // The arguments of every LP16TCPSendPLU call.
    std::vector<std::vector<Variant>> Sent;
    int Pings = 0, OpenCalls = 0, Closes = 0;
};

struct ForCasState {
    bool FailInit = false, FailConnection = false, FailSend = false;
    // What GetState answers in order; the last answer repeats (99: done).
    std::vector<int> States{99};
    std::vector<std::string> Lines;
    std::vector<Variant> ConnectionArgs;
    int Sends = 0, StateCalls = 0;
    // The closing calls in their order ("Disconnect", "Close").
    std::vector<std::string> Closing;
};

class CasTcpServerSimulator : public PropertyBagDriver {
public:
    explicit CasTcpServerSimulator(std::shared_ptr<CasTcpServerState> State);
};

class ForCasSimulator : public PropertyBagDriver {
public:
    explicit ForCasSimulator(std::shared_ptr<ForCasState> State);
};

// Registers both simulators (a missing state: one of its own per server
// made). The program registers them with fresh states; they are offered
// only when simulators are switched on.
void RegisterCasScaleSimulators(std::shared_ptr<CasTcpServerState> Tcp = nullptr,
                                std::shared_ptr<ForCasState> ForCas = nullptr);

} // namespace qx::devices
