#include "shell/SmartCard.h"
#include "shell/SmartCardAdmin.h"

#include "core/data/CommonSql.h"
#include "platform/devices/CardReader.h"
#include "shell/User.h"
#include "shell/UserPassword.h"
#include "core/data/csDialog.h"

#include <chrono>
#include <thread>
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

using qx::devices::Bytes;
using qx::devices::EmulatedAcosCard;
using qx::devices::EmulatedReaderSystem;

const std::string kAdminKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kMasterCardKey = "00112233445566778899AABBCCDDEEFF";
const std::string kMasterTermKey = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
const std::string kIssuer = "1122334455667788";

// A reader with a card, connected, as the programs sees it.
struct Bench {
    std::shared_ptr<EmulatedReaderSystem> reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    TPCSCConnector conn{reader};
    Bench() {
        reader->insert(&card);
        EXPECT_TRUE(conn.Init());
        conn.SetUseReaderNum(0);
        EXPECT_TRUE(conn.Connect());
        card.log.clear();
    }
    Bytes last() const { return card.log.empty() ? Bytes{} : card.log.back(); }
};

// The card object prepared as the administration prepares it.
void prepare(TCard& c, const std::string& userKey) {
    c.AdminKey = kAdminKey;
    c.CheckString = "0123456789ABCDEF";
    c.CheckStringEnc = Encrypt3DES(kAdminKey, c.CheckString);
    c.IssuerCode = Encrypt3DES(kAdminKey, kIssuer);
    c.TermKey = Encrypt3DES(kAdminKey, kMasterTermKey.substr(0, 16)) + Encrypt3DES(kAdminKey, kMasterTermKey.substr(16));
    c.CardKey = Encrypt3DES(kAdminKey, kMasterCardKey.substr(0, 16)) + Encrypt3DES(kAdminKey, kMasterCardKey.substr(16));
    c.UserKey = userKey;
    c.UserInfo = "Иванова Анна, кассир";
    c.Pin = "123";
}

TEST(SmartCardCommands, FramesOfTheCommands) {
    Bench b;
    int status = 0, tries = 0;
    // A PIN is padded to eight bytes with 0xFF.
    b.conn.SubmitPIN(HexToBin("313233"), status, tries);
    EXPECT_EQ(b.last(), HexToBin("80 20 06 00 08 31 32 33 FF FF FF FF FF"));
    // The factory card has the transport issuer code and counts down the tries.
    EXPECT_FALSE(b.conn.SubmitIC(TBytes{'X'}, status, tries));
    EXPECT_EQ(status, 0x63C7);
    EXPECT_EQ(tries, 7);
    EXPECT_TRUE(b.conn.SubmitIC(TBytes{'K', 'T', 'R', 'M', 'Z', 'W', 'Q', 'A'}, status, tries));
    EXPECT_EQ(tries, -1);
    // Select: internal files are not user files; ids are padded to four digits.
    EXPECT_FALSE(b.conn.SelectFile("FF02", status));
    EXPECT_EQ(status, 0x9000);
    EXPECT_FALSE(b.conn.SelectFile("12", status));
    EXPECT_EQ(b.last(), HexToBin("80A4000002 0012"));
    EXPECT_EQ(status, 0x6A82);
    const size_t sent = b.card.log.size();
    EXPECT_FALSE(b.conn.SelectFile("12345", status));
    EXPECT_EQ(b.card.log.size(), sent);
    EXPECT_FALSE(b.conn.ChangePIN(TBytes(9, '1'), status));
    EXPECT_EQ(b.card.log.size(), sent);
    // Security records go through FF03 and back to FF00.
    EXPECT_TRUE(b.conn.WritePIN(TBytes{'9'}, status));
    EXPECT_EQ(b.card.log[b.card.log.size() - 2], HexToBin("80D2010008 39FFFFFFFFFFFFFF"));
    EXPECT_EQ(b.last(), HexToBin("80A4000002FF00"));
}

TEST(SmartCardCommands, StatusTexts) {
    EXPECT_EQ(TPCSCConnector::StatusText(0x9000), "операция выполнена успешно");
    EXPECT_EQ(TPCSCConnector::StatusText(0x6A83), "запись не найдена, файл слишком короткий");
    EXPECT_EQ(TPCSCConnector::StatusText(0x63C2), "ошибка: 63C2");
    EXPECT_EQ(TPCSCConnector::StatusText(5), "ошибка: 05");
    EXPECT_EQ(BinToHex(HexToBin("a1 b2-c"), true, false), "a1 b2 0c ");
}

TEST(SmartCardCrypto, TripleDesVectorsAndEdges) {
    // Two-key Triple DES with K1 = K2 is single DES: the classic vector.
    EXPECT_EQ(Encrypt3DES("133457799BBCDFF1133457799BBCDFF1", "0123456789ABCDEF"), "85E813540F0AB405");
    const std::string e = Encrypt3DES(kAdminKey, "0123456789abcdef");
    EXPECT_EQ(Decrypt3DES(kAdminKey, e), "0123456789ABCDEF");
    EXPECT_EQ(Encrypt3DES(std::string(30, 'A'), "0123456789ABCDEF"), std::string(30, '0'));
    EXPECT_EQ(Encrypt3DES("", "0123456789ABCDEF"), "");
    EXPECT_EQ(Encrypt3DES(kAdminKey, "0123"), "0000");
    EXPECT_EQ(RandomHex16("0000000000000000").size(), 16u);
    EXPECT_NE(RandomHex16("0000000000000000"), RandomHex16("0000000000000000"));
    EXPECT_EQ(RandomHex16("00"), "00");
}

TEST(SmartCardBurn, BurnWritesKeysFilesAndDataThatReadBack) {
    Bench b;
    TCard c(b.conn);
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    prepare(c, key);
    c.UserInfo = std::string(318, 'z');
    ASSERT_TRUE(b.card.userFileCount() == 0 && c.IsNewCard());
    ASSERT_TRUE(c.Burn()) << TPCSCConnector::StatusText(c.Status);
    EXPECT_EQ(b.card.userFileCount(), 2);
    EXPECT_EQ(b.card.securityRecord(0), HexToBin(kIssuer));
    EXPECT_EQ(b.card.securityRecord(2), HexToBin(kMasterCardKey.substr(0, 16)));
    EXPECT_EQ(b.card.securityRecord(13), HexToBin(Encrypt3DES(key, kMasterTermKey.substr(16))));
    // Read back with the PIN: 318 bytes fit, the PIN is gone afterwards.
    c.Pin = "123";
    c.ReadCardData();
    EXPECT_EQ(c.UserKey, key);
    EXPECT_EQ(c.UserInfo, std::string(318, 'z'));
    EXPECT_TRUE(c.Pin.empty());
    // 319 bytes need an eleventh record.
    int status = 0;
    EXPECT_FALSE(b.conn.WriteUserFile(1, TBytes(319, 'y'), status));
    EXPECT_EQ(status, 0x6A83);
}

TEST(SmartCardBurn, BurnStopsAtTheFirstFailingStatus) {
    Bench b;
    TCard c(b.conn);
    prepare(c, "00112233445566778899AABBCCDDEEFF");
    // IsNewCard's two selects, then the issuer code, then the first write fails.
    b.card.failAfter = 3;
    b.card.failStatus = 0x6F00;
    EXPECT_FALSE(c.Burn());
    EXPECT_EQ(c.Status, 0x6F00);
    EXPECT_EQ(b.card.log.size(), 5u);  // the write's select and the write, nothing more
}

TEST(SmartCardBurn, RewriteChangesKeyPinAndOwnerButNotIssuerOrCardKey) {
    Bench b;
    TCard c(b.conn);
    prepare(c, "00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(c.Burn());
    const Bytes cardKey = b.card.securityRecord(2), issuer = b.card.securityRecord(0);
    prepare(c, "FFEEDDCCBBAA99887766554433221100");
    c.Pin = "4444";
    c.UserInfo = "Петров";
    ASSERT_TRUE(c.Rewrite()) << TPCSCConnector::StatusText(c.Status);
    EXPECT_EQ(b.card.securityRecord(2), cardKey);
    EXPECT_EQ(b.card.securityRecord(0), issuer);
    EXPECT_EQ(b.card.securityRecord(1), HexToBin("34343434FFFFFFFF"));
    c.Pin = "4444";
    c.ReadCardData();
    EXPECT_EQ(c.UserKey, "FFEEDDCCBBAA99887766554433221100");
    EXPECT_EQ(c.UserInfo, "Петров");
}

// ---------------------------------------------------------------------------
// The login step against the database procedure

class CardLoginTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // The server side of the test: answers taken from a table the test
        // fills with what the card's keys give.
        auto att = qx::db::Attachment::attach(db->params());
        try {
            qx::db::executeSql(att, "CREATE TABLE CardLoginAnswers (Step INTEGER, KeyText VARCHAR(40), "
                                    "DataText VARCHAR(40), A1 VARCHAR(40), A2 VARCHAR(40))");
        } catch (const std::exception&) {
            // Made by an earlier test of the suite.
        }
        qx::db::executeSql(att, "DELETE FROM CardLoginAnswers");
        createOnce(att, "CREATE PROCEDURE SYS_LOGIN (KeyText VARCHAR(40), DataText VARCHAR(40), Step "
                             "INTEGER) RETURNS (A1 VARCHAR(40), A2 VARCHAR(40)) AS BEGIN "
                             "FOR SELECT A1, A2 FROM CardLoginAnswers WHERE Step = :Step AND KeyText = :KeyText AND "
                        "DataText = :DataText INTO :A1, :A2 DO SUSPEND; END");
    }
    // A procedure the main connection has used cannot be altered: made once.
    static void createOnce(qx::db::Attachment& att, const std::string& sql) {
        try {
            qx::db::Transaction tx(att);
            att.executeImmediate(tx, sql);
            tx.commit();
        } catch (const std::exception&) {
        }
    }
};

TEST_F(CardLoginTest, ServerStepAuthorisesTheCardsOwnKeyOnly) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    {
        TPCSCConnector c(reader);
        ASSERT_TRUE(c.Init());
        c.SetUseReaderNum(0);
        ASSERT_TRUE(c.Connect());
        TCard t(c);
        prepare(t, key);
        t.Pin = "1234";
        ASSERT_TRUE(t.Burn());
    }
    TCSCardAuthorize a(reader);
    ASSERT_TRUE(a.Ready) << a.ErrorText;
    a.SetConnection(conn);
    a.Prepare();
    EXPECT_TRUE(a.View.PinPanel);

    // A wrong PIN: the tries left.
    EXPECT_FALSE(a.AcceptPin("9999"));
    EXPECT_EQ(a.View.Box, "неправильный PIN\n\rосталось попыток: 7");

    // The server knows nothing for this random: refused.
    card.nextRandoms = {HexToBin("0101010101010101")};
    EXPECT_FALSE(a.AcceptPin("1234"));
    EXPECT_FALSE(a.Authorized);
    EXPECT_EQ(a.View.Message, "не удалось авторизоваться");
    EXPECT_TRUE(a.Card->Pin.empty());

    // The server answers as the card's keys give: authorised.
    const std::string random = "A1A2A3A4A5A6A7A8", termRandom = "5555666677778888";
    card.nextRandoms = {HexToBin(random)};
    const std::string userTermKey =
        Encrypt3DES(key, kMasterTermKey.substr(0, 16)) + Encrypt3DES(key, kMasterTermKey.substr(16));
    ASSERT_TRUE(CommonQuery("RADerovi", "INSERT INTO CardLoginAnswers VALUES (1, :K, :D, :A1, :A2)",
                            {{"K", qx::db::Value(key)},
                             {"D", qx::db::Value(random)},
                             {"A1", qx::db::Value(Encrypt3DES(kMasterCardKey, random))},
                             {"A2", qx::db::Value(termRandom)}}));
    ASSERT_TRUE(CommonQuery("RADerovi", "INSERT INTO CardLoginAnswers VALUES (2, :K, :D, 'Yes', '')",
                            {{"K", qx::db::Value(std::string(32, '0'))},
                             {"D", qx::db::Value(Encrypt3DES(userTermKey, termRandom))}}));
    EXPECT_TRUE(a.AcceptPin("1234")) << a.View.Message;
    EXPECT_TRUE(a.Authorized);
    EXPECT_EQ(a.LastKey, key);
    EXPECT_EQ(a.View.OwnerInfo, "Иванова Анна, кассир");

    // Only the account the card was issued for logs in after the card step.
    ASSERT_TRUE(CommonQuery("RADerovi", "DELETE FROM Users WHERE Id > 1"));
    ASSERT_TRUE(CommonQuery("RADerovi",
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserGUID) VALUES "
                            "(30, 'ANNA', 'Анна', :H, 0, :G)",
                            {{"H", qx::db::Value(HashUserPassword("пароль", 1000))}, {"G", qx::db::Value(key)}}));
    ASSERT_TRUE(CommonQuery("RADerovi",
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserGUID) VALUES "
                            "(31, 'BORIS', 'Борис', :H, 0, 'FFEEDDCCBBAA99887766554433221100')",
                            {{"H", qx::db::Value(HashUserPassword("пароль", 1000))}}));
    auto previous = SetMessageHandler([](const MessageRequest&) { return 1; });
    TUser user;
    user.DataBaseName = "RADerovi";
    user.CardUserKey = a.LastKey;
    EXPECT_FALSE(user.CheckLogin("BORIS", "пароль"));
    EXPECT_TRUE(user.CheckLogin("ANNA", "пароль"));
    SetMessageHandler(previous);
}

TEST_F(CardLoginTest, PulledCardWithCancelLeavesNobodyLoggedIn) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    TUser user;
    user.DataBaseName = "RADerovi";
    user.IsLogged = true;
    user.UserId = 1;
    user.CardUserKey = "00112233445566778899AABBCCDDEEFF";
    TCSCardAuthorize a(reader);
    ASSERT_TRUE(a.Ready);
    a.Authorized = true;
    a.LastKey = user.CardUserKey;
    int shown = 0;
    a.Execute = [&](TCSCardAuthorize&) {
        ++shown;
        return false;  // "выход"
    };
    a.OnCardPulled = CardPulledHandler(user);
    // The reader has reported the card before it is pulled.
    while (!(a.Connector->ReaderState() & qx::devices::StatePresent))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    a.Connector->ProcessNotifications();
    reader->remove();
    // The notifications reach the main thread through its queue.
    for (int i = 0; i < 1000 && shown == 0; ++i) {
        a.Connector->ProcessNotifications();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(a.Authorized);
    EXPECT_FALSE(user.IsLogged);
}

TEST(CardLogin, RefusedPinMessages) {
    Bench b;
    TCard c(b.conn);
    prepare(c, "00112233445566778899AABBCCDDEEFF");
    c.Pin = "1234";
    ASSERT_TRUE(c.Burn());
    TCSCardAuthorize a(b.reader);
    ASSERT_TRUE(a.Ready);
    a.Prepare();
    struct Case {
        int wrong;
        std::string box;
        bool accept;
    } cases[] = {
        {1, "неправильный PIN\n\rосталось попыток: 7", true},
        {5, "осталось мало попыток, обратитесь к администратору!", false},
    };
    for (const Case& k : cases) {
        a.View.AcceptEnabled = true;
        for (int i = 0; i < k.wrong; ++i) a.AcceptPin("0000");
        EXPECT_EQ(a.View.Box, k.box);
        EXPECT_EQ(a.View.AcceptEnabled, k.accept);
    }
    EXPECT_FALSE(a.AcceptPin(""));
    EXPECT_EQ(a.View.Box, "введите PIN");
}

TEST(CardReaderWatch, RemovalAndInsertionAreReported) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    TPCSCConnector c(reader);
    std::vector<std::string> events;
    std::mutex m;
    std::condition_variable cv;
    c.OnCardInserted = [&](TPCSCConnector&) {
        std::lock_guard l(m);
        events.push_back("in");
        cv.notify_all();
    };
    c.OnCardRemoved = [&](TPCSCConnector&) {
        std::lock_guard l(m);
        events.push_back("out");
        cv.notify_all();
    };
    c.OnReaderWaiting = [&](TPCSCConnector&) {
        std::lock_guard l(m);
        events.push_back("empty");
        cv.notify_all();
    };
    ASSERT_TRUE(c.Init());
    c.SetUseReaderNum(0);
    ASSERT_TRUE(c.Open());
    auto waitFor = [&](size_t n) {
        std::unique_lock l(m);
        cv.wait(l, [&] { return events.size() >= n; });
    };
    waitFor(1);
    reader->insert(&card);
    waitFor(2);
    reader->remove();
    waitFor(4);
    c.Close();
    EXPECT_EQ(events, (std::vector<std::string>{"empty", "in", "out", "empty"}));
    EXPECT_FALSE(c.Connected());
    // Without a reader: no list, no event.
    auto none = std::make_shared<EmulatedReaderSystem>();
    none->attached = false;
    TPCSCConnector n(none);
    bool listed = false;
    n.OnReaderListChange = [&](TPCSCConnector&) { listed = true; };
    EXPECT_FALSE(n.Init());
    EXPECT_FALSE(listed);
}

} // namespace

namespace {

TEST_F(CardLoginTest, AdministratorCardGivesItsKey) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    TPCSCConnector c(reader);
    ASSERT_TRUE(c.Init());
    c.SetUseReaderNum(0);
    ASSERT_TRUE(c.Connect());
    // The administrator's card carries his key in user file 0 and an
    // application code that the server hands out after authentication.
    const std::string adminKey = "ABCDEF0123456789ABCDEF0123456789";
    TCard t(c);
    prepare(t, adminKey);
    t.Pin = "2222";
    ASSERT_TRUE(t.Burn());
    int status = 0, tries = 0;
    ASSERT_TRUE(c.SubmitIC(HexToBin(kIssuer), status, tries));
    ASSERT_TRUE(c.WriteSecurityRecord(5, HexToBin("0A0B0C0D0E0F1011"), status));

    auto att = qx::db::Attachment::attach(db->params());
    {
        createOnce(att, "CREATE PROCEDURE SYS_ADMIN_LOGIN (Step INTEGER, DataText VARCHAR(40)) "
                                 "RETURNS (A1 VARCHAR(40), A2 VARCHAR(40)) AS BEGIN "
                                 "FOR SELECT A1, A2 FROM CardLoginAnswers WHERE Step = :Step AND KeyText = 'ADMIN' "
                        "AND DataText = :DataText INTO :A1, :A2 DO SUSPEND; END");
    }
    const std::string random = "0102030405060708", termRandom = "1112131415161718";
    card.nextRandoms = {HexToBin(random)};
    const std::string adminTermKey =
        Encrypt3DES(adminKey, kMasterTermKey.substr(0, 16)) + Encrypt3DES(adminKey, kMasterTermKey.substr(16));
    ASSERT_TRUE(CommonQuery("RADerovi", "INSERT INTO CardLoginAnswers VALUES (1, 'ADMIN', :D, :A1, :A2)",
                            {{"D", qx::db::Value(random)},
                             {"A1", qx::db::Value(Encrypt3DES(kMasterCardKey, random))},
                             {"A2", qx::db::Value(termRandom)}}));
    ASSERT_TRUE(CommonQuery("RADerovi", "INSERT INTO CardLoginAnswers VALUES (2, 'ADMIN', :D, '0A0B0C0D0E0F1011', '')",
                            {{"D", qx::db::Value(Encrypt3DES(adminTermKey, termRandom))}}));
    std::string key, error;
    EXPECT_FALSE(AdminCardLogin(c, *conn, "1111", key, error));
    EXPECT_EQ(error, "неверный PIN");
    EXPECT_TRUE(AdminCardLogin(c, *conn, "2222", key, error)) << error;
    EXPECT_EQ(key, adminKey);
}

} // namespace
