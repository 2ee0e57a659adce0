// Scripts acting on the document open on screen: the document form shown
// headless takes an option, a discount and a refresh; the goods-selection
// card over it takes the discount on its rows; with no document open every
// request says so and answers False.

#include "documents/OpenDocRequests.h"

#include "DocumentsFixture.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "documents/DocFormLinks.h"
#include "documents/csShopFunctions.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/value/FieldText.h"
#include "support/TempDir.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Drives the scripting requests against real forms shown headless: script text is compiled and run
// while OpenDoc keeps the document form on screen, and the outcome is read from the form, the card
// or the database. The suite setup inserts the reference data once, SetUp and TearDown swap the
// global shop, local database and script registrations around each test, and draft() adds the
// document to open. Actions given to the responder must be registered before OpenDoc, because they
// run inside that call and copy results into locals that are checked after it returns.
class OpenDocRequestsTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, "
            "0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, 'B2', 'Щетка', 0)",
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1) VALUES (100, 1, 10, 40)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, CenaPrice1) VALUES (101, 1, 20, 70)",
            // Sales with a discount off the first price-list column.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
            "TypeCena1, NPriceCena1, CenaRound) VALUES (5, 'Отпуск по прайсу', '-', 0, 1, 7, 1, 1, 1, 3, 1, 2)",
        };
        // The statements run in the listed order and stop at the first failure: the ALTER TABLE
        // has to come before the inserts that fill CenaPrice1.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // MainShop is a global, so the former value is kept here and put back in TearDown.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->NPrice = 1;
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // The key 7 matches the IdRights that the suite setup gives to kind 5, the kind of each
        // draft.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        exec("DELETE FROM EditedRecord");
        // Numbers drawn from the generator stay above the row ids draft() assigns by hand, such as
        // 201 or 222.
        exec("SET GENERATOR DOC TO 5000");
        RegisterOpenDocRequests();
        RegisterShopScriptFunctionsOfDocuments();
        // The reset follows the registrations here, and follows the unregistration in TearDown;
        // keep that order in both.
        qx::script::resetGlobalUnit();
    }
    void TearDown() override {
        qx::script::unregisterModuleClass("TcsShopFunctions");
        qx::script::resetGlobalUnit();
        // The registered actions capture locals of the test body by reference, and those are
        // already gone here, so no action may stay behind.
        app().responder().clear();
        // The form is freed while DBTEMP is still registered and its database alive.
        FreeSharedDocForm();
        // Unregistered before the reset below, so that the name never leads to a destroyed
        // database.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft sale of goods rows (item, quantity, price).
    void draft(int IdDoc, std::vector<std::array<double, 3>> Rows) {
        // The header starts with zero sum and row count, whatever rows follow; the totals a test
        // compares come from the open form.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, 5, 0, 0, 0)",
             {{"Id", qx::db::Value(IdDoc)}});
        int n = 0;
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :K, :C, :S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])}});
    }
    // Rows as "code:kol:cena" in the table's order.
    static std::string rows(TfrmDoc& f) {
        // Walks the form's own table and leaves the cursor on the first row, not where it stood
        // before. A price of 36.00 comes out as "36", so expected strings carry no trailing zeros.
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string s;
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + Trim(t["Code"].asString()) + ":" + qx::db::formatNumber("0.##", t["kol"].asFloat()) +
                 ":" + qx::db::formatNumber("0.##", t["cena"].asFloat());
        t.first();
        return s;
    }
    // Runs the statements; R comes back.
    static Variant run(const std::string& Statements) {
        qx::script::Script s;
        s.setText("begin " + Statements + " end.");
        // R is set empty before compiling, so statements can assign it without declaring it, and
        // those that don't leave it empty.
        s.setVariable("R", Variant());
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(s.compile()) << Statements << ": " << s.errorMessage();
        s.execute();
        return s.variable("R");
    }

    TShop* previousShop = nullptr;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(OpenDocRequestsTest, WithNoDocumentOpenEachRequestSaysSoAndAnswersFalse) {
    ASSERT_EQ(CurrentOpenDocForm(), nullptr);
    // The name expected in the message is listed apart from the call because they can differ:
    // UnionRowInCurrentOpenDoc reports UNIONDOCROWBEFORESAVE.
    const struct {
        const char* statements;
        const char* name;
    } cases[] = {
        {"SetFlagInCurrentOpenDoc('IsNP', 1);", "SETFLAGINCURRENTOPENDOC"},
        {"R := RecalcNalogInCurrentOpenDoc;", "RECALCNALOGINCURRENTOPENDOC"},
        {"R := SetSkidkaNoteInCurrentOpenDoc('Акция');", "SETSKIDKANOTEINCURRENTOPENDOC"},
        {"R := RefreshCurrentOpenDoc;", "REFRESHCURRENTOPENDOC"},
        {"UnionRowInCurrentOpenDoc;", "UNIONDOCROWBEFORESAVE"},
        {"R := CalcDiscountInCurrentOpenDoc(10);", "CALCDISCOUNTINCURRENTOPENDOC"},
        {"R := CalcDiscountBySummaInCurrentOpenDoc(10);", "CALCDISCOUNTBYSUMMAINCURRENTOPENDOC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        // Cleared for each case, so the count of one below belongs to this request alone.
        boxes.clear();
        const Variant r = run(c.statements);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::string("Ошибка при вызове функции <") + c.name + ">: Открытый документ не найден");
        // The two calls without "R :=" leave R empty, so there is no answer to compare for them.
        if (!r.isEmpty()) {
            EXPECT_FALSE(r.toBool());
        }
    }
}

// The form shown for editing takes an option, a discount per cent (off the
// kind's price column) and a discount sum, and reads its rows again.
TEST_F(OpenDocRequestsTest, TheOpenFormTakesOptionsDiscountsAndARefresh) {
    draft(20, {{100, 1, 40}, {101, 2, 70}});
    std::string option, afterPercent, afterSum;
    Currency totalAfterPercent, totalAfterSum;
    bool percent = false, sum = false, refreshed = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        run("SetFlagInCurrentOpenDoc('IsKolEditedByRow', '0');");
        // The script passes the option name in mixed case; the form keeps it under the upper-case
        // key.
        option = f.FormOptions["ISKOLEDITEDBYROW"];
        percent = run("R := CalcDiscountInCurrentOpenDoc(10);").toBool();
        afterPercent = rows(f);
        totalAfterPercent = f.State.Totals.Summa;
        sum = run("R := CalcDiscountBySummaInCurrentOpenDoc(20);").toBool();
        afterSum = rows(f);
        totalAfterSum = f.State.Totals.Summa;
        refreshed = run("R := RefreshCurrentOpenDoc;").toBool();
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 20, false);
    // (The suite's price list asks once about its missing column.)
    for (const std::string& box : boxes)
        if (box.find("колонка прайса") == std::string::npos) ADD_FAILURE() << box;
    EXPECT_EQ(option, "0");
    EXPECT_TRUE(percent);
    // Ten per cent off the price column: 40 becomes 36 and 70 becomes 63. The total below counts
    // the second row twice for its quantity, 36 + 126 = 162.
    EXPECT_EQ(afterPercent, "A1:1:36 B2:2:63");
    EXPECT_EQ(totalAfterPercent, Currency(36 + 126));
    // The list total is 180; the rows sum to 20 less.
    EXPECT_TRUE(sum);
    // The sum discount replaces the earlier per cent instead of adding to it: 180 - 20 = 160,
    // where 162 - 20 would give 142.
    EXPECT_EQ(totalAfterSum, Currency(160)) << afterSum;
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(CurrentOpenDocForm(), nullptr);
}

// A document only viewed keeps its prices; the refusal is told.
TEST_F(OpenDocRequestsTest, ADocumentOnlyViewedRefusesTheDiscount) {
    draft(21, {{100, 1, 40}});
    // Starts as true, so a False at the end proves that the request ran and answered.
    bool done = true;
    app().responder().whenShown("frmDoc").action([&](Form&) {
        done = run("R := CalcDiscountInCurrentOpenDoc(10);").toBool();
    }).result(mr::Cancel);
    OpenDoc(*shop, 21, true);
    EXPECT_FALSE(done);
    // Read from the database rather than the form: the stored price is still 40.
    EXPECT_DOUBLE_EQ(value("SELECT Cena FROM Doc WHERE IdDoc = 21").asDouble(), 40);
    // Stops the test here if nothing was told, as back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Накладная открыта только для чтения");
}

// The goods-selection card over the form: the discount reaches the rows it
// shows, its totals and its note; the form has them when the card closes.
TEST_F(OpenDocRequestsTest, TheCardOverTheFormTakesTheDiscountOnItsRows) {
    draft(22, {{100, 1, 40}, {101, 2, 70}});
    Currency cardTotal;
    std::string note, formRows;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Registered from inside the form's action, before the click below that shows the card.
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            EXPECT_TRUE(run("R := CalcDiscountInCurrentOpenDoc(50);").toBool());
            cardTotal = card.Totals.TotalSumma;
            EXPECT_TRUE(run("R := SetSkidkaNoteInCurrentOpenDoc('Половина цены');").toBool());
            note = card.lblSkidkaSpr->caption();
            card.pressKey(vk::Escape);
        });
        // The call returns only after Escape has closed the card, so the rows read next are those
        // the form holds afterwards.
        EXPECT_TRUE(f.itemLargeKartClick(false));
        formRows = rows(f);
        f.EmptyDoc();
    }).result(mr::Cancel);
    OpenDoc(*shop, 22, false);
    // Half of 40 for one piece is 20, and half of 70 for two pieces is 70, so the card shows 90.
    EXPECT_EQ(cardTotal, Currency(20 + 70));
    EXPECT_EQ(note, "Половина цены");
    EXPECT_EQ(formRows, "A1:1:20 B2:2:35");
    // TearDown frees the shared document form but not the card, so the test that opened it does so
    // itself.
    FreeSharedLargeKart();
}

} // namespace
