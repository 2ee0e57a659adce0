// The SMS gateways: phones, each provider's request and answers against an
// HTTP stub on 127.0.0.1, and a run over cards with its error lines.

#include "loyalty/WebSMSSender.h"

#include "script/library/LoopbackServers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks SMS sending from the phone number to the reported outcome: the text helpers first, then
// TWebSMSSenderD7 against a stub HTTP server, then SendSmsToCards over a list of cards. Gateway is
// that stub; it looks up its answer when a request arrives, so a test can change the reply between
// calls. The sender leaves the outcome in ErrorCode and ErrorText, and the run builds its error
// lines from them. Requests are compared both raw and percent-decoded.
TEST(NormalizeSmsPhone, ElevenCharactersBeginningWith7) {
    // Outer spaces are dropped, but separators inside are not: "8 900 123-45-67" gives an empty
    // string, not 79001234567. Ten characters are completed with a 7 when they begin with 9;
    // "7001234567" also has ten and is refused.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"89001234567", "79001234567"}, {"+79001234567", "79001234567"}, {"9001234567", "79001234567"},
        {" 89001234567 ", "79001234567"}, {"8 900 123-45-67", ""},       {"8900-123-4567", ""},
        {"7001234567", ""},             {"", ""},                       {"123", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeSmsPhone(in), out) << in;
}

TEST(SmsAnswers, TheGatewaysTextsAreRead) {
    EXPECT_EQ(JsonFieldValue("error", "{\"error\": \"OK\", \"x\": 1}"), "OK");
    EXPECT_EQ(JsonFieldValue("err_num", "{\"error\": \"bad\", \"err_num\": 14}"), "14");
    // A missing field reads as "OK", so this helper alone cannot tell success from an answer of
    // another shape. SendSMS does tell them apart: below, {"result": 1} fails with code -1.
    EXPECT_EQ(JsonFieldValue("error", "{}"), "OK");
    // The first element in document order wins, even when it is nested deeper: 619 is taken, not
    // the later 1.
    EXPECT_EQ(XmlElementText("code", "<r><a><code>619</code></a><code>1</code></r>"), "619");
    EXPECT_EQ(XmlElementText("code", "not xml"), "");
    std::string text, code;
    ParseErrorElement("<r><error code=\"-20167\">Уже отправлено</error></r>", text, code);
    EXPECT_EQ(code, "-20167");
    EXPECT_EQ(text, "Уже отправлено");
    // The variables still hold the values of the first parse, so this also proves that an answer
    // without an error element overwrites them with "OK" and "0".
    ParseErrorElement("<r/>", text, code);
    EXPECT_EQ(text, "OK");
    EXPECT_EQ(code, "0");
    EXPECT_EQ(XmlServiceErrorText("619"), "Нет ни одного валидного телефонного номера получателя");
    EXPECT_EQ(XmlServiceErrorText("x"), "Неизвестная ошибка");
}

struct Gateway {
    // Declared before the server, so it is destroyed after it and the handler does not outlive the
    // string it reads.
    std::string answer;
    // The handler captures this, so a copied Gateway would still answer from the object it was
    // copied from.
    loopback::HttpServer server{[this](const loopback::HttpRequest&) {
        return loopback::HttpServer::response(200, answer);
    }};
    std::string url() { return "http://127.0.0.1:" + std::to_string(server.port()); }
};

// Turns "p%26ss" into "p&ss". A plus sign stays a plus, an escape cut short at the end is copied
// as it is, and a percent sign before non-hex characters makes std::stoi throw.
std::string decoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

TEST(WebSMSSender, EachProviderSendsItsRequestAndReadsItsAnswer) {
    struct Case {
        int provider;
        bool test;
        std::string answer;
        bool ok;
        std::string code;
        // Compared with the beginning of the raw path, so it has to be written in its encoded
        // form.
        std::string pathStart;
        std::vector<std::string> inRequest;
        std::vector<std::string> notInRequest;
    };
    // Quotes, an ampersand and angle brackets: characters that JSON, a URL and XML each escape in
    // their own way, so a missing escape shows in the request.
    const std::string text = "Скидка \"20%\" & <подарок>";
    // Success is judged per provider. Providers 0 and 2 go by the "error" field, in either letter
    // case; provider 3 accepts -20167 as well, though it keeps that code; provider 1 takes code 1
    // as success, and an unreadable answer leaves its code empty.
    const std::vector<Case> cases = {
        {0, true, "{\"error\": \"ok\"}", true, "0", "/json_in5.asp?json=",
         {"\"http_username\":\"user\"", "\\\"20%\\\" & <", "\"test\":\"1\"", "\"fromPhone\":\""},
         {}},
        {0, false, "{\"result\": 1}", false, "-1", "/json_in5.asp", {}, {"\"test\""}},
        {0, false, "{\"error\": \"no money\", \"err_num\": 31}", false, "31", "/json_in5.asp", {}, {}},
        {2, true, "{\"error\": \"OK\"}", true, "0", "/sys/send.php?",
         {"login=user", "&psw=p%26ss", "&mes=", "&cmt=test", "&charset=utf-8&fmt=3"},
         {}},
        {2, false, "{\"id\": 5}", false, "-1", "/sys/send.php?", {}, {"cmt=test"}},
        {3, true, "<r><error code=\"-20167\">повтор</error></r>", true, "-20167", "/public/http/?",
         {"user=user", "action=post_sms", "&sender="},
         {"test"}},
        {3, false, "<r><error code=\"5\">нет</error></r>", false, "5", "/public/http/?", {}, {}},
        {1, true, "<data><code>1</code></data>", true, "1", "/index.php?r=xmlService/default",
         {"<login>user</login>", "<pass>p&amp;ss</pass>", "&quot;20%&quot; &amp; &lt;подарок&gt;",
          "<signature>Магазин</signature>"},
         {"test"}},
        {1, false, "<data><code>619</code></data>", false, "619", "/index.php", {}, {}},
        {1, false, "garbage", false, "", "/index.php", {}, {}},
    };
    for (const Case& c : cases) {
        // A new stub and a new sender for each case keep the request count at one and carry no
        // error over from the case before.
        Gateway g;
        g.answer = c.answer;
        TWebSMSSenderD7 s;
        s.Provider = c.provider;
        s.Url = g.url();
        s.Login = "user";
        s.Password = "p&ss";
        s.SenderName = "Магазин";
        s.IsTestMode = c.test;
        EXPECT_EQ(s.SendSMS("79001234567", text), c.ok) << c.provider << " " << c.answer << ": " << s.ErrorText;
        EXPECT_EQ(s.ErrorCode, c.code) << c.provider << " " << c.answer;
        // Has to stop the test on failure, because the next line indexes the first request.
        ASSERT_EQ(g.server.requests().size(), 1u);
        const loopback::HttpRequest r = g.server.requests()[0];
        EXPECT_EQ(r.path.rfind(c.pathStart, 0), 0u) << r.path;
        // One string to search in: "&psw=p%26ss" is found in the raw path, the quoted JSON fields
        // in the decoded one, and the XML elements in the body.
        const std::string seen = r.path + " " + decoded(r.path) + " " + r.body;
        for (const std::string& part : c.inRequest) EXPECT_NE(seen.find(part), std::string::npos) << part << " in " << seen;
        for (const std::string& part : c.notInRequest) EXPECT_EQ(seen.find(part), std::string::npos) << part;
    }
    // A gateway elsewhere must be reached over TLS.
    TWebSMSSenderD7 s;
    s.Provider = 2;
    s.Url = "http://198.51.100.7";
    EXPECT_FALSE(s.SendSMS("79001234567", "x"));
    EXPECT_EQ(s.ErrorText.rfind("exception: Cannot open URL http://198.51.100.7/sys/send.php", 0), 0u) << s.ErrorText;
    // This provider carries the password in the query as psw, so the message may quote the address
    // only as far as the script name.
    EXPECT_EQ(s.ErrorText.find("psw"), std::string::npos);
}

// Only the XML gateway is asked for the balance: its whole answer comes
// back with its code; the others send nothing.
TEST(WebSMSSender, TheBalanceIsAskedOfTheXmlGatewayOnly) {
    for (const int provider : {0, 1, 2, 3}) {
        SCOPED_TRACE(provider);
        Gateway g;
        g.answer = "<data><code>500</code><balance>0</balance></data>";
        TWebSMSSenderD7 s;
        s.Provider = provider;
        s.Url = g.url();
        s.Login = "user";
        s.Password = "p&ss";
        const std::string answer = s.CheckBalance();
        if (provider != 1) {
            EXPECT_EQ(answer, "");
            EXPECT_TRUE(g.server.requests().empty());
            continue;
        }
        // The answer comes back unchanged even though its code means a refusal; the caller learns
        // of the failure from ErrorCode and ErrorText.
        EXPECT_EQ(answer, g.answer);
        EXPECT_EQ(s.ErrorCode, "500");
        EXPECT_EQ(s.ErrorText, "Логин или пароль неверны");
        ASSERT_EQ(g.server.requests().size(), 1u);
        EXPECT_NE(g.server.requests()[0].body.find("<action>balance</action>"), std::string::npos);
        EXPECT_NE(g.server.requests()[0].body.find("<pass>p&amp;ss</pass>"), std::string::npos);
    }
}

TEST(SendSmsToCards, BadNumbersAreSaidAndPackagesMarkOnlyWhenAccepted) {
    Gateway g;
    g.answer = "{\"error\": \"OK\"}";
    TWebSMSSenderD7 s;
    s.Provider = 2;
    s.Url = g.url();
    const std::vector<TSmsCard> cards = {{1, "1001", "89001234567"}, {2, "1002", "12-34"}, {3, "1003", "9001112233"}};
    // One message per card: cards 1 and 3 make two requests, while "12-34" is refused before any
    // request, which is why its line carries code 0.
    TSmsRun run = SendSmsToCards(s, cards, "Привет", false);
    EXPECT_EQ(run.Sent, (std::vector<int>{1, 3}));
    EXPECT_EQ(g.server.requests().size(), 2u);
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors[0], "Карта: \"1002\". Телефон: \"12-34. Код ошибки: 0 Текст ошибки: Неправильный номер телефона");
    // One package; refused: no card counts as sent.
    g.answer = "{\"error\": \"no money\", \"error_code\": 3}";
    run = SendSmsToCards(s, cards, "Привет", true);
    EXPECT_TRUE(run.Sent.empty());
    // The stub counts on from the first run: two single messages and one package make three, so
    // the package is at index 2.
    EXPECT_EQ(g.server.requests().size(), 3u);
    EXPECT_NE(decoded(g.server.requests()[2].path).find("phones=79001234567,79001112233"), std::string::npos);
    // The package line names no card and comes last in the list, after whatever was said about
    // single cards.
    EXPECT_EQ(run.Errors.back(), "Пакет.  Код ошибки: 3 Текст ошибки: no money");
}

} // namespace
