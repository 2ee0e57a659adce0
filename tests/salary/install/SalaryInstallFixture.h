#pragma once

// The salary installer's definitions as a test sees them: the set run with
// chosen rows, the stored definition rows, the settings the hooks read, and
// the cards opened with the scripts and report functions of the program's
// start and the workstation's local database.

#include "salary/install/SalarySprCreating.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopRightsTree.h"
#include "users/UserAdmin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>


class SalaryInstallFixture : public TradeCoreFixture {
protected:
    using Control = qx::ui::Control;
    void SetUp() override {
        TradeCoreFixture::SetUp();
        qx::ui::app().reset();
        MainShop = shop.get();
        memos.clear();
        memoPresenter = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string&) {
            std::string text;
            for (const std::string& l : Lines) text += (text.empty() ? "" : "\n") + l;
            memos.push_back(text);
        });
        rebuild = SetRightsTreeRebuild([this] { ReTreeTask(*shop); });
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable"}) exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM CommonSetting WHERE IdSettingGroup IN (SELECT Id FROM SettingGroup WHERE Name = :N)",
             {{"N", std::string(kSalarySectionName)}});
        exec("DELETE FROM SettingGroup WHERE Name = :N", {{"N", std::string(kSalarySectionName)}});
        // The stored scripts come with the installer; a user's older text would stay.
        exec("DELETE FROM ListScripts WHERE Upper(Name) IN ('GETADRESS', 'RUSEXPERIENCE')");
        settings.FreeCache();
        user.Rights.SetText("3=,394,\r\n");
        settings.IdSettingGroup = 0;
        // The cards keep their embedded lists in the workstation's local database.
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    void TearDown() override {
        RegisterLocalDatabase("DBTEMP", nullptr);
        SetRightsTreeRebuild(rebuild);
        SetInfoMemoPresenter(memoPresenter);
        shop->csReport = nullptr;
        MainShop = nullptr;
        qx::ui::app().reset();
        TradeCoreFixture::TearDown();
    }

    const TReferenceSet& set() { return *FindReferenceSet("SALARYSPR"); }
    // The rows given, or every offered one, with both marks.
    std::vector<std::string> run(std::vector<TReferenceSetRow> Rows = {}, bool Check = false) {
        TReferenceSetRun r(*shop, set());
        r.Rows = Rows.empty() ? TReferenceSetRun::DialogRows(r.SprList()) : Rows;
        r.Check = Check;
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << (r.Errors().empty() ? "" : r.Errors()[0]);
        return r.Result();
    }
    static int definition(const std::string& Table, const std::string& Alias = "") {
        const qx::db::Value v =
            Alias.empty() ? value("SELECT MIN(Id) FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", Table}})
                          : value("SELECT MIN(Id) FROM DefineSprInAnyTable WHERE TableName = :T AND AliasName = :A",
                                  {{"T", Table}, {"A", Alias}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    static std::string field(int Definition, const char* Field, const char* Column) {
        const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                                      {{"I", Definition}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : v.asString();
    }
    static std::string tableColumn(int Definition, const char* Column) {
        return value(std::string("SELECT ") + Column + " FROM DefineSprInAnyTable WHERE Id = :I", {{"I", Definition}}).asString();
    }
    void setSetting(const char* Section, const char* Key, const std::string& Value) {
        exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = :S AND VarName = :N",
             {{"V", Value}, {"S", UpperCaseRus(Section)}, {"N", UpperCaseRus(Key)}});
        settings.FreeCache();
        shop->LoadSettingsAndModules();
    }
    // Installs everything with the tables made, and lets the cards run the
    // report functions and stored scripts as at the program's start.
    void installForCards() {
        run({}, true);
        // The divisions, accruals, holiday kinds, notes and dismissal reasons
        // come with keys of their own; until then the cards see plain
        // definitions of those tables.
        bool added = false;
        for (const char* table : {"sl_DivisionList", "sl_InOutList", "sl_HolidayKindList", "sl_PrimList", "sl_DismReasonsList"}) {
            if (definition(UpperCaseRus(table)) > 0) continue;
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
            for (const char* f : {"Code", "Name"}) {
                info.SetFieldName(f);
                info.FieldLength = "20";
                info.FieldNote = f;
                info.WriteField();
            }
            added = true;
        }
        if (added) run({}, true);
        startScripts();
        boxes.clear();
        std::string rights = "3=,394,\r\n";
        for (const char* t : {"SL_STAFFLIST", "SL_EMPLOYEELIST", "SL_EMPLOYEERELATIVE", "SL_DIVISIONLIST", "SL_POSTLIST"})
            rights += std::to_string(GetAnyTableTask(t)) + "=,1,2,3,4,\r\n";
        user.Rights.SetText(rights);
    }
    // The script functions and the report functions the cards and stored
    // scripts call, as at the program's start.
    static void startScripts() {
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        qx::modules::StartContext context;
        for (const char* module : {"reports", "script_library"})
            for (const auto& step : qx::modules::FindModule(module)->StartSteps) step.Run(context);
    }
    static Control* control(TfrmAnyTableSprKart& K, const char* Field) {
        Control* c = K.Controls->FieldControls.ControlOf(Field);
        EXPECT_NE(c, nullptr) << Field;
        return c;
    }
    static void type(TfrmAnyTableSprKart& K, const char* Field, const std::string& Text) {
        if (Control* c = control(K, Field)) {
            c->setText(Text);
            K.Controls->FieldValueChanged(c);
        }
    }
    static void press(TfrmAnyTableSprKart& K, const char* Field) {
        if (auto* b = dynamic_cast<qx::ui::Button*>(control(K, Field))) b->click();
    }
    static void choose(TfrmAnyTableSprKart& K, const char* Field, int Item) {
        auto* c = dynamic_cast<qx::ui::ComboBox*>(control(K, Field));
        ASSERT_NE(c, nullptr) << Field;
        c->setItemIndex(Item);
        K.Controls->FieldValueChanged(c);
    }

    InfoMemoPresenter memoPresenter;
    // The info memos shown (a card's script error among them), each as one text.
    std::vector<std::string> memos;
    RightsTreeRebuild rebuild;
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};
