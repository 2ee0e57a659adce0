/*
 * Supplies cube tests with two kinds of input, and turns a finished cube layout into text that can
 * be compared. Small tables are filled in memory. Sales are written once per test suite into a
 * copied database, then read back through SQL as one flat row per document row. The fixture's two
 * static pointers carry the open database and its query source from suite setup to the tests, so
 * queries work only between setup and teardown. The generated values follow from the loop counters
 * alone, so expected totals can be worked out by hand.
 */
#pragma once

// Data for the cube's tests: small memory tables, and sales in the
// program's own tables (goods groups and items in Label, documents in Main,
// their rows in Doc) on a copy of the empty enterprise database.

#include "analysis/olap/CubeLayout.h"
#include "analysis/olap/HierCube.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "support/BuildPaths.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cubetest {

using qx::db::FieldType;
using qx::db::Value;

// Each row must give its values in the order of the field definitions. The fields have to be
// declared before the data set is created, and the cursor ends on the first row, ready for a
// reader that starts where it stands.
inline std::unique_ptr<qx::db::ClientDataSet> memoryTable(const std::vector<qx::db::FieldDef>& defs,
                                                          const std::vector<std::vector<Value>>& rows) {
    auto t = std::make_unique<qx::db::ClientDataSet>();
    for (const auto& d : defs) t->addFieldDef(d.name, d.type, d.size);
    t->createDataSet();
    t->setLogChanges(false);
    for (const auto& r : rows) t->appendRecord(r);
    t->first();
    return t;
}

// Goods groups 1..3 with items under them (item 13 two levels down, under
// the subgroup 14), 40 documents of three months for four counterparties
// and 200 rows.
class SalesDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string made = qx::test::enterpriseDatabaseFile();
        // FAIL returns from this function at once, leaving both pointers null, which the deletes
        // in teardown accept.
        if (!std::filesystem::is_regular_file(made)) FAIL() << "the empty enterprise database " << made << " was not made";
        db = new qx::test::FirebirdDatabase("cube.fdb", qx::test::FirebirdDatabase::CopyOf{made});
        source = new qx::db::FbQuerySource(db->attachment());
        qx::db::Transaction tx(db->attachment());
        source->setWriteTransaction(&tx);
        // Id, parent and name; parent 0 marks a top group. Item 13 hangs under 14, so the sales
        // query, which joins just the direct parent, reports it under "Сыры" and not under
        // "Молочные".
        const std::tuple<int, int, const char*> labels[] = {
            {1, 0, "Молочные"}, {2, 0, "Хлебные"}, {3, 0, "Овощи"},   {11, 1, "Молоко"},  {12, 1, "Кефир"},
            {14, 1, "Сыры"},    {13, 14, "Сыр Российский"},          {21, 2, "Батон"},   {22, 2, "Рожок"}, {31, 3, "Картофель"}};
        for (auto [id, parent, name] : labels) {
            qx::db::Params p;
            p.set("Id", Value(id));
            p.set("IdParent", Value(parent));
            p.set("FullName", Value(name));
            source->execute("INSERT INTO Label (Id, IdParent, FullName) VALUES (:Id, :IdParent, :FullName)", p);
        }
        const char* clients[] = {"Альфа", "Бета", "Гамма", "Дельта"};
        for (int i = 1; i <= 40; ++i) {
            qx::db::Params p;
            p.set("Id", Value(i));
            // Months run 1 to 3 and days 1 to 28, so the date exists in February too: document 28
            // falls on 1 February, document 40 on 13 February.
            p.set("DateDoc", Value::date(TDateTime::fromDate(2024, 1 + i % 3, 1 + i % 28), DatePart::Date));
            // Id and name both come from i % 4, which keeps them paired: document 1 gets 101 and
            // "Бета", document 4 gets 100 and "Альфа".
            p.set("IdSpr2", Value(100 + i % 4));
            p.set("NameSpr2", Value(clients[i % 4]));
            source->execute("INSERT INTO Main (Id, DateDoc, IdSpr2, NameSpr2) VALUES (:Id, :DateDoc, :IdSpr2, :NameSpr2)", p);
        }
        const int items[] = {11, 12, 13, 21, 22, 31};
        for (int r = 1; r <= 200; ++r) {
            qx::db::Params p;
            p.set("Id", Value(r));
            // Wraps round the 40 documents, so each gets five of the 200 rows; row 40 goes to
            // document 1.
            p.set("IdDoc", Value(1 + r % 40));
            // Since 7 leaves 1 on division by 6, the index equals r % 6: row 1 takes item 12.
            // Items 12 and 13 get 34 rows, the other four 33.
            p.set("IdLabel", Value(items[(r * 7) % 6]));
            // The raw amount counts ten-thousandths: row 1 gives 370000 + 2500, that is 37.25, and
            // row 27 gives 999.75. The quarters give sums a fractional part to carry.
            p.set("Summa", Value(Currency::fromRaw(int64_t(r * 37 % 1000) * 10000 + 2500 * (r % 4))));
            p.set("Kol", Value(1 + r % 5));
            source->execute("INSERT INTO Doc (Id, IdDoc, IdLabel, Summa, Kol) VALUES (:Id, :IdDoc, :IdLabel, :Summa, :Kol)", p);
        }
        // The source holds a pointer to the local transaction, so it is cleared before that object
        // goes out of scope.
        source->setWriteTransaction(nullptr);
        tx.commit();
    }
    static void TearDownTestSuite() {
        // The source was built on the database's attachment, so it goes first.
        delete source;
        source = nullptr;
        delete db;
        db = nullptr;
    }

    // Loads the whole result before returning it; the caller owns the table.
    static std::unique_ptr<qx::db::ClientDataSet> query(const std::string& sql) {
        auto q = std::make_unique<qx::db::ClientDataSet>(source);
        q->setSql(sql);
        q->open();
        q->fetchAll();
        return q;
    }

    // The rows the cube is built from: one per document row.
    static constexpr const char* kSales =
        "SELECT d.Id, g.FullName AS GROUPNAME, m.NameSpr2 AS CLIENT, EXTRACT(MONTH FROM m.DateDoc) AS MONTHDOC, "
        "d.Summa, d.Kol, d.IdLabel FROM Doc d JOIN Main m ON m.Id = d.IdDoc JOIN Label l ON l.Id = d.IdLabel "
        "JOIN Label g ON g.Id = l.IdParent";

    static inline qx::test::FirebirdDatabase* db = nullptr;
    static inline qx::db::FbQuerySource* source = nullptr;
};

// The cells' texts row by row, the row captions first: what a grid shows.
inline std::vector<std::vector<std::string>> matrixOf(const qx::olap::CubeLayout& l) {
    // Column c of the cube sits at index c + 1 of a row, after the caption. Column captions are
    // not included, and a layout without data rows gives an empty result.
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < l.DataRowCount(); ++r) {
        std::vector<std::string> row{l.LineCaption(qx::olap::CubeAxis::Rows, r)};
        for (int c = 0; c < l.DataColCount(); ++c) row.push_back(l.CellText(r, c));
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace cubetest
