/*
 * Tests the record card of the analytical references, the list window around it and the filter and
 * query that feed the list. The fixture seeds two kinds, 3 with automatic six-digit codes and 4
 * without, and wires shop, user, generator and relation together before any form is made. Cards
 * are answered by responders registered ahead of the call that shows them, so the expectations
 * about a card run inside that call. Results are then read from the tables, the window's dataset
 * and the recorded message boxes. Tests that need further columns define the field first and run
 * the statement built for it.
 */
#include "references/SprKart.h"
#include "references/ReferenceSettings.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "references/CommonSprListForm.h"
#include "references/CommonSprListRows.h"
#include "references/CommonSprRecords.h"
#include "references/DesignerFields.h"
#include "references/SystemAnyTables.h"
#include "references/csRelation.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"

#include "ui/base/FormLayout.h"

#include "platform/ui/HelpContext.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qx::ui;

class SprKartTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        for (const char* t : {"CommonSpr", "DefineSpr", "TreeTask", "DocAction", "SprConstraints"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM DefineSprFields WHERE TableName = 'COMMONSPR'");
        exec("INSERT INTO DefineSpr (Id, Name, AutoCodeLength, Status) VALUES (3, 'Контрагенты', 6, 0)");
        exec("INSERT INTO DefineSpr (Id, Name, AutoCodeLength, Status) VALUES (4, 'Склады', 0, 0)");
        // This row ties section 35103 to kind 3. Kind 4 gets no such row, and the tests on rights
        // depend on that difference.
        exec("INSERT INTO TreeTask (Id, Id1, Name, TypeOper) VALUES (35103, 3, 'Контрагенты', 35103)");
        int n = 90000;
        // Both kinds start with just Code and Name, numbered 90000 to 90003; fields added by the
        // tests use ids from 90010 up.
        for (int kind : {3, 4})
            for (const char* f : {"Code", "Name"})
                field(n++, kind, f, 0, "");
        gen.DataBaseName = MainConnectionName;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ProfilePath = dir.path().string();
        user.Rights.SetText("35103=,1,2,3,4,24,\r\n351=,1,2,\r\n");
        user.WriteAction = true;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        // MainShop points at a member of this fixture, so TearDown has to clear it before the
        // fixture goes.
        MainShop = &shop;
        relation.DataBaseName = MainConnectionName;
        relation.Prepare();
        shop.csRelation = &relation;
        // The static flag makes the system tables once per run of the program; later tests only
        // empty EDLIST.
        static bool created = false;
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        exec("DELETE FROM EDLIST");
        app().reset();
    }
    void TearDown() override {
        // Forms go first, while the shop and the relation they may use are still in place.
        app().reset();
        shop.csRelation = nullptr;
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    // Id also serves as the order number and Name as the field note, which is why captions in
    // these tests show <Name> as a column title. Addition names the table that holds the value
    // when it is not CommonSpr itself; an empty one means no such table.
    static void field(int Id, int Kind, const char* Name, int Type, const char* Addition) {
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
             "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual, IsVisible, AdditionTableName) "
             "VALUES (:Id, 'COMMONSPR', :K, :F, :F, :T, '50', 1, 100, :Id, 0, 0, 1, :A)",
             {{"Id", Id}, {"K", Kind}, {"F", std::string(Name)}, {"T", Type}, {"A", std::string(Addition)}});
    }
    // Returns null when the card has no such component, which is how a test sees that a field is
    // absent. The prefixes used are E_ for an edit, N_ for another control of the field and P_ for
    // a list or set panel.
    static Control* control(TfrmSprKart& k, const std::string& name) {
        return dynamic_cast<Control*>(k.sbFields->findComponent(name));
    }
    // Null and blank values both come back as an empty string, so a comparison cannot tell them
    // apart.
    static std::string text(const std::string& sql, const TSqlParamValues& p = {}) {
        const qx::db::Value v = value(sql, p);
        return v.isNull() ? std::string() : Trim(v.asString());
    }
    // The next card shown: Fn on it, then OK.
    void onCard(std::function<void(TfrmSprKart&)> Fn) {
        app().responder().whenShown("TfrmSprKart").action([Fn](Form& f) {
            // A cast to a reference throws if another kind of form answers to the name, instead of
            // going on with a null card.
            auto& k = dynamic_cast<TfrmSprKart&>(f);
            Fn(k);
        });
    }

    qx::test::TempDir dir;
    TGenId gen;
    TUser user;
    TShop shop;
    TcsRelation relation;
};

TEST_F(SprKartTest, NewRecordsTakeAutomaticCodesAndAreWrittenOpenWithTheirOwnId) {
    std::vector<int> ids;
    // The second card offers 000002 although the first was saved as A1: a number is used up when
    // the card opens, not when its code is written.
    for (const char* expected : {"000001", "000002"}) {
        onCard([&](TfrmSprKart& k) {
            EXPECT_EQ(k.Mode(), 1);
            // A new record has no name yet: the caption ends with what is done.
            EXPECT_EQ(k.caption(), "Добавление записи");
            EXPECT_EQ(control(k, "E_Code")->text(), expected);
            // The same name twice: the id handed back is the card's, not one found by code.
            control(k, "E_Name")->setText("Ромашка");
            control(k, "E_Code")->setText("A1");
            k.BtnOkClick();
        });
        int id = 0;
        // The values passed in for Status and CurrentSaldo must not reach the record; the query
        // below expects 0 and 0.0000 rather than 5 and 7.
        ASSERT_TRUE(CommonSprInsertRecord(3, id, {"Status=5", "CurrentSaldo=7"}));
        ids.push_back(id);
        EXPECT_EQ(LastCommonSprCode(), "A1");
    }
    // Both records carry code A1 and the same name, so only the id handed back tells them apart.
    ASSERT_NE(ids[0], ids[1]);
    for (int id : ids)
        EXPECT_EQ(text("SELECT Id_Type || '/' || Code || '/' || Name || '/' || Status || '/' || CurrentSaldo FROM CommonSpr "
                       "WHERE Id = :Id",
                       {{"Id", id}}),
                  "3/A1/Ромашка/0/0.0000");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 2 AND TableName = 'COMMONSPR'"), 2);

    // An existing record keeps its code; one without a code gets the next.
    exec("UPDATE CommonSpr SET Code = '' WHERE Id = :Id", {{"Id", ids[1]}});
    // The first edit keeps A1 and draws no number, so the second, whose code was emptied, gets
    // 000003 and not 000004.
    for (const auto& [id, code] : {std::pair{ids[0], "A1"}, {ids[1], "000003"}}) {
        onCard([&, code = std::string(code)](TfrmSprKart& k) {
            EXPECT_EQ(k.caption(), "Редактирование записи. Ромашка");
            EXPECT_EQ(control(k, "E_Code")->text(), code);
            k.BtnOkClick();
        });
        EXPECT_TRUE(CommonSprEditRecord(3, id));
    }
    EXPECT_EQ(text("SELECT Code FROM CommonSpr WHERE Id = :Id", {{"Id", ids[1]}}), "000003");

    // A copy: the source's values, a new id and a new code.
    onCard([&](TfrmSprKart& k) {
        EXPECT_EQ(k.caption(), "Копирование записи. Ромашка");
        EXPECT_EQ(control(k, "E_Name")->text(), "Ромашка");
        EXPECT_EQ(control(k, "E_Code")->text(), "000004");
        k.BtnOkClick();
    });
    // The id works both ways: a value other than 0 names the record to copy, and on success it is
    // replaced by the id of the new one.
    int copy = ids[0];
    ASSERT_TRUE(CommonSprInsertRecord(3, copy));
    EXPECT_NE(copy, ids[0]);
    EXPECT_EQ(text("SELECT Code FROM CommonSpr WHERE Id = :Id", {{"Id", copy}}), "000004");

    // A cancelled card uses its code up and writes nothing.
    app().responder().whenShown("TfrmSprKart").result(mr::Cancel);
    int none = 0;
    EXPECT_FALSE(CommonSprInsertRecord(3, none));
    EXPECT_EQ(none, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSpr"), 3);
    EXPECT_EQ(CommonSprCardCode(gen, 3, 6, true, ""), "000006");
}

// The program keeps one card per kind: a field the designer adds to the
// kind afterwards is on the card the next time it opens.
TEST_F(SprKartTest, TheKeptCardShowsAFieldAddedToItsKindSince) {
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (1, 4, 'C1', 'Склад', 0)");
    std::vector<bool> shown;
    for (int pass = 0; pass < 2; ++pass) {
        // The field is added between the two showings, with no reset of the application, so the
        // second showing has to notice it by itself.
        if (pass == 1) field(90020, 4, "SALDO0", 3, "");
        app().responder().whenShown("TfrmSprKart").action([&](Form& f) {
            shown.push_back(control(dynamic_cast<TfrmSprKart&>(f), "N_SALDO0") != nullptr);
        }).result(mr::Cancel);
        ShowCommonSprKart(4, 1, 1, {}, false, true);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST_F(SprKartTest, EditModesFollowTheSettingAndF4) {
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (1, 4, 'C1', 'Склад', 0)");
    struct Case {
        bool f4Setting;
        bool viewOnly;
        int mode;
        int afterF4;
        const char* caption;
    };
    // Mode 1 is editing, 0 is viewing that F4 turns into editing, and -1 is viewing that F4 leaves
    // alone. With the setting on, the card starts in mode 1 straight away.
    for (const Case& c : {Case{true, false, 1, 1, "Редактирование записи. Склад"},
                          Case{false, false, 0, 1, "Просмотр записи. Склад"},
                          Case{false, true, -1, -1, "Просмотр записи. Склад"}}) {
        shop.Service<TReferenceSettings>().EDITBYPRESSKEYF4 = c.f4Setting;
        app().responder().whenShown("TfrmSprKart").action([&](Form& f) {
            auto& k = dynamic_cast<TfrmSprKart&>(f);
            EXPECT_EQ(k.Mode(), c.mode);
            EXPECT_EQ(k.caption(), c.caption);
            // The button reads Отмена only where there may be changes to drop; in both viewing
            // modes it just closes.
            EXPECT_EQ(k.BtnCancel1->caption(), c.mode == 1 ? "Отмена" : "Закрыть");
            k.OnShortCut(vk::F4, shift::None);
            EXPECT_EQ(k.Mode(), c.afterF4);
        }).result(mr::Cancel);
        ShowCommonSprKart(4, 1, 1, {}, c.viewOnly, true);
    }
}

TEST_F(SprKartTest, AFailedWriteTakesTheRecordAndItsAdditionTablesBack) {
    // The value of this field goes to EDLIST, so one card writes to two tables and a failure in
    // the second has to undo the first.
    field(90010, 4, "ISWEIGHT", 0, "EDLIST");
    // The field is a text field on the card, so the card accepts the words and the failure comes
    // with the write. The second pass shows that a number in the same place is stored.
    for (const auto& [weight, written] : {std::pair{"не число", false}, {"1", true}}) {
        app().responder().whenShown("TfrmSprKart").action([&, w = std::string(weight), written = written](Form& f) {
            auto& k = dynamic_cast<TfrmSprKart&>(f);
            control(k, "E_Code")->setText("W");
            control(k, "E_Name")->setText("Весовой");
            control(k, "E_ISWEIGHT")->setText(w);
            k.BtnOkClick();
            EXPECT_EQ(k.WriteFailed, !written);
            // A card that could not write stays open with what was typed.
            if (!written) {
                EXPECT_EQ(control(k, "E_Name")->text(), "Весовой");
            }
        }).result(mr::Cancel);
        int id = 0;
        EXPECT_EQ(CommonSprInsertRecord(4, id), written);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSpr WHERE Name = 'Весовой'"), written ? 1 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM EDLIST"), written ? 1 : 0);
        if (written) {
            EXPECT_EQ(count("SELECT IsWeight FROM EDLIST WHERE Id = :Id", {{"Id", id}}), 1);
            // Deleting takes the addition row along; an opening balance forbids it.
            user.Rights.SetText("351=,3,\r\n");
            // The checks are tried one at a time: each obstacle is set, the refusal confirmed and
            // the obstacle removed, so that every refusal has a single cause.
            exec("UPDATE CommonSpr SET Saldo0 = 10 WHERE Id = :Id", {{"Id", id}});
            EXPECT_FALSE(CommonSprDeleteRecord(id));
            EXPECT_EQ(boxes.back(), "Перед удалением записи из справочника необходимо очистить сальдо на начало периода");
            exec("UPDATE CommonSpr SET Saldo0 = 0 WHERE Id = :Id", {{"Id", id}});
            // A document of the record forbids it as well.
            exec("INSERT INTO Main (Id, IdSpr1, Status) VALUES (99001, :Id, 0)", {{"Id", id}});
            EXPECT_FALSE(CommonSprDeleteRecord(id));
            EXPECT_EQ(boxes.back(),
                      "Перед удалением записи из справочника необходимо удалить все соответствующие документы");
            exec("DELETE FROM Main WHERE Id = 99001");
            // The record is of kind 4, and this text has neither section 351 nor a right 3, so
            // deletion is refused although nothing else stands in the way any more.
            user.Rights.SetText("35103=,1,2,4,\r\n");
            EXPECT_FALSE(CommonSprDeleteRecord(id));
            user.Rights.SetText("351=,3,\r\n");
            EXPECT_TRUE(CommonSprDeleteRecord(id));
            EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSpr WHERE Id = :Id", {{"Id", id}}), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM EDLIST"), 0);
        }
    }
}

TEST_F(SprKartTest, TheFilterOfACardIsDataThatTheRecordsQueryBinds) {
    std::vector<TUserFieldDefinition> fields(6);
    const char* names[] = {"NAME", "SALDO0", "DATEACTUAL", "IDBUHBOOK", "STATUS", "CODE"};
    // The types run parallel to the names: 0 is text, 3 a number, 4 a date, 2 a reference and 9 a
    // yes/no field.
    const int types[] = {0, 3, 4, 2, 9, 0};
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i].FieldName = names[i];
        fields[i].FieldNote = names[i];
        fields[i].FieldType = types[i];
        fields[i].IsVisible = 1;
    }
    // The name holds a quote and a percent sign on purpose: the first would break a query built by
    // pasting, the second would act as a wildcard if not escaped.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Saldo0, DateActual, IdBuhBook, Status) "
         "VALUES (1, 3, 'A', 'О''Брайен 50%', 10, '2024-03-05', 7, 1)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Saldo0, DateActual, IdBuhBook, Status) "
         "VALUES (2, 3, 'B', 'Прочие', 100, '2024-03-06', 8, NULL)");
    struct Case {
        std::vector<std::string> values;
        size_t conditions;
        const char* description;
        int64_t rows;
    };
    // The suffix _1 is a lower bound and _2 an upper one, and a zero number sets no bound: SALDO0
    // from 0 to 10 gives the single condition <= 10. For a yes/no field 1 is yes, 2 is no and also
    // matches NULL, and 0 sets no condition. A reference list keeps the usable ids, so 8,x,0
    // leaves 8.
    const Case cases[] = {
        {{}, 0, "", 2},
        {{"NAME=о'брайен 50%"}, 1, "(NAME = 'о'брайен 50%')", 1},
        {{"NAME=   "}, 0, "", 2},
        {{"SALDO0_1=10,5"}, 1, "(SALDO0 >= 10.5)", 1},
        {{"SALDO0_1=0", "SALDO0_2=10"}, 1, "(SALDO0 <= 10)", 1},
        {{"DATEACTUAL_2=05.03.2024"}, 1, "(DATEACTUAL <= '05.03.2024')", 1},
        {{"IDBUHBOOK=8,x,0"}, 1, "(IDBUHBOOK = '8')", 1},
        {{"IDBUHBOOK=,"}, 0, "", 2},
        {{"STATUS=1"}, 1, "(STATUS = ДА)", 1},
        {{"STATUS=2"}, 1, "(STATUS = НЕТ)", 1},
        {{"STATUS=0"}, 0, "", 2},
    };
    for (const Case& c : cases) {
        const TCommonSprFilter f = BuildCommonSprFilter(fields, c.values);
        EXPECT_EQ(f.Conditions.size(), c.conditions) << c.description;
        EXPECT_EQ(f.Description, c.description);
        TCommonSprQueryInput in;
        in.IdType = 3;
        in.Filter = f;
        const TSqlCondition q = BuildCommonSprQuery(*conn, in);
        // The first quote in the SQL must be the one that opens the escape character literal. A
        // typed value pasted in ahead of it would bring an earlier quote; with no quote at all
        // both searches give npos and agree.
        EXPECT_EQ(q.Text.find('\''), q.Text.find("'\\'")) << q.Text;
        // The ordering is cut off so that the query can be wrapped for counting; if there were
        // none, find would give npos and substr would keep the whole text.
        EXPECT_EQ(count("SELECT COUNT(*) FROM (" + q.Text.substr(0, q.Text.find("\nORDER BY")) + ")", q.Params), c.rows)
            << c.description;
    }
}

// List and set fields of a kind, with their columns made as the designer
// makes them: value lists keep the chosen text, numbered lists the line's
// number from 0, sets their ids between commas (or one id alone).
TEST_F(SprKartTest, ListAndSetFieldsFilterTheListByTheChosenLinesAndIds) {
    const char* const colours = "Красный\r\nСиний\r\nЗеленый";
    field(90101, 3, "F_COLOUR", 5, "");
    field(90102, 3, "F_SIZES", 6, "");
    field(90103, 3, "F_GRADE", 10, "");
    exec("UPDATE DefineSprFields SET ListValues = :L WHERE Id = 90101", {{"L", std::string(colours)}});
    exec("UPDATE DefineSprFields SET ListValues = :L WHERE Id = 90103", {{"L", std::string("Первый\r\nВторой")}});
    // The set picker refers to kind 4, the kind in which record 7 is added further down.
    exec("UPDATE DefineSprFields SET FieldSpr = '1;4' WHERE Id = 90102");
    for (int id : {90101, 90102, 90103}) {
        const TFieldDdl ddl = BuildFieldDdl(shop, "COMMONSPR", 3, id);
        // A filled Info means there is no statement to run for this field.
        if (ddl.Info.empty()) exec(ddl.Statement);
    }
    // The rows cover the ways a set can be stored: between commas, one id alone, and a list
    // without outer commas. The lower-case красный and the NULLs test comparison with the list's
    // own spelling and with no value.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, F_COLOUR, F_SIZES, F_GRADE) "
         "VALUES (1, 3, 'A', 'Первая', 0, 'Синий', ',2,5,', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, F_COLOUR, F_SIZES, F_GRADE) "
         "VALUES (2, 3, 'B', 'Вторая', 0, 'красный', '7', 1)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, F_COLOUR, F_SIZES, F_GRADE) "
         "VALUES (3, 3, 'C', 'Третья', 0, NULL, '15,25', NULL)");
    const std::vector<TUserFieldDefinition> fields = ReadFieldDefinitions("COMMONSPR", 3);

    struct Case {
        std::vector<std::string> values;
        const char* description;
        std::vector<int64_t> ids;
    };
    const Case cases[] = {
        {{"F_COLOUR=,2,"}, "(F_COLOUR = 'Синий')", {1}},
        // Case does not matter; a number past the list is passed over.
        {{"F_COLOUR=,1,2,9,"}, "(F_COLOUR = 'Красный, Синий')", {1, 2}},
        {{"F_COLOUR=,"}, "", {1, 2, 3}},
        {{"F_SIZES=5"}, "", {1}},
        // One id stored alone; 5 is not 15 or 25.
        {{"F_SIZES=7,x"}, "", {2}},
        {{"F_SIZES=25"}, "", {3}},
        // No id above 0: no condition for the field.
        {{"F_SIZES=0,-1"}, "", {1, 2, 3}},
        {{"F_GRADE=,1,"}, "(F_GRADE = 'Первый')", {1}},
        {{"F_GRADE=,2,", "F_COLOUR=,1,"}, "(F_COLOUR = 'Красный')  И (F_GRADE = 'Второй')", {2}},
    };
    for (const Case& c : cases) {
        const TCommonSprFilter f = BuildCommonSprFilter(fields, c.values);
        EXPECT_EQ(f.Description, c.description) << c.values[0];
        TCommonSprQueryInput in;
        in.IdType = 3;
        in.Filter = f;
        const TSqlCondition q = BuildCommonSprQuery(*conn, in);
        // Every chosen value is bound.
        EXPECT_EQ(q.Text.find('\''), q.Text.find("'\\'")) << q.Text;
        std::vector<int64_t> ids;
        // Ids are compared, not just their number, because several cases return one row and only
        // the id shows that it is the right one.
        for (const auto& row : SelectRows(MainConnectionName,
                                          "SELECT CommonSpr_Id FROM (" + q.Text.substr(0, q.Text.find("\nORDER BY")) +
                                              ") ORDER BY 1",
                                          q.Params)
                                   .Rows)
            ids.push_back(row[0].asInt64());
        EXPECT_EQ(ids, c.ids) << c.values[0] << "\n" << q.Text;
    }

    // The list window's filter: the kind's card in filter mode, the lines
    // chosen in its list panel and a record of its set picker's reference.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7, 4, 'S7', 'Размер 7', 0)");
    TSectionRequest r;
    r.Code = 35103;
    OpenCommonSprListSection(r);
    auto* w = dynamic_cast<TfrmCommonSprList*>(app().findForm("frmCommonSprList_3"));
    ASSERT_NE(w, nullptr);
    // Record 7 belongs to kind 4 and must not be counted in the window of kind 3.
    ASSERT_EQ(w->qSpr.recordCount(), 3);
    app().responder().whenShown("TfrmSprKart").action([](Form& f) {
        auto& k = dynamic_cast<TfrmSprKart&>(f);
        auto* list = dynamic_cast<TcsPanelFewCodeFromList*>(control(k, "P_F_COLOUR"));
        ASSERT_NE(list, nullptr);
        list->SetSelectedNumbers(",1,2,");
        auto* set = dynamic_cast<TcsPanelFewCode*>(control(k, "P_F_SIZES"));
        ASSERT_NE(set, nullptr);
        set->SetIdList(",7,");
    }).result(mr::Ok);
    w->navBtnFilter();
    EXPECT_TRUE(w->Filter.On());
    EXPECT_EQ(w->qSpr.recordCount(), 1);
    EXPECT_EQ(w->CurrentId(), 2);
    // The caption mentions the colours only, as the set field has no description of its own.
    EXPECT_EQ(w->caption(), "Аналитический справочник. Контрагенты Фильтр: (F_COLOUR = 'Красный, Синий')");
    w->navBtnFilterOff();
    EXPECT_EQ(w->qSpr.recordCount(), 3);
    w->close();
}

TEST_F(SprKartTest, TheListAddsCopiesAndEditsRecordsInPlace) {
    // Ids well above what the generator gives the new records.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 3, 'A', 'Альфа', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9002, 3, 'B', 'Бета', 0)");
    TSectionRequest r;
    r.Code = 35103;
    OpenCommonSprListSection(r);
    auto* w = dynamic_cast<TfrmCommonSprList*>(app().findForm("frmCommonSprList_3"));
    ASSERT_NE(w, nullptr);
    auto names = [&] {
        std::vector<std::string> out;
        // The walk moves the dataset, so the row is remembered and restored; the steps that follow
        // insert before, or read, the current row.
        const int at = w->qSpr.recNo();
        for (w->qSpr.first(); !w->qSpr.eof(); w->qSpr.next()) out.push_back(w->qSpr.fieldByName("COMMONSPR_NAME").asString());
        w->qSpr.setRecNo(at);
        return out;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"Альфа", "Бета"}));
    // Kept to compare at the end: if the window had built another query on the way, its text could
    // differ.
    const std::string before = w->qSpr.SqlText();

    // A new record stands before the current row, with the id its card wrote.
    ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(9002)));
    onCard([](TfrmSprKart& k) {
        control(k, "E_Name")->setText("Гамма");
        control(k, "E_Code")->setText("A");  // a code another record has
        k.BtnOkClick();
    });
    w->navBtnInsert();
    EXPECT_EQ(names(), (std::vector<std::string>{"Альфа", "Гамма", "Бета"}));
    const int added = w->CurrentId();
    EXPECT_GT(added, 0);
    // The new record shares code A with 9001, so a row looked up by code could carry the wrong id.
    EXPECT_NE(added, 9001);
    EXPECT_EQ(text("SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", added}}), "Гамма");
    EXPECT_EQ(w->qSpr.state(), qx::db::DataSetState::Browse);

    // A copy of the last row is appended after it.
    ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(9002)));
    w->qSpr.last();
    // One step past the last row puts the dataset at its end, which is the position from which the
    // copy has to be appended and not inserted before Бета.
    w->qSpr.next();
    onCard([](TfrmSprKart& k) {
        control(k, "E_Name")->setText("Бета 2");
        k.BtnOkClick();
    });
    ASSERT_GT(CommonSprCopyRow(3, 9002, w->qSpr, "CommonSpr_", {}), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Альфа", "Гамма", "Бета", "Бета 2"}));

    // An edit fills the row again; the list was never read again.
    ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(9001)));
    onCard([](TfrmSprKart& k) {
        control(k, "E_Name")->setText("Альфа новая");
        k.BtnOkClick();
    });
    w->navBtnEdit();
    // The row keeps its first place after the new name is filled in, since the dataset is not
    // sorted again here.
    EXPECT_EQ(names(), (std::vector<std::string>{"Альфа новая", "Гамма", "Бета", "Бета 2"}));
    EXPECT_EQ(w->CurrentId(), 9001);
    EXPECT_EQ(w->qSpr.SqlText(), before);

    // A cancelled card leaves the list as it was.
    app().responder().whenShown("TfrmSprKart").result(mr::Cancel);
    w->navBtnInsert();
    EXPECT_EQ(w->qSpr.recordCount(), 4);
    w->close();
}

TEST_F(SprKartTest, TheListWindowOpensFromItsSectionsAndWorksOnTheRecords) {
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (1, 3, 'A', 'Альфа', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (2, 3, 'B', 'Бета', -10)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (3, 4, 'S', 'Склад', 0)");
    exec("UPDATE DefineSpr SET ReporListInSpr = ',12,15,' WHERE Id = 3");
    // The code of one kind opens that kind's window.
    TSectionRequest r;
    r.Code = 35103;
    OpenCommonSprListSection(r);
    auto* w = dynamic_cast<TfrmCommonSprList*>(app().findForm("frmCommonSprList_3"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Аналитический справочник. Контрагенты");
    EXPECT_FALSE(w->pnlKinds->visible());
    EXPECT_EQ(w->qSpr.recordCount(), 2);
    // Opening it again brings the same window.
    OpenCommonSprListSection(r);
    EXPECT_EQ(w, app().findForm("frmCommonSprList_3"));

    // The status toggle: -10 opens, 0 closes.
    for (const auto& [id, after] : {std::pair{2, 0}, {1, -1}}) {
        // The row is located first because the command works on the current record, and it must
        // still be current after the change.
        ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(id)));
        w->itemStatusClick();
        EXPECT_EQ(count("SELECT Status FROM CommonSpr WHERE Id = :Id", {{"Id", id}}), after);
        EXPECT_EQ(w->CurrentId(), id);
    }

    // Searching binds the typed text.
    w->edtSearch->setText("б'ета*");
    EXPECT_EQ(w->qSpr.recordCount(), 0);
    w->edtSearch->setText("Б*");
    EXPECT_EQ(w->qSpr.recordCount(), 1) << w->edtSearch->text() << "\n" << w->qSpr.SqlText();
    // The caption names the searched column by its title (the kind's field note).
    EXPECT_EQ(w->caption(), "Аналитический справочник. Контрагенты. Контекстный фильтр  по полю <Name>");

    // Reports: the kind's list offers a choice, the variables name the kind and the record.
    ReportVariables().Clear();
    w->navBtnPreview();
    EXPECT_EQ(ReportVariables().Get("IdTypeSpr").toInt(), 3);
    // The search for Б* left record 2 as the only row, so it is the current one when the report is
    // asked for.
    EXPECT_EQ(ReportVariables().Get("IdSpr").toInt(), 2);

    // A filter of the fixed kind survives closing and opening the window.
    w->Filter = {{{"Code", "=", "A"}}, "Код = A", true};
    w->navBtnRefresh();
    EXPECT_EQ(w->qSpr.recordCount(), 1);
    w->close();
    OpenCommonSprListSection(r);
    // The window is looked up again after closing, so that the checks are made on the one now open
    // and not through the earlier pointer.
    w = dynamic_cast<TfrmCommonSprList*>(app().findForm("frmCommonSprList_3"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Filter.On());
    EXPECT_EQ(w->caption(), "Аналитический справочник. Контрагенты Фильтр: Код = A");
    EXPECT_EQ(w->qSpr.recordCount(), 1);
    w->navBtnFilterOff();
    EXPECT_EQ(w->qSpr.recordCount(), 2);
    w->close();
    // Switching the filter off and closing has to remove the saved file too, or the next window
    // would open filtered again.
    EXPECT_FALSE(std::filesystem::exists(CommonSprFilterFileName(dir.path().string(), 3)));

    // All kinds: the kinds on the left, a change of kind rebuilds the records.
    r.Code = 351;
    OpenCommonSprListSection(r);
    w = dynamic_cast<TfrmCommonSprList*>(app().findForm("frmCommonSprList"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->pnlKinds->visible());
    EXPECT_EQ(w->IdType(), 3);
    // Moving in the kinds is enough to change the records: one row remains, the Склад of kind 4.
    ASSERT_TRUE(w->qKinds.locate("ID", qx::db::Value(4)));
    EXPECT_EQ(w->IdType(), 4);
    EXPECT_EQ(w->qSpr.recordCount(), 1);
    // Without the kind's rights the navigator refuses.
    boxes.clear();
    w->navBtnInsert();
    // Section 351 grants right 2 here, yet that is not enough for kind 4, which has no section of
    // its own.
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    w->close();

    // As a picker a double click takes the record's code.
    app().responder().whenShown("TfrmCommonSprList").action([](Form& f) {
        auto& list = dynamic_cast<TfrmCommonSprList&>(f);
        EXPECT_FALSE(list.itemEnter->visible());
        ASSERT_TRUE(list.qSpr.locate("COMMONSPR_ID", qx::db::Value(2)));
        // No result is set on the responder: the double click itself has to close the list with
        // the record chosen.
        list.grdDblClick();
    });
    std::string code;
    EXPECT_TRUE(PickCommonSprCode(code));
    EXPECT_EQ(code, "B");
}

TEST_F(SprKartTest, TheListWindowMarksNarrowsByTypingAndFollowsTheFocusedGrid) {
    for (const auto& [id, name] : {std::pair{1, "Альфа"}, {2, "Альтаир"}, {3, "Бета"}})
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 3, :Id, :N, 0)",
             {{"Id", id}, {"N", std::string(name)}});
    // A query starts at 2 typed characters and local narrowing at 3.
    exec("UPDATE DefineSpr SET NStartSearch = 2, NLocalSearch = 3 WHERE Id = 3");
    TfrmCommonSprList* w = ShowCommonSprList(3);
    ASSERT_NE(w, nullptr);
    auto* status = dynamic_cast<TcsColumn*>(w->grd->Columns(0));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldName(), "COMMONSPR_STATUS");
    EXPECT_TRUE(status->GetIsImageComboBox());

    // Typing: nothing before the start length, a query, then local narrowing
    // while the text extends the queried one, a query again when it does not.
    struct Step {
        const char* Typed;
        int Rows;
        bool Local;
    };
    // А is too short and changes nothing. АЛ is queried and gives Альфа and Альтаир; АЛЬТ and then
    // АЛЬ both begin with АЛ, so they narrow those two rows without a query, even when a letter is
    // taken away. БЕ does not begin with АЛ and is queried again.
    for (const Step& s : {Step{"А", 3, false}, Step{"АЛ", 2, false}, Step{"АЛЬТ", 1, true}, Step{"АЛЬ", 2, true},
                          Step{"БЕ", 1, false}, Step{"", 3, false}}) {
        w->edtSearch->setText(s.Typed);
        EXPECT_EQ(w->qSpr.recordCount(), s.Rows) << s.Typed;
        EXPECT_EQ(w->LocallyNarrowed(), s.Local) << s.Typed;
    }

    // Marked records go to the report; without marks the current one.
    ReportVariables().Clear();
    w->OnPreviewReportClick(nullptr, "");
    ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(2)));
    w->OnPreviewReportClick(nullptr, "");
    EXPECT_EQ(ReportVariables().Get("InsertRecordList").toString(), "2,");
    w->InsertRecord->MarkRecord(1);
    w->InsertRecord->MarkRecord(3);
    w->OnPreviewReportClick(nullptr, "");
    // Record 2 is still current but is not in the list: once there are marks, the current row no
    // longer counts.
    EXPECT_EQ(ReportVariables().Get("InsertRecordList").toString(), "1,3,");
    EXPECT_TRUE(w->pnlInsert->visible());

    // The record commands belong to the records grid.
    w->GridEnter(w->grdKinds);
    EXPECT_FALSE(w->btnInsert->visible());
    EXPECT_FALSE(w->itemStatus->enabled());
    EXPECT_FALSE(w->itemContext->visible());
    w->GridEnter(w->grd);
    EXPECT_TRUE(w->btnInsert->visible());
    EXPECT_TRUE(w->itemStatus->enabled());
    EXPECT_FALSE(w->StatusBar->panels().empty());
    w->SearchEnter();
    ASSERT_EQ(w->StatusBar->panels().size(), 1u);
    EXPECT_EQ(w->StatusBar->panels()[0].text,
              "При поиске по частям слова можно использовать символ: <*>. Н-р: <Урал*самоцв>");

    // Contracts: hidden until a contracts module answers them and they are switched on.
    EXPECT_FALSE(w->itemContracts->visible());
    std::vector<int> asked;
    // The callback writes to a local of this test, so it is removed again before the test ends.
    SetCommonSprContractsOpener([&](int Kind, int Right, int IdSpr, int IdTypeSpr, bool Apps) {
        asked = {Kind, Right, IdSpr, IdTypeSpr, Apps ? 1 : 0};
    });
    shop.UseContracts = true;
    // Setting the same kind again makes the window reconsider its menu after the switch, and it
    // drops the marks as well.
    w->SetKind(3);
    EXPECT_FALSE(w->InsertRecord->IsMarked(1));
    EXPECT_TRUE(w->itemContracts->visible());
    ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(2)));
    w->itemContracts->click();
    EXPECT_EQ(asked, (std::vector<int>{0, 338, 2, 3, 0}));
    w->itemContractApps->click();
    // Contract applications are asked for with right 339, the last flag set and kind 0, while
    // contracts pass right 338 and the record's kind 3.
    EXPECT_EQ(asked, (std::vector<int>{0, 339, 2, 0, 1}));
    SetCommonSprContractsOpener(nullptr);
    shop.UseContracts = false;
    w->close();
}

TEST_F(SprKartTest, TheListShowsListTextsAndYesNoBoxesAndGreysOutWhatTheKindsRightsForbid) {
    field(90101, 3, "F_GRADE", 10, "");
    field(90102, 3, "F_VIP", 9, "");
    exec("UPDATE DefineSprFields SET ListValues = :L WHERE Id = 90101", {{"L", std::string("Первый\r\nВторой")}});
    for (int id : {90101, 90102}) {
        // The definition alone is not enough: the records below write to these columns, so they
        // have to exist first.
        const TFieldDdl ddl = BuildFieldDdl(shop, "COMMONSPR", 3, id);
        if (ddl.Info.empty()) exec(ddl.Statement);
    }
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, F_GRADE, F_VIP) VALUES (1, 3, 'A', 'Первая', 0, 1, 1)");
    struct Case {
        const char* rights;
        bool insert, edit, print;
    };
    shop.UseRightsOnPrint = true;
    // In the first case section 351 has right 2 but the kind's own section 35103 does not, and
    // adding stays disabled: the kind's section decides. Right 3 is in neither case, so deleting
    // is disabled in both.
    for (const Case& c : {Case{"35103=,1,24,\r\n351=,1,2,\r\n", false, true, true},
                          Case{"35103=,2,\r\n", true, false, false}}) {
        user.Rights.SetText(c.rights);
        TfrmCommonSprList* w = ShowCommonSprList(3);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->btnInsert->enabled(), c.insert) << c.rights;
        EXPECT_EQ(w->btnCopy->enabled(), c.insert) << c.rights;
        EXPECT_EQ(w->btnEdit->enabled(), c.edit) << c.rights;
        EXPECT_EQ(w->btnDelete->enabled(), false) << c.rights;
        EXPECT_EQ(w->btnPrint->enabled(), c.print) << c.rights;
        ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(1)));
        // The stored 1 is the second line of the list, as numbering starts at 0.
        EXPECT_EQ(w->qSpr.fieldByName("COMMONSPR_F_GRADE").displayText(), "Второй");
        auto* vip = dynamic_cast<TcsColumn*>(w->grd->ColumnByField("COMMONSPR_F_VIP"));
        ASSERT_NE(vip, nullptr);
        EXPECT_TRUE(vip->GetIsCheckBox());
        // Closed on each pass so that the next window is opened under its own rights.
        w->close();
    }
    shop.UseRightsOnPrint = false;
}

TEST_F(SprKartTest, TheListKeepsTheGridsSortAndSearchesTheSortedColumn) {
    for (const auto& [id, code, name] : {std::tuple{1, "B2", "Альфа"}, {2, "A1", "Бета"}, {3, "C3", "Альтаир"}})
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 3, :C, :N, 0)",
             {{"Id", id}, {"C", std::string(code)}, {"N", std::string(name)}});
    TfrmCommonSprList* w = ShowCommonSprList(3);
    ASSERT_NE(w, nullptr);
    // Leaves the dataset past its last row, so a caller that needs a current record has to locate
    // it afterwards.
    auto order = [&] {
        std::vector<int> ids;
        for (w->qSpr.first(); !w->qSpr.eof(); w->qSpr.next()) ids.push_back(w->CurrentId());
        return ids;
    };
    // At first the names decide: Альтаир, Альфа, Бета are the ids 3, 1, 2. By code, A1, B2, C3 are
    // the ids 2, 1, 3.
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
    GridColumn* code = w->grd->ColumnByField("COMMONSPR_CODE");
    ASSERT_NE(code, nullptr);
    w->grd->titleClick(code->index(), 0);
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
    // A refresh keeps the order; typing searches the codes.
    w->navBtnRefresh();
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
    // The Latin B begins the code B2 but none of the Cyrillic names, so the single row shows that
    // the codes were searched.
    w->edtSearch->setText("B");
    EXPECT_EQ(order(), std::vector<int>{1});
    EXPECT_EQ(w->caption(), "Аналитический справочник. Контрагенты. Контекстный фильтр  по полю <" + code->title() + ">");
    w->close();
}

TEST_F(SprKartTest, AReferenceFieldShowsTheNameOfItsRecord) {
    field(90101, 3, "F_SKLAD", 2, "");
    exec("UPDATE DefineSprFields SET FieldSpr = '1,4' WHERE Id = 90101");
    const TFieldDdl ddl = BuildFieldDdl(shop, "COMMONSPR", 3, 90101);
    if (ddl.Info.empty()) exec(ddl.Statement);
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (50, 4, 'S1', 'Склад у реки', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, F_SKLAD) VALUES (1, 3, 'A', 'Первая', 0, 50)");
    TfrmCommonSprList* w = ShowCommonSprList(3);
    ASSERT_NE(w, nullptr);
    // The column goes by the bare field name, without the COMMONSPR_ prefix that the kind's other
    // columns have in this window.
    GridColumn* c = w->grd->ColumnByField("F_SKLAD");
    ASSERT_NE(c, nullptr) << w->qSpr.SqlText();
    ASSERT_TRUE(w->qSpr.locate("COMMONSPR_ID", qx::db::Value(1)));
    // The record stores the id 50; what is displayed is the name of that record in kind 4.
    EXPECT_EQ(Trim(w->qSpr.fieldByName("F_SKLAD").displayText()), "Склад у реки");
    w->close();
}

TEST_F(SprKartTest, AFixedKindWhoseSavedStateNoLongerFitsOpensAfterTheUserClearsIt) {
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (1, 3, 'A', 'Альфа', 0)");
    // A filter saved over a field the kind no longer has.
    SaveCommonSprFilter(dir.path().string(), 3, {{{"GONE_FIELD", "=", "x"}}, "Нет поля", true});
    boxes.clear();
    TfrmCommonSprList* w = ShowCommonSprList(3);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Очистить настройки?"), std::string::npos);
    // The window opens with the filter off and the saved file gone, and the record shows again;
    // otherwise the same question would come back at each opening.
    EXPECT_FALSE(w->Filter.On());
    EXPECT_EQ(w->qSpr.recordCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(CommonSprFilterFileName(dir.path().string(), 3)));
    w->close();
}

TEST_F(SprKartTest, TheCardKeepsItsPlacePerKindForTheLoggedInUser) {
    struct LayoutUser : TLayoutUser {
        std::string Dir;
        int LayoutUserId() const override { return 1; }
        std::string LayoutProfilePath() const override { return Dir; }
    } logged;
    logged.Dir = dir.path().string();
    // The global points at a local object, so it is set back to null before the test returns.
    FormLayoutDefaultUser = &logged;
    auto* kart = app().createForm<TfrmSprKart>("");
    EXPECT_EQ(helpContext(*kart), 29);
    // One card is reused for both kinds, as in the program: only the kind changes before
    // BeforeFormShow, which has to give it the place belonging to that kind.
    auto open = [&](int Kind) {
        kart->IdTypeSpr = Kind;
        kart->RecordId = 0;
        kart->ReadId = 0;
        kart->BeforeFormShow();
        return std::vector<int>{kart->left(), kart->top(), kart->width(), kart->height()};
    };
    open(3);
    kart->setBounds(20, 30, 500, 400);
    // Kind 4 has no place of its own yet and must not inherit the one just set for kind 3.
    EXPECT_NE(open(4), (std::vector<int>{20, 30, 500, 400}));
    kart->setBounds(40, 50, 600, 300);
    EXPECT_EQ(open(3), (std::vector<int>{20, 30, 500, 400}));
    EXPECT_EQ(open(4), (std::vector<int>{40, 50, 600, 300}));
    kart->free();
    FormLayoutDefaultUser = nullptr;
}

TEST_F(SprKartTest, TheCardIsAsHighAsItsFieldsNeedWithinTheScreen) {
    const ScreenInfo was = app().screen();
    // On a screen 1080 high the two fields of kind 3 fit, and the card stays below 1030. On one
    // 200 high they do not, and the height is capped at exactly 150.
    for (const auto& [screenHeight, fits] : {std::pair{1080, true}, {200, false}}) {
        app().setScreen({1920, screenHeight, 96});
        auto* k = app().createForm<TfrmSprKart>("");
        k->IdTypeSpr = 3;
        k->BeforeFormShow();
        if (fits) {
            EXPECT_LT(k->height(), screenHeight - 50);
            EXPECT_GT(k->height(), 72);
        } else {
            EXPECT_EQ(k->height(), screenHeight - 50);
        }
        k->free();
    }
    // The screen belongs to the application and not to the form, so the former one is put back for
    // the tests that follow.
    app().setScreen(was);
}

} // namespace
