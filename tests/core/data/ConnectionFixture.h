#pragma once

// Shared by the query tests that meet lock conflicts: the main connection on
// the suite's database, a second workstation that can hold rows, and the
// lock-conflict wait run by the test's own clock. Also the plain suite
// database with "RADerovi" open on it, for the suites that need no more.

#include "core/data/DeadLockMessage.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Schema.h"
#include "core/data/qxSqlConnection.h"
#include "support/FirebirdDatabase.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A connection set up as the enterprise configurations of the program set
// the main connection: the driver supports read-only transactions and the
// custom isolation levels (both off on a new connection).
inline void SupportReadOnlyAndCustomIsolation(TqxSqlConnection& c) {
    c.IsROSupported = true;
    c.IsCustomSupported = true;
}

// Time that passes only when the wait asks for it; each pause is one call
// of ProcessMessages, during which the test can act as the program would.
class ScriptedWaitHost : public TDeadLockWaitHost {
public:
    std::chrono::steady_clock::time_point Now() override { return now; }
    void ProcessMessages(std::chrono::milliseconds period) override {
        ++pauses;
        now += period;
        if (onPause) onPause(pauses);
    }
    bool Interactive() const override { return interactive; }
    void WindowShown(TfrmDeadLockMessage& w) override { attemptTexts.push_back(w.AttemptText); }

    std::chrono::steady_clock::time_point now{};
    int pauses = 0;
    bool interactive = true;
    std::function<void(int)> onPause;
    std::vector<std::string> attemptTexts;
};

// "RADerovi" open as the main connection, `holder` attached as another
// workstation, and lock conflicts waited out through `host` (retried every
// 3 s, ten times). Connect from SetUp, Disconnect from TearDown.
class ConnectionFixture : public ::testing::Test {
protected:
    void Connect(qx::test::FirebirdDatabase& db) {
        conn.Params = db.params();
        SupportReadOnlyAndCustomIsolation(conn);
        conn.ResetTransactions();
        conn.Open();
        MainConnection = &conn;
        holder = std::make_unique<qx::db::Attachment>(db.attachAnother());
        previousHost = SetDeadLockWaitHost(&host);
        DeadLockRetryInterval = 3000;
        DeadLockRetryCount = 10;
    }
    void Disconnect() {
        SetDeadLockWaitHost(previousHost);
        MainConnection = nullptr;
        holderTx.reset();
        holder.reset();
        conn.Close();
    }

    TqxSqlConnection conn{MainConnectionName};
    std::unique_ptr<qx::db::Attachment> holder;
    std::unique_ptr<qx::db::Transaction> holderTx;
    ScriptedWaitHost host;
    TDeadLockWaitHost* previousHost = nullptr;
};

// One database for a suite: the core tables plus what Statements create and
// fill, with the main connection open on it. Call OpenSuiteDatabase from
// SetUpTestSuite and CloseSuiteDatabase from TearDownTestSuite.
class SuiteDatabaseFixture : public SuiteMainConnectionDatabase {
protected:
    static void OpenSuiteDatabase(std::initializer_list<std::string_view> Statements) {
        SuiteMainConnectionDatabase::OpenSuiteDatabase(Statements, {schema::coreDataSchema()});
    }
};
