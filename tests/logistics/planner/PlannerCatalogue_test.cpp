// Supplier-order planning over the whole section, held against a supplier's
// DBF catalogue: how goods are found in it, what its lists may name, the
// working table it gives and the goods changes it proposes and applies.

#include "logistics/planner/PlannerCatalogue.h"

#include "core/data/StrProc.h"
#include "logistics/planner/PlannerCatalogueChanges.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "logistics/planner/ShopInvoicePlanerForm.h"
#include "platform/db/LocalTable.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using qx::db::Value;

struct CatField {
    const char* name;
    char type;
    int length, decimals;
};
const std::vector<CatField> kCatFields = {
    {"ISBN", 'C', 13, 0}, {"CODE", 'C', 15, 0}, {"NAME", 'C', 40, 0}, {"PRICE", 'N', 10, 2}, {"AUTHOR", 'C', 30, 0}};

// Title, the supplier's code, name, price, author.
const std::vector<std::vector<std::string>> kCatRows = {
    {"5170123456", "", "Война и мир", "123.45", "Толстой"},
    {"5000000000", "B202", "Новое имя", "10", "Иванов"},
    {"5040000000", "", "Ёжик в тумане", "7.5", "Козлов"},
};

// A catalogue as a supplier's program writes it: its texts in code page 866
// or 1251, said by the header's language byte.
void writeCatalogue(const fs::path& File, int CodePage, const std::vector<std::vector<std::string>>& Rows = kCatRows,
                    bool DeleteFirst = false) {
    int recordSize = 1;
    for (const CatField& f : kCatFields) recordSize += f.length;
    const int headerSize = 32 + 32 * static_cast<int>(kCatFields.size()) + 1;
    std::string b(32, '\0');
    b[0] = 0x03;
    b[1] = 124;
    b[2] = 3;
    b[3] = 1;
    b[4] = static_cast<char>(Rows.size());
    b[8] = static_cast<char>(headerSize & 0xFF);
    b[9] = static_cast<char>(headerSize >> 8);
    b[10] = static_cast<char>(recordSize & 0xFF);
    b[11] = static_cast<char>(recordSize >> 8);
    b[29] = static_cast<char>(CodePage == 1251 ? 0xC9 : 0x65);
    for (const CatField& f : kCatFields) {
        std::string d(32, '\0');
        d.replace(0, std::string(f.name).size(), f.name);
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        b += d;
    }
    b.push_back(0x0D);
    for (size_t r = 0; r < Rows.size(); ++r) {
        b.push_back(DeleteFirst && r == 0 ? '*' : ' ');
        for (size_t i = 0; i < kCatFields.size(); ++i) {
            const std::string text = CodePage == 1251 ? qx::os::utf8ToCp1251(Rows[r][i]) : qx::os::utf8ToCp866(Rows[r][i]);
            const std::string pad(static_cast<size_t>(kCatFields[i].length) - text.size(), ' ');
            b += kCatFields[i].type == 'N' ? pad + text : text + pad;
        }
    }
    b.push_back(0x1A);
    std::ofstream(File, std::ios::binary | std::ios::trunc) << b;
}

TPlannerCatalogueSettings catalogueSettings(const fs::path& File) {
    TPlannerCatalogueSettings s;
    s.Use = true;
    s.File = File.string();
    s.Compare = {"ISBN=BARCODE", "CODE=CODE"};
    s.Show = {"AUTHOR"};
    s.Update = {"NAME=FULLNAME"};
    s.PriceField = "PRICE";
    return s;
}

// ------------------------------------------------------------------ finding

TEST(PlannerCatalogue, BooksAreFoundByTheIsbnInTheirBarCodeAndOthersByAnExactKey) {
    qx::test::TempDir dir("quaxel-catalogue");
    for (int codePage : {866, 1251}) {
        SCOPED_TRACE(codePage);
        const fs::path file = dir.path() / ("cat" + std::to_string(codePage) + ".dbf");
        writeCatalogue(file, codePage);
        const TPlannerCatalogue cat(catalogueSettings(file));
        struct Case {
            const char* barCode;
            const char* code;
            int record;
        };
        for (const Case& c : {
                 Case{"9785170123459", "", 0},   // characters 4-12 begin the Isbn key
                 Case{"9785040000001", "", 2},
                 Case{"9785999999990", "", -1},  // past the last key
                 Case{"9785170000000", "", -1},  // the nearest key begins otherwise
                 Case{"", "B202", 1},            // no bar code: the code line
                 Case{"978", "", -1},            // three characters give no key
                 Case{"", "", -1},
                 Case{"", "b202", -1},           // an exact key
             }) {
            SCOPED_TRACE(std::string(c.barCode) + "/" + c.code);
            const auto goods = [&](const std::string& Column) { return Column == "CODE" ? std::string(c.code) : std::string(); };
            EXPECT_EQ(cat.Find(goods, c.barCode), c.record);
        }
        EXPECT_EQ(cat.Value(0, "NAME"), "Война и мир");
        EXPECT_EQ(cat.Value(2, "name"), "Ёжик в тумане");
        EXPECT_EQ(cat.Value(0, "PRICE"), "123.45");
        EXPECT_EQ(cat.Value(0, "NOSUCH"), "");
    }
    // A deleted catalogue record is no key.
    const fs::path file = dir.path() / "deleted.dbf";
    writeCatalogue(file, 866, kCatRows, true);
    const TPlannerCatalogue cat(catalogueSettings(file));
    EXPECT_EQ(cat.Find([](const std::string&) { return std::string(); }, "9785170123459"), -1);
}

TEST(PlannerCatalogue, ListsNamingFieldsTheFileLacksAreRefusedWithTheirLine) {
    qx::test::TempDir dir("quaxel-catalogue");
    const fs::path file = dir.path() / "cat.dbf";
    writeCatalogue(file, 866);
    const TDbfTable header = ReadDbfFile(file, 866, false);
    const std::set<std::string> goods = {"CODE", "BARCODE", "FULLNAME", "STATUS"};
    const std::set<std::string> targets = {"FULLNAME", "CODE", "BARCODE", "ED"};
    struct Case {
        std::function<void(TPlannerCatalogueSettings&)> change;
        std::string told;
    };
    for (const Case& c : std::vector<Case>{
             {[](TPlannerCatalogueSettings&) {}, ""},
             {[](TPlannerCatalogueSettings& s) { s.Compare.push_back("ISBNX=BARCODE"); },
              "Список полей для сравнения с DBF файлом, строка 3 (ISBNX=BARCODE): в DBF файле нет поля ISBNX"},
             {[](TPlannerCatalogueSettings& s) { s.Compare = {"code=nosuch"}; },
              "Список полей для сравнения с DBF файлом, строка 1 (CODE=NOSUCH): в справочнике ТМЦ нет поля NOSUCH"},
             {[](TPlannerCatalogueSettings& s) { s.Show = {"AUTHOR", "PUBLISHER"}; },
              "Список полей для показа из DBF файла, строка 2 (PUBLISHER): в DBF файле нет поля PUBLISHER"},
             {[](TPlannerCatalogueSettings& s) { s.Update = {"NAME=STATUS"}; },
              "Список полей для обновления из DBF файла, строка 1 (NAME=STATUS): поле STATUS карточки товара не "
              "обновляется из DBF файла"},
             {[](TPlannerCatalogueSettings& s) { s.PriceField = "CENA"; },
              "Поле цены в DBF файле: в DBF файле нет поля CENA"},
             // Unused, the lists are not looked at.
             {[](TPlannerCatalogueSettings& s) {
                  s.Use = false;
                  s.Show = {"PUBLISHER"};
              },
              ""},
         }) {
        TPlannerCatalogueSettings s = catalogueSettings(file);
        c.change(s);
        EXPECT_EQ(CheckCatalogueSettings(s, header, goods, targets), c.told);
    }
}

// ------------------------------------------------- over the program's database

class SupplyPlanningTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"Doc", "Main", "Kart", "LabelCena", "Label", "InsertDoc", "DocAction"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
        shop->TempDir = temp.path().string();
        shop->ComputerName = "PC1";
        shop->NPrice = 0;
        user.Rights.SetText("");
        // 201 and 204 are books of the catalogue (204 as it has it), 202 is
        // found by its code, 203's bar code is too short for a book, 205 is
        // not in the catalogue.
        label(201, "B201", "Война и мир (старое)", "9785170123459");
        label(202, "B202", "Старое имя", "");
        label(203, "X203", "Журнал", "978");
        label(204, "B204", "Ёжик в тумане", "9785040000001");
        label(205, "B205", "Нет в каталоге", "9785999999990");
        // The section 7 of group 1: 202 without stock. 8 and 9 are other sections.
        kart(1, 201, 7, 5, 1);
        kart(2, 202, 7, 0, 1);
        kart(3, 203, 7, 2, 1);
        kart(4, 204, 7, 1, 1);
        kart(5, 205, 7, 3, 1);
        kart(6, 201, 8, 3, 2);
        kart(7, 202, 8, 4, 2);
        kart(8, 201, 9, 10, 2);
        // The customer 21's own stock of 201.
        kart(9, 201, 21, 6, 2);
        exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P) VALUES (201, 1, 50)");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P) VALUES (201, 2, 70)");
        // Customer 21 ordered 4 of 201, customer 22 ordered 1 of 201 and 2 of 204.
        order(1, 21, {{11, 201, 4}});
        order(2, 22, {{21, 201, 1}, {22, 204, 2}});
    }
    void TearDown() override {
        InvoicePlanerHooks() = {};
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (f->visible()) f->close();
        qx::ui::app().reset();
        TradeCoreFixture::TearDown();
    }
    static void label(int Id, const char* Code, const char* Name, const char* BarCode) {
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed) VALUES (:Id, :Code, :Name, :Ind, :BarCode, 'шт')",
             {{"Id", Value(Id)}, {"Code", Value(Code)}, {"Name", Value(Name)}, {"Ind", Value(UpperCaseRus(Name))},
              {"BarCode", Value(BarCode)}});
    }
    static void kart(int Id, int IdLabel, int IdSection, double KolTek, int IdShop) {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek, IdShop) VALUES (:Id, :IdLabel, :IdSection, :KolTek, :IdShop)",
             {{"Id", Value(Id)}, {"IdLabel", Value(IdLabel)}, {"IdSection", Value(IdSection)}, {"KolTek", Value(KolTek)},
              {"IdShop", Value(IdShop)}});
    }
    struct Row {
        int id, idLabel;
        double kol;
    };
    static void order(int Id, int Customer, const std::vector<Row>& Rows) {
        exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves) "
             "VALUES (:Id, '05.03.2024', 3, :Customer, 1, 7, 1, 1, 5)",
             {{"Id", Value(Id)}, {"Customer", Value(Customer)}});
        for (const Row& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual) VALUES (:Id, :IdDoc, :IdLabel, "
                 ":Kol, 0, 0)",
                 {{"Id", Value(r.id)}, {"IdDoc", Value(Id)}, {"IdLabel", Value(r.idLabel)}, {"Kol", Value(r.kol)}});
    }
    TPlannerSettings settings(bool WithCatalogue) const {
        TPlannerSettings s;
        s.Mode = 2;
        s.IdSection = 7;
        s.IdShop = 1;
        s.Customers = {{21, 3}, {22, 3}};
        s.Dat1 = TDateTime::fromDate(2024, 3, 1);
        s.Dat2 = TDateTime::fromDate(2024, 3, 31);
        s.KolTek2Sections = {7, 8};
        if (WithCatalogue) {
            writeCatalogue(file, 1251);
            s.Catalogue = catalogueSettings(file);
        }
        return s;
    }
    std::map<int, std::map<std::string, std::string>> table(TShopInvoicePlaner& P) {
        qx::db::LocalTable t(P.LocalDatabase(), P.TableName);
        t.open();
        columns = t.fieldNames();
        std::map<int, std::map<std::string, std::string>> out;
        for (t.first(); !t.eof(); t.next())
            for (const std::string& c : columns) {
                const Value v = t.fieldByName(c).value();
                out[static_cast<int>(t.fieldByName("IdLabel").value().asInt64())][c] = v.isEmpty() ? std::string() : v.asString();
            }
        return out;
    }
    static std::vector<int> ids(const std::map<int, std::map<std::string, std::string>>& Rows) {
        std::vector<int> out;
        for (const auto& [id, row] : Rows) out.push_back(id);
        return out;
    }
    static std::string name(int Id) {
        return value("SELECT FullName FROM Label WHERE Id = :Id", {{"Id", Value(Id)}}).asString();
    }

    qx::test::TempDir temp{"quaxel-supply"};
    fs::path file = temp.path() / "Каталог.dbf";
    std::vector<std::string> columns;
};

TEST_F(SupplyPlanningTest, EveryItemOfTheSectionIsPlannedAtWhatTheCustomersOrdered) {
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings(false));
    ASSERT_TRUE(p.FillSupplyTable());
    const auto rows = table(p);
    // Also 202 without stock; nobody's order is needed.
    EXPECT_EQ(ids(rows), (std::vector<int>{201, 202, 203, 204, 205}));
    const auto& r201 = rows.at(201);
    EXPECT_EQ(r201.at("Kol_3_21"), "4");
    EXPECT_EQ(r201.at("KolHand_3_21"), "4");
    EXPECT_EQ(r201.at("Kol_3_22"), "1");
    EXPECT_EQ(r201.at("KolHandAll"), "5");
    EXPECT_EQ(r201.at("KolHandAll2"), "5");
    EXPECT_EQ(r201.at("Koltek"), "5");
    // The chosen sections 7 and 8, not 9.
    EXPECT_EQ(r201.at("KolTek2"), "8");
    // The price of the card-index row's own group.
    EXPECT_EQ(r201.at("LastCena_P"), "50");
    EXPECT_EQ(r201.at("KolTek_3_21"), "6");
    EXPECT_EQ(r201.at("RecordFont_3_21"), "");
    EXPECT_EQ(rows.at(202).at("Koltek"), "0");
    EXPECT_EQ(rows.at(202).at("KolTek2"), "4");
    // An item in no order: zero totals, no order columns.
    EXPECT_EQ(rows.at(203).at("KolHandAll"), "0");
    EXPECT_EQ(rows.at(203).at("KolHandAll2"), "0");
    EXPECT_EQ(rows.at(203).at("Kol_3_21"), "");
    EXPECT_EQ(rows.at(203).at("KolTek2"), "2");
    // No catalogue: no DBF columns, nothing proposed.
    EXPECT_EQ(std::count_if(columns.begin(), columns.end(), [](const std::string& c) { return c.rfind("DBF_", 0) == 0; }), 0);
    EXPECT_EQ(rows.at(201).at("DBFCena_"), "");
    EXPECT_TRUE(p.CatalogueChanges.empty());
}

TEST_F(SupplyPlanningTest, TheCatalogueKeepsItsGoodsShowsItsFieldsAndOnlyProposesChanges) {
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings(true));
    ASSERT_TRUE(p.FillSupplyTable());
    const auto rows = table(p);
    EXPECT_EQ(ids(rows), (std::vector<int>{201, 202, 204}));
    EXPECT_EQ(rows.at(201).at("DBF_AUTHOR"), "ТОЛСТОЙ");
    EXPECT_EQ(rows.at(201).at("DBFCena_"), "123.45");
    EXPECT_EQ(rows.at(202).at("DBF_AUTHOR"), "ИВАНОВ");
    EXPECT_EQ(rows.at(204).at("DBFCena_"), "7.5");
    // Changes only where the values differ; the goods stay as they were.
    ASSERT_EQ(p.CatalogueChanges.size(), 2u);
    EXPECT_EQ(p.CatalogueChanges[0].IdLabel, 201);
    EXPECT_EQ(p.CatalogueChanges[0].Field, "FULLNAME");
    EXPECT_EQ(p.CatalogueChanges[0].Old, "Война и мир (старое)");
    EXPECT_EQ(p.CatalogueChanges[0].New, "Война и мир");
    EXPECT_EQ(p.CatalogueChanges[1].IdLabel, 202);
    EXPECT_EQ(p.CatalogueChanges[1].New, "Новое имя");
    EXPECT_EQ(name(201), "Война и мир (старое)");
    EXPECT_EQ(rows.at(201).at("FullName"), "Война и мир (старое)");
    // The window shows the catalogue's price beside the supplier's total.
    auto* w = qx::ui::app().createForm<TfrmShopInvoicePlanerForm>("frmShopInvoicePlanerForm");
    w->Planer = &p;
    w->Mode = 2;
    w->InitData();
    const qx::ui::GridColumn* price = w->grdLabel->ColumnByField("DBFCena_");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->caption(), "Цена из DBF файла");
    ASSERT_TRUE(w->CurrentQuery().locate("IdLabel", Value(201)));
    EXPECT_EQ(w->grdLabel->cellText(w->grdLabel->focusedRow(), price->index()), "123.45");
    w->free();
}

TEST_F(SupplyPlanningTest, ApplyingNeedsTheGoodsRightAndWritesOneTransactionWithALogLinePerItem) {
    TShopInvoicePlaner p(*shop);
    p.TakeSettings(settings(true));
    ASSERT_TRUE(p.FillSupplyTable());
    std::string error;
    EXPECT_FALSE(p.ApplyCatalogueChanges(p.CatalogueChanges, error));
    EXPECT_EQ(error, "Уточните свои права у администратора");
    EXPECT_EQ(name(201), "Война и мир (старое)");

    user.Rights.SetText("304=,1,\r\n");
    // A value the goods card cannot hold fails the whole apply.
    std::vector<TCatalogueChange> failing = p.CatalogueChanges;
    failing.push_back({203, "X203", "Журнал", "CODE", "X203", std::string(40, '9')});
    EXPECT_FALSE(p.ApplyCatalogueChanges(failing, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(name(201), "Война и мир (старое)");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), 0);

    ASSERT_TRUE(p.ApplyCatalogueChanges(p.CatalogueChanges, error)) << error;
    EXPECT_EQ(name(201), "Война и мир");
    EXPECT_EQ(name(202), "Новое имя");
    EXPECT_EQ(value("SELECT FullName_IND FROM Label WHERE Id = 202").asString(), "НОВОЕ ИМЯ");
    EXPECT_EQ(name(204), "Ёжик в тумане");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABEL' AND IdAction = 1").asInt64(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 202").asInt64(), 1);
    // The plan shows the new names.
    const auto rows = table(p);
    EXPECT_EQ(rows.at(202).at("FullName"), "Новое имя");
    EXPECT_EQ(rows.at(202).at("FullName_IND"), "НОВОЕ ИМЯ");
}

TEST_F(SupplyPlanningTest, AMissingCatalogueStopsTheRunWithItsName) {
    bool window = false;
    InvoicePlanerHooks().SupplySetup = [&](TShopInvoicePlaner&, TPlannerSettings& s) {
        s = settings(false);
        s.Catalogue = catalogueSettings(temp.path() / "нет.dbf");
        return true;
    };
    InvoicePlanerHooks().Window = [&](TShopInvoicePlaner&, const TPlannerWindowRequest&) { window = true; };
    TShopInvoicePlaner p(*shop);
    boxes.clear();
    EXPECT_FALSE(p.RunSupplyPlanning());
    EXPECT_FALSE(window);
    const std::string missing = (temp.path() / "нет.dbf").string();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [&](const std::string& b) { return b.find(missing) != std::string::npos; }),
              1);
}

// The run lists the changes after the fill; "Применить" writes them and the
// planner window opens over the plan.
TEST_F(SupplyPlanningTest, TheChangesWindowListsTheChangesAndApplyWritesThem) {
    user.Rights.SetText("304=,1,\r\n");
    InvoicePlanerHooks().SupplySetup = [&](TShopInvoicePlaner&, TPlannerSettings& s) {
        s = settings(true);
        return true;
    };
    std::vector<std::string> seen;
    InvoicePlanerHooks().Window = [&](TShopInvoicePlaner&, const TPlannerWindowRequest& r) {
        seen.push_back("window " + std::to_string(r.Mode) + " " + name(202));
    };
    InstallPlannerCatalogueChanges();
    qx::ui::app().responder().whenShown("frmPlannerCatalogueChanges").action([&](qx::ui::Form& f) {
        auto& w = static_cast<TfrmPlannerCatalogueChanges&>(f);
        EXPECT_EQ(w.caption(), "Изменения карточек товаров из каталога");
        EXPECT_EQ(w.Rows.recordCount(), 2);
        ASSERT_TRUE(w.Rows.locate("IdLabel", Value(202)));
        EXPECT_EQ(w.Rows.fieldByName("Field").asString(), "FULLNAME");
        EXPECT_EQ(w.Rows.fieldByName("OldValue").asString(), "Старое имя");
        EXPECT_EQ(w.Rows.fieldByName("NewValue").asString(), "Новое имя");
        seen.push_back("changes " + name(202));
        w.btnApply->click();
    });
    TShopInvoicePlaner p(*shop);
    EXPECT_TRUE(p.RunSupplyPlanning());
    EXPECT_EQ(seen, (std::vector<std::string>{"changes Старое имя", "window 2 Новое имя"}));
}

} // namespace
