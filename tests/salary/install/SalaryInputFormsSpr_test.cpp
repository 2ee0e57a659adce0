// The salary input cards from the installer: stored as virtual dialogs, and
// opened as the salary windows open them, by the upper-cased table name with
// the input constants set and 'IsSaved' cleared.

#include "SalaryInstallFixture.h"

#include "core/data/SelectRows.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableList.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/forms/PABuhSchets.h"
#include "ui/grids/BDBGrid.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/SalaryAccountsWindows.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::ui;

namespace {

// Checks what the installer writes for the salary cards and references, and how the cards behave
// when opened. The definition tests run the installer, read the stored definitions back and run it
// again to see that nothing changes. The card tests install first, then grant rights, pass the
// input through constants of shop, let a scripted action fill the card, and read the result from
// the same constants. The last tests go through the personal accounts service, with the real
// windows put in place of the current screen and the old screen returned at the end.
class SalaryInputFormsSprTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        // Both pick lists are removed so that a run has to deal with their absence. Tests that
        // want particular ids insert their own definitions before they install.
        exec("DELETE FROM DefineAnySpr WHERE TableName IN ('BUHPLANSCHET', 'COMMONSPR')");
    }
    // The tasks are looked up by card name, so this is called after installForCards. The new lines
    // are added to the existing rights.
    void allowCards() {
        std::string rights = user.Rights.Text();
        for (const char* t : {"POCKETWTNORM", "POCKETPRIVILEGE", "POCKETIOINPUT", "PABUHSCHETSFORM", "EDITSALDO"})
            rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
        user.Rights.SetText(rights);
    }
    // What a salary window does: the definition by the upper-cased name, then the card.
    void open(const char* Table, const std::function<void(TfrmAnyTableSprKart&)>& OnShown) {
        const int id = definition(Table);
        ASSERT_GT(id, 0) << Table;
        // Cleared before each opening, so that a 1 found afterwards comes from this card and not
        // from an earlier one.
        shop->SetConst("IsSaved", Variant(0));
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            OnShown(kart);
            // When Ok is refused the card would stay open and the modal call would not return.
            // Cancel ends it, and the test sees the refusal from 'IsSaved' and the boxes.
            if (!kart.BtnOkClick()) kart.setModalResult(mr::Cancel);
        });
        EditAnyTableRecord(Table, id, 0, 0, false);
    }
    // The dialog's rows of the keys given, both marks set.
    std::vector<TReferenceSetRow> rowsOf(const std::vector<std::string>& Keys) {
        TReferenceSetRun r(*shop, set());
        std::vector<TReferenceSetRow> rows;
        // The dialog's keys are upper-cased for the comparison, so Keys must be given in upper
        // case. The result follows the order of the dialog, not that of Keys.
        for (const TReferenceSetRow& row : TReferenceSetRun::DialogRows(r.SprList()))
            if (std::find(Keys.begin(), Keys.end(), UpperCaseRus(row.Key)) != Keys.end()) rows.push_back(row);
        // Catches a key that is misspelt or gone, which would otherwise silently shrink the run.
        EXPECT_EQ(rows.size(), Keys.size());
        return rows;
    }
    // A missing control is reported as a failure and read as 0; an empty one is read as 0 without
    // a failure.
    static double number(TfrmAnyTableSprKart& K, const char* Field) {
        auto* e = dynamic_cast<TEditNumber*>(control(K, Field));
        EXPECT_NE(e, nullptr) << Field;
        return e ? e->value().value_or(0) : 0;
    }
    // Leave also sends the exit of the control. The cost accounts card is tested with it, since
    // there one number has to follow the other once the field is left.
    static void setNumber(TfrmAnyTableSprKart& K, const char* Field, double V, bool Leave = false) {
        auto* e = dynamic_cast<TEditNumber*>(control(K, Field));
        ASSERT_NE(e, nullptr) << Field;
        e->SetValue(V);
        K.Controls->FieldValueChanged(e);
        if (Leave) K.Controls->FieldControlExit(e);
    }
};

TEST_F(SalaryInputFormsSprTest, TheCardsAreVirtualDialogsWrittenOnce) {
    run();
    // The complete field list of each card. The number of stored fields is compared with it as
    // well, so an additional field fails the test just as a missing one does.
    const std::vector<std::pair<const char*, std::vector<const char*>>> fields = {
        {"POCKETCONSTIOINPUT", {"DATEBEGIN"}},
        {"POCKETIOINPUT", {"ISCONSTIO", "ISPERSONACC", "SEASONLIST"}},
        {"EDITSALDO", {"SUMMA"}},
        {"PABUHSCHETSFORM", {"IDBUHSCHET", "IDBUHANALIT", "PERCENT", "SUMMA"}},
        {"POCKETWTNORM", {"QDAYS", "QHOURS"}},
        {"POCKETPRIVILEGE", {"IDEMPLOYEE", "COUNT", "DATEBEGIN", "DATEEND", "IDRELATIVE"}},
    };
    for (const auto& [table, names] : fields) {
        SCOPED_TRACE(table);
        const int id = definition(table);
        ASSERT_GT(id, 0);
        EXPECT_EQ(tableColumn(id, "ISVIRTUAL"), "1");
        EXPECT_NE(tableColumn(id, "InterfaceValues").find("PAGECOUNT=1"), std::string::npos);
        EXPECT_EQ(tableColumn(id, "COALESCE(ALIASNAME, '')"), "");
        EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", id}}).asInt64(),
                  int64_t(names.size()));
        // The first field named for a card is the virtual one and the others are not: for
        // POCKETWTNORM that is 1 for QDAYS and 0 for QHOURS.
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(field(id, names[i], "IsVirtual"), i == 0 ? "1" : "0") << names[i];
    }
    EXPECT_EQ(tableColumn(definition("PABUHSCHETSFORM"), "UPPER(FIELDCODE)"), "IDBUHSCHET");
    // The chart of accounts' and the analytics' pick lists, made while
    // missing, are what the account fields link.
    for (const auto& [field_, table] : {std::pair{"IDBUHSCHET", "BUHPLANSCHET"}, std::pair{"IDBUHANALIT", "COMMONSPR"}}) {
        // SetUp deleted these definitions, so an id above 0 means that the run created them.
        const int64_t pickList = value("SELECT Id FROM DefineAnySpr WHERE TableName = :T", {{"T", std::string(table)}}).asInt64();
        ASSERT_GT(pickList, 0) << table;
        // The link is text made of a number, a comma and the id of the definition. These pick
        // lists have 2 in front, the links to references below have 3.
        EXPECT_EQ(field(definition("PABUHSCHETSFORM"), field_, "FieldSpr"), "2," + std::to_string(pickList));
    }
    EXPECT_EQ(field(definition("POCKETPRIVILEGE"), "IDRELATIVE", "FieldSpr"),
              "3," + std::to_string(definition("SL_EMPLOYEERELATIVE")));
    EXPECT_EQ(field(definition("POCKETIOINPUT"), "SEASONLIST", "FieldSpr"),
              "3," + std::to_string(definition("SL_SEASONLIST")));
    // A second run over the same rows must report nothing. The keys are those of the dialog and
    // need not equal the table names.
    const std::vector<std::string> again =
        run(rowsOf({"CONSTIOADD", "POCKETIOINPUT", "EDITSALDO", "PABUHSCHETSFORM", "POCKETWTNORM", "POCKETPRIVILEGE",
                    "FORM_OFFWORKDAYS", "FORM_OFFWORKDAYS2"}));
    // The message after << is evaluated on failure alone, so again[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(again.empty()) << again[0];
}

// Ok hands the typed values back with 'IsSaved' 1; Cancel leaves 'IsSaved' 0.
TEST_F(SalaryInputFormsSprTest, TheScheduleCardHandsBackTheDaysAndHours) {
    installForCards();
    allowCards();
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // The starting values differ from those typed later. Reading 1 from the opened card shows
        // that it took its value from the constant.
        shop->SetConst("QDays", Variant(1.0));
        shop->SetConst("QHours", Variant(8.0));
        double shownDays = -1;
        open("POCKETWTNORM", [&](TfrmAnyTableSprKart& K) {
            shownDays = number(K, "QDAYS");
            setNumber(K, "QDAYS", 20);
            setNumber(K, "QHOURS", 160);
            if (!ok) K.setModalResult(mr::Cancel);
        });
        EXPECT_EQ(shownDays, 1.0);
        if (ok) {
            EXPECT_EQ(shop->GetConst("IsSaved").toString(), "1");
            // Whole numbers come back as text without a decimal part.
            EXPECT_EQ(shop->GetConst("QDays").toString(), "20");
            EXPECT_EQ(shop->GetConst("QHours").toString(), "160");
        }
    }
    // Cancelled without saving.
    shop->SetConst("IsSaved", Variant(0));
    // This opening does not use open(), whose action presses Ok. The responder answers Cancel and
    // 'IsSaved' keeps the 0 set just before.
    app().responder().whenShown("TfrmAnyTableSprKart").result(mr::Cancel);
    EditAnyTableRecord("POCKETWTNORM", definition("POCKETWTNORM"), 0, 0, false);
    EXPECT_EQ(shop->GetConst("IsSaved").toString(), "0");
}

// A negative count hides the count and starts on the start date, and the
// next call with a count shows it again (the card is kept between
// openings); the dates come back as text.
TEST_F(SalaryInputFormsSprTest, ThePrivilegeCardHidesANegativeCount) {
    installForCards();
    allowCards();
    // The middle pass shows the field again and the last one hides it again, so neither state may
    // stick to the card from the opening before.
    for (const int count : {-1, 2, -1}) {
        SCOPED_TRACE(count);
        shop->SetConst("Form.Caption", Variant(std::string("Льготы")));
        shop->SetConst("DateBegin", Variant(std::string("01.01.2025")));
        shop->SetConst("DateEnd", Variant(std::string("31.12.2025")));
        shop->SetConst("Count", Variant(count));
        shop->SetConst("IdEmployee", Variant(0));
        shop->SetConst("IdRelative", Variant(0));
        shop->SetConst("IdRelative.Visible", Variant(false));
        bool countShown = false;
        Control* focused = nullptr;
        Control* start = nullptr;
        open("POCKETPRIVILEGE", [&](TfrmAnyTableSprKart& K) {
            // Visibility and focus are read while the card is open, before Ok is pressed, because
            // they describe what the person sees first.
            countShown = control(K, "COUNT")->visible();
            focused = K.activeControl();
            start = control(K, "DATEBEGIN");
        });
        EXPECT_EQ(countShown, count >= 0);
        // Without a count the person starts typing on the start date.
        if (count < 0) {
            ASSERT_NE(start, nullptr);
            EXPECT_EQ(focused, start) << (focused ? focused->name() : std::string("no control"));
        }
        EXPECT_EQ(shop->GetConst("IsSaved").toString(), "1");
        // The end date is not typed anywhere in this test, so the card must return it in the form
        // in which it was passed.
        EXPECT_EQ(shop->GetConst("DateEnd").toString(), "31.12.2025");
    }
}

// Adding to the personal accounts needs the periods.
TEST_F(SalaryInputFormsSprTest, ThePacketInputCardRefusesAccountsWithoutPeriods) {
    installForCards();
    allowCards();
    for (const int item : {1, 0}) {
        SCOPED_TRACE(item);
        // SeasonList is passed empty on purpose: that is what makes item 1 fail. The two item
        // texts hold three entries each, separated by semicolons, so indexes 0 to 2 can be chosen.
        for (const auto& [name, text] : {std::pair{"Form.Caption", "Ввод"}, {"Items1.Text", "а;б;в"},
                                         {"Items2.Text", "а;б;в"}, {"L1.Caption", "1"}, {"L2.Caption", "2"},
                                         {"L3.Caption", "3"}, {"SeasonList", ""}})
            shop->SetConst(name, Variant(std::string(text)));
        shop->SetConst("IsConstIO", Variant(0));
        shop->SetConst("IsPersonAcc", Variant(0));
        boxes.clear();
        bool seasonShown = true;
        open("POCKETIOINPUT", [&](TfrmAnyTableSprKart& K) {
            choose(K, "ISPERSONACC", item);
            // The period list is shown or hidden when the choice is left, so the exit is sent
            // before the visibility is read.
            K.Controls->FieldControlExit(control(K, "ISPERSONACC"));
            seasonShown = control(K, "SEASONLIST")->visible();
        });
        EXPECT_EQ(seasonShown, item > 0);
        // The text is searched among all boxes, so another message before it does not matter.
        const bool refused = std::find(boxes.begin(), boxes.end(),
                                       "Параметр <Добавлять в периоды>: Для добавления записи в лицевой счет нужно указать список открытых периодов") !=
                             boxes.end();
        EXPECT_EQ(refused, item > 0) << (boxes.empty() ? "" : boxes[0]);
        // For item 1 Ok is refused, open() cancels the card and 'IsSaved' stays 0. For item 0 no
        // periods are needed and the card is saved.
        EXPECT_EQ(shop->GetConst("IsSaved").toString(), item > 0 ? "0" : "1");
        if (item == 0) {
            EXPECT_EQ(shop->GetConst("IsPersonAcc").toString(), "0");
        }
    }
}

// The sum and the percent follow each other only against a maximum above 0;
// the analytics come back only while their control is shown, which the
// chosen account decides.
TEST_F(SalaryInputFormsSprTest, TheCostAccountsCardHandsBackSumPercentAndAnalytics) {
    // The chart of accounts and the analytics as the program's pick lists.
    for (const auto& [id, table, code] : {std::tuple{9101, "BUHPLANSCHET", "Schet"}, {9102, "COMMONSPR", "Code"}})
        exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, FieldCode1, CodeLength, "
             "DefaultOrder, IsQuery, FilterText, Status) VALUES (:I, :T, :T, 'Id', 'Name', :C, '', 0, '', 0, '', 0)",
             {{"I", id}, {"T", std::string(table)}, {"C", std::string(code)}});
    // The value 9177 belongs to type 9105, the type that account 26 names as its analytics below.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9177, 9105, 'A1', 'Цех', 0)");
    // Account 20 has no analytics and account 26 has type 9105, so the choice of account alone
    // decides whether the analytics control appears.
    for (const auto& [id, schet, analitic] : {std::tuple{9201, "20", 0}, {9202, "26", 9105}})
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic, Status) "
             "VALUES (:Id, 1, :S, :S, 1, 1, :IsA, :A, 0)",
             {{"Id", id}, {"S", std::string(schet)}, {"IsA", analitic > 0 ? 1 : 0}, {"A", analitic}});
    // The pick lists are inserted before the installation. The run then finds them and links their
    // ids 9101 and 9102 instead of making new ones.
    installForCards();
    allowCards();
    EXPECT_EQ(field(definition("PABUHSCHETSFORM"), "IDBUHSCHET", "FieldSpr"), "2,9101");
    EXPECT_EQ(field(definition("PABUHSCHETSFORM"), "IDBUHANALIT", "FieldSpr"), "2,9102");
    // With a maximum of 1000, a sum of 250 gives 250 / 1000 * 100 = 25 percent, and 40 percent
    // gives a sum of 400. With a maximum of 0 there is nothing to calculate against, so the field
    // that was not typed keeps its starting value: 10 percent or a sum of 250.
    const struct {
        double maxSumma;
        bool typeSum;
        int account;
        double summa, percent;
        int analytics;
    } cases[] = {
        {1000, true, 9201, 250, 25, 0},  {1000, false, 9201, 400, 40, 0},
        {0, true, 9202, 250, 10, 9177},  {0, false, 9202, 250, 40, 9177},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxSumma) + (c.typeSum ? " sum " : " percent ") + std::to_string(c.account));
        shop->SetConst("IdBuhSchet", Variant(c.account));
        // The analytics are passed for both accounts. The 0 that comes back for account 9201
        // therefore means that the card dropped them.
        shop->SetConst("IdBuhAnalit", Variant(9177));
        shop->SetConst("Percent", Variant(10.0));
        shop->SetConst("Summa", Variant(250.0));
        shop->SetConst("MaxSumma", Variant(c.maxSumma));
        open("PABUHSCHETSFORM", [&](TfrmAnyTableSprKart& K) {
            if (c.typeSum) setNumber(K, "SUMMA", 250, true);
            else setNumber(K, "PERCENT", 40, true);
        });
        EXPECT_EQ(shop->GetConst("IdBuhSchet").toString(), std::to_string(c.account));
        EXPECT_EQ(shop->GetConst("Summa").asDouble(), c.summa);
        EXPECT_EQ(shop->GetConst("Percent").asDouble(), c.percent);
        EXPECT_EQ(shop->GetConst("IdBuhAnalit").toString(), std::to_string(c.analytics));
        // Unlike the schedule and privilege cards, this one is expected to leave 'IsSaved' at 0
        // after Ok, so its result is judged by the other constants.
        EXPECT_EQ(shop->GetConst("IsSaved").toString(), "0");
    }
}

// Ins in the split of a row over cost accounts proposes what the lines lack
// of 100 percent; the line takes the account, percent and sum the installed
// card hands back, with the account's code.
TEST_F(SalaryInputFormsSprTest, ANewSplitLineIsTypedThroughTheCostAccountsCard) {
    // Inserted before the installation for the same reason as in the previous test: the run keeps
    // pick lists that exist.
    for (const auto& [id, table, code] : {std::tuple{9111, "BUHPLANSCHET", "Schet"}, {9112, "COMMONSPR", "Code"}})
        exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, FieldCode1, CodeLength, "
             "DefaultOrder, IsQuery, FilterText, Status) VALUES (:I, :T, :T, 'Id', 'Name', :C, '', 0, '', 0, '', 0)",
             {{"I", id}, {"T", std::string(table)}, {"C", std::string(code)}});
    exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, IsAnalitic, Analitic, Status) VALUES "
         "(9211, 1, '20', '20', 1, 1, 0, 0, 0)");
    installForCards();
    allowCards();
    double proposed = -1;
    // Registered before the split window opens, because Ins in that window brings up this card.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        // Read before anything is typed, so it is the proposal of the split window: 100 - 60 = 40
        // percent.
        proposed = MainShop->GetConst("Percent").asDouble();
        if (auto* account = dynamic_cast<TcsPanelCode*>(control(kart, "IDBUHSCHET"))) {
            account->SetIdValue(9211);
            kart.Controls->FieldValueChanged(account);
        }
        // Leaving the percent makes the sum follow: 40 percent of the maximum 1000 is 400.
        setNumber(kart, "PERCENT", 40, true);
        if (!kart.BtnOkClick()) kart.setModalResult(mr::Cancel);
    });
    std::string text;
    app().responder().whenShown("frmPABuhSchets").action([&](Form& F) {
        auto& w = dynamic_cast<TfrmPABuhSchets&>(F);
        // The grid must be active for Insert to reach it.
        w.setActiveControl(w.grd);
        w.pressKey(vk::Insert);
        ASSERT_EQ(w.qSchets.recordCount(), 2);
        // The new line stands before the existing one, so the first record is the one just typed.
        w.qSchets.first();
        EXPECT_EQ(w.qSchets.fieldByName("Schet").asString(), "20");
        // asCurrency gives the raw scaled number, which fromRaw turns back into an amount before
        // the comparison.
        EXPECT_EQ(Currency::fromRaw(w.qSchets.fieldByName("Summa").asCurrency()), Currency(400));
        w.BtnOk->click();
    }).result(mr::Cancel);
    auto* w = app().createForm<TfrmPABuhSchets>("frmPABuhSchets");
    // Each line of the split ends with a semicolon and its parts are separated by commas. This one
    // gives account 9211 60 percent, 600 of the 1000 set as the maximum below.
    w->SplitText = "9211,0,60,600,11,20;";
    w->MaxSumma = Currency(1000);
    const bool ok = w->showModal() == mr::Ok;
    // The result is copied out before release gives up the window.
    text = w->SplitText;
    w->release();
    EXPECT_EQ(proposed, 40);
    EXPECT_TRUE(ok) << (boxes.empty() ? "" : boxes.back());
    // The first line is cut at its semicolon and then to 15 characters, exactly the length of the
    // expected text. The further decimals of the sum and the parts after it are not compared.
    EXPECT_EQ(text.substr(0, text.find(';') + 1).substr(0, 15), "9211,0,40,400.0");
}

// The days off follow the two time-sheet settings as they stand at the run;
// a switched setting changes the definition on the next run.
TEST_F(SalaryInputFormsSprTest, TheDaysOffFollowTheTimeSheetSettings) {
    const std::vector<TReferenceSetRow> row = {{"OFFWORKDAYS", "Список выходных и праздничных дней", true, true}};
    run();
    // The id is taken once: later runs are expected to change this definition in place, and the
    // fields are read by the same id each time.
    const int days = definition("SL_OFFWORKDAYS");
    ASSERT_GT(days, 0);
    for (const char* column : {"ISRESTRICTADD", "ISRESTRICTEDIT", "ISRESTRICTDELETE", "HIDEINMENU"})
        EXPECT_EQ(tableColumn(days, column), "1") << column;
    // This link is written with a semicolon after the 3, where the other references in these tests
    // have a comma.
    EXPECT_EQ(field(days, "IDWTNORM", "FieldSpr"), "3;" + std::to_string(definition("SL_WTNORMLIST")));
    const struct {
        const char *byNorm, *night;
        // changed is relative to the pass before. The first pass repeats the state of the initial
        // run and the last repeats the fourth, so both report nothing; the three between them
        // switch one setting each.
        bool changed;
    } cases[] = {{"0", "0", false}, {"1", "0", true}, {"1", "1", true}, {"0", "1", true}, {"0", "1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.byNorm) + " " + c.night);
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsOffWorkByWTNorm", c.byNorm);
        setSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsNightHours", c.night);
        const std::vector<std::string> result = run(row);
        EXPECT_EQ(!result.empty(), c.changed) << (result.empty() ? "" : result[0]);
        if (c.changed) {
            EXPECT_EQ(result, std::vector<std::string>{"Изменен справочник: Список выходных и праздничных дней"});
        }
        // The settings and the field flags use the same texts "0" and "1", so a setting can be
        // compared with a flag directly.
        const std::string byNorm = c.byNorm, night = c.night;
        EXPECT_EQ(field(days, "IDWTNORM", "IsVisible"), byNorm);
        EXPECT_EQ(field(days, "IDWTNORM", "ShowInReestr"), byNorm);
        EXPECT_EQ(field(days, "IDWTNORM", "Is_Always"), byNorm);
        EXPECT_EQ(field(days, "NHOURNIGHT", "ShowInReestr"), night);
        EXPECT_EQ(field(days, "NHOUROUTWORK", "ShowInReestr"), night);
        // The plain hours stay in the list whatever the two settings say.
        EXPECT_EQ(field(days, "NHOUR", "ShowInReestr"), "1");
    }
}

// A kind of day other than the empty item hides the working hours, and the
// save hands back 0 hours whatever was typed before.
TEST_F(SalaryInputFormsSprTest, TheDayCardHandsBackNoHoursForADayOff) {
    installForCards();
    std::string rights = user.Rights.Text();
    // The day card has its own right, which allowCards does not grant.
    rights += std::to_string(GetAnyTableTask("OFFWORKINPUT")) + "=,1,2,3,4,\r\n";
    user.Rights.SetText(rights);
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        shop->SetConst("Form.Caption", Variant(std::string("День")));
        shop->SetConst("TypeOff", Variant(0));
        shop->SetConst("TypeOff.Visible", Variant(true));
        shop->SetConst("NHour", Variant(8.0));
        shop->SetConst("NHourNight", Variant(0.0));
        shop->SetConst("NHourOutWork", Variant(0.0));
        // Both flags start at the opposite of what kind 0 expects, so they fail there if the
        // action does not run.
        bool hoursShown = false, nightShown = true;
        open("OFFWORKINPUT", [&](TfrmAnyTableSprKart& K) {
            nightShown = control(K, "NHOURNIGHT")->visible();
            // The hours are typed before the kind is chosen. For kind 1 the 7 is therefore already
            // in the card when the field is hidden, and the save has to replace it with 0.
            setNumber(K, "NHOUR", 7);
            choose(K, "TYPEOFF", kind);
            hoursShown = control(K, "NHOUR")->visible();
        });
        EXPECT_FALSE(nightShown);
        EXPECT_EQ(hoursShown, kind == 0);
        EXPECT_EQ(shop->GetConst("IsSaved").toString(), "1");
        EXPECT_EQ(shop->GetConst("TypeOff").toString(), std::to_string(kind));
        EXPECT_EQ(shop->GetConst("NHour").asDouble(), kind == 0 ? 7.0 : 0.0);
    }
}

// The vocabularies number their fields from 2; the employee card links its
// pages to the details by the employee it shows.
TEST_F(SalaryInputFormsSprTest, TheEducationReferencesAndTheEmployeesPages) {
    run();
    for (const char* table : {"SL_LANGUAGELIST", "SL_LANGUAGEKNOWLIST", "SL_EDUCATIONLIST", "SL_SCIENTISTLIST", "SL_SPECIALITYLIST"}) {
        SCOPED_TRACE(table);
        const int id = definition(table);
        ASSERT_GT(id, 0);
        EXPECT_EQ(field(id, "CODE", "Nomer"), "2");
        EXPECT_EQ(field(id, "NAME", "Nomer"), "3");
        // No field may have number 1, so the numbering really begins with the code at 2.
        EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND Nomer = 1", {{"I", id}}).asInt64(), 0);
    }
    // The list of languages has no code field in its definition, although it has a CODE column,
    // while the list of knowledge levels names one.
    EXPECT_EQ(tableColumn(definition("SL_LANGUAGELIST"), "COALESCE(FieldCode, '')"), "");
    EXPECT_EQ(UpperCaseRus(tableColumn(definition("SL_LANGUAGEKNOWLIST"), "FieldCode")), "CODE");
    // The items are separated by a carriage return. The leading one makes the first item empty, so
    // the two named items have indexes 1 and 2.
    EXPECT_EQ(field(definition("SL_SPECIALITYLIST"), "ISSPECIALITY", "ListValues"),
              std::string("\rСпециальность по диплому\rКвалификация по диплому"));
    const int card = definition("SL_EMPLOYEELIST2");
    ASSERT_GT(card, 0);
    EXPECT_EQ(tableColumn(card, "HIDEINMENU"), "1");
    // Each page is a field of the card that points to the definition of its detail table. Card and
    // detail are joined by IdEmployee on both sides, and the detail hides that field because the
    // card supplies it.
    for (const auto& [page, detail] : {std::pair{"EDUCATION", "SL_EMPLOYEEEDUCATION"}, {"LANGUAGE", "SL_EMPLOYEELANGUAGE"},
                                       {"SCIENTIST", "SL_EMPLOYEESCIENTIST"}}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(field(card, page, "FieldSpr"), "3," + std::to_string(definition(detail)));
        EXPECT_EQ(field(card, page, "ParentFieldSpr"), "IdEmployee");
        EXPECT_EQ(field(card, page, "RelationFieldForParent"), "IdEmployee");
        EXPECT_EQ(field(definition(detail), "IDEMPLOYEE", "IsVisible"), "0");
    }
    EXPECT_EQ(field(card, "IDEMPLOYEE", "IsUnique"), "1");
    EXPECT_EQ(field(card, "IDEMPLOYEE", "FieldSpr"), "3," + std::to_string(definition("SL_EMPLOYEELIST")));
    // A user's caption comes back with "Изменять?"; otherwise the run changes nothing.
    const std::vector<std::string> again = run(rowsOf({"LANGUAGE", "LANGUAGEKNOW", "EMPLOYEELANGUAGE", "EDUCATIONLIST",
                                                        "SCIENTISTLIST", "SPECIALITYLIST", "EMPLOYEEEDUCATION",
                                                        "EMPLOYEESCIENTIST", "EMPLOYEE2"}));
    EXPECT_TRUE(again.empty()) << again[0];
    const int language = definition("SL_EMPLOYEELANGUAGE");
    // Stands for a caption that a user has changed, so that the next run meets a difference.
    exec("UPDATE DefineSprFields SET FieldNote = 'Уровень' WHERE IdTypeSpr = :I AND FieldName = 'IDLANGUAGEKNOW'", {{"I", language}});
    // The third value is false and the fourth true, while rowsOf passes rows with both marks set.
    // With these marks the run reports the change and writes the caption of the set back, which is
    // compared letter for letter.
    EXPECT_EQ(run({{"EMPLOYEELANGUAGE", "Владение иностранными языками", false, true}}),
              std::vector<std::string>{"Изменен справочник: Владение иностранными языками"});
    EXPECT_EQ(field(language, "IDLANGUAGEKNOW", "FieldNote"), "Сдепень владения");
}

// A language added on page 2 of an employee's card waits in the card until
// the card is saved, and is then stored with the employee the card shows:
// the one the opener passed, or the one chosen after the row was added.
TEST_F(SalaryInputFormsSprTest, ALanguageAddedOnTheEmployeesPageIsStoredWithTheEmployee) {
    installForCards();
    // Each case below gets its own employee, so the rows can be looked up per employee without
    // clearing the tables in between.
    for (const auto& [id, fio] : {std::pair{7401, "Петров Иван"}, {7402, "Сидоров Пётр"}, {7403, "Иванов Олег"}})
        exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (:I, :I, :F, 0)", {{"I", id}, {"F", std::string(fio)}});
    exec("INSERT INTO sl_LanguageList (Id, Code, Name, Status) VALUES (7411, '045', 'Английский', 0)");
    exec("INSERT INTO sl_LanguageKnowList (Id, Code, Name, Status) VALUES (7412, '1', 'Свободно', 0)");
    std::string rights = user.Rights.Text();
    // Besides the card itself, the detail and both lists the detail links to get rights.
    for (const char* t : {"SL_EMPLOYEELIST2", "SL_EMPLOYEELANGUAGE", "SL_LANGUAGELIST", "SL_LANGUAGEKNOWLIST"})
        rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
    user.Rights.SetText(rights);
    const struct {
        int passed, chosen;
        // The row's card closed by Ctrl+Enter, or by a call of its OK.
        bool keys;
    } cases[] = {{7401, 0, true}, {0, 7402, true}, {7403, 0, false}};
    // Case 1 passes the employee and closes the row's card by keys, case 2 passes none and chooses
    // 7402 later, case 3 passes the employee and closes the row's card by a call.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.passed) + " " + std::to_string(c.chosen) + (c.keys ? " keys" : " call"));
        const int employee = c.passed > 0 ? c.passed : c.chosen;
        // As the personal accounts open it: the employee in the constant, the card
        // of the employee's row (none yet, so a new one).
        if (c.passed > 0) shop->SetConst("IdEmployee", Variant(c.passed));
        else shop->ClearConst("IdEmployee");
        boxes.clear();
        // Rows of earlier cases remain in the table, so the check during the opening compares with
        // this count and not with 0.
        const int64_t before = value("SELECT COUNT(*) FROM sl_EmployeeLanguage").asInt64();
        int64_t storedWhileOpen = -1;
        int localRows = -1;
        bool saved = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            // The listing on a page is found by the name of its field with P_ in front.
            auto* languages = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent("P_LANGUAGE"));
            ASSERT_NE(languages, nullptr);
            // The row's card, opened by the page's insert command.
            auto& row = app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& D) {
                auto& card = dynamic_cast<TfrmAnyTableSprKart&>(D);
                // SetIdValue alone is not an entry of the user; FieldValueChanged reports it to
                // the card, as after a choice from the list.
                for (const auto& [f, id] : {std::pair{"IDLANGUAGE", 7411}, {"IDLANGUAGEKNOW", 7412}})
                    if (auto* p = dynamic_cast<TcsPanelCode*>(control(card, f))) {
                        p->SetIdValue(id);
                        card.Controls->FieldValueChanged(p);
                    }
                if (!c.keys) card.BtnOkClick();
            });
            if (c.keys) row.key(vk::Return, shift::Ctrl);
            row.result(mr::Cancel);
            // Opens the row's card, whose action was registered just above. When the call returns
            // the row is held by the page, and the two readings that follow tell held rows from
            // stored ones.
            languages->InsertRecord();
            storedWhileOpen = value("SELECT COUNT(*) FROM sl_EmployeeLanguage").asInt64();
            localRows = languages->LocalRowCount();
            // The employee is chosen after the row exists, so the row cannot have taken its
            // employee when it was added. It has to get it at the save.
            if (c.chosen > 0)
                if (auto* p = dynamic_cast<TcsPanelCode*>(control(kart, "IDEMPLOYEE"))) {
                    p->SetIdValue(c.chosen);
                    kart.Controls->FieldValueChanged(p);
                }
            saved = kart.BtnOkClick();
            if (!saved) kart.setModalResult(mr::Cancel);
        });
        EditAnyTableRecord("SL_EMPLOYEELIST2", definition("SL_EMPLOYEELIST2"), 0, 0, false);
        // Removed so that the employee does not leak into later openings.
        shop->ClearConst("IdEmployee");
        EXPECT_EQ(localRows, 1) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(storedWhileOpen, before);
        ASSERT_TRUE(saved) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeList2 WHERE IdEmployee = :E", {{"E", employee}}).asInt64(), 1);
        // Selecting by employee checks the link itself: a row stored with 0 or with another
        // employee would not be found.
        const TSelectedRows rows = SelectRows(MainConnectionName,
                                              "SELECT IdLanguage, IdLanguageKnow FROM sl_EmployeeLanguage WHERE IdEmployee = :E",
                                              {{"E", qx::db::Value(employee)}});
        ASSERT_EQ(rows.Rows.size(), 1u);
        EXPECT_EQ(rows.Rows[0][0].asInt64(), 7411);
        EXPECT_EQ(rows.Rows[0][1].asInt64(), 7412);
    }
    // One row for each of the three cases.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeLanguage").asInt64(), 3);
}

// The military registration: the vocabularies' numbering, the upper-cased
// document fields, the links of the employee's card; a rerun changes nothing.
TEST_F(SalaryInputFormsSprTest, TheMilitaryReferencesAreWrittenOnce) {
    run();
    // These lists number the name as 1. The two lists below have a code in front, so there the
    // code is 1 and the name 2.
    for (const char* table : {"VU_RELATIONLIST", "VU_STOCKCATEGORYLIST", "VU_STRUCTURELIST", "VU_VALIDITYLIST"})
        EXPECT_EQ(field(definition(table), "NAME", "Nomer"), "1") << table;
    for (const char* table : {"VU_RANKLIST", "VU_ARMLIST"}) {
        EXPECT_EQ(field(definition(table), "CODE", "Nomer"), "1") << table;
        EXPECT_EQ(field(definition(table), "NAME", "Nomer"), "2") << table;
    }
    const int military = definition("VU_EMPLOYEEMILITARY");
    ASSERT_GT(military, 0);
    EXPECT_EQ(tableColumn(military, "HIDEINMENU"), "1");
    // The value expected of TypeLetter is 1 for the series, the number and the specialty code, and
    // 0 for the two fields of free text.
    for (const auto& [f, letter] : {std::pair{"DOCUMENTSERIA", "1"}, {"DOCUMENTNUMBER", "1"}, {"VUSCODE", "1"},
                                    {"DOCUMENTGIVEOUT", "0"}, {"MILITARYOFFICE", "0"}})
        EXPECT_EQ(field(military, f, "TypeLetter"), letter) << f;
    // NACCOUNT is linked to VU_ARMLIST and, as checked below, also has its own list of three
    // values. Both must be kept when the definition changes.
    for (const auto& [f, table] : {std::pair{"IDEMPLOYEE", "SL_EMPLOYEELIST"}, {"IDRELATION", "VU_RELATIONLIST"},
                                   {"IDRANK", "VU_RANKLIST"}, {"IDARM", "VU_ARMLIST"}, {"NACCOUNT", "VU_ARMLIST"}})
        EXPECT_EQ(field(military, f, "FieldSpr"), "3," + std::to_string(definition(table))) << f;
    EXPECT_EQ(field(military, "IDEMPLOYEE", "IsUnique"), "1");
    EXPECT_EQ(field(military, "NACCOUNT", "ListValues"), std::string("Нет\rОбщий\rСпециальный"));
    const std::vector<std::string> again =
        run(rowsOf({"RELATION", "STOCKCATEGORY", "RANK", "STRUCTURE", "VALIDITY", "ARM", "EMPLOYEEMILITARY"}));
    EXPECT_TRUE(again.empty()) << again[0];
}

// A new rank or arm of service proposes the next code of the shared counter.
TEST_F(SalaryInputFormsSprTest, RanksAndArmsNumberTheirCodesFromTheSharedCounter) {
    installForCards();
    std::string rights = user.Rights.Text();
    // The tasks exist after the installation, and both lists need the right to add records.
    for (const char* t : {"VU_RANKLIST", "VU_ARMLIST"}) rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
    user.Rights.SetText(rights);
    std::vector<std::string> codes;
    for (const auto& [table, name] : {std::pair{"VU_RANKLIST", "Рядовой"}, {"VU_ARMLIST", "Пехота"}, {"VU_RANKLIST", "Сержант"}}) {
        SCOPED_TRACE(table);
        // name is captured through an initialiser because a structured binding cannot be relied on
        // in a plain capture before C++20.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&, name = name](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            Control* code = control(kart, "CODE");
            // Leaves without adding a code. The count of codes after the loop then stops the test
            // before it uses a missing entry.
            if (!code) return;
            // The code is proposed when its field is left, so the exit is sent first and the text
            // read afterwards.
            kart.Controls->FieldControlExit(code);
            codes.push_back(code->text());
            type(kart, "NAME", name);
            EXPECT_TRUE(kart.BtnOkClick()) << (boxes.empty() ? "" : boxes[0]);
        });
        int id = 0;
        InsertAnyTableRecord(table, definition(table), id);
    }
    ASSERT_EQ(codes.size(), 3u);
    // Codes are compared as numbers below, but their text must be three characters long, as in
    // 007.
    for (const std::string& c : codes) EXPECT_EQ(c.size(), 3u) << c;
    // The order is rank, arm, rank. If the first code is 001, the arm gets 002 and the second rank
    // 003, which two separate counters would not give.
    EXPECT_EQ(std::stoi(codes[1]), std::stoi(codes[0]) + 1);
    EXPECT_EQ(std::stoi(codes[2]), std::stoi(codes[0]) + 2);
    EXPECT_EQ(value("SELECT Code FROM vu_ArmList WHERE Name = 'Пехота'").asString(), codes[1]);
}


// The opening balance corrected through its form: the closing balance moves
// by the difference and the account is marked not calculated; the same value
// writes nothing; an account of a closed period is refused before the form.
TEST_F(SalaryInputFormsSprTest, TheOpeningBalanceCorrectionMovesTheClosingBalance) {
    installForCards();
    allowCards();
    // The call returns the screen that was set, and it is kept here so that it can be put back
    // after the test.
    std::unique_ptr<TSalaryAccountsScreen> before = SetSalaryAccountsScreen(nullptr);
    InstallSalaryAccountsWindows();
    auto* accounts = dynamic_cast<TSalaryPersonalAccounts*>(
        ShopSalary(*shop)->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts));
    ASSERT_TRUE(accounts);
    // State 1 is the period in work and state 2 one that is not, which the third case needs for
    // its refusal.
    for (const auto& [id, state] : {std::pair{9401, 1}, std::pair{9402, 2}})
        exec("INSERT INTO sl_SeasonList (Id, Name, SeasonState, Status) VALUES (:I, 'Март', :S, 0)",
             {{"I", id}, {"S", state}});
    // Each case starts from 100 and 480 with status 1. Typing 150 is a difference of 50, so the
    // closing balance becomes 530 and the status 0. Typing 100 is no difference, so all three
    // stay. In period 9402 the form does not open and all three stay as well.
    const struct {
        int season;
        double typed;
        bool formShown;
        double balance0, balanceEnd;
        int status;
        const char* box;
    } cases[] = {
        {9401, 150, true, 150, 530, 0, ""},
        {9401, 100, true, 100, 480, 1, ""},
        {9402, 150, false, 100, 480, 1, "Период должен быть со статусом <В работе>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.season) + " " + std::to_string(c.typed));
        // The row is rebuilt for each case, so a correction made by one does not change the start
        // of the next.
        exec("DELETE FROM sl_EmpKartBySeason");
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, BalanceEnd, Status) "
             "VALUES (9411, :S, 1, 100, 480, 1)",
             {{"S", c.season}});
        bool shown = false;
        qx::ui::app().responder().whenShown("TfrmAnyTableSprKart").action([&](qx::ui::Form& F) {
            auto& K = dynamic_cast<TfrmAnyTableSprKart&>(F);
            shown = true;
            auto* e = dynamic_cast<TEditNumber*>(control(K, "SUMMA"));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->GetValue(), 100);
            setNumber(K, "SUMMA", c.typed);
            EXPECT_TRUE(K.BtnOkClick());
        });
        boxes.clear();
        accounts->EditSaldo(9411);
        // The refused case never opens the form, and its action would otherwise stay registered.
        if (!c.formShown) qx::ui::app().responder().clear();
        EXPECT_EQ(shown, c.formShown);
        EXPECT_EQ(boxes.empty() ? "" : boxes[0], c.box);
        const TSelectedRows row =
            SelectRows(MainConnectionName, "SELECT Balance0, BalanceEnd, Status FROM sl_EmpKartBySeason WHERE Id = 9411");
        ASSERT_EQ(row.Rows.size(), 1u);
        // Compared as money amounts, not as floating-point numbers.
        EXPECT_EQ(row.Rows[0][0].toMoney(), Currency::fromDouble(c.balance0));
        EXPECT_EQ(row.Rows[0][1].toMoney(), Currency::fromDouble(c.balanceEnd));
        EXPECT_EQ(row.Rows[0][2].asInt64(), c.status);
    }
    SetSalaryAccountsScreen(std::move(before));
}

// A packet of accruals through the real dialogs: the kind and sum typed into
// the entry card, the input form's choice "always into the accounts" with
// the caller's period proposed; then taken back from one account by the kind
// chosen in its list.
TEST_F(SalaryInputFormsSprTest, APacketGoesThroughTheEntryCardAndTheFormIntoTheMarkedAccountsAndBack) {
    installForCards();
    allowCards();
    std::unique_ptr<TSalaryAccountsScreen> before = SetSalaryAccountsScreen(nullptr);
    InstallSalaryAccountsWindows();
    auto* accounts = dynamic_cast<TSalaryPersonalAccounts*>(
        ShopSalary(*shop)->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts));
    ASSERT_TRUE(accounts);
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (9401, 'Март', "
         "'01.03.2024', '31.03.2024', 1, 0)");
    // Two accounts, 9511 and 9512, belong to cards 9501 and 9502. The second one later shows that
    // taking back from one account leaves the other alone.
    for (int k : {1, 2}) {
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, Status) VALUES (:K, :K, :K, 0)", {{"K", 9500 + k}});
        exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Status) VALUES (:Id, 9401, :K, 1)",
             {{"Id", 9510 + k}, {"K", 9500 + k}});
    }
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, Status) VALUES (9601, 'П9', 'Премия', '+', 0)");
    // Prepares one opening of the input form. The modes and the pointer are copied because the
    // action runs after this lambda has returned; the text behind Seasons belongs to the test and
    // lives long enough.
    const auto form = [this](int ConstMode, int PAMode, std::string* Seasons) {
        qx::ui::app().responder().whenShown("TfrmAnyTableSprKart").action([=, this](qx::ui::Form& F) {
            auto& K = dynamic_cast<TfrmAnyTableSprKart&>(F);
            if (Seasons) *Seasons = shop->GetConst("SeasonList").toString();
            choose(K, "ISCONSTIO", ConstMode);
            choose(K, "ISPERSONACC", PAMode);
            EXPECT_TRUE(K.BtnOkClick());
        });
    };
    qx::ui::app().responder().whenShown("frmPersonalAccountKart").action([](qx::ui::Form& F) {
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(F);
        EXPECT_FALSE(k.pnlTNum->visible());
        // The kind is set by id, and the handler for a choice by the user is then called by hand
        // so that the card reacts to it.
        k.pnlIO->SetIdValue(9601);
        k.pnlIOAfterUserSetCode();
        k.edtSumma->SetExact(Currency(1000));
        k.BtnOkClick();
    });
    std::string proposed;
    form(0, 2, &proposed);
    boxes.clear();
    // The accounts are given as ids with a comma after each, the last included. Both dialogs open
    // inside this call, so their actions are registered before it.
    accounts->PocketIOInput("9511,9512,", 9401);
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
    // The period list was read before anything was chosen in the form, so 9401 is what the caller
    // proposed.
    EXPECT_EQ(proposed, "9401");
    // One row with the sum 1000 for each of the two accounts.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdInOut = 9601 AND Summa = 1000").asInt64(), 2)
        << (boxes.empty() ? "" : boxes[0]);

    // The deletion asks for the kind in a list first. The double click picks the current record,
    // so the list is moved to 9601 before it.
    qx::ui::app().responder().whenShown("TfrmAnyTableSprList").action([](qx::ui::Form& F) {
        auto& list = dynamic_cast<TfrmAnyTableSprList&>(F);
        EXPECT_EQ(list.caption(), "Удаление начислений/удержаний из лицевых счетов");
        ASSERT_TRUE(list.qSpr.locate(list.Model.Def.FieldPrefix + "ID", qx::db::Value(9601)));
        list.grdDblClick();
    });
    // This time the form gets item 1 for the accounts, and the proposed periods are not read.
    form(0, 1, nullptr);
    boxes.clear();
    accounts->PocketIODelete("9511,", 9401);
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdInOut = 9601 AND IdEmpKartBySeason = 9511").asInt64(), 0);
    // The same kind in account 9512 was not named in the call and must remain.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_PersonalAccount WHERE IdInOut = 9601 AND IdEmpKartBySeason = 9512").asInt64(), 1);
    ASSERT_FALSE(boxes.empty());
    // The report is the last box; others may come before it.
    EXPECT_EQ(boxes.back(), "Удалено из списка лицевых счетов 1 записей");
    SetSalaryAccountsScreen(std::move(before));
}

} // namespace
