#pragma once

// What every registered reference set must keep, whatever its references:
// installed whole with every key marked, a second run adds and changes
// nothing (and leaves the definitions, pick lists and settings as they
// were), every stored card script compiles, no field row hangs under
// definition 0, and the structure check finds nothing afterwards.

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceSetRun.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reference_set_checks {

inline std::string rowsText(const std::string& Sql) {
    std::string all;
    for (const auto& row : SelectRows(MainConnectionName, Sql).Rows) {
        for (const qx::db::Value& v : row) all += (v.isNull() ? "<null>" : v.asString()) + "|";
        all += "\n";
    }
    return all;
}

inline std::string checksums() {
    return rowsText("SELECT * FROM DefineSprInAnyTable ORDER BY Id") + rowsText("SELECT * FROM DefineSprFields ORDER BY Id") +
           rowsText("SELECT * FROM DefineAnySpr ORDER BY Id") + rowsText("SELECT * FROM CommonSetting ORDER BY Id");
}

inline std::string joined(const std::vector<std::string>& Lines) {
    std::string t;
    for (const std::string& l : Lines) t += l + "\n";
    return t;
}

// Every marked key, both marks; the run's report.
inline std::vector<std::string> runAll(TShop& Shop, const TReferenceSet& Set, bool Check, std::vector<std::string>* Result = nullptr) {
    TReferenceSetRun run(Shop, Set);
    run.Rows = TReferenceSetRun::DialogRows(run.SprList());
    run.Check = Check;
    run.Run();
    if (Result) *Result = run.Result();
    return run.Errors();
}

// The scripts of every definition compile with the definition's fields as
// the card's names.
inline void expectScriptsCompile() {
    const TSelectedRows defs = SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable ORDER BY Id");
    for (size_t i = 0; i < defs.Rows.size(); ++i) {
        const qx::db::Value id = defs.Field(i, "ID");
        std::vector<std::string> names{"CURRENTCONTROL"};
        const TSelectedRows fields =
            SelectRows(MainConnectionName, "SELECT FieldName, OnChangeScript FROM DefineSprFields WHERE IdTypeSpr = :I",
                       {{"I", id}});
        for (const auto& f : fields.Rows) names.push_back(UpperCaseRus(Trim(f[0].isNull() ? "" : f[0].asString())));
        auto check = [&](const qx::db::Value& Text, const std::string& What) {
            if (Text.isNull() || Trim(Text.asString()).empty()) return;
            const auto error = CheckScriptSyntax(TextToLines(Text.asString()), names);
            EXPECT_FALSE(error.has_value()) << defs.Field(i, "TABLENAME").asString() << " " << What << ": "
                                            << (error ? error->Message : "") << "\n" << Text.asString();
        };
        for (const char* c : {"ONACTIVATESCRIPT", "ONCHANGEFOCUSSCRIPT", "ONCHECKERRORSCRIPT", "ONWRITEDATASCRIPT",
                              "ONDELETESCRIPT", "ONSHOWREESTRSCRIPT"})
            if (defs.IndexOf(c) >= 0) check(defs.Field(i, c), c);
        for (const auto& f : fields.Rows) check(f[1], f[0].isNull() ? "" : f[0].asString());
    }
}

inline void expectInstallsOnce(TShop& Shop, const TReferenceSet& Set) {
    SCOPED_TRACE(Set.Process);
    const std::vector<std::string> first = runAll(Shop, Set, true);
    EXPECT_TRUE(first.empty()) << joined(first);
    const std::string before = checksums();
    std::vector<std::string> result;
    const std::vector<std::string> second = runAll(Shop, Set, false, &result);
    EXPECT_TRUE(second.empty()) << joined(second);
    EXPECT_TRUE(result.empty()) << joined(result);
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 0").asInt64(), 0);
    expectScriptsCompile();
    const std::vector<std::string> findings = Shop.CheckFieldsSettingLines(false);
    EXPECT_TRUE(findings.empty()) << joined(findings);
}

} // namespace reference_set_checks
