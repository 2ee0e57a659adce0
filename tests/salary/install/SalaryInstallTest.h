#pragma once

// The salary installer's references as installed: a fixture that runs chosen
// keys through the installer and opens the installed cards with the rights
// of their menu items.

#include "salary/install/SalarySprCreating.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopRightsTree.h"
#include "ui/grids/csPanelCode.h"
#include "ui/base/EditCtrl.h"
#include "users/UserAdmin.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::ui;

namespace salary_install_test {

class SalaryInstallTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        memoPresenter = SetInfoMemoPresenter([](const std::vector<std::string>&, const std::string&) {});
        rebuild = SetRightsTreeRebuild([this] { ReTreeTask(*shop); });
        shop->LoadSettingsAndModules();
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable"}) exec(std::string("DELETE FROM ") + t);
        settings.FreeCache();
        user.Rights.SetText("3=,394,\r\n");
        settings.IdSettingGroup = 0;
    }
    void TearDown() override {
        SetRightsTreeRebuild(rebuild);
        SetInfoMemoPresenter(memoPresenter);
        MainShop = nullptr;
        app().reset();
        TradeCoreFixture::TearDown();
    }

    const TReferenceSet& set() { return *FindReferenceSet("SALARYSPR"); }
    // The keys given, in this order, with the marks given.
    std::vector<std::string> run(const std::vector<std::string>& Keys, bool Insert = true, bool Edit = true,
                                 std::function<void(int)> OnPass = {}) {
        TReferenceSetRun r(*shop, set());
        for (const std::string& k : Keys) r.Rows.push_back({k, ReferenceSetCatalogue(set()).FindKey(k)->Title, Insert, Edit});
        r.OnPassDone = std::move(OnPass);
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << (r.Errors().empty() ? "" : r.Errors()[0]);
        return r.Result();
    }
    static int definition(const char* Table) {
        const qx::db::Value v = value("SELECT Id FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", std::string(Table)}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    static std::string field(const char* Table, const char* Field, const char* Column) {
        const qx::db::Value v =
            value(std::string("SELECT ") + Column + " FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                  {{"I", definition(Table)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : v.asString();
    }
    static std::string activation(const char* Table) {
        const qx::db::Value v = value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = :I", {{"I", definition(Table)}});
        return v.isNull() ? std::string() : v.asString();
    }
    // The stored setting's value by name, in any section ("<none>" when absent).
    static std::string setting(const char* Name) {
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT VarValue FROM CommonSetting WHERE VarName = :N",
                                           {{"N", qx::db::Value(UpperCaseRus(Name))}});
        if (r.Empty()) return "<none>";
        return r.Rows[0][0].isNull() ? std::string() : r.Rows[0][0].asString();
    }
    void setSetting(const char* Section, const char* Name, const char* Value) {
        std::string old;
        settings.ReadString(Section, Name, old, "", Name);
        settings.WriteValue(Section, Name, Value, "");
    }
    // The rights of a table's list (its menu item under the section's node,
    // or its own task when it has no item).
    void grantList(const char* Table) {
        int code = int(value("SELECT Id FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000 AND Parent = 4",
                             {{"I", definition(Table)}})
                           .asInt64());
        if (code <= 0) code = GetAnyTableTask(Table);
        ASSERT_GT(code, 0) << Table;
        user.Rights.SetText(std::to_string(code) + "=,1,2,3,4,\r\n365=," + std::to_string(code) + ",\r\n3=,394," +
                            (scriptEditor ? "375," : "") + "\r\n");
    }
    // The card of a record of an installed table (0: a new one), with Act
    // run while it is shown; whether it was shown.
    bool card(const char* Table, int Id, const std::function<void(TfrmAnyTableSprKart&)>& Act) {
        grantList(Table);
        bool shown = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
            shown = true;
            Act(dynamic_cast<TfrmAnyTableSprKart&>(F));
        });
        if (Id > 0) {
            EditAnyTableRecord(Table, definition(Table), Id, 0, false);
        } else {
            int id = 0;
            InsertAnyTableRecord(Table, definition(Table), id);
        }
        // A card its activation refused leaves its steps unused.
        if (!shown) app().responder().clear();
        return shown;
    }
    void newRecord(const char* Table, const std::function<void(TfrmAnyTableSprKart&)>& Act) {
        EXPECT_TRUE(card(Table, 0, Act)) << Table;
    }
    template <class T = Control>
    static T* control(TfrmAnyTableSprKart& K, const std::string& Name) {
        auto* c = dynamic_cast<T*>(K.sbFields->findComponent(Name));
        EXPECT_NE(c, nullptr) << Name;
        return c;
    }
    // The report functions the cards' scripts call, as at the program's start.
    static void startReports() {
        qx::modules::StartContext context;
        for (const auto& step : qx::modules::FindModule("reports")->StartSteps)
            if (step.Caption == "Инициализация компонентов: Отчеты") step.Run(context);
    }

    InfoMemoPresenter memoPresenter;
    RightsTreeRebuild rebuild;
    // The user may also edit the stored scripts.
    bool scriptEditor = false;
};

// The employees, their cards and relatives are other groups' references: a
// bare definition of such a table (one of the program's) stands in.
inline void standIn(TGenId& Gen, const char* Table, const char* Caption, const char* Field, const char* FieldCaption) {
    TShopAnyTableSprInfo d(MainConnectionName, &Gen);
    d.Clear();
    d.Name = Caption;
    d.SetTableName(Table);
    d.SetFieldName(Field);
    const int id = d.WriteTable();
    d.Clear();
    d.SetTableName("AnyTable");
    d.SetIdTypeSpr(id);
    d.Nomer = 1;
    d.SetFieldName(Field);
    d.FieldType = 0;
    d.FieldLength = "50";
    d.FieldNote = FieldCaption;
    ASSERT_TRUE(d.WriteField());
}

} // namespace salary_install_test
