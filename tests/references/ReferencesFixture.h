#pragma once

// A fresh enterprise database for a suite (every subsystem's schema on it),
// the main connection open on it, and the boxes shown during a test
// collected instead of shown.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ReferencesFixture : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override { SetMessageHandler(previous); }

    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    static qx::db::Value value(const std::string& sql, const TSqlParamValues& params = {}) {
        return SelectOneValue(MainConnectionName, sql, params);
    }
    static int64_t count(const std::string& sql, const TSqlParamValues& params = {}) {
        return value(sql, params).asInt64();
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
};
