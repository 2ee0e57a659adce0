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
    exec("INSERT INTO BONUS_TRADINGOBJECTS (ID, CODE, NAME) VALUES (1, '1', 'Центральный')");
    exec("INSERT INTO BONUS_CERT (ID, CODE, BARCODE, CERTSTATE, SUMREST, IDTRADINGOBJECT) "
         "VALUES (1, 'L-1', '2900000000015', 1, 0, 1)");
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

} // namespace
