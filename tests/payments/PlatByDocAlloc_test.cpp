// A payment spread over the documents of its counterparty: in the
// allocation window (the sides and the sign of each kind, the two passes,
// the limit list, the write step, a reversed payment, a payment without
// documents) and automatically (the rest, the order setting, refusals).

#include "documents/ReestrCommandsFixture.h"
#include "support/WorkstationMeeting.h"

#include "core/data/AppHooks.h"
#include "core/data/ShopTransaction.h"
#include "payments/AllocWorkTable.h"
#include "payments/DocByPlat.h"
#include "payments/PaymentReestrCommands.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocSettings.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "shell/ProcessRunner.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;
using namespace reestr_commands_test;
using qx::test::Meeting;
using qx::test::meetingName;

namespace {

class PlatByDocAllocTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (12, 'P1', 'Поставщики-1', 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (4, 'POK', 'Покупатели', 0, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (6, '71', 'Подотчетные', 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (32, 12, '32', 'Поставщик-1')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (60, 6, '60', 'Иванов')",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (8, 'POKF', 'Филиалы', 0, 2)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdTypeOperRow) VALUES (41, 4, '41', 'Сеть', 8)",
            "CREATE EXCEPTION PlatByDocAllocTestFail 'third link refused'",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->TempDir = tmp.path().string() + "/";
        shop->DateActual = TDateTime();
        shop->UseInvoice = false;
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM StornoByPlat");
    }
    void TearDown() override {
        TPlatByDocSettings& s = shop->Service<TPlatByDocSettings>();
        s.PlatLimitFields2.clear();
        s.AutoPlatByDocOrder2.clear();
        s.isUseScheduleOfPayments = false;
        ReestrCommandsFixture::TearDown();
    }
    TShopPlatByDoc& pay() { return shop->Service<TShopPlatByDoc>(); }
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    static double paid(int Id) { return num("SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", Id}}); }
    // A posted document with the counterparty Spr of object Type on side Side.
    static void addMain(int Id, int Side, int Type, int Spr, double Summa, const std::string& Date, int Other = 5,
                        int OtherSpr = 50) {
        const bool one = Side == 1;
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "IsInvoice, CountRow, NameType1, NameSpr1) VALUES (:Id, :N, '" + Date +
                 "', :T1, :S1, :T2, :S2, 0, '-', 1, :S, 0, 0, 'Сторона 1', 'Контрагент 1')",
             {{"Id", Id},
              {"N", std::to_string(Id)},
              {"T1", one ? Type : Other},
              {"S1", one ? Spr : OtherSpr},
              {"T2", one ? Other : Type},
              {"S2", one ? OtherSpr : Spr},
              {"S", Summa}});
    }
    // A buyer's payment into the bank (the buyer on side 2).
    static void addPayment(int Id, double Summa, const std::string& Date = "06.03.2024") {
        addMain(Id, 2, 4, 40, Summa, Date);
    }
    // The next window runs Keys and then OK.
    void answerWindow(const std::function<void(TfrmDocByPlat&)>& Keys) {
        app().responder().whenShown("frmDocByPlat").action([Keys](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            f.setActiveControl(w.grd);
            Keys(w);
            w.BtnOk1->click();
        });
    }
    // Every sum of the documents agrees with the links.
    ::testing::AssertionResult agree(const std::vector<int>& Ids) {
        for (int id : Ids) {
            Currency s;
            double v = 0;
            if (!pay().CheckSummaOpl(id, s, false)) return ::testing::AssertionFailure() << "SummaOpl of " << id;
            if (!pay().CheckSummaOplV(id, v, false)) return ::testing::AssertionFailure() << "SummaOplV of " << id;
            for (int kind : {1, 2})
                if (!pay().CheckSummaToOpl(id, s, kind, false))
                    return ::testing::AssertionFailure() << "SummaToOpl" << kind << " of " << id;
        }
        return ::testing::AssertionSuccess();
    }

    qx::test::TempDir tmp;
};

// The kind is that of the payment's counterparty: side 1 of a positive
// payment to a supplier, side 2 of a positive payment of a buyer, the other
// side when the sum is negative (then the absolute sum is spread); an other
// counterparty takes its own window; a payment no kind takes is told.
TEST_F(PlatByDocAllocTest, TheSidesAndTheSignDecideTheKindAndItsDocuments) {
    addMain(601, 2, 12, 32, 70, "01.03.2024");  // the supplier's document
    addMain(602, 1, 4, 40, 80, "01.03.2024");   // the buyer's
    addMain(603, 2, 6, 60, 90, "01.03.2024");   // the accountable person's
    const struct Case {
        int type1, spr1, type2, spr2;
        double summa;
        int kind;
        int doc;
    } cases[] = {
        {12, 32, 5, 50, 100, 1, 601}, {5, 50, 4, 40, 100, 2, 602}, {5, 50, 12, 32, -100, 1, 601},
        {4, 40, 5, 50, -100, 2, 602}, {6, 60, 5, 50, 100, 3, 603}, {5, 50, 5, 50, 100, 0, 0},
        {5, 50, 4, 40, -100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type1) + "/" + std::to_string(c.type2) + " " + std::to_string(c.summa));
        exec("DELETE FROM Main WHERE Id = 610");
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, IsInvoice, "
             "CountRow, NameType1, NameType2) VALUES (610, '610', '06.03.2024', :T1, :S1, :T2, :S2, 0, 1, :S, 0, 0, "
             "'Банк', 'Банк')",
             {{"T1", c.type1}, {"S1", c.spr1}, {"T2", c.type2}, {"S2", c.spr2}, {"S", c.summa}});
        int kind = 0;
        double toAllocate = 0;
        std::vector<int> docs;
        if (c.kind > 0)
            app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
                auto& w = dynamic_cast<TfrmDocByPlat&>(f);
                kind = w.TypeKontragent;
                toAllocate = w.SummaToAllocate;
                qx::db::DataSet& d = *w.dat.dataSet();
                for (d.first(); !d.eof(); d.next()) docs.push_back(static_cast<int>(d["IdDoc"].asInteger()));
                w.BtnCancel1->click();
            });
        boxes.clear();
        EXPECT_FALSE(pay().AllocatePayment(610, false));
        EXPECT_EQ(kind, c.kind);
        if (c.kind > 0) {
            EXPECT_DOUBLE_EQ(toAllocate, 100);
            EXPECT_EQ(docs, std::vector<int>{c.doc});
            EXPECT_EQ(boxes, std::vector<std::string>{});
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{"<Банк> не является получателем денежных средств\n"
                                                      "<Банк> не является плательщиком" +
                                                      std::string(payments_alloc::kCounterpartyKindPlace)});
        }
    }
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 0);
}

// The documents the payment pays already come first with their parts, the
// open ones after them, each once; a document whose limit column differs
// from the payment's is left out. Each row names the document's kind of
// movement and the names of the payment's kind's side.
TEST_F(PlatByDocAllocTest, ThePassesListEachDocumentOnceAndTheLimitListLeavesOthersOut) {
    addPayment(620, 100);
    addMain(621, 1, 4, 40, 70, "01.03.2024");
    addMain(622, 1, 4, 40, 50, "02.03.2024");
    addMain(623, 1, 4, 40, 60, "03.03.2024");
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (6210, 'Продажа', '-', 0)");
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (6220, 'Отгрузка', '-', 0)");
    exec("UPDATE Main SET IdMoves = 6210, NameType2 = 'Банк-1', NameSpr2 = 'Счет-1' WHERE Id = 621");
    exec("UPDATE Main SET IdMoves = 6220, NameType2 = 'Банк-2', NameSpr2 = 'Счет-2' WHERE Id = 622");
    exec("UPDATE Main SET IdMoves = NULL WHERE Id = 623");
    const std::map<int, std::vector<std::string>> names = {
        {621, {"Продажа", "Банк-1", "Счет-1"}}, {622, {"Отгрузка", "Банк-2", "Счет-2"}}, {623, {"", "", ""}}};
    exec("UPDATE Main SET N_SF = 'K1' WHERE Id IN (620, 621, 622)");
    exec("UPDATE Main SET N_SF = 'K2' WHERE Id = 623");
    exec("INSERT INTO PlatByDoc (Id, IdDoc, IdPlat, Summa, TypeKontragent, IsInvoice) VALUES (6201, 621, 620, 30, 2, 0)");
    exec("UPDATE Main SET SummaOpl = 30 WHERE Id = 621");
    exec("UPDATE Main SET SummaToOpl2 = 30 WHERE Id = 620");
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        shop->Service<TPlatByDocSettings>().PlatLimitFields2 =
            limited ? std::vector<std::string>{"N_SF"} : std::vector<std::string>{};
        struct Row {
            int id;
            double was, paidBefore, saldo;
            bool operator==(const Row&) const = default;
        };
        std::vector<Row> rows;
        double allocated = 0;
        app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            allocated = w.SummaAllocated;
            qx::db::DataSet& d = *w.dat.dataSet();
            for (d.first(); !d.eof(); d.next()) {
                const int id = static_cast<int>(d["IdDoc"].asInteger());
                rows.push_back({id, d["WasSumma"].asFloat(), d["SummaOpl"].asFloat(), d["SaldoDoc"].asFloat()});
                EXPECT_EQ((std::vector<std::string>{Trim(d["MovesName"].asString()), Trim(d["NameType"].asString()),
                                                    Trim(d["NameSpr"].asString())}),
                          names.at(id))
                    << id;
            }
            w.BtnCancel1->click();
        });
        EXPECT_FALSE(pay().AllocatePayment(620, false));
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        std::vector<Row> expected = {{621, 30, 0, 70}, {622, 0, 0, 50}};
        if (!limited) expected.push_back({623, 0, 0, 60});
        EXPECT_EQ(rows, expected);
        EXPECT_DOUBLE_EQ(allocated, 30);
    }
    exec("UPDATE Main SET IdMoves = 0 WHERE Id IN (621, 622, 623)");
    exec("DELETE FROM Moves WHERE Id IN (6210, 6220)");
}

// Confirming replaces the payment's links in one change: a link the
// database refuses leaves the old allocation whole; afterwards the paid
// sums and the payment's allocated sum are what the links give.
// The window checks on OK that the payment's links are those it opened on,
// by their count and the sum of their ids: two ids near 2^31 overflow an
// integer sum.
TEST_F(PlatByDocAllocTest, APaymentWhoseLinksHaveIdsNearTheLargestIntegerIsAllocated) {
    addPayment(640, 100);
    addMain(641, 1, 4, 40, 40, "01.03.2024");
    for (int id : {2147483000, 2147483001})
        exec("INSERT INTO PlatByDoc (Id, IdDoc, IdPlat, Summa, TypeKontragent, IsInvoice) VALUES (:Id, 641, 640, 10, "
             "2, 0)",
             {{"Id", id}});
    exec("UPDATE Main SET SummaOpl = 20 WHERE Id = 641");
    exec("UPDATE Main SET SummaToOpl2 = 20 WHERE Id = 640");
    answerWindow([](TfrmDocByPlat& w) { w.pressKey(vk::Space); });
    ASSERT_TRUE(pay().AllocatePayment(640, false)) << pay().LastError;
    EXPECT_EQ(paid(641), 40);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 640"), 40);
}

TEST_F(PlatByDocAllocTest, TheWriteStepReplacesTheLinksInOneChange) {
    addPayment(630, 100);
    addMain(631, 1, 4, 40, 40, "01.03.2024");
    addMain(632, 1, 4, 40, 40, "02.03.2024");
    addMain(633, 1, 4, 40, 40, "03.03.2024");
    answerWindow([](TfrmDocByPlat& w) { w.pressKey(vk::Space); });
    ASSERT_TRUE(pay().AllocatePayment(630, false)) << pay().LastError;
    ASSERT_EQ(paid(631), 40);
    ASSERT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 630"), 40);
    exec("CREATE TRIGGER PlatByDocAllocTest_Third FOR PlatByDoc BEFORE INSERT AS BEGIN "
         "IF ((SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = NEW.IdPlat) >= 2) THEN EXCEPTION PlatByDocAllocTestFail; "
         "END");
    auto spreadAfresh = [](TfrmDocByPlat& w) {
        w.pressKey('D', shift::Ctrl);
        w.pressKey('A', shift::Ctrl);
    };
    answerWindow(spreadAfresh);
    boxes.clear();
    EXPECT_FALSE(pay().AllocatePayment(630, false));
    exec("DROP TRIGGER PlatByDocAllocTest_Third");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Ошибка при процедуре разноски платежей. Текст ошибки: ", 0), 0u) << boxes[0];
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 1);
    EXPECT_EQ(paid(631), 40);
    EXPECT_EQ(paid(632), 0);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 630"), 40);

    answerWindow(spreadAfresh);
    ASSERT_TRUE(pay().AllocatePayment(630, false)) << pay().LastError;
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 630"), 3);
    const struct {
        int id;
        double paid;
    } cases[] = {{631, 40}, {632, 40}, {633, 20}};
    for (const auto& c : cases) EXPECT_EQ(paid(c.id), c.paid) << c.id;
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 630"), 100);
    EXPECT_TRUE(agree({630, 631, 632, 633}));
    // Silent: the window comes up with the payment spread already.
    exec("UPDATE Main SET Summa = 110 WHERE Id = 630");
    exec("UPDATE Main SET Summa = 50 WHERE Id = 633");
    app().responder().whenShown("frmDocByPlat").action([](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        EXPECT_DOUBLE_EQ(w.SummaAllocated, 110);
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().AllocatePayment(630, false, true));
    EXPECT_EQ(paid(633), 30);
    EXPECT_TRUE(agree({630, 631, 632, 633}));
    EXPECT_TRUE(qx::db::LocalDatabase(tmp.path()).tableNames().empty());
}

// A payment a storno reversed is not spread: the storno documents are listed.
TEST_F(PlatByDocAllocTest, AReversedPaymentIsRefusedWithItsStornoList) {
    addPayment(650, 100);
    addMain(651, 1, 4, 40, 30, "10.03.2024");
    addMain(652, 1, 4, 40, 80, "01.03.2024");
    exec("INSERT INTO StornoByPlat (Id, IdPlatStorno, IdPlat, TypeKontragent, Summa) VALUES (1, 651, 650, 2, 30)");
    std::vector<std::string> memo;
    std::string caption;
    const InfoMemoPresenter previous = SetInfoMemoPresenter([&](const std::vector<std::string>& L, const std::string& C) {
        memo = L;
        caption = C;
    });
    EXPECT_FALSE(pay().AllocatePayment(650, false));
    SetInfoMemoPresenter(previous);
    EXPECT_EQ(caption, "Разноска платежей");
    ASSERT_EQ(memo.size(), 3u);
    EXPECT_EQ(memo[0], "Платежный документ был сторнирован ранее. Разноска платежей запрещена");
    EXPECT_EQ(memo[1], "Сторнирующие документы: ");
    EXPECT_EQ(memo[2].rfind("Док-т № 651 от 10.03.2024", 0), 0u) << memo[2];
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 0);
}

// Nothing to spread is said in words; a payment without documents is
// offered for deletion where the register's object asks for it.
TEST_F(PlatByDocAllocTest, ANothingToSpreadIsToldAndAPaymentWithoutDocumentsMayBeDeleted) {
    addPayment(660, 100);
    exec("UPDATE Main SET SummaBackByDoc = 100, SummaBack = 100, IdMoves = 1 WHERE Id = 660");
    boxes.clear();
    EXPECT_FALSE(pay().AllocatePayment(660, false));
    EXPECT_EQ(boxes, std::vector<std::string>{"Накладная оформлена как возвратная, сумма к разнесению = 0"});
    exec("UPDATE Main SET SummaBack = 0 WHERE Id = 660");
    boxes.clear();
    EXPECT_FALSE(pay().AllocatePayment(660, false));
    EXPECT_EQ(boxes, std::vector<std::string>{"C\xd1\x83\xd0\xbc\xd0\xbc\xd0\xb0 к разнесению = 0"});

    // No document of the buyer is open: the register offers to delete it.
    addPayment(661, 100);
    exec("UPDATE Main SET IdMoves = 1 WHERE Id = 661");
    TfrmReestr* reestr = open(1, {1, 8});
    ASSERT_NE(reestr, nullptr);
    ASSERT_TRUE(reestr->QueryReestr.locate("Id", qx::db::Value(661)));
    // Only a payment without a kind of movement is ever offered.
    exec("UPDATE Main SET IdMoves = 0 WHERE Id = 661");
    for (const int reply : {2, 1}) {
        reestr->Oper.AskDeletePlatOutDoc = true;
        boxes.clear();
        answer = reply;
        reestr->Commands->Items["itemDocByPlat"]->click();
        EXPECT_EQ(boxes, (std::vector<std::string>{"<Покупатели>: Не найдено документов к оплате",
                                                   "Удалять текущую оплату ???"}));
        EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = 661"), reply == 1 ? 0 : 1) << reply;
    }
    answer = 1;
    EXPECT_FALSE(reestr->QueryReestr.locate("Id", qx::db::Value(661)));
}

// The automatic allocation: the rest of the payment goes to the oldest
// debts (after the order setting); a link refused leaves its part for the
// next document and the run reports it; an order setting that is not a
// list of Main's columns is refused.
TEST_F(PlatByDocAllocTest, TheAutomaticAllocationSpendsTheRestOnWrittenLinksOnly) {
    addMain(641, 1, 4, 40, 60, "01.03.2024");
    addMain(642, 1, 4, 40, 80, "02.03.2024");
    addPayment(640, 50);
    TPlatByDocSettings& s = shop->Service<TPlatByDocSettings>();
    std::string error;
    s.AutoPlatByDocOrder2 = "Id; drop table Main";
    EXPECT_FALSE(pay().AutoAllocatePayment(640, 2, error));
    EXPECT_EQ(error.rfind("Неверный порядок сортировки документов: ", 0), 0u) << error;
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 0);
    s.AutoPlatByDocOrder2.clear();
    // Less than the first debt: one link.
    ASSERT_TRUE(pay().AutoAllocatePayment(640, 2, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 640"), 1);
    EXPECT_EQ(paid(641), 50);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 640"), 50);
    // Nothing left.
    EXPECT_TRUE(pay().AutoAllocatePayment(640, 2, error));
    EXPECT_EQ(error, "Сумма <К оплате> равна нулю");
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 640"), 1);
    // The order setting sorts first: the later document by its number.
    addPayment(643, 30);
    s.AutoPlatByDocOrder2 = "Main.NDoc DESC";
    ASSERT_TRUE(pay().AutoAllocatePayment(643, 2, error)) << error;
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 643 AND IdDoc = 642"), 30);
    s.AutoPlatByDocOrder2.clear();
    // Both dates before the date of actuality refuse the link to 641; its
    // part goes to the next document, and the run says false.
    shop->DateActual = date(2024, 3, 10);
    addMain(644, 1, 4, 40, 100, "20.03.2024");
    exec("UPDATE Main SET SummaOpl = 30 WHERE Id = 642");
    addPayment(645, 40, "02.03.2024");
    EXPECT_FALSE(pay().AutoAllocatePayment(645, 2, error));
    EXPECT_NE(error.find("Ошибка при добавлении записи в таблицу <Платежи по документу> (PlatByDoc): "),
              std::string::npos)
        << error;
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 645"), 1);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 645 AND IdDoc = 644"), 40);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 645"), 40);
}

// "Авто-разноска платежей" of the register runs the automatic allocation
// for each marked payment.
TEST_F(PlatByDocAllocTest, TheRegistersAutomaticCommandAllocatesTheMarkedPayments) {
    addMain(671, 1, 4, 40, 60, "01.03.2024");
    addMain(672, 1, 4, 40, 80, "02.03.2024");
    addPayment(670, 100);
    exec("UPDATE Main SET IdMoves = 1 WHERE Id = 670");
    TfrmReestr* reestr = open(1, {1, 8});
    ASSERT_NE(reestr, nullptr);
    ASSERT_TRUE(reestr->QueryReestr.locate("Id", qx::db::Value(670)));
    reestr->Commands->Items["itemAutoPlatByDoc"]->click();
    // The grid, held still during the run, follows the list again.
    EXPECT_FALSE(reestr->QueryReestr.controlsDisabled());
    EXPECT_EQ(paid(671), 60);
    EXPECT_EQ(paid(672), 40);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 670"), 100);
}

// The same run is the module's process: the command words name the
// payments; a draft among them fails the run with its line in the protocol.
TEST_F(PlatByDocAllocTest, TheAutomaticAllocationRunsAsAProcess) {
    addMain(681, 1, 4, 40, 60, "01.03.2024");
    addMain(682, 1, 4, 40, 80, "02.03.2024");
    addPayment(680, 70);
    addPayment(683, 20);
    exec("UPDATE Main SET Status = 0 WHERE Id = 683");
    user.Rights.SetText("3=,200,\r\n");
    const qx::modules::Process process = AutoPlatByDocProcess();
    std::vector<std::string> protocol;
    EXPECT_FALSE(RunProcess(process, ProcessValuesFromWords(process, {"AUTOPLATBYDOC", "680,683"}), *shop, user, {},
                            protocol));
    EXPECT_NE(std::find(protocol.begin(), protocol.end(),
                        "Док-т № 683 от 06.03.2024: Документы в статусе <Черновик> не обрабатываются"),
              protocol.end())
        << ::testing::PrintToString(protocol);
    EXPECT_EQ(paid(681), 60);
    EXPECT_EQ(paid(682), 10);
    // Afresh: what the payment allocated is taken away first.
    exec("UPDATE Main SET Summa = 90 WHERE Id = 680");
    protocol.clear();
    EXPECT_TRUE(RunProcess(process, ProcessValuesFromWords(process, {"AUTOPLATBYDOC", "680", "/WITHDELETE"}), *shop,
                           user, {}, protocol))
        << (protocol.empty() ? "" : protocol.back());
    EXPECT_EQ(paid(681), 60);
    EXPECT_EQ(paid(682), 30);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 680"), 90);
}

// With the schedule of payments the database's procedures give the
// documents by terms: a document with two terms is two rows, and its parts
// become one link. A database without them is told so once and allocates by
// document.
TEST_F(PlatByDocAllocTest, TheScheduleOfPaymentsListsADocumentByItsTerms) {
    addPayment(690, 100);
    addMain(691, 1, 4, 40, 70, "01.03.2024");
    shop->Service<TPlatByDocSettings>().isUseScheduleOfPayments = true;
    for (int round = 0; round < 2; ++round) {
        boxes.clear();
        std::vector<std::pair<int, std::string>> rows;
        app().responder().whenShown("frmDocByPlat").action([&rows](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            qx::db::DataSet& d = *w.dat.dataSet();
            for (d.first(); !d.eof(); d.next()) rows.emplace_back(static_cast<int>(d["IdDoc"].asInteger()), "");
            w.BtnCancel1->click();
        });
        EXPECT_FALSE(pay().AllocatePayment(690, false));
        EXPECT_EQ(boxes, round == 0 ? std::vector<std::string>{"График платежей не настроен в базе данных"}
                                    : std::vector<std::string>{});
        EXPECT_EQ(rows.size(), 1u);
    }
    exec("CREATE PROCEDURE STOWAGE_GETNEOPLDOC (P_IDPLAT INTEGER, P_ISINVOICE INTEGER, P_KIND INTEGER) "
         "RETURNS (IDDOC INTEGER, SROKOPL DATE, DATEDOC DATE, NDOC VARCHAR(10), SUMMA NUMERIC(15, 2), "
         "SUMMAOPL NUMERIC(15, 2), SUMMABACK NUMERIC(15, 2), STATUS INTEGER) AS BEGIN "
         "IDDOC = 691; DATEDOC = '01.03.2024'; NDOC = '691'; STATUS = 1; SUMMAOPL = 0; SUMMABACK = 0; "
         "SROKOPL = '10.03.2024'; SUMMA = 30; SUSPEND; SROKOPL = '20.03.2024'; SUMMA = 40; SUSPEND; END");
    exec("CREATE PROCEDURE STOWAGE_GETPLATBYDOC (P_IDPLAT INTEGER, P_ISINVOICE INTEGER, P_KIND INTEGER) "
         "RETURNS (IDDOC INTEGER, SROKOPL DATE, DATEDOC DATE, NDOC VARCHAR(10), SUMMA NUMERIC(15, 2), "
         "SUMMAOPL NUMERIC(15, 2), SUMMABACK NUMERIC(15, 2), STATUS INTEGER, SUMMAPLAT NUMERIC(15, 2), "
         "SUMMAPLATV NUMERIC(15, 2)) AS BEGIN IF (1 = 0) THEN SUSPEND; END");
    std::vector<std::pair<int, std::string>> rows;
    app().responder().whenShown("frmDocByPlat").action([&rows](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        qx::db::DataSet& d = *w.dat.dataSet();
        for (d.first(); !d.eof(); d.next())
            rows.emplace_back(static_cast<int>(d["IdDoc"].asInteger()),
                              FormatDateTime("dd.mm.yyyy", d["SrokOpl"].asDateTime()));
        f.setActiveControl(w.grd);
        f.pressKey('A', shift::Ctrl);
        w.BtnOk1->click();
    });
    boxes.clear();
    const bool written = pay().AllocatePayment(690, false);
    exec("DROP PROCEDURE STOWAGE_GETNEOPLDOC");
    exec("DROP PROCEDURE STOWAGE_GETPLATBYDOC");
    ASSERT_TRUE(written) << pay().LastError;
    EXPECT_EQ(boxes, std::vector<std::string>{});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{{691, "10.03.2024"}, {691, "20.03.2024"}}));
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 690"), 1);
    EXPECT_EQ(paid(691), 70);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 690"), 70);
}

// With orders in use the part of an order passes on to the waybills shipped
// from it, and confirming links the payment to each of them too; a payment
// linked on the other level asks first, and "Нет" only shows.
TEST_F(PlatByDocAllocTest, WithOrdersAnOrdersPartIsLinkedToItsWaybillsToo) {
    shop->UseInvoice = true;
    addPayment(700, 100);
    addMain(701, 1, 4, 40, 80, "01.03.2024");
    exec("UPDATE Main SET IsInvoice = 1 WHERE Id = 701");
    addMain(702, 1, 4, 40, 30, "02.03.2024");
    addMain(703, 1, 4, 40, 50, "03.03.2024");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocInvoice, SummaByInvoice) "
         "VALUES (7020, 702, 100, 1, 30, 701, 30)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocInvoice, SummaByInvoice) "
         "VALUES (7030, 703, 100, 1, 50, 701, 50)");
    answerWindow([](TfrmDocByPlat& w) {
        EXPECT_TRUE(w.IsInvoice);
        EXPECT_EQ(w.dat.dataSet()->recordCount(), 1);
        w.pressKey(vk::Space);
    });
    ASSERT_TRUE(pay().AllocatePayment(700, true)) << pay().LastError;
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 700 AND IdDoc = 701 AND IsInvoice = 1"), 80);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 700 AND IdDoc = 702 AND IdDocInvoice = 701"), 30);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 700 AND IdDoc = 703 AND IdDocInvoice = 701"), 50);
    EXPECT_EQ(paid(701), 80);
    EXPECT_EQ(paid(702), 30);
    EXPECT_EQ(paid(703), 50);
    // The orders do not count in what the payment allocated.
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 700"), 80);
    // "Разнести оплату" over the documents: the links of the orders stand in
    // the way.
    const std::string question = "К документу привязаны платежи по заказам. Перед новой привязкой нужно удалить "
                                 "старую оплату. Удалить ?";
    bool okEnabled = true;
    app().responder().whenShown("frmDocByPlat").action([&okEnabled](Form& f) {
        okEnabled = dynamic_cast<TfrmDocByPlat&>(f).BtnOk1->enabled();
        dynamic_cast<TfrmDocByPlat&>(f).BtnCancel1->click();
    });
    boxes.clear();
    answer = 2;
    EXPECT_FALSE(pay().AllocatePayment(700, false));
    answer = 1;
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 700"), 3);
    // "Да" takes them away; the waybills are open again and listed.
    int listed = 0;
    app().responder().whenShown("frmDocByPlat").action([&listed](Form& f) {
        listed = dynamic_cast<TfrmDocByPlat&>(f).dat.dataSet()->recordCount();
        dynamic_cast<TfrmDocByPlat&>(f).BtnCancel1->click();
    });
    boxes.clear();
    EXPECT_FALSE(pay().AllocatePayment(700, false));
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 700"), 0);
    EXPECT_TRUE(agree({700, 701, 702, 703}));
}

// A counterparty record that names an object of its own (its branches)
// also takes the documents of that object.
TEST_F(PlatByDocAllocTest, ARecordNamingAnObjectAlsoTakesTheDocumentsOfThatObject) {
    addMain(720, 2, 4, 41, 100, "06.03.2024");  // the chain's payment
    addMain(721, 1, 4, 41, 30, "01.03.2024");   // the chain's own document
    addMain(722, 1, 8, 60, 40, "02.03.2024");   // a branch's
    addMain(723, 1, 4, 40, 50, "03.03.2024");   // another buyer's
    std::vector<int> docs;
    app().responder().whenShown("frmDocByPlat").action([&docs](Form& f) {
        qx::db::DataSet& d = *dynamic_cast<TfrmDocByPlat&>(f).dat.dataSet();
        for (d.first(); !d.eof(); d.next()) docs.push_back(static_cast<int>(d["IdDoc"].asInteger()));
        dynamic_cast<TfrmDocByPlat&>(f).BtnCancel1->click();
    });
    EXPECT_FALSE(pay().AllocatePayment(720, false));
    std::sort(docs.begin(), docs.end());
    EXPECT_EQ(docs, (std::vector<int>{721, 722}));
}

} // namespace

namespace {


class PlatByDocRaceTest : public PlatByDocAllocTest {
protected:
    void SetUp() override {
        PlatByDocAllocTest::SetUp();
        exec("DELETE FROM Main WHERE Id >= 800 AND Id < 900");
    }
    std::unique_ptr<SecondWorkstation> other() {
        auto s = std::make_unique<SecondWorkstation>(*conn);
        s->shop.TempDir = shop->TempDir;
        return s;
    }
    // The other workstation allocates the payment inside a change of its
    // own, which a row held here refuses at once instead of waiting it out.
    static bool allocatedInAChangeOfItsOwn(SecondWorkstation& Other, int IdPlat) {
        try {
            OwnGlobalTransaction tx(Other.shop.Connection());
            std::string error;
            if (!Other.shop.Service<TShopPlatByDoc>().AutoAllocatePayment(IdPlat, 2, error)) return false;
            tx.commit();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // At the step of this workstation's change, once, the other workstation
    // allocates the payment in a change of its own.
    struct TheirAllocation {
        bool met = false, ok = true;
    };
    std::shared_ptr<TheirAllocation> allocatedAt(std::string Step, SecondWorkstation& Other, int IdPlat) {
        auto state = std::make_shared<TheirAllocation>();
        pay().StepProbe = [state, Step, &Other, IdPlat](std::string_view At) {
            if (At != Step || state->met) return;
            state->met = true;
            state->ok = allocatedInAChangeOfItsOwn(Other, IdPlat);
        };
        return state;
    }
    // Each document is paid at most its sum, by links that agree with the
    // sums kept, and each payment gives at most its own.
    void expectBalanced(const std::vector<int>& Docs, const std::vector<int>& Payments) {
        for (int id : Docs)
            EXPECT_LE(paid(id), num("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", id}})) << "document " << id;
        for (int id : Payments)
            EXPECT_LE(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = :Id", {{"Id", id}}),
                      num("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", id}}))
                << "payment " << id;
        std::vector<int> all = Docs;
        all.insert(all.end(), Payments.begin(), Payments.end());
        EXPECT_TRUE(agree(all));
    }
};

// The working table takes its rows in one local transaction, committed when
// the window opens it (rows of different columns go in too); an allocation
// that stops before that leaves neither a transaction nor the table.
TEST_F(PlatByDocAllocTest, TheWorkingTableIsFilledInOneLocalChange) {
    {
        payments_alloc::TAllocTable table(*shop, "AllocFill");
        ASSERT_TRUE(table.Create("IdDoc Integer PRIMARY KEY, Summa Numeric(19, 5), Prim Char(20)", {"Summa"}));
        for (int i = 1; i <= 3; ++i)
            table.Insert({{"IdDoc", qx::db::Value(i)}, {"Summa", qx::db::Value(i * 1.5)}});
        table.Insert({{"IdDoc", qx::db::Value(4)}, {"Prim", qx::db::Value("четвертый")}, {"Summa", qx::db::Value(6.0)}});
        EXPECT_TRUE(table.Db().inTransaction());
        qx::db::LocalTable& rows = table.Open();
        EXPECT_FALSE(table.Db().inTransaction());
        ASSERT_EQ(rows.recordCount(), 4);
        double sum = 0;
        for (rows.first(); !rows.eof(); rows.next()) sum += rows["Summa"].asFloat();
        EXPECT_DOUBLE_EQ(sum, 15.0);
        ASSERT_TRUE(rows.locate("IdDoc", qx::db::Value(4)));
        EXPECT_EQ(Trim(rows["Prim"].asString()), "четвертый");
    }
    {
        payments_alloc::TAllocTable table(*shop, "AllocStop");
        ASSERT_TRUE(table.Create("IdDoc Integer PRIMARY KEY, Summa Numeric(19, 5)", {}));
        table.Insert({{"IdDoc", qx::db::Value(1)}, {"Summa", qx::db::Value(1.0)}});
    }
    qx::db::LocalDatabase after(tmp.path());
    EXPECT_FALSE(after.inTransaction());
    EXPECT_TRUE(after.tableNames().empty());
}

// Two workstations spreading different payments of one buyer automatically
// pay each document once: the second reads what each document owes again
// with its row held and pays only what is left.
TEST_F(PlatByDocRaceTest, TwoAutomaticAllocationsOfOneBuyerPayEachDocumentOnce) {
    const struct {
        Meeting meeting;
        double mine, theirs;  // what each payment allocated
    } cases[] = {{Meeting::AtOnce, 120, 120}, {Meeting::OneAfterTheOther, 120, 120}, {Meeting::StoppedHalfWay, 120, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(meetingName(c.meeting));
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Main WHERE Id >= 800 AND Id < 900");
        for (int id = 801; id <= 804; ++id) addMain(id, 1, 4, 40, 60, "0" + std::to_string(id - 800) + ".03.2024");
        addPayment(811, 120);
        addPayment(812, 120);
        auto second = other();
        TShopPlatByDoc& theirs = second->shop.Service<TShopPlatByDoc>();
        std::string mineError, theirsError;
        bool theirsOk = false;
        auto theirsRun = [&] { theirsOk = theirs.AutoAllocatePayment(812, 2, theirsError); };
        if (c.meeting == Meeting::OneAfterTheOther) theirsRun();
        if (c.meeting == Meeting::StoppedHalfWay) {
            theirs.StepProbe = [](std::string_view) { throw std::runtime_error("the workstation is gone"); };
            theirsRun();
            EXPECT_FALSE(theirsOk);
        }
        bool met = false;
        if (c.meeting == Meeting::AtOnce)
            pay().StepProbe = [&](std::string_view Step) {
                if (Step != "debts read" || met) return;
                met = true;
                theirsRun();
            };
        EXPECT_TRUE(pay().AutoAllocatePayment(811, 2, mineError)) << mineError;
        pay().StepProbe = nullptr;
        if (c.meeting != Meeting::StoppedHalfWay) {
            EXPECT_TRUE(theirsOk) << theirsError;
        }
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = 811"), c.mine);
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = 812"), c.theirs);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 811"), c.mine);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 812"), c.theirs);
        EXPECT_EQ(num("SELECT SUM(SummaOpl) FROM Main WHERE Id BETWEEN 801 AND 804"), c.mine + c.theirs);
        expectBalanced({801, 802, 803, 804}, {811, 812});
    }
}

// A payment's allocation taken back while another workstation allocates it:
// the links the delete takes are those it read and gave back to their
// documents. The other workstation, inside a change of its own, meets the
// payment held and is refused; nothing is left paid without its link.
TEST_F(PlatByDocRaceTest, APaymentTakenBackWhileAnotherWorkstationAllocatesItLeavesNoDocumentPaidWithoutItsLink) {
    for (int id = 801; id <= 804; ++id) addMain(id, 1, 4, 40, 60, "0" + std::to_string(id - 800) + ".03.2024");
    addPayment(811, 120);
    auto second = other();
    const auto theirs = allocatedAt("links given back", *second, 811);
    std::string error;
    EXPECT_TRUE(pay().DeleteByPlat(811, 2, true, "Авто-разноска платежей с удалением", true, error)) << error;
    pay().StepProbe = nullptr;
    EXPECT_TRUE(theirs->met);
    EXPECT_FALSE(theirs->ok);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 811"), 0);
    EXPECT_EQ(num("SELECT SUM(SummaOpl) FROM Main WHERE Id BETWEEN 801 AND 804"), 0);
    expectBalanced({801, 802, 803, 804}, {811});
}

// A document's payments taken back while another workstation pays it with
// another payment: the links the delete takes are those it read, and each of
// their payments is recomputed. The other workstation, inside a change of
// its own, meets the document held and is refused.
TEST_F(PlatByDocRaceTest, ADocumentsPaymentsTakenBackWhileAnotherWorkstationPaysItLeaveNoPaymentWithoutItsLink) {
    for (int id = 801; id <= 802; ++id) addMain(id, 1, 4, 40, 60, "0" + std::to_string(id - 800) + ".03.2024");
    addPayment(811, 30);
    addPayment(812, 30);
    std::string error;
    ASSERT_TRUE(pay().AutoAllocatePayment(811, 2, error)) << error;
    auto second = other();
    const auto theirs = allocatedAt("links read", *second, 812);
    EXPECT_TRUE(pay().DeleteByDoc(801, true, "Удаление документа", true, error)) << error;
    pay().StepProbe = nullptr;
    EXPECT_TRUE(theirs->met);
    EXPECT_FALSE(theirs->ok);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 801"), 0);
    expectBalanced({802}, {811, 812});
}

// A window confirmed after another workstation changed what its rows show
// is refused: the same payment spread in two windows, and one document paid
// by two payments in two windows. What was confirmed first stays.
TEST_F(PlatByDocRaceTest, AWindowWhoseRowsAnotherWorkstationChangedIsRefused) {
    const struct {
        const char* name;
        int theirPayment;
        std::string refusal;
    } cases[] = {{"the same payment", 830, "Платеж разнесен на другой рабочей станции"},
                 {"the same document", 831, "Документ оплачен на другой рабочей станции (№ 832 от 01.03.2024)"}};
    for (const auto& c : cases)
        for (Meeting meeting : {Meeting::AtOnce, Meeting::OneAfterTheOther, Meeting::StoppedHalfWay}) {
            SCOPED_TRACE(std::string(c.name) + ", " + meetingName(meeting));
            exec("DELETE FROM PlatByDoc");
            exec("DELETE FROM Main WHERE Id >= 800 AND Id < 900");
            addPayment(830, 100);
            addPayment(831, 100);
            addMain(832, 1, 4, 40, 100, "01.03.2024");
            addMain(833, 1, 4, 40, 100, "02.03.2024");
            auto second = other();
            TShopPlatByDoc& theirs = second->shop.Service<TShopPlatByDoc>();
            bool theirsOk = false;
            // The other workstation pays the first row (832) in full.
            auto theirsRun = [&] {
                answerWindow([](TfrmDocByPlat& w) { w.pressKey(vk::Space); });
                theirsOk = theirs.AllocatePayment(c.theirPayment, false);
            };
            if (meeting == Meeting::OneAfterTheOther) theirsRun();
            if (meeting == Meeting::StoppedHalfWay) {
                theirs.StepProbe = [](std::string_view) { throw std::runtime_error("the workstation is gone"); };
                theirsRun();
                EXPECT_FALSE(theirsOk);
            }
            // This one pays its first row in full too.
            app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
                auto& w = dynamic_cast<TfrmDocByPlat&>(f);
                if (meeting == Meeting::AtOnce) theirsRun();
                f.setActiveControl(w.grd);
                w.pressKey(vk::Space);
                w.BtnOk1->click();
            });
            boxes.clear();
            const bool mine = pay().AllocatePayment(830, false);
            if (meeting == Meeting::AtOnce) {
                EXPECT_TRUE(theirsOk);
                EXPECT_FALSE(mine);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0], "Ошибка при процедуре разноски платежей. Текст ошибки: " + c.refusal);
                EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc"), 100);
                EXPECT_EQ(paid(832), 100);
            } else {
                // Afterwards the window shows what is left, and pays it.
                EXPECT_TRUE(mine) << (boxes.empty() ? "" : boxes[0]);
                const bool both = meeting == Meeting::OneAfterTheOther;
                EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc"), both && c.theirPayment == 831 ? 200 : 100);
                EXPECT_EQ(paid(832), 100);
                EXPECT_EQ(paid(833), both && c.theirPayment == 831 ? 100 : 0);
            }
            EXPECT_FALSE(conn->IsGlobalTransaction);
            expectBalanced({832, 833}, {830, 831});
        }
}

} // namespace
