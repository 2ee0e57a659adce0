// The module installer: its entry (the restaurant's settings group and
// settings, the hotel), the receipt printers' references in two passes and
// again, the resources' references, the hotel's user tasks, the printer's
// card, and the designer's two items.

#include "install/HotelSprCreating.h"
#include "install/RestaurantSetFixture.h"

namespace {

using namespace restaurant_set_tests;
using RestaurantSprCreatingTest = RestaurantSetTest;

TEST_F(RestaurantSprCreatingTest, TheEntryMakesTheRestaurantsGroupAndItsSettingsOnce) {
    // SetUp clears only the settings of groups 10 and 11. These sections may also hold settings of
    // other groups, which the run would leave as they are, so they are removed for the run to make
    // them anew.
    exec("DELETE FROM CommonSetting WHERE Section IN ('ГОСТЕВЫЕ_СЧЕТА', 'ИНТЕРФЕЙС', 'ПРОИЗВОДСТВО', 'БАССЕЙН', 'АБОНЕМЕНТ', "
         "'БОНУСНАЯ_СИСТЕМА', 'ПРЕДВАРИТЕЛЬНЫЕ_СЧЕТА', 'ПРЕЙСКУРАНТ')");
    // A setting of the user's stays as it is.
    settings.IdSettingGroup = 0;
    std::string coachCaption;
    // Reading a missing setting stores it with the default given, here with no group chosen. Its
    // Id is kept to show later that the run found this row and did not make another.
    settings.ReadString("ИНТЕРФЕЙС", "COACHCAPTION", coachCaption, "Инструкторы", "Заголовок справочника Тренеры");
    const int64_t coach = settingId("ИНТЕРФЕЙС", "COACHCAPTION");
    printers(false).Run();
    EXPECT_EQ(value("SELECT Name FROM SettingGroup WHERE Id = 10").asString(), "Ресторан");
    // The group is written with the fixed Id 10, so the generator must have reached 10, or a later
    // new group could be given the same Id.
    EXPECT_GE(gen.CurrentId("SettingGroup"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SettingGroup WHERE Id = 11"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE IdSettingGroup = 10"), 19);
    for (const auto& [section, key, caption] :
         {std::tuple{"ГОСТЕВЫЕ_СЧЕТА", "FONTFORPRINTSERVICEMARK", "Размер шрифта для наименований в марках заказов"},
          std::tuple{"БАССЕЙН", "SwimmingPoolAreas", "Зоны шкафчиков (через запятую)"},
          std::tuple{"ПРЕЙСКУРАНТ", "IsUseKindOfMenu", "Использовать справочник видов меню"}}) {
        // A single row shows that the setting was made once; its third column holds the caption.
        const TSelectedRows row = settingRow(section, key);
        ASSERT_EQ(row.Rows.size(), 1u) << key;
        EXPECT_EQ(row.Rows[0][2].asString(), caption);
    }
    EXPECT_EQ(settingId("ИНТЕРФЕЙС", "COACHCAPTION"), coach);
    EXPECT_EQ(RestaurantSprCreating().CoachCaption, "Инструкторы");
    // -1 stands for a missing setting: the captions of the notes are not made while the notes are
    // off.
    EXPECT_EQ(settingId("ГОСТЕВЫЕ_СЧЕТА", "OrderPrim1Caption"), -1);
    EXPECT_EQ(RestaurantSprCreating().SwimmingPoolAreas, "Мужская\r\nЖенская");
    EXPECT_FALSE(RestaurantSprCreating().HotelMode);
    // The run files its settings under group 10 and must set this shared value back, or settings
    // read later would land in the restaurant's group.
    EXPECT_EQ(settings.IdSettingGroup, 0);

    // The notes of order lines asked for: their captions come too; the areas one a line.
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE Section = 'ГОСТЕВЫЕ_СЧЕТА' AND VarName = 'ISUSEPRIMINORDER'");
    // A semicolon and a comma are mixed on purpose. Both divide the areas, so this one text must
    // come out as three lines.
    exec("UPDATE CommonSetting SET VarValue = 'Мужская;Женская,Детская' WHERE VarName = 'SWIMMINGPOOLAREAS'");
    settings.FreeCache();
    printers(false).Run();
    // The 19 settings from before and the two captions of the notes make 21.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSetting WHERE IdSettingGroup = 10"), 21);
    EXPECT_EQ(RestaurantSprCreating().OrderPrim1Caption, "Примечание");
    EXPECT_EQ(RestaurantSprCreating().OrderPrim2Caption, "Комментарий");
    EXPECT_EQ(settingRow("ГОСТЕВЫЕ_СЧЕТА", "OrderPrim2Caption").Rows.at(0)[2].asString(),
              "Подпись поля \"Примечание 2\" строки заказа");
    EXPECT_EQ(RestaurantSprCreating().SwimmingPoolAreas, "Мужская\r\nЖенская\r\nДетская");

    // The hotel's table makes the run the hotel's.
    exec("CREATE TABLE HOTEL_HOTELS (Id INTEGER NOT NULL PRIMARY KEY)");
    printers(false).Run();
    EXPECT_TRUE(RestaurantSprCreating().HotelMode);
    EXPECT_EQ(value("SELECT Name FROM SettingGroup WHERE Id = 11").asString(), "Отель");
    // Left in place, the table would turn later runs on this database into the hotel's.
    exec("DROP TABLE HOTEL_HOTELS");
}

TEST_F(RestaurantSprCreatingTest, ThePrintersLinksCompleteInTheSecondPassAndARerunWritesNothing) {
    // An older printers' definition under its old alias.
    TShopAnyTableSprInfo old(MainConnectionName, &gen);
    old.Clear();
    old.Name = "Принтеры";
    old.SetTableName("Restaurant_Printers");
    old.SetAliasName("RSTPRINTERS");
    old.SetFieldName("NAME");
    ASSERT_GT(old.WriteTable(), 0);

    TReferenceSetRun r = printers();
    std::vector<std::string> afterFirst;
    r.OnPassDone = [&](int Pass) {
        // Links are read after the first pass only, before the second one fills them in.
        if (Pass != 1) return;
        afterFirst = {field("RESTAURANT_PRINTERS", "IDSTATION"), field("RESTAURANT_PRINTQUEUE", "QUEUEITEMS"),
                      field("RESTAURANT_STATIONS", "PRINTERS")};
    };
    r.Check = true;
    r.Run();
    ASSERT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    // The printers are written before the stations, and the queue before its items, so those two
    // links still end in 0. The stations come after the printers and have their link at once. The
    // queue's link is divided by a semicolon, which the second pass must keep.
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"3,0", "3;0", "3," + std::to_string(definition("RESTAURANT_PRINTERS"))}));
    EXPECT_EQ(field("RESTAURANT_PRINTERS", "IDSTATION"), "3," + std::to_string(definition("RESTAURANT_STATIONS")));
    EXPECT_EQ(field("RESTAURANT_PRINTQUEUE", "QUEUEITEMS"), "3;" + std::to_string(definition("RESTAURANT_PRINTQUEUEITEMS")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_PRINTERS'"), 1);
    EXPECT_EQ(value("SELECT AliasName FROM DefineSprInAnyTable WHERE TableName = 'RESTAURANT_PRINTERS'").asString(), "RSTPRNS");
    // The division's field waits for the divisions' reference.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", definition("RESTAURANT_PRINTERS")}}), 15);
    EXPECT_EQ(field("RESTAURANT_PRINTERS", "IDDEVISION"), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", definition("RESTAURANT_PRINTERMODELS")}}), 12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE IdSettingGroup <> 10 AND TableName STARTING WITH 'RESTAURANT_'"), 0);
    EXPECT_NE(field("RESTAURANT_PRINTERS", "ADMINPASS", "InterfaceValues").find("SECRET=10"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = 'ISWITHOUTFACTORY'",
                    {{"I", definition("FILIALLIST")}}),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$exceptions WHERE rdb$exception_name = 'EX_RESTAURANT_NOTFINDPRINTER'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'RST_PRNTQUE_DATEEND'"), 1);
    // An index the queue already has on the column is the one it keeps.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name IN ('RST_PRNTQUE_IDPRINTER', "
                    "'RESTAURANT_PRINTERS_IDSTATION')"),
              0);
    // The resources' references follow the passes, in the restaurant's group.
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE TableName = 'HOTEL_STAFFS'").asString(), "Ресурсы. Специалисты");
    EXPECT_EQ(field("HOTEL_RESOURCEITEMS", "IDUSER", "FieldType"), "3");
    EXPECT_EQ(field("HOTEL_RESOURCEITEMS", "IDUSER", "IsVisible"), "0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE IdSettingGroup = 10 AND TableName STARTING WITH 'HOTEL_'"), 6);

    // The standard models once; the user's choices stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTERMODELS WHERE Id BETWEEN 1 AND 15"), 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTERMODELS WHERE KINDFRREGISTRATOR = 2"), 3);
    EXPECT_GE(gen.CurrentId("RESTAURANT_PRINTERMODELS"), 15);
    EXPECT_EQ(field("RESTAURANT_PRINTERMODELS", "COMMANDBEEP", "DefaultValue"), "112");
    // Changed before the snapshot is taken, so a rerun that put the standard values back into
    // model 10 would show as a difference.
    exec("UPDATE RESTAURANT_PRINTERMODELS SET CommandBeep = 0, NumColumns = 40 WHERE Id = 10");
    const std::string models = reference_set_checks::rowsText("SELECT * FROM RESTAURANT_PRINTERMODELS ORDER BY Id");
    // Rows, schema objects and definitions are recorded separately, because a rerun could leave
    // one of them alone and still touch another.
    const std::string objects = schemaObjects();
    const std::string definitions = reference_set_checks::checksums();
    TReferenceSetRun again = printers();
    again.Run();
    EXPECT_TRUE(again.Errors().empty()) << reference_set_checks::joined(again.Errors());
    EXPECT_TRUE(again.Result().empty()) << reference_set_checks::joined(again.Result());
    EXPECT_EQ(schemaObjects(), objects);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT * FROM RESTAURANT_PRINTERMODELS ORDER BY Id"), models);
    EXPECT_EQ(reference_set_checks::checksums(), definitions);

    // The models' generator set back below them goes past them again; a
    // standard model taken away comes back; the rest stays as it is.
    exec("SET GENERATOR RESTAURANT_PRINTERMODELS TO 3");
    TReferenceSetRun third = printers();
    third.Run();
    EXPECT_TRUE(third.Errors().empty()) << reference_set_checks::joined(third.Errors());
    // GEN_ID with a step of 0 reads the generator without moving it.
    EXPECT_EQ(count("SELECT GEN_ID(RESTAURANT_PRINTERMODELS, 0) FROM RDB$DATABASE"), 15);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT * FROM RESTAURANT_PRINTERMODELS ORDER BY Id"), models);
    // The comparison with the first snapshot proves two things at once: model 7 returns with its
    // standard values, and model 10 keeps the user's.
    exec("DELETE FROM RESTAURANT_PRINTERMODELS WHERE Id = 7");
    TReferenceSetRun fourth = printers();
    fourth.Run();
    EXPECT_TRUE(fourth.Errors().empty()) << reference_set_checks::joined(fourth.Errors());
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_PRINTERMODELS WHERE Id = 7"), 1);
    EXPECT_EQ(reference_set_checks::rowsText("SELECT * FROM RESTAURANT_PRINTERMODELS ORDER BY Id"), models);
    EXPECT_EQ(schemaObjects(), objects);
}

TEST_F(RestaurantSprCreatingTest, HotelUserTasksAreWrittenOnceWithTheirFunctions) {
    // The program makes the hotel's task tables where they are missing.
    EnsureHotelUserTaskTables(*shop);
    TReferenceSetWork w(*shop, ReferenceSetCatalogue(set()));
    struct Case {
        int module, code;
        const char* name;
        bool merge, noDelete, noAdd, noEdit;
        const char* functions;
    };
    // The flags choose the functions. In module 3 the task that forbids deleting, adding and
    // editing gets only 10 and 11; the one that forbids nothing and allows merging gets five more.
    // Module 2 is the case for which nothing is written.
    for (const Case& c : {Case{1, 37, "Бронирование", false, false, false, false, "2"},
                          Case{1, 32, "Группы", false, false, false, false, "1,4,3,2,5,7"},
                          Case{3, 5, "Номера", false, true, true, true, "10,11"},
                          Case{3, 6, "Гости \"д'Артаньяна\"", true, false, false, false, "10,11,1,5,25,3,4"},
                          Case{2, 1, "Прочее", false, false, false, false, ""}}) {
        AddHotelUserTask(w, c.module, c.code, c.name, c.merge, c.noDelete, c.noAdd, c.noEdit);
        // The same call again must add nothing: the count stays 1 and the list of functions is not
        // doubled.
        AddHotelUserTask(w, c.module, c.code, c.name, c.merge, c.noDelete, c.noAdd, c.noEdit);
        const TSqlParamValues k{{"M", c.module}, {"C", c.code}};
        EXPECT_EQ(count("SELECT COUNT(*) FROM HOTEL_USERTASKS WHERE IdModule = :M AND Code = :C", k), c.module == 2 ? 0 : 1);
        // The functions are listed by Id, in the order they were written. The groups' 1,4,3,2,5,7
        // is not sorted, so that order is part of what is checked.
        EXPECT_EQ(value("SELECT LIST(f.Code, ',') FROM (SELECT f.Code FROM HOTEL_USERTASKFUNCTIONS f JOIN HOTEL_USERTASKS t ON "
                        "t.Id = f.IdTask WHERE t.IdModule = :M AND t.Code = :C ORDER BY f.Id) f",
                        k)
                      .asString(),
                  c.functions)
            << c.name;
    }
    // The name holds double quotes and an apostrophe, which must pass through the SQL unharmed.
    // The section's title is put before it in TaskName, while Name keeps it as given.
    EXPECT_EQ(value("SELECT TaskName FROM HOTEL_USERTASKS WHERE Code = 6").asString(), "Справочники. Гости \"д'Артаньяна\"");
    EXPECT_EQ(value("SELECT Name FROM HOTEL_USERTASKS WHERE Code = 6").asString(), "Гости \"д'Артаньяна\"");
    EXPECT_EQ(value("SELECT FunctionName FROM HOTEL_USERTASKFUNCTIONS WHERE Code = 7").asString(),
              "ФронтДеск. Группы. Аннулирование");
    // This is the part of the full name after its last dot, with the space that followed the dot
    // still in front.
    EXPECT_EQ(value("SELECT Name FROM HOTEL_USERTASKFUNCTIONS WHERE Code = 7").asString(), " Аннулирование");
}

TEST_F(RestaurantSprCreatingTest, TheDesignersItemsOfferTheReceiptPrintersAndTheRestaurant) {
    const TReferenceSetInstaller* printersItem = item("itemSprPrintQueueCreate");
    const TReferenceSetInstaller* restaurant = item("itemSystemSprInRestaurant");
    ASSERT_NE(printersItem, nullptr);
    ASSERT_NE(restaurant, nullptr);
    EXPECT_EQ(printersItem->Caption, "Формирование справочников для чековых принтеров");
    EXPECT_EQ(restaurant->Caption, "Формирование записей по справочникам (Ресторан)");
    EXPECT_TRUE(ReferenceSetItemRegistered("itemSystemSprInRestaurant"));
    std::vector<std::string> shown;
    // The answer is prepared before Install, which shows the form and waits for it. Ctrl+Enter
    // accepts the form with its rows as offered.
    app().responder()
        .whenShown("frmShopAnyTableSprCreate")
        .action([&](Form& F) {
            auto& d = static_cast<TfrmShopAnyTableSprCreate&>(F);
            EXPECT_EQ(d.caption(), "Обновление справочников и настроек раздела <Чековые принтеры>");
            for (const TReferenceSetRow& r : d.Rows()) shown.push_back(r.Title);
        })
        .key(vk::Return, shift::Ctrl);
    printersItem->Install(*shop);
    // Compares the whole list, so an extra row or another order fails as well as a missing one.
    EXPECT_EQ(shown, (std::vector<std::string>{"Чековые принтеры. Справочник Очередь печати",
                                               "Чековые принтеры. Справочник Принтеры",
                                               "Чековые принтеры. Справочник Рабочие Станции"}));
    // Asserted because the next line takes the first element, which is the caption the presenter
    // stores ahead of the lines.
    ASSERT_FALSE(memos.empty());
    EXPECT_EQ(memos[0], "Обновление справочников раздела <Чековые принтеры>");
    EXPECT_NE(std::find(memos.begin(), memos.end(), "Добавлен справочник: Чековые принтеры. Справочник Рабочие Станции"),
              memos.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Тест закончен. Ошибок не найдено"), boxes.end());
    // The stations hang under the receipt printers' node.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TreeTask WHERE Parent = 94 AND Id1 = :I", {{"I", definition("RESTAURANT_STATIONS")}}), 1);

    // The restaurant's item offers every key of the set, each title once.
    shown.clear();
    app().responder().whenShown("frmShopAnyTableSprCreate").action([&](Form& F) {
        for (const TReferenceSetRow& r : static_cast<TfrmShopAnyTableSprCreate&>(F).Rows()) shown.push_back(r.Title);
    }).result(mr::Cancel);
    // Emptied so that the later check means something: after Cancel no report may appear.
    memos.clear();
    restaurant->Install(*shop);
    // Equal sizes mean one row for each key of the catalogue.
    EXPECT_EQ(shown.size(), ReferenceSetCatalogue(set()).Keys().size());
    EXPECT_TRUE(memos.empty());

    // An unknown key is refused by name.
    boxes.clear();
    TReferenceSetRun r(*shop, set());
    // The key is given in mixed case and the message names it in upper case, so the run converts
    // it before the search.
    r.Rows = {{"RestaurantNothing", "Ничто", true, true}};
    r.Run();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Справочник <RESTAURANTNOTHING> не найден"), boxes.end());
}

TEST_F(RestaurantSprCreatingTest, ThePrintersCardShowsTheFieldsOfItsInterface) {
    TReferenceSetRun r = printers();
    r.Check = true;
    r.Run();
    ASSERT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    // The printers' node in the rights tree gives the code under which the user is then granted
    // rights to this table.
    const int code = int(value("SELECT Id FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000",
                               {{"I", definition("RESTAURANT_PRINTERS")}})
                             .asInt64());
    ASSERT_GT(code, 0);
    // Granted before the card is opened, with the fixture's own line for 3 repeated.
    user.Rights.SetText(std::to_string(code) + "=,1,2,3,4,\r\n3=,394,\r\n");
    std::vector<bool> serial, network;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        // A missing control fails the test by name and counts as hidden, so the action goes on
        // without touching a null pointer.
        auto visible = [&](const char* Name) {
            auto* c = dynamic_cast<Control*>(kart.sbFields->findComponent(Name));
            EXPECT_NE(c, nullptr) << Name;
            return c && c->visible();
        };
        auto* kind = dynamic_cast<ComboBox*>(kart.sbFields->findComponent("B_KINDINTERFACE"));
        ASSERT_NE(kind, nullptr);
        // Takes the user's path of focus, open list, choice and close, so the card reacts as it
        // would to a person.
        auto select = [&](int Item) {
            F.setActiveControl(kind);
            kind->dropDown();
            kind->selectByUser(Item);
            kind->closeUp(true);
        };
        // The first kind of interface shows the port and the baud rate and hides the address; the
        // second does the reverse. Taking both in one card shows that the fields change with the
        // choice and not only on opening.
        select(0);
        serial = {visible("N_PORT"), visible("B_BAUDRATE"), visible("E_ADDRESS")};
        select(1);
        network = {visible("N_PORT"), visible("B_BAUDRATE"), visible("E_ADDRESS")};
    }).result(mr::Cancel);
    int id = 0;
    // The card is cancelled, so this call serves only to open it for a new printer.
    InsertAnyTableRecord("RESTAURANT_PRINTERS", definition("RESTAURANT_PRINTERS"), id);
    EXPECT_EQ(serial, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(network, (std::vector<bool>{false, false, true}));
}

TEST_F(RestaurantSprCreatingTest, TheSetInstallsOnceAsEveryReferenceSetDoes) {
    // Hands the whole restaurant set to the check shared by the reference sets, so keys that have
    // no test of their own here are covered too.
    reference_set_checks::expectInstallsOnce(*shop, set());
}

} // namespace
