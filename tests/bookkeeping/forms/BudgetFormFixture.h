/*
 * Empties the budget tables, seeds one article, one division, one owner, three periods and one
 * document, and gives tests helpers to read the form and the table back. SetUp runs the base
 * fixture before it touches the shop or runs SQL, and TearDown drops the forms before the shop
 * pointer they may rely on. Tests reach the form's rows through frameOf and sum and compare them
 * with stored, which queries the database directly, so pending edits and written rows can be told
 * apart.
 */
#pragma once

// Budget periods, an article, a division and its owner and a document of
// 1000 for the budget information of a document, shared by its tests with
// and without a screen.

#include "bookkeeping/forms/BudgetForm.h"

#include "bookkeeping/BookkeepingReestr.h"
#include "bookkeeping/BudgetSpr.h"
#include "core/data/Module.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx::ui;

// The SQL in SetUp and stored() repeats this id as a literal, so the three places have to change
// together.
inline constexpr int kDoc = 7201;

class BudgetFormFixture : public DocumentsFixture {
protected:
    void SetUp() override {
        // Installed ahead of the base SetUp so that the message box capture the base fixture sets
        // up afterwards stays in force.
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        ASSERT_TRUE(CreateBudgetSpr(*shop).empty());
        // The budget tables are emptied whole, so the fixed ids below cannot collide; Main loses
        // just the one document.
        for (const char* sql : {"DELETE FROM BUD_OPER", "DELETE FROM BUD_BUDGET", "DELETE FROM BUD_ARTICLE",
                                "DELETE FROM BUD_DEVISION", "DELETE FROM BUD_DEVISIONOWNER",
                                "DELETE FROM Main WHERE Id = 7201"})
            exec(sql);
        // Two open periods (April the latest) and a later one not open yet.
        exec("INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (11, '0001', 'Март', 3, 2024, 1)");
        exec("INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (12, '0002', 'Апрель', 4, 2024, 1)");
        // Status 0 keeps May out of the proposal: a new row takes period 12 (April), although 13
        // is later.
        exec("INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (13, '0003', 'Май', 5, 2024, 0)");
        exec("INSERT INTO BUD_ARTICLE (Id, Code, Name, Status) VALUES (21, 'A1', 'Аренда', 0)");
        exec("INSERT INTO BUD_DEVISION (Id, Code, Name, Status) VALUES (31, 'D1', 'Склад', 0)");
        exec("INSERT INTO BUD_DEVISIONOWNER (Id, Code, Name, Status) VALUES (41, 'O1', 'Директор', 0)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, Status, IdMoves, CountRow) "
             "VALUES (7201, '10.03.2024', '1', 3, 4, 1000, 0, 0, 0, 0)");
    }
    void TearDown() override {
        // Open forms go first, while the shop they were opened against still exists.
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    static TqxBudgetForm& frameOf(Form& f) { return *dynamic_cast<TfrmBudget&>(f).Frame; }
    // Reads SUMMA of the current row, not a total over the rows: right after a second row is
    // inserted it gives 0.00 while the first still holds 1000.00.
    static std::string sum(TqxBudgetForm& b) { return Currency::fromRaw(qx::db::moneyOf(b.qRows, "SUMMA").raw()).toFixed(2); }
    // Returns one line per written row in Id order, for example "12 21 31 41 1000.00" for period,
    // article, division, owner and sum.
    static std::vector<std::string> stored() {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdBudget, IdArticle, IdDevision, IdDevisionOwner, Summa FROM BUD_OPER "
                                        "WHERE IdMain = 7201 ORDER BY Id")
                                 .Rows) {
            std::string line;
            // A null id prints as "-" and a stored zero as "0", so the two cannot be confused in a
            // comparison.
            for (size_t i = 0; i < 4; ++i) line += (r[i].isNull() ? "-" : std::to_string(r[i].asInt64())) + " ";
            out.push_back(line + Currency::fromRaw(r[4].asScaled4()).toFixed(2));
        }
        return out;
    }
};
