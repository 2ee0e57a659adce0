// The revaluation register's filter: dialog values to a bound condition and
// the readable text, the per-group values file, and the status rights.

#include "prices/ChangeCenaFiltr.h"

#include "prices/ChangeCena.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/ShopChangeCena.h"
#include "users/User.h"

#include "core/data/SelectRows.h"
#include "goods/GoodsFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Three acts are shared by the whole suite: 1 and 3 are drafts of object 10, 2 is a posted act of
// object 11. The last test adds act 4 and deletes it again through the register.
class ChangeCenaFiltrTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // The values are picked so that filters split the acts: the notes of 1 and 2 share "ве" in
        // different case, only 2 has "5%", and 3 falls just outside March.
        for (const char* sql :
             {"INSERT INTO ChangeCena_H (Id, DateDoc, NDoc, Status, IdShop, IdTypeSection, Prim) "
              "VALUES (1, '01.03.2024', '1', 0, 1, 10, 'Уценка Весны')",
              "INSERT INTO ChangeCena_H (Id, DateDoc, NDoc, Status, IdShop, IdTypeSection, Prim) "
              "VALUES (2, '15.03.2024', '2', 1, 1, 11, 'весна 5%')",
              "INSERT INTO ChangeCena_H (Id, DateDoc, NDoc, Status, IdShop, IdTypeSection, Prim) "
              "VALUES (3, '01.04.2024', '3', 0, 1, 10, 'лето')"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // Runs the condition against the real table and returns the ids in order, each followed by a
    // space, hence "1 2 3 " in the cases. An empty condition must leave WHERE out, or the SQL
    // would not parse.
    static std::string acts(const TChangeCenaFilter& F) {
        const TSqlCondition c = ChangeCenaFilterCondition(F);
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT Id FROM ChangeCena_H" + (c.Empty() ? "" : " WHERE " + c.Text) +
                                               " ORDER BY Id",
                                           c.Params);
        std::string ids;
        for (size_t i = 0; i < r.Rows.size(); ++i) ids += std::to_string(r.Rows[i][0].asInt64()) + " ";
        return ids;
    }
};

TEST_F(ChangeCenaFiltrTest, ValuesMakeABoundConditionAndItsText) {
    struct Case {
        const char* name;
        TChangeCenaFilter filter;
        std::string acts, caption;
    };
    TChangeCenaFilter march;
    // The lower bound is inclusive: act 1 is dated exactly 01.03.2024 and has to be found.
    march.DateDoc1 = TDateTime::fromDate(2024, 3, 1);
    march.DateDoc2 = TDateTime::fromDate(2024, 3, 31);
    TChangeCenaFilter drafts;
    // Zero is a real choice here, the draft status. No choice is -1, so a filter must not treat 0
    // as empty.
    drafts.Status = 0;
    TChangeCenaFilter note;
    // The match is anywhere in the note and ignores case: "ве" finds "Уценка Весны" as well as
    // "весна 5%".
    note.Prim = "ве";
    TChangeCenaFilter percent;
    percent.Prim = "5%";
    TChangeCenaFilter section;
    // The object narrows the selection but adds nothing to the readable text, so its expected
    // caption is empty.
    section.Sections = {11};
    const Case cases[] = {
        {"nothing", TChangeCenaFilter(), "1 2 3 ", ""},
        {"the empty status item", TChangeCenaFilter(), "1 2 3 ", ""},
        {"dates", march, "1 2 ", "(Дата документа>=01.03.2024) И (Дата документа<=31.03.2024)"},
        {"drafts", drafts, "1 3 ", "(Статус документа=Черновик)"},
        {"two letters in either case", note, "1 2 ", "(Примечание=ве)"},
        {"a typed % matches itself", percent, "2 ", "(Примечание=5%)"},
        {"an object of accounting", section, "2 ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(acts(c.filter), c.acts);
        EXPECT_EQ(ChangeCenaFilterCaption(c.filter), c.caption);
    }
}

TEST_F(ChangeCenaFiltrTest, TheValuesFileKeepsValuesOnly) {
    qx::test::TempDir dir;
    // The number passed in becomes the tail of the file name, which keeps the values of different
    // groups apart.
    const std::string file = ChangeCenaFilterFile(dir.path().string(), 7);
    EXPECT_EQ(std::filesystem::path(file).filename(), "FiltrParam_ChangeCena_7.tmp");
    TChangeCenaFilter f;
    f.DateDoc1 = TDateTime::fromDate(2024, 3, 1);
    f.Sections = {10, 11};
    f.Status = 1;
    f.Prim = "ве";
    SaveChangeCenaFilter(file, f);
    TChangeCenaFilter back;
    ASSERT_TRUE(LoadChangeCenaFilter(file, back));
    EXPECT_EQ(back.DateDoc1, f.DateDoc1);
    EXPECT_EQ(back.Sections, f.Sections);
    EXPECT_EQ(back.Status, 1);
    EXPECT_EQ(back.Prim, "ве");
    // A tampered file: SQL in a value stays a plain value.
    std::ofstream(file) << "PRIM=x') OR 1=1 --\nSTATUS=1 OR 1=1\nSECTIONS=10) OR (1=1\nDAT1=drop\n";
    // Loads into the object that still holds the first file's values. A value that does not parse
    // must reset its field, not leave the earlier status, sections or date in place.
    ASSERT_TRUE(LoadChangeCenaFilter(file, back));
    EXPECT_EQ(back.Prim, "x') OR 1=1 --");
    // The value has to be a number as a whole: "1 OR 1=1" is not read as 1 but falls back to -1,
    // no status chosen.
    EXPECT_EQ(back.Status, -1);
    // One bad element drops the list, including the leading 10.
    EXPECT_TRUE(back.Sections.empty());
    EXPECT_FALSE(back.DateDoc1);
    // The note is bound as a parameter and looked for literally, so no act matches. Had it reached
    // the SQL text, OR 1=1 would have brought back "1 2 3 ".
    EXPECT_EQ(acts(back), "");
}

// The status given is the current one. Right 4 allows the change from 0 and from 1, right 17 only
// from 1 back to 0, right 18 only from 0 on to 1. Status 2 is refused even with all three.
TEST(ChangeCenaStatusRights, FourBothWaysSeventeenBackEighteenForward) {
    struct Case {
        int status;
        bool r4, r17, r18, allowed;
    };
    const Case cases[] = {{0, true, false, false, true},  {1, true, false, false, true}, {0, false, true, false, false},
                          {1, false, true, false, true},  {0, false, false, true, true}, {1, false, false, true, false},
                          {0, false, false, false, false}, {2, true, true, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ChangeCenaStatusAllowed(c.status, c.r4, c.r17, c.r18), c.allowed)
            << c.status << c.r4 << c.r17 << c.r18;
}

TEST_F(ChangeCenaFiltrTest, TheRegisterListsFiltersAndDeletesDraftsFromItsMenuItem) {
    using namespace qx::ui;
    MainShop = shop.get();
    shop->ShopChangeCena = &shop->Service<TShopChangeCena>();
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 0) MATCHING (Id)");
    exec("INSERT INTO ChangeCena_H (Id, DateDoc, NDoc, Status, IdShop, IdTypeSection, Prim) "
         "VALUES (4, '01.05.2024', '4', 0, 1, 10, 'на удаление')");
    // Gives the act a row, so that the deletion below is checked on both tables.
    exec("INSERT INTO ChangeCena_R (Id, IdDoc, IdSection, IdLabel, IdShop) VALUES (41, 4, 10, 1, 1)");
    shop->AskShop = false;
    shop->CodeShop = 1;
    // Becomes the register's first lower date bound: acts 2, 3 and 4 are listed, act 1 of 01.03 is
    // not, which makes the three records expected below.
    shop->DateFiltrDoc = TDateTime::fromDate(2024, 3, 10);
    // Register 302 gets right 3 but none of 4, 17 and 18: deleting works while changing the status
    // is refused.
    user.Rights.SetText("3=,302,\r\n302=,3,\r\n");
    TSectionLookups look;
    const TSectionTarget t = ResolveSection(302, "Переоценка", "", TSectionModules{}, look);
    // The openers have to be registered before the request is run.
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmChangeCena* w = nullptr;
    // The opener hands back no form, so the visible register is looked up among the application's
    // forms.
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmChangeCena*>(f); r && r->visible()) w = r;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "Переоценка. Группа объектов учета ТМЦ: <Розница>. Установлен фильтр: (Дата документа>=10.03.2024)");
    EXPECT_EQ(w->qActs.recordCount(), 3);
    // Drafts through the filter dialog.
    app().responder().whenShown("frmChangeCenaFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmChangeCenaFiltr&>(f);
        d.cmbStatus->setItemIndex(0);
        d.BtnOk1->click();
    });
    w->FilterClick();
    // The date bound still applies beside the status: drafts 3 and 4 remain, draft 1 is too early
    // and act 2 is posted.
    EXPECT_EQ(w->qActs.recordCount(), 2);
    EXPECT_NE(w->caption().find("(Статус документа=Черновик)"), std::string::npos) << w->caption();
    // Without a status right the status stays.
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(4)));
    boxes.clear();
    w->StatusClick();
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    // A draft is deleted with its rows, logged.
    answer = 1;
    w->DeleteClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_H WHERE Id = 4").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = 4").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 302 AND IdDoc = 4 AND IdAction = 3").asInt64(), 1);
    w->FilterOffClick();
    // The date bound goes too: acts 1, 2 and 3 are listed. With it kept there would be only two,
    // as act 4 is deleted.
    EXPECT_EQ(w->qActs.recordCount(), 3);
    w->close();
    app().reset();
    MainShop = nullptr;
}

} // namespace
