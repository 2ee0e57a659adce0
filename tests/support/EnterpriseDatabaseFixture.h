#pragma once

// A fresh enterprise database for a suite, with every subsystem's schema on
// it and "RADerovi" open as the main connection. For the test programs that
// link the shell (which lists the schema units).

#include "core/data/qxSqlConnection.h"
#include "shell/DatabaseSchema.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

class EnterpriseDatabaseFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new qx::test::FirebirdDatabase(
            "test.fdb", [](qx::db::Attachment& att) { schema::ensureSchema(att, allSchemaUnits()); });
        conn = new TqxSqlConnection("RADerovi");
        conn->Params = db->params();
        // As the program's enterprise configurations set the main connection.
        conn->IsROSupported = true;
        conn->IsCustomSupported = true;
        conn->Open();
        MainConnection = conn;
    }
    static void TearDownTestSuite() {
        MainConnection = nullptr;
        delete conn;
        conn = nullptr;
        delete db;
        db = nullptr;
    }

    static inline qx::test::FirebirdDatabase* db = nullptr;
    static inline TqxSqlConnection* conn = nullptr;
};
