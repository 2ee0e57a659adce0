#pragma once

// The database of a test: a fresh embedded database in a temp folder, made
// by a few statements and schema units or copied from a template a builder
// filled once per test program, with the main connection (MainConnectionName)
// open on it and set up as the enterprise configurations set it. Header
// only, for the test programs that link core_data.
//
//   MainConnectionDatabase base({"create table T (Id integer)"}, {schema::coreDataSchema()});
//   base.conn ...   base.db.attachAnother() ...

#include "core/data/Schema.h"
#include "core/data/qxSqlConnection.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

class MainConnectionDatabase {
public:
    explicit MainConnectionDatabase(std::initializer_list<std::string_view> Statements = {},
                                    const std::vector<schema::Unit>& Units = {}) {
        if (!Units.empty()) schema::ensureSchema(db.attachment(), Units);
        db.exec(Statements);
        open();
    }
    // From the template that Build fills once for the test program.
    MainConnectionDatabase(const std::string& Name, const qx::test::FirebirdDatabase::Builder& Build)
        : db(Name, Build) {
        open();
    }
    // A copy of a database file the build made.
    MainConnectionDatabase(const std::string& Name, const qx::test::FirebirdDatabase::CopyOf& Source) : db(Name, Source) {
        open();
    }
    ~MainConnectionDatabase() {
        if (MainConnection == &conn) MainConnection = nullptr;
    }
    MainConnectionDatabase(const MainConnectionDatabase&) = delete;
    MainConnectionDatabase& operator=(const MainConnectionDatabase&) = delete;

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};

private:
    void open() {
        conn.Params = db.params();
        // The driver of the enterprise configurations supports read-only
        // transactions and the custom isolation levels (off on a new connection).
        conn.IsROSupported = true;
        conn.IsCustomSupported = true;
        conn.Open();
        MainConnection = &conn;
    }
};

// The same database shared by the tests of a suite.
class SuiteMainConnectionDatabase : public ::testing::Test {
protected:
    static void OpenSuiteDatabase(std::initializer_list<std::string_view> Statements,
                                  const std::vector<schema::Unit>& Units = {}) {
        base = new MainConnectionDatabase(Statements, Units);
        bind();
    }
    static void OpenSuiteDatabase(const std::string& Name, const qx::test::FirebirdDatabase::Builder& Build) {
        base = new MainConnectionDatabase(Name, Build);
        bind();
    }
    static void OpenSuiteDatabase(const std::string& Name, const qx::test::FirebirdDatabase::CopyOf& Source) {
        base = new MainConnectionDatabase(Name, Source);
        bind();
    }
    static void CloseSuiteDatabase() {
        delete base;
        base = nullptr;
        db = nullptr;
        conn = nullptr;
    }

    static inline MainConnectionDatabase* base = nullptr;
    static inline qx::test::FirebirdDatabase* db = nullptr;
    static inline TqxSqlConnection* conn = nullptr;

private:
    static void bind() {
        db = &base->db;
        conn = &base->conn;
    }
};
