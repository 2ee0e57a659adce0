// The accrual, deduction and change-of-name order lines, the dismissal
// reasons and the notes from the salary installer: the settings made once,
// the links of the two passes, and the installed cards.

#include "SalaryInstallFixture.h"

#include "core/data/StrProc.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::ui;

namespace {

class POtherOrderLinesSprTest : public SalaryInstallFixture {
protected:
    static std::vector<TReferenceSetRow> rows(bool Insert, bool Edit) {
        return {{"POTHERORDER3", "Приказы. Содержимое приказа на начисление", Insert, Edit},
                {"POTHERORDER4", "Приказы. Содержимое приказа на удержание", Insert, Edit},
                {"POTHERORDER5", "Приказы. Содержимое приказа на изменение ФИО", Insert, Edit},
                {"DISMREASONS", "Причины увольнения", Insert, Edit},
                {"PRIM", "Примечания", Insert, Edit}};
    }
    void grant(const char* Table) {
        user.Rights.SetText(user.Rights.Text() + std::to_string(GetAnyTableTask(Table)) + "=,1,2,3,4,\r\n");
    }
    // A new line of the order form Alias, with Act run while its card is shown.
    void newLine(const char* Alias, const std::function<void(TfrmAnyTableSprKart&)>& Act) {
        grant("SL_POTHERORDER");
        bool shown = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            shown = true;
            Act(dynamic_cast<TfrmAnyTableSprKart&>(F));
        });
        int id = 0;
        InsertAnyTableRecord("SL_POTHERORDER", definition("SL_POTHERORDER", Alias), id);
        if (!shown) app().responder().clear();
        EXPECT_TRUE(shown) << Alias << (boxes.empty() ? "" : boxes[0]);
    }
    static void pick(TfrmAnyTableSprKart& K, const char* Field, int Id) {
        auto* c = dynamic_cast<TcsPanelCode*>(control(K, Field));
        ASSERT_NE(c, nullptr) << Field;
        c->SetIdValue(Id);
        K.Controls->FieldValueChanged(c);
    }
};

const char* const kSettings[] = {"IOLIST_Encour", "IDIO_Encour", "IOLIST_Collect", "IDIO_Collect"};

// The four settings come whatever the marks allow of the definitions, and a
// rerun neither adds them again nor resets what the administrator chose.
TEST_F(POtherOrderLinesSprTest, TheOrderSettingsAreMadeOnceWhateverTheMarks) {
    // Nothing may be added on a fresh database: no definition, the settings all the same.
    EXPECT_TRUE(run(rows(false, true)).empty());
    EXPECT_EQ(definition("SL_POTHERORDER"), 0);
    EXPECT_EQ(definition("SL_DISMREASONSLIST"), 0);
    const struct {
        const char *key, *caption, *value;
    } expected[] = {{"IOLIST_Encour", "Перечень начислений для ввода приказов на поощрение", ""},
                    {"IDIO_Encour", "Начисление по умолчанию для ввода приказов на поощрение", "0"},
                    {"IOLIST_Collect", "Перечень начислений для ввода приказов на взыскание", ""},
                    {"IDIO_Collect", "Начисление по умолчанию для ввода приказов на взыскание", "0"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        const TSelectedRows row = settingRow("КАДРОВЫЕ ПРИКАЗЫ", e.key);
        ASSERT_EQ(row.Rows.size(), 1u);
        EXPECT_EQ(row.Rows[0][2].asString(), e.caption);
        EXPECT_EQ(row.Rows[0][1].isNull() ? std::string() : row.Rows[0][1].asString(), e.value);
    }
    exec("UPDATE CommonSetting SET VarValue = '5,6' WHERE Section = 'КАДРОВЫЕ ПРИКАЗЫ' AND VarName = 'IOLIST_ENCOUR'");
    settings.FreeCache();
    run(rows(true, true));
    run(rows(true, true));
    for (const char* key : kSettings)
        EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(key)}}).asInt64(), 1) << key;
    EXPECT_EQ(settingRow("КАДРОВЫЕ ПРИКАЗЫ", "IOLIST_Encour").Rows[0][1].asString(), "5,6");
}

// Installed twice over: the first run adds the five definitions, the second
// finds them as they are; the three forms share the table by alias.
TEST_F(POtherOrderLinesSprTest, TheDefinitionsInstallOnceAndARerunChangesNothing) {
    const std::vector<std::string> first = run(rows(true, true));
    for (const TReferenceSetRow& r : rows(true, true))
        EXPECT_NE(std::find(first.begin(), first.end(), "Добавлен справочник: " + r.Title), first.end()) << r.Key;
    EXPECT_EQ(run(rows(true, true)), std::vector<std::string>{});
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'SL_POTHERORDER'").asInt64(), 3);
    const int accrual = definition("SL_POTHERORDER", "SLPOO3"), deduction = definition("SL_POTHERORDER", "SLPOO4"),
              names = definition("SL_POTHERORDER", "SLPOO5");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", accrual}}).asInt64(), 23);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", deduction}}).asInt64(), 20);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I", {{"I", names}}).asInt64(), 29);
    // Every name field of the change-of-name line lives in sl_POFIO.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :I AND AdditionTableName = 'SL_POFIO'", {{"I", names}})
                  .asInt64(),
              27);
    EXPECT_EQ(field(names, "KOGOKOMU", "PageNumber"), "3");
    EXPECT_EQ(field(names, "FIOOLD", "DefaultValue"), "[SURNAMEOLD] [NAMEOLD] [PATRONYMICOLD]");
    EXPECT_EQ(field(accrual, "PRIMORDER", "PageNumber"), "2");
    EXPECT_EQ(field(accrual, "SHEETTYPETIME", "ListValues"), "\rдней\rчасов");
    const int dism = definition("SL_DISMREASONSLIST");
    EXPECT_EQ(tableColumn(dism, "AliasName"), "SLDR");
    EXPECT_EQ(field(dism, "UR_OSN", "FieldHint"), "Юридическое основание (расшифровка статьи закона)");
    EXPECT_EQ(tableColumn(definition("SL_PRIMLIST"), "AliasName"), "PL");
    // The notes resolve for the lines' grounds.
    EXPECT_EQ(field(accrual, "PRIM1", "FieldSpr"), "3," + std::to_string(definition("SL_PRIMLIST")));
}

// A link to a reference the run writes later is 3,0 after the first pass
// and the reference's id after the second; one written before resolves at once.
TEST_F(POtherOrderLinesSprTest, LinksToTheKindsOfOrderAreCompletedByTheSecondPass) {
    // The kinds of order and their dictionaries come with a key after these
    // lines, the kinds of encouragement and penalty with keys before them:
    // bare definitions of those tables stand in at the moment they would be written.
    auto standIn = [this](const char* Table) {
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = Table;
        info.SetTableName(Table);
        info.SetFieldName("Name");
        return info.WriteTable();
    };
    const int encour = standIn("sl_EncourKindList"), collect = standIn("sl_CollectKindList");
    const char* const later[] = {"sl_POtherTypeList", "sl_POtherCaptionList", "sl_POtherAppointmentList", "sl_POtherReasonList"};
    const char* const fields[] = {"IDPOTHERTYPE", "CAPTION", "APPOINTMENT", "REASON"};
    std::vector<int> ids;
    std::vector<std::string> afterFirst;
    TReferenceSetRun r(*shop, set());
    r.Rows = rows(true, true);
    r.OnPassDone = [&](int Pass) {
        if (Pass != 1) return;
        for (const char* alias : {"SLPOO3", "SLPOO4"})
            for (const char* f : fields) afterFirst.push_back(field(definition("SL_POTHERORDER", alias), f, "FieldSpr"));
        for (const char* t : later) ids.push_back(standIn(t));
    };
    r.Run();
    ASSERT_TRUE(r.Errors().empty()) << r.Errors()[0];
    EXPECT_EQ(afterFirst, std::vector<std::string>(8, "3,0"));
    for (const char* alias : {"SLPOO3", "SLPOO4"}) {
        SCOPED_TRACE(alias);
        const int d = definition("SL_POTHERORDER", alias);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(field(d, fields[i], "FieldSpr"), "3," + std::to_string(ids[i])) << fields[i];
    }
    EXPECT_EQ(field(definition("SL_POTHERORDER", "SLPOO3"), "IDENCOURKIND", "FieldSpr"), "3," + std::to_string(encour));
    EXPECT_EQ(field(definition("SL_POTHERORDER", "SLPOO4"), "IDCOLLECTKIND", "FieldSpr"), "3," + std::to_string(collect));
}

// A new dismissal reason proposes the next code of its generator, three digits wide.
TEST_F(POtherOrderLinesSprTest, ANewDismissalReasonProposesTheNextCode) {
    installForCards();
    try {
        exec("CREATE SEQUENCE slCODE_DismReasons");
    } catch (const std::exception&) {
        // Already made by an earlier card.
    }
    exec("SET GENERATOR slCODE_DismReasons TO 6");
    grant("SL_DISMREASONSLIST");
    std::string code;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
        if (Control* c = control(kart, "CODE")) {
            kart.Controls->FieldControlExit(c);
            code = c->text();
        }
    }).result(mr::Cancel);
    int id = 0;
    InsertAnyTableRecord("SL_DISMREASONSLIST", definition("SL_DISMREASONSLIST"), id);
    EXPECT_EQ(code, "007") << (boxes.empty() ? "" : boxes[0]);
}

// The change-of-name line: the employee's present names go into the old
// fields, the button builds the case forms of the new name by sex, and the
// saved line keeps its names in sl_POFIO under its own Id.
TEST_F(POtherOrderLinesSprTest, TheNameLineTakesThePresentNamesAndBuildsTheCases) {
    installForCards();
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Surname, Name, Patronymic, Surname2, Name2, Patronymic2, Surname3, Name3, "
         "Patronymic3, Surname4, Name4, Patronymic4, Sex, Status) VALUES (7401, '1', 'Иванов Олег Петрович', 'Иванов', 'Олег', "
         "'Петрович', 'Иванова', 'Олега', 'Петровича', 'Иванову', 'Олегу', 'Петровичу', 'Иванова', 'Олега', 'Петровича', 'М', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Sex, Status) VALUES (7402, '2', 'x', 'Ж', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7403, '3', 'y', 0)");
    const char* const oldFields[] = {"SURNAME2OLD", "NAME2OLD", "PATRONYMIC2OLD", "SURNAME3OLD", "NAME3OLD", "PATRONYMIC3OLD",
                                     "SURNAME4OLD", "NAME4OLD", "PATRONYMIC4OLD", "SURNAMEOLD", "NAMEOLD", "PATRONYMICOLD"};
    std::vector<std::string> old;
    newLine("SLPOO5", [&](TfrmAnyTableSprKart& K) {
        pick(K, "IDEMPLOYEE", 7401);
        for (const char* f : oldFields) old.push_back(control(K, f)->text());
        old.push_back(control(K, "FIOOLD")->text());
        old.push_back(control(K, "SURNAME")->text());
        K.close();
    });
    EXPECT_EQ(old, (std::vector<std::string>{"Иванова", "Олега", "Петровича", "Иванову", "Олегу", "Петровичу", "Иванова", "Олега",
                                             "Петровича", "Иванов", "Олег", "Петрович", "Иванов Олег Петрович", "Иванов"}));

    const char* const forms[] = {"NAME2", "PATRONYMIC2", "SURNAME2", "NAME3", "PATRONYMIC3", "SURNAME3", "NAME4", "PATRONYMIC4", "SURNAME4"};
    const struct {
        int employee;
        const char *surname, *name, *patronymic;
        std::vector<std::string> forms;
    } cases[] = {
        {7401, "Смирнов", "Олег", "Петрович",
         {"Олега", "Петровича", "Смирнова", "Олегу", "Петровичу", "Смирнову", "Олега", "Петровича", "Смирнова"}},
        {7402, "Смирнова", "Ольга", "Петровна",
         {"Ольгу", "Петровну", "Смирнову", "Ольге", "Петровне", "Смирновой", "Ольгы", "Петровны", "Смирновой"}},
        {7401, "Ли", "Ким", "", {"Кима", "", "Лиа", "Киму", "", "Лиу", "Кима", "", "Лиа"}},
        // No sex: the forms stay as they were.
        {7403, "Ли", "Ким", "", {"", "", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.surname) + " " + c.name);
        std::vector<std::string> got;
        newLine("SLPOO5", [&](TfrmAnyTableSprKart& K) {
            pick(K, "IDEMPLOYEE", c.employee);
            for (const auto& [f, v] : {std::pair{"SURNAME", c.surname}, {"NAME", c.name}, {"PATRONYMIC", c.patronymic}})
                type(K, f, v);
            for (const char* f : forms) type(K, f, "");
            press(K, "KOGOKOMU");
            for (const char* f : forms) got.push_back(control(K, f)->text());
            K.close();
        });
        EXPECT_EQ(got, c.forms);
    }

    // Saved from the card: the names under the line's Id.
    bool saved = false;
    newLine("SLPOO5", [&](TfrmAnyTableSprKart& K) {
        pick(K, "IDEMPLOYEE", 7401);
        type(K, "SURNAME", "Смирнов");
        type(K, "FIO", "Смирнов Олег Петрович");
        press(K, "KOGOKOMU");
        saved = K.BtnOkClick();
        if (!saved) K.setModalResult(mr::Cancel);
    });
    ASSERT_TRUE(saved) << (boxes.empty() ? "" : boxes[0]);
    const TSelectedRows row = SelectRows(MainConnectionName,
                                         "SELECT f.Surname, f.Name, f.SurnameOld, f.FIOOld, f.Surname3, f.FIO FROM sl_POtherOrder o "
                                         "JOIN sl_POFIO f ON f.Id = o.Id WHERE o.IdEmployee = 7401");
    ASSERT_EQ(row.Rows.size(), 1u);
    std::vector<std::string> stored;
    for (const auto& v : row.Rows[0]) stored.push_back(v.isNull() ? "" : v.asString());
    EXPECT_EQ(stored, (std::vector<std::string>{"Смирнов", "Олег", "Иванов", "Иванов Олег Петрович", "Смирнову", "Смирнов Олег Петрович"}));
}

// The accrual line: the kind of encouragement only for the accruals of the
// setting's set, and a hidden one is stored as 0.
TEST_F(POtherOrderLinesSprTest, TheAccrualLineShowsTheEncouragementKindOnlyForItsAccruals) {
    // The kinds of order, their dictionaries and the kinds of encouragement
    // come with keys of their own; a database without them gets plain
    // definitions of those tables, the kinds with the switches the line reads.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, int>>>> standIns{
        {"sl_POtherTypeList",
         {{"Code", 0}, {"Name", 0}, {"Type_IO", 0}, {"Caption", 0}, {"Appointment", 0}, {"Reason", 0}, {"InOutList", 0},
          {"YesNoDateEnd", 3}, {"YesNoPost", 3}, {"YesNoSumma", 3}, {"YesNoPercent", 3}, {"YesNoKart2", 3}, {"YesNoWorkTime", 3},
          {"YesNoInOut", 3}}},
        {"sl_POtherCaptionList", {{"Code", 0}, {"Name", 0}}},
        {"sl_POtherAppointmentList", {{"Code", 0}, {"Name", 0}}},
        {"sl_POtherReasonList", {{"Code", 0}, {"Name", 0}}},
        {"sl_EncourKindList", {{"Code", 0}, {"Name", 0}}}};
    installForCards();
    bool added = false;
    for (const auto& [table, fields] : standIns) {
        if (definition(UpperCaseRus(table)) > 0) continue;
        added = true;
        TShopAnyTableSprInfo info(MainConnectionName, &gen);
        info.Clear();
        info.Name = table;
        info.SetTableName(table);
        info.SetFieldName("Name");
        info.SetFieldCode("Code");
        const int id = info.WriteTable();
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id, UpperCaseRus(table));
        for (const auto& [f, t] : fields) {
            info.SetFieldName(f);
            info.FieldType = t;
            info.FieldLength = t == 3 ? "1" : "200";
            info.FieldNote = f;
            info.WriteField();
        }
    }
    if (added) run({}, true);
    // A whole run files the line settings under the salary group, where the cards read them.
    for (const char* key : kSettings)
        EXPECT_EQ(value("SELECT IdSettingGroup FROM CommonSetting WHERE VarName = :N", {{"N", UpperCaseRus(key)}}).asInt64(),
                  ShopSalary(*shop)->GetIdSettingGroup())
            << key;
    exec("INSERT INTO sl_POtherCaptionList (Id, Type_IO, Name, Status) VALUES (7507, '+', 'О премировании', 0)");
    exec("INSERT INTO sl_POtherTypeList (Id, Name, Type_IO, Caption, InOutList, YesNoInOut, YesNoKart2, Status) "
         "VALUES (7505, 'Премирование', '+', 7507, '7504', 1, 0, 0)");
    exec("INSERT INTO sl_EncourKindList (Id, Name, ActionName, Status) VALUES (7506, 'Благодарность', 'За труд', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7501, '1', 'Петров Иван', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, Status) VALUES (7502, 7501, '15', 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (7503, '101', 'Премия', '+', 0, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (7504, '102', 'Доплата', '+', 0, 0)");
    setSetting("КАДРОВЫЕ ПРИКАЗЫ", "IOLIST_Encour", "7503");
    std::vector<bool> shown;
    bool saved = false;
    std::string card;
    int chosen = 0;
    bool kart2 = true;
    newLine("SLPOO3", [&](TfrmAnyTableSprKart& K) {
        pick(K, "IDEMPLOYEE", 7501);
        card = std::to_string(dynamic_cast<TcsPanelCode*>(control(K, "IDEMPLOYEEKART"))->GetIdValue());
        pick(K, "IDEMPLOYEEKART2", 7502);
        pick(K, "IDENCOURKIND", 7506);
        const int kind = dynamic_cast<TcsPanelCode*>(control(K, "IDENCOURKIND"))->GetIdValue();
        EXPECT_EQ(kind, 7506);
        for (const int accrual : {7503, 7504}) {
            pick(K, "IDINOUT", accrual);
            shown.push_back(control(K, "IDENCOURKIND")->visible());
        }
        // The kind's set holds one accrual: it is chosen, its caption proposed.
        pick(K, "IDINOUT", 0);
        pick(K, "IDPOTHERTYPE", 7505);
        chosen = dynamic_cast<TcsPanelCode*>(control(K, "IDINOUT"))->GetIdValue();
        kart2 = control(K, "IDEMPLOYEEKART2")->visible();
        saved = K.BtnOkClick();
        if (!saved) K.setModalResult(mr::Cancel);
    });
    EXPECT_EQ(card, "7502");
    EXPECT_EQ(chosen, 7504);
    EXPECT_FALSE(kart2);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    ASSERT_TRUE(saved) << (boxes.empty() ? "" : boxes[0]);
    const TSelectedRows row =
        SelectRows(MainConnectionName, "SELECT IdInOut, COALESCE(IdEncourKind, -1), Caption FROM sl_POtherOrder WHERE IdEmployee = 7501");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0][0].asInt64(), 7504);
    // No kind stored: the card keeps a reference of id 0 as none.
    EXPECT_LE(row.Rows[0][1].asInt64(), 0);
    // The kind's caption is proposed: the line keeps its record of the captions.
    EXPECT_EQ(row.Rows[0][2].isNull() ? "" : row.Rows[0][2].asString(), "7507");
}


// "Реестр прочих кадровых приказов": a new order of accrual, deduction or
// change of name shows only the page of its lines.
TEST_F(POtherOrderLinesSprTest, ANewOrderOfTheRegisterShowsOnlyThePageOfItsLines) {
    installForCards();
    for (const char* t : {"SL_POTHERORDERLIST", "SL_POTHERORDER"}) grant(t);
    const int reg = definition("SL_POTHERORDERLIST");
    ASSERT_GT(reg, 0);
    // Items of "Тип приказа" and the page of their lines (pages 2 to 6).
    for (const auto& [item, page] : {std::pair{3, 3}, std::pair{4, 4}, std::pair{5, 5}}) {
        SCOPED_TRACE(item);
        std::vector<bool> shown;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            choose(kart, "ORDERTYPE", item);
            for (TabSheet* p : kart.Controls->PageControl->pages()) shown.push_back(p->tabVisible());
        }).result(mr::Cancel);
        int id = 0;
        InsertAnyTableRecord("SL_POTHERORDERLIST", reg, id);
        ASSERT_EQ(shown.size(), 6u);
        for (int p = 1; p < 6; ++p) EXPECT_EQ(shown[size_t(p)], p == page) << p;
    }
}


// The deduction line: a kind whose set holds one deduction chooses it, and
// a deduction outside IOLIST_Collect hides the kind of collection, which
// the saved line then does not keep.
TEST_F(POtherOrderLinesSprTest, TheDeductionLineTakesTheKindsOnlyDeductionAndKeepsNoHiddenCollectionKind) {
    installForCards();
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7601, '1', 'Сидоров Пётр', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, Status) VALUES (7602, 7601, '16', 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (7603, '201', 'Штраф', '-', 0, 0)");
    exec("INSERT INTO sl_InOutList (Id, Code, Name, Type_IO, IdSheetColumn, Status) VALUES (7604, '202', 'Алименты', '-', 0, 0)");
    exec("INSERT INTO sl_POtherTypeList (Id, Name, Type_IO, InOutList, YesNoInOut, YesNoKart2, Status) "
         "VALUES (7605, 'Удержание алиментов', '-', '7604', 1, 0, 0)");
    setSetting("КАДРОВЫЕ ПРИКАЗЫ", "IOLIST_Collect", "7603");
    int chosen = 0;
    bool collectShown = true, saved = false;
    newLine("SLPOO4", [&](TfrmAnyTableSprKart& K) {
        pick(K, "IDEMPLOYEE", 7601);
        pick(K, "IDPOTHERTYPE", 7605);
        chosen = dynamic_cast<TcsPanelCode*>(control(K, "IDINOUT"))->GetIdValue();
        collectShown = control(K, "IDCOLLECTKIND")->visible();
        saved = K.BtnOkClick();
        if (!saved) K.setModalResult(mr::Cancel);
    });
    EXPECT_EQ(chosen, 7604);
    EXPECT_FALSE(collectShown);
    ASSERT_TRUE(saved) << (boxes.empty() ? "" : boxes[0]);
    const TSelectedRows row =
        SelectRows(MainConnectionName, "SELECT IdInOut, COALESCE(IdCollectKind, 0) FROM sl_POtherOrder WHERE IdEmployee = 7601");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0][0].asInt64(), 7604);
    EXPECT_EQ(row.Rows[0][1].asInt64(), 0);
}

} // namespace
