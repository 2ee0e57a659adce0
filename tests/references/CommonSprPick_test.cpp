/*
 * Drives the list form of common references as its openers and users do: it sets the reference,
 * search, filter and order, then looks at the statement, the records found and the text shown.
 * Forms run through Execute are answered by the application's responder, whose reply is set up
 * beforehand. SetIdTypeSpr loads a reference into the form, and BuildQuery makes the statement
 * again from the form's current state. The shop and the card hook are global, so they are cleared
 * after a test.
 */
#include "references/CommonSprPick.h"

#include "ReferencesFixture.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "references/AnyTablePick.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

class CommonSprPickTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        // UsersGridSetting is emptied as well, so the layouts found later are those saved by the
        // test itself.
        for (const char* t : {"CommonSpr", "DefineSpr", "TreeTask", "UsersGridSetting"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM DefineSprFields WHERE TableName = 'COMMONSPR'");
        exec("INSERT INTO DefineSpr (Id, Name, NStartSearch, NLocalSearch) VALUES (3, 'Контрагенты', 0, 0)");
        exec("INSERT INTO DefineSpr (Id, Name) VALUES (4, 'Статьи затрат')");
        // This id is the key under which the rights of reference 3 are given in the test of locked
        // buttons.
        exec("INSERT INTO TreeTask (Id, Id1, Name) VALUES (35103, 3, 'Контрагенты')");
        // The counter serves as both id and Nomer, which puts Code before Name in the columns of
        // each kind.
        int n = 90000;
        for (int kind : {3, 4})
            for (const char* f : {"Code", "Name"})
                exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
                     "ShowInReestr, WidthInReestr, Nomer, Status, IsVirtual) "
                     "VALUES (:Id, 'COMMONSPR', :K, :F, :F, 0, '50', 1, 100, :Id, 0, 0)",
                     {{"Id", n++}, {"K", kind}, {"F", f}});
        // The names carry what a search can trip over: double quotes, an apostrophe, a per cent
        // sign and a lower-case first letter. Record 3 is closed, and record 4 belongs to the
        // other reference, so no search in reference 3 may find it.
        const char* rows[][4] = {{"1", "001", "ООО \"Ромашка\"", "0"},
                                 {"2", "002", "Д'Артаньян и 100% сервис", "0"},
                                 {"3", "003", "ромашка-закрытая", "-1"},
                                 {"4", "004", "Другой справочник", "0"}};
        for (auto& r : rows)
            exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, :T, :C, :N, :S)",
                 {{"Id", std::stoi(r[0])}, {"T", r[0][0] == '4' ? 4 : 3}, {"C", r[1]}, {"N", r[2]}, {"S", std::stoi(r[3])}});
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        MainShop = &shop;
    }
    void TearDown() override {
        app().reset();
        // The hook may hold a lambda that refers to a local of the finished test, so it must not
        // outlive it.
        CommonSprCardHook() = nullptr;
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    // Returns the names in the order of the query, opening it if it is not open yet. Some tests
    // call it just to get the query opened.
    static std::vector<std::string> names(TShopCommonSprForm& l) {
        TcsQuery* q = l.ListQuery();
        if (!q->active()) q->open();
        std::vector<std::string> out;
        for (q->first(); !q->eof(); q->next()) out.push_back(Trim(q->fieldByName("Name").asString()));
        return out;
    }

    TGenId gen;
    TShop shop;
    TUser user;
};

TEST_F(CommonSprPickTest, TheStatementFollowsTheListStateAndOpensOnTheDatabase) {
    struct Case {
        const char* name;
        bool closed;
        const char* search;
        const char* filter;
        const char* order;
        std::vector<std::string> parts;
        std::vector<std::string> found;
    };
    // A plain search is tied to the start of the name and ignores case: "ром" finds
    // "ромашка-закрытая" but not ООО "Ромашка", which needs "*ромаш". The closed record appears in
    // the cases that ask for closed records.
    const Case cases[] = {
        {"plain", false, "", "", "",
         {"SELECT Spr_CommonSpr.Id, Spr_CommonSpr.Code, Spr_CommonSpr.Name, Spr_CommonSpr.Id AS CommonSpr_Id, \n",
          ", Spr_CommonSpr.NAME AS CommonSpr_NAME\n", "FROM CommonSpr Spr_CommonSpr\n",
          "WHERE Spr_CommonSpr.Id_Type= :IdTypeSpr\n AND Spr_CommonSpr.Status >= 0\n"},
         {"Д'Артаньян и 100% сервис", "ООО \"Ромашка\""}},
        {"closed records shown", true, "", "", "", {}, {"Д'Артаньян и 100% сервис", "ООО \"Ромашка\"", "ромашка-закрытая"}},
        {"lower-case search", true, "ром", "", "", {" AND  (Upper(Spr_CommonSpr.NAME) like"}, {"ромашка-закрытая"}},
        {"fragment search", true, "*ромаш", "", "", {}, {"ООО \"Ромашка\"", "ромашка-закрытая"}},
        {"a quote and a per cent sign", false, "д'артаньян и 100%", "", "", {}, {"Д'Артаньян и 100% сервис"}},
        {"extra filter", true, "", "Spr_CommonSpr.Code <> '001'", "", {" AND (Spr_CommonSpr.Code <> '001')\n"},
         {"Д'Артаньян и 100% сервис", "ромашка-закрытая"}},
        {"opener's order", false, "", "", "CommonSpr_CODE DESC", {"ORDER BY Spr_CommonSpr.CODE DESC\n"},
         {"Д'Артаньян и 100% сервис", "ООО \"Ромашка\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShopCommonSprForm list;
        list.ShowClosedRecord = c.closed;
        list.UserDefaultOrder = c.order;
        list.SetAddFilterText(c.filter);
        list.SetIdTypeSpr(3);
        list.Search->setText(c.search);
        // A changed search text does not rebuild the statement by itself, so this call has to come
        // after it.
        list.BuildQuery();
        const std::string sql = list.ListQuery()->SqlText();
        for (const std::string& p : c.parts) EXPECT_NE(sql.find(p), std::string::npos) << p << "\n" << sql;
        // The typed apostrophe must reach the database as a parameter. Pasted into the text in
        // upper case it would be found here, even if it had been doubled.
        EXPECT_EQ(sql.find("Д'"), std::string::npos);
        std::vector<std::string> found = names(list);
        // Without an order given by the opener, just the set of names matters, so both sides are
        // sorted. With one, the sequence itself is compared: code 002 before 001.
        if (!*c.order) std::sort(found.begin(), found.end());
        std::vector<std::string> expected = c.found;
        if (!*c.order) std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << sql;
    }
}

// A time field of the reference shows the time of day alone.
TEST_F(CommonSprPickTest, ATimeFieldShowsTheTimeOfDay) {
    // The field needs both a real column and a definition row; both are removed at the end, since
    // the database serves other tests too.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE CommonSpr ADD KX_OPENS TIMESTAMP"));
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, ShowInReestr, "
         "WidthInReestr, Nomer, Status, IsVirtual) VALUES (90100, 'COMMONSPR', 3, 'KX_OPENS', 'Открыт с', 24, 1, 60, "
         "3, 0, 0)");
    exec("UPDATE CommonSpr SET KX_OPENS = '01.02.2024 09:30:00' WHERE Id = 1");
    TShopCommonSprForm list;
    list.SetIdTypeSpr(3);
    // Called to open the query; the names themselves are not needed.
    names(list);
    ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(1)));
    // Columns of the reference come out of the query with "CommonSpr_" in front of the field name.
    qx::db::Field* f = list.ListQuery()->findField("CommonSpr_KX_OPENS");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->displayText(), "09:30:00");
    // A date-and-time field keeps its date.
    exec("UPDATE DefineSprFields SET FieldType = 19 WHERE Id = 90100");
    // A new form is used so that the changed field type is read afresh. The stored value is the
    // same, and only the type decides whether the date is shown: 24 gives the time alone, 19 keeps
    // the date.
    TShopCommonSprForm dated;
    dated.SetIdTypeSpr(3);
    names(dated);
    ASSERT_TRUE(dated.ListQuery()->locate("Id", qx::db::Value(1)));
    EXPECT_NE(dated.ListQuery()->findField("CommonSpr_KX_OPENS")->displayText().find("2024"), std::string::npos);
    exec("DELETE FROM DefineSprFields WHERE Id = 90100");
    ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE CommonSpr DROP KX_OPENS"));
}

TEST_F(CommonSprPickTest, TheSameReferenceDoesNothingAndEachKeepsItsOwnLayout) {
    TShopCommonSprForm list;
    list.SetIdTypeSpr(3);
    EXPECT_EQ(list.Grid->GridOwnerName, "ComSprForm_ID_TYPE_3");
    EXPECT_EQ(list.Form->caption(), "Контрагенты");
    const std::string before = list.ListQuery()->SqlText();
    list.Search->setText("ром");
    list.SetAddFilterText("1=1");
    // Setting the reference already shown returns without a rebuild, so neither the search text
    // nor the filter set just before gets into the statement.
    list.SetIdTypeSpr(3);
    EXPECT_EQ(list.ListQuery()->SqlText(), before);

    // Each reference stores the user's layout under its own name.
    for (int kind : {3, 4}) {
        TShopCommonSprForm l;
        l.SetIdTypeSpr(kind);
        // The reply has to be set up before Execute, which shows the form and waits for its
        // result.
        app().responder().whenShown("*").result(mr::Cancel);
        l.Execute();
    }
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT FormName, GridName FROM UsersGridSetting WHERE IdUser = 1");
    std::string names;
    for (size_t i = 0; i < r.Rows.size(); ++i) names += r.Field(i, "FormName").asString() + "|" + r.Field(i, "GridName").asString() + ";";
    // Compared in upper case, so the check does not depend on the letter case in which the names
    // are stored.
    EXPECT_NE(UpperCaseRus(names).find("COMSPRFORM_ID_TYPE_3"), std::string::npos) << names;
    EXPECT_NE(UpperCaseRus(names).find("COMSPRFORM_ID_TYPE_4"), std::string::npos) << names;
}

TEST_F(CommonSprPickTest, ALockedButtonWarnsAndOpensNothing) {
    int cardCalls = 0;
    // Takes the place of the card. It counts the calls and returns 0 without opening anything.
    CommonSprCardHook() = [&](int, int, int) {
        ++cardCalls;
        return 0;
    };
    struct Case {
        const char* rights;
        bool editLocked, deleteLocked;
    };
    // With no rights both buttons are locked. Right 1 on 35103 frees editing but not deleting, so
    // the cases expect two warnings and no card, then one warning and one card.
    for (const Case& c : {Case{"", true, true}, Case{"35103=,1,\r\n", false, true}}) {
        SCOPED_TRACE(c.rights);
        user.Rights.SetText(c.rights);
        boxes.clear();
        cardCalls = 0;
        TShopCommonSprForm list;
        list.SetIdTypeSpr(3);
        // The action runs while Execute is showing the form, which is when the buttons can be
        // pressed; the result then closes it.
        app().responder().whenShown("*").action([&](Form&) {
            // Locked buttons stay visible.
            EXPECT_TRUE(list.Navigator->Buttons(nbEdit1)->visible());
            EXPECT_TRUE(list.Navigator->Buttons(nbDelete1)->visible());
            list.Navigator->BtnClick(nbEdit1);
            list.Navigator->BtnClick(nbDelete1);
        }).result(mr::Cancel);
        list.Execute();
        const int warnings = int(std::count(boxes.begin(), boxes.end(), "Уточните свои права у администратора"));
        EXPECT_EQ(warnings, int(c.editLocked) + int(c.deleteLocked));
        EXPECT_EQ(cardCalls, c.editLocked ? 0 : 1);
        // Neither case may delete, so the four records of both references are still there.
        EXPECT_EQ(count("SELECT COUNT(*) FROM CommonSpr"), 4);
    }
}

} // namespace
