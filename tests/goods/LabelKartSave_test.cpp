// Saving the goods card: the checks, the value list, the full name and the
// one transaction of the save, on the program's own tables.

#include "goods/LabelKartSave.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "equipment/csBarCode.h"
#include "support/OtherWorkstation.h"

#include <gtest/gtest.h>

namespace {

// Builds card states in memory, passes them to Check and Save, and reads the rows back to see what
// was written and what was left alone. Categories, field definitions and item 900 are loaded once
// for the suite, while the goods settings are reset before each test. Check reports a refusal with
// the field to focus and collects warnings; Save composes the full name from a formula and writes
// the item. The bar-code uniqueness rule and the set difference of further bar codes are also
// called directly, on tables of inputs.
class LabelKartSaveTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // Both categories need their own definition of GOODSNAME, as the definitions are read per
        // category: row 501 serves category 1 and row 502 category 2. Item 900 is the existing
        // owner of code A1 and of the bar code that the uniqueness tests collide with.
        for (const char* sql : {
                 // A user field of the goods item, as the field setting adds it.
                 "ALTER TABLE Label ADD GOODSNAME VARCHAR(100)",
                 "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula, DefaultEd, DefaultNds, DefaultNacenka) "
                 "VALUES (1, 'Продукты', 0, '[GOODSNAME] [ED]', 'шт', 20, 25)",
                 "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (2, 'Пустые', 0, '[GOODSNAME]')",
                 "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, IsVisible, "
                 "Status, Nomer) VALUES (501, 'LABEL', 1, 'GOODSNAME', 'Наименование', 0, 1, 0, 1)",
                 "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, IsVisible, "
                 "Status, Nomer) VALUES (502, 'LABEL', 2, 'GOODSNAME', 'Наименование', 0, 1, 0, 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, BarCode) VALUES (900, 'A1', 'Чай шт', 'шт', 1, "
                 "'4006381333931')",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Puts back every setting that the tests below change, so that none of them depends on which
    // test ran before it.
    void SetUp() override {
        GoodsFixture::SetUp();
        goods->UseBarCode = true;
        goods->IsSomeBarCodeOnLabel = false;
        goods->BarCodeUnique = 0;
        goods->UseLabelPartia = false;
        goods->FieldsToUpdate.clear();
        goods->UseEdListSpr = false;
    }
    // Gives a state with a fresh id and the field definitions of its category, but no unit. Tests
    // that go through Check set Ed themselves or call ApplyCategoryDefaults first.
    TLabelKartState newItem(int category, const std::string& code, const std::string& name) {
        TLabelKartState s;
        s.IsNew = true;
        s.RecordId = gen.NextId("LABEL");
        s.IdCategory = category;
        s.Code = code;
        s.Fields = ReadFieldDefinitions("LABEL", category);
        s.UserValues.Add("GOODSNAME=" + name);
        return s;
    }
    TSelectedRows row(int id) {
        return SelectRows(MainConnectionName, "SELECT * FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    }
};

TEST_F(LabelKartSaveTest, ANewItemTakesItsCategoryDefaultsAndItsNameByTheFormula) {
    TLabelKartState s = newItem(1, "N1", "Кефир");
    // Category 1 supplies the unit шт, the tax 20 and the markup 25. This has to come before
    // Check, which refuses an item without a unit, and before Save, whose formula "[GOODSNAME]
    // [ED]" then gives "Кефир шт".
    ApplyCategoryDefaults(*goods, s);
    EXPECT_EQ(s.Ed, "шт");
    EXPECT_DOUBLE_EQ(s.NDS, 20);
    TLabelKartSave save(*shop, *goods);
    std::string message;
    TLabelKartField focus;
    ASSERT_TRUE(save.Check(s, message, focus)) << message;
    ASSERT_TRUE(save.Save(s, message)) << message;
    const TSelectedRows r = row(s.RecordId);
    // Stops the test when the row is missing, since the lines below read row 0.
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Field(0, "FULLNAME").asString(), "Кефир шт");
    EXPECT_EQ(r.Field(0, "FULLNAME_IND").asString(), "КЕФИР ШТ");
    EXPECT_EQ(r.Field(0, "GOODSNAME").asString(), "Кефир");
    EXPECT_DOUBLE_EQ(r.Field(0, "NDS").asDouble(), 20);
    EXPECT_DOUBLE_EQ(r.Field(0, "NACENKA").asDouble(), 25);
    EXPECT_EQ(r.Field(0, "IDPARENT").asInt64(), 0);
    EXPECT_FALSE(r.Field(0, "DATESEB").isNull());
}

// A category's formula changed while the program runs (here by another
// attachment's statement) names the next item saved.
TEST_F(LabelKartSaveTest, AFormulaChangedSinceTheLastSaveNamesTheNextItem) {
    // One save object serves both items on purpose: a formula remembered from the first save would
    // name the second item "Творог" instead of "Творог (весовой)".
    TLabelKartSave save(*shop, *goods);
    std::string message;
    TLabelKartState first = newItem(2, "F1", "Сыр");
    ASSERT_TRUE(save.Save(first, message)) << message;
    EXPECT_EQ(row(first.RecordId).Field(0, "FULLNAME").asString(), "Сыр");
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE LabelCategory SET FullNameFormula = '[GOODSNAME] (весовой)' "
                                                "WHERE Id = 2"));
    TLabelKartState second = newItem(2, "F2", "Творог");
    ASSERT_TRUE(save.Save(second, message)) << message;
    EXPECT_EQ(row(second.RecordId).Field(0, "FULLNAME").asString(), "Творог (весовой)");
    // The category row is shared by the whole suite. With the changed formula still in place, the
    // test of an empty name would get "(весовой)" as a name and no refusal.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE LabelCategory SET FullNameFormula = '[GOODSNAME]' WHERE Id = 2"));
}

// One code typed on two workstations at once: while the first save is
// between its count and its write, the second is told to try again; once
// the first has written, the second is told the code is taken. One item
// has the code.
TEST_F(LabelKartSaveTest, OneCodeSavedOnTwoWorkstationsAtOnceGoesToOneItem) {
    qx::test::OtherWorkstation other(shop->Connection());
    TLabelKartSave here(*shop, *goods), there(other.shop, *goods);
    TLabelKartState mine = newItem(1, "R1", "Мед"), theirs = newItem(1, "R1", "Джем");
    std::string message, otherMessage;
    // Starts as true so that the test also fails if the probe never reaches the "code counted"
    // step.
    bool otherSaved = true;
    // The second save runs inside the first one, after it has counted the items with this code and
    // before it writes. It must therefore refuse at once: if it waited for the first save to
    // finish, neither could go on.
    here.StepProbe = [&](const char* step) {
        if (std::string_view(step) == "code counted") otherSaved = there.Save(theirs, otherMessage);
    };
    ASSERT_TRUE(here.Save(mine, message)) << message;
    EXPECT_FALSE(otherSaved);
    EXPECT_EQ(otherMessage, "Код товара R1 сохраняется на другой рабочей станции. Повторите попытку позже");
    // The same state is tried again after the first save has finished. The answer changes from
    // "try later" to a final refusal, because the count now finds the stored item.
    EXPECT_FALSE(there.Save(theirs, otherMessage));
    EXPECT_EQ(otherMessage, "Код товара должен быть уникальным");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE Code = 'R1'").asInt64(), 1);
    // The claim went with the save: the next item of another code is saved.
    TLabelKartState next = newItem(1, "R2", "Джем");
    EXPECT_TRUE(there.Save(next, otherMessage)) << otherMessage;
}

TEST_F(LabelKartSaveTest, RefusalsBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(TLabelKartState&)> change;
        const char* message;
        // The accepted case expects {}, the zero value, which must equal the None that focus is
        // set to before the call.
        TLabelKartField focus;
    } cases[] = {
        {"no category", [](TLabelKartState& s) { s.IdCategory = 0; }, "Необходимо указать категорию товара",
         TLabelKartField::Category},
        {"empty code", [](TLabelKartState& s) { s.Code = "  "; }, "Код товара обязателен для ввода",
         TLabelKartField::Code},
        {"code of another item", [](TLabelKartState& s) { s.Code = "A1"; }, "Код товара должен быть уникальным",
         TLabelKartField::Code},
        {"a quote in the code is only text", [](TLabelKartState& s) { s.Code = "A1' OR ''='"; }, "", {}},
        {"no unit", [](TLabelKartState& s) { s.Ed = " "; }, "Параметр <Единица измерения> обязателен для ввода",
         TLabelKartField::Unit},
        {"discount type not chosen",
         [](TLabelKartState& s) {
             s.UseSkidka = true;
             s.SkidkaChosen = false;
         },
         "Необходимо указать тип скидки на товар", TLabelKartField::Skidka},
        {"wrong check digit",
         [](TLabelKartState& s) {
             s.BarCodeEditable = true;
             // The first twelve digits give 20 for the odd places and 3 * 23 = 69 for the even
             // ones, 89 together, so the check digit that completes 90 is 1, not 2.
             s.BarCode = "4006381333932";
         },
         "Проверьте Штрих код: неверная контрольная цифра - код 4006381333932 кончается на 2, а должен кончаться на 1 "
         "(Ctrl+4 в поле дописывает контрольную цифру к коду без нее)",
         TLabelKartField::BarCode},
    };
    TLabelKartSave save(*shop, *goods);
    for (const Case& c : cases) {
        // Each case starts from a state that is complete apart from the one thing it changes, so
        // the message can only come from that change.
        TLabelKartState s = newItem(1, "R1", "Хлеб");
        s.Ed = "шт";
        c.change(s);
        std::string message;
        TLabelKartField focus = TLabelKartField::None;
        // An empty expected message stands for acceptance, so it also decides which return value
        // is expected.
        EXPECT_EQ(save.Check(s, message, focus), std::string(c.message).empty()) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(focus, c.focus) << c.what;
    }
    // The existing item keeps its own code.
    TLabelKartState own = newItem(1, "A1", "Чай");
    own.IsNew = false;
    // Code A1 belongs to item 900. The same code was refused above for a new item, but the count
    // of other holders must leave out the record being edited.
    own.RecordId = 900;
    own.Ed = "шт";
    std::string message;
    TLabelKartField focus;
    EXPECT_TRUE(save.Check(own, message, focus)) << message;
}

TEST_F(LabelKartSaveTest, BarCodeUniquenessRules) {
    struct Case {
        // 0 checks nothing; 1 warns about a duplicate but lets the save go on; 2 demands a code
        // and stops on a duplicate; 3 allows an empty code but stops on a duplicate. Under 1 an
        // empty code gives no warning, even when others are counted.
        int unique;
        const char* code;
        int others;
        bool stop;
        const char* message;
    } cases[] = {
        {0, "4006381333931", 3, false, ""},
        {1, "4006381333931", 1, false, "Штрих код не уникален !!!"},
        {1, "", 1, false, ""},
        {2, "", 0, true, "Параметр 'Штрих код' обязателен для ввода"},
        {2, "4006381333931", 1, true, "Штрих код не уникален !!!"},
        {2, "4006381333931", 0, false, ""},
        {3, "", 0, false, ""},
        {3, "4006381333931", 2, true, "Штрих код не уникален !!!"},
    };
    for (const Case& c : cases) {
        const TBarCodeVerdict v = BarCodeUniqueRule(c.unique, c.code, c.others, "Штрих код");
        EXPECT_EQ(v.Stop, c.stop) << c.unique << " " << c.code;
        EXPECT_EQ(v.Message, c.message) << c.unique << " " << c.code;
    }
    // Counted on the database: item 900 holds the code.
    goods->BarCodeUnique = 1;
    TLabelKartSave save(*shop, *goods);
    TLabelKartState s = newItem(1, "U1", "Сок");
    s.Ed = "шт";
    s.BarCodeEditable = true;
    s.BarCode = "4006381333931";
    std::string message;
    TLabelKartField focus;
    EXPECT_TRUE(save.Check(s, message, focus));
    // A duplicate that does not stop the save is reported through Warnings, while Check still
    // returns true.
    EXPECT_EQ(save.Warnings, std::vector<std::string>{"Штрих код не уникален !!!"});
    // The setting is changed after the save object was built and must take effect on its next
    // Check, so it cannot be copied in the constructor.
    goods->BarCodeUnique = 3;
    EXPECT_FALSE(save.Check(s, message, focus));
    EXPECT_EQ(message, "Штрих код не уникален !!!");
}

TEST_F(LabelKartSaveTest, FurtherBarCodesAreTheSetDifference) {
    // The wanted set is the memo lines, trimmed, without blanks and repeats, plus the main code
    // even if the memo lacks it. Stored rows outside the set are deleted by id and missing codes
    // are inserted. With 111 stored, an empty memo and main code 999, row 1 goes and 999 comes in;
    // equal sets in another order change nothing.
    struct Case {
        const char* what;
        std::vector<TBarCodeRow> stored;
        std::vector<std::string> memo;
        const char* main;
        std::vector<int> deleted;
        std::vector<std::string> inserted;
    } cases[] = {
        {"equal sets", {{1, "111"}, {2, "222"}}, {"222", "111"}, "111", {}, {}},
        {"a code twice and the main once", {}, {"222", " 222 ", "", "111"}, "111", {}, {"111", "222"}},
        {"all lines but the main removed", {{1, "111"}, {2, "222"}, {3, "333"}}, {"111"}, "111", {2, 3}, {}},
        {"main code added", {{1, "111"}}, {}, "999", {1}, {"999"}},
    };
    for (const Case& c : cases) {
        const TBarCodeChanges ch = BarCodeChanges(c.stored, c.memo, c.main);
        EXPECT_EQ(ch.Delete, c.deleted) << c.what;
        EXPECT_EQ(ch.Insert, c.inserted) << c.what;
    }
}

TEST_F(LabelKartSaveTest, AnEmptyNameIsRefusedAndALongOneIsCutToTheColumn) {
    TLabelKartSave save(*shop, *goods);
    TLabelKartState empty = newItem(2, "E1", "");
    empty.Ed = "шт";
    std::string message;
    // Save makes this check itself, without Check being called first, as the name is known only
    // once the formula has been applied.
    EXPECT_FALSE(save.Save(empty, message));
    EXPECT_EQ(message, "Пустое наименование ТМЦ!\n\nНаименование составляется по формуле категории: \"Настройка\" > "
                       "\"Категории ТМЦ\", поле <Формула наименования> категории");
    EXPECT_TRUE(row(empty.RecordId).Empty());

    std::string longName;
    for (int i = 0; i < 30; ++i) longName += "Молоко ";  // 210 characters
    // The 80 characters fit the GOODSNAME column of 100, which the whole 210 would not. The
    // override repeats the name three times: 3 * 80 plus two spaces is 242, more than the 200
    // expected in FULLNAME.
    TLabelKartState s = newItem(2, "L1", StrLeft(longName, 80));
    s.FormulaOverride = "[GOODSNAME] [GOODSNAME] [GOODSNAME]";
    s.Ed = "шт";
    ASSERT_TRUE(save.Save(s, message)) << message;
    const TSelectedRows r = row(s.RecordId);
    const std::string full = r.Field(0, "FULLNAME").asString();
    // Counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so a cut by
    // bytes would give a shorter name.
    EXPECT_EQ(Utf8Length(full), 200);
    EXPECT_EQ(r.Field(0, "FULLNAME_IND").asString(), UpperCaseRus(Trim(full)));
}

TEST_F(LabelKartSaveTest, EditingABatchItemUpdatesOnlyTheListedColumnsOfItsFamily) {
    // A parent, 950, and two batches of it. Their NP values 1, 2 and 3 differ, so a value wrongly
    // spread over the family would show.
    for (const char* sql : {
             "INSERT INTO Label (Id, Code, FullName, Ed, NDS, NP, IdCategory, IdParent, GOODSNAME) "
             "VALUES (950, 'P', 'Мука кг', 'кг', 10, 1, 1, 0, 'Мука')",
             "INSERT INTO Label (Id, Code, FullName, Ed, NDS, NP, IdCategory, IdParent, GOODSNAME) "
             "VALUES (951, 'P/1', 'Мука кг', 'кг', 10, 2, 1, 950, 'Мука')",
             "INSERT INTO Label (Id, Code, FullName, Ed, NDS, NP, IdCategory, IdParent, GOODSNAME) "
             "VALUES (952, 'P/2', 'Мука кг', 'кг', 10, 3, 1, 950, 'Мука')",
             "INSERT INTO Kart (Id, IdLabel, IdSection, NameLabel) VALUES (9520, 952, 1, 'Мука кг')",
         })
        exec(sql);
    goods->UseLabelPartia = true;
    // These columns are carried from the edited item to its parent and siblings. The edited item
    // itself takes all its new values, listed or not.
    goods->FieldsToUpdate = {"ED", "NDS"};
    TLabelKartSave save(*shop, *goods);
    TLabelKartState s = newItem(1, "P/1", "Мука");
    s.IsNew = false;
    s.RecordId = 951;
    s.IdParent = 950;
    s.Ed = "меш";
    s.NDS = 18;
    s.NP = 7;
    std::string message;
    ASSERT_TRUE(save.Save(s, message)) << message;
    // FULLNAME is not in the list but contains the unit, so it has to follow the new Ed in the
    // whole family: "Мука кг" becomes "Мука меш".
    for (int id : {950, 951, 952}) {
        const TSelectedRows r = row(id);
        EXPECT_EQ(r.Field(0, "ED").asString(), "меш") << id;
        EXPECT_DOUBLE_EQ(r.Field(0, "NDS").asDouble(), 18) << id;
        EXPECT_EQ(r.Field(0, "FULLNAME").asString(), "Мука меш") << id;
    }
    // The sales tax is not listed: the others keep theirs.
    EXPECT_DOUBLE_EQ(row(950).Field(0, "NP").asDouble(), 1);
    EXPECT_DOUBLE_EQ(row(951).Field(0, "NP").asDouble(), 7);
    EXPECT_DOUBLE_EQ(row(952).Field(0, "NP").asDouble(), 3);
    // The stock card keeps its own copy of the name. Card 9520 belongs to the sibling 952, so the
    // new name must reach the cards of items that were not opened.
    EXPECT_EQ(value("SELECT NameLabel FROM Kart WHERE Id = 9520").asString(), "Мука меш");
}

TEST_F(LabelKartSaveTest, AFailureInTheBarCodeWriteLeavesNothing) {
    // Turns on several bar codes per item, which are kept as rows of LabelBarCode beside the main
    // code in Label.
    goods->IsSomeBarCodeOnLabel = true;
    exec("INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, BarCode, GOODSNAME) "
         "VALUES (960, 'B1', 'Соль шт', 'шт', 1, '111', 'Соль')");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (9600, 960, '111')");
    TLabelKartSave save(*shop, *goods);
    TLabelKartState s = newItem(1, "B1", "Сахар");
    s.IsNew = false;
    s.RecordId = 960;
    s.Ed = "шт";
    s.BarCode = "222";
    // The second line does not fit the bar-code column: the write fails.
    s.BarCodeLines = {"222", std::string(40, '7')};
    std::string message;
    // A database failure leaves Save as an exception, not as false with a message. The old name,
    // main code and bar-code row must all still be there afterwards, so the writes made before the
    // failing one have to be undone too.
    EXPECT_ANY_THROW(save.Save(s, message));
    EXPECT_EQ(row(960).Field(0, "FULLNAME").asString(), "Соль шт");
    EXPECT_EQ(row(960).Field(0, "BARCODE").asString(), "111");
    const TSelectedRows codes = SelectRows(MainConnectionName, "SELECT BarCode FROM LabelBarCode WHERE IdLabel = 960");
    ASSERT_EQ(codes.Rows.size(), 1u);
    EXPECT_EQ(codes.Rows[0][0].asString(), "111");

    // The same save object and state are used again, so the failed attempt must leave nothing
    // behind that blocks the next. The stored 111 is in neither line and is removed, which leaves
    // two rows, 222 and 333.
    s.BarCodeLines = {"222", "333"};
    ASSERT_TRUE(save.Save(s, message)) << message;
    EXPECT_EQ(SelectRows(MainConnectionName, "SELECT BarCode FROM LabelBarCode WHERE IdLabel = 960 ORDER BY BarCode")
                  .Rows.size(),
              2u);
    EXPECT_EQ(row(960).Field(0, "FULLNAME").asString(), "Сахар шт");
}

} // namespace
