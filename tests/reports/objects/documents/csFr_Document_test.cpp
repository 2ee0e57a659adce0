#include "reports/objects/csFr_Document.h"

#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "core/report/Report.h"
#include "core/report/ReportDialog.h"
#include "core/script/Registry.h"
#include "documents/csDocument.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <memory>
#include <string>

using namespace qx::report;

namespace {

const char* const kFrDocRights = "7=,1,2,3,4,5,6,14,\r\n";

class FrDocumentTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (3, 'POST', 'Поставщики', 0, 2)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 2, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (100, '1', 'Мыло', 20, 0)",
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (101, '2', 'Щетка', 10, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, CalcNDS) "
            "VALUES (2, 'Приход', '+', 0, 1, 7, 1, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // What the program does at its start for the report objects' module.
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        qx::script::resetGlobalUnit();
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        qx::ui::app().reset();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText(kFrDocRights);
        frVariables().Remove("ErrorMessage");
    }
    void TearDown() override {
        report.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        qx::ui::app().reset();
        TradeCoreFixture::TearDown();
    }

    // A report whose hidden dialog page runs `code` with the object Doc1 on it.
    TfrReport& reportRunning(const std::string& code) {
        report = std::make_unique<TfrReport>();
        TfrPage& page = report->AddPage();
        page.Type = PageType::Dialog;
        page.Visible = false;
        auto made = ObjectRegistry::Instance().Create("TcsFr_Document");
        EXPECT_NE(made, nullptr);
        made->Name = "Doc1";
        doc = static_cast<qx::reports::TcsFr_Document*>(page.Add(std::move(made)));
        page.Script = {code};
        return *report;
    }
    TcsDocument& document() { return *doc->Document(); }
    static int status(int id) {
        return static_cast<int>(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", id}}).asInt64());
    }
    // A saved draft receipt of two rows, made by the object from report code.
    static std::string receiptCode(const char* number) {
        return std::string("if Doc1.NewMovesDocument(2) then begin\n"
                           "  Doc1.Note := 'Отчет';\n"
                           "  Doc1.SetHeaderValue('CodeSpr1', '10');\n"
                           "  Doc1.SetHeaderValue('IdType2', 3);\n"
                           "  Doc1.SetHeaderValue('IdSpr2', 30);\n"
                           "  Doc1.SetHeaderValue('NDoc', '") +
               number +
               "');\n"
               "  Doc1.NewDocRow;\n"
               "  Doc1.SetCurrentRowValue('Code', '1');\n"
               "  Doc1.SetCurrentRowValue('Kol', 2);\n"
               "  Doc1.SetCurrentRowValue('Cena', 10);\n"
               "  Doc1.SaveCurrentRow;\n"
               "  Doc1.NewDocRow;\n"
               "  Doc1.SetCurrentRowValue('Code', '2');\n"
               "  Doc1.SetCurrentRowValue('Kol', 1);\n"
               "  Doc1.SetCurrentRowValue('Cena', 8);\n"
               "  Doc1.SaveCurrentRow;\n"
               "  Doc1.SaveDocument;\n"
               "end;\n";
    }

    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TfrReport> report;
    qx::reports::TcsFr_Document* doc = nullptr;
};

TEST_F(FrDocumentTest, ReportCodeMakesADocumentAndPostsIt) {
    TfrReport& r = reportRunning(receiptCode("501") + "Doc1.ChangeStatus1;\n");
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const int id = document().IdDocument;
    ASSERT_GT(id, 0);
    EXPECT_EQ(status(id), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", id}}).asInt64(), 2);
    EXPECT_EQ(value("SELECT TRIM(NDoc) FROM Main WHERE Id = :Id", {{"Id", id}}).asString(), "501");
    // The totals are the object's properties, for expressions too.
    Variant v;
    ASSERT_TRUE(doc->GetProperty("CountRow", v));
    EXPECT_EQ(v.toInt(), 2);
    EXPECT_EQ(r.Calc("Doc1.IdDocument").toInt(), id);
    EXPECT_DOUBLE_EQ(r.Calc("Doc1.AllSumma").toFloat(), 28.0);
    EXPECT_EQ(r.Calc("Doc1.Note").toString(), "Отчет");
}

TEST_F(FrDocumentTest, CheckDocumentPutsItsTextIntoTheReportVariable) {
    // A document without a kind of movement is refused; a sound one is not.
    TfrReport& r = reportRunning("Doc1.NewSimpleDocument;\n"
                                 "Doc1.CheckDocument;\n");
    frVariables().Set("ErrorMessage", Variant("прежний текст"));
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_EQ(frVariables().Get("ErrorMessage").toString(), "Не указан или неверно указан объект учета по дебету");
    EXPECT_EQ(r.Calc("ErrorMessage").toString(), "Не указан или неверно указан объект учета по дебету");

    TfrReport& sound = reportRunning(receiptCode("502") + "Doc1.CheckDocument;\n");
    ASSERT_TRUE(sound.PrepareReport());
    ASSERT_GT(document().IdDocument, 0);
    EXPECT_EQ(frVariables().Get("ErrorMessage").toString(), "");
}

TEST_F(FrDocumentTest, RecalcNalogReadsItsSecondArgumentAsARussianYes) {
    TfrReport& r = reportRunning(receiptCode("503"));
    ASSERT_TRUE(r.PrepareReport());
    const int id = document().IdDocument;
    ASSERT_GT(id, 0);
    // The document's date lies before the date of actuality.
    exec("UPDATE Setting SET DateActual = '01.01.2100'");
    const struct {
        const char* second;
        bool done;
    } cases[] = {{"0", false}, {"", false}, {"Да", true}, {" да ", true}, {"1", true}, {"Нет", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        document().DoShowMessage = false;
        document().ErrorMessage.clear();
        std::vector<Variant> args = {Variant(1), Variant(c.second)};
        Variant result;
        ASSERT_TRUE(doc->CallMethod("RecalcNalog", args, result));
        EXPECT_EQ(result.toBool(), c.done) << document().ErrorMessage;
        EXPECT_EQ(document().ErrorMessage.find("дате актуальности") != std::string::npos, !c.done)
            << document().ErrorMessage;
    }
    exec("UPDATE Setting SET DateActual = NULL");
}

TEST_F(FrDocumentTest, CalcDiscountWithTheListZeroDiscountsEveryRow) {
    TfrReport& r = reportRunning(receiptCode("504") +
                                 "Doc1.EditDocument;\n"
                                 "Doc1.CalcDiscount('0', 'DOC.CENA', '10,5');\n");
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    qx::db::LocalTable& t = *document().LocalTable();
    std::string prices;
    for (t.first(); !t.eof(); t.next()) prices += (prices.empty() ? "" : " ") + Currency::fromDouble(t["Cena"].asFloat()).toString();
    EXPECT_EQ(prices, "8.95 7.16");
}

TEST_F(FrDocumentTest, ALoadedTemplateHasNoDocumentOpen) {
    TfrReport& r = reportRunning(receiptCode("505"));
    ASSERT_TRUE(r.PrepareReport());
    ASSERT_GT(document().IdDocument, 0);
    TfrReport loaded;
    loaded.LoadFromString(r.SaveToString());
    TfrView* o = loaded.FindObject("Doc1");
    ASSERT_NE(dynamic_cast<qx::reports::TcsFr_Document*>(o), nullptr);
    Variant v;
    ASSERT_TRUE(o->GetProperty("IdDocument", v));
    EXPECT_EQ(v.toInt(), 0);
    // Setting the id opens that document; a text that is no number opens none.
    ASSERT_TRUE(o->SetProperty("IdDocument", Variant(std::to_string(document().IdDocument))));
    ASSERT_TRUE(o->GetProperty("CountRow", v));
    EXPECT_EQ(o->GetProperty("IdDocument", v) ? v.toInt() : -1, document().IdDocument);
    ASSERT_TRUE(o->SetProperty("IdDocument", Variant("нет")));
    EXPECT_EQ(o->GetProperty("IdDocument", v) ? v.toInt() : -1, 0);
}

} // namespace
