// The goods' copies restored from their sources as the administrator does
// it: "Диагностика данных" from its section, a box, OK (and EXECUTETEST);
// then the card index, the goods, LabelIn and the last purchase prices, and
// the protocol files.

#include "goods/GoodsFixture.h"

#include "core/data/Module.h"
#include "goods/GoodsDiagnostics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

class GoodsDiagnosticsTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        user.Rights.SetText("3=,377,\r\n");
        for (const char* t : {"Kart", "Label", "LabelCena", "LabelIn", "LabelCategory", "Doc", "Main", "Moves",
                              "Shops", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Магазин')");
        exec("INSERT INTO Shops (Id, Name) VALUES (2, 'Склад')");
    }
    void TearDown() override {
        MainShop = nullptr;
        user.Rights.SetText("");
        ui::app().reset();
        GoodsFixture::TearDown();
    }

    static void label(int Id, const std::string& Code, const std::string& Name, double LargeKoef = 1,
                      int IdCategory = 0, const std::string& Artikul = "") {
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, LargeKoef, IdCategory, Ed, Artikul) "
             "VALUES (:Id, :Code, :Name, :Ind, '4600', :K, :C, 'шт', :A)",
             {{"Id", Id},
              {"Code", Code},
              {"Name", Name},
              {"Ind", UpperCaseRus(Name)},
              {"K", LargeKoef},
              {"C", IdCategory},
              {"A", Artikul}});
    }
    static void kart(int Id, int IdLabel, int IdSection, const std::string& Name, double LargeKoef,
                     const std::string& BarCode = "4600") {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, CodeLabel, NameLabel, NameLabel_IND, BarCode, LargeKoef, "
             "IdCategory, Ed) VALUES (:Id, :L, :S, 'A1', :N, :Ind, :B, :K, 0, 'шт')",
             {{"Id", Id},
              {"L", IdLabel},
              {"S", IdSection},
              {"N", Name},
              {"Ind", UpperCaseRus(Name)},
              {"B", BarCode},
              {"K", LargeKoef}});
    }
    // A document of a kind of movement with one row per goods item.
    static void document(int Id, int IdMoves, const char* Date, int Status, int IdSpr2, int IdCurrency,
                         std::vector<std::tuple<int, int, double, double>> Rows, int IsInvoice = 0) {
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, Status, IsInvoice, IdSpr2, IdCurrency) "
                         "VALUES (:Id, :N, '") +
                 Date + "', :M, :St, :Inv, :S2, :Cur)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"M", IdMoves}, {"St", Status}, {"Inv", IsInvoice},
              {"S2", IdSpr2}, {"Cur", IdCurrency}});
        for (const auto& [row, idLabel, cena, cenaV] : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, CenaV) VALUES (:Id, :D, :L, 1, :C, :V)",
                 {{"Id", row}, {"D", Id}, {"L", idLabel}, {"C", cena}, {"V", cenaV}});
    }
    static double num(const std::string& Sql) {
        const qx::db::Value v = value(Sql);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    static std::string text(const std::string& Sql) {
        const qx::db::Value v = value(Sql);
        return v.isNull() ? std::string() : v.asString();
    }

    // The window from section 377: the box ticked, OK; the protocol list
    // after the run.
    void runWindow(const std::string& Box) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            auto* box = f.find<ui::CheckBox>(Box);
            ASSERT_NE(box, nullptr) << Box;
            EXPECT_TRUE(box->visible()) << Box;
            box->setChecked(true);
            f.find<ui::Button>("BtnOk1")->click();
            items = f.find<ui::ListBox>("lstProtokol")->items();
        }).result(ui::mr::Cancel);
        ASSERT_TRUE(RunSectionOpener(t.Request));
    }
    bool runCommandLine(const std::string& Name) {
        Lines log;
        return ExecuteFromCommandLine({"EXECUTETEST", Name}, log, user);
    }
    // The lines of the protocol files whose names begin with Prefix; the
    // files are taken away.
    Lines protocol(const std::string& Prefix) const {
        Lines out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().rfind(Prefix, 0) != 0) continue;
            {
                std::ifstream in(e.path());
                for (std::string line; std::getline(in, line);) out.push_back(line);
            }
            std::filesystem::remove(e.path());
        }
        return out;
    }
    static int countOf(const Lines& L, const std::string& Text) {
        int n = 0;
        for (const std::string& l : L) n += l.find(Text) != std::string::npos;
        return n;
    }

    qx::test::TempDir dir;
    Lines items;
};

// An item held in three sections with an old name and pack size: three
// lines, one write of the item's rows, all rows right; a card row whose
// item is gone gets the warning; an agreeing item is not listed.
TEST_F(GoodsDiagnosticsTest, CardIndexRowsTakeTheirItemsData) {
    label(1, "A1", "Мыло новое", 12.5);
    label(2, "A1", "Мыло", 1);
    for (int s : {10, 11, 12}) kart(s, 1, s, "Мыло старое", 12);
    kart(20, 2, 10, "Мыло", 1);
    kart(30, 99, 10, "Пропавший", 1);
    exec("CREATE GENERATOR KartUpdatesTest");
    exec("CREATE TRIGGER KartUpdatesTest_bu FOR Kart BEFORE UPDATE AS DECLARE VARIABLE n INTEGER; BEGIN n = GEN_ID(KartUpdatesTest, "
         "1); END");
    runWindow("chbReNameKart");
    const int64_t updates = value("SELECT GEN_ID(KartUpdatesTest, 0) FROM RDB$DATABASE").asInt64();
    exec("DROP TRIGGER KartUpdatesTest_bu");
    exec("DROP GENERATOR KartUpdatesTest");

    // One statement for the item's three rows.
    EXPECT_EQ(updates, 3);
    for (int s : {10, 11, 12}) {
        const std::string where = " FROM Kart WHERE Id = " + std::to_string(s);
        EXPECT_EQ(text("SELECT NameLabel" + where), "Мыло новое") << s;
        EXPECT_EQ(text("SELECT NameLabel_IND" + where), "МЫЛО НОВОЕ") << s;
        EXPECT_DOUBLE_EQ(num("SELECT LargeKoef" + where), 12.5) << s;
    }
    const Lines p = protocol("NameKart_");
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p.front().rfind("Обработка картотеки: ", 0), 0u);
    EXPECT_EQ(countOf(p, "IdLabel = 1: Наименование = Мыло старое => Мыло новое; Стандарт = 12 => 12.5; "), 3);
    EXPECT_EQ(countOf(p, "IdLabel = 2"), 0);
    EXPECT_EQ(countOf(p, "Внимание!!! Серьезная ошибка. Не найден товар с ID 99Обратитесь к программисту !!!"), 1);
    EXPECT_EQ(p[p.size() - 2].rfind("Закончилась обработка картотеки: ", 0), 0u);
    EXPECT_EQ(p.back(), "Проверено позиций: 5 Обработано: 3");
    EXPECT_EQ(items, Lines{"Восстановление наименований ТМЦ в картотеке"});

    // The bar code under its caption; the command line runs the same.
    exec("UPDATE Kart SET BarCode = '111' WHERE Id = 20");
    EXPECT_TRUE(runCommandLine("LABELNAMEINKART"));
    EXPECT_EQ(text("SELECT BarCode FROM Kart WHERE Id = 20"), "4600");
    EXPECT_EQ(countOf(protocol("NameKart_"), "IdLabel = 2: Штрих код = 111 => 4600; "), 1);
}

// Full names by the categories' formulas: a blank result leaves the name,
// a change is logged in the action log, a second run finds nothing.
TEST_F(GoodsDiagnosticsTest, FullNamesFollowTheCategoryFormula) {
    exec("INSERT INTO LabelCategory (Id, Name, FullNameFormula) VALUES (5, 'Мыло', '[ARTIKUL] мыло')");
    exec("INSERT INTO LabelCategory (Id, Name, FullNameFormula) VALUES (6, 'Пустое', '[ARTIKUL]')");
    label(1, "c1", "Старое", 1, 5, "Дегтярное");
    label(2, "c2", "Без формулы", 1, 6, "   ");
    label(3, "c3", "Хозяйственное мыло", 1, 5, "Хозяйственное");
    runWindow("chbReNameLabel");
    EXPECT_EQ(text("SELECT FullName FROM Label WHERE Id = 1"), "Дегтярное мыло");
    EXPECT_EQ(text("SELECT FullName_IND FROM Label WHERE Id = 1"), "ДЕГТЯРНОЕ МЫЛО");
    EXPECT_EQ(text("SELECT FullName FROM Label WHERE Id = 2"), "Без формулы");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABEL' AND IdDoc = 1 AND IdAction = 1 AND "
                    "Prim = '(c1) Старое'")
                  .asInt64(),
              1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), 1);
    const Lines p = protocol("ReNameLabel_");
    EXPECT_EQ(countOf(p, "Id=1 Код = c1 Наименование до обновления: Старое После: Дегтярное мыло"), 1);
    EXPECT_EQ(countOf(p, "Id="), 1);
    EXPECT_EQ(p.back().rfind("Закончилась обработка номенклатурного справочника: ", 0), 0u);

    EXPECT_TRUE(runCommandLine("FULLNAMEINLABEL"));
    EXPECT_EQ(countOf(protocol("ReNameLabel_"), "Id="), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), 1);
}

// The goods passes under one progress window each: its caption, "%D из %D "
// with the time, repainted every 100 rows (1000 goods items for the last
// purchase prices) or 3 time units, the lines of its
// steps, the rows as its maximum, each row's index as its position, closed
// at the end.
TEST_F(GoodsDiagnosticsTest, TheGoodsPassesShowTheirRowsInAProgressWindow) {
    exec("INSERT INTO LabelCategory (Id, Name, FullNameFormula) VALUES (5, 'Мыло', '[ARTIKUL] мыло')");
    label(1, "c1", "Старое", 1, 5, "Дегтярное");
    label(2, "c2", "Мыло", 1);
    for (int s : {10, 11, 12}) kart(s, 1, s, "Мыло старое", 1);
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Id_p0) VALUES (1, 1, 7)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Id_p0) VALUES (2, 1, NULL)");
    struct Case {
        const char* Box;
        const char* Caption;
        int Rows;
        Lines Shown;
        double Step = 100;
        // The position of the first row.
        int First = 0;
    };
    const Case cases[] = {
        {"chbReNameKart", "Восстановление наименований ТМЦ в картотеке", 3, {}},
        {"chbReNameLabel", "Восстановление полного наименования ТМЦ в номенклатурном справочнике", 2, {}},
        // The price rows that name a supplier are the maximum.
        {"chbReLabelIn",
         "Восстановление сводной базы приходов",
         1,
         {"Очистка базы приходов", "Восстановление базы приходов", "Обработка данных на начало периода",
          "Обработка данных на начало периода | Обработка базы документов"}},
        // The goods items are the maximum, each one's ordinal its position.
        {"chbReLastCena_P", "Восстановление цены последнего прихода", 2, {}, 1000, 1},
    };
    for (const Case& c : cases) {
        qx::test::ProgressRecorder seen;
        runWindow(c.Box);
        const qx::test::ProgressRecorder::Seen* p = seen.Find(c.Caption);
        ASSERT_NE(p, nullptr) << c.Box;
        EXPECT_EQ(p->Setup.Msg, "%D из %D ") << c.Box;
        EXPECT_TRUE(p->Setup.ShowTime) << c.Box;
        EXPECT_EQ(p->Setup.StepTimeRefresh, 3) << c.Box;
        EXPECT_EQ(p->Setup.StepPositionRefresh, c.Step) << c.Box;
        EXPECT_TRUE(p->Setup.Lines.empty()) << c.Box;
        EXPECT_EQ(p->Lines, c.Shown) << c.Box;
        EXPECT_EQ(p->MaxValue, c.Rows) << c.Box;
        std::vector<int> positions(c.Rows);
        for (int i = 0; i < c.Rows; ++i) positions[i] = c.First + i;
        std::vector<int> seenPositions = p->Positions;
        seenPositions.erase(std::unique(seenPositions.begin(), seenPositions.end()), seenPositions.end());
        EXPECT_EQ(seenPositions, positions) << c.Box;
        EXPECT_TRUE(p->Closed) << c.Box;
    }
}

// The final write fails on the second item: no name changes and no action
// log row, and the protocol says so.
TEST_F(GoodsDiagnosticsTest, AFailedFullNameWriteKeepsNoNameAndNoLogRow) {
    exec("INSERT INTO LabelCategory (Id, Name, FullNameFormula) VALUES (5, 'Мыло', '[ARTIKUL] мыло')");
    label(1, "c1", "Старое", 1, 5, "Дегтярное");
    label(2, "c2", "Старое", 1, 5, "Детское");
    exec("CREATE EXCEPTION LabelNamesTestFail 'name refused'");
    exec("CREATE TRIGGER LabelNamesTestFail_bu FOR Label BEFORE UPDATE AS BEGIN IF (new.Id = 2) THEN EXCEPTION "
         "LabelNamesTestFail; END");
    EXPECT_FALSE(runCommandLine("FULLNAMEINLABEL"));
    exec("DROP TRIGGER LabelNamesTestFail_bu");
    exec("DROP EXCEPTION LabelNamesTestFail");
    EXPECT_EQ(text("SELECT FullName FROM Label WHERE Id = 1"), "Старое");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), 0);
    const Lines p = protocol("ReNameLabel_");
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back().rfind("Изменения не сохранены: ", 0), 0u) << p.back();
    EXPECT_NE(p.back().find("name refused"), std::string::npos) << p.back();
}

// The summary of receipts: two receipts of one supplier give one row, a
// document without a supplier adds nothing, the start-of-period supplier
// counts, and an old row that nothing supports goes.
TEST_F(GoodsDiagnosticsTest, TheReceiptsSummaryIsRebuiltFromItsSources) {
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, MakeLabelIn) VALUES (1, 'Приход', 0, '+', 1)");
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, MakeLabelIn) VALUES (2, 'Продажа', 0, '-', 0)");
    label(1, "c1", "Мыло");
    label(2, "c2", "Шампунь");
    document(100, 1, "05.03.2024", 1, 40, 0, {{1001, 1, 10, 0}});
    document(101, 1, "06.03.2024", 0, 40, 0, {{1011, 1, 10, 0}});
    document(102, 1, "06.03.2024", 1, 0, 0, {{1021, 2, 10, 0}});
    document(103, 2, "06.03.2024", 1, 42, 0, {{1031, 2, 10, 0}});
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Id_p0) VALUES (2, 1, 41)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Id_p0) VALUES (2, 2, 41)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Id_p0) VALUES (1, 1, 0)");
    exec("INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (5, 99)");
    runWindow("chbReLabelIn");
    EXPECT_TRUE(boxes.empty());
    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT IdLabel, IdSpr FROM LabelIn ORDER BY IdLabel");
    ASSERT_EQ(rows.Rows.size(), 2u);
    EXPECT_EQ(rows.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(rows.Rows[0][1].asInt64(), 40);
    EXPECT_EQ(rows.Rows[1][0].asInt64(), 2);
    EXPECT_EQ(rows.Rows[1][1].asInt64(), 41);
    // No protocol file; the item opens nothing.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(items, Lines{"Восстановление сводной таблицы приходов (LabelIn)"});
}

// A failure in the middle of the rebuild keeps the rows LabelIn had and is
// shown.
TEST_F(GoodsDiagnosticsTest, AFailedRebuildKeepsTheOldRows) {
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, MakeLabelIn) VALUES (1, 'Приход', 0, '+', 1)");
    label(1, "c1", "Мыло");
    document(100, 1, "05.03.2024", 1, 40, 0, {{1001, 1, 10, 0}});
    exec("INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (5, 99)");
    exec("CREATE EXCEPTION LabelInTestFail 'pair refused'");
    exec("CREATE TRIGGER LabelInTestFail_bi FOR LabelIn BEFORE INSERT AS BEGIN IF (new.IdSpr = 40) THEN EXCEPTION "
         "LabelInTestFail; END");
    runWindow("chbReLabelIn");
    EXPECT_FALSE(runCommandLine("LABELIN"));
    exec("DROP TRIGGER LabelInTestFail_bi");
    exec("DROP EXCEPTION LabelInTestFail");
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelIn").asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelIn WHERE IdLabel = 5 AND IdSpr = 99").asInt64(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Ошибка при восстановлении сводной базы приходов\r", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("pair refused"), std::string::npos) << boxes[0];
}

TEST(LastPurchasePriceDiffers, ComparesFiveDecimalsAndTheCurrency) {
    const struct {
        double stored;
        int storedCurrency;
        double restored;
        int restoredCurrency;
        bool differs;
    } cases[] = {
        {10.123451, 0, 10.123452, 0, false}, {10.12345, 0, 10.12346, 0, true}, {5, 0, 5, 3, true},
        {5, 3, 5, 3, false},                 {0, 0, 0, 0, false},             {7, 2, 5, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastPurchasePriceDiffers(c.stored, c.storedCurrency, c.restored, c.restoredCurrency), c.differs)
            << c.stored << " " << c.restored;
}

// The last purchase prices from the posted receipts: without receipts the
// start price in base money; of two receipts of a day the larger row id;
// a kind in the document's currency takes CenaV and that currency; drafts,
// orders and kinds of groups that do not exist never count; a price that
// agrees is not written.
TEST_F(GoodsDiagnosticsTest, LastPurchasePricesComeFromThePostedReceipts) {
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdShop, RememberLastCena_P) VALUES (1, 'Приход', 0, '+', 1, 1)");
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdShop, RememberLastCena_P) VALUES (2, 'Импорт', 0, '+', 1, 2)");
    exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdShop, RememberLastCena_P) VALUES (3, 'Без группы', 0, '+', "
         "0, 1)");
    for (int id = 1; id <= 5; ++id) label(id, "c" + std::to_string(id), "Товар " + std::to_string(id));
    // Item 1: a price row in group 1, no receipts.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0, LastCena_P, IdLastCurrency) VALUES (1, 1, 5, 7, 2)");
    // Item 2: two receipts of one day; a later draft, an order, a receipt of no group.
    document(100, 1, "05.03.2024", 1, 40, 0, {{1002, 2, 10, 0}, {1001, 2, 11, 0}});
    document(101, 1, "06.03.2024", 0, 40, 0, {{1011, 2, 99, 0}});
    document(102, 1, "06.03.2024", 1, 40, 0, {{1021, 2, 98, 0}}, 1);
    document(103, 3, "07.03.2024", 1, 40, 0, {{1031, 2, 97, 0}});
    // Items 3 and 4: the kind in the document's currency, foreign and base.
    document(110, 2, "05.03.2024", 1, 40, 3, {{1101, 3, 250, 2.5}});
    document(111, 2, "05.03.2024", 1, 40, 0, {{1111, 4, 250, 2.5}});
    // Item 5: stored as its receipt gives it.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0, LastCena_P, IdLastCurrency) VALUES (5, 1, 0, 12.3456, 0)");
    document(120, 1, "05.03.2024", 1, 40, 0, {{1201, 5, 12.3456, 0}});

    runWindow("chbReLastCena_P");
    auto price = [](int IdLabel, int IdShop) {
        return SelectRows(MainConnectionName,
                          "SELECT LastCena_P, IdLastCurrency FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                          {{"L", qx::db::Value(IdLabel)}, {"S", qx::db::Value(IdShop)}});
    };
    const TSelectedRows p1 = price(1, 1);
    ASSERT_EQ(p1.Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(p1.Rows[0][0].asDouble(), 5);
    EXPECT_EQ(p1.Rows[0][1].asInt64(), 0);
    EXPECT_TRUE(price(1, 2).Empty());
    EXPECT_DOUBLE_EQ(price(2, 1).Rows.at(0)[0].asDouble(), 10);
    EXPECT_TRUE(price(2, 2).Empty());
    EXPECT_DOUBLE_EQ(price(3, 1).Rows.at(0)[0].asDouble(), 2.5);
    EXPECT_EQ(price(3, 1).Rows.at(0)[1].asInt64(), 3);
    EXPECT_DOUBLE_EQ(price(4, 1).Rows.at(0)[0].asDouble(), 250);
    EXPECT_EQ(price(4, 1).Rows.at(0)[1].asInt64(), 0);

    const Lines p = protocol("ReLastCena_P_");
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front().rfind("Восстановление цены последнего прихода: ", 0), 0u);
    EXPECT_EQ(p.back().rfind("Закончилось восстановление цены последнего прихода: ", 0), 0u);
    EXPECT_EQ(countOf(p, "IdLabel=1; IdShop=1; Цена была = 7.00 Цена стала = 5.00"), 1);
    EXPECT_EQ(countOf(p, "IdLabel=2; IdShop=1; Цена была = 0.00 Цена стала = 10.00"), 1);
    EXPECT_EQ(countOf(p, "IdLabel=3; IdShop=1; Цена была = 0.00 Цена стала = 2.50"), 1);
    EXPECT_EQ(countOf(p, "IdLabel=5"), 0);
    EXPECT_EQ(countOf(p, "IdShop=2"), 0);
    // The item carries the time span of the run.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rfind("Восстановление цены последнего прихода (", 0), 0u) << items[0];

    // Nothing left to correct.
    EXPECT_TRUE(runCommandLine("LASTCENA_P"));
    EXPECT_EQ(countOf(protocol("ReLastCena_P_"), "IdLabel="), 0);
}

} // namespace
