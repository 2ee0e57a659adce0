#pragma once

// Suites of the report objects: a copy of the empty enterprise database as
// the main connection, with one document header, and the report objects'
// module installed as the program installs it at start.

#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/script/Registry.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ReportObjectsSuite : public SuiteMainConnectionDatabase {
protected:
    static void OpenWithReportObjects(const std::string& File) {
        const std::string made = qx::test::enterpriseDatabaseFile();
        if (!std::filesystem::is_regular_file(made))
            FAIL() << "the empty enterprise database " << made << " was not made (quaxel_database_template)";
        OpenSuiteDatabase(File, qx::test::FirebirdDatabase::CopyOf{made});
        ExecStatement(MainConnectionName, "INSERT INTO Main (Id, IdSpr1) VALUES (1, 0)");
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        for (const auto& h : m->WindowHooks) h.Install();
        qx::script::resetGlobalUnit();
    }
};
