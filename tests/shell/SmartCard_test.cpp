/*
 * Tests smart-card login from the bytes sent to the card up to the account that may log in. Most
 * tests put an emulated ACOS card into an emulated reader, drive it through TPCSCConnector and
 * TCard, and check the card's log, its records or what reads back. CardLoginTest adds a database
 * with stored card keys, so that TCSCardAuthorize and the login procedures run against each other.
 * prepare() has to fill a TCard before it burns or rewrites a card. The last test repeats burning
 * and reading through pcscd and is skipped where that service cannot be reached.
 */
#include "shell/SmartCard.h"
#include "core/data/MainConnectionName.h"
#include "shell/SmartCardAdmin.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/devices/CardReader.h"
#include "users/User.h"
#include "users/UserPassword.h"
#include "core/data/csDialog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include "support/EnterpriseDatabaseFixture.h"
#include "core/data/Schema.h"
#include "shell/SmartCardSchema.h"
#include "users/UserSchema.h"
#include "ui/grids/GridsSchema.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

// POSIX leaves the declaration of environ to the program; Pcscd passes it on to the daemon it
// starts.
extern char** environ;


namespace {

using qx::devices::Bytes;
using qx::devices::EmulatedAcosCard;
using qx::devices::EmulatedReaderSystem;

// The three keys are 32 hex digits, that is 16 bytes or two DES blocks, which is why they are cut
// at digit 16 wherever they are encrypted. The issuer code is a single block.
const std::string kAdminKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kMasterCardKey = "00112233445566778899AABBCCDDEEFF";
const std::string kMasterTermKey = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
const std::string kIssuer = "1122334455667788";

// A reader with a card, connected, as the programs sees it.
struct Bench {
    // The order of the members matters: conn is built from reader, and being last it is destroyed
    // before the card it is connected to.
    std::shared_ptr<EmulatedReaderSystem> reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    TPCSCConnector conn{reader};
    Bench() {
        reader->insert(&card);
        EXPECT_TRUE(conn.Init());
        conn.SetUseReaderNum(0);
        EXPECT_TRUE(conn.Connect());
        // Connecting already sends frames to the card. They are dropped here so that tests which
        // look at or count the log see their own commands only.
        card.log.clear();
    }
    // With nothing sent this gives empty bytes, so a comparison fails cleanly instead of reading
    // the end of an empty log.
    Bytes last() const { return card.log.empty() ? Bytes{} : card.log.back(); }
};

// The card object prepared as the administration prepares it.
void prepare(TCard& c, const std::string& userKey) {
    // The keys go into the TCard encrypted under AdminKey, the same form in which the server
    // functions hand them out. UserKey, UserInfo and Pin go in plain. Every call overwrites all of
    // them, so a test that wants another PIN or owner sets it after prepare().
    c.AdminKey = kAdminKey;
    c.CheckString = "0123456789ABCDEF";
    c.CheckStringEnc = Encrypt3DES(kAdminKey, c.CheckString);
    c.IssuerCode = Encrypt3DES(kAdminKey, kIssuer);
    // Encrypt3DES is given one block of 16 digits at a time, so the halves are encrypted
    // separately and joined to 32 digits again.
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
    // The last digit of a 63Cx status is the number of tries left, so 63C7 gives 7. After a
    // success there is no such number and tries becomes -1.
    EXPECT_EQ(status, 0x63C7);
    EXPECT_EQ(tries, 7);
    EXPECT_TRUE(b.conn.SubmitIC(TBytes{'K', 'T', 'R', 'M', 'Z', 'W', 'Q', 'A'}, status, tries));
    EXPECT_EQ(tries, -1);
    // Select: internal files are not user files; ids are padded to four digits.
    EXPECT_FALSE(b.conn.SelectFile("FF02", status));
    // The card accepted the selection, yet the result is false: true is kept for user files.
    // Whoever needs the card's own answer has to look at status.
    EXPECT_EQ(status, 0x9000);
    EXPECT_FALSE(b.conn.SelectFile("12", status));
    EXPECT_EQ(b.last(), HexToBin("80A4000002 0012"));
    EXPECT_EQ(status, 0x6A82);
    // An id of five digits and a PIN of nine bytes are refused before anything is sent, which the
    // unchanged length of the log proves.
    const size_t sent = b.card.log.size();
    EXPECT_FALSE(b.conn.SelectFile("12345", status));
    EXPECT_EQ(b.card.log.size(), sent);
    EXPECT_FALSE(b.conn.ChangePIN(TBytes(9, '1'), status));
    EXPECT_EQ(b.card.log.size(), sent);
    // Security records go through FF03 and back to FF00.
    EXPECT_TRUE(b.conn.WritePIN(TBytes{'9'}, status));
    // WritePIN ends with the write and the return to FF00, so the write is the last frame but one.
    // It goes to record 1 with length 8: the digit 39 and seven bytes FF.
    EXPECT_EQ(b.card.log[b.card.log.size() - 2], HexToBin("80D2010008 39FFFFFFFFFFFFFF"));
    EXPECT_EQ(b.last(), HexToBin("80A4000002FF00"));
}

TEST(SmartCardCommands, GsmDirectoryProbeOnActivation) {
    // Fills in just the two bytes the cases vary: byte 6 says whether the answer describes a
    // directory (2) or a file (4), byte 13 carries the voltage bits. 0x10 sets GSMVoltage30 and
    // 0x20 sets GSMVoltage18; for a file neither flag is set, even with both bits present.
    auto answer = [](uint8_t type, uint8_t characteristics) {
        Bytes b(22, 0);
        b[6] = type;
        b[13] = characteristics;
        return b;
    };
    const struct {
        Bytes gsm;
        std::string file;
        bool asFile, v30, v18;
    } cases[] = {
        {answer(2, 0x10), "7F20", false, true, false},
        {answer(2, 0x20), "7F20", false, false, true},
        {answer(4, 0x30), "7F20", true, false, false},
        {{}, "", false, false, false},  // an ACOS card refuses the GSM class
    };
    for (const auto& k : cases) {
        auto reader = std::make_shared<EmulatedReaderSystem>();
        EmulatedAcosCard card;
        card.gsmDirectory = k.gsm;
        reader->insert(&card);
        TPCSCConnector c(reader);
        int active = 0;
        // The handler has to be in place before Connect, which calls it. It is expected once in
        // every case, also for the card that refuses the GSM class.
        c.OnCardActive = [&](TPCSCConnector&) { ++active; };
        ASSERT_TRUE(c.Init());
        c.SetUseReaderNum(0);
        ASSERT_TRUE(c.Connect());
        EXPECT_EQ(active, 1);
        EXPECT_EQ(c.GSMCurrentFile, k.file);
        // The answer is kept in one of two places, GSMFileInfo for a file and GSMDirInfo for a
        // directory. After a refusal both stay empty.
        EXPECT_EQ(c.GSMFileInfo, k.asFile ? k.gsm : Bytes{});
        EXPECT_EQ(c.GSMDirInfo, k.asFile ? Bytes{} : k.gsm);
        EXPECT_EQ(c.GSMVoltage30, k.v30);
        EXPECT_EQ(c.GSMVoltage18, k.v18);
    }
}

TEST(SmartCardCommands, StatusTexts) {
    EXPECT_EQ(TPCSCConnector::StatusText(0x9000), "операция выполнена успешно");
    EXPECT_EQ(TPCSCConnector::StatusText(0x6A83), "запись не найдена, файл слишком короткий");
    EXPECT_EQ(TPCSCConnector::StatusText(0x63C2), "ошибка: 63C2");
    // A status without a text of its own is shown in hex with at least two digits, so 5 becomes
    // 05.
    EXPECT_EQ(TPCSCConnector::StatusText(5), "ошибка: 05");
    // HexToBin skips blanks and dashes and reads a single last digit as a whole byte, so "c"
    // becomes 0c. With these flags BinToHex writes lower case and puts a blank after every byte,
    // the last one included.
    EXPECT_EQ(BinToHex(HexToBin("a1 b2-c"), true, false), "a1 b2 0c ");
}

TEST(SmartCardCrypto, TripleDesVectorsAndEdges) {
    // Two-key Triple DES with K1 = K2 is single DES: the classic vector.
    EXPECT_EQ(Encrypt3DES("133457799BBCDFF1133457799BBCDFF1", "0123456789ABCDEF"), "85E813540F0AB405");
    // The block goes in with lower-case digits and comes back in upper case, so hex texts have to
    // be brought to one case before they are compared with a result.
    const std::string e = Encrypt3DES(kAdminKey, "0123456789abcdef");
    EXPECT_EQ(Decrypt3DES(kAdminKey, e), "0123456789ABCDEF");
    // Input of a wrong length raises no error but gives zeros as long as the faulty text: 30 for a
    // key of 30 digits, 4 for a block of 4, none for an empty key.
    EXPECT_EQ(Encrypt3DES(std::string(30, 'A'), "0123456789ABCDEF"), std::string(30, '0'));
    EXPECT_EQ(Encrypt3DES("", "0123456789ABCDEF"), "");
    EXPECT_EQ(Encrypt3DES(kAdminKey, "0123"), "0000");
    // An argument of 16 digits gives a new random text at each call, while a shorter one comes
    // back unchanged.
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
    // The two files are user file 0 with the card's key and user file 1 with the owner's text.
    EXPECT_EQ(b.card.userFileCount(), 2);
    EXPECT_EQ(b.card.securityRecord(0), HexToBin(kIssuer));
    // The card holds the issuer code and the card key in plain, although prepare() supplied them
    // encrypted, so Burn decrypts them with AdminKey first. The terminal key differs: it is stored
    // encrypted under the user's key, which ties it to this one card.
    EXPECT_EQ(b.card.securityRecord(2), HexToBin(kMasterCardKey.substr(0, 16)));
    EXPECT_EQ(b.card.securityRecord(13), HexToBin(Encrypt3DES(key, kMasterTermKey.substr(16))));
    // Read back with the PIN: 318 bytes fit, the PIN is gone afterwards.
    c.Pin = "123";
    c.ReadCardData();
    EXPECT_EQ(c.UserKey, key);
    EXPECT_EQ(c.UserInfo, std::string(318, 'z'));
    // Reading uses up the PIN, so a further read needs Pin to be set again.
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
    // Two selects, the issuer code, the select of the write and the write itself make 2 + 1 + 1 +
    // 1 = 5 frames. A sixth would mean that Burn went on after the failure.
    EXPECT_EQ(b.card.log.size(), 5u);  // the write's select and the write, nothing more
}

TEST(SmartCardBurn, RewriteChangesKeyPinAndOwnerButNotIssuerOrCardKey) {
    Bench b;
    TCard c(b.conn);
    prepare(c, "00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(c.Burn());
    // Copies taken before the rewrite, since afterwards the card can no longer show what it held.
    const Bytes cardKey = b.card.securityRecord(2), issuer = b.card.securityRecord(0);
    prepare(c, "FFEEDDCCBBAA99887766554433221100");
    // Set after prepare(), which would put "123" and its own owner's text back.
    c.Pin = "4444";
    c.UserInfo = "Петров";
    ASSERT_TRUE(c.Rewrite()) << TPCSCConnector::StatusText(c.Status);
    EXPECT_EQ(b.card.securityRecord(2), cardKey);
    EXPECT_EQ(b.card.securityRecord(0), issuer);
    // Record 1 is the PIN: 4444 is 34 34 34 34, padded with four bytes FF.
    EXPECT_EQ(b.card.securityRecord(1), HexToBin("34343434FFFFFFFF"));
    c.Pin = "4444";
    c.ReadCardData();
    EXPECT_EQ(c.UserKey, "FFEEDDCCBBAA99887766554433221100");
    EXPECT_EQ(c.UserInfo, "Петров");
}

// ---------------------------------------------------------------------------
// The login step against the database's own procedures

const std::string kAdminCode = "0A0B0C0D0E0F1011";

// The database's card keys stored: the next schema run makes sys_login.
void storeCardKeys(qx::db::Attachment& att) {
    // The old row goes first, so Id 1 is free and the keys known to the tests are the ones in the
    // table. The insert has to come before ensureSchema: a schema run that finds no keys leaves
    // sys_login out.
    qx::db::executeSql(att, "DELETE FROM SmartCardKeys");
    qx::db::executeSql(att, "INSERT INTO SmartCardKeys (Id, AdminKey, CardKey, TermKey, IssuerCode, AdminCode) "
                            "VALUES (1, '" + kAdminKey + "', '" + kMasterCardKey + "', '" + kMasterTermKey + "', '" +
                                kIssuer + "', '" + kAdminCode + "')");
    schema::ensureSchema(att, allSchemaUnits());
}

// A personal card burnt for `key` with PIN 1234, in a reader of its own.
void burnCard(const std::shared_ptr<EmulatedReaderSystem>& reader, const std::string& key) {
    // The connector ends with this function and leaves the burnt card in the reader, ready for a
    // connector of the test's own. A failing ASSERT leaves this function only; the calling test
    // goes on.
    TPCSCConnector c(reader);
    ASSERT_TRUE(c.Init());
    c.SetUseReaderNum(0);
    ASSERT_TRUE(c.Connect());
    TCard t(c);
    prepare(t, key);
    t.Pin = "1234";
    ASSERT_TRUE(t.Burn());
}

class CardLoginTest : public EnterpriseDatabaseFixture {
protected:
    // db is used at once, so it has to exist before SetUp runs. The attachment closes at the end,
    // before the test opens its own work on the database.
    void SetUp() override {
        auto att = qx::db::Attachment::attach(db->params());
        storeCardKeys(att);
    }
};

TEST_F(CardLoginTest, ServerFunctionsHandOutTheKeysUnderTheAdministratorKey) {
    // TCard needs a connector, but this one is never initialised and sends nothing. The object
    // only serves to compute the expected values with the program's own Triple DES, so a match
    // shows that server and program encrypt alike.
    TPCSCConnector noReader(std::make_shared<EmulatedReaderSystem>());
    TCard expected(noReader);
    prepare(expected, std::string(32, '0'));
    const struct {
        const char* sql;
        std::string argument, value;
    } cases[] = {
        {"select udf_XGetIC(:A) from setting", "0000000000000000", expected.IssuerCode},
        {"select udf_XGetTermKey(:A) from setting", std::string(32, '0'), expected.TermKey},
        {"select udf_XGetCardKey(:A) from setting", std::string(32, '0'), expected.CardKey},
        {"select udf_XGetCheckStringDES(:A) from setting", expected.CheckString, expected.CheckStringEnc},
    };
    for (const auto& k : cases)
        EXPECT_EQ(SelectOneValue(MainConnectionName, k.sql, {{"A", qx::db::Value(k.argument)}}).asString(), k.value) << k.sql;
}

TEST_F(CardLoginTest, ServerStepAuthorisesTheCardsOwnKeyOnly) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    burnCard(reader, key);
    // Removes accounts that might carry a key already, so the refusal further down can only come
    // from the card having no account.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Users WHERE Id > 1"));
    TCSCardAuthorize a(reader);
    ASSERT_TRUE(a.Ready) << a.ErrorText;
    a.SetConnection(conn);
    a.Prepare();
    EXPECT_TRUE(a.View.PinPanel);

    // A wrong PIN: the tries left.
    EXPECT_FALSE(a.AcceptPin("9999"));
    // The PIN counter starts at 8, so one wrong PIN leaves 7.
    EXPECT_EQ(a.View.Box, "неправильный PIN\n\rосталось попыток: 7");

    // A card no account carries: the server refuses it.
    EXPECT_FALSE(a.AcceptPin("1234"));
    // The PIN was right this time and the refusal came from the server. The message does not say
    // which step failed, and the PIN is wiped after a refusal too.
    EXPECT_FALSE(a.Authorized);
    EXPECT_EQ(a.View.Message, "не удалось авторизоваться");
    EXPECT_TRUE(a.Card->Pin.empty());

    // UserGUID links an account to a card. ANNA gets the key that was burnt on this card; BORIS,
    // added next, gets a different one and serves as the account that must be refused.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserGUID) VALUES "
                            "(30, 'ANNA', 'Анна', :H, 0, :G)",
                            {{"H", qx::db::Value(HashUserPassword("пароль", 1000))}, {"G", qx::db::Value(key)}}));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserGUID) VALUES "
                            "(31, 'BORIS', 'Борис', :H, 0, 'FFEEDDCCBBAA99887766554433221100')",
                            {{"H", qx::db::Value(HashUserPassword("пароль", 1000))}}));
    // A card whose terminal key was not derived from its identifier (a
    // forged identifier on a card of another): the card's answer is wrong.
    int status = 0, tries = 0;
    ASSERT_TRUE(a.Connector->SubmitIC(HexToBin(kIssuer), status, tries));
    // The issuer code had to be submitted first to open the security records for writing.
    // Replacing the left half of the terminal key is enough to change the card's answer, and as
    // the account exists by now, the refusal below is due to the key alone.
    ASSERT_TRUE(a.Connector->WriteTermKeyLeft(HexToBin("0102030405060708"), status));
    EXPECT_FALSE(a.AcceptPin("1234"));
    EXPECT_EQ(a.View.Message, "не удалось авторизоваться");
    // Derives the terminal key from the card's identifier again and writes it back; without this
    // the right PIN would go on being refused.
    TCard rewrite(*a.Connector);
    prepare(rewrite, key);
    rewrite.Pin = "1234";
    ASSERT_TRUE(rewrite.Rewrite());

    // The card of an account: authorised by the database's procedure.
    EXPECT_TRUE(a.AcceptPin("1234")) << a.View.Message;
    EXPECT_TRUE(a.Authorized);
    // LastKey is the identifier of the card that passed. It is handed to the TUser below, where it
    // narrows the password login to the matching account.
    EXPECT_EQ(a.LastKey, key);
    EXPECT_EQ(a.View.OwnerInfo, "Иванова Анна, кассир");
    // The answer serves one challenge only.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select A1 from sys_login(:K, :D, 2)",
                             {{"K", qx::db::Value(std::string(32, '0'))}, {"D", qx::db::Value(std::string(16, '0'))}})
                  .asString(),
              "No");

    // Only the account the card was issued for logs in after the card step.
    auto previous = SetMessageHandler([](const MessageRequest&) { return 1; });
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.CardUserKey = a.LastKey;
    // The password is right. BORIS is refused because his UserGUID differs from CardUserKey.
    EXPECT_FALSE(user.CheckLogin("BORIS", "пароль"));
    EXPECT_TRUE(user.CheckLogin("ANNA", "пароль"));
    // The message handler is shared by the whole process. The one that answered the boxes with 1
    // must not stay for later tests.
    SetMessageHandler(previous);
}

// The check's self-test of the cipher: the server module's answer against
// the program's own Triple DES.
TEST_F(CardLoginTest, TheServerCipherPassesTheSelfTest) {
    auto att = qx::db::Attachment::attach(db->params());
    const TCardCipherTest test = TestCardCipher(att);
    EXPECT_TRUE(test.Passed) << test.Text;
    EXPECT_EQ(test.Text, "self-test passed (server module quaxel_udr)");
}

// The server module's cipher serves every attachment of the process at once:
// two attachments calling it from their own threads each get their own
// blocks back.
TEST_F(CardLoginTest, TheServerCipherAnswersTwoAttachmentsCallingAtOnce) {
    // Both threads count into this instead of using test assertions; the total is checked once
    // they have been joined.
    std::atomic<int> wrong{0};
    auto caller = [&](int who) {
        try {
            auto att = qx::db::Attachment::attach(db->params());
            auto des3 = [&](const std::string& block, int encrypt) {
                qx::db::Transaction tx(att, {.readOnly = true});
                // The last argument gives the direction: 1 encrypts, 0 decrypts.
                return Trim(qx::db::selectValue(att, tx, "SELECT QX_DES3('" + kMasterCardKey + "', '" + block +
                                                             "', " + std::to_string(encrypt) + ") FROM RDB$DATABASE")
                                .asString());
            };
            for (int i = 0; i < 40; ++i) {
                char block[17];
                // Thread 2 in round 39 uses 0000000200000027. No block occurs twice, so an answer
                // that belongs to the other thread cannot pass. The 17th character is the closing
                // zero.
                std::snprintf(block, sizeof block, "%08X%08X", unsigned(who), unsigned(i));
                const std::string sealed = des3(block, 1);
                // A round is right if the result is a whole block, differs from the input and
                // decrypts back to it. The middle condition catches a cipher that hands its input
                // back.
                if (sealed.size() != 16 || sealed == block || des3(sealed, 0) != block) ++wrong;
            }
        } catch (const std::exception&) {
            // An exception that left the thread's function would end the whole test program, so it
            // is counted as a failure instead.
            ++wrong;
        }
    };
    std::thread first(caller, 1), second(caller, 2);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

// On a server the users attach under an ordinary database user: the login
// procedures work for it, but it reads no key and calls no cipher itself
// (with either the card step could be answered by SQL alone).
TEST_F(CardLoginTest, AnOrdinaryDatabaseUserRunsTheLoginStepsButReachesNoKeyNorCipher) {
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, Status, UserGUID) VALUES (40, 'VERA', 'Вера', "
                            "0, :G)",
                            {{"G", qx::db::Value(key)}}));
    // What an administrator granted everybody is taken back by the next
    // schema run; the privileges are made once, a further run finds them.
    {
        auto owner = qx::db::Attachment::attach(db->params());
        // Three ways to the secrets are opened to everybody: the table of keys, the cipher, and a
        // function that hands out the terminal key.
        for (const char* grant : {"GRANT SELECT ON SmartCardKeys TO PUBLIC", "GRANT EXECUTE ON FUNCTION QX_CIPHER TO PUBLIC",
                                  "GRANT EXECUTE ON FUNCTION UDF_XGETTERMKEY TO PUBLIC"})
            qx::db::executeSql(owner, grant);
        // The list called created names repairs as well as new objects. Comparing all of it shows
        // that the run took back these three grants and touched no other privilege.
        EXPECT_EQ(schema::ensureSchema(owner, allSchemaUnits()).created,
                  (std::vector<std::string>{"rows REVOKE ALL ON SmartCardKeys FROM PUBLIC",
                                            "rows REVOKE EXECUTE ON FUNCTION QX_CIPHER FROM PUBLIC",
                                            "rows REVOKE EXECUTE ON FUNCTION UDF_XGETTERMKEY FROM PUBLIC"}));
        // A login procedure of a database made when the challenge was kept in
        // the attachment's context is brought up to date.
        qx::db::executeSql(owner, "ALTER PROCEDURE SYS_ADMIN_LOGIN (Step INTEGER, DataText VARCHAR(40)) RETURNS "
                                  "(A1 VARCHAR(40), A2 VARCHAR(40)) AS DECLARE X INTEGER; BEGIN "
                                  "X = RDB$SET_CONTEXT('USER_SESSION', 'QX_ADMIN_CHALLENGE', NULL); END");
        // The procedure with the old body is recognised and altered, and nothing else is made
        // again.
        EXPECT_EQ(schema::ensureSchema(owner, allSchemaUnits()).created,
                  std::vector<std::string>{"rows ALTER PROCEDURE SYS_ADMIN_LOGIN"});
        // A further run has to find nothing to do; a repair that was repeated at every start would
        // fail here.
        EXPECT_TRUE(schema::ensureSchema(owner, allSchemaUnits()).upToDate());
    }
    qx::db::ConnectParams clerkLogin = db->params();
    clerkLogin.user = "QX_CLERK";
    clerkLogin.password.clear();
    // The parameters are a copy of the owner's. The role is cleared too, so that it cannot lend
    // the clerk any rights.
    clerkLogin.role.clear();
    auto clerk = qx::db::Attachment::attach(clerkLogin);

    const std::string block = "0011223344556677";
    const std::string direct[] = {
        "SELECT FIRST 1 CardKey FROM SmartCardKeys",
        "SELECT FIRST 1 TermKey FROM SmartCardKeys",
        "SELECT QX_CIPHER('" + kMasterCardKey + "', '" + block + "', 1) FROM RDB$DATABASE",
        "SELECT QX_CIPHER_KEY('" + key + "', '" + kMasterTermKey + "') FROM RDB$DATABASE",
        "SELECT QX_DES3('" + kMasterCardKey + "', '" + block + "', 1) FROM RDB$DATABASE",
        "SELECT udf_XGetTermKey('" + key + "') FROM RDB$DATABASE",
        "SELECT udf_XGetCheckStringDES('" + block + "') FROM RDB$DATABASE",
    };
    for (const std::string& sql : direct) {
        // Stays as it is if the statement succeeds, so the check below then fails and shows
        // "answered" beside the SQL.
        std::string answer = "answered";
        try {
            qx::db::Transaction tx(clerk, {.readOnly = true});
            qx::db::selectValue(clerk, tx, sql);
        } catch (const std::exception& e) {
            answer = e.what();
        }
        // The engine's own words are required: a statement that failed for another reason, such as
        // a missing function, does not count as a refusal.
        EXPECT_NE(answer.find("no permission"), std::string::npos) << sql << ": " << answer;
    }

    // Both login procedures run for the ordinary user.
    qx::db::Transaction tx(clerk);
    // Runs a query as the clerk and returns its first row as trimmed texts, with "<null>" for a
    // null and an empty list if there is no row. The calls share one attachment, which matters
    // because a challenge belongs to the connection that asked for it.
    auto row = [&](const std::string& sql, std::initializer_list<std::pair<std::string_view, qx::db::Value>> params) {
        qx::db::Statement s(clerk, sql);
        for (const auto& [name, value] : params) s.set(name, value);
        qx::db::Cursor c = s.open(tx);
        std::vector<std::string> values;
        if (c.next())
            for (const qx::db::Value& v : c.row()) values.push_back(v.isNull() ? "<null>" : Trim(v.asString()));
        return values;
    };
    const std::string challenge = "0102030405060708";
    std::vector<std::string> step1 =
        row("SELECT A1, A2 FROM sys_login(:K, :D, 1)", {{"K", qx::db::Value(key)}, {"D", qx::db::Value(challenge)}});
    ASSERT_EQ(step1.size(), 2u);
    // In step 1 the server proves itself: A1 is the caller's challenge encrypted under the card
    // key. A2 is the server's own challenge, which the card has to answer in step 2.
    EXPECT_EQ(step1[0], Encrypt3DES(kMasterCardKey, challenge));
    // The test plays the card here. This is the terminal key as Burn stores it, the master key
    // encrypted half by half under the card's identifier.
    const std::string cardTermKey =
        Encrypt3DES(key, kMasterTermKey.substr(0, 16)) + Encrypt3DES(key, kMasterTermKey.substr(16));
    const std::string answer = Encrypt3DES(cardTermKey, step1[1]);
    EXPECT_EQ(row("SELECT A1 FROM sys_login(:K, :D, 2)", {{"K", qx::db::Value(key)}, {"D", qx::db::Value(answer)}}),
              std::vector<std::string>{"Yes"});
    // A challenge serves one answer.
    EXPECT_EQ(row("SELECT A1 FROM sys_login(:K, :D, 2)", {{"K", qx::db::Value(key)}, {"D", qx::db::Value(answer)}}),
              std::vector<std::string>{"No"});
    // A recorded challenge and answer cannot be played back by another
    // attachment: the challenge is nowhere SQL can set it.
    {
        auto replay = qx::db::Attachment::attach(clerkLogin);
        qx::db::Transaction rtx(replay);
        // Any user may set context variables of his own session. The right identifier and the
        // right challenge are planted there, and step 2 below must take no notice of them.
        qx::db::selectValue(replay, rtx,
                            "SELECT RDB$SET_CONTEXT('USER_SESSION', 'QX_CARD_USER', '" + key +
                                "') + RDB$SET_CONTEXT('USER_SESSION', 'QX_CARD_CHALLENGE', '" + step1[1] +
                                "') FROM RDB$DATABASE");
        std::string refused = "written";
        try {
            // The other way in would be to write the challenge straight into its table for this
            // connection, which the missing privilege prevents.
            qx::db::executeSql(replay, "INSERT INTO SmartCardChallenge (ConnId, Kind, CardUser, Challenge) VALUES "
                                       "(CURRENT_CONNECTION, 1, '" + key + "', '" + step1[1] + "')");
        } catch (const std::exception& e) {
            refused = e.what();
        }
        EXPECT_NE(refused.find("no permission"), std::string::npos) << refused;
        qx::db::Statement s(replay, "SELECT A1 FROM sys_login(:K, :D, 2)");
        s.set("K", qx::db::Value(key));
        s.set("D", qx::db::Value(answer));
        qx::db::Cursor c = s.open(rtx);
        // Step 2 returns a row when it refuses as well, so the answer has to be read and not
        // inferred from the presence of a row.
        ASSERT_TRUE(c.next());
        EXPECT_EQ(Trim(c.row()[0].asString()), "No");
    }

    step1 = row("SELECT A1, A2 FROM sys_admin_login(1, :D)", {{"D", qx::db::Value(challenge)}});
    ASSERT_EQ(step1.size(), 2u);
    EXPECT_EQ(step1[0], Encrypt3DES(kMasterCardKey, challenge));
    // The same exchange as for a user's card, except that the administrator key takes the place of
    // the identifier and success is answered with the application code instead of "Yes".
    const std::string adminTermKey =
        Encrypt3DES(kAdminKey, kMasterTermKey.substr(0, 16)) + Encrypt3DES(kAdminKey, kMasterTermKey.substr(16));
    EXPECT_EQ(row("SELECT A1 FROM sys_admin_login(2, :D)", {{"D", qx::db::Value(Encrypt3DES(adminTermKey, step1[1]))}}),
              std::vector<std::string>{kAdminCode});
    tx.commit();
}

// A reader whose watcher comes late to its wait, as a busy machine makes it.
class LateReader : public EmulatedReaderSystem {
public:
    uint32_t waitChange(const std::string& Reader, uint32_t Known, uint32_t& Now) override {
        // The delay lets Close come first. A cancel sent now finds no wait to end, so Close needs
        // more than the cancel to stop the watcher.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return EmulatedReaderSystem::waitChange(Reader, Known, Now);
    }
};

TEST(PCSCConnector, ClosingBeforeTheWatcherWaitsStillEndsTheWatch) {
    // The reader's cancel ends only a wait that has begun.
    auto reader = std::make_shared<LateReader>();
    EmulatedAcosCard card;
    reader->insert(&card);
    TPCSCConnector c(reader);
    ASSERT_TRUE(c.Init());
    c.SetUseReaderNum(0);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(c.Open());
        // The first state has come; the watcher is on its way to the next wait.
        for (int t = 0; t < 1000 && c.ReaderState() == 0; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(c.ReaderState(), 0u);
        c.Close();
        EXPECT_FALSE(c.Opened());
    }
}

TEST(CardLoginWithoutModule, SchemaIsMadeAndTheCardLoginSaysWhatIsMissing) {
    // A server without our cipher module: the declaration of its function
    // fails, everything else is made.
    std::vector<schema::Unit> units = {schema::coreDataSchema(), schema::gridsSchema(), schema::userSchema(),
                                       schema::smartCardSchema()};
    // The cipher's unit has to stay last in the list for back() to find it. The ten characters
    // replaced are "quaxel_udr", so the "!" behind the name stays. Were the name not in the text,
    // replace would throw and the test would stop here.
    for (schema::Object& o : units.back().objects)
        if (o.name == "QX_DES3") o.ddl.replace(o.ddl.find("quaxel_udr!"), 10, "quaxel_absent");
    qx::test::FirebirdDatabase db("nomodule.fdb");
    ASSERT_NO_THROW(schema::ensureSchema(db.attachment(), units));
    db.exec({"INSERT INTO SmartCardKeys (Id, AdminKey, CardKey, TermKey, IssuerCode, AdminCode) VALUES (1, '" +
                 kAdminKey + "', '" + kMasterCardKey + "', '" + kMasterTermKey + "', '" + kIssuer + "', '" +
                 kAdminCode + "')",
             "INSERT INTO Users (Id, UserCode, UserGUID) VALUES (30, 'ANNA', '00112233445566778899AABBCCDDEEFF')"});
    // The procedure comes with its privileges (the module's function, which
    // is missing, is granted nothing).
    EXPECT_EQ(schema::ensureSchema(db.attachment(), units).created,
              (std::vector<std::string>{"procedure SYS_LOGIN",
                                        "rows GRANT SELECT ON SmartCardChallenge TO PROCEDURE SYS_LOGIN",
                                        "rows GRANT INSERT ON SmartCardChallenge TO PROCEDURE SYS_LOGIN",
                                        "rows GRANT DELETE ON SmartCardChallenge TO PROCEDURE SYS_LOGIN",
                                        "rows GRANT SELECT ON SmartCardKeys TO PROCEDURE SYS_LOGIN",
                                        "rows GRANT EXECUTE ON FUNCTION QX_CIPHER TO PROCEDURE SYS_LOGIN",
                                        "rows GRANT EXECUTE ON FUNCTION QX_CIPHER_KEY TO PROCEDURE SYS_LOGIN",
                                        "rows GRANT EXECUTE ON PROCEDURE SYS_LOGIN TO PUBLIC",
                                        "rows GRANT SELECT ON Users TO PROCEDURE SYS_LOGIN"}));

    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    // Burning needs no server: the keys are computed in the program, so the card is complete
    // although the module is absent.
    burnCard(reader, "00112233445566778899AABBCCDDEEFF");
    TqxSqlConnection conn("NoModule");
    conn.Params = db.params();
    conn.Open();
    TCSCardAuthorize a(reader);
    ASSERT_TRUE(a.Ready);
    a.SetConnection(&conn);
    a.Prepare();
    // The PIN is right and ANNA's account carries this card's key, which leaves the absent module
    // as the reason for the refusal.
    EXPECT_FALSE(a.AcceptPin("1234"));
    EXPECT_FALSE(a.Authorized);
    EXPECT_EQ(a.View.Message,
              "не удалось авторизоваться\r\nМодуль шифрования смарт-карт (quaxel_udr) не установлен на сервере "
              "базы данных");
    // The check's self-test of the cipher says the same.
    const TCardCipherTest test = TestCardCipher(db.attachment());
    EXPECT_FALSE(test.Passed);
    EXPECT_EQ(test.Text, "self-test FAILED: Модуль шифрования смарт-карт (quaxel_udr) не установлен на сервере базы данных");
}

TEST_F(CardLoginTest, PulledCardWithCancelLeavesNobodyLoggedIn) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    TUser user;
    user.DataBaseName = MainConnectionName;
    // The logged-in state is set by hand, here and on the authoriser below, since the test is
    // about what happens after a login.
    user.IsLogged = true;
    user.UserId = 1;
    user.CardUserKey = "00112233445566778899AABBCCDDEEFF";
    TCSCardAuthorize a(reader);
    ASSERT_TRUE(a.Ready);
    a.Authorized = true;
    a.LastKey = user.CardUserKey;
    int shown = 0;
    // Stands in for the login window shown when the card is gone; false is the answer of someone
    // who leaves.
    a.Execute = [&](TCSCardAuthorize&) {
        ++shown;
        return false;  // "выход"
    };
    // The handler changes user, which is declared before the authoriser and therefore outlives it.
    a.OnCardPulled = CardPulledHandler(user);
    // The reader has reported the card before it is pulled.
    while (!(a.Connector->ReaderState() & qx::devices::StatePresent))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Delivers what the inserted card has queued, so that the loop below deals with the removal.
    a.Connector->ProcessNotifications();
    reader->remove();
    // The notifications reach the main thread through its queue.
    for (int i = 0; i < 1000 && shown == 0; ++i) {
        // Polls at most 1000 times with pauses of 5 ms, about five seconds, so a removal that is
        // never reported ends in a failed check and not in a hang.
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
        // The cases share one card and its counter: the first wrong PIN leaves 7 tries, the five
        // after it leave 2, and there the button is switched off. It is switched on again before
        // each case so that the result belongs to that case.
        a.View.AcceptEnabled = true;
        for (int i = 0; i < k.wrong; ++i) a.AcceptPin("0000");
        EXPECT_EQ(a.View.Box, k.box);
        EXPECT_EQ(a.View.AcceptEnabled, k.accept);
    }
    EXPECT_FALSE(a.AcceptPin(""));
    // An empty PIN gets a request of its own instead of a text about the tries left.
    EXPECT_EQ(a.View.Box, "введите PIN");
}

TEST(CardReaderWatch, RemovalAndInsertionAreReported) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    TPCSCConnector c(reader);
    std::vector<std::string> events;
    std::mutex m;
    std::condition_variable cv;
    // Nothing in this test calls ProcessNotifications, so the events come on the watcher's thread.
    // The lock and the condition variable hand them over to the test.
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
    // Waits until at least n events are noted. The card is moved again only after the last change
    // was seen, since a quick insertion and removal could otherwise look like no change at all.
    auto waitFor = [&](size_t n) {
        std::unique_lock l(m);
        cv.wait(l, [&] { return events.size() >= n; });
    };
    waitFor(1);
    reader->insert(&card);
    waitFor(2);
    reader->remove();
    // The removal brings two events, "out" and then "empty", so the count goes from 2 to 4.
    waitFor(4);
    // Ends the watch first; after that the events can be read without the lock.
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



TEST_F(CardLoginTest, AdministratorCardGivesItsKey) {
    auto reader = std::make_shared<EmulatedReaderSystem>();
    EmulatedAcosCard card;
    reader->insert(&card);
    TPCSCConnector c(reader);
    ASSERT_TRUE(c.Init());
    c.SetUseReaderNum(0);
    ASSERT_TRUE(c.Connect());
    // The administrator's card carries the administrator key in user file 0
    // and the application code that sys_admin_login hands out after the
    // card's authentication.
    TCard t(c);
    // For this card the administrator key takes the place of a user's identifier.
    prepare(t, kAdminKey);
    t.Pin = "2222";
    ASSERT_TRUE(t.Burn());
    int status = 0, tries = 0;
    ASSERT_TRUE(c.SubmitIC(HexToBin(kIssuer), status, tries));
    // The code in record 5 has to equal AdminCode in SmartCardKeys, which sys_admin_login hands
    // out. SubmitIC has to come first, or the card does not accept the write.
    ASSERT_TRUE(c.WriteSecurityRecord(5, HexToBin(kAdminCode), status));

    std::string key, error;
    EXPECT_FALSE(AdminCardLogin(c, *conn, "1111", key, error));
    EXPECT_EQ(error, "неверный PIN");
    EXPECT_TRUE(AdminCardLogin(c, *conn, "2222", key, error)) << error;
    // The key comes from the card itself, so the caller has it only after both the PIN and the
    // exchange with the server went through.
    EXPECT_EQ(key, kAdminKey);
}


// ---------------------------------------------------------------------------
// Through the system's PC/SC service: pcscd with the virtual reader of
// vsmartcard (vpcd), our card connected to the reader's port.


// The card side of vpcd: each message is a 2-byte length (high byte first)
// and its bytes; one byte is a power command (0 off, 1 on, 2 reset) or the
// request of the answer to reset (4), anything longer a command frame.
class VpcdCard {
public:
    explicit VpcdCard(EmulatedAcosCard& Card, int Port = 35963) : card_(Card) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(Port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Without a connection no thread is started and connected() stays false; the destructor
        // still closes the socket.
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        connected_ = true;
        thread_ = std::thread([this] { serve(); });
    }
    ~VpcdCard() {
        // The shutdown wakes the thread from its blocking read, so the join can end. The
        // descriptor is closed last, because its number could be given to another file while the
        // thread still reads from it.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }

private:
    // A stream socket may deliver a message in pieces, so reading goes on until n bytes are there.
    // An end of the connection and an error both give false.
    bool readAll(uint8_t* p, size_t n) {
        while (n > 0) {
            const ssize_t r = ::read(fd_, p, n);
            if (r <= 0) return false;
            p += r;
            n -= size_t(r);
        }
        return true;
    }
    bool send(const Bytes& b) {
        // A message of 300 bytes starts with 01 2C. Length and content leave in a single write,
        // and a partial write counts as a failure.
        Bytes m{uint8_t(b.size() >> 8), uint8_t(b.size() & 0xFF)};
        m.insert(m.end(), b.begin(), b.end());
        return ::write(fd_, m.data(), m.size()) == ssize_t(m.size());
    }
    void serve() {
        for (;;) {
            uint8_t h[2];
            if (!readAll(h, 2)) return;
            Bytes m(size_t(h[0] << 8 | h[1]));
            if (!readAll(m.data(), m.size())) return;
            if (m.size() == 1) {
                // The request for the answer to reset is the one single-byte message that gets a
                // reply; the power commands are read and passed over.
                if (m[0] == 4 && !send(Bytes{0x3B, 0x02, 0x41, 0x01})) return;
                continue;
            }
            if (!send(card_.process(m))) return;
        }
    }
    EmulatedAcosCard& card_;
    int fd_ = -1;
    bool connected_ = false;
    std::thread thread_;
};

// pcscd, started for the test when it is not running (and stopped after).
class Pcscd {
public:
    Pcscd() {
        const char* socket = "/run/pcscd/pcscd.comm";
        if (std::filesystem::exists(socket)) return;
        const char* exe = "/usr/sbin/pcscd";
        if (!std::filesystem::exists(exe)) return;
        char* argv[] = {const_cast<char*>(exe), const_cast<char*>("--foreground"), const_cast<char*>("--auto-exit"),
                        nullptr};
        // pid_ stays 0 unless the daemon was started here, so the destructor never stops one that
        // was already running.
        if (posix_spawn(&pid_, exe, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
        // The daemon is ready once its socket exists, which is given 100 pauses of 50 ms, five
        // seconds. If it does not appear, the test finds the service out of reach and is skipped.
        for (int i = 0; i < 100 && pid_ && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Pcscd() {
        if (!pid_) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

TEST(SmartCardPcsc, CardBurntAndReadThroughPcscd) {
    Pcscd daemon;
    auto system = std::shared_ptr<qx::devices::CardReaderSystem>(qx::devices::makePcscReaderSystem());
    if (!system || system->establish() != qx::devices::ReaderOk)
        GTEST_SKIP() << "pcscd cannot be reached (packages pcscd and vsmartcard-vpcd, run as root)";
    // The connection was opened merely to see whether the service answers; the connector opens its
    // own.
    system->release();
    // Declared before link, so the thread that serves the card has ended before the card is
    // destroyed.
    EmulatedAcosCard card;
    VpcdCard link(card);
    if (!link.connected()) GTEST_SKIP() << "pcscd has no vpcd reader on port 35963 (package vsmartcard-vpcd)";

    TPCSCConnector c(system);
    ASSERT_TRUE(c.Init());
    int reader = -1;
    // Other readers may be attached to the machine, so the virtual one is picked by its name and
    // not by its position.
    for (int i = 0; i < c.NumReaders() && reader < 0; ++i)
        if (c.ReaderList()[i].starts_with("Virtual PCD")) reader = i;
    ASSERT_GE(reader, 0);
    c.SetUseReaderNum(reader);
    // pcscd notices the card when it next polls the reader.
    bool connected = false;
    // Tries for up to 100 pauses of 50 ms, and the assignment inside the condition ends the loop
    // at the first success.
    for (int i = 0; i < 100 && !(connected = c.Connect()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(connected);

    const std::string key = "00112233445566778899AABBCCDDEEFF";
    TCard t(c);
    prepare(t, key);
    t.UserInfo = std::string(300, 'u');
    ASSERT_TRUE(t.Burn()) << TPCSCConnector::StatusText(t.Status);
    t.Pin = "123";
    t.ReadCardData();
    EXPECT_EQ(t.UserKey, key);
    EXPECT_EQ(t.UserInfo, std::string(300, 'u'));
    c.Disconnect();
}

}  // namespace
