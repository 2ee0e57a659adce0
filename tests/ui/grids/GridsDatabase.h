#pragma once

// A Firebird database for one suite of the grid tests, with the grids'
// schema and whatever the suite adds, open as the main connection.

#include "platform/ui/UiTestSupport.h"
#include "support/MainConnectionDatabase.h"
#include "ui/grids/GridsSchema.h"

#include <functional>
#include <string>

template <class Suite>
class GridsDatabaseTest : public qx::ui::test::UiTest {
protected:
    static void open(const std::string& file, std::function<void(qx::db::Attachment&)> fill) {
        base = new MainConnectionDatabase(file, [fill](qx::db::Attachment& att) {
            schema::ensureSchema(att, {schema::gridsSchema()});
            if (fill) fill(att);
        });
        fb = &base->db;
        conn = &base->conn;
    }
    static void TearDownTestSuite() {
        delete base;
        base = nullptr;
        conn = nullptr;
        fb = nullptr;
    }
    static inline MainConnectionDatabase* base = nullptr;
    static inline qx::test::FirebirdDatabase* fb = nullptr;
    static inline TqxSqlConnection* conn = nullptr;
};
