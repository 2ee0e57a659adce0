/*
 * Prepares and runs the one-off tasks of a new version. A task waits as a key word in
 * SpecialNotes; notes() puts key words in, run() has the shop work through them, and pending()
 * tells which are left. The remaining helpers write and read settings directly in CommonSetting,
 * past the settings object.
 */
#pragma once

// The fixture of the tests of a new version's tasks, shared by the trade
// core's tests and those that need the subsystems installed
// (tests/trade/integration).

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreFixture.h"
#include <gtest/gtest.h>
#include <algorithm>

class NewVersionTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // Table names cannot be bound as parameters, so they are joined into the statement from
        // this fixed list.
        for (const char* t : {"SpecialNotes", "CommonSetting", "Moves", "USERSSHEETSETTING", "ListReports",
                              "CurrencyList", "ResortHeader", "Type_oper", "DefineSprInAnyTable", "DefineSprFields"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        // The services are shared by the tests, and a test may install a lambda that refers to its
        // local variables. They must be reset before the next test could call one.
        TradeCoreServices() = {};
        TradeCoreFixture::TearDown();
    }

    static void notes(std::initializer_list<const char*> keys) {
        for (const char* k : keys) exec("INSERT INTO SpecialNotes (Notes) VALUES (:N)", {{"N", std::string(k)}});
    }
    static std::vector<std::string> pending() {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT Notes FROM SpecialNotes");
        std::vector<std::string> out;
        for (const auto& r : OpenRows(q).Rows) out.push_back(r[0].asString());
        // The query gives no order, so the result is sorted; expected lists must be in
        // alphabetical order.
        std::sort(out.begin(), out.end());
        return out;
    }
    static void setting(const char* section, const char* name, int type, const char* value,
                        const char* note = "Старое") {
        // Section and name are stored exactly as given, and row() searches the same way, so both
        // need the same spelling.
        exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarNote) VALUES "
             "(GEN_ID(COMMONSETTING, 1), :S, :N, :T, :V, :Note)",
             {{"S", std::string(section)},
              {"N", std::string(name)},
              {"T", type},
              {"V", std::string(value)},
              {"Note", std::string(note)}});
    }
    // VarType|VarValue|VarNote|VarText|VarInfo of a setting; "<none>" when missing.
    static std::string row(const char* section, const char* name) {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT VarType, VarValue, VarNote, VarText, VarInfo FROM CommonSetting WHERE Section = :S AND "
                 "VarName = :N");
        q.ParamByName("S") = qx::db::Value(section);
        q.ParamByName("N") = qx::db::Value(name);
        const TSelectedRows r = OpenRows(q);
        if (r.Empty()) return "<none>";
        std::string out;
        // NULL and an empty text both come out as an empty field: "6|1|Старое||" has neither
        // VarText nor VarInfo.
        for (size_t i = 0; i < r.Columns.size(); ++i)
            out += (i ? "|" : "") + (r.Rows[0][i].isNull() ? std::string() : r.Rows[0][i].asString());
        return out;
    }
    void run() {
        // The rows were written with plain SQL, which the settings object does not notice; without
        // this, the tasks could see old cached values.
        settings.FreeCache();
        shop->RunNewVersionTasks();
    }
};
