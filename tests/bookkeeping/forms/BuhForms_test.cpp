// The setup of bookkeeping report forms opened from its menu item: a form
// leads to its versions, a version to its setting rows, each list filtered
// by its parent and giving new rows their parents.

#include "bookkeeping/forms/BuhForms.h"

#include "core/data/Module.h"
#include "documents/DocumentsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/SystemAnyTables.h"
#include "shell/SectionDispatcher.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::ui;

namespace {

// Installs the three table definitions the lists are built from and starts each test with those
// tables empty.
class BuhFormsTest : public DocumentsFixture {
protected:
    void SetUp() override {
        // The windows' hooks first: the boxes are the fixture's.
        qx::modules::InstallModuleWindowHooks(true);
        // The card scripts call the program's script functions (GetConst).
        qx::modules::InstallModuleScriptClasses();
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        // The lists cannot be opened without these definitions; an assertion stops the setup at
        // the first one that fails and names its table.
        for (const char* table : {"BUHFORMS", "BUHFORMSVERSION", "BUHFORMSSETTING"})
            ASSERT_TRUE(QuaxelSystemSprInsert(*shop, table)) << table;
        user.Rights.SetText("82=,327,\r\n327=,1,2,3,4,\r\n");
        RegisterModuleSectionOpeners();
        for (const char* sql : {"DELETE FROM BuhFormsSetting", "DELETE FROM BuhFormsVersion", "DELETE FROM BuhForms"})
            exec(sql);
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // The list windows open now, the newest last.
    static std::vector<TfrmAnyTableSprList*> lists() {
        // Hidden windows and forms of other kinds are skipped, so the size shows how deep the
        // chain is: forms at 0, versions at 1, setting rows at 2.
        std::vector<TfrmAnyTableSprList*> out;
        for (Form* f : app().forms())
            if (auto* l = dynamic_cast<TfrmAnyTableSprList*>(f); l && l->visible()) out.push_back(l);
        return out;
    }
    static bool hasParam(const TfrmAnyTableSprList& l, const std::string& p) {
        // The whole entry must match, so "IDFIRM=0" is not satisfied by another id that merely
        // contains a zero.
        return std::find(l.Model.Params.begin(), l.Model.Params.end(), p) != l.Model.Params.end();
    }
};

// Walks the chain from the menu item down to the setting rows and checks at each level the filter,
// the caption and the parameters handed on.
TEST_F(BuhFormsTest, AFormLeadsToItsVersionsAndAVersionToItsSettingRows) {
    const TSectionTarget t = ResolveSection(327, "Настройка форм бухгалтерской отчетности", "itemBuhForms",
                                            TSectionModules{}, TSectionLookups{});
    ASSERT_EQ(t.Opener, "ShowBuhForms");
    ASSERT_TRUE(RunSectionOpener(t.Request));
    ASSERT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(lists().size(), 1u);
    TfrmAnyTableSprList& forms = *lists()[0];
    EXPECT_EQ(forms.Model.BaseCaption, "Настройка форм бухгалтерской отчетности.");
    EXPECT_TRUE(forms.Model.SystemFilterText.empty());
    EXPECT_TRUE(hasParam(forms, "IDFIRM=0"));
    const auto& items = forms.ppp->items().items();
    // An assertion, because items up to index 4 are read next: the added command sits at 2,
    // between separators at 1 and 4.
    ASSERT_GT(items.size(), 4u);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->caption(), "Версии настройки бухгалтерских форм");
    EXPECT_EQ(items[2]->shortCut(), textToShortCut("Ctrl+R"));
    EXPECT_TRUE(items[4]->isSeparator());

    // On an empty list the item opens nothing.
    items[2]->click();
    // Without a current form there is no parent id to filter by, so the count stays at one.
    EXPECT_EQ(lists().size(), 1u);

    exec("INSERT INTO BuhForms (Id, Name, Status) VALUES (1, 'Баланс', 0)");
    // The version's id 7 differs from the form's id 1, so a filter built from the wrong level
    // would show.
    exec("INSERT INTO BuhFormsVersion (Id, IdBuhForm, IdFirm, Name, Status) VALUES (7, 1, 0, 'С 2024 года', 0)");
    // The rows were inserted past the open dataset, which has to be reopened to read them.
    forms.qSpr.close();
    forms.qSpr.open();
    ASSERT_EQ(forms.qSpr.recordCount(), 1);
    items[2]->click();
    ASSERT_EQ(lists().size(), 2u);
    TfrmAnyTableSprList& versions = *lists()[1];
    // The leading space belongs to the text. With an organisation the same condition follows its
    // own, giving "IdFirm=9501 and  IdBuhForm=1" with two spaces.
    EXPECT_EQ(versions.Model.SystemFilterText, " IdBuhForm=1");
    EXPECT_EQ(versions.Model.BaseCaption, "Настройка форм бухгалтерской отчетности. Баланс");
    EXPECT_TRUE(hasParam(versions, "IDFIRM=0"));
    // The form's id is passed on under two names, and both are expected here.
    EXPECT_TRUE(hasParam(versions, "IDBUHFORMS=1"));
    EXPECT_TRUE(hasParam(versions, "IDBUHFORM=1"));
    ASSERT_EQ(versions.qSpr.recordCount(), 1);

    // A new version gets its form's id: the card's opening script reads it
    // from the list's parameters.
    int formOfNew = -1;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* form = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDBUHFORM"));
        ASSERT_TRUE(form);
        formOfNew = form->GetIdValue();
    }).result(mr::Cancel);
    // Cancel closes the card, so no version is stored and version 7 remains the only row for the
    // next step.
    ASSERT_TRUE(versions.btnInsert->enabled());
    versions.btnInsert->click();
    // The variable started at -1, so this also fails when the card was never shown.
    EXPECT_EQ(formOfNew, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.back();

    MenuItem* setting = versions.ppp->items().items()[2];
    EXPECT_EQ(setting->caption(), "Настройка");
    EXPECT_EQ(setting->shortCut(), textToShortCut("Ctrl+N"));
    setting->click();
    ASSERT_EQ(lists().size(), 3u);
    TfrmAnyTableSprList& rows = *lists()[2];
    EXPECT_EQ(rows.Model.SystemFilterText, " IdBuhFormVersion=7");
    // The caption takes the name of the direct parent, the version; the form's name "Баланс" is
    // not carried along.
    EXPECT_EQ(rows.Model.BaseCaption, "Настройка форм бухгалтерской отчетности. С 2024 года");
    // The form's id still travels down to this level, although the filter uses only the version's
    // id.
    for (const char* p : {"IDFIRM=0", "IDBUHFORMS=1", "IDBUHFORMSVERSION=7"}) EXPECT_TRUE(hasParam(rows, p)) << p;
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

// Opened for an organisation, the chain carries its id to each level, in the captions and
// parameters, and narrows the versions to its own.
TEST_F(BuhFormsTest, AnOrganisationsTaskShowsItsNameAndItsVersionsOnly) {
    // Without its full name an organisation is named by its short name.
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9501, 1, 'Ф', 'ООО Фирма', 0)");
    exec("INSERT INTO BuhForms (Id, Name, Status) VALUES (1, 'Баланс', 0)");
    exec("INSERT INTO BuhFormsVersion (Id, IdBuhForm, IdFirm, Name, Status) VALUES (7, 1, 9501, 'Своя', 0)");
    // Belongs to the same form but to another organisation, so filtering by form alone would list
    // two versions instead of one.
    exec("INSERT INTO BuhFormsVersion (Id, IdBuhForm, IdFirm, Name, Status) VALUES (8, 1, 9502, 'Чужая', 0)");
    // The request is filled by hand instead of through ResolveSection, with the organisation's id
    // in Id1.
    TSectionRequest r;
    r.Code = 32701;
    r.Id1 = 9501;
    r.Opener = "ShowBuhForms";
    ASSERT_TRUE(RunSectionOpener(r));
    ASSERT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(lists().size(), 1u);
    TfrmAnyTableSprList& forms = *lists()[0];
    EXPECT_EQ(forms.Model.BaseCaption, "Настройка форм бухгалтерской отчетности. ООО Фирма");
    EXPECT_TRUE(hasParam(forms, "IDFIRM=9501"));
    ASSERT_EQ(forms.qSpr.recordCount(), 1);
    forms.ppp->items().items()[2]->click();
    ASSERT_EQ(lists().size(), 2u);
    TfrmAnyTableSprList& versions = *lists()[1];
    EXPECT_EQ(versions.Model.SystemFilterText, "IdFirm=9501 and  IdBuhForm=1");
    // The organisation's name comes before the form's, and both stay in the one caption.
    EXPECT_EQ(versions.Model.BaseCaption, "Настройка форм бухгалтерской отчетности. ООО Фирма Баланс");
    EXPECT_TRUE(hasParam(versions, "IDFIRM=9501"));
    EXPECT_EQ(versions.qSpr.recordCount(), 1);
    const auto& items = versions.ppp->items().items();
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[4]->isSeparator());
    items[2]->click();
    ASSERT_EQ(lists().size(), 3u);
    EXPECT_EQ(lists()[2]->Model.BaseCaption, "Настройка форм бухгалтерской отчетности. ООО Фирма Своя");
    EXPECT_TRUE(hasParam(*lists()[2], "IDFIRM=9501"));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(BuhFormsTest, AMissingDefinitionIsSaidAndOpensNothing) {
    // Undoes one of the definitions SetUp installed; the other two remain, so the failure is down
    // to BUHFORMS alone.
    exec("DELETE FROM DefineSprInAnyTable WHERE Upper(TableName) = 'BUHFORMS'");
    // Called directly, without the section opener, to see the null result; 0 means no
    // organisation.
    EXPECT_EQ(ShowBuhForms(0, 327), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Не найдено определения справочников - настройки форм бухгалтерской отчетности");
    EXPECT_TRUE(lists().empty());
}

}  // namespace
