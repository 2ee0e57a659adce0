// The allocation window over a working table of the workstation, key by
// key, and the allocations that show it: a payment of an other
// counterparty and the advances taken for a document.

#include "documents/ReestrCommandsFixture.h"
#include "support/WorkstationMeeting.h"

#include "core/data/ShopTransaction.h"
#include "core/report/Preview.h"
#include "payments/PlatByDocSettings.h"
#include "payments/DocByPlat.h"
#include "payments/PaymentReestrCommands.h"
#include "payments/PlatByDoc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/qxDbGrid.h"

#include <memory>

using namespace qx::ui;
using namespace reestr_commands_test;
using qx::test::Meeting;
using qx::test::meetingName;

namespace {

class DocByPlatTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (4, 'POK', 'Покупатели', 0, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (6, '71', 'Подотчетные', 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (60, 6, '60', 'Иванов')",
            "CREATE EXCEPTION DocByPlatTestFail 'second link refused'",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->TempDir = tmp.path().string() + "/";
        shop->DateActual = TDateTime();
        shop->UseInvoice = false;
        exec("DELETE FROM PlatByDoc");
    }
    void TearDown() override {
        window.reset();
        rows.reset();
        rows2.reset();
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    TShopPlatByDoc& pay() { return shop->Service<TShopPlatByDoc>(); }
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }

    // ---- the window alone, over a table of the local database
    struct Row {
        int id;
        double summa, paid, part;
        int readOnly = 0, readODel = 0;
    };
    void makeWindow(const std::vector<Row>& Rows, double ToAllocate) {
        local = std::make_unique<qx::db::LocalDatabase>(tmp.path() / ("local" + std::to_string(++made)));
        local->execSql("CREATE TABLE W (IdDoc Integer PRIMARY KEY, DateDoc Date, NDoc Char(10), Summa Numeric(19, 4), "
                       "SummaOpl Numeric(19, 4), SummaBack Numeric(19, 4), SaldoDoc Numeric(19, 4), "
                       "SaldoDoc2 Numeric(19, 4), SummaPlat Numeric(19, 4), WasSumma Numeric(19, 4), "
                       "IsReadOnly Integer, IsReadODel Integer)");
        local->execSql("CREATE INDEX DateDoc ON W (DateDoc)");
        double allocated = 0;
        int day = 0;
        for (const Row& r : Rows) {
            qx::db::Params p;
            p.set("Id", r.id);
            p.set("Date", qx::db::Value(date(2024, 3, ++day)));
            p.set("S", r.summa);
            p.set("P", r.paid);
            p.set("Part", r.part);
            p.set("Saldo", r.summa - r.paid);
            p.set("Saldo2", r.summa - r.paid - r.part);
            p.set("RO", r.readOnly);
            p.set("RD", r.readODel);
            local->execSql("INSERT INTO W VALUES (:Id, :Date, 'N', :S, :P, 0, :Saldo, :Saldo2, :Part, :Part, :RO, :RD)",
                           p);
            allocated += r.part;
        }
        rows = std::make_unique<qx::db::LocalTable>(*local, "W");
        rows->open();
        window = makeForm<TfrmDocByPlat>(nullptr);
        window->dat.setDataSet(rows.get());
        window->SummaToAllocate = ToAllocate;
        window->SummaAllocated = allocated;
        window->TypeKontragent = 2;
    }
    // The parts of the rows in their order.
    std::vector<double> parts() {
        std::vector<double> v;
        for (rows->first(); !rows->eof(); rows->next()) v.push_back((*rows)["SummaPlat"].asFloat());
        return v;
    }
    // The part typed into the entry over the focused row (Enter, digits, Enter).
    void typePart(Form& F, int Row, const std::string& Text) {
        rows->setRecNo(Row);
        app().responder().whenShown("PopupForm").action([this, Text](Form& p) {
            window->nf->Edit->setText("");
            p.typeText(Text);
            p.pressKey(vk::Return);
        });
        F.setActiveControl(window->grd);
        F.pressKey(vk::Return);
    }

    qx::test::TempDir tmp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    int made = 0;
    std::unique_ptr<qx::db::LocalTable> rows, rows2;
    FormPtr<TfrmDocByPlat> window;

    // The next allocation window spreads the payment (Ctrl+A) and takes it.
    void answerSpread() {
        app().responder().whenShown("frmDocByPlat").action([](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            f.setActiveControl(w.grd);
            f.pressKey('A', shift::Ctrl);
            w.BtnOk1->click();
        });
    }

    // ---- documents
    // A posted document of Summa with the counterparty Spr of object Type on side Side.
    static void addMain(int Id, int Side, int Type, int Spr, double Summa, const std::string& Date, int IsInvoice = 0,
                        int Other = 5, int OtherSpr = 50) {
        const bool one = Side == 1;
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "IsInvoice, CountRow, NameType1, NameSpr1) VALUES (:Id, :N, '" + Date +
                 "', :T1, :S1, :T2, :S2, 1, '-', 1, :S, :Inv, 0, 'Сторона 1', 'Контрагент 1')",
             {{"Id", Id},
              {"N", std::to_string(Id)},
              {"T1", one ? Type : Other},
              {"S1", one ? Spr : OtherSpr},
              {"T2", one ? Other : Type},
              {"S2", one ? OtherSpr : Spr},
              {"S", Summa},
              {"Inv", IsInvoice}});
    }
};

// Ctrl+A spreads the payment over the rows in their order, each taking what
// it still owes, and stops when nothing is left; OK takes it.
TEST_F(DocByPlatTest, AutoSpreadingGivesTheOldestRowsWhatTheyOweUntilThePaymentIsSpent) {
    makeWindow({{1, 60, 0, 0}, {2, 70, 0, 0}, {3, 30, 0, 0}}, 100);
    app().responder().whenShown("frmDocByPlat").action([this](Form& f) {
        EXPECT_EQ(window->grd->ColumnByField("SummaPlat")->caption(), "Оплата");
        EXPECT_EQ(window->grd->ColumnByField("SummaOpl")->caption(), "Оплачено ранее");
        f.setActiveControl(window->grd);
        f.pressKey('A', shift::Ctrl);
        window->BtnOk1->click();
    });
    EXPECT_EQ(window->showModal(), mr::Ok);
    EXPECT_EQ(parts(), (std::vector<double>{60, 40, 0}));
    EXPECT_DOUBLE_EQ(window->SummaAllocated, 100);
    rows->first();
    rows->next();
    EXPECT_DOUBLE_EQ((*rows)["SaldoDoc2"].asFloat(), 30);
}

// A typed part may not pass what is left of the payment nor the row's own
// document sum; Space marks the row paid as far as the payment reaches.
TEST_F(DocByPlatTest, ATypedPartIsRefusedAboveTheRestOfThePaymentAndAboveTheDocumentSum) {
    makeWindow({{1, 60, 0, 0}, {2, 70, 0, 0}}, 100);
    const struct Case {
        int row;
        std::string typed;
        std::string box;
        std::vector<double> parts;
    } cases[] = {
        {1, "70", "Сумма не может быть больше чем сумма по документу 60.00", {0, 0}},
        {1, "50", "", {50, 0}},
        {2, "60", "Сумма не может быть больше чем 50.00", {50, 0}},
        {2, "50", "", {50, 50}},
    };
    app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
        for (const Case& c : cases) {
            boxes.clear();
            typePart(f, c.row, c.typed);
            EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.typed;
            EXPECT_EQ(parts(), c.parts) << c.typed;
        }
        // Cleared, Space gives the second row all it owes.
        boxes.clear();
        window->itemDelOplClick();
        EXPECT_DOUBLE_EQ(window->SummaAllocated, 0);
        rows->setRecNo(2);
        f.pressKey(vk::Space);
        EXPECT_EQ(parts(), (std::vector<double>{0, 70}));
        window->BtnCancel1->click();
    });
    EXPECT_EQ(window->showModal(), mr::Cancel);
}

// The restriction codes: a row that may not change keeps its part when the
// window spreads, one whose part may not be removed keeps it when all parts
// are cleared, and the keys on them say why.
TEST_F(DocByPlatTest, RowsTheRulesCloseKeepTheirParts) {
    shop->DateActual = date(2024, 3, 10);
    makeWindow({{1, 50, 0, 10, 1, 1}, {2, 50, 0, 20, 0, 2}, {3, 100, 0, 0}}, 100);
    app().responder().whenShown("frmDocByPlat").action([this](Form& f) {
        f.setActiveControl(window->grd);
        f.pressKey('D', shift::Ctrl);
        EXPECT_EQ(parts(), (std::vector<double>{10, 20, 0}));
        EXPECT_DOUBLE_EQ(window->SummaAllocated, 30);
        f.pressKey('A', shift::Ctrl);
        EXPECT_EQ(parts(), (std::vector<double>{10, 50, 40}));
        boxes.clear();
        rows->setRecNo(1);
        f.pressKey(vk::Space);
        rows->setRecNo(2);
        f.pressKey(vk::Return);
        EXPECT_EQ(boxes, (std::vector<std::string>{
                             "Оба документа имеют дату ранее даты актуальности: 10.03.2024. Изменение запрещено",
                             "Платежный документ закрыт. Изменение запрещено"}));
        EXPECT_EQ(parts(), (std::vector<double>{10, 50, 40}));
        window->BtnOk1->click();
    });
    EXPECT_EQ(window->showModal(), mr::Ok);
}

// OK compares at the window's decimals: half a kopeck over is the payment.
TEST_F(DocByPlatTest, OkTakesATotalThatRoundsToThePayment) {
    const struct Case {
        double allocated;
        ModalResult result;
    } cases[] = {{100.004, mr::Ok}, {100.00, mr::Ok}, {100.02, mr::Cancel}};
    for (const Case& c : cases) {
        makeWindow({{1, 200, 0, 0}}, 100);
        boxes.clear();
        app().responder().whenShown("frmDocByPlat").action([&](Form&) {
            window->SummaAllocated = c.allocated;
            window->BtnOk1->click();
        }).result(mr::Cancel);
        EXPECT_EQ(window->showModal(), c.result) << c.allocated;
        EXPECT_EQ(boxes.size(), c.result == mr::Ok ? 0u : 1u) << c.allocated;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].rfind("Общая сумма платежей: ", 0), 0u) << boxes[0];
        }
    }
}

// Preview hands the report the row and the linked id (the other way round
// for advances); with per-user layouts each mode and kind keeps its own.
TEST_F(DocByPlatTest, PreviewNamesTheRowAndTheLinkedIdAndEachModeKeepsItsOwnLayout) {
    std::map<std::string, std::string> report;
    qx::report::ListReportPreview() = [&report](int Id, const std::map<std::string, std::string>& Vars,
                                               qx::db::DataSet*) {
        report = Vars;
        report["Id"] = std::to_string(Id);
        return true;
    };
    TqxDBGrid::UseGridSetting();  // the setting exists from here
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "Да", "Настраивать внешний вид реестров"));
    ASSERT_TRUE(TqxDBGrid::UseGridSetting());
    const struct Case {
        bool storno, prepayment;
        int kind;
        std::string layout, idDoc, idPlat;
    } cases[] = {
        {false, false, 2, "frmDocByPlat2", "77", "7"},
        {true, false, 1, "frmDocByPlat_Storno1", "77", "7"},
        {false, true, 1, "frmDocByPlat1", "7", "77"},
    };
    for (const Case& c : cases) {
        makeWindow({{7, 60, 0, 0}}, 60);
        window->IsStorno = c.storno;
        window->IsPrepayment = c.prepayment;
        window->TypeKontragent = c.kind;
        window->IdReport = 46;
        window->IdLinked = 77;
        report.clear();
        app().responder().whenShown("frmDocByPlat").action([&](Form&) {
            EXPECT_EQ(window->grd->GridOwnerName, c.layout);
            EXPECT_EQ(window->grd->ColumnByField("SrokOpl") != nullptr, !c.storno && !c.prepayment);
            EXPECT_EQ(window->grd->ColumnByField("SummaPlat")->caption(), c.storno ? "Сторно" : "Оплата");
            window->DBNavigator11BtnPreview();
            window->BtnCancel1->click();
        });
        window->showModal();
        EXPECT_EQ(report["Id"], "46");
        EXPECT_EQ(report["IdDoc"], c.idDoc);
        EXPECT_EQ(report["IdPlat"], c.idPlat);
        EXPECT_EQ(report["TypeKontragent"], std::to_string(c.kind));
    }
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "Нет", "Настраивать внешний вид реестров"));
    qx::report::ListReportPreview() = nullptr;
}

// With orders in use the part of an order passes on to the waybills shipped
// from it, oldest first, and follows every change; without, nothing does.
TEST_F(DocByPlatTest, AnOrdersPartPassesOnToItsTwoWaybills) {
    addMain(300, 1, 4, 40, 80, "01.03.2024", 1);
    addMain(301, 1, 4, 40, 30, "02.03.2024");
    addMain(302, 1, 4, 40, 50, "03.03.2024");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocInvoice, SummaByInvoice) "
         "VALUES (3010, 301, 100, 1, 30, 300, 30)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, IdDocInvoice, SummaByInvoice) "
         "VALUES (3020, 302, 100, 1, 50, 300, 50)");
    for (const bool useInvoice : {true, false}) {
        shop->UseInvoice = useInvoice;
        makeWindow({{300, 80, 0, 0}}, 100);
        local->execSql("CREATE TABLE W2 (IdDoc Integer, IdDoc2 Integer, SrokOpl Date, DateDoc Date, IdSpr1 Integer, "
                       "IdSpr2 Integer, NDoc Char(10), SummaPlat Numeric(19, 4), PRIMARY KEY (IdDoc, IdDoc2))");
        rows2 = std::make_unique<qx::db::LocalTable>(*local, "W2");
        rows2->open();
        window->dat2.setDataSet(rows2.get());
        window->IsInvoice = true;
        window->IdTypeOper = 4;
        window->IdAnalit = 40;
        using Pairs = std::vector<std::pair<int, double>>;
        auto second = [this] {
            std::vector<std::pair<int, double>> v;
            for (rows2->first(); !rows2->eof(); rows2->next())
                v.emplace_back(static_cast<int>((*rows2)["IdDoc2"].asInteger()), (*rows2)["SummaPlat"].asFloat());
            return v;
        };
        app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
            f.setActiveControl(window->grd);
            f.pressKey(vk::Space);
            const Pairs whole = useInvoice ? Pairs{{301, 30}, {302, 50}} : Pairs{};
            EXPECT_EQ(second(), whole);
            typePart(f, 1, "40");
            const Pairs part = useInvoice ? Pairs{{301, 30}, {302, 10}} : Pairs{};
            EXPECT_EQ(second(), part);
            window->BtnOk1->click();
        });
        EXPECT_EQ(window->showModal(), mr::Ok);
        window.reset();
        rows2.reset();
        rows.reset();
        local.reset();
    }
    shop->UseInvoice = false;
}

// A payment of an other counterparty: each open document that carries it
// is one row, with the first document it pays itself; both dates before the
// date of actuality close a row; the links are of kind 3 on the listed
// documents, and their paid sums follow.
TEST_F(DocByPlatTest, AKindThreePaymentListsEachOpenDocumentOnceAndLinksTheListedDocument) {
    const struct Case {
        TDateTime actual;
        int readOnly;
        double paid401, paid405;
    } cases[] = {{TDateTime(), 0, 70, 30}, {date(2024, 3, 10), 1, 0, 0}};
    // The display list: its own column, and one the table has already.
    shop->Service<TPlatByDocSettings>().PlatByDocFields3 = {{"NameSpr2", "Получатель"}, {"Prim", "Примечание"}};
    for (const Case& c : cases) {
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Main");
        shop->DateActual = c.actual;
        addMain(400, 1, 6, 60, 100, "06.03.2024");  // the payment: the counterparty on side 1
        addMain(401, 2, 6, 60, 70, "01.03.2024");
        exec("UPDATE Main SET NameSpr2 = 'Иванов И.', Prim = 'аванс' WHERE Id = 401");
        addMain(405, 2, 6, 60, 50, "02.03.2024");
        for (int paid : {402, 403, 404}) {
            addMain(paid, 2, 4, 40, 10, "01.02.2024");
            exec("INSERT INTO PlatByDoc (Id, IdDoc, IdPlat, Summa, TypeKontragent, IsInvoice) "
                 "VALUES (:Id, :D, 401, 10, 1, 0)",
                 {{"Id", paid * 10}, {"D", paid}});
        }
        app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            qx::db::DataSet& d = *w.dat.dataSet();
            EXPECT_EQ(d.recordCount(), 2);
            EXPECT_EQ(w.TypeKontragent, 3);
            EXPECT_EQ(w.IdReport, 45);
            EXPECT_EQ(w.caption(), "Контрагент 1. Документ оплаты 400 от 06.03.2024 на сумму 100.00");
            d.first();
            EXPECT_EQ(d["m1_Id"].asInteger(), 401);
            EXPECT_EQ(d["m2_Id"].asInteger(), 402);
            EXPECT_EQ(d["IsReadOnly"].asInteger(), c.readOnly);
            EXPECT_EQ(Trim(d["NameSpr2"].asString()), "Иванов И.");
            EXPECT_EQ(Trim(d["Prim"].asString()), "аванс");
            EXPECT_EQ(w.grd->ColumnByField("NameSpr2")->caption(), "Получатель");
            f.setActiveControl(w.grd);
            f.pressKey('A', shift::Ctrl);
            w.BtnOk1->click();
        });
        // Confirmed either way; a closed row is simply not written.
        EXPECT_TRUE(pay().AllocatePayment(400, false)) << pay().LastError;
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = 400 AND IdDoc = 401 AND TypeKontragent = 3"),
                  c.paid401);
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = 400 AND IdDoc = 405 AND TypeKontragent = 3"),
                  c.paid405);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 401"), c.paid401);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 405"), c.paid405);
        // Kind-3 links count in neither allocated sum of the payment.
        EXPECT_EQ(num("SELECT SummaToOpl1 + SummaToOpl2 FROM Main WHERE Id = 400"), 0);
    }
    // A second allocation shows what was linked before and replaces it.
    shop->DateActual = TDateTime();
    exec("DELETE FROM PlatByDoc WHERE TypeKontragent = 3");
    exec("UPDATE Main SET SummaOpl = 0 WHERE Id IN (401, 405)");
    app().responder().whenShown("frmDocByPlat").action([](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        f.setActiveControl(w.grd);
        f.pressKey('A', shift::Ctrl);
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().AllocatePayment(400, false));
    app().responder().whenShown("frmDocByPlat").action([](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        EXPECT_DOUBLE_EQ(w.SummaAllocated, 100);
        f.setActiveControl(w.grd);
        f.pressKey('D', shift::Ctrl);
        w.dat.dataSet()->first();
        f.pressKey(vk::Space);
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().AllocatePayment(400, false));
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 400"), 1);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 401"), 70);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 405"), 0);
    // Silent (after a save): the window comes up with the payment spread already.
    app().responder().whenShown("frmDocByPlat").action([](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        EXPECT_DOUBLE_EQ(w.SummaAllocated, 100);
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().AllocatePayment(400, false, true));
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 405"), 30);
    exec("DELETE FROM PlatByDoc WHERE IdDoc = 405");
    exec("UPDATE Main SET SummaOpl = 0 WHERE Id = 405");
    // "Разнести оплату" of the register shows the same window; Esc changes nothing.
    TfrmReestr* reestr = open(1, {1, 8});
    ASSERT_NE(reestr, nullptr);
    ASSERT_TRUE(reestr->QueryReestr.locate("Id", qx::db::Value(400)));
    bool shown = false;
    app().responder().whenShown("frmDocByPlat").action([&shown](Form& f) {
        shown = dynamic_cast<TfrmDocByPlat&>(f).TypeKontragent == 3;
        dynamic_cast<TfrmDocByPlat&>(f).BtnCancel1->click();
    });
    reestr->Commands->Items["itemDocByPlat"]->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 400"), 1);
    // The working tables are gone.
    EXPECT_TRUE(qx::db::LocalDatabase(tmp.path()).tableNames().empty());
}

// "Разнести предоплату" on a buyer's document lists the buyer's payments
// that have something left; the parts become links, a part set to 0 takes
// its link back, and an order takes links without raising what the
// payments allocated.
TEST_F(DocByPlatTest, TheAdvancesOfTheBuyerAreTakenForTheDocumentFromTheRegister) {
    exec("DELETE FROM Main");
    addMain(500, 1, 4, 40, 100, "05.03.2024");   // the sale: the buyer on side 1
    addMain(501, 2, 4, 40, 60, "01.03.2024");    // the buyer's payments into the bank
    addMain(502, 2, 4, 40, 70, "02.03.2024");
    addMain(510, 1, 4, 40, 50, "06.03.2024", 1);  // an order of the buyer
    TfrmReestr* reestr = open(1, {1, 8});
    ASSERT_NE(reestr, nullptr);
    auto run = [&](int Id, const std::function<void(TfrmDocByPlat&)>& Keys) {
        ASSERT_TRUE(reestr->QueryReestr.locate("Id", qx::db::Value(Id)));
        app().responder().whenShown("frmDocByPlat").action([Keys](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            f.setActiveControl(w.grd);
            Keys(w);
            w.BtnOk1->click();
        });
        reestr->Commands->Items["itemAvans"]->click();
    };
    run(500, [](TfrmDocByPlat& w) {
        EXPECT_TRUE(w.IsPrepayment);
        EXPECT_EQ(w.grd->ColumnByField("SummaOpl")->caption(), "Разнесено ранее");
        EXPECT_EQ(w.dat.dataSet()->recordCount(), 2);
        w.pressKey('A', shift::Ctrl);
    });
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 500"), 100);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 501"), 60);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 502"), 40);
    // The second advance set to 0: its link goes, the sums follow.
    run(500, [this](TfrmDocByPlat& w) {
        EXPECT_DOUBLE_EQ(w.SummaAllocated, 100);
        w.dat.dataSet()->setRecNo(2);
        app().responder().whenShown("PopupForm").action([&w](Form& p) {
            w.nf->Edit->setText("");
            p.typeText("0");
            p.pressKey(vk::Return);
        });
        w.pressKey(vk::Return);
    });
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 500"), 1);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 500"), 60);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 502"), 0);
    // The order: a prepayment link, the payment's allocated sum unchanged.
    run(510, [](TfrmDocByPlat& w) {
        EXPECT_EQ(w.dat.dataSet()->recordCount(), 1);
        w.pressKey('A', shift::Ctrl);
    });
    EXPECT_EQ(num("SELECT IsInvoice FROM PlatByDoc WHERE IdDoc = 510 AND IdPlat = 502"), 1);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdDoc = 510 AND IdPlat = 502"), 50);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 510"), 50);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 502"), 0);
    EXPECT_TRUE(qx::db::LocalDatabase(tmp.path()).tableNames().empty());
}

// A document in a currency takes the advances' currency parts; each link
// carries its base sum by the document's rate.
TEST_F(DocByPlatTest, ADocumentInACurrencyTakesTheCurrencyPartsOfTheAdvances) {
    exec("DELETE FROM Main");
    exec("UPDATE OR INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (7, 'USD', 'Доллар', 0, 'S*CURS', 'S/CURS', 2, 2) MATCHING (Id)");
    addMain(530, 1, 4, 40, 100, "05.03.2024");
    addMain(531, 2, 4, 40, 60, "01.03.2024");
    addMain(532, 2, 4, 40, 80, "02.03.2024");
    exec("UPDATE Main SET IdCurrency = 7, SummaV = 10, CursV = 10 WHERE Id = 530");
    exec("UPDATE Main SET IdCurrency = 7, SummaV = 6, CursV = 10 WHERE Id = 531");
    exec("UPDATE Main SET IdCurrency = 7, SummaV = 8, CursV = 10 WHERE Id = 532");
    app().responder().whenShown("frmDocByPlat").action([](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        EXPECT_DOUBLE_EQ(w.SummaToAllocate, 10);
        f.setActiveControl(w.grd);
        f.pressKey('A', shift::Ctrl);
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().AllocateAdvance(530)) << pay().LastError;
    const struct Case {
        int plat;
        double summa, summaV;
    } cases[] = {{531, 60, 6}, {532, 40, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdDoc = 530 AND IdPlat = :P", {{"P", c.plat}}), c.summa);
        EXPECT_DOUBLE_EQ(num("SELECT SummaV FROM PlatByDoc WHERE IdDoc = 530 AND IdPlat = :P", {{"P", c.plat}}),
                         c.summaV);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = :P", {{"P", c.plat}}), c.summa);
    }
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 530"), 100);
    EXPECT_DOUBLE_EQ(num("SELECT SummaOplV FROM Main WHERE Id = 530"), 10);
}

// The links of one allocation are written together: a link the database
// refuses takes back the removals and the links before it.
TEST_F(DocByPlatTest, ARefusedLinkLeavesTheLinksAndSumsAsTheyWere) {
    exec("DELETE FROM Main");
    addMain(520, 1, 4, 40, 100, "05.03.2024");
    addMain(521, 2, 4, 40, 30, "01.03.2024");
    addMain(522, 2, 4, 40, 30, "02.03.2024");
    addMain(523, 2, 4, 40, 30, "03.03.2024");
    auto allocate = [this](const std::function<void(TfrmDocByPlat&)>& Keys) {
        app().responder().whenShown("frmDocByPlat").action([Keys](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            f.setActiveControl(w.grd);
            Keys(w);
            w.BtnOk1->click();
        });
        return pay().AllocateAdvance(520);
    };
    // 521 alone first.
    ASSERT_TRUE(allocate([](TfrmDocByPlat& w) { w.pressKey(vk::Space); })) << pay().LastError;
    ASSERT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 520"), 30);
    // Now 521 cleared and 522, 523 taken: the second new link fails.
    exec("CREATE TRIGGER DocByPlatTest_Second FOR PlatByDoc BEFORE INSERT AS BEGIN "
         "IF (NEW.IdPlat = 523) THEN EXCEPTION DocByPlatTestFail; END");
    boxes.clear();
    EXPECT_FALSE(allocate([](TfrmDocByPlat& w) {
        w.pressKey('D', shift::Ctrl);
        w.dat.dataSet()->setRecNo(2);
        w.pressKey(vk::Space);
        w.dat.dataSet()->setRecNo(3);
        w.pressKey(vk::Space);
    }));
    exec("DROP TRIGGER DocByPlatTest_Second");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Ошибка при процедуре разноски платежей. Текст ошибки: ", 0), 0u) << boxes[0];
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 520 AND IdPlat = 521"), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc"), 1);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 520"), 30);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 521"), 30);
    EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 522"), 0);
}

// A storno of the buyer's payment: what it reverses within the payment's
// unallocated rest is only recorded; beyond it the excess is taken back from
// the payment's documents by negative links in proportion to what each
// holds, lowering their paid sums. Un-posting the storno puts every sum back.
TEST_F(DocByPlatTest, AStornoBeyondTheFreeRestTakesTheExcessBackFromTheDocumentsInProportion) {
    exec("DELETE FROM Main");
    exec("DELETE FROM StornoByPlat");
    addMain(540, 1, 4, 40, 100, "02.03.2024");  // sales to the buyer
    addMain(541, 1, 4, 40, 50, "03.03.2024");
    addMain(542, 2, 4, 40, 200, "01.03.2024");  // the buyer's payment
    answerSpread();
    ASSERT_TRUE(pay().AllocatePayment(542, false)) << pay().LastError;
    ASSERT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 542"), 150);
    // Storno documents: the buyer on side 1, a positive sum.
    addMain(543, 1, 4, 40, 30, "10.03.2024");
    addMain(544, 1, 4, 40, 80, "11.03.2024");
    addMain(545, 2, 4, 40, 70, "12.03.2024");  // a payment after the storno: not offered
    auto storno = [this](int Id, double Expected) {
        app().responder().whenShown("frmDocByPlat").action([Expected](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            EXPECT_TRUE(w.IsStorno);
            EXPECT_EQ(w.grd->ColumnByField("SummaPlat")->caption(), "Сторно");
            EXPECT_EQ(w.dat.dataSet()->recordCount(), 1);
            EXPECT_DOUBLE_EQ(w.SummaToAllocate, Expected);
            f.setActiveControl(w.grd);
            f.pressKey(vk::Space);
            w.BtnOk1->click();
        });
        return pay().StornoPayment(Id);
    };
    ASSERT_TRUE(storno(543, 30)) << pay().LastError;
    EXPECT_EQ(num("SELECT Summa FROM StornoByPlat WHERE IdPlatStorno = 543 AND IdPlat = 542"), 30);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 543"), 0);
    EXPECT_EQ(num("SELECT SummaToStorno2 FROM Main WHERE Id = 542"), 30);
    // 80 more: 20 were free, 60 come back from the sales as 40 and 20.
    ASSERT_TRUE(storno(544, 80)) << pay().LastError;
    EXPECT_EQ(num("SELECT SummaToStorno2 FROM Main WHERE Id = 542"), 110);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 544 AND IdDoc = 540 AND IdPlatForStorno = 542"), -40);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 544 AND IdDoc = 541 AND IdPlatForStorno = 542"), -20);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 540"), 60);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 541"), 30);
    // Opening the storno again shows what it recorded; confirming replaces it.
    app().responder().whenShown("frmDocByPlat").action([](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        EXPECT_DOUBLE_EQ(w.SummaAllocated, 80);
        EXPECT_DOUBLE_EQ((*w.dat.dataSet())["WasSumma"].asFloat(), 80);
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().StornoPayment(544));
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 544"), 2);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 540"), 60);
    EXPECT_EQ(num("SELECT SummaToStorno2 FROM Main WHERE Id = 542"), 110);
    // Un-posting the storno payment restores every sum.
    Moves move;
    shop->ReadMoves(1, move);
    std::string error;
    doc().ChangeStatus(544, 0, move, "", error, true);
    ASSERT_EQ(error, "");
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 544"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM StornoByPlat WHERE IdPlatStorno = 544"), 0);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 540"), 100);
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 541"), 50);
    EXPECT_EQ(num("SELECT SummaToStorno2 FROM Main WHERE Id = 542"), 30);
    // A storno of 0 reverses nothing.
    exec("UPDATE Main SET Summa = 0 WHERE Id = 543");
    boxes.clear();
    EXPECT_FALSE(pay().StornoPayment(543));
    EXPECT_EQ(boxes, std::vector<std::string>{"Документ не является сторнирующим"});
    EXPECT_TRUE(qx::db::LocalDatabase(tmp.path()).tableNames().empty());
}

// One storno reversing two payments of one sale: un-posting the first
// payment takes away only the storno link that reverses it.
TEST_F(DocByPlatTest, UndoingTheStornoOfOnePaymentKeepsTheLinksReversingTheOther) {
    exec("DELETE FROM Main");
    exec("DELETE FROM StornoByPlat");
    addMain(550, 1, 4, 40, 200, "03.03.2024");
    addMain(551, 2, 4, 40, 100, "01.03.2024");
    addMain(552, 2, 4, 40, 100, "02.03.2024");
    answerSpread();
    ASSERT_TRUE(pay().AllocatePayment(551, false));
    answerSpread();
    ASSERT_TRUE(pay().AllocatePayment(552, false));
    addMain(553, 1, 4, 40, 100, "10.03.2024");
    app().responder().whenShown("frmDocByPlat").action([this](Form& f) {
        auto& w = dynamic_cast<TfrmDocByPlat&>(f);
        ASSERT_EQ(w.dat.dataSet()->recordCount(), 2);
        f.setActiveControl(w.grd);
        for (int row : {1, 2}) {
            w.dat.dataSet()->setRecNo(row);
            app().responder().whenShown("PopupForm").action([&w](Form& p) {
                w.nf->Edit->setText("");
                p.typeText("50");
                p.pressKey(vk::Return);
            });
            w.pressKey(vk::Return);
        }
        w.BtnOk1->click();
    });
    ASSERT_TRUE(pay().StornoPayment(553)) << pay().LastError;
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 550"), 100);
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 553"), 2);
    std::vector<std::string> lines;
    pay().GetStornoDocList(551, 0, lines);
    EXPECT_EQ(lines, std::vector<std::string>{"Док-т № 553 от 10.03.2024 на сумму 100.00 (Сумма сторно = 50.00)"});
    Moves move;
    shop->ReadMoves(1, move);
    std::string error;
    doc().ChangeStatus(551, 0, move, "", error, true);
    ASSERT_EQ(error, "");
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 553 AND IdPlatForStorno = 551"), 0);
    EXPECT_EQ(num("SELECT Summa FROM PlatByDoc WHERE IdPlat = 553 AND IdPlatForStorno = 552"), -50);
    EXPECT_EQ(num("SELECT COUNT(*) FROM StornoByPlat WHERE IdPlat = 551"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM StornoByPlat WHERE IdPlat = 552"), 1);
    EXPECT_EQ(num("SELECT SummaToStorno2 FROM Main WHERE Id = 551"), 0);
    // The second payment's 100 less the 50 reversed of it.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 550"), 50);
}



// Two storno documents confirmed at once never reverse a payment by more
// than its sum: the later one meets what the first recorded and is refused.
TEST_F(DocByPlatTest, TwoStornoDocumentsNeverReverseAPaymentBeyondItsSum) {
    for (Meeting meeting : {Meeting::AtOnce, Meeting::OneAfterTheOther, Meeting::StoppedHalfWay}) {
        SCOPED_TRACE(meetingName(meeting));
        exec("DELETE FROM Main");
        exec("DELETE FROM StornoByPlat");
        exec("DELETE FROM PlatByDoc");
        addMain(560, 1, 4, 40, 100, "02.03.2024");  // a sale
        addMain(562, 2, 4, 40, 100, "01.03.2024");  // the buyer's payment, spread over it
        answerSpread();
        ASSERT_TRUE(pay().AllocatePayment(562, false)) << pay().LastError;
        addMain(563, 1, 4, 40, 100, "10.03.2024");  // two storno documents of it
        addMain(564, 1, 4, 40, 100, "11.03.2024");
        SecondWorkstation second(*conn);
        second.shop.TempDir = shop->TempDir;
        TShopPlatByDoc& theirs = second.shop.Service<TShopPlatByDoc>();
        bool theirsOk = false;
        auto reverseAll = [](Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            f.setActiveControl(w.grd);
            f.pressKey(vk::Space);
            w.BtnOk1->click();
        };
        auto theirsRun = [&] {
            app().responder().whenShown("frmDocByPlat").action(reverseAll);
            theirsOk = theirs.StornoPayment(564);
        };
        if (meeting == Meeting::OneAfterTheOther) theirsRun();
        if (meeting == Meeting::StoppedHalfWay) {
            theirs.StepProbe = [](std::string_view) { throw std::runtime_error("the workstation is gone"); };
            theirsRun();
            EXPECT_FALSE(theirsOk);
        }
        if (meeting != Meeting::OneAfterTheOther)
            app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
                if (meeting == Meeting::AtOnce) theirsRun();
                reverseAll(f);
            });
        boxes.clear();
        const bool mine = pay().StornoPayment(563);
        if (meeting == Meeting::AtOnce) {
            EXPECT_TRUE(theirsOk);
            EXPECT_FALSE(mine);
            EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка при процедуре разноски платежей. Текст ошибки: "
                                                      "Платеж № 562 от 01.03.2024 сторнирован на другой рабочей станции"});
        } else if (meeting == Meeting::OneAfterTheOther) {
            // Nothing is left to reverse.
            EXPECT_TRUE(theirsOk);
            EXPECT_FALSE(mine);
            EXPECT_EQ(boxes, std::vector<std::string>{"<Покупатели>: Не найдено документов для сторнирования"});
        } else {
            EXPECT_TRUE(mine) << (boxes.empty() ? "" : boxes[0]);
        }
        EXPECT_EQ(num("SELECT SUM(Summa) FROM StornoByPlat WHERE IdPlat = 562"), 100);
        EXPECT_EQ(num("SELECT SummaToStorno2 FROM Main WHERE Id = 562"), 100);
        EXPECT_EQ(num("SELECT COUNT(DISTINCT IdPlatStorno) FROM StornoByPlat"), 1);
        // The sale gave back what the one storno took, once.
        EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdDoc = 560"), 0);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 560"), 0);
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
}

// The advances taken for a document in its window are refused when another
// workstation spent the advance, or paid the document, while the window was
// open; what was done first stays.
TEST_F(DocByPlatTest, AdvancesTakenWhileAnotherWorkstationSpentThemAreRefused) {
    const struct {
        const char* name;
        int theirDocument;  // the document the other workstation pays with the advance
        const char* refusal;
    } cases[] = {{"the advance spent", 571, "Платеж разнесен на другой рабочей станции (№ 572 от 01.03.2024)"},
                 {"the document paid", 570, "Документ оплачен на другой рабочей станции"}};
    for (const auto& c : cases)
        for (Meeting meeting : {Meeting::AtOnce, Meeting::OneAfterTheOther, Meeting::StoppedHalfWay}) {
            SCOPED_TRACE(std::string(c.name) + ", " + meetingName(meeting));
            exec("DELETE FROM Main");
            exec("DELETE FROM PlatByDoc");
            addMain(570, 1, 4, 40, 100, "05.03.2024");  // the sale
            addMain(571, 1, 4, 40, 100, "04.03.2024");  // another sale
            addMain(572, 2, 4, 40, 100, "01.03.2024");  // the buyer's advances
            addMain(573, 2, 4, 40, 100, "02.03.2024");
            SecondWorkstation second(*conn);
            second.shop.TempDir = shop->TempDir;
            TShopPlatByDoc& theirs = second.shop.Service<TShopPlatByDoc>();
            bool theirsOk = false;
            // The other workstation takes the first advance (572) for its document.
            auto theirsRun = [&] {
                app().responder().whenShown("frmDocByPlat").action([](Form& f) {
                    auto& w = dynamic_cast<TfrmDocByPlat&>(f);
                    f.setActiveControl(w.grd);
                    f.pressKey(vk::Space);
                    w.BtnOk1->click();
                });
                theirsOk = theirs.AllocateAdvance(c.theirDocument);
            };
            if (meeting == Meeting::OneAfterTheOther) theirsRun();
            if (meeting == Meeting::StoppedHalfWay) {
                theirs.StepProbe = [](std::string_view) { throw std::runtime_error("the workstation is gone"); };
                theirsRun();
                EXPECT_FALSE(theirsOk);
            }
            // This one takes the first advance its window lists.
            app().responder().whenShown("frmDocByPlat").action([&](Form& f) {
                if (meeting == Meeting::AtOnce) theirsRun();
                auto& w = dynamic_cast<TfrmDocByPlat&>(f);
                f.setActiveControl(w.grd);
                f.pressKey(vk::Space);
                w.BtnOk1->click();
            });
            boxes.clear();
            const bool mine = pay().AllocateAdvance(570);
            const bool paidTwice = meeting == Meeting::OneAfterTheOther && c.theirDocument == 570;
            if (meeting == Meeting::AtOnce) {
                EXPECT_TRUE(theirsOk);
                EXPECT_FALSE(mine);
                EXPECT_EQ(boxes, std::vector<std::string>{std::string("Ошибка при процедуре разноски платежей. "
                                                                      "Текст ошибки: ") +
                                                          c.refusal});
                EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc"), 100);
            } else if (paidTwice) {
                // The document was paid before the window opened: its link
                // comes back as its part and is kept.
                EXPECT_TRUE(mine);
                EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc"), 100);
            } else {
                EXPECT_TRUE(mine) << (boxes.empty() ? "" : boxes[0]);
                EXPECT_EQ(num("SELECT SUM(Summa) FROM PlatByDoc"), meeting == Meeting::OneAfterTheOther ? 200 : 100);
            }
            for (int id : {570, 571}) {
                EXPECT_LE(num("SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", id}}), 100) << id;
                EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", id}}),
                          num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdDoc = :Id", {{"Id", id}}))
                    << id;
            }
            for (int id : {572, 573}) {
                EXPECT_LE(num("SELECT SummaToOpl2 FROM Main WHERE Id = :Id", {{"Id", id}}), 100) << id;
                EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = :Id", {{"Id", id}}),
                          num("SELECT SUM(Summa) FROM PlatByDoc WHERE IdPlat = :Id", {{"Id", id}}))
                    << id;
            }
            EXPECT_FALSE(conn->IsGlobalTransaction);
        }
}

} // namespace
