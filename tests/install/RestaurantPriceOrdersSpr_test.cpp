// The price-change orders with their rows and the price log, the order
// corrections the guest accounts bring, and the prices by day type with
// the calendar of day types.

#include "install/RestaurantSetFixture.h"

namespace {

using namespace restaurant_set_tests;

// The checks go by alias and not by table, because one table can stand behind several definitions,
// as RESTAURANT_ORDERS does for RSORD and RSTORDSTRNLOGS.
class RestaurantPriceOrdersTest : public RestaurantSetTest {
protected:
    static int64_t aliases(const char* Alias) {
        return count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE AliasName = :A", {{"A", std::string(Alias)}});
    }
    static std::string definitionOf(const char* Alias, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprInAnyTable WHERE AliasName = :A",
                                      {{"A", std::string(Alias)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // The value is trimmed, so leading or trailing blank lines of a list are lost here; a check
    // that depends on them has to read the column itself.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT FIRST 1 f.") + Column +
                                          " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                          "WHERE d.AliasName = :A AND f.FieldName = :F",
                                      {{"A", std::string(Alias)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // The join makes a missing definition count 0 fields, and two definitions under one alias
    // would have their fields added together.
    static int64_t fields(const char* Alias) {
        return count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                     "d.AliasName = :A",
                     {{"A", std::string(Alias)}});
    }
    // Firebird stores unquoted names in upper case, so the name has to be given in upper case to
    // be found.
    static bool generator(const char* Name) {
        return count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = :N", {{"N", std::string(Name)}}) > 0;
    }
};

TEST_F(RestaurantPriceOrdersTest, TheMarksDecideWhichPriceOrderTablesAreWritten) {
    printers(false).Run();
    install({"RESTAURANTPRINTQUEUE"});  // the users' pick list
    struct Case {
        bool insert, edit;
        std::vector<int64_t> logsRowsOrders;
        bool generator;
    };
    // The expected counts stand in the order log, order rows, orders. With no mark nothing is
    // written, with the edit mark alone only the log and its generator appear, and with both marks
    // the three definitions are there.
    for (const Case& c : {Case{false, false, {0, 0, 0}, false}, Case{false, true, {0, 1, 0}, true},
                          Case{true, true, {1, 1, 1}, true}}) {
        SCOPED_TRACE(std::to_string(c.insert) + std::to_string(c.edit));
        // Each case starts without definitions, the fields going first because they point to them.
        // The users' pick list sits in DefineAnySpr, so it outlives the loop and can still be
        // linked to.
        exec("DELETE FROM DefineSprFields");
        exec("DELETE FROM DefineSprInAnyTable");
        // Firebird refuses to drop a generator that does not exist, hence the question first. The
        // edit-only case leaves one behind, which would otherwise hide whether the last case makes
        // its own.
        if (generator("RESTAURANT_PRICELOGS")) exec("DROP GENERATOR RESTAURANT_PRICELOGS");
        TReferenceSetRun r = keys({"RESTAURANTDOCPRICE"}, c.insert, c.edit);
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        EXPECT_EQ((std::vector<int64_t>{aliases("RSTPRICELOGS"), aliases("RSTDOCPRICERW"), aliases("RSTDOCPRICES")}),
                  c.logsRowsOrders);
        EXPECT_EQ(generator("RESTAURANT_PRICELOGS"), c.generator);
        // No flag column is set on a definition that is not there.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE IsStatusAsDocument = 1"), c.insert ? 1 : 0);
        // A field row with type 0 would belong to no definition, the trace of fields written after
        // their definition was skipped.
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 0"), 0);
    }
    // The log keeps its own name; the rows are the orders' with ". Строки".
    EXPECT_EQ(definitionOf("RSTPRICELOGS", "Name"), "Ресторан. Протоколы работы. Изменение цен");
    // These checks read what the last case left behind, so the case with both marks has to stay
    // last in the list.
    EXPECT_EQ(definitionOf("RSTDOCPRICES", "Name"), "Ресторан. Распоряжения на изменение цен");
    EXPECT_EQ(definitionOf("RSTDOCPRICERW", "Name"), "Ресторан. Распоряжения на изменение цен. Строки");
    EXPECT_EQ(definitionOf("RSTDOCPRICES", "IsStatusAsDocument"), "1");
    // The three restrictions are read as one text, each of them 1, so the log can be neither added
    // to, edited nor deleted from by hand.
    EXPECT_EQ(definitionOf("RSTPRICELOGS", "IsRestrictAdd") + definitionOf("RSTPRICELOGS", "IsRestrictEdit") +
                  definitionOf("RSTPRICELOGS", "IsRestrictDelete"),
              "111");
    EXPECT_EQ(aliasField("RSTDOCPRICES", "ROWS", "FieldSpr"), "3," + definitionOf("RSTDOCPRICERW", "Id"));
    EXPECT_EQ(aliasField("RSTDOCPRICES", "ROWS", "RelationFieldForParent"), "IdDocPrice");
    EXPECT_EQ(aliasField("RSTDOCPRICES", "ROWS", "PageNumber"), "2");
    EXPECT_EQ(aliasField("RSTPRICELOGS", "IDUSER", "FieldSpr"),
              "2," + value("SELECT FIRST 1 Id FROM DefineAnySpr WHERE Name = 'Все пользователи системы' ORDER BY Id").asString());
    EXPECT_NE(definitionOf("RSTDOCPRICES", "OnActivateScript").find("GetIdValue('NDOC_RSTDOCOPRICES')"), std::string::npos);
    EXPECT_NE(definitionOf("RSTDOCPRICERW", "PIFieldName").find("IDPRICE"), std::string::npos);

    // A line the administrator wrote outside the generated part stays; a
    // second run changes nothing.
    const std::string script = definitionOf("RSTDOCPRICES", "OnActivateScript");
    exec("UPDATE DefineSprInAnyTable SET OnActivateScript = :S WHERE AliasName = 'RSTDOCPRICES'",
         {{"S", script + "\r\n// своя строка"}});
    install({"RESTAURANTDOCPRICE"});
    // Both searches are needed: the first shows that the own line survived, the second that the
    // generated part is still there with its opening mark.
    EXPECT_NE(definitionOf("RSTDOCPRICES", "OnActivateScript").find("// своя строка"), std::string::npos);
    EXPECT_NE(definitionOf("RSTDOCPRICES", "OnActivateScript").find(kSystemScriptBegin), std::string::npos);
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys({"RESTAURANTDOCPRICE"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
}

TEST_F(RestaurantPriceOrdersTest, TheGuestAccountsBringTheOrderCorrectionsWhateverTheirMarks) {
    printers(false).Run();
    install({"RESTAURANTORDERS"});
    // Not to be added: the accounts are not written, their corrections are.
    install({"RESTAURANTACCOUNTS"}, false, true);
    EXPECT_EQ(aliases("RSTACCOUNTS"), 0);
    EXPECT_EQ(aliases("RSTORDSTRNLOGS"), 1);
    EXPECT_EQ(aliases("RSTDELINORDS"), 1);
    // The second view of the order lines stands beside their own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_ORDERS' AND AliasName IN "
                    "('RSORD', 'RSTORDSTRNLOGS')"),
              2);
    EXPECT_EQ(fields("RSORD"), 30);
    EXPECT_EQ(fields("RSTORDSTRNLOGS"), 24);
    EXPECT_EQ(fields("RSTDELINORDS"), 21);
    EXPECT_EQ(definitionOf("RSTORDSTRNLOGS", "Name"), "Ресторан. Протоколы работы. Удаления блюд из счетов");
    // The condition names its column through the definition's own alias. It keeps the lines with a
    // negative quantity, so a line of -1 is shown and a line of 2 is not.
    EXPECT_EQ(definitionOf("RSTORDSTRNLOGS", "FilterText"), "(RSTORDSTRNLOGS.Quantity < 0)");
    EXPECT_EQ(definitionOf("RSTDELINORDS", "Name"), "Ресторан. Протоколы работы. Корректировки строк заказов");
    EXPECT_EQ(aliasField("RSTORDSTRNLOGS", "PERCENTDISCOUNT", "FieldLength"), "-5.2");
    EXPECT_EQ(aliasField("RSTORDSTRNLOGS", "IDROWFORDELETE", "FieldLength"), "10.0");
    EXPECT_EQ(aliasField("RSTORDSTRNLOGS", "IDROWFORDELETE", "ShowInReestr"), "0");
    EXPECT_EQ(aliasField("RSTDELINORDS", "IDKINDDELETION", "DefaultValue"), "0");
    EXPECT_EQ(aliasField("RSTDELINORDS", "IDKINDDELETION", "ListValues"),
              "Уменьшение количества\r\nУдаление строки заказа\r\nВыход без сохранения заказа");
    // The advances come with the order lines, under their own name.
    EXPECT_EQ(definitionOf("RSTACADVS", "Name"), "Ресторан. Гостевые счета. Не возвращаемые авансы");
    EXPECT_EQ(fields("RSTACADVS"), 13);

    // Now the accounts get both marks and are written at last. Without this step the rerun below
    // would add them and its Result could not be empty.
    install({"RESTAURANTACCOUNTS", "RESTAURANTORDERS"});
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys({"RESTAURANTACCOUNTS", "RESTAURANTORDERS"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
}

TEST_F(RestaurantPriceOrdersTest, TheDayTypePricesFindTheirRowsAndTheCalendarItsWeekdays) {
    printers(false).Run();
    install({"RESTAURANTTYPEDAYPRICES", "RESTAURANTTYPEDAYRULES", "RESTAURANTTYPEDAYS", "RESTAURANTDEVISIONS"});
    // The price key brings more than its own definition: the rows, the group rows and the
    // dependence on quantity come with it, though no key for them is given.
    for (const char* alias : {"RSTTDPRQS", "RSTTDPRWS", "RSTTDGRWS", "RSTTDPRS", "RSTTDRULES"}) EXPECT_EQ(aliases(alias), 1) << alias;
    EXPECT_EQ(definitionOf("RSTTDPRQS", "Name"), "Ресторан. Цены по типам дней. Зависимость цены от количества");
    EXPECT_EQ(definitionOf("RSTTDGRWS", "Name"), "Ресторан. Цены по типам дней. Строки Группы");
    EXPECT_EQ(fields("RSTTDPRS"), 14);
    // The hidden hour and minute of the end share number 8, and the time text they are taken from
    // follows with 9.
    EXPECT_EQ(aliasField("RSTTDPRS", "HOUREND", "Nomer"), "8");
    EXPECT_EQ(aliasField("RSTTDPRS", "MINUTEEND", "Nomer"), "8");
    EXPECT_EQ(aliasField("RSTTDPRS", "TIMEEND", "Nomer"), "9");
    EXPECT_EQ(aliasField("RSTTDPRS", "TIMEBEGIN", "DefaultValue"), "00:00");
    // Nothing is carried from the field before: the hour after the time has no default.
    EXPECT_EQ(aliasField("RSTTDPRS", "HOUREND", "DefaultValue"), "");
    EXPECT_EQ(aliasField("RSTTDPRS", "HOUREND", "FieldHint"), "");
    // Read as IsFormula 1, IsUnique 1, IsVisible 0 and a width of 220.
    EXPECT_EQ(aliasField("RSTTDPRS", "NAME", "IsFormula") + aliasField("RSTTDPRS", "NAME", "IsUnique") +
                  aliasField("RSTTDPRS", "NAME", "IsVisible") + aliasField("RSTTDPRS", "NAME", "WidthInReestr"),
              "110220");
    EXPECT_EQ(aliasField("RSTTDPRS", "PRICES", "FieldSpr"), "3," + definitionOf("RSTTDPRWS", "Id"));
    EXPECT_EQ(aliasField("RSTTDPRS", "GROUPS", "FieldSpr"), "3," + definitionOf("RSTTDGRWS", "Id"));
    EXPECT_EQ(aliasField("RSTTDPRS", "GROUPS", "PageNumber"), "3");
    EXPECT_EQ(aliasField("RSTTDPRS", "IDDEVISION", "FieldSpr"), "3," + definitionOf("RSTDEVISIONS", "Id"));
    // Copy counts characters from 1, so for "23:45" it takes two from the fourth and gives "45";
    // StrToIntDef turns text that is no number into 0.
    EXPECT_NE(definitionOf("RSTTDPRS", "OnWriteDataScript").find("StrToIntDef(Copy(TimeEnd.Text,4,2),0)"), std::string::npos);
    // Read without aliasField, whose trimming would remove the empty first line. That line belongs
    // to the list and puts Monday at position 1 when counting from 0.
    EXPECT_EQ(value("SELECT f.ListValues FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "d.AliasName = 'RSTTDRULES' AND f.FieldName = 'DAYOFWEEK'")
                  .asString(),
              "\r\nПонедельник\r\nВторник\r\nСреда\r\nЧетверг\r\nПятница\r\nСуббота\r\nВоскресенье");
    EXPECT_EQ(aliasField("RSTTDRULES", "NAME", "DefaultValue"), "[IDDEVISION] [DAYOFWEEK] [DATEBEGIN]");
    reference_set_checks::expectScriptsCompile();
}

// The designer's item: every mark cleared, then the price orders marked by Space.
TEST_F(RestaurantPriceOrdersTest, ThePriceOrdersAreAddedFromTheDesignersItem) {
    printers(false).Run();
    const TReferenceSetInstaller* restaurant = item("itemSystemSprInRestaurant");
    ASSERT_NE(restaurant, nullptr);
    // Set by the first action and used by the second, so it lives outside both; the actions run
    // only while Install shows the form.
    int row = -1;
    // The steps are queued before Install is called, because the form is answered from inside that
    // call.
    app().responder()
        .whenShown("frmShopAnyTableSprCreate")
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            d.grd->setFocusedRow(0);
            d.grd->titleClick(1, shift::None);
            d.grd->setFocusedRow(0);
            d.grd->titleClick(2, shift::None);
            const std::vector<TReferenceSetRow> rows = d.Rows();
            // The row is searched for by its title, since its position depends on the catalogue's
            // order.
            const auto at = std::find_if(rows.begin(), rows.end(), [](const TReferenceSetRow& r) {
                return r.Title == "Ресторан. Распоряжения на изменение цен";
            });
            // A failed assertion leaves only this action, not the test, and row then stays -1.
            ASSERT_NE(at, rows.end());
            row = int(at - rows.begin());
            // Column 1 holds the mark for adding and column 2 the one for editing, so Space is
            // pressed once in each.
            d.grd->setFocusedColumn(1);
            d.grd->setFocusedRow(row);
        })
        .key(vk::Space)
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            d.grd->setFocusedColumn(2);
            d.grd->setFocusedRow(row);
        })
        .key(vk::Space)
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            // Adds both marks over the whole list. Exactly 2 means one row with both; a mark that
            // the title clicks had left elsewhere would raise the sum.
            int marked = 0;
            for (const TReferenceSetRow& r : d.Rows()) marked += r.IsInsert + r.IsEdit;
            EXPECT_EQ(marked, 2);
            d.CheckBox1->setChecked(false);
        })
        .key(vk::Return, shift::Ctrl);
    restaurant->Install(*shop);
    EXPECT_NE(std::find(memos.begin(), memos.end(), "Добавлен справочник: Ресторан. Распоряжения на изменение цен"), memos.end())
        << reference_set_checks::joined(memos);
    EXPECT_EQ(aliases("RSTDOCPRICES"), 1);
    // The accounts were not marked, so their absence shows that the run kept to the chosen row.
    EXPECT_EQ(aliases("RSTACCOUNTS"), 0);
}

// A price rule's card: a time text with a doubled colon is put right as the
// card opens, the discount shows only while its tick is set, and the hidden
// hours and minutes follow the two time texts when the rule is written.
TEST_F(RestaurantPriceOrdersTest, APriceRulesCardRepairsItsTimesAndTheHiddenHoursFollowThem) {
    printers(false).Run();
    install({"RESTAURANTTYPEDAYPRICES", "RESTAURANTTYPEDAYS", "RESTAURANTDEVISIONS", "RESTAURANTBENEFITS"});
    shop->CheckFieldsSetting(true, false);
    // The rows below use the fixed Ids 1 and 10, so the tables are emptied first, the prices
    // before the three tables they point to.
    for (const char* t : {"Restaurant_TypeDayPrices", "Restaurant_Devisions", "Restaurant_TypeDays", "Restaurant_Benefits"})
        exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO Restaurant_Devisions (Id, Name) VALUES (1, 'Зал')");
    exec("INSERT INTO Restaurant_TypeDays (Id, Name) VALUES (1, 'Будни')");
    exec("INSERT INTO Restaurant_Benefits (Id, Name) VALUES (1, 'Гость')");
    // The rule starts out inconsistent on purpose: a doubled colon in the time, zero hours and
    // minutes beside 23:45, and a discount of 5 with its tick off. Each of these lets a later
    // check see a change.
    exec("INSERT INTO Restaurant_TypeDayPrices (Id, Name, IdDevision, IdTypeDay, IdBenefit, TimeBegin, TimeEnd, "
         "HourBegin, MinuteBegin, HourEnd, MinuteEnd, isChangeDiscount, PercentDiscount) "
         "VALUES (10, 'Правило', 1, 1, 1, '9::30', '23:45', 0, 0, 0, 0, 0, 5)");
    // One line for each code, its rights between commas. The table's code is looked up, and the
    // fixture's line for 3 is given again because the text is set as a whole.
    user.Rights.SetText(std::to_string(GetAnyTableTask("RESTAURANT_TYPEDAYPRICES")) + "=,1,2,3,4,\r\n3=,394,\r\n");
    // Asks the card's own list first, then looks for a component named by prefix and field, such
    // as E_TIMEBEGIN. Null comes back when neither has it, which the assertion in the action
    // catches.
    auto controlOf = [](TfrmAnyTableSprKart& K, const char* Field, const char* Prefix) {
        Control* c = K.Controls->FieldControls.ControlOf(Field);
        return c ? c : dynamic_cast<Control*>(K.sbFields->findComponent(std::string(Prefix) + Field));
    };
    // The results are kept outside the action, because the card is no longer there to ask when
    // they are compared.
    std::string begin, end;
    std::vector<bool> discountShown;
    bool saved = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        Control* timeBegin = controlOf(kart, "TIMEBEGIN", "E_");
        Control* timeEnd = controlOf(kart, "TIMEEND", "E_");
        auto* tick = dynamic_cast<CheckBox*>(controlOf(kart, "ISCHANGEDISCOUNT", "CHB_"));
        Control* discount = controlOf(kart, "PERCENTDISCOUNT", "N_");
        ASSERT_TRUE(timeBegin && timeEnd && tick && discount);
        begin = timeBegin->text();
        end = timeEnd->text();
        // The row starts unticked, so the first step is a real change. The last step leaves the
        // tick on, which is why the saved row holds 1 for isChangeDiscount.
        for (bool on : {true, false, true}) {
            tick->setChecked(on);
            kart.Controls->FieldValueChanged(tick);
            discountShown.push_back(discount->visible());
        }
        // Script errors are gathered by the interpreter, so they are turned into test failures
        // here; a broken script would otherwise show only through its missing effects.
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
        saved = kart.BtnOkClick();
        // When the card refuses to save, it is closed by Cancel, so the edit call can return and
        // the test fails at its own check.
        if (!saved) kart.setModalResult(mr::Cancel);
    });
    EditAnyTableRecord("RESTAURANT_TYPEDAYPRICES", definition("RESTAURANT_TYPEDAYPRICES"), 10, 0, false);
    EXPECT_EQ(begin, "9:30");
    EXPECT_EQ(end, "23:45");
    EXPECT_EQ(discountShown, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(saved);
    // The hour and minute were inserted as 0, so 23 and 45 can only have come from the text
    // "23:45" during the write. Columns are divided by a bar and the row ends with a line feed.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT TimeBegin, TimeEnd, HourEnd, MinuteEnd, isChangeDiscount "
                                             "FROM Restaurant_TypeDayPrices WHERE Id = 10"),
              "9:30|23:45|23|45|1|\n");
}

} // namespace
