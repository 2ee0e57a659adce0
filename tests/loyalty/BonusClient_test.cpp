#include "loyalty/BonusClient.h"
#include "core/data/JSON.h"
#include "loyalty/BonusServerPeer.h"
#include "script/library/NetClients.h"
#include "support/BoundedRun.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct BonusClientTest : ::testing::Test {
    TBonusServerPeer peer{true};
    TBonusServerLink link{.Address = peer.address(), .Station = "КАССА-1", .TimeoutSeconds = 1};

    // A sale of two rows of document 7 of base 3, registered under its id.
    void postSale(TSaleEditor& sale, Currency price) {
        sale.Clear();
        sale.Insert();
        sale.SetField("TITLE_OPERTYPE", Variant(0));
        sale.SetField("TITLE_SUMMAUSEDBONUS", Variant(Currency()));
        sale.SetField("TITLE_CARD_Id", Variant(1));
        sale.SetField("TITLE_SUMMAWDISCOUNT", Variant(price + price));
        sale.SetField("TITLE_INFOSTR", Variant(std::string("3_7")));
        sale.SetField("ROW_PRICE", Variant(price));
        sale.Post();
        sale.Insert();
        sale.SetField("ROW_PRICE", Variant(price));
        sale.Post();
    }
    static std::string saleId(const TSaleEditor& sale) {
        return "S:3_7:0:" + BsRecordsDigest(sale.Records());
    }
};

TEST_F(BonusClientTest, ObjectsAnswerByTheirContract) {
    // One record by key: fields the server has, Null for the rest.
    TCardInfoByBarCode card(&link);
    card.Open("2000000010010");
    ASSERT_EQ(card.ErrorCode(), 0) << card.ErrorMessage();
    EXPECT_EQ(card.GetField("SURNAME").toString(), "Иванов");
    EXPECT_EQ(card.GetField("bp_summabonus").toMoney(), Currency(500));
    EXPECT_TRUE(card.GetField("CODEMAINCARD").isNull());
    // A result set of three with its end flag.
    TCardInfoByName byName(&link);
    byName.Open({Variant(std::string("*")), Variant(std::string("")), Variant(std::string(""))});
    ASSERT_EQ(byName.ErrorCode(), 0);
    EXPECT_EQ(byName.RecordCount(), 3);
    std::vector<std::string> codes;
    for (byName.First(); !byName.Eof(); byName.Next()) codes.push_back(byName.GetField("CODE").toString());
    EXPECT_EQ(codes, (std::vector<std::string>{"1001", "1002", "1003"}));
    EXPECT_TRUE(byName.GetField("CODE").isNull());
    // An editor of two records applied.
    TSaleEditor sale(&link);
    postSale(sale, Currency(100));
    ASSERT_EQ(sale.Records().size(), 2u);
    sale.Apply(saleId(sale));
    ASSERT_EQ(sale.ErrorCode(), 0) << sale.ErrorMessage();
    ASSERT_EQ(peer.sales().size(), 1u);
    EXPECT_EQ(peer.sales()[0].Records.size(), 2u);
    EXPECT_EQ(peer.requests("/SaleEditor.Apply")[0].Station, "КАССА-1");
    // A memory table's bytes come back as they were.
    const std::string bytes("\x00\x01\xff\xfe stream", 11);
    peer.setMemTable(bytes);
    TReportMovesInfo report(&link);
    report.Open({Variant::date(TDateTime::fromDate(2026, 1, 1), DatePart::Date)});
    ASSERT_EQ(report.ErrorCode(), 0);
    EXPECT_EQ(report.MemTable(), bytes);
    // Made by ProgID; an unknown one is the system's error.
    EXPECT_EQ(CreateBonusClient("QuaxelBsCOMClient.SaleInfo")->ObjectName(), "SaleInfo");
    EXPECT_THROW(CreateBonusClient("QuaxelBsCOMClient.Nothing"), std::runtime_error);
}

TEST_F(BonusClientTest, FailuresBecomeCodesAndTexts) {
    struct Case {
        const char* name;
        std::function<void(TBonusServerPeer&, TBonusServerLink&)> arrange;
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"refused", [](TBonusServerPeer&, TBonusServerLink& l) {
             l.Address = "http://127.0.0.1:" + std::to_string(qx::test::LoopbackPeer::unusedPort());
         }, kBsUnreachable, "Сервер бонусной системы недоступен: "},
        {"time-out", [](TBonusServerPeer& p, TBonusServerLink&) { p.injectFault(TBonusServerPeer::Fault::Delay, 2); },
         kBsNoAnswer, "Нет ответа от сервера бонусной системы"},
        {"garbage", [](TBonusServerPeer& p, TBonusServerLink&) { p.injectFault(TBonusServerPeer::Fault::Garbage); },
         kBsBadAnswer, "Неверный ответ сервера бонусной системы"},
        {"cut", [](TBonusServerPeer& p, TBonusServerLink&) { p.injectFault(TBonusServerPeer::Fault::Cut); },
         kBsBadAnswer, "Неверный ответ сервера бонусной системы"},
        {"status 500", [](TBonusServerPeer& p, TBonusServerLink&) { p.injectFault(TBonusServerPeer::Fault::Status500); },
         kBsHttpError, "HTTP/1.1 500 Internal Server Error"},
        {"plain http elsewhere", [](TBonusServerPeer&, TBonusServerLink& l) { l.Address = "http://10.0.0.1:80"; },
         kBsUnreachable, "Сервер бонусной системы недоступен: адрес сервера должен начинаться с https://"},
    };
    for (const Case& c : cases) {
        TBonusServerPeer p(true);
        p.DelayMs = 1500;
        TBonusServerLink l{.Address = p.address(), .TimeoutSeconds = 1};
        c.arrange(p, l);
        TCardInfo card(&l);
        EXPECT_NO_THROW(card.Open("1001")) << c.name;
        EXPECT_EQ(card.ErrorCode(), c.code) << c.name;
        EXPECT_EQ(card.ErrorMessage().rfind(c.text, 0), 0u) << c.name << ": " << card.ErrorMessage();
    }
}

TEST_F(BonusClientTest, ASaleIsAppliedOnceWhateverAnswersAreLost) {
    TSaleEditor sale(&link);
    postSale(sale, Currency(100));
    const std::string id = saleId(sale);
    // Lost once: the retry gets the kept answer.
    peer.injectFault(TBonusServerPeer::Fault::LoseAnswer, 1, "/SaleEditor.Apply");
    sale.Apply(id);
    EXPECT_EQ(sale.ErrorCode(), 0) << sale.ErrorMessage();
    EXPECT_EQ(peer.applied("/SaleEditor.Apply"), 1);
    EXPECT_EQ(peer.requests("/SaleEditor.Apply").size(), 2u);
    // Lost twice: no answer, and the next try of the same receipt succeeds
    // with still one sale.
    peer.injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/SaleEditor.Apply");
    sale.Apply(id);
    EXPECT_EQ(sale.ErrorCode(), kBsNoAnswer);
    sale.Apply(id);
    EXPECT_EQ(sale.ErrorCode(), 0);
    EXPECT_EQ(peer.sales().size(), 1u);
    EXPECT_EQ(peer.applied("/SaleEditor.Apply"), 1);
    // Other rows for the same document are refused.
    TSaleEditor other(&link);
    postSale(other, Currency(90));
    other.Apply(saleId(other));
    EXPECT_EQ(other.ErrorCode(), kBsConflict);
    EXPECT_EQ(other.ErrorMessage(), "Продажа по документу уже зарегистрирована");
    // Taken back: no sale is left, and the balance is as before.
    const Currency before = Currency(500);
    sale.Cancel(id);
    EXPECT_EQ(sale.ErrorCode(), 0);
    EXPECT_TRUE(peer.sales().empty());
    TCardInfo card(&link);
    card.Open("1001");
    EXPECT_EQ(card.GetField("BP_SummaBonus").toMoney(), before);
}

// The address space this process holds now (the engine and the suites
// before may hold hundreds of megabytes): the cap of a bounded run is what
// the reader may take on top of it.
std::size_t addressSpaceNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Answers from outside are read within a budget and never raise: a list
// for a value is a bad answer, and 64 MB of empty records (21 million of
// them, hundreds of bytes each once parsed) are refused before they are
// parsed, in a process capped far below what parsing them would take.
TEST(BonusAnswers, ABadAnswerIsRefusedWithinTheBudgetAndTheProgramGoesOn) {
    std::string records = "{\"errorCode\":0,\"records\":[";
    const std::size_t bound = TBonusServerLink{}.MaxAnswerBytes;
    while (records.size() + 8 < bound) records += "{},";
    records += "{}]}";
    struct Case {
        const char* name;
        std::string body;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a list for a value", R"({"errorCode":0,"records":[{"CODE":["1001"]}]})", "не в формате протокола"},
        {"an object for a value", R"({"errorCode":0,"records":[{"CODE":{"a":1}}]})", "не в формате протокола"},
        {"21 million empty records", records, "записей и значений больше 2000000"},
    };
    for (const Case& c : cases) {
        qx::test::LoopbackPeer http;
        http.expect("\r\n\r\n").answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.body.size()) +
                    "\r\nConnection: close\r\n\r\n" + c.body)
            .closeConnection()
            .start();
        const TBonusServerLink link{.Address = "http://127.0.0.1:" + std::to_string(http.port()), .TimeoutSeconds = 20};
        const qx::test::BoundedOutcome o = qx::test::RunBounded(
            [&] {
                TCardInfoByFilter cards(&link);
                cards.Open({Variant(std::string("*"))});
                return std::to_string(cards.ErrorCode()) + "|" + cards.ErrorMessage() + "|" + cards.ErrorNativeMessage();
            },
            {.MemoryBytes = addressSpaceNow() + (std::size_t{384} << 20)});
        ASSERT_TRUE(o.finished && !o.threw) << c.name << ": " << o.why() << " " << o.text;
        EXPECT_EQ(o.text.rfind(std::to_string(kBsBadAnswer) + "|Неверный ответ сервера бонусной системы|", 0), 0u)
            << c.name << ": " << o.text;
        EXPECT_NE(o.text.find(c.why), std::string::npos) << c.name << ": " << o.text;
    }
    // The reader itself, on the bytes: false with the reason, nothing raised.
    TBsAnswer a;
    std::string why;
    EXPECT_FALSE(DecodeBsAnswer(R"({"errorCode":0,"records":[{"A":[1]}]})", a, &why));
    EXPECT_FALSE(DecodeBsAnswer(R"({"errorCode":0,"memTable":"%%%"})", a, &why));
    EXPECT_FALSE(why.empty());
    // A parser that forgives missing commas still meets the bound.
    EXPECT_GE(TJSONarray::ItemBound("[{}{}{}]"), 4u);
    EXPECT_GE(TJSONarray::ItemBound(R"({"a":1 "b":[true null]})"), 5u);
}

// A request the loopback server cannot read gets an answer that says so;
// its thread does not end the program, and the next request is served.
TEST_F(BonusClientTest, TheLoopbackServerAnswersARequestItCannotRead) {
    for (const char* body : {R"({"requestId":"r","records":[{"CARD_Id":[1]}]})", R"({"args":[{"a":1}]})", "[{}{}"}) {
        const std::string text = body;
        qx::net::Request r;
        r.Url = peer.address() + "/ManualOper.Apply";
        r.Post = true;
        r.Upload = &text;
        r.TimeoutSeconds = 5;
        qx::net::Handle h;
        const qx::net::Result res = h.perform(r);
        ASSERT_TRUE(res.ok()) << body << ": " << res.Error;
        TBsAnswer a;
        ASSERT_TRUE(DecodeBsAnswer(res.Body, a)) << res.Body;
        EXPECT_EQ(a.ErrorCode, 400) << body;
    }
    EXPECT_TRUE(peer.manualOperations().empty());
    TCardInfo card(&link);
    card.Open("1001");
    EXPECT_EQ(card.ErrorCode(), 0);
}

} // namespace
