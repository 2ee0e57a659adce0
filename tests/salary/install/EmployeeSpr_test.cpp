// The employees, their card index, the staff list, relatives and length of
// service from the salary installer: what the settings decide in their
// definitions, the rows written once, the stored scripts, and the cards.

#include "SalaryInstallFixture.h"

#include "platform/ui/EditControls.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace qx::ui;

namespace {

// Adds no members of its own and only gives these tests a group name. The shop, the recorded
// message boxes and the helpers for settings, definitions and cards come from the fixture. Every
// test starts with run or installForCards, because the definition ids it looks up and the scripts
// it calls by name come from the install.
class EmployeeSprTest : public SalaryInstallFixture {};

// The card index's restrictions follow the card-index mode, the lengths of
// the personnel number and the tariff rates their settings; a change of a
// setting changes the definition on the next run.
TEST_F(EmployeeSprTest, TheCardIndexAndTheStaffListFollowTheSalarySettings) {
    // The first run uses the settings as the fixture leaves them; the first case below repeats
    // those values and so expects no change line for either directory.
    run();
    const int kart = definition("SL_EMPLOYEEKART");
    const int staff = definition("SL_STAFFLIST");
    ASSERT_GT(kart, 0);
    ASSERT_GT(staff, 0);
    // The rows build on each other, since the changed flags compare a row with the one before it.
    // Row three changes only UseOrders, so the card index is reported and the staff list is not.
    // Row four changes only TariffExact, which both use. The tariff format keeps five places
    // beside the decimals: 4 gives 9.4 and 2 gives 7.2.
    const struct {
        const char *useOrders, *tariffExact, *tnumLength;
        const char *restricted, *tariff, *tnum;
        bool kartChanged, staffChanged;
    } cases[] = {
        {"0", "4", "10", "0", "9.4", "10", false, false},
        {"2", "2", "8", "1", "7.2", "8", true, true},
        {"1", "2", "8", "0", "7.2", "8", true, false},
        {"1", "4", "8", "0", "9.4", "8", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.useOrders) + " " + c.tariffExact + " " + c.tnumLength);
        setSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", c.useOrders);
        setSetting("ЛИЦЕВОЙ СЧЕТ", "TariffExact", c.tariffExact);
        setSetting("КАРТОТЕКА СОТРУДНИКОВ", "TNumLength", c.tnumLength);
        // Stops the case early if the salary service is not there or the setting is held in no row
        // or in several, because the lengths checked below would then not show which value was
        // used.
        ASSERT_NE(ShopSalary(*shop)->Service(TSalaryServiceKind::PersonalAccounts), nullptr);
        ASSERT_EQ(settingRow("КАРТОТЕКА СОТРУДНИКОВ", "TNumLength").Rows.size(), 1u);
        // Both directories are named with both flags on, so definitions that already exist may be
        // rewritten; the returned lines tell which of them really changed.
        const std::vector<std::string> result =
            run({{"EMPLOYEEKART", "Картотека сотрудников", true, true}, {"STAFF", "Штатное расписание", true, true}});
        auto has = [&](const char* Line) { return std::find(result.begin(), result.end(), Line) != result.end(); };
        EXPECT_EQ(has("Изменен справочник: Картотека сотрудников"), c.kartChanged);
        EXPECT_EQ(has("Изменен справочник: Штатное расписание"), c.staffChanged);
        // The three restrictions move together: only UseOrders 2 switches them on, while 0 and 1
        // both leave them off.
        for (const char* column : {"ISRESTRICTADD", "ISRESTRICTEDIT", "ISRESTRICTDELETE"})
            EXPECT_EQ(tableColumn(kart, column), c.restricted) << column;
        EXPECT_EQ(field(kart, "TARIFFRATE", "FieldLength"), c.tariff);
        EXPECT_EQ(field(kart, "TNUM", "FieldLength"), c.tnum);
        EXPECT_EQ(field(staff, "TARIFFRATE", "FieldLength"), c.tariff);
        // These two rates keep 10.4 in every case, so a change of TariffExact must not reach them.
        EXPECT_EQ(field(staff, "TARIFFRATE1", "FieldLength"), "10.4");
        EXPECT_EQ(field(staff, "TARIFFRATE2", "FieldLength"), "10.4");
    }
}

TEST_F(EmployeeSprTest, TheEmployeesRowsAreWrittenOnceAsTheyHaveAlwaysBeenStored) {
    run();
    // The second run is the point of the test: the counts below would show any row that a repeated
    // install adds again.
    run();
    // LIST joins the ids of all matching rows with commas, so a single query shows both faults. No
    // row gives null, and two rows such as 5 and 9 would give "5,9", which the comma check
    // refuses.
    const qx::db::Value policy = value("SELECT LIST(Id) FROM DefineSprAttr WHERE Name = 'Страховой полис. Кем выдан'");
    ASSERT_FALSE(policy.isNull());
    EXPECT_EQ(policy.asString().find(','), std::string::npos) << policy.asString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprAttr WHERE Name = 'Организация (Стаж)'").asInt64(), 1);
    const int employee = definition("SL_EMPLOYEELIST");
    ASSERT_GT(employee, 0);
    // The reference is stored as text, a leading number and the id after a comma, so it has to be
    // built from the id found above.
    EXPECT_EQ(field(employee, "DOCSPGIVEOUT", "FieldSpr"), "0," + policy.asString());
    EXPECT_EQ(tableColumn(employee, "HIDEINMENU"), "1");
    // Sex's list goes on in every later row, the pay obligations' link in the case forms.
    EXPECT_EQ(field(employee, "ADR_DISTRICT", "ListValues"), "М\rЖ");
    // The count ties the stored list to exact rows: 53 fields from Nomer 7 on carry it. Adding or
    // removing such a field in the definition means changing this number too.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND Nomer >= 7 AND ListValues = :L",
                    {{"I", employee}, {"L", std::string("М\rЖ")}})
                  .asInt64(),
              53);
    // Equality alone would also hold for two blank values, so the checks after the loop name the
    // expected parent field and relation.
    for (const char* column : {"FieldSpr", "ParentFieldSpr", "RelationFieldForParent"})
        EXPECT_EQ(field(employee, "NAME3", column), field(employee, "EMPLOYEEPAYORDERS", column)) << column;
    EXPECT_EQ(field(employee, "NAME3", "ParentFieldSpr"), "ID");
    EXPECT_EQ(field(employee, "NAME3", "RelationFieldForParent"), "IdEmployee");

    // Two definitions over one table; the employee's list is the first.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'SL_EMPLOYEEEXPERIENCE'").asInt64(), 2);
    // The table name no longer picks one definition here, so the second argument tells the two
    // apart.
    const int one = definition("SL_EMPLOYEEEXPERIENCE", "SLEEXP");
    const int all = definition("SL_EMPLOYEEEXPERIENCE", "SLEEXP2");
    ASSERT_GT(one, 0);
    ASSERT_GT(all, 0);
    // The employee's field must point at the definition for one employee, not at the one for all;
    // the two ids differ, so a mix-up shows here.
    EXPECT_EQ(field(employee, "EXPERIENCE", "FieldSpr"), "3," + std::to_string(one));
    EXPECT_EQ(field(one, "IDEMPLOYEE", "FieldType"), "3");
    EXPECT_EQ(field(all, "IDEMPLOYEE", "FieldType"), "2");
    EXPECT_EQ(field(one, "DATEEND2", "IsVisible"), "0");
    EXPECT_EQ(field(all, "DATEEND2", "IsVisible"), "1");

    // The stored scripts, once each, in the section's folder.
    const qx::db::Value folder = value(
        "SELECT Id FROM ListScripts WHERE Description = 'Управление персоналом. Скрипты справочников' AND COALESCE(Name, '') = ''");
    ASSERT_FALSE(folder.isNull());
    // The names are compared in upper case, as the stored spelling may differ; the parent id
    // limits the count to this section's folder.
    for (const char* name : {"GETADRESS", "RUSEXPERIENCE"})
        EXPECT_EQ(value("SELECT COUNT(*) FROM ListScripts WHERE Upper(Name) = :N AND IdParent = :P",
                        {{"N", std::string(name)}, {"P", folder}})
                      .asInt64(),
                  1)
            << name;

    // What a user changed: the hidden flag comes back with "Изменять?", his script stays.
    exec("UPDATE DefineSprInAnyTable SET HideInMenu = 0 WHERE Id = :I", {{"I", employee}});
    exec("UPDATE ListScripts SET Script = 'begin end.' WHERE Upper(Name) = 'GETADRESS'");
    // With the third flag on and the fourth off, an existing definition is left as it is: nothing
    // is reported and the user's 0 stays.
    EXPECT_TRUE(run({{"EMPLOYEE", "Список сотрудников", true, false}}).empty());
    EXPECT_EQ(tableColumn(employee, "HIDEINMENU"), "0");
    // With the flags the other way round the definition is rewritten, which is reported once and
    // brings the 1 back.
    EXPECT_EQ(run({{"EMPLOYEE", "Список сотрудников", false, true}}),
              std::vector<std::string>{"Изменен справочник: Список сотрудников"});
    EXPECT_EQ(tableColumn(employee, "HIDEINMENU"), "1");
    // The script was replaced before both runs, so its text shows that neither of them writes over
    // an existing script.
    EXPECT_EQ(value("SELECT Script FROM ListScripts WHERE Upper(Name) = 'GETADRESS'").asString(), "begin end.");
}

// The text of the experience: months and the period from DateBegin to the
// day after its last day, as the cards hand them over.
TEST_F(EmployeeSprTest, RusExperienceWritesTheExperienceInWords) {
    // The install goes first because it stores the script that is run by name below. Clearing the
    // boxes then leaves only messages that the script itself causes.
    run();
    startScripts();
    boxes.clear();
    // Months and period are added up before they are put in words. For the fourth row, 25 months
    // are 2 years 1 month, and 01.01.2000 to 22.01.2003 is 3 years 21 days, together 5 years 1
    // month 21 days. The rows also cover the Russian plural forms (1 год and 5 лет; 21 день, 2 дня
    // and 11 дней), blank dates and nothing at all.
    const struct {
        const char *months, *from, *afterEnd, *text;
    } cases[] = {
        {"0", "01.01.2020", "01.01.2021", "1 год"},
        {"14", "", "", "1 год 2 месяца"},
        {"5", "01.03.2024", "12.03.2024", "5 месяцев 11 дней"},
        {"25", "01.01.2000", "22.01.2003", "5 лет 1 месяц 21 день"},
        {"0", "15.01.2021", "17.03.2021", "2 месяца 2 дня"},
        {"0", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.months) + " " + c.from + " " + c.afterEnd);
        // The months go in as a number but the dates as text, where an empty string means no date.
        // Constants outlive a run, so each case sets all of them.
        shop->SetConst("Experience", Variant(std::stod(c.months)));
        shop->SetConst("DateBegin", Variant(std::string(c.from)));
        shop->SetConst("DateEnd", Variant(std::string(c.afterEnd)));
        // The mark is there for the last case: an empty result must have been written by the
        // script, not left over from before.
        shop->SetConst("RusExperience", Variant(std::string("?")));
        ASSERT_TRUE(shop->scripter().RunScriptByName("RusExperience", true)) << shop->scripter().LastError;
        EXPECT_EQ(shop->GetConst("RusExperience").toString(), c.text);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

// The address dialog: the parts in and out through the constants, the
// street left out for a birth place, the filled parts joined; Cancel answers
// false, says nothing and changes nothing.
TEST_F(EmployeeSprTest, TheAddressDialogGivesThePartsAndTheWholeAddress) {
    run();
    startScripts();
    boxes.clear();
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Every part is set again on each pass, because the Ok pass leaves 7 in Adr_Home and the
        // Cancel pass expects to find it blank.
        for (const auto& [name, text] : {std::pair{"Adr_Country", "Россия"}, {"Adr_Region", ""}, {"Adr_District", ""},
                                         {"Adr_City", "Тверь"}, {"Adr_Town", ""}, {"Adr_Street", "Советская"},
                                         {"Adr_Home", ""}, {"Adr_Building", ""}, {"Adr_Flat", ""}, {"Adr_Index", ""}})
            shop->SetConst(name, Variant(std::string(text)));
        shop->SetConst("HideStreet", Variant(std::string("1")));
        // A text the script would not produce, so that an untouched constant can be told from a
        // rewritten one.
        shop->SetConst("FullAdress", Variant(std::string("было")));
        // Starts as true so that the check after the script also fails when the dialog never
        // opens.
        bool streetShown = true;
        // The answer has to be registered before the script runs, since the dialog opens and
        // closes inside that call.
        app().responder().whenShown("csFormDialog").action([&](Form& F) {
            auto* street = dynamic_cast<Control*>(F.findComponent("edtAdr_Street"));
            // A failed ASSERT here leaves only the lambda; the test itself goes on after the
            // script call.
            ASSERT_NE(street, nullptr);
            streetShown = street->visible();
            // The house number is typed on both passes, so on Cancel the blank Adr_Home shows that
            // the edit was dropped.
            if (auto* e = dynamic_cast<Control*>(F.findComponent("edtAdr_Home"))) e->setText("7");
            F.setModalResult(ok ? mr::Ok : mr::Cancel);
        });
        EXPECT_EQ(shop->scripter().RunScriptByName("GETADRESS", true), ok);
        EXPECT_FALSE(streetShown);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(shop->GetConst("Adr_Home").toString(), ok ? "7" : "");
        // Empty parts leave no separator behind. The street is still joined although its control
        // is hidden: hiding takes away the input, not the value handed in.
        EXPECT_EQ(shop->GetConst("FullAdress").toString(), ok ? "Россия, Тверь, Советская, 7" : "было");
    }
}

// The staff card keeps the vacancies in step with the staff units.
TEST_F(EmployeeSprTest, TheStaffCardMovesTheVacanciesWithTheUnits) {
    installForCards();
    exec("INSERT INTO sl_DivisionList (Id, Code, Name, Status) VALUES (7001, '01', 'Цех', 0)");
    exec("INSERT INTO sl_PostList (Id, Code, Name, Status) VALUES (7002, '01', 'Токарь', 0)");
    // Five units with two vacancies mean three occupied places, and the vacancies move by the same
    // difference as the units.
    exec("INSERT INTO sl_StaffList (Id, Code, Name, IdDivision, IdPost, StaffCount, VacancyCount, Status) "
         "VALUES (7003, '000001', 'Цех Токарь', 7001, 7002, 5, 2, 0)");
    const int staff = definition("SL_STAFFLIST");
    // Going from 5 to 2 units would make the vacancies 2 - 3 = -1, so the save is refused and 2
    // stays. Going from 5 to 7 gives 2 + 2 = 4. The refused case runs first, so the second still
    // starts from 5 and 2.
    for (const auto& [units, saved, vacancies] : {std::tuple{2, false, 2}, std::tuple{7, true, 4}}) {
        SCOPED_TRACE(units);
        boxes.clear();
        bool closed = false;
        // The name units is a structured binding, which C++17 does not let a lambda capture by
        // reference, hence the copy made in the capture list.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&, units = units](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            auto* count = dynamic_cast<TEditNumber*>(control(kart, "STAFFCOUNT"));
            ASSERT_NE(count, nullptr);
            // The vacancies cannot be typed in; they change only through the units.
            EXPECT_FALSE(control(kart, "VACANCYCOUNT")->enabled());
            count->SetValue(units);
            // The card is told of the change explicitly after the value is set, as its reaction to
            // the field hangs on this call.
            kart.Controls->FieldValueChanged(count);
            closed = kart.BtnOkClick();
            // A refused save leaves the card open, so it is closed with Cancel to let
            // EditAnyTableRecord return.
            if (!closed) kart.setModalResult(mr::Cancel);
        });
        EditAnyTableRecord("SL_STAFFLIST", staff, 7003, 7003, false);
        EXPECT_EQ(closed, saved);
        if (!saved) {
            EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                                "Параметр <Количество штатных единиц>: Нельзя настолько уменьшать количество вакансий"),
                      boxes.end());
        }
        EXPECT_EQ(value("SELECT VacancyCount FROM sl_StaffList WHERE Id = 7003").asInt64(), vacancies);
    }
    EXPECT_EQ(value("SELECT StaffCount FROM sl_StaffList WHERE Id = 7003").asInt64(), 7);
}

// The employee card: the case forms of the name by sex, and the registered
// address through the address dialog.
TEST_F(EmployeeSprTest, TheEmployeeCardFormsTheCasesAndTakesTheAddressFromTheDialog) {
    installForCards();
    const int employee = definition("SL_EMPLOYEELIST");
    // The forms come in threes of surname, name and patronymic: accusative, dative, then genitive.
    // For a man the first and last three are the same, so only the woman's row (Анну against Анны)
    // shows a mix-up of the two. The sex is the position in the list М, Ж.
    const struct {
        int sex;
        const char *surname, *name, *patronymic;
        std::vector<std::string> forms;
    } cases[] = {
        {0, "Петров", "Иван", "Сергеевич",
         {"Петрова", "Ивана", "Сергеевича", "Петрову", "Ивану", "Сергеевичу", "Петрова", "Ивана", "Сергеевича"}},
        {1, "Петрова", "Анна", "Ивановна",
         {"Петрову", "Анну", "Ивановну", "Петровой", "Анне", "Ивановне", "Петровой", "Анны", "Ивановны"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            type(kart, "SURNAME", c.surname);
            type(kart, "NAME", c.name);
            type(kart, "PATRONYMIC", c.patronymic);
            choose(kart, "SEX", c.sex);
            // The button fills the nine case fields from the name and sex entered so far, so it is
            // pressed last.
            press(kart, "KOGOKOMU");
            for (const char* f : {"SURNAME2", "NAME2", "PATRONYMIC2", "SURNAME3", "NAME3", "PATRONYMIC3", "SURNAME4",
                                  "NAME4", "PATRONYMIC4"})
                got.push_back(control(kart, f)->text());
        }).result(mr::Cancel);
        int id = 0;
        InsertAnyTableRecord("SL_EMPLOYEELIST", employee, id);
        EXPECT_EQ(got, c.forms) << c.surname;
    }

    // The dialog answered Ok fills the parts, the save the full address; Cancel changes nothing.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        std::string street, index, city;
        // Answers are matched by form name, so this one can be registered first although the
        // dialog opens only from inside the card.
        app().responder().whenShown("csFormDialog").action([ok](Form& F) {
            for (const auto& [name, text] : {std::pair{"edtAdr_City", "Тверь"}, {"edtAdr_Street", "Советская"},
                                             {"edtAdr_Home", "5"}, {"edtAdr_Index", "170100"}})
                if (auto* e = dynamic_cast<Control*>(F.findComponent(name))) e->setText(text);
                else ADD_FAILURE() << name;
            F.setModalResult(ok ? mr::Ok : mr::Cancel);
        });
        bool saved = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            type(kart, "CODE", ok ? "100" : "101");
            type(kart, "SURNAME", "Петров");
            type(kart, "NAME", "Иван");
            // The birthday is set as a date where the control is a date editor and typed as text
            // otherwise, so the test does not depend on which one the card builds.
            if (auto* d = dynamic_cast<TcsDateTimeEdit*>(control(kart, "BIRTHDAY"))) {
                d->SetTextDate(Variant(TDateTime::fromDate(1980, 5, 1)));
                kart.Controls->FieldValueChanged(d);
            } else {
                type(kart, "BIRTHDAY", "01.05.1980");
            }
            choose(kart, "SEX", 0);
            // Typed before the dialog opens and not touched in it, so the region has to survive
            // both Ok and Cancel.
            type(kart, "ADR_REGION", "Тверская обл.");
            press(kart, "ADR_GETADRESS");
            // The parts are read before the save, to show that the dialog's answer has already
            // reached the card's fields.
            city = control(kart, "ADR_CITY")->text();
            street = control(kart, "ADR_STREET")->text();
            index = control(kart, "ADR_INDEX")->text();
            saved = kart.BtnOkClick();
        });
        int id = 0;
        InsertAnyTableRecord("SL_EMPLOYEELIST", employee, id);
        // Nothing may be left waiting: an answer still pending would mean that the card or the
        // address dialog never opened.
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_TRUE(saved);
        EXPECT_EQ(city, ok ? "Тверь" : "");
        EXPECT_EQ(street, ok ? "Советская" : "");
        EXPECT_EQ(index, ok ? "170100" : "");
        // The stored address has eight fixed places, from region, district, city and town to
        // street, house, building and flat, and an empty one keeps its comma. Ok thus gives an
        // empty district and town between the filled parts, and Cancel the region with seven
        // commas. The postal index is not part of it.
        EXPECT_EQ(value("SELECT Adr_FullAdress FROM sl_EmployeeList WHERE Code = :C", {{"C", std::string(ok ? "100" : "101")}})
                      .asString(),
                  ok ? "Тверская обл.,,Тверь,,Советская,5,," : "Тверская обл.,,,,,,,");
    }
}

// A relative's card takes the employee the caller hands over only for a new
// record; the place's label follows whether the relative works or studies.
TEST_F(EmployeeSprTest, TheRelativesCardKeepsItsEmployeeAndNamesThePlace) {
    installForCards();
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7101, '1', 'Петров Иван', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7102, '2', 'Сидоров Петр', 0)");
    exec("INSERT INTO sl_EmployeeRelative (Id, IdEmployee, FIO, Status) VALUES (7103, 7101, 'Петрова Анна', 0)");
    const int relative = definition("SL_EMPLOYEERELATIVE");
    // The employee handed over differs on purpose from the 7101 of the existing record, so a card
    // that took it over on editing would be noticed.
    shop->SetConst("IdEmployeeRelative", Variant(7102));
    std::vector<std::string> labels;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        // The items run from 2 down to 0, which ends on the label for both cases; the question
        // mark stands for a label that was not found.
        for (int item : {2, 1, 0}) {
            choose(kart, "ISWORKING", item);
            auto* label = dynamic_cast<Label*>(kart.sbFields->findComponent("L_WORKPLACE"));
            labels.push_back(label ? label->caption() : "?");
        }
        // The loop ended on 0, so 2 is chosen again to give the save a definite value to check.
        choose(kart, "ISWORKING", 2);
        kart.BtnOkClick();
    });
    EditAnyTableRecord("SL_EMPLOYEERELATIVE", relative, 7103, 7103, false);
    EXPECT_EQ(labels, (std::vector<std::string>{"Место учебы", "Место работы", "Место работы (учебы)"}));
    EXPECT_EQ(value("SELECT IdEmployee FROM sl_EmployeeRelative WHERE Id = 7103").asInt64(), 7101);
    EXPECT_EQ(value("SELECT IsWorking FROM sl_EmployeeRelative WHERE Id = 7103").asInt64(), 2);

    // A new relative belongs to the employee handed over.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        type(kart, "FIO", "Сидорова Мария");
        kart.BtnOkClick();
    });
    int id = 0;
    InsertAnyTableRecord("SL_EMPLOYEERELATIVE", relative, id);
    EXPECT_EQ(value("SELECT IdEmployee FROM sl_EmployeeRelative WHERE FIO = 'Сидорова Мария'").asInt64(), 7102);
}

} // namespace

namespace {

// The employee's experience card shows the current experience as it is
// entered: the period and the months before it, in words.
TEST_F(EmployeeSprTest, TheExperienceCardShowsTheCurrentExperience) {
    installForCards();
    // Adds a line for this table's task to the rights the user already has, before the card is
    // opened.
    user.Rights.SetText(user.Rights.Text() + std::to_string(GetAnyTableTask("SL_EMPLOYEEEXPERIENCE")) + "=,1,2,3,4,\r\n");
    std::vector<std::string> shown;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        // Sets a date and then reports that the field was left, which is the event this card's
        // experience text is refreshed on. The ASSERT ends only this lambda.
        auto date = [&](const char* Field, TDateTime D) {
            auto* d = dynamic_cast<TcsDateTimeEdit*>(control(kart, Field));
            ASSERT_NE(d, nullptr) << Field;
            d->SetTextDate(Variant(D));
            kart.Controls->FieldControlExit(d);
        };
        date("DATEBEGIN", TDateTime::fromDate(2020, 1, 1));
        // The last day counts: the period runs to the day after it, 01.01.2021, which makes
        // exactly one year.
        date("DATEEND", TDateTime::fromDate(2020, 12, 31));
        shown.push_back(control(kart, "EXPERIENCEVALUE")->text());
        auto* months = dynamic_cast<TEditNumber*>(control(kart, "EXPERIENCE"));
        ASSERT_NE(months, nullptr);
        // Fourteen earlier months are 1 year 2 months and join the year from the dates, giving 2
        // years 2 months.
        months->SetValue(14);
        kart.Controls->FieldControlExit(months);
        shown.push_back(control(kart, "EXPERIENCEVALUE")->text());
    }).result(mr::Cancel);
    int id = 0;
    InsertAnyTableRecord("SL_EMPLOYEEEXPERIENCE", definition("SL_EMPLOYEEEXPERIENCE", "SLEEXP"), id);
    EXPECT_EQ(shown, (std::vector<std::string>{"1 год", "2 года 2 месяца"}));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
}

// The employee's card: the sick-list percent is asked for only where no
// experience scale gives it (100 until typed); the kind of identity document
// gives the series and number their masks.
TEST_F(EmployeeSprTest, TheEmployeeCardAsksForTheSickListPercentAndMasksTheDocument) {
    installForCards();
    const int employee = definition("SL_EMPLOYEELIST");
    exec("INSERT INTO sl_IdCardList (Id, Code, Name, InputMaskSeria, InputMaskNumber, Status) "
         "VALUES (9341, '21', 'Паспорт', 'LL', '000000', 0)");
    // The empty string stands for no scale chosen, and the 7 for any id that is set.
    for (const char* scale : {"", "7"}) {
        SCOPED_TRACE(scale);
        setSetting("ЛИЦЕВОЙ СЧЕТ", "IdExpScaleSickList", scale);
        // Makes sure the salary service already sees the new value, because the card is expected
        // to follow it.
        ASSERT_EQ(ShopSalary(*shop)->GetSettingValue("IdExpScaleSickList"), scale);
        // The checks sit inside the lambda, so without this flag a card that never opened would
        // pass unnoticed.
        bool shown = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            shown = true;
            Control* percent = control(kart, "PERCENTSICKLIST");
            auto* card = dynamic_cast<TcsPanelCode*>(control(kart, "IDIDCARD"));
            auto* seria = dynamic_cast<MaskEdit*>(control(kart, "DOCUMENTSERIA"));
            auto* number = dynamic_cast<MaskEdit*>(control(kart, "DOCUMENTNUMBER"));
            ASSERT_TRUE(percent && card && seria && number);
            // The first character of an empty string is the terminating zero, so this comparison
            // is true just when no scale is set.
            EXPECT_EQ(percent->visible(), *scale == 0);
            if (*scale == 0) {
                EXPECT_EQ(percent->text(), "100.0");  // five digits, one of them decimal
            }
            // Choosing the document kind by id and then reporting the change makes the card take
            // both masks from the row inserted above.
            card->SetIdValue(9341);
            kart.Controls->FieldValueChanged(card);
            EXPECT_EQ(seria->editMask(), "LL");
            EXPECT_EQ(number->editMask(), "000000");
        }).result(mr::Cancel);
        int id = 0;
        InsertAnyTableRecord("SL_EMPLOYEELIST", employee, id);
        EXPECT_TRUE(shown);
    }
    // The last pass left 7 in the setting, so it is set back to blank.
    setSetting("ЛИЦЕВОЙ СЧЕТ", "IdExpScaleSickList", "");
}

} // namespace
