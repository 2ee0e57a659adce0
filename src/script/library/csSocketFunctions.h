#pragma once

// TcsSocketFunctions: mail, HTTP, HTTPS, FTP, POP3 and SMS for scripts. Its
// module class is in the engine's list of module classes, so every global
// unit gets the Internet classes (TIdHTTP, TIdHTTPS, TIdFTP, TIdPOP3,
// TIdSMTP, TIdMessage with its addresses and parts, TWebSMSSender) and the
// functions SendMail, SendMailWTimeOut and GetFileFromHTTP.
//
// The objects' published properties (Host, Port, Username, Password,
// Passive, ConnectTimeout, ReadTimeout, Request.CustomHeaders, From,
// Recipients, Subject, Body ...) are reached by name.
//
//   var http: TIdHTTP;
//   begin
//     http := TIdHTTP.Create(nil);
//     http.Request.CustomHeaders.Add('X-Shop: 12');
//     ShowMessage(http.GET('https://example.com/rates.json'));
//     http.Free;
//   end.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the scripts' TWebSMSSender does. The SMS sender lives with the
// loyalty cards, above this library: its module installs the maker here.
// Without one the class answers "Отправка SMS в этой версии не подключена".
class IScriptSmsSender {
public:
    virtual ~IScriptSmsSender() = default;
    virtual bool SendSMS(const std::string& PhoneList, const std::string& Message) = 0;
    virtual std::string CheckBalance() = 0;
    virtual std::string ErrorText() const = 0;
    virtual std::string ErrorCode() const = 0;
    virtual bool IsTestMode() const = 0;
    virtual void SetTestMode(bool On) = 0;
};
std::function<std::unique_ptr<IScriptSmsSender>()>& ScriptSmsSenderMaker();

// Puts TcsSocketFunctions into the engine's list of module classes.
void RegisterSocketFunctions();

// The common setting that lists the SHA-256 fingerprints of servers whose
// certificates the administrator trusts though no authority signed them.
inline constexpr const char* TrustedCertificatesSection = "ИНТЕРНЕТ";
inline constexpr const char* TrustedCertificatesName = "TrustedCertificates";
// The fingerprints listed there (the setting is made, empty, when missing).
std::vector<std::string> TrustedCertificateFingerprints();

// The common setting of the time-out (seconds) of connecting to a server and
// of waiting for its next byte, where a script's client sets none; 30 when
// missing (the setting is made then).
inline constexpr const char* NetTimeoutSection = "ИНТЕРНЕТ";
inline constexpr const char* NetTimeoutName = "NetTimeOut";
int NetTimeoutSeconds();
// The time-out of a whole request where its client sets none, in seconds,
// from the common setting qx::net::RequestTimeoutName (minutes; made with
// its default when missing).
int NetRequestTimeoutSeconds();

// The most bytes GetFileFromHTTP writes into its file.
inline constexpr std::size_t kMaxHttpDownloadBytes = std::size_t{2} << 30;
