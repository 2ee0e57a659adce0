#include "loyalty/WebSMSSender.h"

#include "core/data/JSON.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "loyalty/BonusClient.h"
#include "script/library/NetClients.h"
#include "script/library/csSocketFunctions.h"
#include "platform/os/XmlText.h"

#include <curl/curl.h>
#include <pugixml.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::string_view kSmsSection = "SMS";

// A value of a query, percent-encoded.
std::string q(std::string_view v) {
    CURL* h = curl_easy_init();
    char* e = curl_easy_escape(h, v.data(), static_cast<int>(v.size()));
    std::string out = e ? e : "";
    curl_free(e);
    curl_easy_cleanup(h);
    return out;
}

std::string xmlText(std::string_view v) { return qx::os::XmlEscape(v); }

const pugi::xml_node findElement(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && std::string_view(c.name()) == name) return c;
        if (pugi::xml_node found = findElement(c, name)) return found;
    }
    return {};
}

std::string upperTrim(std::string_view s) { return UpperCaseRus(Trim(s)); }

} // namespace

std::string XmlElementText(std::string_view Name, std::string_view Answer) {
    pugi::xml_document doc;
    if (!doc.load_buffer(Answer.data(), Answer.size())) return {};
    const std::string name(Name);
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node found = findElement(root, name.c_str());
    return found ? std::string(found.text().get()) : std::string();
}

std::string JsonFieldValue(std::string_view Name, std::string_view Answer) {
    const std::string key = std::string(Name) + "\":";
    const std::size_t at = Answer.find(key);
    if (at == std::string_view::npos || at == 0) return "OK";
    std::string rest(Answer.substr(std::min(Answer.size(), at + key.size() + 1), 1000));
    const std::size_t quote = rest.find('"');
    std::size_t stop = rest.find(',');
    if (stop == std::string::npos) stop = rest.find('\n');
    // The last member of an object ends at its closing brace.
    if (stop == std::string::npos) stop = rest.find('}');
    std::string value;
    if (stop != std::string::npos && (quote == std::string::npos || stop < quote)) {
        value = rest.substr(0, stop);
    } else if (quote != std::string::npos) {
        std::string after = rest.substr(quote + 1);
        std::size_t end = after.find('"');
        if (end == std::string::npos) end = after.find('\n');
        value = end == std::string::npos ? after : after.substr(0, end);
    } else {
        value = rest;
    }
    return Trim(value);
}

void ParseErrorElement(std::string_view Answer, std::string& Text, std::string& Code) {
    const std::string_view open = "<error code=\"";
    const std::size_t at = Answer.find(open);
    if (at == std::string_view::npos) {
        Text = "OK";
        Code = "0";
        return;
    }
    const std::size_t codeStart = at + open.size();
    const std::size_t codeEnd = Answer.find("\">", codeStart);
    if (codeEnd == std::string_view::npos) {
        Code = std::string(Answer.substr(codeStart));
        Text.clear();
        return;
    }
    Code = std::string(Answer.substr(codeStart, codeEnd - codeStart));
    const std::size_t textEnd = Answer.find("</error>", codeEnd + 2);
    Text = std::string(Answer.substr(codeEnd + 2, textEnd == std::string_view::npos ? std::string_view::npos
                                                                                    : textEnd - codeEnd - 2));
}

std::string XmlServiceErrorText(std::string_view Code) {
    switch (StrToIntSafe(Code)) {
    case 1:
        return "Удачная операция";
    case 499:
        return "Не достаточно переданных параметров, пустые значения xml или нет обязательных параметров";
    case 500:
        return "Логин или пароль неверны";
    case 504:
        return "Не все тарифы пользователя определены";
    case 505:
        return "Пользователь заблокирован";
    case 600:
    case 612:
        return "Не определен signature";
    case 610:
        return "Не определен numbParts";
    case 611:
        return "Не определен part";
    case 613:
        return "Не определен text";
    case 614:
        return "Не определен phone";
    case 615:
        return "Не определен onlyDelivery";
    case 616:
        return "Не определен unixTime";
    case 617:
        return "Нет предыдущих xml частей";
    case 618:
        return "Превышено допустимое количество получателей";
    case 619:
        return "Нет ни одного валидного телефонного номера получателя";
    case 700:
        return "action указан неверно";
    case 800:
        return "ошибка парсера (кривая xml)";
    default:
        return "Неизвестная ошибка";
    }
}

std::string NormalizeSmsPhone(std::string_view Phone) {
    std::string p = Trim(Phone);
    if (!p.empty() && (p.front() == '8' || p.front() == '+')) p.erase(0, 1);
    if (p.empty() || p.front() != '7') p = "7" + p;
    return p.size() == 11 ? p : std::string();
}

TWebSMSSenderD7::TWebSMSSenderD7() = default;

std::string TWebSMSSenderD7::HttpGetText(const std::string& Address) {
    if (const std::string refusal = WebAddressRefusal(Address); !refusal.empty())
        throw std::runtime_error("Cannot open URL " + Address.substr(0, Address.find('?')) + ": " + refusal);
    qx::net::Handle h;
    qx::net::Request r;
    r.Url = Address;
    r.Headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
    r.TimeoutSeconds = TimeoutSeconds;
    const qx::net::Result res = h.perform(r);
    // The query holds the account: only the address goes into the text.
    if (!res.ok() || res.Status >= 400) throw std::runtime_error("Cannot open URL " + Address.substr(0, Address.find('?')));
    return res.Body;
}

std::string TWebSMSSenderD7::post(const std::string& Address, const std::string& Body) {
    if (const std::string refusal = WebAddressRefusal(Address); !refusal.empty()) throw std::runtime_error(refusal);
    qx::net::Handle h;
    qx::net::Request r;
    r.Url = Address;
    r.Post = true;
    r.Upload = &Body;
    r.Headers = {"Content-Type: text/xml; charset=utf-8"};
    r.TimeoutSeconds = TimeoutSeconds;
    const qx::net::Result res = h.perform(r);
    if (!res.ok()) throw std::runtime_error(res.Error);
    if (res.Status >= 400) throw std::runtime_error(res.StatusLine);
    return res.Body;
}

bool TWebSMSSenderD7::SendSMS(const std::string& PhoneList, const std::string& Message) {
    ErrorText.clear();
    ErrorCode.clear();
    bool ok = false;
    std::string base = Url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string text = Trim(Message);
    try {
        if (Provider == 0) {
            TJSONobject o;
            o.AddString("http_username", Login);
            o.AddString("http_password", Password);
            o.AddString("message", text);
            o.AddString("phone_list", PhoneList);
            if (!Trim(SenderName).empty()) o.AddString("fromPhone", SenderName);
            if (IsTestMode) o.AddString("test", "1");
            const std::string answer = HttpGetText(base + "/json_in5.asp?json=" + q(o.JSONText()));
            // An answer without its "error" member is no success.
            if (answer.find("\"error\":") == std::string::npos) {
                ErrorText = "Неверный ответ SMS-шлюза";
                ErrorCode = "-1";
            } else {
                ErrorText = JsonFieldValue("error", answer);
                ok = upperTrim(ErrorText) == "OK";
                ErrorCode = ok ? "0" : JsonFieldValue("err_num", answer);
            }
        } else if (Provider == 1) {
            const auto unixTime = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
            std::string body = "<?xml version='1.0' encoding='UTF-8'?><data> <login>" + xmlText(Login) + "</login>" +
                               "<pass>" + xmlText(Password) + "</pass>" + "<action>smsSendSameText</action>" +
                               "<unixTime>" + std::to_string(unixTime) + "</unixTime>" + "<numbParts>1</numbParts>" +
                               "<part>1</part>";
            if (!Trim(SenderName).empty()) body += "<signature>" + xmlText(SenderName) + "</signature>";
            body += "<text>" + xmlText(text) + "</text>" + "<onlyDelivery>1</onlyDelivery>" + "<phone>" +
                    xmlText(PhoneList) + "</phone>" + "</data>";
            try {
                const std::string answer = post(base + "/index.php?r=xmlService/default", body);
                ErrorCode = upperTrim(XmlElementText("code", answer));
                ok = ErrorCode == "1";
                if (!ok) ErrorText = XmlServiceErrorText(ErrorCode);
            } catch (const std::exception& e) {
                ErrorText = std::string("exception: ") + e.what();
            }
        } else if (Provider == 2) {
            std::string query = "login=" + q(Login) + "&psw=" + q(Password) + "&mes=" + q(text) + "&phones=" +
                                q(PhoneList) + "&charset=utf-8&fmt=3";
            if (!Trim(SenderName).empty()) query += "&sender=" + q(SenderName);
            if (IsTestMode) query += "&cmt=test";
            try {
                const std::string answer = HttpGetText(base + "/sys/send.php?" + query);
                if (answer.find("\"error\":") == std::string::npos) {
                    ErrorText = "Неверный ответ SMS-шлюза";
                    ErrorCode = "-1";
                } else {
                    ErrorText = JsonFieldValue("error", answer);
                    ok = upperTrim(ErrorText) == "OK";
                    ErrorCode = ok ? "0" : JsonFieldValue("error_code", answer);
                }
            } catch (const std::exception& e) {
                ErrorText = std::string("exception: ") + e.what();
            }
        } else if (Provider == 3) {
            const std::string query = "user=" + q(Login) + "&pass=" + q(Password) + "&action=post_sms" +
                                      "&gzip=none" + "&message=" + q(Message) + "&target=" + q(PhoneList) +
                                      "&sender=" + q(SenderName);
            try {
                const std::string answer = HttpGetText(base + "/public/http/?" + query);
                ParseErrorElement(answer, ErrorText, ErrorCode);
                ok = ErrorText == "OK" || ErrorCode == "-20167";
            } catch (const std::exception& e) {
                ErrorText = std::string("exception: ") + e.what();
            }
        } else {
            return false;
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (ErrorText.find("exception:") != std::string::npos) ok = false;
    return ok;
}

std::string TWebSMSSenderD7::CheckBalance() {
    if (Provider != 1) return {};
    std::string base = Url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    try {
        const std::string answer =
            post(base + "/index.php?r=xmlService/default",
                 "<?xml version='1.0' encoding='UTF-8'?><data> <login>" + xmlText(Login) + "</login>" + "<pass>" +
                     xmlText(Password) + "</pass>" + "<action>balance</action>" + "</data>");
        ErrorCode = upperTrim(XmlElementText("code", answer));
        if (ErrorCode != "1") ErrorText = XmlServiceErrorText(ErrorCode);
        return answer;
    } catch (const std::exception&) {
        ErrorText = "exception";
        return {};
    }
}

void ReadSmsSettings(TcsCommonSetting& S, TWebSMSSenderD7& Sender) {
    Sender.Provider = S.ReadChoice(kSmsSection, "SMSPROVIDER", "Шлюз JSON;Шлюз XML;Шлюз HTTP-1;Шлюз HTTP-2", 0,
                                   "Провайдер SMS");
    S.ReadString(kSmsSection, "SMSLOGIN", Sender.Login, "", "Логин сервиса SMS рассылок");
    S.ReadPassword(kSmsSection, "SMSPASS", Sender.Password, "", "Пароль сервиса SMS рассылок");
    S.ReadString(kSmsSection, "SMSSENDERNAME", Sender.SenderName, "", "Имя отправителя SMS рассылок");
    S.ReadString(kSmsSection, "SMSURL", Sender.Url, "", "Адрес SMS-шлюза");
}

TWebSMSSender::TWebSMSSender() {
    if (csCommonSetting) ReadSmsSettings(*csCommonSetting, *this);
}

TWebSMSSender::TWebSMSSender(TcsCommonSetting& Settings) { ReadSmsSettings(Settings, *this); }

TSmsRun SendSmsToCards(TWebSMSSenderD7& Sender, const std::vector<TSmsCard>& Cards, const std::string& Text,
                       bool Package, const std::function<void(int, int)>& Progress,
                       const std::function<bool()>& Cancelled) {
    TSmsRun run;
    std::string package;
    std::vector<int> inPackage;
    int counter = 0;
    auto sendPackage = [&] {
        if (package.empty()) return;
        if (Sender.SendSMS(package, Trim(Text))) {
            run.Sent.insert(run.Sent.end(), inPackage.begin(), inPackage.end());
        } else {
            run.Errors.push_back("Пакет.  Код ошибки: " + Sender.ErrorCode + " Текст ошибки: " + Sender.ErrorText);
        }
        package.clear();
        inPackage.clear();
        counter = 0;
    };
    int done = 0;
    for (const TSmsCard& card : Cards) {
        if (Cancelled && Cancelled()) break;
        const std::string phone = NormalizeSmsPhone(card.Phone);
        if (!phone.empty()) {
            if (Package) {
                package += (package.empty() ? "" : Sender.Separator()) + phone;
                inPackage.push_back(card.Id);
                ++counter;
            } else if (Sender.SendSMS(phone, Trim(Text))) {
                run.Sent.push_back(card.Id);
            } else {
                run.Errors.push_back("Карта: \"" + card.Code + "\". Телефон: \"" + card.Phone + ". Код ошибки: " +
                                     Sender.ErrorCode + " Текст ошибки: " + Sender.ErrorText);
            }
        } else {
            run.Errors.push_back("Карта: \"" + card.Code + "\". Телефон: \"" + card.Phone + ". Код ошибки: " +
                                 Sender.ErrorCode + " Текст ошибки: Неправильный номер телефона");
        }
        if (Progress) Progress(++done, static_cast<int>(Cards.size()));
        // A package holds 4,000 numbers at most.
        if (Package && counter >= 4000) sendPackage();
    }
    if (Package) sendPackage();
    return run;
}

namespace {

class ScriptSender : public IScriptSmsSender {
public:
    bool SendSMS(const std::string& PhoneList, const std::string& Message) override {
        return sender_.SendSMS(PhoneList, Message);
    }
    std::string CheckBalance() override { return sender_.CheckBalance(); }
    std::string ErrorText() const override { return sender_.ErrorText; }
    std::string ErrorCode() const override { return sender_.ErrorCode; }
    bool IsTestMode() const override { return sender_.IsTestMode; }
    void SetTestMode(bool On) override { sender_.IsTestMode = On; }

private:
    TWebSMSSender sender_;
};

} // namespace

void InstallSmsScriptSender() {
    ScriptSmsSenderMaker() = [] { return std::unique_ptr<IScriptSmsSender>(std::make_unique<ScriptSender>()); };
}
