/*
 * Creates one Firebird database per test suite, fills it with documents and their rows, and shares
 * it through static pointers. Around each test it resets the application and swaps in a message
 * handler that records the boxes and answers them. Tests get their data through query, which needs
 * the suite's source to exist. Derived fixtures call the base SetUp first and the base TearDown
 * last.
 */
#pragma once

// A cube over document rows joined with their documents (Doc and Main of a
// copy of the program's empty enterprise database), the boxes it shows
// caught, and the application reset around each test.

#include "analysis/cube/csCube.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/ui/Application.h"
#include "support/BuildPaths.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using qx::db::Value;

class CubeWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string made = qx::test::enterpriseDatabaseFile();
        if (!std::filesystem::is_regular_file(made)) FAIL() << "the empty enterprise database " << made << " was not made";
        db = new qx::test::FirebirdDatabase("cube.fdb", qx::test::FirebirdDatabase::CopyOf{made});
        source = new qx::db::FbQuerySource(db->attachment());
        qx::db::Transaction tx(db->attachment());
        // Inserts through source run in this transaction until it is taken away again below.
        source->setWriteTransaction(&tx);
        const char* clients[] = {"Альфа", "Бета", "Гамма"};
        for (int i = 1; i <= 12; ++i) {
            qx::db::Params p;
            p.set("Id", Value(i));
            // Month and client both follow i % 3, so each client keeps to one month: document 1 is
            // Бета on 2 February, document 3 is Альфа on 4 January.
            p.set("DateDoc", Value::date(TDateTime::fromDate(2024, 1 + i % 3, 1 + i), DatePart::Date));
            p.set("NameSpr2", Value(clients[i % 3]));
            p.set("DateInvoice", Value::date(TDateTime::fromDate(2024, 12, 31), DatePart::Date));
            source->execute("INSERT INTO Main (Id, DateDoc, NameSpr2, DateInvoice) VALUES (:Id, :DateDoc, :NameSpr2, :DateInvoice)", p);
        }
        const char* groups[] = {"Мол", "Хлеб"};
        // Each document gets four rows, all of one group, because r % 12 and r % 2 share their
        // parity. Every pairing of group and client ends up with 8 of the 48 rows, so no cell
        // between them is empty.
        for (int r = 1; r <= 48; ++r) {
            qx::db::Params p;
            p.set("Id", Value(r));
            p.set("IdDoc", Value(1 + r % 12));
            p.set("Ed", Value(groups[r % 2]));
            p.set("Summa", Value(Currency::fromRaw(int64_t(r) * 12500)));
            p.set("Kol", Value(1 + r % 3));
            source->execute("INSERT INTO Doc (Id, IdDoc, Ed, Summa, Kol) VALUES (:Id, :IdDoc, :Ed, :Summa, :Kol)", p);
        }
        // The transaction is a local, so source must let go of it before this function returns.
        source->setWriteTransaction(nullptr);
        tx.commit();
    }
    static void TearDownTestSuite() {
        // The source works on the database's attachment and therefore goes first. The pointers are
        // shared by all derived fixtures and are cleared for the next suite.
        delete source;
        source = nullptr;
        delete db;
        db = nullptr;
    }

    void SetUp() override {
        qx::ui::app().reset();
        // The handler writes to this fixture's members, so TearDown has to put the earlier one
        // back.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.caption + ": " + r.text);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        qx::ui::app().reset();
    }

    // Returns an opened dataset with all its rows fetched, owned by the caller.
    static std::unique_ptr<qx::db::ClientDataSet> query(const std::string& sql) {
        auto q = std::make_unique<qx::db::ClientDataSet>(source);
        q->setSql(sql);
        q->open();
        q->fetchAll();
        return q;
    }

    // Document rows: the goods group is kept in Ed, the counterparty in NameSpr2.
    static constexpr const char* kRows =
        "SELECT d.Id, d.Ed AS GROUPNAME, m.NameSpr2 AS CLIENT, m.DateDoc, d.Summa, d.Kol "
        "FROM Doc d JOIN Main m ON m.Id = d.IdDoc";

    static inline qx::test::FirebirdDatabase* db = nullptr;
    static inline qx::db::FbQuerySource* source = nullptr;
    MessageHandler previous;
    std::vector<std::string> boxes;
    // Returned for every box; a test may change it before the box appears.
    int answer = 1;
};
