#pragma once

// A fresh enterprise database for a suite, with every subsystem's schema on
// it and the main connection open. For the test programs that link the
// shell (which lists the schema units).

#include "shell/DatabaseSchema.h"
#include "support/MainConnectionDatabase.h"

class EnterpriseDatabaseFixture : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        OpenSuiteDatabase("test.fdb", [](qx::db::Attachment& att) { schema::ensureSchema(att, allSchemaUnits()); });
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
};
