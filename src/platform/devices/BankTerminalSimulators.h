#pragma once

// Simulators of the banks' software behind the payment terminal: the
// Sberbank server ("SBRFSRV.Server": NFun with a function code, SParam and
// GParamString of named parameters, Clear) and the INPAS connector's link
// ("DualConnector.DCLink": Open, Connect to the local service, SetSerial,
// Exchange of a request given as arguments in the connector's order with a
// time-out first, the answer in Status, ReceiptText and ErrorText, Close).
//
//   auto sber = std::make_unique<SberServerSimulator>();
//   sber->Answer = {{"ClientCard", "4276123456789012"}, {"Amount", "12345"}};
//   sber->Results[4000] = 0;
//
// Every call is kept in Trace ("NFun(4000)", "SParam(Amount,12345)").

#include "platform/devices/AutomationDriver.h"

#include <map>
#include <string>
#include <vector>

namespace qx::devices {

inline constexpr const char* kSberServerProgId = "SBRFSRV.Server";
inline constexpr const char* kInpasLinkProgId = "DualConnector.DCLink";

class SberServerSimulator : public AutomationDriver {
public:
    std::string driverName() const override { return kSberServerProgId; }
    Variant get(std::string_view property) override;
    void set(std::string_view property, const Variant& value) override;
    Variant call(std::string_view method, std::vector<Variant>& args) override;
    int resultCode() const override { return result_; }

    // The result of a function code (0 when not given).
    std::map<int, int> Results;
    // Parameters the server reports after a function.
    std::map<std::string, std::string> Answer;
    // Parameters as set and reported.
    std::map<std::string, std::string> Params;
    std::vector<std::string> Trace;

private:
    int result_ = 0;
};

class InpasLinkSimulator : public AutomationDriver {
public:
    std::string driverName() const override { return kInpasLinkProgId; }
    Variant get(std::string_view property) override;
    void set(std::string_view property, const Variant& value) override;
    Variant call(std::string_view method, std::vector<Variant>& args) override;
    int resultCode() const override { return 0; }

    // The answer of the next exchange.
    int Status = 1;
    std::string ReceiptText;
    std::string ErrorText;
    std::vector<std::string> Trace;
    // The request of the last exchange, as given.
    std::vector<std::string> Request;
    bool Opened = false;

private:
    bool exchanged_ = false;
};

// Registers both under their names (offered when simulators are allowed).
void RegisterBankTerminalSimulators();

} // namespace qx::devices
