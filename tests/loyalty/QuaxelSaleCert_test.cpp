// Gift certificates: the payment list, the sums the dialog works out, the
// local variant's moves on Firebird with the certificate's rest kept by the
// database, the server variant's one request per receipt, and the payment
// dialog and section 92 as the cashier uses them.

#include "loyalty/frmQuaxelSaleCert.h"

#include "LoyaltyFixture.h"
#include "equipment/FrmAskChange.h"
#include "equipment/ShopAskChange.h"
#include "equipment/csScaner.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "core/data/Schema.h"
#include "loyalty/LoyaltySchema.h"
#include "platform/db/ClientDataSet.h"
#include "references/SystemAnyTables.h"
#include "shell/SectionDispatcher.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(SaleCertPaymentList, OneCertificateOrSeveralOncePerId) {
    TcsQuaxelSaleCert c;
    c.AddCertificate(1, "A", "11", Currency(300), Currency(300));
    c.AddCertificate(2, "B", "22", Currency(200), Currency(-5));
    ASSERT_EQ(c.CertificateCount(), 1);
    EXPECT_EQ(c.Certificates()[0].Id, 2);
    EXPECT_EQ(c.Certificates()[0].PaySum, Currency());
    c.FewPays = true;
    c.AddCertificate(1, "A", "11", Currency(300), Currency(300));
    c.AddCertificate(1, "A", "11", Currency(300), Currency(300));
    EXPECT_EQ(c.CertificateCount(), 2);
    EXPECT_EQ(c.CertificatesRest(), Currency(500));
    c.ClearCertificates();
    EXPECT_EQ(c.CertificateCount(), 0);
}

class SaleCertTest : public LoyaltyFixture {
protected:
    void SetUp() override {
        LoyaltyFixture::SetUp();
        for (const char* sql : {"DELETE FROM BONUS_CERTMOVES", "DELETE FROM BONUS_CERT", "DELETE FROM BONUSCERTACTION",
                                "DELETE FROM BONUS_TRADINGOBJECTS"})
            exec(sql);
    }
    // Certificate L-1 of the local list, ready for sale at the central shop.
    static void localCertificateForSale() {
        exec("INSERT INTO BONUS_TRADINGOBJECTS (ID, CODE, NAME) VALUES (1, '1', 'Центральный')");
        exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST, IDTRADINGOBJECT) "
             "VALUES (1, 'L-1', '2900000000015', 1, 0, 1)");
    }
    // The payment dialog's first step with what the visit does in it.
    bool askPayment(TcsQuaxelSaleCert& cert, Currency receipt, Currency& paid,
                    const std::function<void(TfrmQuaxelSaleCert&)>& visit) {
        app().responder().whenShown("frmQuaxelSaleCert").action([&](Form& f) {
            visit(dynamic_cast<TfrmQuaxelSaleCert&>(f));
        });
        return cert.AskPayment(paid, receipt);
    }
    static void read(Form& f, const std::string& code) {
        f.typeText(code);
        f.pressKey(vk::Return);
    }
};

TEST_F(SaleCertTest, TheDialogWorksOutWhatACertificatePays) {
    const int c1500 = peer->addCertificate("С-1500", "4600000001500", 2, Currency(1500));
    const int partly = peer->addCertificate("С-0777", "4600000000777", 3, Currency(200));
    const int empty = peer->addCertificate("С-0000", "4600000000000", 2, Currency());
    (void)c1500, (void)partly, (void)empty;
    struct Case {
        const char* name;
        const char* code;
        bool payFull;
        bool ok;
        double paid;
        const char* message;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"rest 300", "4600000000031", true, true, 300, "", ""},
        {"1500 paid in full only", "4600000001500", true, false, 0, "", "Сумма сертификата больше суммы чека!"},
        {"1500 in part", "4600000001500", false, true, 1000, "", ""},
        {"state 3 with full payment", "4600000000777", true, false, 0, "Сертификат № С-0777 не активен", ""},
        {"state 3 in part", "4600000000777", false, true, 200, "", ""},
        {"rest 0", "4600000000000", false, false, 0, "Нет средств", ""},
        {"sold only", "4600000000017", true, false, 0, "Сертификат № С-0001 не активен", ""},
        {"unknown", "999", true, false, 0, "Сертификат не найден", ""},
    };
    for (const Case& c : cases) {
        TcsQuaxelSaleCert cert;
        cert.PayFullSumma = c.payFull;
        Currency paid(-1);
        const bool ok = askPayment(cert, Currency(1000), paid, [&](TfrmQuaxelSaleCert& d) {
            EXPECT_EQ(d.caption(), "Бонусная система QuaxelBonus. Оплата подарочным сертификатом");
            EXPECT_EQ(d.btnOk->caption(), "Продолжить");
            read(d, c.code);
            EXPECT_EQ(d.lblMessage->caption(), c.message) << c.name;
            EXPECT_EQ(d.lblErrorMsg->caption(), c.error) << c.name;
            EXPECT_EQ(d.btnOk->enabled(), c.ok) << c.name;
            if (d.btnOk->enabled()) d.btnOk->click();
            else d.pressKey(vk::Escape);
        });
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(paid, Currency::fromDouble(c.paid)) << c.name;
        // A certificate refused for its sum leaves the list again.
        if (!c.ok) {
            EXPECT_TRUE(cert.Certificates().empty() || cert.CertId <= 0) << c.name;
        }
    }
}

TEST_F(SaleCertTest, WithSeveralCertificatesTheyAddUpAndOneRefusedDoesNotStay) {
    const int big = peer->addCertificate("С-0900", "4600000000900", 2, Currency(900));
    (void)big;
    TcsQuaxelSaleCert cert;
    cert.FewPays = true;
    Currency paid;
    EXPECT_TRUE(askPayment(cert, Currency(1000), paid, [](TfrmQuaxelSaleCert& d) {
        EXPECT_TRUE(d.pnlCertSumma->visible());
        read(d, "4600000000024");  // 500
        read(d, "4600000000031");  // 300
        EXPECT_EQ(d.lblCertQuantity->caption(), "2");
        EXPECT_EQ(d.lblCertSumma->caption(), "800.00");
        read(d, "4600000000900");  // would make 1700: refused and left out
        EXPECT_EQ(d.lblErrorMsg->caption(), "Сумма сертификата больше суммы чека!");
        EXPECT_EQ(d.lblCertQuantity->caption(), "2");
        read(d, "4600000000031");  // the 300 again: listed once
        EXPECT_EQ(d.lblCertQuantity->caption(), "2");
        d.btnOk->click();
    }));
    EXPECT_EQ(paid, Currency(800));
    ASSERT_EQ(cert.CertificateCount(), 2);
    EXPECT_EQ(cert.Certificates()[0].PaySum, Currency(500));
    EXPECT_EQ(cert.Certificates()[1].PaySum, Currency(300));
}

TEST_F(SaleCertTest, TheLocalVariantsMovesKeepTheRestAndASecondSpendingIsRefused) {
    localCertificateForSale();
    TcsQuaxelSaleCert cert;
    cert.UseLocalData = true;
    cert.PayFullSumma = false;
    // Sold for the sum typed.
    app().responder().whenShown("frmQuaxelSaleCert").action([](Form& f) {
        auto& d = dynamic_cast<TfrmQuaxelSaleCert&>(f);
        EXPECT_EQ(d.caption(), "Бонусная система QuaxelBonus. Продажа подарочного сертификата");
        read(d, "2900000000015");
        EXPECT_EQ(d.edtDevision->text(), "Центральный");
        d.btnOk->click();
    });
    cert.SaleFullSumma = false;
    EXPECT_EQ(cert.RegisterSale(Currency(500)), 0);
    EXPECT_EQ(value("SELECT CERTSTATE || ':' || CAST(SUMREST AS NUMERIC(9,2)) FROM BONUS_CERT WHERE ID = 1").asString(),
              "2:500.00");
    // Paid 300 of a receipt, then the rest is 200.
    Currency paid;
    EXPECT_TRUE(askPayment(cert, Currency(300), paid, [](TfrmQuaxelSaleCert& d) {
        read(d, "2900000000015");
        d.btnOk->click();
    }));
    EXPECT_EQ(paid, Currency(300));
    EXPECT_EQ(cert.PayBySaleCert(41, 3), 0);
    EXPECT_EQ(value("SELECT CERTSTATE || ':' || CAST(SUMREST AS NUMERIC(9,2)) FROM BONUS_CERT WHERE ID = 1").asString(),
              "3:200.00");
    // The list of a second receipt claims more than is left: refused whole.
    cert.AddCertificate(1, "L-1", "2900000000015", Currency(500), Currency(500));
    cert.CertId = 1;
    EXPECT_EQ(cert.PayBySaleCert(42, 3), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BONUS_CERTMOVES WHERE IDDOC = 42").asInt64(), 0);
    EXPECT_EQ(value("SELECT CAST(SUMREST AS NUMERIC(9,2)) FROM BONUS_CERT WHERE ID = 1").toMoney(), Currency(200));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BONUSCERTACTION").asInt64(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Оплата сертификатом не прошла: ", 0), 0u) << boxes.back();
}

// The dialog finds the certificate ready for sale, and another workstation
// sells it and takes a payment by it before this one confirms: the sale is
// refused, and what the other wrote stands.
TEST_F(SaleCertTest, ACertificateSoldOnAnotherWorkstationMeanwhileIsNotSoldAgain) {
    localCertificateForSale();
    TcsQuaxelSaleCert cert;
    cert.UseLocalData = true;
    cert.SaleFullSumma = false;
    app().responder().whenShown("frmQuaxelSaleCert").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmQuaxelSaleCert&>(f);
        read(d, "2900000000015");
        const std::string move = "INSERT INTO BONUS_CERTMOVES (ID, DATEDOC, DATEDOCSYS, OPERTYPE, IDTRADINGOBJECT, "
                                 "IDCERT, SUMMA, IDDOC) VALUES (GEN_ID(BONUS_CERTMOVES, 1), CURRENT_TIMESTAMP, "
                                 "CURRENT_TIMESTAMP, ";
        exec(move + "2, 1, 1, 1000, NULL)");
        exec(move + "3, 1, 1, 400, 95)");
        d.btnOk->click();
    });
    EXPECT_EQ(cert.RegisterSale(Currency(500)), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Продажа сертификата не прошла: сертификат № L-1 не готов к продаже");
    EXPECT_EQ(value("SELECT CERTSTATE || ':' || CAST(SUMREST AS NUMERIC(9,2)) FROM BONUS_CERT WHERE ID = 1").asString(),
              "3:600.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BONUS_CERTMOVES WHERE OPERTYPE = 2").asInt64(), 1);
}

// A sale whose answer was lost is not "cancelled": the server may have sold
// the certificate, and the cashier is told to look. Sold indeed, it is not
// sold again.
TEST_F(SaleCertTest, ASaleWhoseAnswerWasLostSaysItMayHaveGoneAndIsMadeOnce) {
    TcsQuaxelSaleCert cert;
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/CertMoveEditor.Apply");
    EXPECT_EQ(cert.RegisterSaleByBarCode("4600000000017", Currency(1)), kCertSaleUnanswered);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Продажа сертификата могла пройти. Проверьте состояние сертификата: если он не продан, "
                                "повторите продажу"),
              std::string::npos)
        << boxes.back();
    EXPECT_EQ(cert.GetStateByBarCode("4600000000017"), 2);
    EXPECT_EQ(cert.RegisterSaleByBarCode("4600000000017", Currency(1)), -1);
    EXPECT_EQ(peer->certificateMoves().size(), 1u);
}

// A script's sale by bar code takes the certificate's own rest whatever sum
// it gives; the state is read by bar code without a window; a return by
// certificate is refused in words (nothing goes back onto it).
TEST_F(SaleCertTest, ASaleByBarCodeTakesTheCertificatesRestAndItsStateIsReadByBarCode) {
    TcsQuaxelSaleCert cert;
    const std::string logged = "SELECT COUNT(*) FROM DocAction WHERE TableName = 'BONUS_CERT' AND IdAction = 1 AND "
                               "Prim STARTING WITH 'Продажа сертификата'";
    const int64_t before = value(logged).asInt64();
    EXPECT_EQ(cert.GetStateByBarCode("4600000000017"), 1);
    EXPECT_EQ(cert.GetStateByBarCode("4699999999999"), -1);
    EXPECT_EQ(cert.RegisterSaleByBarCode("4600000000017", Currency(1)), 0);
    const auto moves = peer->certificateMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(BsField(moves[0], "OPERTYPE").toInt(), 2);
    EXPECT_EQ(BsField(moves[0], "SUMMA").toMoney(), Currency(1000));
    EXPECT_EQ(cert.GetStateByBarCode("4600000000017"), 2);
    EXPECT_EQ(value(logged).asInt64(), before + 1);
    EXPECT_EQ(cert.CertId, -1);
    // An active certificate is not sold again.
    app().responder().whenShown("frmQuaxelSaleCert").action([](Form& f) {
        auto& d = dynamic_cast<TfrmQuaxelSaleCert&>(f);
        EXPECT_EQ(d.btnOk->caption(), "Зарегистрировать");
        EXPECT_EQ(d.lblBonus->caption(), "Номинал");
        read(d, "4600000000024");
        EXPECT_EQ(d.lblMessage->caption(), "Сертификат № С-0002 уже активен");
        EXPECT_FALSE(d.btnOk->enabled());
        d.pressKey(vk::Escape);
    });
    EXPECT_EQ(cert.RegisterSale(Currency(500)), -1);
    EXPECT_EQ(peer->certificateMoves().size(), 1u);
    boxes.clear();
    EXPECT_EQ(cert.ReturnBySaleCert(), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Возврат по сертификату не возможен");
}

TEST_F(SaleCertTest, AReceiptOfTwoCertificatesIsOneRequestAppliedWholeOrNotAtAll) {
    TcsQuaxelSaleCert cert;
    cert.FewPays = true;
    auto twoCertificates = [&] {
        Currency paid;
        EXPECT_TRUE(askPayment(cert, Currency(1000), paid, [](TfrmQuaxelSaleCert& d) {
            read(d, "4600000000024");
            read(d, "4600000000031");
            d.btnOk->click();
        }));
    };
    twoCertificates();
    peer->refuseCertificate(3);
    EXPECT_EQ(cert.PayBySaleCert(51, 3), 3);
    EXPECT_TRUE(peer->certificateMoves().empty());
    EXPECT_EQ(value("SELECT COUNT(*) || ':' || MIN(ErrorCode) || ':' || MIN(RecordColor) FROM BONUSCERTACTION "
                    "WHERE IdDoc = 51 AND KindOper = 1")
                  .asString(),
              "2:3:255255000");
    // The answer lost once: the request again, each move once.
    TBonusServerPeer fresh(true);
    WorkstationBonusLink().Address = fresh.address();
    cert.SetActive(false);
    twoCertificates();
    fresh.injectFault(TBonusServerPeer::Fault::LoseAnswer, 1, "/CertMoveEditor.Apply");
    EXPECT_EQ(cert.PayBySaleCert(52, 3), 0);
    EXPECT_EQ(fresh.certificateMoves().size(), 2u);
    EXPECT_EQ(fresh.applied("/CertMoveEditor.Apply"), 1);
    EXPECT_EQ(BsField(fresh.certificate(2), "CERTSTATE").toInt(), 4);
    EXPECT_EQ(value("SELECT COUNT(*) || ':' || MAX(ErrorCode) || ':' || COALESCE(MAX(RecordColor), '') FROM "
                    "BONUSCERTACTION WHERE IdDoc = 52")
                  .asString(),
              "2:0:");
    EXPECT_EQ(shop->GetConst("BONUS_CERTBARCODES").toString(), ",4600000000024,4600000000031");
}

TEST_F(SaleCertTest, TheReceiptsCertificatePayKindAsksPaysAndRegisters) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, Status) "
         "VALUES (1, '01', 'Сертификат', 'Сертификат', 2, 0, 2, 0)");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, Status) "
         "VALUES (2, '02', 'Наличные', 'Наличные', 0, 1, 0, 0)");
    TcsEquipment equipment;
    shop->Devices = &equipment;
    TShopAskChange ask(*shop);
    ask.Clear();
    ask.IdDoc = 60;
    ask.SummaFullCheck = ask.SummaCheck = Currency(1000);
    ask.PayList = "1,2";
    ask.KindCheck = 1;
    app().responder().whenShown("frmQuaxelSaleCert").action([](Form& f) {
        read(f, "4600000000031");
        dynamic_cast<TfrmQuaxelSaleCert&>(f).btnOk->click();
    });
    Currency certificateKind, cashKind;
    app().responder().whenShown("frmAskChange").action([&](Form& f) {
        auto& pay = dynamic_cast<TfrmAskChange&>(f);
        certificateKind = pay.Model.Kinds.at(0).Amount;
        cashKind = pay.Model.Kinds.at(1).Amount;
    }).key(vk::Return, shift::Ctrl);
    EXPECT_TRUE(ask.Execute());
    EXPECT_EQ(certificateKind, Currency(300));
    EXPECT_EQ(cashKind, Currency(700));
    ASSERT_EQ(peer->certificateMoves().size(), 1u);
    EXPECT_EQ(BsField(peer->certificateMoves()[0], "INFOSTR").toString(), std::to_string(shop->IdOwnerBase) + "_60");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BONUSCERTACTION WHERE IdDoc = 60 AND ErrorCode = 0").asInt64(), 1);
    // A return cannot be paid back to a certificate.
    TShopAskChange back(*shop);
    back.Clear();
    back.IdDoc = 61;
    back.SummaFullCheck = back.SummaCheck = Currency(500);
    back.PayList = "1,2";
    back.KindCheck = 2;
    app().responder().whenShown("frmQuaxelSaleCert").action([](Form& f) {
        read(f, "4600000000024");
        dynamic_cast<TfrmQuaxelSaleCert&>(f).btnOk->click();
    });
    std::string note;
    app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl).action([&](Form& f) {
        note = dynamic_cast<TfrmAskChange&>(f).Model.Note;
    }).result(mr::Cancel);
    EXPECT_FALSE(back.Execute());
    EXPECT_EQ(note, "Не прошла оплата подарочным сертификатом");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Возврат по сертификату не возможен"), boxes.end());
    EXPECT_EQ(peer->certificateMoves().size(), 1u);
    shop->Devices = nullptr;
}

TEST_F(SaleCertTest, Section92ShowsACertificateInCheckMode) {
    TcsEquipment equipment;
    shop->Devices = &equipment;
    RegisterModuleSectionOpeners();
    const TSectionTarget t =
        ResolveSection(92, "Проверка подарочного сертификата", "itemQuaxelSaleCertCheck", TSectionModules{}, TSectionLookups{});
    ASSERT_EQ(t.Opener, "ShowCertificateInfo");
    int state = -1;
    std::string rest, caption;
    app().responder().whenShown("frmQuaxelSaleCert").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmQuaxelSaleCert&>(f);
        caption = d.caption();
        read(d, "4600000000017");  // issued for sale: any state is shown
        state = d.ShownState();
        rest = d.edtSumma->text();
        EXPECT_FALSE(d.edtSummaPay->visible());
        EXPECT_EQ(d.btnOk->caption(), "Закрыть");
        d.btnOk->click();
    });
    ASSERT_TRUE(RunSectionOpener(t.Request));
    EXPECT_EQ(caption, "Бонусная система QuaxelBonus. Проверка информации о сертификате");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(rest, "1 000.00");
    shop->Devices = nullptr;
}

// A receipt of 300.00 paid by a certificate whose payment fails after the
// certificate was charged (the bonus server refuses the sale) gives the
// charge back, and confirmed again it charges once. Paid again later, the
// cashier is asked; "no" pays nothing, "yes" takes the charge that stands.
// Both variants: the certificate in the enterprise's tables and on the
// server. However often it is confirmed, the certificate gives 300.00.
TEST_F(SaleCertTest, AFailedCertificatePaymentConfirmedAgainChargesOnce) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, Status) "
         "VALUES (1, '01', 'Сертификат', 'Сертификат', 2, 0, 2, 0)");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, Status) "
         "VALUES (2, '02', 'Наличные', 'Наличные', 0, 1, 0, 0)");
    exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST, IDTRADINGOBJECT) "
         "VALUES (1, 'L-1', '2900000000015', 2, 1000, 1)");
    exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST, IDTRADINGOBJECT) "
         "VALUES (2, 'L-2', '2900000000022', 2, 500, 1)");
    const int server = peer->addCertificate("С-1000", "4600000001000", 2, Currency(1000));
    qx::db::ClientDataSet rows;
    rows.addFieldDef("Id", qx::db::FieldType::Integer);
    rows.addFieldDef("Kol", qx::db::FieldType::Integer);
    rows.addFieldDef("Code", qx::db::FieldType::String, 20);
    for (const char* f : {"Cena", "Summa", "CenaPrice"}) rows.addFieldDef(f, qx::db::FieldType::Float);
    rows.createDataSet();
    rows.appendRecord({11, 1, std::string("A1"), 300.0, 300.0, 300.0});
    for (bool local : {true, false}) {
        const char* variant = local ? "local" : "server";
        TcsEquipment equipment;
        shop->Devices = &equipment;
        equipment.SaleCert->UseLocalData = local;
        equipment.SaleCert->PayFullSumma = false;
        equipment.Bonus->CardAccepted = true;
        equipment.Bonus->CardId = 1;
        const int doc = local ? 70 : 71;
        std::string code = local ? "2900000000015" : "4600000001000";
        auto rest = [&] {
            return local ? value("SELECT SUMREST FROM BONUS_CERT WHERE ID = 1").toMoney()
                         : BsField(peer->certificate(server), "SumRest").toMoney();
        };
        auto pay = [&](int confirmations, std::string* note = nullptr) {
            TShopAskChange ask(*shop);
            ask.Clear();
            ask.IdDoc = doc;
            ask.SummaFullCheck = ask.SummaCheck = Currency(300);
            ask.PayList = "1,2";
            ask.KindCheck = 1;
            ask.UseBonus = true;
            ask.BonusRows = &rows;
            app().responder().whenShown("frmQuaxelSaleCert").action([&](Form& f) {
                read(f, code);
                dynamic_cast<TfrmQuaxelSaleCert&>(f).btnOk->click();
            });
            auto& s = app().responder().whenShown("frmAskChange");
            for (int i = 0; i < confirmations; ++i) s.key(vk::Return, shift::Ctrl);
            s.action([note](Form& f) {
                if (note) *note = dynamic_cast<TfrmAskChange&>(f).Model.Note;
            }).result(mr::Cancel);
            const bool paid = ask.Execute();
            if (paid) ask.CardPaymentsDone();  // the receipt is printed
            return paid;
        };
        // The sale refused once: the first confirmation fails after the
        // certificate was charged, the second pays.
        peer->injectFault(TBonusServerPeer::Fault::Garbage, 1, "/SaleEditor.Apply");
        EXPECT_TRUE(pay(2)) << variant;
        EXPECT_EQ(rest(), Currency(700)) << variant;
        if (local) {
            EXPECT_EQ(value("SELECT COUNT(*) || ':' || CAST(SUM(SUMMA) AS NUMERIC(9,2)) FROM BONUS_CERTMOVES "
                            "WHERE IDDOC = 70 AND OPERTYPE = 3")
                          .asString(),
                      "1:300.00");
            EXPECT_EQ(value("SELECT COUNT(*) FROM BONUSCERTACTION").asInt64(), 0);
        } else {
            EXPECT_EQ(peer->certificateMoves().size(), 1u);
            // Paid, given back, paid: what stands is one payment.
            EXPECT_EQ(value("SELECT CAST(SUM(CASE WHEN KindOper = 1 THEN Summa ELSE -Summa END) AS NUMERIC(9,2)) "
                            "FROM BONUSCERTACTION WHERE IdDoc = 71 AND ErrorCode = 0")
                          .toMoney(),
                      Currency(300));
        }
        // Paid again (the local certificate, partly spent, pays no more:
        // another one): asked, and "no" pays nothing.
        boxes.clear();
        answer = 2;
        std::string note;
        code = local ? "2900000000022" : "4600000001000";
        EXPECT_FALSE(pay(1, &note)) << variant;
        EXPECT_EQ(note, "Не прошла оплата подарочным сертификатом") << variant;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front(), "По этому документу уже зарегистрирована оплата на сервере подарочных сертификатов\r\n"
                                 "Вы хотите провести платеж повторно?")
            << variant;
        EXPECT_EQ(value("SELECT SUMREST FROM BONUS_CERT WHERE ID = 2").toMoney(), Currency(500));
        // "Yes" on the server: the charge that stands is the payment.
        answer = 1;
        if (!local) {
            EXPECT_TRUE(pay(1)) << variant;
            EXPECT_EQ(rest(), Currency(700)) << variant;
            EXPECT_EQ(peer->certificateMoves().size(), 1u);
        }
        shop->Devices = nullptr;
    }
}

// A certificate payment whose taking back was never answered is not taken
// for a payment that stands: the next payment of the document, confirmed,
// sends the cancel again and then pays, so the certificate is charged once.
TEST_F(SaleCertTest, APaymentWhoseTakingBackWasNotAnsweredIsTakenBackBeforeTheNextPayment) {
    const int server = peer->addCertificate("С-2000", "4600000002000", 2, Currency(1000));
    auto rest = [&] { return BsField(peer->certificate(server), "SumRest").toMoney(); };
    TcsQuaxelSaleCert cert;
    cert.PayFullSumma = false;
    auto list = [&] {
        cert.ClearCertificates();
        cert.AddCertificate(server, "С-2000", "4600000002000", Currency(1000), Currency(300));
        cert.CertId = server;
    };
    list();
    ASSERT_EQ(cert.PayBySaleCert(72, 3), 0);
    EXPECT_EQ(rest(), Currency(700));
    // The receipt failed; the cancel reaches the server, its answer is lost.
    peer->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/CertMoveEditor.Cancel");
    boxes.clear();
    EXPECT_FALSE(cert.GiveBackPayment());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Возврат оплаты сертификатом 300.00 не подтвержден сервером подарочных сертификатов (", 0),
              0u)
        << boxes.back();
    EXPECT_EQ(rest(), Currency(1000));
    list();
    EXPECT_EQ(cert.PayBySaleCert(72, 3, true), 0);
    EXPECT_EQ(rest(), Currency(700));
    EXPECT_EQ(value("SELECT CAST(SUM(CASE WHEN KindOper = 1 THEN Summa ELSE -Summa END) AS NUMERIC(9,2)) FROM "
                    "BONUSCERTACTION WHERE IdDoc = 72 AND ErrorCode = 0")
                  .toMoney(),
              Currency(300));
}

// Another workstation's payment of the same document by the same
// certificate, found in the writing transaction, refuses the second one:
// the certificate is charged once.
TEST_F(SaleCertTest, TheLocalChargeIsReadAgainWhereItIsWritten) {
    exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST, IDTRADINGOBJECT) "
         "VALUES (1, 'L-1', '2900000000015', 2, 1000, 1)");
    TcsQuaxelSaleCert cert;
    cert.UseLocalData = true;
    cert.AddCertificate(1, "L-1", "2900000000015", Currency(1000), Currency(300));
    cert.CertId = 1;
    // Written meanwhile by the other workstation, after this one's check.
    exec("INSERT INTO BONUS_CERTMOVES (ID, DATEDOC, DATEDOCSYS, OPERTYPE, IDTRADINGOBJECT, IDCERT, SUMMA, IDDOC) "
         "VALUES (GEN_ID(BONUS_CERTMOVES, 1), CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 3, 1, 1, 300, 90)");
    EXPECT_EQ(cert.PayBySaleCert(90, 3), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Оплата сертификатом не прошла: сертификат № L-1 уже принят в оплату этого документа");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BONUS_CERTMOVES WHERE IDDOC = 90").asInt64(), 1);
    EXPECT_EQ(value("SELECT SUMREST FROM BONUS_CERT WHERE ID = 1").toMoney(), Currency(700));
    // The key of the schema holds where the program is not asked.
    EXPECT_FALSE(CommonQuery(MainConnectionName,
                             "INSERT INTO BONUS_CERTMOVES (ID, OPERTYPE, IDCERT, SUMMA, IDDOC) VALUES "
                             "(GEN_ID(BONUS_CERTMOVES, 1), 3, 1, 300, 90)"));
    // A payment of no document is its own each time.
    EXPECT_EQ(cert.PayBySaleCert(0, 3), 0);
    cert.AddCertificate(1, "L-1", "2900000000015", Currency(700), Currency(100));
    cert.CertId = 1;
    EXPECT_EQ(cert.PayBySaleCert(0, 3), 0);
    EXPECT_EQ(value("SELECT SUMREST FROM BONUS_CERT WHERE ID = 1").toMoney(), Currency(300));
}

// The upgrade of a database whose payments hold a certificate twice for one
// document makes no key, says which rows are doubled and goes on; once they
// are put right, the key is made.
TEST_F(SaleCertTest, TheUpgradeReportsDoubledChargesInsteadOfFailing) {
    qx::db::Attachment& att = shop->Connection().Attachment();
    qx::db::executeSql(att, "DROP INDEX BONUS_CERTMOVES_PAID");
    exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST) VALUES (5, 'L-5', '2900000000053', 2, 1000)");
    for (int i = 0; i < 2; ++i)
        exec("INSERT INTO BONUS_CERTMOVES (ID, OPERTYPE, IDCERT, SUMMA, IDDOC) VALUES "
             "(GEN_ID(BONUS_CERTMOVES, 1), 3, 5, 300, 60)");
    schema::Report r = schema::ensureSchema(att, {schema::loyaltySchema()}, schema::OnFailure::Continue);
    EXPECT_TRUE(r.failures.empty());
    ASSERT_EQ(r.doubled.size(), 1u);
    EXPECT_EQ(r.doubled[0].object, "index BONUS_CERTMOVES_PAID");
    EXPECT_EQ(r.doubled[0].keys, (std::vector<std::pair<std::string, int64_t>>{{"60_5", 2}}));
    exec("DELETE FROM BONUS_CERTMOVES WHERE ID = (SELECT MAX(ID) FROM BONUS_CERTMOVES)");
    r = schema::ensureSchema(att, {schema::loyaltySchema()}, schema::OnFailure::Continue);
    EXPECT_TRUE(r.doubled.empty());
    EXPECT_EQ(r.created, std::vector<std::string>{"index BONUS_CERTMOVES_PAID"});
}

} // namespace
