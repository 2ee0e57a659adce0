#pragma once

// The SMS sender over one of four web SMS gateways. Each provider has its
// own request (a JSON text in a query, an XML body, two form-style queries)
// and its own answers; SendSMS turns the answer into a result, an error code
// and an error text, and never raises. The gateway's address is the setting
// SMS/SMSURL: https, or plain http to this machine only. Values go through
// the JSON, XML and URL encoders; neither a URL nor a body reaches a log.
//
//   TWebSMSSender sms;                 // provider and account from the settings
//   if (!sms.SendSMS("79001234567", "Скидка 10%")) ... sms.ErrorCode, sms.ErrorText ...

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TcsCommonSetting;

// The first element of that name met below the root, depth first; empty
// when there is none or the text is no XML.
std::string XmlElementText(std::string_view Name, std::string_view Answer);
// The value of a member of a JSON-like answer as the gateways give it ("OK"
// when the member is missing).
std::string JsonFieldValue(std::string_view Name, std::string_view Answer);
// `<error code="…">text</error>`: the text and the code ("OK" and "0" when
// there is no such element).
void ParseErrorElement(std::string_view Answer, std::string& Text, std::string& Code);
// The text of a result code of provider 1.
std::string XmlServiceErrorText(std::string_view Code);
// A card holder's phone as the gateways take it: eleven characters
// beginning with 7; empty when the number cannot be one.
std::string NormalizeSmsPhone(std::string_view Phone);

class TWebSMSSenderD7 {
public:
    TWebSMSSenderD7();
    virtual ~TWebSMSSenderD7() = default;

    std::string SenderName;
    bool IsTestMode = false;
    std::string Login;
    std::string Password;
    std::string ErrorText;
    std::string ErrorCode;
    int Provider = 0;
    // The gateway's address (scheme, host and port).
    std::string Url;
    int TimeoutSeconds = 30;

    // The phones as the caller joins them ("/" for provider 1, "," else).
    bool SendSMS(const std::string& PhoneList, const std::string& Message);
    // Provider 1's answer text; empty for the others (nothing is sent).
    std::string CheckBalance();
    // The separator of phones in one request of the provider.
    std::string Separator() const { return Provider == 1 ? "/" : ","; }
    // The answer text of a GET; raises with the address (without its query)
    // when it cannot be fetched.
    std::string HttpGetText(const std::string& Url);

private:
    std::string post(const std::string& Url, const std::string& Body);
};

// Provider, login, password and sender name from section SMS.
class TWebSMSSender : public TWebSMSSenderD7 {
public:
    TWebSMSSender();
    explicit TWebSMSSender(TcsCommonSetting& Settings);
};

// Reads section SMS into a sender (each setting made with its default and
// caption when missing).
void ReadSmsSettings(TcsCommonSetting& Settings, TWebSMSSenderD7& Sender);

// One text to the holders of some cards: every card with a valid number is
// sent to (one request each, or packages of up to 4,000 numbers), each
// failure is a line of Errors, and Sent lists the cards the gateway took
// (in package mode only once their package was accepted).
struct TSmsCard {
    int Id = 0;
    std::string Code;
    std::string Phone;
};
struct TSmsRun {
    std::vector<int> Sent;
    std::vector<std::string> Errors;
};
TSmsRun SendSmsToCards(TWebSMSSenderD7& Sender, const std::vector<TSmsCard>& Cards, const std::string& Text,
                       bool Package, const std::function<void(int Done, int Total)>& Progress = {},
                       const std::function<bool()>& Cancelled = {});

// Puts the sender behind the scripts' class TWebSMSSender.
void InstallSmsScriptSender();
