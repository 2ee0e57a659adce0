// Two workstations, two processes of this program on one database and one
// bonus server: a document paid by one certificate at once on both, one
// after the other and with one killed half-way; a certificate payment and a
// manual bonus operation whose answers were lost, made again by the
// workstation after its restart. Each ends with the database's and the
// server's invariants: a certificate charged once per document, its rest
// its nominal less what stands, one booking per operation.

#include "LoyaltyFixture.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "shell/ProcessRunner.h"
#include "support/SelfTestProcess.h"
#include "support/TempDir.h"
#include "support/WorkstationMeeting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

using qx::test::Meeting;

// What the database and the server hold must always be so (each query
// counts the rows that break it).
const char* const kInvariants[] = {
    // A certificate pays a document once.
    "SELECT COUNT(*) FROM (SELECT IDDOC, IDCERT FROM BONUS_CERTMOVES WHERE OPERTYPE = 3 AND IDDOC > 0 "
    "GROUP BY IDDOC, IDCERT HAVING COUNT(*) > 1)",
    // Its rest is its nominal (1000.00 here) less its payments.
    "SELECT COUNT(*) FROM BONUS_CERT c WHERE c.SUMREST <> 1000 - (SELECT COALESCE(SUM(m.SUMMA), 0) FROM "
    "BONUS_CERTMOVES m WHERE m.IDCERT = c.ID AND m.OPERTYPE = 3)",
    // One request holds what it books; a booked request id is there once.
    "SELECT COUNT(*) FROM (SELECT REQUESTID FROM BONUS_REQUESTS GROUP BY REQUESTID HAVING COUNT(*) > 1)",
    "SELECT COUNT(*) FROM (SELECT HOLDS FROM BONUS_REQUESTS WHERE HOLDS IS NOT NULL GROUP BY HOLDS HAVING COUNT(*) > 1)",
};

class BonusRaceTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        for (const char* sql : {"DELETE FROM BONUS_CERTMOVES", "DELETE FROM BONUS_CERT", "DELETE FROM BONUSCERTACTION",
                                "DELETE FROM BONUS_REQUESTS"})
            exec(sql);
        exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST, IDTRADINGOBJECT) "
             "VALUES (1, 'L-1', '2900000000015', 2, 1000, 1)");
        shop->IdOwnerBase = 3;
    }
    // The other workstation: this program again, doing Act.
    std::unique_ptr<qx::test::SelfTestProcess> other(const std::string& Act) {
        for (const char* f : {"result", "charging", "go"}) std::filesystem::remove(dir / f);
        const qx::db::ConnectParams& p = conn->Params;
        return std::make_unique<qx::test::SelfTestProcess>(
            dir.path(), "LoyaltyWorkstationProcess.*",
            std::vector<std::string>{"QX_LOYALTY_DIR=" + dir.path().string(), "QX_LOYALTY_ACT=" + Act,
                                     "QX_LOYALTY_SERVER=" + peer->address(), "QX_LOYALTY_DB=" + p.database,
                                     "QX_LOYALTY_USER=" + p.user, "QX_LOYALTY_PASSWORD=" + p.password});
    }
    void touch(const std::string& Name) { std::ofstream(dir / Name) << "1"; }
    std::string result(qx::test::SelfTestProcess& P) {
        if (!P.waitForFile("result")) return "(no result) " + P.output();
        std::ifstream in(dir / "result");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void expectInvariants(const std::string& Case) {
        for (const char* sql : kInvariants) EXPECT_EQ(value(sql).asInt64(), 0) << Case << ": " << sql;
    }
    qx::test::TempDir dir{"quaxel-bonus-race"};
};

void oneCertificate(TcsQuaxelSaleCert& Cert, bool Local, int Id, const char* Code, const char* BarCode) {
    Cert.UseLocalData = Local;
    Cert.PayFullSumma = false;
    Cert.AddCertificate(Id, Code, BarCode, Currency(1000), Currency(300));
    Cert.CertId = Id;
}

// The server's certificate С-1000 alone in the list, with its rest, paying
// Pays.
void certificateList(TcsQuaxelSaleCert& Cert, int Id, Currency Rest, Currency Pays) {
    oneCertificate(Cert, false, Id, "С-1000", "4600000001000");
    Cert.ClearCertificates();
    Cert.AddCertificate(Id, "С-1000", "4600000001000", Rest, Pays);
    Cert.CertId = Id;
}

// The same document paid by the same certificate on two workstations: the
// second finds the first's charge where it writes (waiting for its lock
// while it is made) and refuses; a first killed half-way leaves nothing,
// and the second pays.
TEST_F(BonusRaceTest, ADocumentPaidByOneCertificateOnTwoWorkstations) {
    for (Meeting m : qx::test::kMeetings) {
        const std::string name = qx::test::meetingName(m);
        exec("DELETE FROM BONUS_CERTMOVES");
        exec("UPDATE BONUS_CERT SET SUMREST = 1000, CERTSTATE = 2");
        auto theirs = other(m == Meeting::OneAfterTheOther ? "pay-local" : "pay-local-wait");
        if (m == Meeting::OneAfterTheOther) {
            EXPECT_EQ(result(*theirs), "0") << name;
        } else {
            ASSERT_TRUE(theirs->waitForFile("charging")) << name << theirs->output();
        }
        // Killed inside its transaction: the engine takes its work back
        // once it finds the process gone (some seconds).
        if (m == Meeting::StoppedHalfWay) theirs->kill();
        TcsQuaxelSaleCert mine;
        oneCertificate(mine, true, 1, "L-1", "2900000000015");
        int code = -1;
        if (m == Meeting::AtOnce) {
            // Theirs commits while this one waits for the certificate's lock.
            std::thread go([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                touch("go");
            });
            code = mine.PayBySaleCert(80, 3);
            go.join();
            EXPECT_EQ(result(*theirs), "0") << name;
        } else {
            code = mine.PayBySaleCert(80, 3);
        }
        EXPECT_EQ(code, m == Meeting::StoppedHalfWay ? 0 : 2) << name;
        EXPECT_EQ(value("SELECT COUNT(*) || ':' || CAST(SUM(SUMMA) AS NUMERIC(9,2)) FROM BONUS_CERTMOVES WHERE "
                        "IDDOC = 80 AND OPERTYPE = 3")
                      .asString(),
                  "1:300.00")
            << name;
        expectInvariants(name);
    }
}

// A certificate payment on the server whose answer is lost twice after the
// server booked it fails on its workstation, which then stops; restarted,
// the workstation pays the document again (the cashier told that the
// answer never came): the same request goes, and the server's first
// booking stands. Paid by a second workstation while the first waits for
// its answer, the document is refused there.
TEST_F(BonusRaceTest, ACertificatePaymentWhoseAnswerWasLost) {
    const int cert = peer->addCertificate("С-1000", "4600000001000", 2, Currency(1000));
    ASSERT_EQ(cert, 4);
    // Lost, then a restart.
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/CertMoveEditor.Apply");
    {
        auto theirs = other("pay-server");
        EXPECT_EQ(result(*theirs), std::to_string(kBsNoAnswer));
    }
    EXPECT_EQ(peer->certificateMoves().size(), 1u);
    TcsQuaxelSaleCert mine;
    oneCertificate(mine, false, cert, "С-1000", "4600000001000");
    const TcsQuaxelSaleCert::TDocumentPaid before = mine.DocumentPaid(81, 3);
    EXPECT_TRUE(before.Waiting);
    EXPECT_EQ(before.Net, Currency());
    EXPECT_EQ(mine.PayBySaleCert(81, 3, true), 0);
    EXPECT_EQ(peer->certificateMoves().size(), 1u);
    EXPECT_EQ(peer->applied("/CertMoveEditor.Apply"), 1);
    EXPECT_EQ(BsField(peer->certificate(cert), "SumRest").toMoney(), Currency(700));
    EXPECT_EQ(value("SELECT COUNT(*) || ':' || MIN(STATE) FROM BONUS_REQUESTS WHERE HOLDS = 'C:3:3_81'").asString(),
              "1:1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BONUSCERTACTION WHERE IdDoc = 81 AND ErrorCode = 0").asInt64(), 1);
    // At once: the other workstation's request is on its way (the server
    // answers late) when this one pays the same document.
    peer->DelayMs = 1500;
    peer->injectFault(TBonusServerPeer::Fault::Delay, 1, "/CertMoveEditor.Apply");
    {
        auto theirs = other("pay-server-82");
        for (int i = 0; i < 200 && value("SELECT COUNT(*) FROM BONUS_REQUESTS WHERE HOLDS = 'C:3:3_82'").asInt64() == 0;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        TcsQuaxelSaleCert second;
        oneCertificate(second, false, cert, "С-1000", "4600000001000");
        EXPECT_EQ(second.PayBySaleCert(82, 3), kBsConflict);
        EXPECT_EQ(result(*theirs), "0") << theirs->output();
    }
    EXPECT_EQ(peer->certificateMoves().size(), 2u);
    EXPECT_EQ(BsField(peer->certificate(cert), "SumRest").toMoney(), Currency(400));
    // Receipts of no document, each its own payment however alike.
    for (int i = 0; i < 2; ++i) {
        TcsQuaxelSaleCert free;
        certificateList(free, cert, Currency(400), Currency(100));
        EXPECT_EQ(free.PayBySaleCert(0, 3), 0);
    }
    EXPECT_EQ(BsField(peer->certificate(cert), "SumRest").toMoney(), Currency(200));
    // A receipt of no document whose answer was lost twice, its payment
    // dialog opened again: the same request, one charge.
    {
        TcsQuaxelSaleCert free;
        auto list = [&](Currency Pays) { certificateList(free, cert, Currency(200), Pays); };
        list(Currency(100));
        peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/CertMoveEditor.Apply");
        EXPECT_EQ(free.PayBySaleCert(0, 3), kBsNoAnswer);
        qx::ui::app().responder().whenShown("frmQuaxelSaleCert").result(qx::ui::mr::Cancel);
        Currency sum;
        EXPECT_FALSE(free.AskPayment(sum, Currency(100)));
        list(Currency(100));
        EXPECT_EQ(free.PayBySaleCert(0, 3), 0);
        EXPECT_EQ(BsField(peer->certificate(cert), "SumRest").toMoney(), Currency(100));
        // Another list after a lost answer is a payment of its own.
        list(Currency(50));
        peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/CertMoveEditor.Apply");
        EXPECT_EQ(free.PayBySaleCert(0, 3), kBsNoAnswer);
        list(Currency(20));
        EXPECT_EQ(free.PayBySaleCert(0, 3), 0);
    }
    EXPECT_EQ(BsField(peer->certificate(cert), "SumRest").toMoney(), Currency(30));
    // After a restart, the list whose answer was lost paid again is that
    // same request: the certificate is charged once.
    {
        const size_t moves = peer->certificateMoves().size();
        TcsQuaxelSaleCert again;
        certificateList(again, cert, Currency(30), Currency(50));
        EXPECT_EQ(again.PayBySaleCert(0, 3), 0);
        EXPECT_EQ(peer->certificateMoves().size(), moves);
    }
    EXPECT_EQ(BsField(peer->certificate(cert), "SumRest").toMoney(), Currency(30));
    expectInvariants("server");
}

// A manual bonus operation whose answer is lost twice after the server
// booked it reports failure and its workstation stops; run again after the
// restart, the same request goes and the card gets its bonus once.
TEST_F(BonusRaceTest, AManualOperationWhoseAnswerWasLostRunAgainAfterARestart) {
    user.Rights.SetText("3=,8007,\r\n8007=,33,\r\n");
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/ManualOper.Apply");
    {
        auto theirs = other("manual");
        EXPECT_EQ(result(*theirs), "не выполнено");
    }
    ASSERT_EQ(peer->manualOperations().size(), 1u);
    const qx::modules::Process* p = qx::modules::FindProcess("BONUSMANUALOPER");
    ASSERT_TRUE(p);
    std::vector<std::string> protocol;
    EXPECT_TRUE(RunProcessFromWords(*p, {"BONUSMANUALOPER", "1", "0", "100"}, protocol, user));
    EXPECT_EQ(peer->manualOperations().size(), 1u);
    EXPECT_EQ(peer->applied("/ManualOper.Apply"), 1);
    EXPECT_EQ(BsField(peer->card(1), "BP_SummaBonus").toMoney(), Currency(600));
    EXPECT_EQ(value("SELECT COUNT(*) || ':' || MIN(STATE) FROM BONUS_REQUESTS WHERE BOOKS = 'M:3:1:100.0000:0.0000'")
                  .asString(),
              "1:1");
    expectInvariants("manual");
}

// The other workstation's side: skipped unless a test above started this
// program as its second workstation.
TEST(LoyaltyWorkstationProcess, PaysOrBooksWhatItIsTold) {
    const char* folderText = std::getenv("QX_LOYALTY_DIR");
    if (!folderText) GTEST_SKIP() << "the races of the bonus server run it as their second workstation";
    const std::filesystem::path folder = folderText;
    const std::string act = std::getenv("QX_LOYALTY_ACT");
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_LOYALTY_DB");
    c.Params.user = std::getenv("QX_LOYALTY_USER");
    c.Params.password = std::getenv("QX_LOYALTY_PASSWORD");
    c.IsROSupported = true;
    c.IsCustomSupported = true;
    c.Open();
    MainConnection = &c;
    // Its boxes go to its output, for the test that reads it.
    const MessageHandler previous = SetMessageHandler([](const MessageRequest& r) {
        std::cout << r.text << std::endl;
        return 1;
    });
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    csCommonSetting = &settings;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    user.ComputerName = "КАССА-2";
    user.Rights.SetText("3=,8007,\r\n8007=,33,\r\n");
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = &c;
    shop.GenId = &gen;
    shop.User = &user;
    shop.csCommonSetting = &settings;
    shop.ComputerName = "КАССА-2";
    shop.IdOwnerBase = 3;
    MainShop = &shop;
    WorkstationBonusLink() = TBonusServerLink{.Address = std::getenv("QX_LOYALTY_SERVER"), .Station = "КАССА-2",
                                              .Token = "", .TimeoutSeconds = 5};
    std::string outcome;
    if (act == "manual") {
        const qx::modules::Process* p = qx::modules::FindProcess("BONUSMANUALOPER");
        std::vector<std::string> protocol;
        outcome = p && RunProcessFromWords(*p, {"BONUSMANUALOPER", "1", "0", "100"}, protocol, user) ? "выполнено"
                                                                                                      : "не выполнено";
    } else {
        const bool local = act.rfind("pay-local", 0) == 0;
        TcsQuaxelSaleCert cert;
        oneCertificate(cert, local, local ? 1 : 4, local ? "L-1" : "С-1000", local ? "2900000000015" : "4600000001000");
        if (act == "pay-local-wait")
            // Inside its writing transaction: it says so, and goes on when told.
            cert.StepProbe = [&](std::string_view) {
                std::ofstream(folder / "charging") << "1";
                while (!std::filesystem::exists(folder / "go"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
        outcome = std::to_string(cert.PayBySaleCert(local ? 80 : act == "pay-server-82" ? 82 : 81, 3));
    }
    {
        std::ofstream out(folder / "result.part");
        out << outcome;
    }
    std::filesystem::rename(folder / "result.part", folder / "result");
    MainShop = nullptr;
    SetMessageHandler(previous);
}

} // namespace
