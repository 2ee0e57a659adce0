#pragma once

// A Firebird database for one suite of the grid tests, with the grids'
// schema and whatever the suite adds, open as the main connection.

#include "core/data/qxSqlConnection.h"
#include "platform/ui/UiTestSupport.h"
#include "support/FirebirdDatabase.h"
#include "ui/grids/GridsSchema.h"

#include <functional>
#include <string>

template <class Suite>
class GridsDatabaseTest : public qx::ui::test::UiTest {
protected:
    static void open(const std::string& file, std::function<void(qx::db::Attachment&)> fill) {
        fb = new qx::test::FirebirdDatabase(file, [fill](qx::db::Attachment& att) {
            schema::ensureSchema(att, {schema::gridsSchema()});
            if (fill) fill(att);
        });
        conn = new TqxSqlConnection("RADerovi");
        conn->Params = fb->params();
        conn->Open();
        MainConnection = conn;
    }
    static void TearDownTestSuite() {
        MainConnection = nullptr;
        delete conn;
        conn = nullptr;
        delete fb;
        fb = nullptr;
    }
    static inline qx::test::FirebirdDatabase* fb = nullptr;
    static inline TqxSqlConnection* conn = nullptr;
};
