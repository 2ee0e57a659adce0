#pragma once

// A fresh database for a suite, made by a few statements (and schema units),
// with "RADerovi" open on it as the main connection, set up as the
// enterprise configurations set the main connection. Header only, for the
// test programs that link core_data.

#include "core/data/Schema.h"
#include "core/data/qxSqlConnection.h"
#include "support/FirebirdDatabase.h"

#include <initializer_list>
#include <string_view>
#include <vector>

class MainConnectionDatabase {
public:
    explicit MainConnectionDatabase(std::initializer_list<std::string_view> Statements,
                                    const std::vector<schema::Unit>& Units = {}) {
        if (!Units.empty()) schema::ensureSchema(db.attachment(), Units);
        db.exec(Statements);
        conn.Params = db.params();
        conn.IsROSupported = true;
        conn.IsCustomSupported = true;
        conn.Open();
        MainConnection = &conn;
    }
    ~MainConnectionDatabase() {
        if (MainConnection == &conn) MainConnection = nullptr;
    }
    MainConnectionDatabase(const MainConnectionDatabase&) = delete;
    MainConnectionDatabase& operator=(const MainConnectionDatabase&) = delete;

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{"RADerovi"};
};
