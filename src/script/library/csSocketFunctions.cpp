#include "script/library/csSocketFunctions.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/report/ReportMail.h"
#include "core/script/ClassRegistration.h"
#include "core/script/Ops.h"
#include "core/script/Reflection.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "core/mail/MimeMessage.h"
#include "script/library/NetClients.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;
using qx::script::host::Reg;
using qx::script::host::Self;

namespace {

using Args = std::vector<Variant>;
namespace fs = std::filesystem;

const char* const catInternet = "Интернет";

// A header value a script sets: a line break would start a header of the
// script's making, so it becomes a space.
std::string oneLine(const Variant& v) {
    std::string s = toText(v);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// ================================================================ objects

// An object of the Internet classes: its published properties and methods
// by name (in capitals), served by the reflector below.
class NetObject : public qx::script::ScriptObject {
public:
    explicit NetObject(std::string cls, std::string base = "TComponent") : class_(std::move(cls)), base_(std::move(base)) {}
    void* address() const noexcept override { return freed_ ? nullptr : const_cast<NetObject*>(this); }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return base_; }
    bool free() override {
        if (!ownedByScript) return false;
        freed_ = true;
        released();
        return true;
    }
    virtual bool get(const std::string&, Variant&) { return false; }
    virtual bool set(const std::string&, const Variant&) { return false; }
    virtual bool call(const std::string&, Args&, Variant&) { return false; }
    bool ownedByScript = true;

protected:
    virtual void released() {}

private:
    std::string class_, base_;
    bool freed_ = false;
};

class NetReflector : public qx::script::Reflector {
public:
    bool get(const Variant& o, const std::string& name, Variant& out) override {
        auto* n = dynamic_cast<NetObject*>(o.liveObject());
        return n && (n->get(name, out) || n->call(name, empty_, out));
    }
    bool set(const Variant& o, const std::string& name, const Variant& value) override {
        auto* n = dynamic_cast<NetObject*>(o.liveObject());
        return n && n->set(name, value);
    }
    bool call(const Variant& o, const std::string& name, std::vector<Variant>& args, Variant& out) override {
        auto* n = dynamic_cast<NetObject*>(o.liveObject());
        return n && n->call(name, args, out);
    }

private:
    Args empty_;
};

template <class T>
T& objectOf(const Variant& v, const char* cls) {
    auto* o = dynamic_cast<T*>(v.liveObject());
    if (!o) raiseError(std::string("Объект ") + cls + " не существует", "EAccessViolation");
    return *o;
}

// A string list that reads and writes a text another object keeps.
Variant boundLines(std::shared_ptr<void> owner, std::function<std::string()> read, std::function<void(const std::string&)> write) {
    qx::script::BoundText b;
    b.alive = owner;
    b.read = std::move(read);
    b.write = std::move(write);
    return Variant::object(std::make_shared<qx::script::StringsObject>(std::move(b)));
}

std::string joinLines(const std::vector<std::string>& lines, const char* sep = "\r\n") {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? sep : "") + lines[i];
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Connection settings every client has.
bool getConnection(const qx::net::Connection& c, const std::string& n, Variant& out) {
    if (n == "HOST") out = Variant(c.Host);
    else if (n == "PORT") out = Variant(std::int64_t{c.Port});
    else if (n == "USERNAME") out = Variant(c.Username);
    else if (n == "PASSWORD") out = Variant(c.Password);
    else if (n == "CONNECTTIMEOUT") out = Variant(std::int64_t{c.ConnectTimeoutMs});
    else if (n == "READTIMEOUT") out = Variant(std::int64_t{c.ReadTimeoutMs});
    // Not chosen reads as Indy's default, utNoTLSSupport.
    else if (n == "USETLS") out = Variant(std::int64_t{std::max(0, c.UseTLS)});
    else return false;
    return true;
}

bool setConnection(qx::net::Connection& c, const std::string& n, const Variant& v) {
    if (n == "HOST") c.Host = toText(v);
    else if (n == "PORT") c.Port = static_cast<int>(toInt(v));
    else if (n == "USERNAME") c.Username = toText(v);
    else if (n == "PASSWORD") c.Password = toText(v);
    else if (n == "CONNECTTIMEOUT") c.ConnectTimeoutMs = static_cast<int>(toInt(v));
    else if (n == "READTIMEOUT") c.ReadTimeoutMs = static_cast<int>(toInt(v));
    else if (n == "USETLS") c.UseTLS = static_cast<int>(std::clamp<std::int64_t>(toInt(v), 0, 3));
    else return false;
    return true;
}

std::string hostPort(const qx::net::Connection& c, int defaultPort) {
    if (c.Host.empty()) raiseError("Не указан сервер (Host)", "EIdHostRequired");
    const int port = c.Port > 0 ? c.Port : defaultPort;
    const bool ipv6 = c.Host.find(':') != std::string::npos && c.Host.front() != '[';
    return (ipv6 ? "[" + c.Host + "]" : c.Host) + ":" + std::to_string(port);
}

// ---------------------------------------------------------------- message

class MessageObject;

// The message's date as the workstation's time (0 when it has none).
TDateTime localDateTime(const std::string& header) {
    const std::optional<std::int64_t> utc = MimeMessage::ParseDate(header);
    if (!utc) return TDateTime(0.0);
    const std::time_t t = static_cast<std::time_t>(*utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    return TDateTime::fromDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// A script's date (the workstation's time) as the header writes it; a
// text is taken as a header's date when it reads as one.
std::string dateHeader(const Variant& v) {
    if (v.isText()) {
        const std::string text = toText(v);
        if (const auto utc = MimeMessage::ParseDate(text)) return MimeMessage::FormatDate(*utc);
    }
    const TDateTime d = qx::script::toDate(v);
    if (d.Value == 0.0) return {};
    const double seconds = std::round(d.timePart() * 86400.0);
    std::tm tm{};
    tm.tm_year = d.year() - 1900;
    tm.tm_mon = d.month() - 1;
    tm.tm_mday = d.day();
    tm.tm_hour = static_cast<int>(seconds) / 3600;
    tm.tm_min = static_cast<int>(seconds) / 60 % 60;
    tm.tm_sec = static_cast<int>(seconds) % 60;
    tm.tm_isdst = -1;
    return MimeMessage::FormatDate(static_cast<std::int64_t>(std::mktime(&tm)));
}

// One address of a message: its sender, or an entry of one of its lists.
class AddressItemObject : public NetObject {
public:
    AddressItemObject(std::shared_ptr<MimeMessage> m, int list, std::size_t index)
        : NetObject("TIdEMailAddressItem", "TCollectionItem"), msg(std::move(m)), list_(list), index_(index) {
        ownedByScript = false;
    }
    std::shared_ptr<MimeMessage> msg;
    MailAddress& address() {
        if (list_ < 0) return list_ == -1 ? msg->From : msg->Sender;
        std::vector<MailAddress>& l = listOf(*msg, list_);
        if (index_ >= l.size()) raiseError("Адрес удален из списка", "EListError");
        return l[index_];
    }
    static std::vector<MailAddress>& listOf(MimeMessage& m, int list) {
        switch (list) {
        case 1: return m.CCList;
        case 2: return m.BccList;
        case 3: return m.ReplyTo;
        default: return m.Recipients;
        }
    }
    bool get(const std::string& n, Variant& out) override {
        MailAddress& a = address();
        if (n == "ADDRESS") out = Variant(a.Address);
        else if (n == "NAME") out = Variant(a.Name);
        else if (n == "TEXT") out = Variant(a.Text());
        else if (n == "DOMAIN") out = Variant(a.Address.substr(a.Address.find('@') + 1));
        else if (n == "USER") out = Variant(a.Address.substr(0, a.Address.find('@')));
        else return false;
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        MailAddress& a = address();
        if (n == "ADDRESS") a.Address = oneLine(v);
        else if (n == "NAME") a.Name = oneLine(v);
        else if (n == "TEXT") a = MailAddress::Parse(oneLine(v));
        else return false;
        return true;
    }

private:
    int list_;  // -1 From, -2 Sender, 0 To, 1 Cc, 2 Bcc, 3 Reply-To
    std::size_t index_;
};

class AddressListObject : public NetObject {
public:
    AddressListObject(std::shared_ptr<MimeMessage> m, int list)
        : NetObject("TIdEMailAddressList", "TOwnedCollection"), msg(std::move(m)), list(list) {
        ownedByScript = false;
    }
    std::vector<MailAddress>& items() { return AddressItemObject::listOf(*msg, list); }
    Variant item(std::size_t i) { return Variant::object(std::make_shared<AddressItemObject>(msg, list, i)); }
    bool get(const std::string& n, Variant& out) override {
        if (n == "COUNT") out = Variant(static_cast<std::int64_t>(items().size()));
        else if (n == "EMAILADDRESSES") out = Variant(AddressListText(items()));
        else return false;
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n != "EMAILADDRESSES") return false;
        items() = ParseAddressList(oneLine(v));
        return true;
    }
    bool call(const std::string& n, Args& a, Variant& out) override {
        if (n == "CLEAR") items().clear();
        else if (n == "DELETE") {
            const std::int64_t i = toInt(a.at(0));
            if (i < 0 || i >= static_cast<std::int64_t>(items().size())) qx::script::host::listIndexError(i);
            items().erase(items().begin() + i);
        } else if (n == "ADD") {
            items().push_back({});
            out = item(items().size() - 1);
        } else {
            return false;
        }
        return true;
    }
    std::shared_ptr<MimeMessage> msg;
    int list;
};

class PartObject : public NetObject {
public:
    PartObject(std::shared_ptr<MimePart> p, std::string cls) : NetObject(std::move(cls), "TCollectionItem"), part(std::move(p)) {
        ownedByScript = false;
    }
    std::shared_ptr<MimePart> part;
    bool get(const std::string& n, Variant& out) override {
        if (n == "CONTENTTYPE") out = Variant(part->ContentType);
        else if (n == "CHARSET") out = Variant(part->CharSet);
        else if (n == "CONTENTID") out = Variant(part->ContentID);
        else if (n == "CONTENTDISPOSITION") out = Variant(part->ContentDisposition);
        else if (n == "FILENAME") out = Variant(part->FileName);
        else if (n == "BODY")
            out = boundLines(part, [p = part.get()] { return p->Content; }, [p = part.get()](const std::string& t) { p->Content = t; });
        else if (n == "HEADERS")
            out = boundLines(part, [p = part.get()] { return joinLines(p->ExtraHeaders); },
                             [p = part.get()](const std::string& t) { p->ExtraHeaders = splitLines(t); });
        else return false;
        return true;
    }
    // A text part answers PartType as attachments do.
    bool call(const std::string& n, Args&, Variant& out) override {
        if (n != "PARTTYPE") return false;
        out = Variant(std::int64_t{part->PartKind == MimePart::Kind::Text ? 0 : 1});
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n == "CONTENTTYPE") part->ContentType = oneLine(v);
        else if (n == "CHARSET") part->CharSet = oneLine(v);
        else if (n == "CONTENTID") part->ContentID = oneLine(v);
        else if (n == "FILENAME") part->FileName = oneLine(v);
        else return false;
        return true;
    }
};

Variant partRef(const std::shared_ptr<MimePart>& p) {
    if (!p) return Variant::nil();
    std::string cls = p->PartKind == MimePart::Kind::Text ? "TIdText"
                      : p->StoredPathName.empty()         ? "TIdAttachmentMemory"
                                                          : "TIdAttachmentFile";
    return Variant::object(std::make_shared<PartObject>(p, cls));
}

class PartsObject : public NetObject {
public:
    explicit PartsObject(std::shared_ptr<MimeMessage> m) : NetObject("TIdMessageParts", "TOwnedCollection"), msg(std::move(m)) {
        ownedByScript = false;
    }
    std::shared_ptr<MimeMessage> msg;
    bool get(const std::string& n, Variant& out) override {
        if (n != "COUNT") return false;
        out = Variant(static_cast<std::int64_t>(msg->Parts.size()));
        return true;
    }
    bool call(const std::string& n, Args& a, Variant&) override {
        if (n == "CLEAR") msg->Parts.clear();
        else if (n == "DELETE") {
            const std::int64_t i = toInt(a.at(0));
            if (i < 0 || i >= static_cast<std::int64_t>(msg->Parts.size())) qx::script::host::listIndexError(i);
            msg->Parts.erase(msg->Parts.begin() + i);
        } else {
            return false;
        }
        return true;
    }
};

class MessageObject : public NetObject {
public:
    MessageObject() : NetObject("TIdMessage", "TIdBaseComponent"), msg(std::make_shared<MimeMessage>()) {}
    std::shared_ptr<MimeMessage> msg;
    bool get(const std::string& n, Variant& out) override {
        MimeMessage& m = *msg;
        if (n == "SUBJECT") out = Variant(m.Subject);
        else if (n == "ORGANIZATION") out = Variant(m.Organization);
        else if (n == "CONTENTTYPE") out = Variant(m.ContentType);
        else if (n == "CHARSET") out = Variant(m.CharSet);
        else if (n == "CONTENTTRANSFERENCODING") out = Variant(m.ContentTransferEncoding);
        else if (n == "DATE") out = Variant(localDateTime(m.Date));
        else if (n == "INREPLYTO") out = Variant(m.InReplyTo);
        else if (n == "REFERENCES") out = Variant(m.References);
        else if (n == "PRIORITY") out = Variant(std::int64_t{m.Priority - 1});
        else if (n == "FROM") out = Variant::object(std::make_shared<AddressItemObject>(msg, -1, 0));
        else if (n == "SENDER") out = Variant::object(std::make_shared<AddressItemObject>(msg, -2, 0));
        else if (n == "RECIPIENTS") out = Variant::object(std::make_shared<AddressListObject>(msg, 0));
        else if (n == "CCLIST") out = Variant::object(std::make_shared<AddressListObject>(msg, 1));
        else if (n == "BCCLIST") out = Variant::object(std::make_shared<AddressListObject>(msg, 2));
        else if (n == "REPLYTO") out = Variant::object(std::make_shared<AddressListObject>(msg, 3));
        else if (n == "BODY")
            out = boundLines(msg, [m = msg.get()] { return m->Body; }, [m = msg.get()](const std::string& t) { m->Body = t; });
        else return false;
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        MimeMessage& m = *msg;
        if (n == "SUBJECT") m.Subject = toText(v);
        else if (n == "ORGANIZATION") m.Organization = toText(v);
        else if (n == "CONTENTTYPE") m.ContentType = oneLine(v);
        else if (n == "CHARSET") m.CharSet = oneLine(v);
        else if (n == "DATE") m.Date = dateHeader(v);
        else if (n == "INREPLYTO") m.InReplyTo = oneLine(v);
        else if (n == "REFERENCES") m.References = oneLine(v);
        else if (n == "PRIORITY") m.Priority = static_cast<int>(std::clamp<std::int64_t>(toInt(v), 0, 4)) + 1;
        else return false;
        return true;
    }
};

MimeMessage& messageOf(const Variant& v) { return *objectOf<MessageObject>(v, "TIdMessage").msg; }

// ---------------------------------------------------------------- HTTP

struct HttpRequestState {
    std::string ContentType, Accept, AcceptCharSet, AcceptEncoding, AcceptLanguage, UserAgent = "Mozilla/3.0 (compatible; Quaxel)";
    std::string Username, Password, Referer;
    bool BasicAuthentication = false;
    std::vector<std::string> CustomHeaders;
};

struct HttpResponseState {
    long Code = 0;
    std::string Text;
    std::vector<std::string> Headers;
    std::string header(const std::string& name) const {
        const std::string want = UpperCaseAnsi(name) + ":";
        for (const std::string& h : Headers)
            if (UpperCaseAnsi(h.substr(0, want.size())) == want) {
                std::string v = h.substr(want.size());
                v.erase(0, v.find_first_not_of(" \t"));
                return v;
            }
        return {};
    }
};

class HttpRequestObject : public NetObject {
public:
    explicit HttpRequestObject(std::shared_ptr<HttpRequestState> s) : NetObject("TIdHTTPRequest", "TIdRequestHeaderInfo"), state(std::move(s)) {
        ownedByScript = false;
    }
    std::shared_ptr<HttpRequestState> state;
    bool get(const std::string& n, Variant& out) override {
        HttpRequestState& s = *state;
        if (n == "CUSTOMHEADERS") {
            out = boundLines(state, [p = state.get()] { return joinLines(p->CustomHeaders); },
                             [p = state.get()](const std::string& t) { p->CustomHeaders = splitLines(t); });
            return true;
        }
        if (n == "BASICAUTHENTICATION") {
            out = Variant(s.BasicAuthentication);
            return true;
        }
        const std::string* f = field(n);
        if (!f) return false;
        out = Variant(*f);
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n == "BASICAUTHENTICATION") {
            state->BasicAuthentication = toBool(v);
            return true;
        }
        std::string* f = field(n);
        if (!f) return false;
        *f = toText(v);
        return true;
    }

private:
    std::string* field(const std::string& n) {
        HttpRequestState& s = *state;
        if (n == "CONTENTTYPE") return &s.ContentType;
        if (n == "ACCEPT") return &s.Accept;
        if (n == "ACCEPTCHARSET") return &s.AcceptCharSet;
        if (n == "ACCEPTENCODING") return &s.AcceptEncoding;
        if (n == "ACCEPTLANGUAGE") return &s.AcceptLanguage;
        if (n == "USERAGENT") return &s.UserAgent;
        if (n == "USERNAME") return &s.Username;
        if (n == "PASSWORD") return &s.Password;
        if (n == "REFERER") return &s.Referer;
        return nullptr;
    }
};

class HttpResponseObject : public NetObject {
public:
    explicit HttpResponseObject(std::shared_ptr<HttpResponseState> s) : NetObject("TIdHTTPResponse", "TIdResponseHeaderInfo"), state(std::move(s)) {
        ownedByScript = false;
    }
    std::shared_ptr<HttpResponseState> state;
    bool get(const std::string& n, Variant& out) override {
        const HttpResponseState& s = *state;
        if (n == "RESPONSECODE") out = Variant(std::int64_t{s.Code});
        else if (n == "RESPONSETEXT") out = Variant(s.Text);
        else if (n == "CONTENTTYPE") out = Variant(s.header("Content-Type"));
        else if (n == "CHARSET") out = Variant(MimeMessage::ExtractCharSet(s.header("Content-Type")));
        else if (n == "LOCATION") out = Variant(s.header("Location"));
        else if (n == "CONTENTLENGTH") {
            const std::string l = s.header("Content-Length");
            out = Variant(static_cast<std::int64_t>(l.empty() ? -1 : std::atoll(l.c_str())));
        } else if (n == "RAWHEADERS")
            out = boundLines(state, [p = state.get()] { return joinLines(p->Headers); }, [](const std::string&) {});
        else return false;
        return true;
    }
};

class HttpObject : public NetObject {
public:
    HttpObject(std::string cls, bool https)
        : NetObject(std::move(cls), "TIdCustomHTTP"), https(https), request(std::make_shared<HttpRequestState>()),
          response(std::make_shared<HttpResponseState>()), handle(std::make_unique<qx::net::Handle>()) {}
    bool https;
    qx::net::Connection conn;
    bool handleRedirects = false;
    std::shared_ptr<HttpRequestState> request;
    std::shared_ptr<HttpResponseState> response;
    std::unique_ptr<qx::net::Handle> handle;

    bool get(const std::string& n, Variant& out) override {
        if (n == "REQUEST") out = Variant::object(std::make_shared<HttpRequestObject>(request));
        else if (n == "HANDLEREDIRECTS") out = Variant(handleRedirects);
        else return getConnection(conn, n, out);
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n == "HANDLEREDIRECTS") handleRedirects = toBool(v);
        else return setConnection(conn, n, v);
        return true;
    }

    // The URL as given, or a path on the host named by Connect.
    std::string url(const std::string& u) const {
        if (u.find("://") != std::string::npos) return u;
        if (conn.Host.empty()) return u;
        const std::string scheme = https ? "https://" : "http://";
        return scheme + hostPort(conn, https ? 443 : 80) + (u.empty() || u[0] != '/' ? "/" : "") + u;
    }

    std::string perform(const std::string& u, const std::string* body) {
        const std::string target = url(u);
        std::string scheme = target.substr(0, target.find("://"));
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "http" && scheme != "https") raiseError("Протокол не поддерживается: " + target, "EIdHTTPProtocolException");
        qx::net::Request r;
        r.Url = target;
        qx::net::Connection c = conn;
        // The request's login, as scripts usually give it; else the client's.
        if (!request->Username.empty() || !request->Password.empty()) {
            c.Username = request->Username;
            c.Password = request->Password;
        }
        r.Conn = &c;
        r.FollowRedirects = handleRedirects;
        const HttpRequestState& q = *request;
        auto header = [&](const char* name, const std::string& value) {
            if (!value.empty()) r.Headers.push_back(std::string(name) + ": " + value);
        };
        header("Content-Type", body ? q.ContentType : std::string());
        header("Accept", q.Accept);
        header("Accept-Charset", q.AcceptCharSet);
        header("Accept-Encoding", q.AcceptEncoding);
        header("Accept-Language", q.AcceptLanguage);
        header("User-Agent", q.UserAgent);
        header("Referer", q.Referer);
        for (const std::string& h : q.CustomHeaders) {
            // A line break would start another header of the script's making.
            if (h.find_first_of("\r\n") != std::string::npos || h.find(':') == std::string::npos) continue;
            r.Headers.push_back(h);
        }
        if (body) {
            r.Upload = body;
            r.Post = true;
        }
        const qx::net::Result res = handle->perform(r);
        response->Code = res.Status;
        response->Text = res.StatusLine;
        response->Headers = res.Lines;
        if (!res.ok()) raiseError(res.Error, "EIdSocketError");
        const std::string text = mime::ToUtf8(res.Body, MimeMessage::ExtractCharSet(response->header("Content-Type")));
        if (res.Status >= 400) raiseError(res.StatusLine.empty() ? std::to_string(res.Status) : res.StatusLine, "EIdHTTPProtocolException");
        return text;
    }
};

HttpObject& httpOf(const Variant& v) { return objectOf<HttpObject>(v, "TIdHTTP"); }

// ---------------------------------------------------------------- FTP

class FtpObject : public NetObject {
public:
    FtpObject()
        : NetObject("TIdFTP", "TIdExplicitTLSClient"), handle(std::make_unique<qx::net::Handle>()),
          listResult(qx::script::newStringList()) {}
    qx::net::Connection conn;
    bool passive = true;
    int transferType = 1;  // ftBinary
    bool connected = false;
    std::string entryPath = "/";
    std::string cwd;  // absolute
    std::vector<std::string> features;
    std::unique_ptr<qx::net::Handle> handle;
    Variant listResult;

    bool get(const std::string& n, Variant& out) override {
        if (n == "PASSIVE") out = Variant(passive);
        else if (n == "TRANSFERTYPE") out = Variant(std::int64_t{transferType});
        else if (n == "CONNECTED") out = Variant(connected);
        else return getConnection(conn, n, out);
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n == "PASSIVE") passive = toBool(v);
        else if (n == "TRANSFERTYPE") transferType = static_cast<int>(toInt(v));
        else return setConnection(conn, n, v);
        return true;
    }
    void released() override { handle.reset(); }

    std::string absolute(const std::string& name) const {
        // Names go into the server's command lines.
        if (name.find_first_of("\r\n") != std::string::npos) raiseError("Недопустимое имя файла: " + name, "EIdException");
        std::string path = !name.empty() && name[0] == '/' ? name : (cwd == "/" ? "" : cwd) + "/" + name;
        // "." and ".." resolved here: the server sees plain paths.
        std::vector<std::string> parts;
        std::stringstream in(path);
        for (std::string seg; std::getline(in, seg, '/');) {
            if (seg.empty() || seg == ".") continue;
            if (seg == "..") {
                if (!parts.empty()) parts.pop_back();
            } else {
                parts.push_back(seg);
            }
        }
        std::string out;
        for (const std::string& p : parts) out += "/" + p;
        return out.empty() ? "/" : out;
    }
    // A URL of an absolute path: "%2F" makes the server start at its root.
    std::string url(const std::string& absPath, bool dir) const {
        std::string path = qx::net::EscapePath(absPath.substr(1));
        if (dir && !path.empty() && path.back() != '/') path += '/';
        return "ftp://" + hostPort(conn, 21) + "/%2F" + path;
    }
    qx::net::Request request(const std::string& u) const {
        qx::net::Request r;
        r.Url = u;
        r.Conn = &conn;
        r.ActiveFtp = !passive;
        r.AsciiTransfer = transferType == 0;
        return r;
    }
    qx::net::Result run(qx::net::Request r, bool raise = true) {
        if (!handle) raiseError("Объект TIdFTP не существует", "EAccessViolation");
        qx::net::Result res = handle->perform(r);
        if (!res.ok() && raise) raiseError(res.Error, "EIdReplyRFCError");
        return res;
    }
    void needConnected() const {
        if (!connected) raiseError("Нет соединения с сервером", "EIdNotConnected");
    }
    // Commands on the server that move no data.
    void command(std::vector<std::string> lines) {
        needConnected();
        qx::net::Request r = request(url("/", true));
        r.NoBody = true;
        r.Quote = std::move(lines);
        run(r);
    }
    std::int64_t size(const std::string& name) {
        needConnected();
        qx::net::Request r = request(url(absolute(name), false));
        r.NoBody = true;
        const qx::net::Result res = run(r, false);
        return res.ok() ? res.ContentLength : -1;
    }
    std::string download(const std::string& name, const std::string& range = {}) {
        needConnected();
        qx::net::Request r = request(url(absolute(name), false));
        r.Range = range;
        return run(r).Body;
    }
};

FtpObject& ftpOf(const Variant& v) { return objectOf<FtpObject>(v, "TIdFTP"); }

std::string readLocal(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) raiseError("Не удается открыть файл " + name, "EFOpenError");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeLocal(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) raiseError("Не удается создать файл " + name, "EFCreateError");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) raiseError("Ошибка записи в файл " + name, "EWriteError");
}

std::int64_t crcOf(const std::string& bytes) {
    return static_cast<std::int64_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// ---------------------------------------------------------------- POP3

class Pop3Object : public NetObject {
public:
    Pop3Object() : NetObject("TIdPOP3", "TIdMessageClient"), handle(std::make_unique<qx::net::Handle>()) {}
    qx::net::Connection conn;
    bool connected = false;
    int authType = 0;
    std::unique_ptr<qx::net::Handle> handle;

    bool get(const std::string& n, Variant& out) override {
        if (n == "AUTHTYPE") out = Variant(std::int64_t{authType});
        else if (n == "CONNECTED") out = Variant(connected);
        else return getConnection(conn, n, out);
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n == "AUTHTYPE") authType = static_cast<int>(toInt(v));
        else return setConnection(conn, n, v);
        return true;
    }
    void released() override { handle.reset(); }

    std::string base() const { return std::string(conn.UseTLS == 1 ? "pop3s://" : "pop3://") + hostPort(conn, conn.UseTLS == 1 ? 995 : 110) + "/"; }
    qx::net::Result run(const std::string& path, const std::string& command, bool noBody, bool raise = true) {
        if (!handle) raiseError("Объект TIdPOP3 не существует", "EAccessViolation");
        if (!connected) raiseError("Нет соединения с сервером", "EIdNotConnected");
        qx::net::Request r;
        r.Url = base() + path;
        r.Conn = &conn;
        r.CustomRequest = command;
        r.NoBody = noBody;
        qx::net::Result res = handle->perform(r);
        if (!res.ok() && raise) raiseError(res.Error, "EIdReplyPOP3Error");
        return res;
    }
    // The numbers of a one-line answer "+OK a b".
    static std::vector<std::int64_t> numbers(const qx::net::Result& res) {
        std::vector<std::int64_t> out;
        for (auto it = res.Lines.rbegin(); it != res.Lines.rend(); ++it)
            if (it->rfind("+OK", 0) == 0) {
                std::istringstream in(it->substr(3));
                for (std::int64_t v; in >> v;) out.push_back(v);
                break;
            }
        return out;
    }
};

Pop3Object& pop3Of(const Variant& v) { return objectOf<Pop3Object>(v, "TIdPOP3"); }

// ---------------------------------------------------------------- SMTP

// Protocol lines kept for a log file; the client leaves its credentials out.
struct SmtpLog {
    std::vector<std::string> lines;
    qx::net::LogSink sink() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
};

std::string sendMessage(const qx::net::Connection& conn, const MimeMessage& m, long timeoutSeconds, qx::net::LogSink log,
                        std::function<bool(std::int64_t, std::int64_t)> progress = {}) {
    std::vector<std::string> rcpt;
    for (const auto* l : {&m.Recipients, &m.CCList, &m.BccList})
        for (const MailAddress& a : *l)
            if (!a.Address.empty()) rcpt.push_back(a.Address);
    const std::string from = !m.From.Address.empty() ? m.From.Address : m.Sender.Address;
    if (from.empty()) return "Не указан адрес отправителя";
    if (!qx::report::ValidMailAddress(from)) return "Неверный адрес отправителя: " + from;
    if (rcpt.empty()) return "Не указан адрес получателя";
    for (const std::string& a : rcpt)
        if (!qx::report::ValidMailAddress(a)) return "Неверный адрес получателя: " + a;
    std::string text;
    try {
        text = m.Encode(false);
    } catch (const std::exception& e) {
        return e.what();
    }
    qx::net::Handle h;
    qx::net::Request r;
    const bool implicitTls = conn.UseTLS == 1 || conn.Port == 465;
    r.Url = std::string(implicitTls ? "smtps://" : "smtp://") + hostPort(conn, implicitTls ? 465 : 25);
    qx::net::Connection c = conn;
    // STARTTLS whenever the server offers it; a login without TLS only when
    // the script chose plain text (UseTLS 0): not choosing requires TLS
    // for a login (the client decides that).
    const bool login = !c.Username.empty() || !c.Password.empty();
    if (!implicitTls && (c.UseTLS == 0 || (c.UseTLS < 0 && !login))) c.UseTLS = 3;
    r.Conn = &c;
    r.MailFrom = from;
    r.MailRcpt = rcpt;
    r.Upload = &text;
    r.TimeoutSeconds = timeoutSeconds;
    r.Log = std::move(log);
    r.Progress = std::move(progress);
    const qx::net::Result res = h.perform(r);
    return res.ok() ? std::string() : res.Error;
}

class SmtpObject : public NetObject {
public:
    SmtpObject() : NetObject("TIdSMTP", "TIdSMTPBase") {}
    qx::net::Connection conn;
    int authType = 1;
    bool get(const std::string& n, Variant& out) override {
        if (n == "AUTHTYPE") out = Variant(std::int64_t{authType});
        else return getConnection(conn, n, out);
        return true;
    }
    bool set(const std::string& n, const Variant& v) override {
        if (n == "AUTHTYPE") authType = static_cast<int>(toInt(v));
        else return setConnection(conn, n, v);
        return true;
    }
};

// ---------------------------------------------------------------- SMS

class SmsObject : public NetObject {
public:
    SmsObject() : NetObject("TWebSMSSender", "TObject") {
        if (ScriptSmsSenderMaker()) sender = ScriptSmsSenderMaker()();
    }
    std::string errorText, errorCode;
    bool testMode = false;
    std::unique_ptr<IScriptSmsSender> sender;
};

// ================================================================ functions

std::string sendMailFunction(Args& a, long timeoutSeconds) {
    qx::net::Connection conn;
    conn.Host = toText(a[0]);
    conn.Port = static_cast<int>(toInt(a[1]));
    conn.Username = toText(a[2]);
    conn.Password = toText(a[3]);
    MimeMessage m;
    m.From = MailAddress::Parse(toText(a[4]));
    m.Recipients = ParseAddressList(toText(a[5]));
    m.Subject = toText(a[6]);
    m.Organization = toText(a[7]);
    // "\n" typed in a script's text is a line break.
    std::string body = toText(a[8]);
    for (std::size_t p; (p = body.find("\\n")) != std::string::npos;) body.replace(p, 2, "\r\n");
    m.Body = body;
    std::vector<std::string> errors;
    if (auto* files = qx::script::stringsOf(a[9])) {
        for (const std::string& f : files->lines()) {
            if (f.empty()) continue;
            try {
                m.Parts.push_back(MimePart::attachmentFromFile(f));
            } catch (const std::exception& e) {
                errors.push_back(e.what());
            }
        }
    }
    const std::string logFile = toText(a[11]);
    SmtpLog log;
    if (errors.empty()) {
        // The progress window, when asked for, shows where the message goes
        // and lets the person stop the sending.
        std::unique_ptr<TProgressForm> progress;
        std::function<bool(std::int64_t, std::int64_t)> onProgress;
        if (toBool(a[10])) {
            progress = std::make_unique<TProgressForm>();
            progress->Caption = "Отправка письма";
            progress->SetLines({"Сервер: " + conn.Host, "Кому: " + AddressListText(m.Recipients)});
            progress->ShowStopButton = true;
            progress->WithProcessMessages = true;
            progress->ShowTime = false;
            progress->SetMaxValue(100);
            progress->Msg = "%d%%";
            progress->Show();
            onProgress = [p = progress.get()](std::int64_t done, std::int64_t total) {
                if (total > 0) p->SetPosition(static_cast<int>(done * 100 / total));
                return !p->Stopped;
            };
        }
        const std::string error =
            sendMessage(conn, m, timeoutSeconds, logFile.empty() ? qx::net::LogSink() : log.sink(), std::move(onProgress));
        if (progress) progress->Close();
        if (!error.empty()) errors.push_back(error);
    }
    if (!logFile.empty()) {
        std::ofstream out(logFile, std::ios::app | std::ios::binary);
        char stamp[32];
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(stamp, sizeof stamp, "%d.%m.%Y %H:%M:%S", &tm);
        for (const std::string& l : log.lines) out << stamp << " " << l << "\r\n";
        for (const std::string& e : errors) out << stamp << " " << e << "\r\n";
    }
    return joinLines(errors);
}

// Fetches a URL into the file: a temporary file beside it becomes the file
// only when the whole, non-empty body arrived.
bool getFileFromHttp(const std::string& source, const std::string& target) {
    std::error_code ec;
    fs::remove(target, ec);
    std::string scheme = source.substr(0, source.find("://"));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (source.find("://") == std::string::npos || (scheme != "http" && scheme != "https")) return false;
    static std::atomic<unsigned> counter{0};
    const std::string temp = target + ".~" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    bool done = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        qx::net::Handle h;
        qx::net::Request r;
        r.Url = source;
        r.FollowRedirects = true;
        // A server that sends without end does not fill the disk.
        r.MaxAnswerBytes = kMaxHttpDownloadBytes;
        std::int64_t written = 0;
        r.Sink = [&](const char* data, std::size_t n) {
            out.write(data, static_cast<std::streamsize>(n));
            written += static_cast<std::int64_t>(n);
            return static_cast<bool>(out);
        };
        const qx::net::Result res = h.perform(r);
        out.close();
        done = res.ok() && res.Status < 400 && written > 0 && !out.fail();
    }
    if (done) fs::rename(temp, target, ec);
    if (!done || ec) fs::remove(temp, ec);
    return fs::exists(target, ec);
}

// ================================================================ registration

void classes(Reg& r, std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (const auto& [name, ancestor] : rows) r.cls(name, ancestor);
}

template <class F>
void method(Reg& r, ClassInfo* c, const char* decl, F f) {
    r.method(c, decl, [f = std::move(f)](Self v, Args& a) { return f(v, a); });
}

void registerFtp(Reg& r, ClassInfo* ftp) {
    r.ctor(ftp, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) { return Variant::object(std::make_shared<FtpObject>()); });
    method(r, ftp, "procedure ChangeDir(const ADirName: string)", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        const std::string to = f.absolute(toText(a[0]));
        qx::net::Request q = f.request(f.url(to, true));
        q.NoBody = true;
        f.run(q);
        f.cwd = to;
        return Variant();
    });
    method(r, ftp, "procedure ChangeDirUp", [](Self v, Args&) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        f.cwd = f.absolute("..");
        return Variant();
    });
    method(r, ftp, "procedure Connect", [](Self v, Args&) {
        FtpObject& f = ftpOf(v);
        qx::net::Request q = f.request("ftp://" + hostPort(f.conn, 21) + "/");
        q.NoBody = true;
        const qx::net::Result res = f.run(q);
        f.connected = true;
        f.entryPath = res.EntryPath.empty() ? "/" : res.EntryPath;
        f.cwd = f.entryPath;
        return Variant();
    });
    method(r, ftp, "function CRC(const AFIleName: String;const AStartPoint: Int64 = 0; const AEndPoint: Int64 = 0 ): Int64",
           [](Self v, Args& a) {
               const std::int64_t from = toInt(a[1]), to = toInt(a[2]);
               std::string range;
               if (from > 0 || to > 0) range = std::to_string(from) + "-" + (to > 0 ? std::to_string(to) : std::string());
               return Variant(crcOf(ftpOf(v).download(toText(a[0]), range)));
           });
    method(r, ftp, "procedure Delete(const AFilename: string)", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.command({"DELE " + f.absolute(toText(a[0]))});
        return Variant();
    });
    method(r, ftp, "function FileDate(const AFileName: String;const AsGMT: Boolean = False): TDateTime", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        qx::net::Request q = f.request(f.url(f.absolute(toText(a[0])), false));
        q.NoBody = true;
        q.FileTime = true;
        const qx::net::Result res = f.run(q);
        if (res.FileTime < 0) return Variant(TDateTime(0.0));
        std::time_t t = static_cast<std::time_t>(res.FileTime);
        if (!toBool(a[1])) {
            std::tm tm{};
            localtime_r(&t, &tm);
            t += tm.tm_gmtoff;
        }
        return Variant(TDateTime(25569.0 + static_cast<double>(t) / 86400.0));
    });
    method(r, ftp,
           "procedure Get(const ASourceFile: string;const ADestFile: string;const ACanOverwrite: boolean = false;AResume: Boolean = false)",
           [](Self v, Args& a) {
               const std::string dest = toText(a[1]);
               std::error_code ec;
               if (fs::exists(dest, ec) && !toBool(a[2]) && !toBool(a[3]))
                   raiseError("Файл " + dest + " уже существует", "EIdFTPFileAlreadyExists");
               writeLocal(dest, ftpOf(v).download(toText(a[0])));
               return Variant();
           });
    method(r, ftp, "function IsExtSupported(const ACmd: String): Boolean", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        if (f.features.empty()) {
            qx::net::Request q = f.request(f.url("/", true));
            q.NoBody = true;
            q.Quote = {"FEAT"};
            for (const std::string& line : f.run(q, false).Lines)
                if (!line.empty() && line[0] == ' ') f.features.push_back(UpperCaseAnsi(line.substr(1)));
        }
        const std::string want = UpperCaseAnsi(toText(a[0]));
        for (const std::string& feat : f.features)
            if (feat == want || feat.rfind(want + " ", 0) == 0) return Variant(true);
        return Variant(false);
    });
    method(r, ftp, "procedure List(const ASpecifier: string;ADetails: Boolean = True)", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        const std::string spec = toText(a[0]);
        qx::net::Request q = f.request(f.url(f.cwd, true));
        q.CustomRequest = std::string(toBool(a[1]) ? "LIST" : "NLST") + (spec.empty() ? "" : " " + spec);
        const qx::net::Result res = f.run(q);
        qx::script::StringsObject* list = qx::script::stringsOf(f.listResult);
        list->lines() = splitLines(res.Body);
        list->objects().assign(list->lines().size(), Variant::nil());
        return Variant();
    });
    method(r, ftp, "procedure Login  ", [](Self v, Args&) {
        ftpOf(v).needConnected();
        return Variant();
    });
    method(r, ftp, "procedure MakeDir(const ADirName: string)", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.command({"MKD " + f.absolute(toText(a[0]))});
        return Variant();
    });
    method(r, ftp, "procedure Noop", [](Self v, Args&) {
        ftpOf(v).command({"NOOP"});
        return Variant();
    });
    method(r, ftp, "procedure Put(const ASourceFile: string;const ADestFile: string;const AAppend : Boolean = False)",
           [](Self v, Args& a) {
               FtpObject& f = ftpOf(v);
               f.needConnected();
               const std::string source = toText(a[0]);
               std::string dest = toText(a[1]);
               if (dest.empty()) dest = fs::path(source).filename().string();
               const std::string bytes = readLocal(source);
               qx::net::Request q = f.request(f.url(f.absolute(dest), false));
               q.Upload = &bytes;
               q.Append = toBool(a[2]);
               f.run(q);
               return Variant();
           });
    method(r, ftp, "procedure Quit", [](Self v, Args&) {
        FtpObject& f = ftpOf(v);
        if (f.handle) f.handle->close();
        f.connected = false;
        return Variant();
    });
    method(r, ftp, "procedure RemoveDir(const ADirName: string)", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.command({"RMD " + f.absolute(toText(a[0]))});
        return Variant();
    });
    method(r, ftp, "procedure Rename(const ASourceFile: string;const ADestFile: string)", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        f.command({"RNFR " + f.absolute(toText(a[0])), "RNTO " + f.absolute(toText(a[1]))});
        return Variant();
    });
    method(r, ftp, "function ResumeSupported: Boolean", [](Self v, Args&) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        qx::net::Request q = f.request(f.url("/", true));
        q.NoBody = true;
        q.Quote = {"FEAT"};
        for (const std::string& line : f.run(q, false).Lines)
            if (UpperCaseAnsi(line).find("REST STREAM") != std::string::npos) return Variant(true);
        return Variant(false);
    });
    method(r, ftp, "function RetrieveCurrentDir : String", [](Self v, Args&) {
        FtpObject& f = ftpOf(v);
        f.needConnected();
        return Variant(f.cwd);
    });
    method(r, ftp, "function Size(const AFileName: String): Int64", [](Self v, Args& a) { return Variant(ftpOf(v).size(toText(a[0]))); });
    // Stored under the file's own name, or a free name beside it when one
    // of that name is there already.
    method(r, ftp, "procedure StoreUnique(const ASourceFile: string);", [](Self v, Args& a) {
        FtpObject& f = ftpOf(v);
        const std::string source = toText(a[0]);
        const fs::path p = fs::path(source).filename();
        std::string name = p.string();
        for (int i = 1; f.size(name) >= 0 && i < 1000; ++i)
            name = p.stem().string() + "_" + std::to_string(i) + p.extension().string();
        const std::string bytes = readLocal(source);
        qx::net::Request q = f.request(f.url(f.absolute(name), false));
        q.Upload = &bytes;
        f.run(q);
        return Variant();
    });
    // The remote file is the local one when size and CRC agree.
    method(r, ftp,
           "function VerifyFile(const ALocalFile: String;const ARemoteFile: String;const AStartPoint: Int64 = 0;const AByteCount: Int64 = 0): Boolean",
           [](Self v, Args& a) {
               FtpObject& f = ftpOf(v);
               std::string local = readLocal(toText(a[0]));
               std::string remoteName = toText(a[1]);
               if (remoteName.empty()) remoteName = fs::path(toText(a[0])).filename().string();
               const std::int64_t from = std::max<std::int64_t>(0, toInt(a[2]));
               const std::int64_t count = toInt(a[3]);
               if (from == 0 && count <= 0 && f.size(remoteName) != static_cast<std::int64_t>(local.size())) return Variant(false);
               std::string range;
               if (from > 0 || count > 0) {
                   range = std::to_string(from) + "-" + (count > 0 ? std::to_string(from + count - 1) : std::string());
                   local = from < static_cast<std::int64_t>(local.size()) ? local.substr(static_cast<std::size_t>(from), count > 0 ? static_cast<std::size_t>(count) : std::string::npos) : std::string();
               }
               return Variant(crcOf(f.download(remoteName, range)) == crcOf(local));
           });
    r.prop(ftp, "ListResult", "TStringList", [](Self v) { return ftpOf(v).listResult; });
}

void registerPop3(Reg& r, ClassInfo* pop) {
    r.ctor(pop, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) { return Variant::object(std::make_shared<Pop3Object>()); });
    method(r, pop, "function CAPA: Boolean", [](Self v, Args&) { return Variant(pop3Of(v).run("", "CAPA", false, false).ok()); });
    method(r, pop, "function CheckMessages: LongInt", [](Self v, Args&) {
        const auto n = Pop3Object::numbers(pop3Of(v).run("", "STAT", true));
        return Variant(n.empty() ? std::int64_t{0} : n[0]);
    });
    auto connect = [](Self v, Args&) {
        Pop3Object& p = pop3Of(v);
        p.connected = true;
        try {
            p.run("", "NOOP", true);
        } catch (...) {
            p.connected = false;
            throw;
        }
        return Variant();
    };
    method(r, pop, "procedure Connect", connect);
    method(r, pop, "procedure Login", connect);
    auto disconnect = [](Self v, Args&) {
        Pop3Object& p = pop3Of(v);
        if (p.handle) p.handle->close();
        p.connected = false;
        return Variant();
    };
    method(r, pop, "procedure Disconnect", disconnect);
    method(r, pop, "procedure DisconnectNotifyPeer", disconnect);
    method(r, pop, "function Delete(const MsgNum: Integer): Boolean", [](Self v, Args& a) {
        return Variant(pop3Of(v).run("", "DELE " + std::to_string(toInt(a[0])), true, false).ok());
    });
    method(r, pop, "procedure KeepAlive", [](Self v, Args&) {
        pop3Of(v).run("", "NOOP", true);
        return Variant();
    });
    method(r, pop, "function Reset : Boolean", [](Self v, Args&) { return Variant(pop3Of(v).run("", "RSET", true, false).ok()); });
    method(r, pop, "function Retrieve(const MsgNum: Integer; AMsg: TIdMessage): Boolean", [](Self v, Args& a) {
        MimeMessage& m = messageOf(a[1]);
        const qx::net::Result res = pop3Of(v).run(std::to_string(toInt(a[0])), "", false, false);
        if (!res.ok()) return Variant(false);
        m.Decode(res.Body, false);
        return Variant(true);
    });
    method(r, pop, "function RetrieveHeader(const MsgNum: Integer; AMsg: TIdMessage): Boolean", [](Self v, Args& a) {
        MimeMessage& m = messageOf(a[1]);
        const qx::net::Result res = pop3Of(v).run("", "TOP " + std::to_string(toInt(a[0])) + " 0", false, false);
        if (!res.ok()) return Variant(false);
        m.Decode(res.Body, true);
        return Variant(true);
    });
    method(r, pop, "function RetrieveMailBoxSize: integer", [](Self v, Args&) {
        const auto n = Pop3Object::numbers(pop3Of(v).run("", "STAT", true));
        return Variant(n.size() < 2 ? std::int64_t{0} : n[1]);
    });
    method(r, pop, "function RetrieveMsgSize(const MsgNum: Integer): Integer", [](Self v, Args& a) {
        const auto n = Pop3Object::numbers(pop3Of(v).run("", "LIST " + std::to_string(toInt(a[0])), true, false));
        return Variant(n.size() < 2 ? std::int64_t{-1} : n[1]);
    });
}

void registerMessage(Reg& r, ClassInfo* list, ClassInfo* attachment, ClassInfo* attachmentFile, ClassInfo* parts, ClassInfo* message) {
    method(r, list, "function Add: TIdEMailAddressItem", [](Self v, Args&) {
        AddressListObject& l = objectOf<AddressListObject>(v, "TIdEMailAddressList");
        l.items().push_back({});
        return l.item(l.items().size() - 1);
    });
    r.prop(list, "EMailAddresses", "String", [](Self v) { return Variant(AddressListText(objectOf<AddressListObject>(v, "TIdEMailAddressList").items())); },
           [](Self v, const Variant& x) { objectOf<AddressListObject>(v, "TIdEMailAddressList").items() = ParseAddressList(oneLine(x)); });
    r.indexed(list, "Items", "Integer", "TIdEMailAddressItem", [](Self v, Args& a) {
        AddressListObject& l = objectOf<AddressListObject>(v, "TIdEMailAddressList");
        const std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= static_cast<std::int64_t>(l.items().size())) qx::script::host::listIndexError(i);
        return l.item(static_cast<std::size_t>(i));
    });

    auto partOf = [](Self v) -> MimePart& { return *objectOf<PartObject>(v, "TIdAttachment").part; };
    method(r, attachment, "procedure SaveToFile(const FileName: String)", [partOf](Self v, Args& a) {
        writeLocal(toText(a[0]), partOf(v).Bytes());
        return Variant();
    });
    method(r, attachment, "procedure LoadFromToFile(const FileName: String)", [partOf](Self v, Args& a) {
        MimePart& p = partOf(v);
        p.Content = readLocal(toText(a[0]));
        p.StoredPathName.clear();
        if (p.FileName.empty()) p.FileName = fs::path(toText(a[0])).filename().string();
        return Variant();
    });
    method(r, attachment, "function PartType: TIdMessagePartType", [partOf](Self v, Args&) {
        return Variant(std::int64_t{partOf(v).PartKind == MimePart::Kind::Text ? 0 : 1});
    });
    r.prop(attachment, "FileName", "String", [partOf](Self v) { return Variant(partOf(v).FileName); },
           [partOf](Self v, const Variant& x) { partOf(v).FileName = oneLine(x); });

    r.ctor(attachmentFile, "constructor Create(Collection: TIdMessageParts; const AFileName: String)", [](const ClassInfo*, Args& a) {
        PartsObject& ps = objectOf<PartsObject>(a[0], "TIdMessageParts");
        std::shared_ptr<MimePart> p;
        const std::string name = toText(a[1]);
        try {
            p = MimePart::attachmentFromFile(name);
        } catch (const std::exception& e) {
            raiseError(e.what(), "EFOpenError");
        }
        ps.msg->Parts.push_back(p);
        return partRef(p);
    });
    method(r, attachmentFile, "procedure SaveToFile(const FileName: String)", [partOf](Self v, Args& a) {
        writeLocal(toText(a[0]), partOf(v).Bytes());
        return Variant();
    });
    r.prop(attachmentFile, "FileIsTempFile", "Boolean", [partOf](Self v) { return Variant(partOf(v).FileIsTempFile); },
           [partOf](Self v, const Variant& x) { partOf(v).FileIsTempFile = toBool(x); });
    r.prop(attachmentFile, "StoredPathName", "String", [partOf](Self v) { return Variant(partOf(v).StoredPathName); },
           [partOf](Self v, const Variant& x) { partOf(v).StoredPathName = toText(x); });
    r.prop(attachmentFile, "AttachmentBlocked", "Boolean", [partOf](Self v) { return Variant(partOf(v).AttachmentBlocked); });

    auto partsOf = [](Self v) -> MimeMessage& { return *objectOf<PartsObject>(v, "TIdMessageParts").msg; };
    // A new part, empty, for the script to fill.
    method(r, parts, "function Add: TIdMessagePart", [partsOf](Self v, Args&) {
        MimeMessage& m = partsOf(v);
        m.Parts.push_back(MimePart::attachmentFromBytes("", ""));
        return partRef(m.Parts.back());
    });
    method(r, parts, "procedure CountParts", [](Self, Args&) { return Variant(); });
    r.prop(parts, "AttachmentCount", "Integer", [partsOf](Self v) { return Variant(std::int64_t{partsOf(v).AttachmentCount()}); });
    r.prop(parts, "AttachmentEncoding", "String", [](Self) { return Variant(std::string("MIME")); }, [](Self, const Variant&) {});
    r.indexed(parts, "Items", "Integer", "TIdMessagePart", [partsOf](Self v, Args& a) {
        MimeMessage& m = partsOf(v);
        const std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= static_cast<std::int64_t>(m.Parts.size())) qx::script::host::listIndexError(i);
        return partRef(m.Parts[static_cast<std::size_t>(i)]);
    }, {}, true);

    r.ctor(message, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) { return Variant::object(std::make_shared<MessageObject>()); });
    auto msgOf = [](Self v) -> MessageObject& { return objectOf<MessageObject>(v, "TIdMessage"); };
    method(r, message, "procedure AddHeader(const AValue: string)", [](Self v, Args& a) {
        const std::string line = toText(a[0]);
        if (line.find_first_of("\r\n") != std::string::npos) raiseError("Заголовок не может содержать перевод строки", "EIdException");
        messageOf(v).ExtraHeaders.push_back(line);
        messageOf(v).RawHeaders.push_back(line);
        return Variant();
    });
    method(r, message, "procedure Clear", [](Self v, Args&) {
        messageOf(v).Clear();
        return Variant();
    });
    method(r, message, "procedure ClearBody", [](Self v, Args&) {
        messageOf(v).ClearBody();
        return Variant();
    });
    method(r, message, "procedure ClearHeader", [](Self v, Args&) {
        messageOf(v).ClearHeader();
        return Variant();
    });
    method(r, message, "procedure GenerateHeader", [](Self v, Args&) {
        MimeMessage& m = messageOf(v);
        m.RawHeaders = m.HeaderLines();
        return Variant();
    });
    method(r, message, "procedure InitializeISO(var VHeaderEncoding: Char; var VCharSet: String)", [](Self, Args& a) {
        a[0] = Variant(std::string("B"));
        a[1] = Variant(std::string("utf-8"));
        return Variant();
    });
    method(r, message, "function  IsBodyEncodingRequired: Boolean", [](Self v, Args&) { return Variant(messageOf(v).IsBodyEncodingRequired()); });
    method(r, message, "function  IsBodyEmpty: Boolean", [](Self v, Args&) { return Variant(messageOf(v).IsBodyEmpty()); });
    method(r, message, "procedure LoadFromFile(const AFileName: string; const AHeadersOnly: Boolean = False)", [](Self v, Args& a) {
        const std::string name = toText(a[0]);
        MimeMessage& m = messageOf(v);
        const std::string text = readLocal(name);
        // A message the reader refuses names its file.
        try {
            m.Decode(text, toBool(a[1]));
        } catch (const std::runtime_error& e) {
            raiseError("Файл " + name + ": " + e.what(), "EIdException");
        }
        return Variant();
    });
    method(r, message, "procedure LoadFromStream(AStream: TStream; const AHeadersOnly: Boolean = False)", [](Self v, Args& a) {
        qx::script::StreamObject* s = qx::script::streamOf(a[0]);
        if (!s) raiseError("Поток не существует", "EAccessViolation");
        messageOf(v).Decode(std::string_view(s->bytes).substr(std::min(s->position, s->bytes.size())), toBool(a[1]));
        s->position = s->bytes.size();
        return Variant();
    });
    method(r, message, "function  ExtractCharSet(AContentType: string): string", [](Self, Args& a) {
        return Variant(MimeMessage::ExtractCharSet(toText(a[0])));
    });
    method(r, message, "procedure ProcessHeaders", [](Self v, Args&) {
        messageOf(v).ProcessHeaders();
        return Variant();
    });
    method(r, message, "procedure SaveToFile(const AFileName : string; const AHeadersOnly: Boolean = False)", [](Self v, Args& a) {
        std::string text;
        try {
            text = messageOf(v).Encode(toBool(a[1]));
        } catch (const std::exception& e) {
            raiseError(e.what(), "EFOpenError");
        }
        writeLocal(toText(a[0]), text);
        return Variant();
    });
    method(r, message, "procedure SaveToStream(AStream: TStream; const AHeadersOnly: Boolean = False)", [](Self v, Args& a) {
        qx::script::StreamObject* s = qx::script::streamOf(a[0]);
        if (!s) raiseError("Поток не существует", "EAccessViolation");
        std::string text;
        try {
            text = messageOf(v).Encode(toBool(a[1]));
        } catch (const std::exception& e) {
            raiseError(e.what(), "EFOpenError");
        }
        s->write(text);
        return Variant();
    });
    method(r, message, "procedure DoCreateAttachment(const AHeaders: TStrings; var VAttachment: TIdAttachment)", [](Self v, Args& a) {
        MimeMessage& m = messageOf(v);
        auto p = MimePart::attachmentFromBytes("", "");
        if (auto* h = qx::script::stringsOf(a[0])) {
            MimeMessage headers;
            headers.Decode(joinLines(h->lines()) + "\r\n\r\n", true);
            const std::string type = headers.ContentType;
            if (!type.empty()) p->ContentType = type.substr(0, type.find(';'));
            std::string name = mime::HeaderParam(type, "name");
            for (const std::string& line : h->lines()) {
                const std::size_t colon = line.find(':');
                if (colon == std::string::npos || UpperCaseAnsi(line.substr(0, colon)) != "CONTENT-DISPOSITION") continue;
                const std::string fn = mime::HeaderParam(line.substr(colon + 1), "filename");
                if (!fn.empty()) name = fn;
            }
            p->FileName = AttachmentBaseName(mime::DecodeHeaderText(name));
        }
        m.Parts.push_back(p);
        a[1] = partRef(p);
        return Variant();
    });
    r.prop(message, "Flags", "TIdMessageFlagsSet", [](Self v) { return Variant(std::int64_t{messageOf(v).Flags}); },
           [](Self v, const Variant& x) { messageOf(v).Flags = static_cast<int>(toInt(x)); });
    r.prop(message, "IsEncoded", "Boolean", [](Self v) { return Variant(messageOf(v).IsEncoded); },
           [](Self v, const Variant& x) { messageOf(v).IsEncoded = toBool(x); });
    r.prop(message, "MsgId", "String", [](Self v) { return Variant(messageOf(v).MsgId); },
           [](Self v, const Variant& x) {
               const std::string id = toText(x);
               if (id.find_first_of("\r\n") == std::string::npos) messageOf(v).MsgId = id;
           });
    r.prop(message, "Headers", "TIdHeaderList", [msgOf](Self v) {
        MessageObject& o = msgOf(v);
        return boundLines(o.msg, [m = o.msg.get()] { return joinLines(m->RawHeaders); },
                          [m = o.msg.get()](const std::string& t) { m->RawHeaders = splitLines(t); });
    });
    r.prop(message, "MessageParts", "TIdMessageParts", [msgOf](Self v) { return Variant::object(std::make_shared<PartsObject>(msgOf(v).msg)); });
    // The boundary is made anew for every message written; a script's
    // value is not taken.
    r.prop(message, "MIMEBoundary", "TObject", [](Self) { return Variant::nil(); }, [](Self, const Variant&) {});
    r.prop(message, "UID", "String", [](Self v) { return Variant(messageOf(v).UID); },
           [](Self v, const Variant& x) { messageOf(v).UID = toText(x); });
    r.prop(message, "IsMsgSinglePartMime", "Boolean", [](Self v) { return Variant(messageOf(v).Parts.empty()); },
           [](Self, const Variant&) {});
}

void registerHttp(Reg& r, ClassInfo* http, ClassInfo* https, ClassInfo* webdav) {
    r.ctor(http, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) {
        return Variant::object(std::make_shared<HttpObject>("TIdHTTP", false));
    });
    if (webdav)
        r.ctor(webdav, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) {
            return Variant::object(std::make_shared<HttpObject>("TIdWebDAV", false));
        });
    method(r, http, "procedure Connect(Ahost : String;APort : Integer)", [](Self v, Args& a) {
        HttpObject& h = httpOf(v);
        h.conn.Host = toText(a[0]);
        h.conn.Port = static_cast<int>(toInt(a[1]));
        return Variant();
    });
    method(r, http, "procedure Disconnect", [](Self v, Args&) {
        httpOf(v).handle->close();
        return Variant();
    });
    method(r, http, "function POST(AURL : String; ASource : TStream) : String", [](Self v, Args& a) {
        std::string body;
        if (qx::script::StreamObject* s = qx::script::streamOf(a[1])) body = s->bytes;
        else if (auto* l = qx::script::stringsOf(a[1])) body = l->text();
        return Variant(httpOf(v).perform(toText(a[0]), &body));
    });
    method(r, http, "function GET(AURL : String) : String", [](Self v, Args& a) { return Variant(httpOf(v).perform(toText(a[0]), nullptr)); });
    r.prop(http, "IsSupportUnicode", "Boolean", [](Self) { return Variant(false); });
    r.prop(http, "Response", "TIdHTTPResponse", [](Self v) { return Variant::object(std::make_shared<HttpResponseObject>(httpOf(v).response)); });
    r.prop(http, "ResponseText", "String", [](Self v) { return Variant(httpOf(v).response->Text); });
    r.prop(http, "ResponseCode", "String", [](Self v) { return Variant(std::int64_t{httpOf(v).response->Code}); });

    r.ctor(https, "constructor Create(Aowner : TComponent)", [](const ClassInfo*, Args&) {
        return Variant::object(std::make_shared<HttpObject>("TIdHTTPS", true));
    });
    // The TLS layer has nothing a script sets: certificates are checked as
    // for every connection of the program.
    r.prop(https, "TLSIdIOHandlerSocket", "TSsTLSIdIOHandlerSocket", [](Self) { return Variant::nil(); });
    r.prop(https, "TLSInternalServer", "TSimpleTLSInternalServer", [](Self) { return Variant::nil(); });
}

void registerSms(Reg& r, ClassInfo* sms) {
    auto smsOf = [](Self v) -> SmsObject& { return objectOf<SmsObject>(v, "TWebSMSSender"); };
    r.ctor(sms, "constructor Create", [](const ClassInfo*, Args&) { return Variant::object(std::make_shared<SmsObject>()); });
    const char* notConnected = "Отправка SMS в этой версии не подключена";
    method(r, sms, "function SendSMS(APhoneList: String; const AMessage: String): boolean", [smsOf, notConnected](Self v, Args& a) {
        SmsObject& o = smsOf(v);
        if (o.sender) return Variant(o.sender->SendSMS(toText(a.at(0)), toText(a.at(1))));
        o.errorText = notConnected;
        return Variant(false);
    });
    method(r, sms, "function CheckBalance : String", [smsOf, notConnected](Self v, Args&) {
        SmsObject& o = smsOf(v);
        if (o.sender) return Variant(o.sender->CheckBalance());
        o.errorText = notConnected;
        return Variant(std::string());
    });
    r.prop(sms, "ErrorText", "String", [smsOf](Self v) {
        SmsObject& o = smsOf(v);
        return Variant(o.sender ? o.sender->ErrorText() : o.errorText);
    });
    r.prop(sms, "ErrorCode", "String", [smsOf](Self v) {
        SmsObject& o = smsOf(v);
        return Variant(o.sender ? o.sender->ErrorCode() : o.errorCode);
    });
    r.prop(sms, "IsTestMode", "Boolean", [smsOf](Self v) {
        SmsObject& o = smsOf(v);
        return Variant(o.sender ? o.sender->IsTestMode() : o.testMode);
    }, [smsOf](Self v, const Variant& x) {
        SmsObject& o = smsOf(v);
        if (o.sender) o.sender->SetTestMode(toBool(x));
        else o.testMode = toBool(x);
    });
}

class TcsSocketFunctions : public qx::script::Module {
public:
    explicit TcsSocketFunctions(Unit& u) {
        static const bool reflector = [] {
            qx::script::addReflector(std::make_shared<NetReflector>());
            return true;
        }();
        (void)reflector;
        u.setOwnerMark(this);
        Reg r{u};
        u.addEnum("TIdFTPTransferType", "ftASCII,ftBinary");
        u.addEnum("TIdSMTPAuthenticationType", "satNone, satDefault, satSASL");
        u.addEnum("TIdMessagePartType", "mptText, mptAttachment");
        u.addSet("TIdMessageFlagsSet", "mfAnswered,mfFlagged, mfDeleted, mfDraft,mfSeen, mfRecent");
        u.addEnum("TIdMessageEncoding", "meDefault,meMIME,meUU,meXX");
        u.addEnum("TIdPOP3AuthenticationType", "atUserPass,atAPOP,atSASL");

        classes(r, {{"TIdInitializerComponent", "TComponent"}, {"TIdBaseComponent", "TIdInitializerComponent"},
                    {"TIdComponent", "TIdBaseComponent"}});
        ClassInfo* tcp = r.cls("TIdTCPConnection", "TIdComponent");
        method(r, tcp, "procedure Disconnect", [](Self v, Args&) {
            if (auto* f = dynamic_cast<FtpObject*>(v.liveObject())) {
                if (f->handle) f->handle->close();
                f->connected = false;
            }
            return Variant();
        });
        classes(r, {{"TIdSASLEntries", "TOwnedCollection"}, {"TIdTCPClientCustom", "TIdTCPConnection"},
                    {"TIdExplicitTLSClient", "TIdTCPClientCustom"}, {"TIdMessageClient", "TIdExplicitTLSClient"},
                    {"TIdSMTPBase", "TIdMessageClient"}, {"TIdAntiFreezeBase", "TIdBaseComponent"},
                    {"TIdAntiFreeze", "TIdAntiFreezeBase"}, {"TIdFtpProxySettings", "TPersistent"}});
        // The engine's string stream already takes its text when created.
        ClassInfo* stringStream = r.cls("TStringStream", "TStream");
        if (stringStream && stringStream->constructors().empty())
            r.ctor(stringStream, "constructor Create(const AString: string)", [](const ClassInfo*, Args& a) {
                auto o = std::make_shared<qx::script::StreamObject>("TStringStream");
                o->bytes = toText(a[0]);
                return Variant::object(o);
            });
        registerFtp(r, r.cls("TIdFTP", "TIdExplicitTLSClient"));
        classes(r, {{"TIdEntityHeaderInfo", "TPersistent"}, {"TIdRequestHeaderInfo", "TIdEntityHeaderInfo"},
                    {"TIdHTTPRequest", "TIdRequestHeaderInfo"}, {"TIdCustomHTTP", "TIdTCPClientCustom"},
                    {"TIdResponseHeaderInfo", "TIdEntityHeaderInfo"}, {"TIdHTTPResponse", "TIdResponseHeaderInfo"}});
        ClassInfo* http = r.cls("TIdHTTP", "TIdCustomHTTP");
        classes(r, {{"TCustomX509TrustedCertificates", "TComponent"}, {"TCustomTLSInternalServer", "TCustomX509TrustedCertificates"},
                    {"TCustomSimpleTLSInternalServer", "TCustomTLSInternalServer"},
                    {"TSimpleTLSInternalServer", "TCustomSimpleTLSInternalServer"}, {"TIdIOHandler", "TIdComponent"},
                    {"TIdIOHandlerSocket", "TIdIOHandler"}, {"TIdIOHandlerStack", "TIdIOHandlerSocket"},
                    {"TIdSSLIOHandlerSocketBase", "TIdIOHandlerStack"}, {"TSsTLSIdIOHandlerSocket", "TIdSSLIOHandlerSocketBase"}});
        ClassInfo* https = r.cls("TIdHTTPS", "TIdHTTP");
        registerSms(r, r.cls("TWebSMSSender", "TObject"));
        ClassInfo* webdav = r.cls("TIdWebDAV", "TIdHTTP");
        registerHttp(r, http, https, webdav);
        registerPop3(r, r.cls("TIdPOP3", "TIdMessageClient"));
        classes(r, {{"TIdHeaderList", "TStringList"}, {"TIdEMailAddressItem", "TCollectionItem"}});
        if (!u.findClass("TOwnedCollection")) r.cls("TOwnedCollection", "TCollection");
        ClassInfo* list = r.cls("TIdEMailAddressList", "TOwnedCollection");
        r.cls("TIdMessagePart", "TCollectionItem");
        r.cls("TIdText", "TIdMessagePart");
        ClassInfo* attachment = r.cls("TIdAttachment", "TIdMessagePart");
        r.cls("TIdAttachmentMemory", "TIdAttachment");
        ClassInfo* attachmentFile = r.cls("TIdAttachmentFile", "TIdAttachment");
        ClassInfo* parts = r.cls("TIdMessageParts", "TOwnedCollection");
        ClassInfo* message = r.cls("TIdMessage", "TIdBaseComponent");
        registerMessage(r, list, attachment, attachmentFile, parts, message);
        ClassInfo* smtp = r.cls("TIdSMTP", "TIdSMTPBase");
        r.ctor(smtp, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) { return Variant::object(std::make_shared<SmtpObject>()); });
        method(r, smtp, "procedure Send(AMsg: TIdMessage)", [](Self v, Args& a) {
            SmtpObject& s = objectOf<SmtpObject>(v, "TIdSMTP");
            const std::string error = sendMessage(s.conn, messageOf(a[0]), 0, {});
            if (!error.empty()) raiseError(error, "EIdSMTPReplyError");
            return Variant();
        });
        method(r, smtp, "procedure Connect", [](Self v, Args&) {
            if (objectOf<SmtpObject>(v, "TIdSMTP").conn.Host.empty()) raiseError("Не указан сервер (Host)", "EIdHostRequired");
            return Variant();
        });
        method(r, smtp, "procedure Disconnect(AImmediate: Boolean)", [](Self, Args&) { return Variant(); });

        u.addFunction(
            "function SendMail(const Server: String; const Port: Integer;const UserField, PasswordField: String; FromField, ToField, SubjectField, CompanyField,TextField: String; FileNames: TStringList; ShowProgress : Boolean; LogFile : String): String",
            [](const Variant&, const ClassInfo*, const std::string&, Args& a) { return Variant(sendMailFunction(a, 240)); }, catInternet,
            "Отправляет письмо через SMTP сервер");
        u.addFunction(
            "function SendMailWTimeOut(const Server: String; const Port: Integer;const UserField, PasswordField: String; FromField, ToField, SubjectField, CompanyField,TextField: String; FileNames: TStringList; ShowProgress : Boolean; LogFile : String;TimeOut : Integer): String",
            [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
                return Variant(sendMailFunction(a, static_cast<long>(std::max<std::int64_t>(1, toInt(a[12])))));
            },
            catInternet, "Отправляет письмо через SMTP сервер с возможностью указания timeout");
        u.addFunction(
            "function GetFileFromHTTP(ASourceName, ATargetName: String): Integer",
            [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
                return Variant(getFileFromHttp(toText(a[0]), toText(a[1])));
            },
            catInternet, "Загрузка файла с HTTP сервера");
        u.setOwnerMark(nullptr);
    }
    ~TcsSocketFunctions() override = default;
};

} // namespace

int NetTimeoutSeconds() {
    if (!MainShop || !MainShop->csCommonSetting) return 30;
    return MainShop->csCommonSetting->ReadInteger(NetTimeoutSection, NetTimeoutName, 30,
                                                  "Время ожидания ответа сервера Интернет-клиентами скриптов, секунд");
}

int NetRequestTimeoutSeconds() {
    if (!MainShop || !MainShop->csCommonSetting) return 60 * qx::net::kDefaultRequestTimeoutMinutes;
    const int minutes = MainShop->csCommonSetting->ReadInteger(
        qx::net::RequestTimeoutSection, qx::net::RequestTimeoutName, qx::net::kDefaultRequestTimeoutMinutes,
        "Наибольшее время одного запроса Интернет-клиентов скриптов, минут");
    return 60 * (minutes > 0 ? minutes : qx::net::kDefaultRequestTimeoutMinutes);
}

std::vector<std::string> TrustedCertificateFingerprints() {
    std::string text;
    if (MainShop && MainShop->csCommonSetting)
        MainShop->csCommonSetting->ReadString(TrustedCertificatesSection, TrustedCertificatesName, text, "",
                                              "SHA-256 отпечатки сертификатов серверов, которым доверяет администратор (через ;)");
    return qx::net::ParseFingerprints(text);
}

void RegisterSocketFunctions() {
    if (!qx::net::TrustedFingerprintsProvider()) qx::net::TrustedFingerprintsProvider() = TrustedCertificateFingerprints;
    if (!qx::net::DefaultTimeoutSecondsProvider()) qx::net::DefaultTimeoutSecondsProvider() = NetTimeoutSeconds;
    if (!qx::net::DefaultRequestTimeoutSecondsProvider()) qx::net::DefaultRequestTimeoutSecondsProvider() = NetRequestTimeoutSeconds;
    qx::script::registerModuleClass("TcsSocketFunctions", [](Unit& u) { return std::make_unique<TcsSocketFunctions>(u); });
}

std::function<std::unique_ptr<IScriptSmsSender>()>& ScriptSmsSenderMaker() {
    static std::function<std::unique_ptr<IScriptSmsSender>()> maker;
    return maker;
}
