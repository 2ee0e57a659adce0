// The menu's auxiliary references, the lockers and the benefits: the units
// of measure keep one owner, the write-off rule's dish follows the card's
// caller, the lockers' keys follow the pool's settings and the benefits'
// fitness discount moves the later fields.

#include "install/RestaurantSetFixture.h"

#include "core/data/CommonUtil.h"
#include "platform/os/NameValue.h"
#include "references/SystemAnyTables.h"
#include "ui/grids/csPanelCode.h"

namespace {

using namespace restaurant_set_tests;
class RestaurantLoyaltyTest : public RestaurantSetTest {
protected:
// A column of a field of the definition with the alias.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column = "FieldSpr") {
    // The alias is compared in capitals, so callers must pass it in capitals; the field name is
    // compared as stored. An absent field, NULL and blank all give an empty string.
    const qx::db::Value v = value(std::string("SELECT ") + Column +
                                      " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                      "WHERE Upper(d.AliasName) = :A AND f.FieldName = :F",
                                  {{"A", std::string(Alias)}, {"F", std::string(Field)}});
    return v.isNull() ? std::string() : Trim(v.asString());
}
    // Returns 0 when no definition has the alias, so a link built from the result would read "3,0"
    // and not match a resolved one.
    static int aliasId(const char* Alias) {
    const qx::db::Value v =
        value("SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE Upper(AliasName) = :A", {{"A", std::string(Alias)}});
    return v.isNull() ? 0 : int(v.asInt64());
}
};

// The definition rows and field rows of a table, as text.
std::string definitionText(const char* Table) {
    // The subquery picks the definition with the lowest Id when a table has several. Because
    // SELECT * takes in the Ids as well, two equal texts mean the rows were neither changed nor
    // replaced by new ones.
    const std::string id = "(SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE TableName = '" + std::string(Table) + "' ORDER BY Id)";
    return reference_set_checks::rowsText("SELECT * FROM DefineSprInAnyTable WHERE Id = " + id) +
           reference_set_checks::rowsText("SELECT * FROM DefineSprFields WHERE IdTypeSpr = " + id + " ORDER BY Id");
}

TEST_F(RestaurantLoyaltyTest, TheKeysInstallTwiceOverAndTheSecondRunWritesNothing) {
    for (int pass = 0; pass < 2; ++pass) {
        TReferenceSetRun r = keys({"RESTAURANTPRICE", "RESTAURANTBENEFITS", "RESTAURANTVIPCUSTOMERS", "RESTAURANTSERVICES",
                                   "RESTAURANTPRICEGROUPS", "RESTAURANTPRICESUBGROUPS"});
        r.Check = pass == 0;
        // Taken before both runs but compared only after the second, since the first is expected
        // to write.
        const std::string before = reference_set_checks::checksums();
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
        if (pass == 1) {
            // Two separate proofs that the second run was idle: it reports nothing done, and the
            // checksums are what they were.
            EXPECT_TRUE(r.Result().empty()) << reference_set_checks::joined(r.Result());
            EXPECT_EQ(reference_set_checks::checksums(), before);
        }
    }
    // Exactly 1 after two runs means that the definition was neither left out nor written a second
    // time.
    for (const char* t : {"EDLIST", "RESTAURANT_PRICESETS", "RESTAURANT_PRICELABELS", "RESTAURANT_PRICEMENUS",
                          "RESTAURANT_RESOURCES", "RESTAURANT_CABINETCARDS", "RESTAURANT_CABINETS",
                          "RESTAURANT_ACCOUNTCABINETS", "RESTAURANT_MANDATORYDISHS", "RESTAURANT_BENEFITS"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(t)}}), 1) << t;
    // A field with IdTypeSpr 0 would belong to no definition.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 0"), 0);
    // The benefit's mandatory dishes and the lockers' links resolve in the run.
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS"), "3," + std::to_string(definition("RESTAURANT_MANDATORYDISHS")));
    // A link is stored as "3," and the Id of the definition it points to. Comparing with the Id
    // read back catches a link still standing at 0.
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET"), "3," + std::to_string(definition("RESTAURANT_CABINETS")));
    EXPECT_EQ(field("RESTAURANT_ACCOUNTCABINETS", "IDCABINETCARD"), "3," + std::to_string(definition("RESTAURANT_CABINETCARDS")));
}

TEST_F(RestaurantLoyaltyTest, TheUnitsOfMeasureHaveOneOwnerAndComeWhateverTheMarks) {
    // Without the first flag new definitions are not added. EDLIST comes nevertheless, while
    // RESTAURANT_PRICELABELS from the same key stays out.
    install({"RESTAURANTPRICE"}, false, true);
    EXPECT_EQ(definition("EDLIST") > 0, true);
    EXPECT_EQ(definition("RESTAURANT_PRICELABELS"), 0);
    const std::string byKey = definitionText("EDLIST");
    // A second way to create the same definition. It must succeed and still leave the stored rows,
    // Ids included, as the key wrote them.
    ASSERT_TRUE(QuaxelSystemSprInsert(*shop, "EDLIST"));
    EXPECT_EQ(definitionText("EDLIST"), byKey);
    // The full run now adds the rest of the key's definitions and has to pass over EDLIST without
    // touching it.
    install({"RESTAURANTPRICE"});
    EXPECT_EQ(definitionText("EDLIST"), byKey);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'EDLIST'"), 1);
}

TEST_F(RestaurantLoyaltyTest, TheLockersKeysBelongToALockerOnlyWhereTheSettingsSaySo) {
    install({"RESTAURANTPRICE"});
    // Before any setting is changed, a key is tied to its locker: the field is on the card, in the
    // register and part of the unique check.
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsVisible"), "1");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsUnique"), "1");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "ShowInReestr"), "1");
    // The list is split into lines before comparing, so the check does not depend on how the lines
    // are ended.
    EXPECT_EQ(qx::os::splitLines(field("RESTAURANT_CABINETS", "AREA", "ListValues")),
              (std::vector<std::string>{"Мужская", "Женская"}));
    // This one setting turns off three columns of the field together: IsVisible, IsUnique and
    // ShowInReestr.
    setSetting("IsCARDBYCABINETS", "0");
    // Both separators are used on purpose. The semicolon and the comma each end an area, so this
    // text gives three lines, not two.
    setSetting("SwimmingPoolAreas", "Северная;Южная,Восточная");
    // The definitions are changed by the install run, so the new settings show in them after it is
    // run again.
    install({"RESTAURANTPRICE"});
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsVisible"), "0");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "IsUnique"), "0");
    EXPECT_EQ(field("RESTAURANT_CABINETCARDS", "IDCABINET", "ShowInReestr"), "0");
    EXPECT_EQ(qx::os::splitLines(field("RESTAURANT_CABINETS", "AREA", "ListValues")),
              (std::vector<std::string>{"Северная", "Южная", "Восточная"}));
}

TEST_F(RestaurantLoyaltyTest, TheFitnessDiscountMovesTheLaterFieldsOfTheBenefits) {
    install({"RESTAURANTBENEFITS"}, false, true);
    // Only the mandatory dishes are written without the marks.
    EXPECT_GT(definition("RESTAURANT_MANDATORYDISHS"), 0);
    EXPECT_EQ(definition("RESTAURANT_BENEFITS"), 0);
    install({"RESTAURANTBENEFITS"});
    // An empty Nomer here means that the field is absent, because field gives an empty string when
    // it finds no row.
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "PERCENTDISCOUNTFITNES", "Nomer"), "");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MAXLIMIT", "Nomer"), "5");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS", "Nomer"), "13");
    // With the setting on, the new field takes number 5 and what stood from there on moves up by
    // one: MAXLIMIT goes from 5 to 6 and MANDATORYDISHS from 13 to 14.
    setSetting("isSeparateDiscount", "1");
    install({"RESTAURANTBENEFITS"});
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "PERCENTDISCOUNTFITNES", "Nomer"), "5");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "PERCENTDISCOUNTFITNES", "FieldNote"), "Скидка для Фитнес %");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MAXLIMIT", "Nomer"), "6");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS", "Nomer"), "14");
    EXPECT_EQ(field("RESTAURANT_BENEFITS", "MANDATORYDISHS", "ParentFieldSpr"), "Id");
}

TEST_F(RestaurantLoyaltyTest, TheClientsOlderLayoutIsMovedOnceAndOnlyWithoutIdVipInfo) {
    install({"RESTAURANTVIPCUSTOMERS"});
    const int client = definition("VIPCUSTOMER");
    ASSERT_GT(client, 0);
    // The older layout: the four fields of its own, a script, no account naming its client.
    exec("DELETE FROM DefineSprFields WHERE FieldName = 'IDVIPINFO'");
    // Any script text will do here; what matters is that the column is not NULL, so that its
    // clearing can be seen.
    exec("UPDATE DefineSprInAnyTable SET OnActivateScript = 'begin end' WHERE Id = :I", {{"I", client}});
    // Number 30 is the mark by which the later statements find these four rows again. They start
    // out visible, in the register and with Status 0, the opposite of what the move leaves.
    for (const char* f : {"DISCOUNT", "CODE", "FIXEDPERCENT", "SALESBYFILIAL"})
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, IsVisible, "
             "ShowInReestr, Status) VALUES (:Id, 'ANYTABLE', :I, :F, :F, 3, 30, 1, 1, 0)",
             {{"Id", gen.NextId("DefineSprFields")}, {"I", client}, {"F", std::string(f)}});
    // Counts a field only when it is hidden on the card, left out of the register and has Status
    // -1. A result of 4 therefore means that each of the four was moved completely.
    const char* old = "SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName IN ('DISCOUNT', 'CODE', "
                      "'FIXEDPERCENT', 'SALESBYFILIAL') AND IsVisible = 0 AND ShowInReestr = 0 AND Status = -1";
    install({"RESTAURANTVIPCUSTOMERS"}, true, false);
    EXPECT_EQ(count(old, {{"I", client}}), 4);
    EXPECT_TRUE(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = :I", {{"I", client}}).isNull());
    // The run brings IDVIPINFO back. Its presence is what tells the next run that the layout is
    // already the current one.
    EXPECT_GT(count("SELECT COUNT(*) FROM DefineSprFields WHERE FieldName = 'IDVIPINFO'"), 0);
    // The fields shown again by hand: the layout is current now, a run leaves them.
    exec("UPDATE DefineSprFields SET IsVisible = 1, ShowInReestr = 1, Status = 0 WHERE IdTypeSpr = :I AND Nomer = 30",
         {{"I", client}});
    install({"RESTAURANTVIPCUSTOMERS"});
    // Two counts from opposite sides: none of the four fields was hidden again, and all four still
    // carry the Status 0 set by hand.
    EXPECT_EQ(count(old, {{"I", client}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND Nomer = 30 AND Status = 0", {{"I", client}}), 4);
}

TEST_F(RestaurantLoyaltyTest, TheAccountViewsFilterByKindAndTheBonusFieldsFollowTheSettings) {
    install({"RESTAURANTVIPCUSTOMERS", "RESTAURANTCARDS"});
    // Five definitions share one table and differ in alias, filter and code field. COALESCE turns
    // NULL into an empty string, so a row such as "RSTVIPCUST0|(KINDOFCUSTOMER = 0)||" shows its
    // empty FieldCode as nothing between two bars.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT TRIM(AliasName), COALESCE(FilterText, ''), COALESCE(FieldCode, '') FROM "
                                             "DefineSprInAnyTable WHERE TableName = 'RESTAURANT_VIPCUSTOMERS' ORDER BY AliasName"),
              "RSTVIPCUST||CODE|\nRSTVIPCUST0|(KINDOFCUSTOMER = 0)||\nRSTVIPCUST1|(KINDOFCUSTOMER = 1)||\n"
              "RSTVIPCUST2|(KINDOFCUSTOMER = 2)||\nRSTVIPCUST3|(KINDOFCUSTOMER in (2))||\n");
    EXPECT_EQ(reference_set_checks::rowsText("SELECT FieldName FROM DefineSprFields WHERE IdTypeSpr = " +
                                             std::to_string(aliasId("RSTVIPCUST3")) + " ORDER BY Nomer"),
              "KINDOFCUSTOMER|\nCODE|\nIDCARD|\nNAME|\n");
    // The link of this view has a semicolon after the 3, where the other links checked here have a
    // comma.
    EXPECT_EQ(aliasField("RSTVIPCUST3", "IDCARD"), "3;" + std::to_string(definition("RESTAURANT_CARDS")));
    // RSTVIPCUST3 is left out because it has just the four fields listed above, none of which is
    // checked in this loop.
    for (const char* a : {"RSTVIPCUST", "RSTVIPCUST0", "RSTVIPCUST1", "RSTVIPCUST2"}) {
        EXPECT_EQ(aliasField(a, "IDVIPINFO"), "3," + std::to_string(definition("VIPCUSTOMER"))) << a;
        // A friend's account is the main account definition.
        EXPECT_EQ(aliasField(a, "IDFRIEND"), "3," + std::to_string(aliasId("RSTVIPCUST"))) << a;
        // The photo has the second page of the card to itself.
        EXPECT_EQ(aliasField(a, "PHOTO", "PageNumber"), "2") << a;
    }
    // The last two members hold two digits each, IsVisible followed by ShowInReestr, and are
    // compared with the two columns joined: "11" is shown in both places, "00" in neither.
    struct Case {
        const char* Bonus;
        const char* Friend;
        const char* SmsBonus;  // IsVisible, ShowInReestr
        const char* FriendShown;
    };
    // All four combinations of the two settings. The SMS field follows the bonus setting alone.
    // The friend's field needs both: friend "1" with bonus "0" still gives "00".
    for (const Case& c : {Case{"0", "1", "00", "00"}, Case{"0", "0", "00", "00"}, Case{"1", "1", "11", "11"},
                          Case{"1", "0", "11", "00"}}) {
        setSetting("isUseBonus", c.Bonus);
        setSetting("isUseFriendCard", c.Friend);
        install({"RESTAURANTVIPCUSTOMERS"});
        const std::string trace = std::string(c.Bonus) + c.Friend;
        EXPECT_EQ(field("VIPCUSTOMER", "ISNOTSENDSMSBONUS", "IsVisible") + field("VIPCUSTOMER", "ISNOTSENDSMSBONUS", "ShowInReestr"),
                  c.SmsBonus) << trace;
        EXPECT_EQ(aliasField("RSTVIPCUST1", "IDFRIEND", "IsVisible") + aliasField("RSTVIPCUST1", "IDFRIEND", "ShowInReestr"),
                  c.FriendShown) << trace;
        // The bonus sum follows the setting in the register, while on the card it stays hidden in
        // all four combinations.
        EXPECT_EQ(aliasField("RSTVIPCUST1", "SUMMABONUS", "ShowInReestr"), c.Bonus) << trace;
        EXPECT_EQ(aliasField("RSTVIPCUST1", "SUMMABONUS", "IsVisible"), "0") << trace;
    }
    // The benefit rules are written whatever the marks.
    exec("DELETE FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", definition("RESTAURANT_VIPBENEFITRULES")}});
    // The definition is deleted after its fields, because the statement above finds their
    // IdTypeSpr through this row.
    exec("DELETE FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_VIPBENEFITRULES'");
    install({"RESTAURANTVIPCUSTOMERS"}, false, true);
    EXPECT_GT(definition("RESTAURANT_VIPBENEFITRULES"), 0);
}

TEST_F(RestaurantLoyaltyTest, APromotionsRowsLinkTheirTimesInTheSecondPass) {
    std::vector<std::string> afterFirst;
    TReferenceSetRun r = keys({"RESTAURANTPRICEGROUPS", "RESTAURANTSERVICES", "RESTAURANTPRICESUBGROUPS"});
    // The callback runs inside Run and writes to afterFirst by reference. It keeps the state after
    // pass 1, which the second pass then changes and which could not be read afterwards.
    r.OnPassDone = [&](int Pass) {
        if (Pass == 1) afterFirst = {field("RESTAURANT_PROMORULEROWS", "ROWS"), field("RESTAURANT_PROMORULES", "ROWS")};
    };
    r.Run();
    EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    // After the first pass the rows' link to their times is still "3,0", while the promotion's
    // link to its rows already has its Id. The second pass fills in the remaining one.
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"3,0", "3," + std::to_string(definition("RESTAURANT_PROMORULEROWS"))}));
    EXPECT_EQ(field("RESTAURANT_PROMORULEROWS", "ROWS"), "3," + std::to_string(definition("RESTAURANT_PROMORULETIMES")));
    EXPECT_EQ(field("RESTAURANT_PROMORULEROWS", "ROWS", "PageNumber"), "2");
    EXPECT_EQ(field("RESTAURANT_PROMORULEROWS", "ROWS", "RelationFieldForParent"), "IDPROMORULEROW");
    // A menu group's code comes from its activation script; the group has three fields.
    EXPECT_NE(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_PRICEGROUPS'")
                  .asString()
                  .find("GetIdValue('NDOC_RSTPRICEGR_CODE')"),
              std::string::npos);
    // Counted after both passes, so a field added again by the second would show as a fourth.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", definition("RESTAURANT_PRICEGROUPS")}}), 3);
    // No default value is stored, so the code has a single source, the script checked above.
    EXPECT_EQ(field("RESTAURANT_PRICEGROUPS", "CODE", "DefaultValue"), "");
    // The subgroups bring the schedules, the SMS queue and the numerators.
    for (const char* t : {"SCHEDULEDEVENTS", "SMSSCHEDULES", "SMSQUEUE", "DEFINEENUMERATOR", "DEFINEENUMERATORSJ"})
        EXPECT_GT(definition(t), 0) << t;
    EXPECT_EQ(field("RESTAURANT_PRICESUBGROUPS", "CODE", "IsVisible"), "0");
    EXPECT_EQ(field("RESTAURANT_PRICESUBGROUPS", "CODE", "ShowInReestr"), "0");
}

TEST_F(RestaurantLoyaltyTest, TheServicesLoseTheirSectionAndPrinterFieldsAndNoOneElseDoes) {
    install({"RESTAURANTSERVICES", "RESTAURANTDEVISIONS"});
    const int services = definition("RESTAURANT_SERVICES");
    const int other = definition("RESTAURANT_DEVISIONS");
    // The same two fields are put into two definitions. RESTAURANT_DEVISIONS is there for
    // comparison: a removal by field name alone would empty it too.
    for (const int id : {services, other})
        for (const char* f : {"IDSECTION", "IDPRINTER"})
            exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, IsVisible, "
                 "ShowInReestr, Status) VALUES (:Id, 'ANYTABLE', :I, :F, :F, 3, 30, 1, 1, 0)",
                 {{"Id", gen.NextId("DefineSprFields")}, {"I", id}, {"F", std::string(f)}});
    // Only the services' key is run again, so whatever disappears is the work of that key.
    install({"RESTAURANTSERVICES"});
    const char* q = "SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName IN ('IDSECTION', 'IDPRINTER')";
    EXPECT_EQ(count(q, {{"I", services}}), 0);
    EXPECT_EQ(count(q, {{"I", other}}), 2);
}

TEST_F(RestaurantLoyaltyTest, ANewMenuGroupTakesItsCodeFromTheGroupsGenerator) {
    install({"RESTAURANTPRICEGROUPS"}, true, true, true);
    qx::modules::StartContext context;
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    // count returns the selected value, so 94 is the Parent of the table's task and not a number
    // of rows. The range of Ids leaves out 36500 and 37000 themselves.
    EXPECT_EQ(count("SELECT Parent FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000",
                    {{"I", definition("RESTAURANT_PRICEGROUPS")}}),
              94);
    grantTable("RESTAURANT_PRICEGROUPS");
    std::vector<std::string> codes;
    // The card is opened twice and cancelled both times; what is compared is the code each opening
    // offers.
    for (int i = 0; i < 2; ++i) {
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            // The control is looked up by its component name. A "?" in the list means that the
            // card opened without it, which differs from an empty code.
            auto* c = dynamic_cast<Control*>(kart.sbFields->findComponent("E_CODE"));
            codes.push_back(c ? Trim(c->text()) : "?");
        }).result(mr::Cancel);
        int id = 0;
        InsertAnyTableRecord("RESTAURANT_PRICEGROUPS", definition("RESTAURANT_PRICEGROUPS"), id);
    }
    // A card that did not open adds no code, so the size is checked before the two elements are
    // read. The messages collected meanwhile are printed to tell why.
    ASSERT_EQ(codes.size(), 2u) << reference_set_checks::joined(boxes);
    EXPECT_FALSE(codes[0].empty());
    // The number is used up when the card opens, even though the first card was cancelled: if the
    // first shows 7, the second must show 8.
    EXPECT_EQ(StrToIntSafe(codes[1]), StrToIntSafe(codes[0]) + 1);
    shop->csReport = nullptr;
}

// The schedules' card names a control like the script function DayOfWeek.
TEST_F(RestaurantLoyaltyTest, ACardsControlNamedLikeAScriptFunctionIsTheControl) {
    const std::vector<std::string> script{"begin", "DayOfWeek.Visible := (TimeLimit.ItemIndex = 4);", "end"};
    // The result holds an error if there is one, so no value means that the script is accepted.
    // The names of the card's controls are passed in capitals although the script writes them in
    // mixed case.
    EXPECT_FALSE(CheckScriptSyntax(script, {"DAYOFWEEK", "TIMELIMIT"}).has_value());
    // Without such a control the name is still the function.
    EXPECT_TRUE(CheckScriptSyntax({"begin", "DayOfWeek.Visible := True;", "end"}, {"TIMELIMIT"}).has_value());
}

TEST_F(RestaurantLoyaltyTest, AWriteOffRuleTakesTheDishOnlyFromADishCard) {
    install({"RESTAURANTPRICE", "RESTAURANTDEVISIONS"}, true, true, true);
    install({"RESTAURANTPRICE"});
    // The rule's dish is a link to the menu, which the key writes last.
    if (definition("RESTAURANT_PRICE") == 0) GTEST_SKIP() << "the set has no menu definition to link the dish to";
    qx::modules::StartContext context;
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    grantTable("RESTAURANT_PRICELABELS");
    // The dish the constant names: a picker holds only a record that exists.
    exec("DELETE FROM Restaurant_Price");
    // The Id must be the 77 that the constant is given below.
    exec("INSERT INTO Restaurant_Price (Id, FullName) VALUES (77, 'Суп')");
    // What the card should do for each caller. From a dish, the dish field is hidden and already
    // holds 77; from elsewhere it is visible and empty, which IdValue gives as 0.
    struct Case {
        bool FromDish;
        bool Visible;
        int Id;
    };
    for (const Case& c : {Case{true, false, 77}, Case{false, true, 0}}) {
        // The constant outlives a card, so the second case has to delete it; otherwise the 77 of
        // the first would still be found.
        if (c.FromDish) shop->SetConst("IdRestaurant_Price", Variant(77));
        else shop->DeleteConst("IdRestaurant_Price");
        // Both start with values that cannot pass: visible is the opposite of what is expected,
        // and -1 is neither 77 nor 0. A card that did not open therefore fails the checks below.
        bool shown = false, visible = !c.Visible;
        int dish = -1;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            auto* p = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDPRICE"));
            // Leaves only this action when the panel is absent. shown is set after it, so the test
            // then fails on shown as well.
            ASSERT_TRUE(p);
            shown = true;
            visible = p->visible();
            dish = p->IdValue();
        }).result(mr::Cancel);
        int id = 0;
        InsertAnyTableRecord("RESTAURANT_PRICELABELS", definition("RESTAURANT_PRICELABELS"), id);
        EXPECT_TRUE(shown) << reference_set_checks::joined(boxes);
        EXPECT_EQ(visible, c.Visible) << c.FromDish;
        EXPECT_EQ(dish, c.Id) << c.FromDish << reference_set_checks::joined(boxes) << reference_set_checks::joined(memos);
    }
    shop->csReport = nullptr;
}

} // namespace
