/*
 * Prepares a database for the installer's tests, builds the runs they start and reads back what
 * was written. A test gets a run from printers or keys, with the marks set row by row, and runs it
 * itself or through install; the static readers then query the definition tables directly.
 * Messages of a run reach memos through a presenter hooked in before each test, and the rights
 * tree is rebuilt through a second hook. Both hooks and the MainShop pointer are global, so they
 * have to be put back before the fixture goes.
 */
#pragma once

// The module installer's tests: a fresh enterprise database with the
// restaurant's settings groups cleared, the report collected, the rights
// tree rebuilt for real, and a run of chosen keys.

#include "install/RestaurantSprCreating.h"

#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSetChecks.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprCreate.h"
#include "shell/ProcessRunner.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopRightsTree.h"
#include "users/UserAdmin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>


namespace restaurant_set_tests {

using namespace qx::ui;


class RestaurantSetTest : public TradeCoreFixture {
protected:
    // The base comes first because it makes the shop that MainShop and the hooks rely on.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        // The presenter holds this fixture, so the former one is kept for TearDown. The caption
        // goes in ahead of the lines, which makes memos[0] the caption of the first message.
        memoPresenter = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            memos.insert(memos.end(), Lines.begin(), Lines.end());
        });
        rebuild = SetRightsTreeRebuild([this] { ReTreeTask(*shop); });
        RegisterProcessOpeners();
        // Fields go before the definitions they point to.
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable"}) exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM CommonSetting WHERE IdSettingGroup IN (10, 11)");
        exec("DELETE FROM SettingGroup WHERE Id IN (10, 11)");
        // The rows were removed by SQL behind the settings' back, so cached values have to be
        // dropped as well.
        settings.FreeCache();
        user.Rights.SetText("3=,394,\r\n");
        settings.IdSettingGroup = 0;
    }
    // The hooks capture this fixture and MainShop is a bare pointer to its shop, so they are put
    // back and cleared before the base takes the shop away.
    void TearDown() override {
        SetRightsTreeRebuild(rebuild);
        SetInfoMemoPresenter(memoPresenter);
        MainShop = nullptr;
        app().reset();
        TradeCoreFixture::TearDown();
    }

    const TReferenceSet& set() { return *FindReferenceSet(kRestaurantProcess); }
    // Gives null when the shop is not offered an item of that name, so callers assert on it before
    // use.
    const TReferenceSetInstaller* item(const char* Name) {
        for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
            if (i->ItemName == Name) return i;
        return nullptr;
    }
    // The receipt printers' keys (or none) with both marks.
    TReferenceSetRun printers(bool Marked = true) {
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        for (TReferenceSetRow& row : r.Rows) {
            const bool printer = std::find(std::begin(kReceiptPrinterKeys), std::end(kReceiptPrinterKeys), row.Key) !=
                                 std::end(kReceiptPrinterKeys);
            row.IsInsert = row.IsEdit = Marked && printer;
        }
        return r;
    }
    // The keys given (upper-cased) with the marks; every other row unmarked.
    TReferenceSetRun keys(std::initializer_list<const char*> Keys, bool Insert = true, bool Edit = true) {
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        for (TReferenceSetRow& row : r.Rows) {
            const bool wanted = std::any_of(Keys.begin(), Keys.end(), [&](const char* k) { return row.Key == k; });
            row.IsInsert = wanted && Insert;
            row.IsEdit = wanted && Edit;
        }
        return r;
    }
    // A run of the keys that must end without errors.
    void install(std::initializer_list<const char*> Keys, bool Insert = true, bool Edit = true, bool Check = false) {
        TReferenceSetRun r = keys(Keys, Insert, Edit);
        r.Check = Check;
        r.Run();
        EXPECT_TRUE(r.Errors().empty()) << reference_set_checks::joined(r.Errors());
    }
    // Only updates, so the setting must already exist, which is why tests run the installer once
    // before calling it. The name is matched in upper case, and the cache is freed so the next
    // read sees the new value.
    void setSetting(const char* Key, const std::string& Value) {
        exec("UPDATE CommonSetting SET VarValue = :V WHERE VarName = :K", {{"V", Value}, {"K", UpperCaseRus(Key)}});
        settings.FreeCache();
    }
    // The register, list and card rights of a user-defined table for the user.
    void grantTable(const char* Table) {
        const int code = int(value("SELECT Id FROM TreeTask WHERE Id1 = :I AND Id > 36500 AND Id < 37000",
                                   {{"I", definition(Table)}})
                                 .asInt64());
        ASSERT_GT(code, 0) << Table;
        // Right 365 opens the table's register.
        user.Rights.SetText(std::to_string(code) + "=,1,2,3,4,\r\n3=,394,\r\n365=," + std::to_string(code) + ",\r\n");
    }
    // Gives 0 when the table has no definition and the lowest Id when it has several.
    static int definition(const char* Table) {
        const qx::db::Value v =
            value("SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE TableName = :T ORDER BY Id", {{"T", std::string(Table)}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    static std::string field(const char* Table, const char* Field, const char* Column = "FieldSpr") {
        const qx::db::Value v = value(std::string("SELECT ") + Column + " FROM DefineSprFields WHERE IdTypeSpr = :I AND FieldName = :F",
                                      {{"I", definition(Table)}, {"F", std::string(Field)}});
        return v.isNull() ? std::string() : v.asString();
    }
    static int64_t count(const std::string& Sql, const TSqlParamValues& Params = {}) {
        const qx::db::Value v = value(Sql, Params);
        return v.isNull() ? 0 : v.asInt64();
    }
    // Six counts in one row of text, compared before and after a rerun. An added or dropped object
    // shows, but a changed one does not.
    static std::string schemaObjects() {
        return reference_set_checks::rowsText(
            "SELECT (SELECT COUNT(*) FROM rdb$relations), (SELECT COUNT(*) FROM rdb$relation_fields), "
            "(SELECT COUNT(*) FROM rdb$indices), (SELECT COUNT(*) FROM rdb$generators), "
            "(SELECT COUNT(*) FROM rdb$exceptions), (SELECT COUNT(*) FROM rdb$procedures) FROM rdb$database");
    }

    // These two hold the handlers that were in place before the test.
    InfoMemoPresenter memoPresenter;
    RightsTreeRebuild rebuild;
    // Grows over the whole test, so a test that checks for silence clears it first.
    std::vector<std::string> memos;
};


} // namespace restaurant_set_tests
