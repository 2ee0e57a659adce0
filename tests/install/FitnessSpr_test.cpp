// The fitness module's references: the 24 descriptions in their order under
// the settings group "Абонемент", the links forward completed by the second
// pass, the group kept when the group may not be made, and the register of
// the issued subscriptions, whose field too long for a column stays off it.

#include "install/RestaurantSetFixture.h"

#include "references/AnyTableList.h"
#include "platform/ui/CardPageControl.h"

namespace {

using namespace restaurant_set_tests;

// Runs the step FITNESSSPR of the reference set against a test database and reads back what it
// wrote. The helpers look definitions and their fields up by alias, because ids are given out
// during the run and cannot be written into the expectations. Each test first runs the printers'
// set, then the fitness step, and then checks the rows, a repeated run, or the list and card
// opened on them. Messages shown on the way are gathered in the fixture's boxes, which the failure
// texts print.
class FitnessSprTest : public RestaurantSetTest {
protected:
    // Column goes into the SQL text as it stands, so it has to be a column name; the alias is
    // bound. An alias can belong to two definitions, as FTNSSTS does, and then the one with the
    // lowest Id answers. A missing definition and a null column both come back as an empty string.
    static std::string definitionOf(const char* Alias, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT FIRST 1 ") + Column +
                                          " FROM DefineSprInAnyTable WHERE AliasName = :A ORDER BY Id",
                                      {{"A", std::string(Alias)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // Nothing orders the rows here, so the answer is definite only for an alias that a single
    // definition bears. As above, empty means either no such field or a null column.
    static std::string aliasField(const char* Alias, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT FIRST 1 f.") + Column +
                                          " FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                          "WHERE d.AliasName = :A AND f.FieldName = :F",
                                      {{"A", std::string(Alias)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // The fields that point at definitions written after their own. The order matters, since the
    // test compares this list item by item. A link is the text "3," or "3;" followed by the
    // target's Id, with 0 in its place until the target is known.
    static std::vector<std::string> links() {
        return {aliasField("FTNSGRPS", "CUSTOMERS", "FieldSpr"), aliasField("FTNGRCTS", "IDCUSTOMER", "FieldSpr"),
                aliasField("FTNSGRCUSTVIEWS", "IDCUSTOMER", "FieldSpr"), aliasField("FTNGVIS", "IDCUSTOMER", "FieldSpr"),
                aliasField("RSTVIPCUSTGR", "IDVIPINFO", "FieldSpr"), aliasField("VIPCGROS", "PRICES", "FieldSpr")};
    }
    static int64_t fitnessDefinitions() {
        return count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Name STARTING WITH 'Фитнес. '");
    }
};

TEST_F(FitnessSprTest, TheSetIsWrittenInItsOrderAndItsLinksForwardComeInTheSecondPass) {
    printers(false).Run();
    TReferenceSetRun r = keys({"FITNESSSPR"});
    const auto row = std::find_if(r.Rows.begin(), r.Rows.end(), [](const TReferenceSetRow& x) { return x.Key == "FITNESSSPR"; });
    ASSERT_NE(row, r.Rows.end());
    EXPECT_EQ(row->Title, "Фитнес. Справочники и документы");
    std::vector<std::string> afterFirst;
    // The links have to be caught between the passes: after the run they are complete and no
    // longer show what the first pass left. The handler is set before Run and fills a local list
    // by reference.
    r.OnPassDone = [&](int Pass) {
        if (Pass == 1) afterFirst = links();
    };
    r.Run();
    EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"3,0", "3,0", "3,0", "3,0", "3,0", "3;0"}));
    const std::string customers = definitionOf("VIPCGROS", "Id");
    // The targets are looked up after the run. FTNSGRPS, for example, is the seventh definition
    // and its CUSTOMERS points at FTNGRCTS, the eighth, so its Id did not exist when the field was
    // first written.
    EXPECT_EQ(links(), (std::vector<std::string>{"3," + definitionOf("FTNGRCTS", "Id"), "3," + customers, "3," + customers,
                                                 "3," + customers, "3," + customers, "3;" + definitionOf("FTNGRCUSPRRS", "Id")}));
    EXPECT_NE(std::find(r.Result().begin(), r.Result().end(), "Добавлен справочник: Фитнес. Справочники и документы"),
              r.Result().end());

    // The 24 descriptions in their order, all in the group "Абонемент".
    EXPECT_EQ(reference_set_checks::rowsText("SELECT d.TableName, d.AliasName FROM DefineSprInAnyTable d JOIN SettingGroup g "
                                             "ON g.Id = d.IdSettingGroup WHERE g.Name = 'Абонемент' ORDER BY d.Id"),
              "FITNESS_COACHS|FTNSCOAS|\nFITNESS_ROOMS|FTNSROOMS|\nFITNESS_STROOMS|FTNSSTRS|\nFITNESS_VSTROOMS|FTNSSTS|\n"
              "FITNESS_STSERVICES|FTNSSTS|\nFITNESS_VSTSERVICES|FTNVSSTS|\nFITNESS_GROUPS|FTNSGRPS|\n"
              "FITNESS_GROUPCUSTOMERS|FTNGRCTS|\nFITNESS_GROUPCUSTOMERS|FTNSGRCUSTVIEWS|\nFITNESS_STICKETS|FTNSSTICS|\n"
              "FITNESS_VSTICKETS|FTNS_VIPSTICKS|\nFITNESS_HEALTHCERTS|FTNS_HLTHCS|\nFITNESS_VVISITS|FTNVVIS|\n"
              "FITNESS_VVISITCARDS|FTNVVICRDS|\nFITNESS_GVISITS|FTNGVIS|\nFITNESS_VVISITSERVICES|FTNVVISRV|\n"
              "FITNESS_VSTSALES|FTNVVSTSA|\nFITNESS_VSTSALEPAYMENTS|FTNVVSTPS|\nFITNESS_GROUPPRICES|FTNGRUPPRS|\n"
              "RESTAURANT_VIPCUSTOMERS|RSTVIPCUSTGR|\nVIPCUSTOMER|VIPCGROS|\nFITNESS_GROUPCUSTOMERPRICES|FTNGRCUSPRS|\n"
              "FITNESS_GROUPCUSTOMERPRICES|FTNGRCUSPRRS|\nFITNESS_STICKETPRICES|FTNSTPRS|\n");
    // This counts by the start of the name, whatever the group. Together with the list above it
    // shows that no definition of the module landed outside the group.
    EXPECT_EQ(fitnessDefinitions(), 24);
    EXPECT_EQ(definitionOf("FTNSCOAS", "Name"), "Фитнес. Справочники. Тренеры");
    EXPECT_EQ(definitionOf("VIPCGROS", "Name"), "Фитнес. Дети");
    EXPECT_EQ(aliasField("FTNSGRPS", "CUSTOMERS", "FieldNote"), "Дети");
    EXPECT_EQ(aliasField("FTNGRCTS", "IDCUSTOMER", "FieldNote"), "Ребенок");
    // The subscription types' numbers jump from 14 to 16.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT f.Nomer FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = "
                                             "f.IdTypeSpr WHERE d.AliasName = 'FTNSSTICS' AND f.Nomer BETWEEN 14 AND 16"),
              "14|\n16|\n");
    // Here 0 is the final value, left so by the second pass as well; a 0 after the run does not by
    // itself mean a link that failed.
    EXPECT_EQ(aliasField("FTNGRCTS", "IDGROUP", "FieldSpr"), "3,0");
    EXPECT_EQ(aliasField("VIPCGROS", "DISCOUNTONGROUPS", "PageNumber"), "0");
    EXPECT_EQ(aliasField("VIPCGROS", "ISNOTSENDSMS", "IsVisible"), "0");
    EXPECT_EQ(aliasField("FTNSTPRS", "IDSTICKET", "FieldSpr"), "3;" + definitionOf("FTNSSTICS", "Id"));

    // The checksums are taken between the runs, so the second one has to report no change and also
    // leave the stored definitions as they were.
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = keys({"FITNESSSPR"});
    again.Run();
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(reference_set_checks::checksums(), definitions);
    reference_set_checks::expectScriptsCompile();
}

// The mode's name a step's titles and fields ask for is the stored one,
// also once the setting changed within the step.
TEST_F(FitnessSprTest, TheModeNameWithinAStepFollowsTheSetting) {
    printers(false).Run();  // the settings are made
    setSetting("FITNESSMODENAME", "Фитнес");
    const TReferenceCatalogue& c = ReferenceSetCatalogue(set());
    // The catalogue's keys may be written in another case, hence the upper-casing. The work keeps
    // a pointer to the key found, and a key being set is what makes the following calls count as
    // within a step.
    const auto key = std::find_if(c.Keys().begin(), c.Keys().end(), [](const TRefSetKey& k) { return UpperCaseRus(k.Key) == "FITNESSSPR"; });
    ASSERT_NE(key, c.Keys().end());
    TReferenceSetWork w(*shop, c);
    w.Key = &*key;
    EXPECT_EQ(w.Expand("{@FITNESS_MODENAME}. Клиенты"), "Фитнес. Клиенты");
    EXPECT_EQ(w.Expand("{@FITNESS_MODENAME}"), "Фитнес");
    setSetting("FITNESSMODENAME", "Клуб");
    // The same placeholder was expanded twice before the change, so a value remembered by the step
    // must give way once the setting is written.
    EXPECT_EQ(w.Expand("{@FITNESS_MODENAME}"), "Клуб");
    // A step taken back forgets what it read.
    w.Forget();
    EXPECT_EQ(w.Expand("{@FITNESS_MODENAME}"), "Клуб");
    // Outside a step the setting is read at each ask.
    w.Key = nullptr;
    setSetting("FITNESSMODENAME", "Фитнес");
    EXPECT_EQ(w.Expand("{@FITNESS_MODENAME}"), "Фитнес");
}

TEST_F(FitnessSprTest, WithoutTheGroupAndWithoutAddingTheDefinitionsKeepTheirGroup) {
    printers(false).Run();
    install({"FITNESSSPR"});
    exec("UPDATE DefineSprInAnyTable SET IdSettingGroup = 10 WHERE Name STARTING WITH 'Фитнес. '");
    // This has to follow the update of the groups. Renamed first, the definition would no longer
    // start with 'Фитнес. ', would miss group 10, and the count below would give 23 instead of 24.
    exec("UPDATE DefineSprInAnyTable SET Name = 'Старое' WHERE AliasName = 'FTNSCOAS'");
    exec("DELETE FROM SettingGroup WHERE Name = 'Абонемент'");
    // The run rewrites the definitions, as the name put right below shows, but neither makes the
    // deleted group again nor clears the group they had.
    install({"FITNESSSPR"}, false, true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SettingGroup WHERE Name = 'Абонемент'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Name STARTING WITH 'Фитнес. ' AND IdSettingGroup = 10"), 24);
    EXPECT_EQ(definitionOf("FTNSCOAS", "Name"), "Фитнес. Справочники. Тренеры");
}

TEST_F(FitnessSprTest, TheIssuedSubscriptionsKeepTheirLongFieldNameAndTheirRegisterOpens) {
    printers(false).Run();
    install({"FITNESSSPR"}, true, true, true);
    // Alias and field make a column name of 14 + 1 + 18 = 33 characters, above the 31 allowed. The
    // definition still keeps the field's full name.
    EXPECT_EQ(aliasField("FTNS_VIPSTICKS", "QUANTITYLIMITVALUE", "FieldName"), "QUANTITYLIMITVALUE");
    // The writer warns of the name and goes on.
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
        return b.find("<FTNS_VIPSTICKS_QUANTITYLIMITVALUE> должна быть не более 31 символа") != std::string::npos;
    })) << reference_set_checks::joined(boxes);
    exec("INSERT INTO FITNESS_VSTICKETS (Id, NAME, QUANTITYLIMITVALUE) VALUES (1, 'Утро', 8)");
    grantTable("FITNESS_VSTICKETS");
    TfrmAnyTableSprList* list = ShowAnyTableSprList(definition("FITNESS_VSTICKETS"));
    ASSERT_TRUE(list) << reference_set_checks::joined(boxes);
    ASSERT_TRUE(list->qSpr.active()) << reference_set_checks::joined(boxes);
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    // The field is on the card only: the register's query does not name it.
    EXPECT_EQ(list->qSpr.findField("FTNS_VIPSTICKS_QUANTITYLIMITVALUE"), nullptr);
    // The shorter neighbour, 14 + 1 + 13 = 28 characters, fits and is listed, so the field missing
    // above is left out for its length alone.
    ASSERT_NE(list->qSpr.findField("FTNS_VIPSTICKS_QUANTITYLIMIT"), nullptr);
    list->close();
}

// A subscription type's card: its limits page is named, a time text with a
// doubled colon is put right while a sound one stays, and each limit shows
// what it asks for: the number, the weekly grid's page or the two times,
// the rooms' page.
TEST_F(FitnessSprTest, ASubscriptionTypesCardShowsWhatItsLimitsAskFor) {
    printers(false).Run();
    // The services' reference comes with the dishes.
    install({"RESTAURANTPRICE", "FITNESSSPR"});
    shop->CheckFieldsSetting(true, false);
    exec("DELETE FROM Fitness_STickets");
    // All four limits start at 0, so the card opens asking for nothing. Of the two times only the
    // first is malformed, which lets one record show both the repair and the time left alone.
    exec("INSERT INTO Fitness_STickets (Id, NAME, QuantityLimit, PeriodLimit, TimeLimit, RoomLimit, TimeBegin, TimeEnd) "
         "VALUES (1, 'Утро', 0, 0, 0, 0, '9::00', '21:00')");
    grantTable("FITNESS_STICKETS");
    std::string caption, begin, end;
    std::vector<std::string> seen;
    bool opened = false;
    // The action has to be registered before the card is opened, as it runs inside the call that
    // opens it. An ASSERT in it leaves only the lambda; the flag opened tells the test whether the
    // card came up at all.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        opened = true;
        auto& fields = kart.Controls->FieldControls;
        auto* quantity = dynamic_cast<ComboBox*>(fields.ControlOf("QUANTITYLIMIT"));
        auto* time = dynamic_cast<ComboBox*>(fields.ControlOf("TIMELIMIT"));
        auto* rooms = dynamic_cast<ComboBox*>(fields.ControlOf("ROOMLIMIT"));
        Control* value = fields.ControlOf("QUANTITYLIMITVALUE");
        Control* timeBegin = fields.ControlOf("TIMEBEGIN");
        Control* timeEnd = fields.ControlOf("TIMEEND");
        ASSERT_TRUE(quantity && time && rooms && value && timeBegin && timeEnd && kart.Controls->PageControl)
            << reference_set_checks::joined(boxes);
        ASSERT_GE(kart.Controls->PageControl->pageCount(), 5);
        const auto& pages = kart.Controls->PageControl->pages();
        caption = pages[1]->caption();
        begin = timeBegin->text();
        end = timeEnd->text();
        // After setting the item the handler is called directly, so that the card reacts as to a
        // user's choice. One four-letter text is noted per choice: "NG--" means the number and the
        // grid's page are shown, the times and the rooms' page are not. T needs both time fields
        // visible.
        auto choose = [&](ComboBox* C, int Item) {
            C->setItemIndex(Item);
            kart.Controls->FieldValueChanged(C);
            // The number, the grid's page, the times, the rooms' page.
            seen.push_back(std::string(value->visible() ? "N" : "-") + (pages[4]->tabVisible() ? "G" : "-") +
                           (timeBegin->visible() && timeEnd->visible() ? "T" : "-") + (pages[3]->tabVisible() ? "R" : "-"));
        };
        // The choices add up. Time 1 brings the grid's page and time 3 replaces it with the two
        // times; the rooms' page joins them, then the zeros take the parts away one by one until
        // "----".
        choose(quantity, 1);
        choose(time, 1);
        choose(time, 3);
        choose(rooms, 1);
        choose(quantity, 0);
        choose(time, 0);
        choose(rooms, 0);
        // Errors in the card's scripts are collected rather than thrown, so they are turned into
        // test failures here.
        for (const std::string& e : kart.Controls->Interpreter.Errors) ADD_FAILURE() << e;
    }).result(mr::Cancel);
    EditAnyTableRecord("FITNESS_STICKETS", definition("FITNESS_STICKETS"), 1, 0, false);
    ASSERT_TRUE(opened) << reference_set_checks::joined(boxes);
    EXPECT_EQ(caption, "Ограничения");
    EXPECT_EQ(begin, "9:00");
    EXPECT_EQ(end, "21:00");
    EXPECT_EQ(seen, (std::vector<std::string>{"N---", "NG--", "N-T-", "N-TR", "--TR", "---R", "----"}));
}

} // namespace
