#pragma once

// The print forms' rows the tests of their window start from: the section
// 40 "Документы" holding the invoice 41 "Счет", new rows' ids from 101, and
// what a test adds.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

inline void WritePrintFormRows(bool WithInvoice, std::initializer_list<const char*> More = {}) {
    std::vector<const char*> sql = {
        "DELETE FROM ListReports",
        "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (40, 0, 'Документы', '', 0, 0)"};
    if (WithInvoice)
        sql.push_back(
            "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (41, 40, 'Счет', 'schet.frf', 0, 0)");
    sql.insert(sql.end(), More.begin(), More.end());
    sql.push_back("SET GENERATOR LISTREPORTS TO 100");
    for (const char* s : sql) ASSERT_TRUE(CommonQuery(MainConnectionName, s)) << s;
}
