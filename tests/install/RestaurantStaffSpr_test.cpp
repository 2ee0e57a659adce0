// The restaurant's staff, divisions and small references: the work modes
// and the property set the waiters bring, the shifts' two forms, the
// divisions' fields kept up to date without "Изменять?", the waiter's and
// the card's cards.

#include "install/RestaurantSetFixture.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/csPanelCode.h"

#include "references/Characteristics.h"

namespace {

using namespace restaurant_set_tests;
using RestaurantStaffTest = RestaurantSetTest;

// Where is pasted between the table name and ORDER BY, so it must be empty or a whole WHERE
// clause. The fixed order by Id lets two snapshots be compared as plain strings.
std::string tasks(const char* Where = "") {
    return reference_set_checks::rowsText(std::string("SELECT Id, TRIM(Name) FROM RESTAURANT_TASKS ") + Where + " ORDER BY Id");
}

TEST_F(RestaurantStaffTest, WorkModesFollowTheModesNamesAndKeepWhatTheRunLeavesOut) {
    printers(false).Run();  // the settings are made
    // Delivery is on for the first run, so switching it off later is a real change made to a table
    // that already holds the modes.
    setSetting("isUseDelivery", "1");
    install({"RESTAURANTWAITERS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_TASKS"), 102);
    EXPECT_EQ(Trim(value("SELECT Name FROM RESTAURANT_TASKS WHERE Id = 51").asString()), "Фитнес. Вход в режим");
    EXPECT_EQ(Trim(value("SELECT Name FROM RESTAURANT_TASKS WHERE Id = 41").asString()),
              "Гоcтевой счет. Снимать отметку  \"Приостановлен\"");
    for (const char* g : {"RESTAURANT_TASKS", "RESTAURANT_WAITERLOGS", "RESTAURANT_ACCOUNTLOGS"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = :G", {{"G", std::string(g)}}), 1) << g;
    // The generator is checked against 105, not against the 102 rows: the ids have gaps, and a
    // generator standing at the row count would hand out ids already taken.
    EXPECT_GE(gen.CurrentId("RESTAURANT_TASKS"), 105);

    // The fitness mode renamed, the delivery switched off, a quote in the pool's name.
    const std::string others = tasks("WHERE Id NOT IN (51, 52, 53, 54, 55, 56, 97) AND Id NOT BETWEEN 73 AND 105");
    // All three settings change before a single run, which has to renew the names that depend on
    // them and leave the other rows alone.
    setSetting("FITNESSMODENAME", "Фитнес-клуб");
    setSetting("isUseDelivery", "0");
    setSetting("SwimmingPoolMODENAME", "Д'Артаньян");
    install({"RESTAURANTWAITERS"});
    // The snapshot leaves out only the ids whose names may follow the settings. Modes 57 and 58
    // are inside it, so their names must come through the switched-off delivery unchanged too.
    EXPECT_EQ(tasks("WHERE Id NOT IN (51, 52, 53, 54, 55, 56, 97) AND Id NOT BETWEEN 73 AND 105"), others);
    for (int id : {51, 52, 53, 54, 55, 56, 97})
        EXPECT_TRUE(Trim(value("SELECT Name FROM RESTAURANT_TASKS WHERE Id = :I", {{"I", id}}).asString()).starts_with("Фитнес-клуб. "))
            << id;
    // An apostrophe ends a string literal in SQL, so this name arrives whole only if the install
    // passes it as a parameter or doubles the quote.
    EXPECT_EQ(Trim(value("SELECT Name FROM RESTAURANT_TASKS WHERE Id = 73").asString()), "Д'Артаньян. Вход в режим");
    // With isUseDelivery back at 0 these two rows still have to be there: the run may skip a mode
    // but must not delete it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_TASKS WHERE Id IN (57, 58)"), 2);

    // The table without its pick list: the list comes back, nothing fails.
    exec("DELETE FROM DefineAnySpr WHERE Name = 'Ресторан. Режимы работы'");
    install({"RESTAURANTWAITERS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Name = 'Ресторан. Режимы работы' AND TableName = 'RESTAURANT_TASKS'"), 1);
    // This list was not deleted above, so a count of one shows that the repeated runs add no
    // second copy.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineAnySpr WHERE Name = 'Ресторан. Секции для учета продуктов'"), 1);
}

TEST_F(RestaurantStaffTest, TheRecipeCardsPropertySetComesOnlyWhereNoSetExists) {
    // The property tables must exist before the deletes below can run on them.
    InstallPropertyTables(*shop);
    // The rows that carry IdProperty go first and the sets last, so no row is left pointing at
    // something already deleted.
    for (const char* t : {"PROPERTYSETROWS", "PROPERTYDEFINES", "PROPERTYGROUPS", "PROPERTYSETS"}) exec(std::string("DELETE FROM ") + t);
    install({"RESTAURANTWAITERS"});
    EXPECT_EQ(value("SELECT Name FROM PROPERTYSETS WHERE Id = 3").asString(), "Технологическая карта");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTYGROUPS"), 4);
    // The inner query orders by the rows' own Id, so the text shows the order of the properties
    // within the set, not of their numbers: 3 comes after 10, and 5 before 4.
    EXPECT_EQ(value("SELECT LIST(IdProperty, ',') FROM (SELECT IdProperty FROM PROPERTYSETROWS ORDER BY Id)").asString(),
              "6,7,8,9,10,3,5,4,11");
    // Nine matches the nine ids listed above; each property's hint has to repeat its name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTYDEFINES WHERE Hint = Name"), 9);
    // The highest property id written is 11, so the next one handed out must be above it or a
    // user's first own property would collide.
    EXPECT_GT(gen.NextId("PROPERTYDEFINES"), 11);
    // A set of the user's: nothing is added.
    for (const char* t : {"PROPERTYSETROWS", "PROPERTYDEFINES", "PROPERTYGROUPS", "PROPERTYSETS"}) exec(std::string("DELETE FROM ") + t);
    // Both the id and the name differ from the installed set's 3, so the run has to stop at the
    // presence of some set, not at finding its own.
    exec("INSERT INTO PROPERTYSETS (Id, Name, Status) VALUES (50, 'Свой набор', 0)");
    install({"RESTAURANTWAITERS"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTYSETS"), 1);
    // The properties are checked apart from the sets, since a run that skipped only the set would
    // still leave its properties behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTYDEFINES"), 0);
}

// The install runs twice so that a form added a second time would show up as an extra line in the
// text compared below.
TEST_F(RestaurantStaffTest, TheShiftsAndTheirWorkTimeSheetAreTwoFormsOfOneTable) {
    install({"RESTAURANTSHIFTS"});
    install({"RESTAURANTSHIFTS"});
    // Both forms share one TableName, so only AliasName tells them apart. COALESCE makes an unset
    // IsStatusAsDocument read as 0, as the first form's line expects.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT TRIM(AliasName), COALESCE(IsStatusAsDocument, 0), IsRestrictAdd, "
                                             "IsRestrictEdit FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_SHIFTS' "
                                             "ORDER BY AliasName"),
              "RSTSHIFTS|0|0|0|\nRSTWSHIFTS|1|1|0|\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName IN ('RESTAURANT_WAITERGROUPROWS', "
                    "'RESTAURANT_WORKSHIFTROWS') AND HideInMenu = 1 AND UsePacketInput = 1"),
              2);
    // The sheet's rows no longer show the filter in a window on every opening.
    EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_WORKSHIFTROWS'")
                  .asString()
                  .find("ShowInfoMemo"),
              std::string::npos);
}

TEST_F(RestaurantStaffTest, DivisionsWithoutChangesKeepTheirDefinitionsAndGetTheirFields) {
    install({"RESTAURANTDEVISIONS"});
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_DEVISIONTIPS'").asString(),
              "Ресторан. Справочник Подразделения. Правила % за обслуживание");
    // The two fields share position 6, hence two equal lines; rowsText closes each value with a
    // bar and each row with a line break.
    EXPECT_EQ(reference_set_checks::rowsText("SELECT Nomer FROM DefineSprFields WHERE IdTypeSpr = " +
                                             std::to_string(definition("RESTAURANT_DEVISIONTIPS")) +
                                             " AND FieldName IN ('HOUREND', 'MINUTEEND')"),
              "6|\n6|\n");
    // The list is pasted as it stands after IN in the statements below, so it carries its own
    // brackets and quotes.
    const char* three = "('RESTAURANT_DEVISIONS', 'RESTAURANT_SERVICESSECTION', 'RESTAURANT_SERVICEGROUPPRN')";
    // Marks are put on the definitions' names and on their fields' notes. What is left of each
    // after the next run tells which of the two it rewrites.
    exec(std::string("UPDATE DefineSprInAnyTable SET Name = Name || ' (свой)' WHERE TableName IN ") + three);
    exec(std::string("UPDATE DefineSprFields SET FieldNote = 'Свое' WHERE IdTypeSpr IN (SELECT Id FROM DefineSprInAnyTable "
                     "WHERE TableName IN ") + three + ")");
    // With false as the third argument the run keeps the three definitions' names, yet it still
    // writes their fields.
    install({"RESTAURANTDEVISIONS"}, true, false);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Name LIKE '% (свой)' AND TableName IN ") + three), 3);
    // Zero is the wanted result: every note set to 'Свое' above has been replaced, although the
    // names beside them kept their mark.
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM DefineSprFields WHERE FieldNote = 'Свое' AND IdTypeSpr IN (SELECT Id FROM "
                                "DefineSprInAnyTable WHERE TableName IN ") + three + ")"),
              0);
}

TEST_F(RestaurantStaffTest, TheWaitersPasswordShowsWhereTheFrontOfficeAsksForIt) {
    printers(false).Run();
    install({"RESTAURANTWAITERS"});
    EXPECT_EQ(field("RESTAURANT_WAITERS", "PASSW", "IsVisible"), "0");
    EXPECT_EQ(field("RESTAURANT_WAITERS", "PASSW", "IsUnique"), "0");
    EXPECT_NE(field("RESTAURANT_WAITERS", "PASSW", "InterfaceValues").find("SECRET=20"), std::string::npos);
    setSetting("IsUsePasswordForWaiter", "1");
    // The setting is already on, but a run with false as the third argument leaves IsVisible as it
    // was. Only the full run further down takes the setting over.
    install({"RESTAURANTWAITERS"}, true, false);
    EXPECT_EQ(field("RESTAURANT_WAITERS", "PASSW", "IsVisible"), "0");
    install({"RESTAURANTWAITERS"});
    EXPECT_EQ(field("RESTAURANT_WAITERS", "PASSW", "IsVisible"), "1");
}

TEST_F(RestaurantStaffTest, ANewWaiterTakesAFiveDigitCodeAndACardsDataLosesItsMarks) {
    install({"RESTAURANTWAITERS", "RESTAURANTCARDS", "RESTAURANTDEVISIONS", "RESTAURANTWAITERGROUPS"}, true, true, true);
    qx::modules::StartContext context;
    // The step is found by its exact caption. If that text changes, the loop runs nothing and
    // reports no error here.
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    // The waiters hang under the receipt printers' node.
    EXPECT_EQ(count("SELECT Parent FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000", {{"I", definition("RESTAURANT_WAITERS")}}),
              94);
    // A balance field the administrator adds to the waiters starts a new
    // waiter at zero whatever its default.
    TShopAnyTableSprInfo w(MainConnectionName, &gen);
    w.Clear();
    w.SetTableName("AnyTable");
    w.SetIdTypeSpr(static_cast<int>(definition("RESTAURANT_WAITERS")));
    w.Nomer = 6;
    w.SetFieldName("SALDO");
    w.FieldType = 3;
    w.FieldLength = "10.2";
    w.FieldNote = "Сальдо";
    // A default of 5 is what a new card could wrongly show; the check below expects 0 instead.
    w.DefaultValue = "5";
    ASSERT_TRUE(w.WriteField());
    install({"RESTAURANTWAITERS"}, true, true, true);
    grantTable("RESTAURANT_WAITERS");
    std::string code;
    // Starting from -1 makes a missing N_SALDO control fail the check, where a start of 0 would
    // pass unnoticed.
    double saldo = -1;
    // The script is queued before the insert call because that call opens the card. It reads the
    // two controls and then cancels, so no waiter is saved.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        if (auto* c = dynamic_cast<Control*>(kart.sbFields->findComponent("E_CODE"))) code = c->text();
        if (auto* n = dynamic_cast<TEditNumber*>(kart.sbFields->findComponent("N_SALDO"))) saldo = n->GetValue();
    }).result(mr::Cancel);
    int id = 0;
    InsertAnyTableRecord("RESTAURANT_WAITERS", definition("RESTAURANT_WAITERS"), id);
    EXPECT_EQ(code, "00001");
    EXPECT_EQ(saldo, 0);

    grantTable("RESTAURANT_CARDS");
    // Characters around the digits are dropped, letters included: ";1234?" is stored as "1234" and
    // "Ж55," as "55", while ";" leaves nothing.
    for (const auto& [typed, stored] : {std::pair<std::string, std::string>{";1234?", "1234"}, {"Ж55,", "55"}, {";", ""}}) {
        // The init-capture gives the lambda its own copy of the structured binding's text.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&, typed = typed](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            auto* c = dynamic_cast<Control*>(kart.sbFields->findComponent("E_CODE"));
            auto* d = dynamic_cast<Control*>(kart.sbFields->findComponent("E_CARDDATA"));
            ASSERT_TRUE(c && d);
            // The code is built from the same typed text, so each card can be found by it
            // afterwards. It keeps its marks, which shows that only the card's data is stripped.
            c->setText("К" + typed);
            d->setText(typed);
            kart.BtnOkClick();
        });
        int card = 0;
        InsertAnyTableRecord("RESTAURANT_CARDS", definition("RESTAURANT_CARDS"), card);
        // The collected message boxes are added to the failure text, so a refused save tells its
        // reason.
        ASSERT_EQ(count("SELECT COUNT(*) FROM Restaurant_Cards WHERE Code = :C", {{"C", "К" + typed}}), 1) << typed << reference_set_checks::joined(boxes);
        const qx::db::Value v = value("SELECT CardData FROM Restaurant_Cards WHERE Code = :C", {{"C", "К" + typed}});
        // Data with nothing left may be stored as NULL or as an empty string; both count as empty
        // here.
        EXPECT_EQ(v.isNull() ? std::string() : Trim(v.asString()), stored) << typed;
    }
    shop->csReport = nullptr;
}

// A division serves a service's dishes from one product section once: a
// second record of the same three is refused on the service's field.
TEST_F(RestaurantStaffTest, ADivisionsServiceAndSectionAreAcceptedOnce) {
    printers(false).Run();
    install({"RESTAURANTDEVISIONS", "RESTAURANTSERVICES", "RESTAURANTSERVICEGROUPS", "RESTAURANTWAITERS", "RESTAURANTPRINTERS"},
            true, true, true);
    qx::modules::StartContext context;
    for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
        if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    grantTable("RESTAURANT_SERVICESSECTION");
    // The linking table is emptied first, before the services, divisions and printers its records
    // refer to.
    for (const char* t : {"Restaurant_ServicesSection", "Restaurant_Services", "Restaurant_Devisions", "Restaurant_Printers"})
        exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO Restaurant_Devisions (Id, Name) VALUES (1, 'Зал')");
    exec("INSERT INTO Restaurant_Services (Id, Name) VALUES (2, 'Бар')");
    exec("INSERT INTO Restaurant_Services (Id, Name) VALUES (3, 'Кухня')");
    exec("INSERT INTO Restaurant_Printers (Id, Name, IdModel) VALUES (5, 'Чеки', 1)");
    // A section of products: an analytic reference whose object of accounting keeps rows.
    exec("DELETE FROM CommonSpr WHERE Id = 9177");
    exec("DELETE FROM TYPE_OPER WHERE Id = 9178");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9177, 9105, 'A1', 'Бар', 0)");
    // TYPE_SPR 9105 equals the Id_Type of record 9177 above; this shared number ties the object of
    // accounting to the section.
    exec("INSERT INTO TYPE_OPER (Id, Code, Name, TYPE_SPR, HAS_ROW, Status) VALUES (9178, '9178', 'Склад бара', 9105, 1, 0)");
    const int section = 9177;
    // This record takes the combination of division 1, service 2 and section 9177 before the card
    // is opened.
    exec("INSERT INTO Restaurant_ServicesSection (Id, IdDevision, IdService, IdSection, IdPrinter) VALUES (5, 1, 2, :S, 5)",
         {{"S", section}});
    // Service 2 repeats the stored three and must be refused. Service 3 differs in one of them and
    // must be accepted, although its printer is the same.
    for (const auto& [service, refused] : {std::pair{2, true}, std::pair{3, false}}) {
        // Boxes are cleared on each pass, or the refusal of service 2 would be found again while
        // service 3 is checked.
        boxes.clear();
        bool saved = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&, service = service](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            for (const auto& [field, id] : {std::pair<const char*, int>{"IDDEVISION", 1}, {"IDSERVICE", service},
                                            {"IDSECTION", section}, {"IDPRINTER", 5}}) {
                auto* p = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf(field));
                ASSERT_TRUE(p) << field;
                p->SetIdValue(id);
                // The value is set from code, so the handler for a changed field is called by hand
                // to let the card take it over.
                kart.Controls->FieldValueChanged(p);
            }
            saved = kart.BtnOkClick();
            // A refused save leaves the card open; without this result the insert call would not
            // return.
            if (!saved) kart.setModalResult(mr::Cancel);
        });
        int id = 0;
        InsertAnyTableRecord("RESTAURANT_SERVICESSECTION", definition("RESTAURANT_SERVICESSECTION"), id);
        EXPECT_EQ(saved, !refused) << service << reference_set_checks::joined(boxes);
        // The uniqueness message must appear exactly when a refusal is expected, so a save that
        // failed for another reason does not pass.
        EXPECT_EQ(std::any_of(boxes.begin(), boxes.end(),
                              [](const std::string& b) { return b.find("Нарушено условие уникальности") != std::string::npos; }),
                  refused)
            << reference_set_checks::joined(boxes);
    }
    // Two records: the one inserted by hand and the one saved for service 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Restaurant_ServicesSection"), 2);
    shop->csReport = nullptr;
}

} // namespace
