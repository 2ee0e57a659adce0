// The rows grid of the document form: its columns by the kind, the right to
// see sums and the settings; price and total texts; the sort of a viewed
// document; each user's own layout; the rows navigator's print right.

#include "ReestrCommandsFixture.h"

#include "core/data/qxQuery.h"
#include "documents/csDocument.h"
#include "documents/forms/DocRowColumns.h"
#include "platform/db/LocalTable.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/DataGrid.h"
#include "support/TempDir.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Keeps the order of the columns, since the tests also check which one comes first and which last.
std::vector<std::string> rowColumnFields(const TDocRowColumnsInput& In) {
    std::vector<std::string> out;
    for (const TDocRowColumn& c : DocRowColumns(In)) out.push_back(c.Field);
    return out;
}

// The match is case-sensitive, so "kol" and "Kol" are different here. The pointer leads into the
// vector passed in and is valid only while that vector lives; a missing column gives nullptr.
const TDocRowColumn* rowColumn(const std::vector<TDocRowColumn>& Columns, const std::string& Field) {
    for (const TDocRowColumn& c : Columns)
        if (c.Field == Field) return &c;
    return nullptr;
}

// A kind with both prices, both taxes and the currency switched on. Tests start from it and turn
// single switches off, so a missing column can be traced to one cause.
Moves pricedKind() {
    Moves m;
    m.Id = 5;
    m.UseCena1 = m.UseCena2 = m.UseNP = m.CalcNDS = m.UseCurrency = true;
    m.NameCena1 = "Цена закупки";
    m.NameCena2 = "Цена продажи";
    return m;
}

TEST(DocRowColumnsRules, PricesAndSumsFollowTheKindAndTheRightToSeeSums) {
    const std::vector<std::string> money = {"Cena", "CenaSeb", "Summa", "CenaV", "SummaV", "proc_nac",
                                            "Cena_R", "Summa_nac", "Summa_All", "SummaNP", "SummaNDS"};
    // The money columns need the prices and the right together: no prices with the right hides
    // them, and so do prices without the right.
    const struct {
        bool price1, price2, showSumma;
        bool moneyShown;
    } cases[] = {{false, false, true, false}, {true, true, false, false}, {true, true, true, true}};
    for (const auto& k : cases) {
        TDocRowColumnsInput in;
        in.Move = pricedKind();
        in.Move.UseCena1 = k.price1;
        in.Move.UseCena2 = k.price2;
        in.ShowSumma = k.showSumma;
        const std::vector<std::string> fields = rowColumnFields(in);
        for (const std::string& f : money)
            // The NP and VAT sums need only the right to see sums.
            EXPECT_EQ(std::find(fields.begin(), fields.end(), f) != fields.end(),
                      f == "SummaNP" || f == "SummaNDS" ? k.showSumma : k.moneyShown)
                << f << " " << k.price1 << k.showSumma;
        // The rates stay for everybody.
        EXPECT_NE(std::find(fields.begin(), fields.end(), "NP"), fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(), "NDS"), fields.end());
        // The row number stays first and Ins last whatever the kind and the rights leave between
        // them.
        EXPECT_EQ(fields.front(), "nRow");
        EXPECT_EQ(fields.back(), "Ins");
    }
    // With sums: the NP sum too, when the rows have the field without NP.
    TDocRowColumnsInput in;
    in.Move = pricedKind();
    // ShowSumma is left at its default here, and the sum columns looked up below rely on that
    // default letting them through.
    in.HasSummaOutNP = true;
    const std::vector<TDocRowColumn> columns = DocRowColumns(in);
    ASSERT_NE(rowColumn(columns, "SummaNP"), nullptr);
    ASSERT_NE(rowColumn(columns, "SummaOutNP"), nullptr);
    EXPECT_EQ(rowColumn(columns, "Cena")->Caption, "Цена закупки");
    EXPECT_EQ(rowColumn(columns, "Summa")->Caption, "Сумма");
    EXPECT_EQ(rowColumn(columns, "Summa_All")->Caption, "Сумма итого");
    EXPECT_EQ(rowColumn(columns, "kol")->FooterFormat, ",0.###");
    EXPECT_EQ(rowColumn(columns, "Summa")->FooterFormat, ",0.00");
    EXPECT_EQ(rowColumn(columns, "SummaNDS")->FooterFormat, ",0.00##");
    // A hidden column is still in the list, which is why it can be found and asked for its flag; a
    // column that is not allowed is absent altogether.
    EXPECT_TRUE(rowColumn(columns, "CenaSeb")->Hidden);
    EXPECT_TRUE(rowColumn(columns, "Ins")->Hidden);
    // The kind's own captions, and no markup percent when it says so.
    in.Move.SummaName = "Итого по строке";
    in.Move.NotShowNac = true;
    const std::vector<TDocRowColumn> own = DocRowColumns(in);
    EXPECT_EQ(rowColumn(own, "Summa")->Caption, "Итого по строке");
    EXPECT_EQ(rowColumn(own, "proc_nac"), nullptr);
}

// Covers the columns that depend on settings and on the goods' own fields, first for an edited
// document and then for a viewed one, where reference fields are named differently.
TEST(DocRowColumnsRules, OrdersSettingsAndUserFieldsAddTheirColumns) {
    TDocRowColumnsInput in;
    in.Move.Id = 3;
    in.Move.IsInvoice = true;
    in.Move.UseSkidka = 1;
    in.Move.ShowKoltek = 1;
    in.UseBarCode = false;
    in.UseLargeEd = true;
    in.LargeKoefName = "Коробка";
    in.UseDocRowPrim = true;
    in.UsePriceGroups = true;
    // Each entry reads as field, caption and width: "ARTIKUL=Артикул;90" becomes Label_ARTIKUL,
    // titled Артикул, 90 wide. A dotted name becomes Country_Name with no Label_ prefix, and that
    // entry, which has no width part, is expected with an empty caption.
    in.LabelFields = {"ARTIKUL=Артикул;90", "SUPPLIER=Поставщик;0", "Country.Name=Страна", "WEIGHT=;40"};
    // Named without the prefix, unlike the check box list below. While editing, a reference field
    // shows through Label_SUPPLIER_N.
    in.LookupFields = {"SUPPLIER"};
    in.CheckBoxFields = {"Label_WEIGHT"};
    in.Viewing = false;
    const std::vector<TDocRowColumn> columns = DocRowColumns(in);
    for (const char* f : {"KolInvoiceOut", "KolNoActual", "KolForShip", "InputKolLarge", "InputKol", "KoefLarge", "Skidka",
                          "Prim", "Kart_koltek", "IDPRICEGROUP", "Label_ARTIKUL", "Label_SUPPLIER_N", "Country_Name"})
        EXPECT_NE(rowColumn(columns, f), nullptr) << f;
    EXPECT_EQ(rowColumn(columns, "BarCode"), nullptr);
    EXPECT_EQ(rowColumn(columns, "KoefLarge")->Caption, "Коробка");
    EXPECT_EQ(rowColumn(columns, "Skidka")->DisplayFormat, ",0.00%;-,0.00%");
    EXPECT_EQ(rowColumn(columns, "Label_ARTIKUL")->Width, 90);
    EXPECT_EQ(rowColumn(columns, "Label_ARTIKUL")->Caption, "Артикул");
    EXPECT_EQ(rowColumn(columns, "Country_Name")->Caption, "");
    EXPECT_TRUE(rowColumn(columns, "Label_WEIGHT")->CheckBox);
    EXPECT_EQ(rowColumn(columns, "Label_WEIGHT")->Width, 40);
    // Viewing: a reference field under its own name, and the chains.
    in.Viewing = true;
    // The number of a chain goes into the field name and its text becomes the title: 4 gives
    // K_CHAIN_4.
    in.Chains = {{4, "Счет"}};
    const std::vector<TDocRowColumn> viewed = DocRowColumns(in);
    EXPECT_NE(rowColumn(viewed, "SUPPLIER"), nullptr);
    ASSERT_NE(rowColumn(viewed, "K_CHAIN_4"), nullptr);
    EXPECT_EQ(rowColumn(viewed, "K_CHAIN_4")->Caption, "Счет");
}

TEST(DocRowColumnsRules, PriceAndTotalTextsLayoutKeysAndTheViewedSort) {
    // The text is empty when the value rounds to zero at the given decimals, so 0.0004 at 3 shows
    // nothing, just like 0. A count of 8 ends up with two decimals: 2.5 gives "2.50".
    const struct {
        double value;
        int decimals;
        const char* text;
    } prices[] = {{12.3456, 3, "12.346"}, {0, 3, ""}, {1234567.5, 4, "1 234 567.5000"}, {2.5, 8, "2.50"}, {0.0004, 3, ""}};
    for (const auto& p : prices) EXPECT_EQ(DocPriceText(p.value, p.decimals), p.text) << p.value << " " << p.decimals;
    // The two sums are added before formatting, 1000 + 20.5, and a total of zero is shown as an
    // empty text.
    EXPECT_EQ(DocSummaAllText(Currency::fromDouble(1000), Currency::fromDouble(20.5)), "1 020.50");
    EXPECT_EQ(DocSummaAllText(Currency(), Currency()), "");
    // The flag adds a suffix, so the two variants of one grid keep separate layouts.
    EXPECT_EQ(DocRowsLayoutKey("SKL", false), "DOC_SKL");
    EXPECT_EQ(DocRowsLayoutKey("SKL", true), "DOC_SKL_Q");
    // Only whole names after ORDER BY are replaced, in either letter case. The select list stays
    // as it was, DESC is kept, and NROWX is not mistaken for NROW.
    EXPECT_EQ(DocViewSortSql("SELECT NAME, NROW\nFROM Doc\nORDER BY NROW, name DESC, NROWX"),
              "SELECT NAME, NROW\nFROM Doc\nORDER BY DOC.ID, L.FULLNAME DESC, NROWX");
}

// Opens real document forms from a register, with a shop, a local database and a form profile
// folder made anew for each test. Tests queue an action for the form "frmDoc", then trigger the
// opening, and the action looks at the form while it is shown.
class DocRowGridTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        // The base creates the database connection used below, so it has to run first. The columns
        // are added once for the whole suite.
        ReestrCommandsFixture::SetUpTestSuite();
        // Two goods fields of the administrator's.
        db->exec({"ALTER TABLE Label ADD SORTX VARCHAR(20)"});
        db->exec({"ALTER TABLE Label ADD COLORX VARCHAR(20)"});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // The rights number 7 ties this register to the "7=" line given to the user further down;
        // tests vary that line to grant or withhold rights.
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        // Dropping a form left from before makes the next call build a new one, after the shop and
        // the local database are in place.
        FreeSharedDocForm();
        // Keeps the layout files of the form inside the temporary folder, away from other tests.
        SharedDocForm()->FormLayout->ProfilePath = temp.path().string();
    }
    void TearDown() override {
        // The form goes first, while the shop and the local database it worked with still exist.
        FreeSharedDocForm();
        user.UserId = 1;
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL WHERE Id = 1");
        // The registration holds a plain pointer, so it is withdrawn before the database object is
        // destroyed.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // Returns nullptr when the register does not open, so callers assert on the result before
    // using it.
    TfrmReestr* gridRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        // Routes the register's open command to the real document form. The lambda keeps the plain
        // pointer to the register and the fixture, so it may run only while both exist.
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // Declared before the local database so that the folder is destroyed after it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Two users working in turn each find the column widths they left.
TEST_F(DocRowGridTest, TwoUsersInTurnKeepTheirOwnLayout) {
    settings.ReadBool("ИНТЕРФЕЙС", "UseGridSetting", false, "Настраивать внешний вид реестров");
    // Must be on before the first form opens; the last step of the test puts it back to 0.
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "1", ""));
    addDoc(95, 1);
    TfrmReestr* w = gridRegister();
    ASSERT_NE(w, nullptr);
    std::vector<int> seen;
    // One visit of one user: switches the user, queues the look at the form, then opens document
    // 95 for editing and closes it with Cancel. A NewWidth of 0 only looks and leaves the column
    // as it is.
    auto visit = [&](int UserId, int NewWidth) {
        user.UserId = UserId;
        app().responder().whenShown("frmDoc").action([&seen, NewWidth](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            GridColumn* name = f.grdRows->columnByField("name");
            ASSERT_NE(name, nullptr);
            // Read before the new width is set, so the list holds what each user found, not what
            // they left.
            seen.push_back(name->width());
            EXPECT_EQ(f.grdDocRow->GridOwnerName, "DOC_SKL_1");
            EXPECT_EQ(name->footerKind(), FooterKind::None);
            GridColumn* kol = f.grdRows->columnByField("kol");
            ASSERT_NE(kol, nullptr);
            EXPECT_EQ(kol->footerKind(), FooterKind::Sum);
            // Quantities show as numbers ("2", grouped in thousands).
            EXPECT_EQ(f.Document->LocalTable()->fieldByName("kol").displayText(), "2");
            if (NewWidth > 0) name->setWidth(NewWidth);
        }).result(mr::Cancel);
        // The edit command works on the current register row, so the document has to be located
        // first.
        w->QueryReestr.locate("Id", qx::db::Value(95));
        w->Commands->OnBtnEditClick();
    };
    // User 1 finds 320 and leaves 123. User 2 must still find 320, not 123, and leaves 77. On
    // their second visits they find 123 and 77.
    visit(1, 123);
    visit(2, 77);
    visit(1, 0);
    visit(2, 0);
    FreeSharedDocForm();
    EXPECT_EQ(seen, (std::vector<int>{320, 320, 123, 77}));
    EXPECT_EQ(value("SELECT COUNT(DISTINCT IdUser) FROM UsersGridSetting WHERE UPPER(FormName) = 'DOC_SKL_1'").asInt64(), 2);
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "0", ""));
}

// Under rights on printing the rows navigator prints and exports only with
// the register's print right; viewing locks the row changes.
TEST_F(DocRowGridTest, TheRowsNavigatorFollowsThePrintRightAndTheMode) {
    addDoc(96, 1);
    TfrmReestr* w = gridRegister();
    ASSERT_NE(w, nullptr);
    shop->UseRightsOnPrint = true;
    // Both lists record locked buttons, so true means the action is refused.
    std::vector<bool> print, insert;
    // The two lines differ only in right 24, which is the one that must open printing and export.
    for (const char* rights : {"7=,1,2,3,4,5,6,14,\r\n", "7=,1,2,3,4,5,6,14,24,\r\n"}) {
        user.Rights.SetText(rights);
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            print.push_back(f.DBNavigator11->Buttons(nbPrint1)->Locked() && f.DBNavigator11->Buttons(nbExcel1)->Locked());
            // Expected locked both times: the print right has no bearing on adding rows to a
            // viewed document.
            insert.push_back(f.DBNavigator11->Buttons(nbInsert1)->Locked());
            // The saved rows shown by the same column rules.
            GridColumn* name = f.grdRows->columnByField("Name");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->title(), "Наименование");
            EXPECT_EQ(f.grdRows->column(0)->title(), "N п/п");
            EXPECT_EQ(f.grdRows->column(1)->title(), "Код");
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(96));
        // Opens the document for viewing, where the layout test uses the edit command instead.
        w->Commands->itemEnterClick();
    }
    shop->UseRightsOnPrint = false;
    EXPECT_EQ(print, (std::vector<bool>{true, false}));
    EXPECT_EQ(insert, (std::vector<bool>{true, true}));
}

// A viewed document's rows carry their numbers in the order they were read;
// sorting a large one by the name or by the number orders the statement by
// what they stand for, and every row keeps its number.
TEST_F(DocRowGridTest, TheViewedRowsAreNumberedAndSortedByNameOrNumber) {
    // The names are chosen so that alphabetical order differs from reading order: addDoc's own row
    // with Мыло is number 1, Арбуз is 2 and Ясли is 3, while by name Арбуз comes before Мыло.
    exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Арбуз', 0)");
    exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (102, '3', 'Ясли', 0)");
    addDoc(97, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (971, 97, 101, 1, 10)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (972, 97, 102, 3, 30)");
    TfrmReestr* w = gridRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> shown, orders;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.IsViewOnly());
        // Walks all rows into one text of number and name pairs and notes the last line of the
        // statement, which is where the sort is expected. The cursor returns to the first row
        // afterwards.
        auto rowsShown = [&] {
            std::string out;
            TqxQuery& q = *f.RowsQuery();
            for (q.first(); !q.eof(); q.next())
                out += q.fieldByName("nRow").displayText() + ":" + q.fieldByName("Name").asString() + " ";
            q.first();
            shown.push_back(out);
            orders.push_back(f.RowsQuery()->SQL().back());
        };
        rowsShown();
        // A large document's rows are sorted by the statement (grid mode).
        f.grdRows->setGridMode(true);
        for (const char* field : {"Name", "nRow"}) {
            GridColumn* c = f.grdRows->columnByField(field);
            ASSERT_NE(c, nullptr) << field;
            // Each click replaces the previous sort: after the second one the statement orders by
            // DOC.ID alone, with no trace of the name.
            f.grdDocRow->HeaderClick(c, false);
            rowsShown();
        }
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(97));
    w->Commands->itemEnterClick();
    // Rows are removed before the goods they refer to, and all of it before the checks, so that a
    // failed assertion cannot leave them for the next test.
    exec("DELETE FROM Doc WHERE IdDoc = 97");
    exec("DELETE FROM Label WHERE Id IN (101, 102)");
    EXPECT_EQ(shown, (std::vector<std::string>{"1:Мыло 2:Арбуз 3:Ясли ", "2:Арбуз 1:Мыло 3:Ясли ",
                                               "1:Мыло 2:Арбуз 3:Ясли "}));
    // Guards the indexing below, since a form that never ran its action leaves the list short.
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[1], "ORDER BY L.FULLNAME");
    EXPECT_EQ(orders[2], "ORDER BY DOC.ID");
}

// The goods' own fields become columns of the viewed rows, only those of the
// categories the document's section may hold when goods are kept by
// category.
TEST_F(DocRowGridTest, TheGoodsFieldsOfTheDocumentsCategoriesAreColumnsOfTheViewedRows) {
    // Leftover definitions would add columns of their own, so the table is cleared before the
    // test's two are put in.
    exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
    // The two fields belong to different categories, SORTX to 1 and COLORX to 2, so limiting the
    // section to category 1 must drop only the second.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "ShowInReestr, WidthInReestr, Status, Nomer) VALUES (911, 'LABEL', 1, 'SORTX', 'Сорт', 0, '20', 1, 1, 60, 0, 1)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "ShowInReestr, WidthInReestr, Status, Nomer) VALUES (912, 'LABEL', 2, 'COLORX', 'Цвет', 0, '20', 1, 1, 60, 0, 2)");
    exec("UPDATE Label SET SORTX = 'высший', COLORX = 'белый' WHERE Id = 100");
    exec("UPDATE CommonSpr SET LabelCategories = ',1,' WHERE Id = 10");
    addDoc(98, 1);
    TfrmReestr* w = gridRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> seen;
    // The same document is opened under both settings. Without the category rule both columns
    // appear; with it only Сорт remains, so the columns have to be chosen anew at each opening.
    for (const bool byCategory : {false, true}) {
        shop->UseCategoryBySection = byCategory;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            std::string line;
            // A missing column adds nothing to the line, so one text shows both which columns
            // exist and what they hold. The title comes from FieldNote and the column name from
            // FieldName with the Label_ prefix.
            for (const char* field : {"Label_SORTX", "Label_COLORX"})
                if (GridColumn* c = f.grdRows->columnByField(field))
                    line += c->title() + "=" + f.RowsQuery()->fieldByName(field).asString() + " ";
            seen.push_back(line);
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(98));
        w->Commands->itemEnterClick();
    }
    shop->UseCategoryBySection = false;
    exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 10");
    EXPECT_EQ(seen, (std::vector<std::string>{"Сорт=высший Цвет=белый ", "Сорт=высший "}));
}

// The edited document's rows carry the goods' own fields too: the rows read
// and the rows added afterwards show their goods' values.
TEST_F(DocRowGridTest, TheGoodsFieldsAreColumnsOfTheEditedRowsReadAndAdded) {
    exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "ShowInReestr, WidthInReestr, Status, Nomer) VALUES (913, 'LABEL', 1, 'SORTX', 'Сорт', 0, '20', 1, 1, 60, 0, 1)");
    exec("UPDATE Label SET SORTX = 'высший' WHERE Id = 100");
    // A second item with a different value, so that the added row cannot pass by repeating the
    // value of the first one.
    exec("INSERT INTO Label (Id, Code, FullName, Status, SORTX) VALUES (103, '4', 'Груша', 0, 'первый')");
    addDoc(96, 1);
    TfrmReestr* w = gridRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> seen;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        GridColumn* c = f.grdRows->columnByField("Label_SORTX");
        ASSERT_NE(c, nullptr);
        // Edited rows live in the document's local table, while the viewed rows of the other tests
        // come from the query.
        qx::db::LocalTable& t = *f.Document->LocalTable();
        auto shown = [&] {
            std::string line = c->title() + ":";
            for (t.first(); !t.eof(); t.next()) line += " " + t.fieldByName("Label_SORTX").asString();
            seen.push_back(line);
        };
        shown();
        // A row added as a card adds one: posted, then the rows refreshed.
        t.append();
        t["IdRow"].setAsInteger(9601);
        // Only the goods' id is given; Label_SORTX is not written by the test, so "первый" can
        // appear only if the form looks it up for item 103.
        t["IdLabel"].setAsInteger(103);
        t["Kol"].setAsFloat(1);
        t.post();
        f.RefreshRows(true);
        shown();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(96));
    w->Commands->OnBtnEditClick();
    exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
    exec("DELETE FROM Label WHERE Id = 103");
    // The first text is taken before the row is added and the second after the refresh, so the row
    // that was read must keep its value as well.
    EXPECT_EQ(seen, (std::vector<std::string>{"Сорт: высший", "Сорт: высший первый"}));
}

} // namespace
