// The pay periods and the schedules' contents, the tax rates, the tax
// reference data, the employees' privileges and tax data, and the
// previous-job income of a hire order: what the installer writes and how
// the installed cards behave.

#include "salary/install/SalaryInstallTest.h"

#include "platform/ui/EditControls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace salary_install_test;

// Shared helpers for tests that drive the installed cards as a user would: a helper finds a
// control by name, puts a value in it and then reports the change through K.Controls. Results are
// judged in two places, the message texts collected in boxes and the rows left in the database.
class PeriodsTaxDataSprTest : public SalaryInstallTest {
protected:
    // The text is parsed by the control's own kind, so the same helper serves whatever kind of
    // date the field holds. FieldValueChanged comes after setValue because whatever reacts to it
    // must find the new date in place.
    static void setDate(TfrmAnyTableSprKart& K, const char* Name, const char* Date) {
        if (auto* d = control<DateTimeEdit>(K, Name)) {
            d->setValue(DateTimeEdit::parse(Date, d->kind()));
            K.Controls->FieldValueChanged(d);
        }
    }
    static void choose(TfrmAnyTableSprKart& K, const char* Name, int Item) {
        if (auto* c = control<ComboBox>(K, Name)) {
            c->setItemIndex(Item);
            K.Controls->FieldValueChanged(c);
        }
    }
    static void pick(TfrmAnyTableSprKart& K, const char* Name, int Id) {
        if (auto* p = control<TcsPanelCode>(K, Name)) {
            p->SetIdValue(Id);
            K.Controls->FieldValueChanged(p);
        }
    }
    // Compares whole texts, so a message that differs by one space does not count. The list grows
    // as messages come, which is why tests clear it before the step they check.
    bool boxed(const std::string& Text) const { return std::find(boxes.begin(), boxes.end(), Text) != boxes.end(); }
    // The whole set with the structure check, as the administrator runs it.
    void installAll() {
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        r.Check = true;
        r.Run();
        // ASSERT leaves only this helper: after a failed install startReports is skipped, yet the
        // calling test goes on. The first error is read only on failure, when the list has at
        // least one entry.
        ASSERT_TRUE(r.Errors().empty()) << r.Errors()[0];
        startReports();
    }
};

TEST_F(PeriodsTaxDataSprTest, APeriodIsNamedByItsDatesAndKeptWithinOneMonth) {
    installAll();
    // Two texts for two refusals. The month decides first: 31.12.2024-01.01.2025 differs in both
    // month and year and gets this one, while 15.03.2024-10.03.2025 has equal months and gets the
    // other.
    const std::string twoMonths = "Параметр <Период расчета  по:>: Период должен принадлежать к одному году имесяцу !!!";
    const std::string twoYears = "Параметр <Период расчета  по:>: Период должен принадлежать к одному году и месяцу !!!";
    const struct {
        const char *from, *to, *name;
        // Null marks a period that must be accepted, and only then is name read; a refused case
        // has no name.
        const std::string* refused;
    } cases[] = {{"01.03.2025", "31.03.2025", "2025.03 (Март 2025) ", nullptr},
                 {"01.03.2025", "15.03.2025", "2025.03 (01.03.2025-15.03.2025) ", nullptr},
                 {"25.02.2025", "05.03.2025", nullptr, &twoMonths},
                 {"31.12.2024", "01.01.2025", nullptr, &twoMonths},
                 {"15.03.2024", "10.03.2025", nullptr, &twoYears}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        boxes.clear();
        // The queries below have no condition, so the table must hold nothing but this case's
        // period.
        exec("DELETE FROM sl_SeasonList");
        bool written = false;
        newRecord("SL_SEASONLIST", [&](TfrmAnyTableSprKart& K) {
            setDate(K, "D_DATEBEGIN", c.from);
            setDate(K, "D_DATEEND", c.to);
            written = K.BtnOkClick();
            // A refused card stays open, so the test has to close it before newRecord can finish.
            if (!written) K.close();
        });
        EXPECT_EQ(written, c.refused == nullptr);
        if (c.refused) {
            EXPECT_TRUE(boxed(*c.refused)) << (boxes.empty() ? "" : boxes.back());
            EXPECT_EQ(value("SELECT COUNT(*) FROM sl_SeasonList").asInt64(), 0);
        } else {
            EXPECT_EQ(value("SELECT Name FROM sl_SeasonList").asString(), c.name);
            EXPECT_EQ(value("SELECT SeasonState FROM sl_SeasonList").asInt64(), 0);
        }
    }
}

TEST_F(PeriodsTaxDataSprTest, AClosedPeriodKeepsItsScheduleContentsAndTaxData) {
    installAll();
    // Written by SQL to get a period already in state 2, which the scripts below treat as closed;
    // a period made through the card starts in state 0.
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (9401, 'Закрытый', "
         "'2025-01-01', '2025-01-31', 2, 0)");
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (9402, 9401, 0, 20, 160, 0)");
    boxes.clear();
    // The refusal comes from the card's loading script, as the message prefix says, so the card
    // call itself reports false before anything is edited.
    EXPECT_FALSE(card("SL_WTNORMCONTENTS", 9402, [](TfrmAnyTableSprKart& K) { K.close(); }));
    EXPECT_TRUE(boxed("При выполнении <скрипта на загрузку формы> возникла ошибка: Не разрешается редактирование записей "
                      "по закрытому периоду !!!"))
        << (boxes.empty() ? "" : boxes.back());

    // The employees' tax data of that period are refused on the period.
    standIn(gen, "sl_EmployeeKart", "Картотека сотрудников", "TNum", "Табельный номер");
    run({"TAXDATABYEMPLOYEE"});
    exec("INSERT INTO sl_EmployeeKart (Id, TNum, Status) VALUES (9404, '0001', 0)");
    boxes.clear();
    newRecord("SL_EMPLOYEETAXDATA", [&](TfrmAnyTableSprKart& K) {
        pick(K, "P_IDEMPLOYEEKART", 9404);
        choose(K, "B_TYPERECORD1", 1);
        choose(K, "B_TAXTYPE", 2);
        choose(K, "B_TYPERECORD2", 5);
        // Picking the closed period is not where the test expects the refusal: it comes at
        // BtnOkClick, under the name of the period parameter, and no row may be written.
        pick(K, "P_IDSEASON", 9401);
        EXPECT_FALSE(K.BtnOkClick());
        K.close();
    });
    EXPECT_TRUE(boxed("Параметр <Период>: Запрещено изменение данных по закрытым периодам"))
        << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeTaxData").asInt64(), 0);
}

TEST_F(PeriodsTaxDataSprTest, TheEmployeesTaxDataFollowTheKindOfTaxAndTheCallersConstants) {
    installAll();
    standIn(gen, "sl_EmployeeKart", "Картотека сотрудников", "TNum", "Табельный номер");
    run({"TAXDATABYEMPLOYEE"});
    // What the card must look like for tax type 2 with record type 5, used for both ways of
    // getting there: choosing by hand and opening with constants set.
    auto expectFund = [&](TfrmAnyTableSprKart& K) {
        auto* label = control<Label>(K, "L_IDTAXDATA");
        auto* counted = control(K, "N_SUMMAINTAX");
        auto* byIncome = control(K, "B_TYPERECORD1");
        if (!label || !counted || !byIncome) return;
        EXPECT_EQ(label->caption(), "Фонд");
        EXPECT_TRUE(counted->visible());
        EXPECT_FALSE(byIncome->visible());
    };
    newRecord("SL_EMPLOYEETAXDATA", [&](TfrmAnyTableSprKart& K) {
        choose(K, "B_TAXTYPE", 2);
        choose(K, "B_TYPERECORD2", 5);
        expectFund(K);
        // Leaving the kind of tax offers the social tax's funds.
        if (Control* kind = control(K, "B_TAXTYPE")) K.Controls->FieldControlExit(kind);
        if (auto* data = control<TcsPanelCode>(K, "P_IDTAXDATA")) {
            // Both choices end up in the filter as their item indexes, 2 and 5, so the list offers
            // just the tax data of that tax and record type.
            EXPECT_EQ(data->FilterText(), "Status >= 0 and TaxType=2 and TypeRecord2=5");
        }
        K.close();
    });
    // Set before the card opens, because the card takes its starting choices from them; no choose
    // call follows here.
    MainShop->SetConst("TaxType", ::Variant(2));
    MainShop->SetConst("TypeRecord2", ::Variant(5));
    newRecord("SL_EMPLOYEETAXDATA", [&](TfrmAnyTableSprKart& K) {
        if (auto* kind = control<ComboBox>(K, "B_TAXTYPE")) {
            EXPECT_EQ(kind->itemIndex(), 2);
        }
        expectFund(K);
        K.close();
    });
    // The constants belong to the shop and not to the card, so they would shape later tax data
    // cards if left set.
    MainShop->ClearConst("TaxType");
    MainShop->ClearConst("TypeRecord2");
}

TEST_F(PeriodsTaxDataSprTest, ASecondStandardPrivilegeOfAnEmployeeIsSavedAfterAWarning) {
    installAll();
    standIn(gen, "sl_EmployeeList", "Список сотрудников", "FIO", "ФИО");
    standIn(gen, "sl_EmployeeRelative", "Родственники", "Name", "ФИО");
    run({"EMPLOYEEPRIVILEGE"});
    exec("INSERT INTO sl_EmployeeList (Id, FIO, Status) VALUES (9405, 'Иванов Иван Иванович', 0)");
    exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, PrivilegeType1, Status) VALUES (9406, "
         "'001', 'Стандартный вычет', 1, 3, 1, 0)");
    // The flag doubles as the expected answer: the first pass must save without the warning, the
    // second must save with it.
    for (const bool second : {false, true}) {
        boxes.clear();
        bool written = false;
        newRecord("SL_EMPLOYEEPRIVILEGE", [&](TfrmAnyTableSprKart& K) {
            pick(K, "P_IDEMPLOYEE", 9405);
            pick(K, "P_IDPRIVILEGE", 9406);
            written = K.BtnOkClick();
            if (!written) K.close();
        });
        EXPECT_TRUE(written) << (boxes.empty() ? "" : boxes.back());
        EXPECT_EQ(boxed("Проверьте льготы !!!"), second);
    }
    // Two rows show that the warning informs and does not block the save, even for the same
    // privilege.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeePrivilege WHERE IdEmployee = 9405").asInt64(), 2);
}

TEST_F(PeriodsTaxDataSprTest, LinksFindTheirTargetsInThePassTheyCan) {
    // The schedules' contents before the periods: the period link waits for the second pass.
    run({"WTNORMCONTENTS"});
    // The number after the separator is the definition the link points to; 0 means the target has
    // not been found.
    EXPECT_EQ(field("SL_WTNORMCONTENTS", "IDSEASON", "FieldSpr"), "3;0");
    std::string afterFirst;
    // The callback runs after a pass and catches the link between the two. The contents come
    // before the periods, so pass 1 still sees 0, and pass 2 fills in the id: with a definition id
    // of 57 the field would read 3;57.
    const std::vector<std::string> result = run({"WTNORMCONTENTS", "SEASON"}, true, true, [&](int Pass) {
        if (Pass == 1) afterFirst = field("SL_WTNORMCONTENTS", "IDSEASON", "FieldSpr");
    });
    EXPECT_EQ(afterFirst, "3;0");
    EXPECT_EQ(field("SL_WTNORMCONTENTS", "IDSEASON", "FieldSpr"), "3;" + std::to_string(definition("SL_SEASONLIST")));
    EXPECT_NE(std::find(result.begin(), result.end(), "Изменен справочник: Содержимое графиков рабочего времени"), result.end());
    EXPECT_NE(std::find(result.begin(), result.end(), "Добавлен справочник: Список периодов расчета зарплаты"), result.end());
    // The two marks are joined as text, so 11 means that both are set.
    EXPECT_EQ(value("SELECT IsSystem || HideInMenu FROM DefineSprInAnyTable WHERE Id = :I", {{"I", definition("SL_SEASONLIST")}})
                  .asString(),
              "11");
    EXPECT_EQ(activation("SL_SEASONLIST").find("Code.Text"), std::string::npos);

    // The tax data's links to themselves hold at once.
    std::vector<std::string> own;
    run({"TAXDATA", "POTAXDATA"}, true, true, [&](int Pass) {
        // Read after pass 1 because a table linked to itself already has its definition by then
        // and needs no second pass.
        if (Pass == 1)
            own = {field("SL_TAXDATALIST", "IDINCOMEDISCOUNT", "FieldSpr"), field("SL_TAXDATALIST", "IDSOCIALFUND", "FieldSpr")};
    });
    const std::string self = "3," + std::to_string(definition("SL_TAXDATALIST"));
    EXPECT_EQ(own, (std::vector<std::string>{self, self}));
    // The target of this link is not among the sets run here, so it keeps 0.
    EXPECT_EQ(field("SL_TAXDATALIST", "IDIOTABLEIN", "FieldSpr"), "3,0");
    // The opening separator leaves an empty first item, which puts Подоходный at index 1 and
    // Социальный at index 2.
    EXPECT_EQ(field("SL_POTAXDATA", "TAXTYPE", "ListValues"), "\rПодоходный\rСоциальный\r");
    EXPECT_EQ(field("SL_POTAXDATA", "IDTAXDATA", "FieldSpr"), self);
}

} // namespace
