// The menu, its price lists, the dish calculations with the production
// references, the calculation items and the units' coefficients: what the
// installer writes and what their cards do.

#include "install/RestaurantSetFixture.h"

#include "platform/db/LocalDatabase.h"
#include "core/data/ReportVariables.h"
#include "core/data/csBDEQuery.h"
#include "references/AnyTableDetail.h"
#include "ui/base/EditCtrl.h"
#include "platform/image/Picture.h"
#include "ui/base/UnitFrameViewer.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/base/InfoMemo.h"
#include "ui/grids/csPanelCode.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace restaurant_set_tests;

// The keys that the first test installs together and then runs a second time, so both runs cover
// the same set. A namespace-scope initializer_list keeps its backing array for the life of the
// program, so passing it on by value is fine.
const std::initializer_list<const char*> kMenuKeys = {"RESTAURANTPRICE", "RESTAURANTPRICES", "RESTAURANTCALCS",
                                                 "RESTAURANTCALCITEMS", "RESTAURANTKOEFFORCALCS"};

// The tests read the written definitions back by alias, because ids depend on what else was
// installed, and drive the cards through the responder's handlers. The database outlives a single
// test, so a test that counts rows or uses fixed ids first clears the tables it relies on.
class RestaurantMenuCalcsTest : public RestaurantSetTest {
protected:
    // Takes the lowest id if an alias occurs more than once. The tests build the expected link
    // text from it: a link to a definition with id 17 is stored as "3,17".
    static int byAlias(const char* Alias) {
        return int(count("SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE AliasName = :A ORDER BY Id", {{"A", std::string(Alias)}}));
    }
    // Column is spliced into the SQL text, so it must be a plain column name from the test itself,
    // while Alias and Field are bound. The result tells "<null>", for a field that does not exist
    // or a NULL column, from "", a column stored as empty. The TableName condition matters: rows
    // for 'LABEL' keep a goods category in IdTypeSpr, and that number may equal a definition's id.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT f.") + Column +
                                          " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                          "WHERE d.AliasName = :A AND f.TableName = 'ANYTABLE' AND f.FieldName = :F",
                                      {{"A", std::string(Alias)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string("<null>") : Trim(v.asString());
    }
    // A definition as another module would have written it, with one field.
    static int define(const char* Table, const char* Alias, const char* Field) {
        // One info object serves twice: first for the definition, whose WriteTable yields the id,
        // then for the field that must carry this id. The Clear between them keeps the
        // definition's values out of the field.
        TShopAnyTableSprInfo info;
        info.Clear();
        info.Name = Alias;
        info.SetTableName(Table);
        info.SetAliasName(Alias);
        info.IdSettingGroup = kRestaurantSettingGroup;
        const int id = info.WriteTable();
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        info.Nomer = 1;
        info.SetFieldName(Field);
        info.FieldType = 0;
        info.FieldLength = "10";
        info.FieldNote = Field;
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(info.WriteField());
        return id;
    }
    // Looks the start step up by its exact caption. If no caption matches, nothing runs and
    // nothing fails here, so a renamed step would only show later, in the tests that open cards.
    void reports() {
        qx::modules::StartContext context;
        for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
            if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    }
    // The tables behind the definitions, the local database the cards keep
    // their lines in, and both rights on the tables named.
    void cards(std::initializer_list<const char*> Tables) {
        // The definitions go in first: the deletes at the end of this method need the tables to
        // exist, and a card under test links to other references of the set, such as the groups
        // and the services.
        install({"RESTAURANTPRICE", "RESTAURANTPRICES", "RESTAURANTCALCS", "RESTAURANTCALCITEMS", "RESTAURANTDEVISIONS",
                 "RESTAURANTPRICEGROUPS", "RESTAURANTPRICESUBGROUPS", "RESTAURANTSERVICES"},
                true, true, true);
        reports();
        // The registry is given a raw pointer, and the fixture stays the owner. That is why
        // TearDown has to take the name back before this object is destroyed.
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        std::string rights;
        // Each named table adds one line made of its task number and the list of rights. For a
        // task number of 12 the line reads "12=,1,2,3,4,".
        for (const char* t : Tables) rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
        user.Rights.SetText(rights + "3=,394,\r\n");
        // The records of earlier tests on the same database.
        for (const char* t : {"Restaurant_Prices", "Restaurant_PricesRows", "Restaurant_Price", "Restaurant_Calcs"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        // Unregistered while the database still exists. The members are destroyed only after
        // TearDown, so from here on the name no longer leads to an object about to go.
        RegisterLocalDatabase("DBTEMP", nullptr);
        shop->csReport = nullptr;
        RestaurantSetTest::TearDown();
    }
    // Gives null both when there is no such component and when it has another type, so callers
    // assert the result before using it. The component's name is a prefix for its kind followed by
    // the field's name, as in E_NAME, N_PRICE or P_PHOTO.
    template <class T>
    static T* control(TfrmAnyTableSprKart& K, const std::string& Name) {
        return dynamic_cast<T*>(K.sbFields->findComponent(Name));
    }

    // Declared before the local database on purpose: members are destroyed in reverse order, so
    // the database object is gone before the directory that holds it is removed.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Checks the outcome of one joint install in detail, then takes checksums and runs the same keys
// again. The detailed checks come first so that a failure points at a field and not just at a
// differing checksum.
TEST_F(RestaurantMenuCalcsTest, EveryKeyInstallsOnceAndASecondRunChangesNothing) {
    printers(false).Run();
    install(kMenuKeys);
    // Five keys leave thirteen definitions, since one key may write several. Comparing with
    // exactly 1 catches both a missing definition and one written twice.
    for (const char* alias : {"RSTPICE", "RSTPRICESRW", "RSTPICES", "RSTCALC", "MFLABELS", "MFMNKNDS", "MF_PROCS", "MF_PROCLOS",
                              "MF_C", "MF_C_INLABEL", "RSTCALCITEM", "RSTCALCITES", "RSTKOEFFORCALCS"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = :A", {{"A", std::string(alias)}}), 1) << alias;
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE AliasName = 'MFMNKNDS'").asString(),
              "Производство. Выиды меню для плана производства");
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE AliasName = 'RSTPRICESRW'").asString(), "Ресторан. Прейскуранты. Строки");
    EXPECT_EQ(count("SELECT IsHideClosed FROM DefineSprInAnyTable WHERE AliasName = 'RSTPICE'"), 1);
    EXPECT_EQ(count("SELECT IsVirtual FROM DefineSprInAnyTable WHERE AliasName = 'MFLABELS'"), 1);
    // Links inside a key resolve; the price lists' rows list their dishes.
    EXPECT_EQ(aliasField("RSTPICES", "ROWS", "FieldSpr"), "3," + std::to_string(byAlias("RSTPRICESRW")));
    // The expected ids are looked up by alias at run time. A link whose target was not found would
    // hold "3,0", as the items test below shows, and so would fail here.
    EXPECT_EQ(aliasField("RSTPRICESRW", "IDPRICE", "FieldSpr"), "3," + std::to_string(byAlias("RSTPICE")));
    EXPECT_EQ(aliasField("RSTCALC", "CALCULATION", "FieldSpr"), "3," + std::to_string(byAlias("RSTCALCITES")));
    EXPECT_EQ(aliasField("RSTPICE", "CALCULATION", "FieldSpr"), "3," + std::to_string(byAlias("RSTCALC")));
    EXPECT_EQ(aliasField("MF_PROCLOS", "IDPROCESS", "FieldSpr"), "3," + std::to_string(byAlias("MF_PROCS")));
    // The fixed scripts: the production calculation's activation compiles,
    // its button sums the Latin column, a calculation's dish lines are one block.
    EXPECT_NE(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE AliasName = 'MF_C'").asString().find(
                  "FORM.PAGE1.Caption := 'Заголовок';"),
              std::string::npos);
    EXPECT_NE(aliasField("MF_C", "BTNCALCNETTO", "OnChangeScript").find("CALCULATION.GETSUM.NETTO"), std::string::npos);
    EXPECT_EQ(aliasField("MF_C_INLABEL", "DESCRIPTION", "Nomer"), "10");
    // Queried directly and not through aliasField, which trims: the spaces around this caption are
    // part of the expected text.
    EXPECT_EQ(value("SELECT f.FieldNote FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "d.AliasName = 'RSTCALC' AND f.FieldName = 'BTNCALCNETTO'")
                  .asString(),
              "   Расчет \"Нетто\"   ");
    EXPECT_EQ(aliasField("RSTCALC", "BTNCALCNETTO", "IsFormula"), "1");
    // The empty string is deliberate: aliasField would give "<null>" for a NULL column, so this
    // asks for a stored empty default.
    EXPECT_EQ(aliasField("RSTCALC", "BTNCALCNETTO", "DefaultValue"), "");
    EXPECT_EQ(aliasField("RSTPRICESRW", "IDPRICE_EDVOLUME", "IsVirtual"), "1");
    EXPECT_EQ(aliasField("RSTPRICESRW", "PRICE", "IsVirtual"), "0");
    // This flag is what the card enforces when a second primary price list is entered; the test of
    // the single primary list below relies on it.
    EXPECT_EQ(aliasField("RSTPICES", "ISPRIMARY", "IsUnique"), "1");
    EXPECT_EQ(aliasField("RSTPICES", "ISFULL", "IsUnique"), "1");
    // The choices are separated by a lone carriage return, with none after the last one.
    EXPECT_EQ(aliasField("RSTPICE", "PRINTMARK", "ListValues"), "Печатать марку\rПечатать марку подтверждения\rНе печатать");
    // Taken after the first run. The second run has to satisfy two separate checks: it reports no
    // result, and the checksums prove that nothing was changed without being reported.
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys(kMenuKeys);
    again.Run();
    EXPECT_TRUE(again.Errors().empty()) << reference_set_checks::joined(again.Errors());
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
    reference_set_checks::expectScriptsCompile();
}

TEST_F(RestaurantMenuCalcsTest, TheMenuIsNumberedByTheShortNameAndFollowsTheSettings) {
    printers(false).Run();
    // The short name's attribute, made here unless an earlier run made it:
    // the menu refers to it by its name, whatever its id.
    exec("INSERT INTO DefineSprAttr (Id, Name) SELECT 41, 'Краткое название товара' FROM RDB$DATABASE WHERE NOT "
         "EXISTS (SELECT * FROM DefineSprAttr WHERE Name = 'Краткое название товара')");
    const std::string shortName =
        "0," + value("SELECT Id FROM DefineSprAttr WHERE Name = 'Краткое название товара'").asString();
    struct Case {
        bool ShortName;
        const char* FullName;
        const char* NameNo;
        const char* MMaNo;
    };
    // With the setting on, one extra field, IDSHORTNAME, stands before the name. NAME moves from 7
    // to 8, MMA from 49 to 50, and the field count grows from 51 to 52. PROPS and SETSROWS keep 50
    // and 51 in both cases, so with the short name on MMA and PROPS share number 50.
    for (const Case& c : {Case{true, "[IDSHORTNAME] [NAME]", "8", "50"}, Case{false, "[NAME]", "7", "49"}}) {
        SCOPED_TRACE(c.ShortName);
        // Only the fields are cleared; the definition's own row stays from the first pass. The
        // second pass therefore has to write its fields afresh, with the numbers of the other
        // setting.
        exec("DELETE FROM DefineSprFields");
        setSetting("isUseShortName", c.ShortName ? "1" : "0");
        install({"RESTAURANTPRICE"});
        EXPECT_EQ(aliasField("RSTPICE", "FULLNAME", "DefaultValue"), c.FullName);
        // With the setting off the field is not written, which aliasField reports as "<null>".
        EXPECT_EQ(aliasField("RSTPICE", "IDSHORTNAME", "FieldSpr"), c.ShortName ? shortName : "<null>");
        EXPECT_EQ(aliasField("RSTPICE", "NAME", "Nomer"), c.NameNo);
        EXPECT_EQ(aliasField("RSTPICE", "MMA", "Nomer"), c.MMaNo);
        EXPECT_EQ(aliasField("RSTPICE", "PROPS", "Nomer"), "50");
        EXPECT_EQ(aliasField("RSTPICE", "SETSROWS", "Nomer"), "51");
        EXPECT_EQ(aliasField("RSTPICE", "SETSROWS", "FieldNote"), "");
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", byAlias("RSTPICE")}}),
                  c.ShortName ? 52 : 51);
        // The menu must link to the attribute found by name and not add a second one.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprAttr WHERE Name = 'Краткое название товара'"), 1);
    }
    // No primary price list: the price is not in the register; the kinds of
    // menu and the order notes show only where the settings ask for them.
    EXPECT_EQ(aliasField("RSTPICE", "PRICE", "ShowInReestr"), "0");
    EXPECT_EQ(aliasField("RSTPICE", "IDMENU", "IsVisible"), "0");
    EXPECT_EQ(aliasField("RSTPICE", "KINDINPUTPRIM", "IsVisible"), "0");
    // The price lists are installed before the next two statements because those need their table.
    // The primary row and both settings must be in place before the menu is installed again, as
    // the installer reads them while it runs.
    install({"RESTAURANTPRICES"}, true, true, true);
    exec("DELETE FROM Restaurant_Prices");
    exec("INSERT INTO Restaurant_Prices (Id, Name, IsPrimary) VALUES (1, 'Основной', 1)");
    setSetting("IsUseKindOfMenu", "1");
    setSetting("isUsePrimInOrder", "1");
    // An obsolete field of the menu goes, the same field of another definition stays.
    define("RESTAURANT_OTHER", "RSTOTHER", "TIMERATE");
    // Number 60 differs from the 1 that define gives the same field in the other definition, so
    // the last check of this test also shows that the row left over is the other definition's own.
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, Nomer) VALUES (9901, :I, 'ANYTABLE', 'TIMERATE', 60)",
         {{"I", byAlias("RSTPICE")}});
    // The fields already exist here with their flags at 0, so this run shows that a repeated
    // install follows changed settings and does not leave the earlier values alone.
    install({"RESTAURANTPRICE"});
    EXPECT_EQ(aliasField("RSTPICE", "PRICE", "ShowInReestr"), "1");
    EXPECT_EQ(aliasField("RSTPICE", "IDMENU", "IsVisible"), "1");
    EXPECT_EQ(aliasField("RSTPICE", "IDMENU", "Is_Always"), "1");
    EXPECT_EQ(aliasField("RSTPICE", "KINDINPUTPRIM", "IsVisible"), "1");
    // Asks for the Id column, so "<null>" can only mean that the row itself is gone.
    EXPECT_EQ(aliasField("RSTPICE", "TIMERATE", "Id"), "<null>");
    EXPECT_EQ(aliasField("RSTOTHER", "TIMERATE", "Nomer"), "1");
}

TEST_F(RestaurantMenuCalcsTest, TheGoodsCardsOfTheCookedCategoriesGetTheWeightAndNutritionFields) {
    printers(false).Run();
    exec("DELETE FROM DefineSprFields");
    for (int id : {3, 38, 40})
        exec("UPDATE OR INSERT INTO LabelCategory (Id, Name) VALUES (:I, :N) MATCHING (Id)", {{"I", id}, {"N", "Категория " + std::to_string(id)}});
    // Categories 3 and 40 are now sure to exist and 38 sure to be missing, whatever earlier tests
    // left. The first install must skip the missing category; the second, after it is added, must
    // fill it in.
    exec("DELETE FROM LabelCategory WHERE Id = 38");
    // The add mark off: the goods cards get their fields all the same.
    install({"RESTAURANTCALCS"}, false, true);
    // For goods cards IdTypeSpr holds the category's id, not a definition's. The numbers are
    // gathered in a set, so two fields sharing a number count once.
    auto numbers = [](int Category) {
        std::set<int> n;
        for (const auto& row : SelectRows(MainConnectionName, "SELECT Nomer FROM DefineSprFields WHERE TableName = 'LABEL' AND IdTypeSpr = :I",
                                          {{"I", Category}})
                                   .Rows)
            n.insert(int(row[0].asInt64()));
        return n;
    };
    std::set<int> cooked{50};
    // Numbers 99 to 112 are fourteen fields, fifteen with number 50. Category 38 is expected to
    // get the same fields without number 50, hence the copy with it erased.
    for (int n = 99; n <= 112; ++n) cooked.insert(n);
    std::set<int> raw = cooked;
    raw.erase(50);
    EXPECT_EQ(numbers(3), cooked);
    EXPECT_EQ(numbers(40), cooked);
    EXPECT_TRUE(numbers(38).empty());
    // With the add mark off, no calculation definition was created, so the goods fields checked
    // above do not depend on it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = 'RSTCALC'"), 0);
    exec("INSERT INTO LabelCategory (Id, Name) VALUES (38, 'Полуфабрикаты')");
    install({"RESTAURANTCALCS"});
    EXPECT_EQ(numbers(38), raw);
    EXPECT_EQ(count("SELECT IsVirtual FROM DefineSprFields WHERE TableName = 'LABEL' AND IdTypeSpr = 3 AND FieldName = 'PROPS'"), 1);
    EXPECT_EQ(value("SELECT FieldHint FROM DefineSprFields WHERE TableName = 'LABEL' AND IdTypeSpr = 40 AND FieldName = 'MMA'").asString(),
              "На 100 гр. или шт.");
    const std::string before = reference_set_checks::checksums();
    TReferenceSetRun again = keys({"RESTAURANTCALCS"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), before);
}

TEST_F(RestaurantMenuCalcsTest, TheOldItemsDefinitionEndsAsTheMainOneWithTheViewBesideIt) {
    printers(false).Run();
    // The definition starts under the alias RSTCALCITEMS. The installer must take over this very
    // row, which is why its id is kept: it has to turn up later under RSTCALCITES, with a second
    // definition, RSTCALCITEM, on the same table.
    const int old = define("RESTAURANT_CALCITEMS", "RSTCALCITEMS", "IDLABEL");
    install({"RESTAURANTCALCITEMS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_CALCITEMS'"), 2);
    EXPECT_EQ(byAlias("RSTCALCITES"), old);
    EXPECT_GT(byAlias("RSTCALCITEM"), 0);
    // The main definition is hidden in the menu and the view is not, so the table shows up there
    // once although it has two definitions.
    EXPECT_EQ(count("SELECT HideInMenu FROM DefineSprInAnyTable WHERE Id = :I", {{"I", old}}), 1);
    EXPECT_EQ(count("SELECT HideInMenu FROM DefineSprInAnyTable WHERE AliasName = 'RSTCALCITEM'"), 0);
    // The calculations are not installed yet, so the link has no target and ends in 0. The joint
    // install below has to replace it with the real id.
    EXPECT_EQ(aliasField("RSTCALCITEM", "IDCALC", "FieldSpr"), "3,0");
    EXPECT_EQ(aliasField("RSTCALCITES", "IDCALC", "FieldType"), "3");
    EXPECT_EQ(aliasField("RSTCALCITES", "IDCALC", "IsVisible"), "0");
    EXPECT_EQ(aliasField("RSTCALCITES", "KOEF", "ShowInPI"), "1");
    // The calculations defined, the link finds them.
    install({"RESTAURANTCALCS", "RESTAURANTCALCITEMS"});
    EXPECT_EQ(aliasField("RSTCALCITEM", "IDCALC", "FieldSpr"), "3," + std::to_string(byAlias("RSTCALC")));
    // Still two: the repeated install recognised both definitions and added no third.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_CALCITEMS'"), 2);
    // The costing card's query for the items' definition finds the main one, with packet input by the product.
    const TSelectedRows d = SelectRows(MainConnectionName,
                                       "SELECT FIRST 1 Id, PIFieldName FROM DefineSprInAnyTable WHERE UPPER(AliasName) = "
                                       "'RSTCALCITES' AND UPPER(TableName) = 'RESTAURANT_CALCITEMS'");
    ASSERT_FALSE(d.Empty());
    EXPECT_EQ(int(d.Rows[0][0].asInt64()), old);
    EXPECT_EQ(Trim(d.Rows[0][1].asString()), "IDLABEL");
}

TEST_F(RestaurantMenuCalcsTest, TheProductionItemsGetTheirWeightFieldsWithoutTheOutputsDefault) {
    printers(false).Run();
    define("MF_LABELCALCULATION", "MF_LC", "IDLABELPRODUCT");
    define("MF_LCVIEW", "MF_LCV", "IDLABELPRODUCT");
    define("MF_CPLAN", "MF_CPL", "NAME");
    // The first pass runs without the calculations, so MF_C_INLABEL does not exist and its OUTCOME
    // reads "<null>". In the second pass it exists and OUTCOME has the default "1", while
    // ISNOTMANUFACT in MF_LC must keep its empty default in both.
    for (const bool inLabel : {false, true}) {
        SCOPED_TRACE(inLabel);
        if (inLabel) install({"RESTAURANTCALCS"});
        install({"RESTAURANTCALCITEMS"});
        EXPECT_EQ(aliasField("MF_LC", "ISNOTMANUFACT", "DefaultValue"), "");
        EXPECT_EQ(aliasField("MF_LC", "ISNOTMANUFACT", "Nomer"), "10");
        EXPECT_EQ(aliasField("MF_C_INLABEL", "OUTCOME", "DefaultValue"), inLabel ? "1" : "<null>");
    }
    EXPECT_EQ(aliasField("MF_LC", "WEIGHT", "Nomer"), "5");
    EXPECT_NE(aliasField("MF_LC", "IDPROCESS", "OnChangeScript").find("IDLABELPRODUCT.ID"), std::string::npos);
    EXPECT_EQ(aliasField("MF_LCV", "NETTO", "Nomer"), "7");
    EXPECT_EQ(aliasField("MF_LCV", "PRIM", "Nomer"), "7");
    EXPECT_EQ(aliasField("MF_CPL", "IDDEVISION", "IsVisible"), "0");
    EXPECT_EQ(aliasField("MF_CPL", "IDDEVISION", "ShowInReestr"), "0");
    EXPECT_EQ(aliasField("MF_CPL", "CYCLENUMBER", "Nomer"), "1");
    // These two tables were given no definition above, and the installer must not create one: it
    // extends only the production definitions that it finds.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName IN ('MF_CFIXED', 'MF_CFACT')"), 0);
    reference_set_checks::expectScriptsCompile();
    // The ingredients field of the calculations entered from a goods card, written
    // by the production module, takes its caption; a rerun leaves it be.
    exec("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldNote, Nomer) VALUES "
         "(9902, :I, 'ANYTABLE', 'CALCULATION', 'Состав', 13)",
         {{"I", byAlias("MF_C_INLABEL")}});
    install({"RESTAURANTCALCS"});
    EXPECT_EQ(aliasField("MF_C_INLABEL", "CALCULATION", "FieldNote"), "Спецификация");
    TReferenceSetRun again = keys({"RESTAURANTCALCS"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
}

TEST_F(RestaurantMenuCalcsTest, APriceListRowKeepsItsTypedPriceAndTakesTheDishsPriceOnlyForANewDish) {
    printers(false).Run();
    cards({"RESTAURANT_PRICESROWS"});
    // The dishes cost 120 and 40 and the row holds 99, so the price seen in the card shows where
    // it came from.
    exec("INSERT INTO Restaurant_Price (Id, FullName, Price, DefaultQuantity, EdVolume) VALUES (1, 'Суп', 120, 1, 'шт')");
    exec("INSERT INTO Restaurant_Price (Id, FullName, Price, DefaultQuantity, EdVolume) VALUES (2, 'Чай', 40, 1, 'шт')");
    exec("INSERT INTO Restaurant_PricesRows (Id, IdPrices, IdPrice, Price) VALUES (10, 1, 1, 99)");
    const int rows = definition("RESTAURANT_PRICESROWS");
    struct Case {
        int Dish;  // 0: left as it is
        double Price;
    };
    // Both cases edit the same row in turn. Opening and saving it untouched must keep 99 and not
    // fetch the dish's 120; choosing dish 2 must then bring in its price, 40.
    for (const Case& c : {Case{0, 99}, Case{2, 40}}) {
        SCOPED_TRACE(c.Dish);
        double shown = -1;
        bool saved = false;
        // Registered before the card is opened, since EditAnyTableRecord returns only once the
        // card is closed. The starting values -1 and false make the checks after the call fail if
        // the card never appears or an assertion leaves the handler early.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            auto* dish = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDPRICE"));
            auto* price = control<TEditNumber>(kart, "N_PRICE");
            ASSERT_TRUE(dish && price);
            if (c.Dish) {
                dish->SetIdValue(c.Dish);
                // The id is set from code, so the change is announced to the controls explicitly,
                // as the other card tests here do too.
                kart.Controls->FieldValueChanged(dish);
            }
            shown = price->GetValue();
            saved = kart.BtnOkClick();
            // A refused save leaves the card open. Cancelling it ends the modal loop, and the
            // refusal is then reported by the expectations below.
            if (!saved) kart.setModalResult(mr::Cancel);
        });
        EditAnyTableRecord("RESTAURANT_PRICESROWS", rows, 10, 0, false);
        EXPECT_DOUBLE_EQ(shown, c.Price) << reference_set_checks::joined(boxes);
        EXPECT_TRUE(saved) << reference_set_checks::joined(boxes);
        // Read from the table, because the number shown in the card does not prove what was
        // stored.
        EXPECT_DOUBLE_EQ(value("SELECT Price FROM Restaurant_PricesRows WHERE Id = 10").asDouble(), c.Price);
    }
}

TEST_F(RestaurantMenuCalcsTest, OnlyOnePriceListIsPrimary) {
    printers(false).Run();
    cards({"RESTAURANT_PRICES"});
    exec("INSERT INTO Restaurant_Prices (Id, Name, IsPrimary) VALUES (1, 'Основной', 1)");
    struct Case {
        const char* Name;
        bool Primary;
        bool Saved;
    };
    // List 1 is already primary. The first case asks for a second primary list and must be
    // refused; the second has the box cleared and must be saved.
    for (const Case& c : {Case{"Банкетный", true, false}, Case{"Летний", false, true}}) {
        SCOPED_TRACE(c.Name);
        // Messages gather across cards, so without this a message from an earlier case could be
        // taken for one of this case.
        boxes.clear();
        bool saved = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            auto* name = control<Control>(kart, "E_NAME");
            auto* primary = control<CheckBox>(kart, "chb_ISPRIMARY");
            ASSERT_TRUE(name && primary);
            name->setText(c.Name);
            primary->setChecked(c.Primary);
            saved = kart.BtnOkClick();
            if (!saved) kart.setModalResult(mr::Cancel);
        });
        int id = 0;
        InsertAnyTableRecord("RESTAURANT_PRICES", definition("RESTAURANT_PRICES"), id);
        EXPECT_EQ(saved, c.Saved) << reference_set_checks::joined(boxes);
        if (!c.Saved) {
            // The whole message is compared; the name in the angle brackets is the field's
            // caption.
            EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Параметр <Основной> нарушает условие уникальности"), boxes.end())
                << reference_set_checks::joined(boxes);
        }
    }
    // The original list and the one saved in the second case: the refused card must leave no row
    // behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Restaurant_Prices"), 2);
}

TEST_F(RestaurantMenuCalcsTest, TheNettoButtonSumsTheSpecificationsRows) {
    printers(false).Run();
    cards({"RESTAURANT_CALCS"});
    double netto = -1;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        auto* rows = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent("P_CALCULATION"));
        auto* button = control<Button>(kart, "btn_BTNCALCNETTO");
        auto* sum = control<TEditNumber>(kart, "N_NETTO");
        ASSERT_TRUE(rows) << "rows";
        ASSERT_TRUE(button) << "button";
        ASSERT_TRUE(sum) << "sum";
        // The rows are written straight into the panel's local table, whose columns are named by
        // the definition's alias and the field, joined by an underscore.
        local->execSql("INSERT INTO " + rows->LocalTableName +
                       " (Id, Status, IsEdit, RSTCALCITES_IDLABEL, RSTCALCITES_NETTO) VALUES (901, 0, 2, 1, 0.150)");
        local->execSql("INSERT INTO " + rows->LocalTableName +
                       " (Id, Status, IsEdit, RSTCALCITES_IDLABEL, RSTCALCITES_NETTO) VALUES (902, 0, 2, 2, 0.075)");
        // The rows were added behind the panel's back, so it has to reopen the table before the
        // script can sum them.
        rows->ReopenLocalTable();
        // A value that cannot be the answer. If the button did nothing the field would still hold
        // 5, and if it added to the old value it would hold 5.225; the right sum is 0.150 + 0.075
        // = 0.225.
        sum->SetValue(5);
        button->click();
        netto = sum->GetValue();
        // Script errors are collected by the interpreter, so they are turned into test failures
        // here, with their text.
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
    }).result(mr::Cancel);
    int id = 0;
    InsertAnyTableRecord("RESTAURANT_CALCS", definition("RESTAURANT_CALCS"), id);
    EXPECT_NEAR(netto, 0.225, 1e-9) << reference_set_checks::joined(boxes);
}

TEST_F(RestaurantMenuCalcsTest, ADishShowsItsPhotoFromTheImageFolder) {
    printers(false).Run();
    cards({"RESTAURANT_PRICE"});
    exec("INSERT INTO Restaurant_Price (Id, FullName, Price, DefaultQuantity, EdVolume) VALUES (7, 'Суп', 120, 1, 'шт')");
    std::filesystem::create_directories(dir.path() / "images" / "RestaurantPrice");
    {
        // The stream lives in its own block, so the file is flushed and closed before the card
        // reads it. The picture is found by the dish's id, 7, as its file name.
        std::ofstream f(dir.path() / "images" / "RestaurantPrice" / "7.jpg", std::ios::binary);
        f << qx::image::encodePicture(qx::image::Picture::filled(2, 2, 0xff0000ffu), qx::image::ImageFormat::Jpeg);
    }
    ReportVariables().Set("IMAGE_PATH", Variant((dir.path() / "images").string()));
    std::string file, read;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        auto* photo = control<TcsPanelEditMemo>(kart, "P_PHOTO");
        ASSERT_TRUE(photo && photo->Viewer);
        // Both names are copied inside the handler, while the card still exists. An empty second
        // name means that no picture was loaded.
        file = photo->Viewer->FileName();
        read = photo->Viewer->HasPicture() ? photo->Viewer->PictureFileName : std::string();
    }).result(mr::Cancel);
    EditAnyTableRecord("RESTAURANT_PRICE", definition("RESTAURANT_PRICE"), 7, 0, false);
    // The variable is shared by the whole process, so it is emptied again for the tests that
    // follow.
    ReportVariables().Set("IMAGE_PATH", Variant(std::string()));
    // The name keeps the script's text; the picture is read from the folder.
    EXPECT_EQ(file, (dir.path() / "images").string() + "\\RestaurantPrice\\7.jpg") << reference_set_checks::joined(boxes);
    // The temporary directory may be reached through a symbolic link, so the expected path is
    // resolved before it is compared.
    EXPECT_EQ(std::filesystem::path(read), std::filesystem::weakly_canonical(dir.path() / "images" / "RestaurantPrice" / "7.jpg"));
}

// On an enterprise that has none of them, installing the menu makes the
// short names' attribute reference, the characteristics' tables and the
// picture folder's global variable: a dish card opened from the list shows
// no error and is saved with a short name picked from that reference.
TEST_F(RestaurantMenuCalcsTest, ADishIsTypedAndSavedOnAFreshEnterprise) {
    // The variable is kept both in the table and in the loaded set, so both are cleared before the
    // install to imitate an enterprise that never had it. The checks below look for it in both
    // places again.
    exec("DELETE FROM CommonVariables WHERE Upper(VarName) = 'IMAGE_PATH'");
    ReportVariables().Remove("IMAGE_PATH");
    printers(false).Run();
    cards({"RESTAURANT_PRICE", "RESTAURANT_PRICEGROUPS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'PROPERTYDEFINES'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonVariables WHERE VarName = 'IMAGE_PATH'"), 1);
    EXPECT_TRUE(ReportVariables().Exists("IMAGE_PATH"));
    const int attribute = int(count("SELECT Min(Id) FROM DefineSprAttr WHERE Name = 'Краткое название товара'"));
    ASSERT_GT(attribute, 0);
    EXPECT_EQ(aliasField("RSTPICE", "IDSHORTNAME", "FieldSpr"), "0," + std::to_string(attribute));
    exec("DELETE FROM SprAttr WHERE Id = 501");
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name, Status) VALUES (501, :T, 0, 'Борщ', 0)",
         {{"T", qx::db::Value(attribute)}});
    exec("DELETE FROM Restaurant_PriceGroups");
    exec("INSERT INTO Restaurant_PriceGroups (Id, Name) VALUES (1, 'Супы')");
    // Drops what the preparation may have left, so that the messages checked later come from the
    // card.
    boxes.clear();
    std::vector<std::string> memo;
    // No such window is expected. The handler closes it if it does appear and keeps its lines, so
    // the test fails with the text instead of waiting on an open window.
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& F) {
        memo = static_cast<TfrmInfoMemo&>(F).Memo->lines();
    }).result(mr::Ok);
    bool saved = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        auto* name = control<Edit>(kart, "E_NAME");
        auto* group = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDGROUP"));
        auto* shortName = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDSHORTNAME"));
        auto* modifier = control<CheckBox>(kart, "CHB_ISMODIFICATOR");
        auto* quantity = control<TEditNumber>(kart, "N_DEFAULTQUANTITY");
        ASSERT_TRUE(name && group && shortName && modifier && quantity);
        group->SetIdValue(1);
        kart.Controls->FieldValueChanged(group);
        shortName->SetIdValue(501);
        kart.Controls->FieldValueChanged(shortName);
        name->setText("с пампушками");
        kart.Controls->FieldValueChanged(name);
        // No price list is primary: the dish's own price is not shown.
        auto* price = control<TEditNumber>(kart, "N_PRICE");
        ASSERT_TRUE(price);
        EXPECT_FALSE(price->visible());
        // A dish is served somewhere: without a serving place it is refused.
        quantity->SetValue(1);
        EXPECT_FALSE(kart.BtnOkClick());
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
            return b.find("Укажите сервисы для блюда") != std::string::npos;
        })) << reference_set_checks::joined(boxes);
        // The expected refusal is removed, so the final check that no box is left covers what
        // happens from here to the save.
        boxes.clear();
        // A modifier is served without a serving place of its own.
        modifier->setChecked(true);
        quantity->SetValue(1);
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
        saved = kart.BtnOkClick();
        if (!saved) kart.setModalResult(mr::Cancel);
    });
    int id = 0;
    InsertAnyTableRecord("RESTAURANT_PRICE", definition("RESTAURANT_PRICE"), id);
    EXPECT_TRUE(memo.empty()) << reference_set_checks::joined(memo);
    EXPECT_TRUE(boxes.empty()) << reference_set_checks::joined(boxes);
    EXPECT_TRUE(saved);
    // Put together from the picked short name "Борщ" and the typed name, following the pattern
    // "[IDSHORTNAME] [NAME]".
    EXPECT_EQ(Trim(value("SELECT FullName FROM Restaurant_Price").asString()), "Борщ с пампушками");
    EXPECT_EQ(count("SELECT IdShortName FROM Restaurant_Price"), 501);
}

// The weights of an ingredient follow each other: net from gross and cold
// losses, output from net and hot losses, and a typed weight gives its loss
// back; a value only rounding apart is left as it is. The card shows the
// weights and losses with one decimal.
TEST_F(RestaurantMenuCalcsTest, AnIngredientsWeightsAndLossesFollowEachOther) {
    printers(false).Run();
    cards({"RESTAURANT_CALCITEMS"});
    // One change and the five values the card must show after it. The steps run on one card
    // without a reset, so each starts from the figures the previous one left and their order
    // cannot be changed.
    struct Step {
        const char* Field;
        double Value;
        double Koef, Losses, Clear, Cooking, Netto;
    };
    // The processing's losses for every product fill the losses still at 0.
    exec("DELETE FROM MF_PROCESSINGLOSS");
    exec("DELETE FROM MF_PROCESSES");
    exec("INSERT INTO MF_PROCESSES (Id, Name) VALUES (1, 'Варка')");
    exec("INSERT INTO MF_PROCESSINGLOSS (Id, IdProcess, IdLabel, PercentLosses, PercentCooking) VALUES (1, 1, 0, 10, 50)");
    // A gross weight of 200 with 10% lost gives 200 × 0.9 = 180 net, and 50% lost in cooking gives
    // 90. Typing an output of 120 turns the cooking loss into 1 − 120/180, or 33.3%. A net weight
    // of 150 gives 150 × 2/3 = 100 and a cold loss of 1 − 150/200 = 25%. At 150.2 the cold loss is
    // 24.9%, and with the output held at 100 the cooking loss becomes 1 − 100/150.2, or 33.4%.
    const Step steps[] = {
        {"IDPROCESS", 1, 0, 10, 0, 50, 0},
        {"KOEF", 200, 200, 10, 180, 50, 90},
        {"NETTO", 120, 200, 10, 180, 33.3, 120},
        // The output first, from the losses still in place; then both losses.
        {"CLEARWEIGHT", 150, 200, 25, 150, 33.3, 100},
        // The output rounds to the same 100: it stays.
        {"CLEARWEIGHT", 150.2, 200, 24.9, 150.2, 33.4, 100},
    };
    bool shown = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        // Recorded because the checks sit inside the handler: if the card never opened, none of
        // them would run and the test would pass without it.
        shown = true;
        auto number = [&](const std::string& Field) { return control<TEditNumber>(kart, "N_" + Field); };
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.Field) + "=" + std::to_string(s.Value));
            // The process is a reference chosen by id in a code panel; the other steps type into
            // number fields.
            if (std::string(s.Field) == "IDPROCESS") {
                auto* process = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDPROCESS"));
                ASSERT_TRUE(process);
                process->SetIdValue(int(s.Value));
                kart.Controls->FieldValueChanged(process);
            } else {
                TEditNumber* edit = number(s.Field);
                ASSERT_TRUE(edit);
                edit->SetValue(s.Value);
                kart.Controls->FieldValueChanged(edit);
            }
            for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
            // The card keeps one decimal, so a shown value may differ from the exact one by up to
            // 0.05; the extra 0.001 allows for binary rounding.
            EXPECT_NEAR(number("KOEF")->GetValue(), s.Koef, 0.051);
            EXPECT_NEAR(number("PERCENTLOSSES")->GetValue(), s.Losses, 0.051);
            EXPECT_NEAR(number("CLEARWEIGHT")->GetValue(), s.Clear, 0.051);
            EXPECT_NEAR(number("PERCENTCOOKING")->GetValue(), s.Cooking, 0.051);
            EXPECT_NEAR(number("NETTO")->GetValue(), s.Netto, 0.051);
        }
    }).result(mr::Cancel);
    int id = 0;
    // Opened by alias, since two definitions stand on this table and the table's name alone would
    // not say which card is meant.
    InsertAnyTableRecord("RESTAURANT_CALCITEMS", byAlias("RSTCALCITEM"), id);
    EXPECT_TRUE(shown) << reference_set_checks::joined(boxes);
}

} // namespace
