/*
 * Fills the budget tables with a small set whose totals can be checked by hand, and puts a cross
 * table frame over it. SetUp writes rows with fixed ids that the tests name directly; makeFrame
 * then wires the row, column and cell queries to the frame but leaves LoadGrid and LoadData to the
 * test. The results are read back two ways: table() gives the texts on screen, and stored() gives
 * what the database holds, so a change that is pending shows in the first and not yet in the
 * second.
 */
#pragma once

// The budget set of a fresh enterprise database as a cross table's data:
// articles (rows) in article groups, divisions (columns), and the amounts
// of budget 11 (cells, BUD_OPER). The frame stands on a shown form.

#include "analysis/crosstable/UcsCrossTableFrame.h"
#include "bookkeeping/BudgetSpr.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "trade/core/TradeCoreFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Expected totals of budget 11: Доходы 5 + 7 + 2 = 14, of which Склад 5 and Магазин 9; Расходы 10,
// all of it at Склад. Changing an amount in SetUp changes the texts that many tests compare.
class CrossTableFixture : public TradeCoreFixture {
protected:
    // The base SetUp runs first because it makes the shop that MainShop and CreateBudgetSpr use.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        qx::ui::app().reset();
        // The tables must exist before rows go in. They are then emptied, amounts first and
        // articles before their groups, so that the fixed ids below meet no other rows.
        ASSERT_TRUE(CreateBudgetSpr(*shop).empty());
        for (const char* sql : {"DELETE FROM BUD_OPER", "DELETE FROM BUD_BUDGET", "DELETE FROM BUD_ARTICLE",
                                "DELETE FROM BUD_ARTICLEGROUP", "DELETE FROM BUD_DEVISION"})
            exec(sql);
        exec("INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (11, '0001', 'Март', 3, 2024, 1)");
        exec("INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (12, '0002', 'Апрель', 4, 2024, 1)");
        // "доходы" differs from "Доходы" in letter case only: a group of its own.
        for (auto [id, code, name] : {std::tuple{1, "G1", "Доходы"}, std::tuple{2, "G2", "Расходы"},
                                      std::tuple{3, "G3", "доходы"}})
            exec("INSERT INTO BUD_ARTICLEGROUP (Id, Code, Name, Status) VALUES (:Id, :Code, :Name, 0)",
                 {{"Id", qx::db::Value(id)}, {"Code", qx::db::Value(code)}, {"Name", qx::db::Value(name)}});
        // The last number is the group's id. Зарплата and Проценты get no amount below, so they
        // stand for an empty row in a filled group and for a group with no amounts at all.
        for (auto [id, code, name, group] :
             {std::tuple{21, "A1", "Продажи", 1}, std::tuple{22, "A2", "Услуги", 1}, std::tuple{23, "A3", "Аренда", 2},
              std::tuple{24, "A4", "Зарплата", 2}, std::tuple{25, "A5", "Проценты", 3}})
            exec("INSERT INTO BUD_ARTICLE (Id, Code, Name, IdGroup, Status) VALUES (:Id, :Code, :Name, :G, 0)",
                 {{"Id", qx::db::Value(id)}, {"Code", qx::db::Value(code)}, {"Name", qx::db::Value(name)},
                  {"G", qx::db::Value(group)}});
        // The division ids come back as the tags of the data columns: 31 on column 4 and 32 on
        // column 5 when totals are shown.
        for (auto [id, code, name] : {std::tuple{31, "D1", "Склад"}, std::tuple{32, "D2", "Магазин"}})
            exec("INSERT INTO BUD_DEVISION (Id, Code, Name, Status) VALUES (:Id, :Code, :Name, 0)",
                 {{"Id", qx::db::Value(id)}, {"Code", qx::db::Value(code)}, {"Name", qx::db::Value(name)}});
        // Budget 11: Продажи 5 / 7, Услуги 2 at the shop, Аренда 10 at the store; budget 12 elsewhere.
        for (auto [id, budget, article, division, sum] :
             {std::tuple{101, 11, 21, 31, 5}, std::tuple{102, 11, 21, 32, 7}, std::tuple{103, 11, 22, 32, 2},
              std::tuple{104, 11, 23, 31, 10}, std::tuple{105, 12, 21, 31, 100}})
            exec("INSERT INTO BUD_OPER (Id, IdBudget, IdArticle, IdDevision, Summa, Status) VALUES (:Id, :B, :A, :D, :S, 0)",
                 {{"Id", qx::db::Value(id)}, {"B", qx::db::Value(budget)}, {"A", qx::db::Value(article)},
                  {"D", qx::db::Value(division)}, {"S", qx::db::Value(sum)}});
    }
    // The application is reset while the row and column queries are still alive, as they are
    // members and go only with the fixture object. MainShop is cleared before the base takes the
    // shop down.
    void TearDown() override {
        qx::ui::app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }

    // Sorting by group code keeps the articles of a group together and puts "доходы" (G3) after
    // "Расходы" (G2), away from "Доходы" (G1).
    static constexpr const char* kRowsSql =
        "select a.Id, a.Code, a.Name, g.Name as GroupName from BUD_ARTICLE a join BUD_ARTICLEGROUP g on g.Id = a.IdGroup "
        "order by g.Code, a.Code";
    static constexpr const char* kColumnsSql = "select Id, Code, Name from BUD_DEVISION order by Code";
    // The filter keeps the 100 of budget 12 out of the table; stored() still lists it, which shows
    // that a save left it alone.
    static constexpr const char* kCellsSql = "select Id, IdBudget, IdArticle, IdDevision, Summa from BUD_OPER where IdBudget = 11";

    static std::unique_ptr<TcsQuery> query(const char* sql) {
        auto q = std::make_unique<TcsQuery>();
        q->SetDatabaseName(MainConnectionName);
        q->SetSqlText(sql);
        return q;
    }
    // A frame over the budget set on a shown form: grouped by article
    // group and article (tree) or one row per article (flat).
    TcsCrossTableFrame& makeFrame(bool tree = true) {
        // The tests reach the form through this pointer for keys, mouse and size; some widen it
        // before they load the grid.
        form = qx::ui::app().createForm<qx::ui::Form>("frmCross");
        form->setClientSize(700, 400);
        frame = form->add<TcsCrossTableFrame>("Cross");
        frame->setAlign(qx::ui::Align::Client);
        rows = query(kRowsSql);
        columns = query(kColumnsSql);
        frame->SetDataSetRows(rows.get());
        frame->SetDataSetColumns(columns.get());
        frame->SetDataSetData(rows.get());
        if (tree) frame->FieldsForTree = {"GROUPNAME", "NAME"};
        frame->FieldNamesForRow = {"CODE=Код"};
        frame->FieldIdForRow = "ID";
        frame->FieldIdForColumn = "ID";
        frame->FieldNameForColumn = "NAME";
        TcsQuery& cells = *frame->ClientDataSet();
        cells.SetDatabaseName(MainConnectionName);
        cells.SetSqlText(kCellsSql);
        // A cell typed where none was stored becomes a new record. It needs the budget's id, or
        // the filter of kCellsSql would not find it on the next load.
        cells.onNewRecord = [](qx::db::DataSet& d) { d["IDBUDGET"].setAsInteger(11); };
        frame->FieldIdForRowInData = "IDARTICLE";
        frame->FieldIdForColumnInData = "IDDEVISION";
        frame->FieldNameForData = "SUMMA";
        form->show();
        // The rows' fields must be known before the grid is built.
        rows->open();
        return *frame;
    }
    // The shown rows: each row's texts of the tree column and the columns after it, "|"-separated.
    std::vector<std::string> table() {
        // Column 0 is the spare one and is left out. Two spaces stand for each tree level, so an
        // article reads "  Продажи|A1|12|5.00|7.00", and a flat row starts with "|" because its
        // tree text is empty. Rows in closed groups are missing.
        std::vector<std::string> out;
        auto& h = frame->VSTFS->Header();
        for (qx::ui::TVirtualNode* n : frame->VSTFS->VisibleRows()) {
            std::string line;
            for (int c = 1; c < h.ColumnCount(); ++c) line += (c > 1 ? "|" : "") + frame->CellText(n, c);
            out.push_back(std::string(size_t(n->Level()) * 2, ' ') + line);
        }
        return out;
    }
    // Compares the exact text, letter case included, so "Доходы" and "доходы" are different rows.
    // Returns null when no row has the text.
    qx::ui::TVirtualNode* rowOf(const std::string& text) {
        for (qx::ui::TVirtualNode* n = frame->VSTFS->GetFirst(); n; n = frame->VSTFS->GetNext(n))
            if (auto* d = TcsCrossTableFrame::RowData(n); d && !d->Texts.empty() && d->Texts[0] == text) return n;
        return nullptr;
    }
    // Reads all budgets straight from the table, past the frame. Amounts are cut to whole numbers:
    // a stored 3.5 reads as 3.
    static std::vector<std::string> stored() {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdBudget, IdArticle, IdDevision, Summa FROM BUD_OPER ORDER BY IdBudget, "
                                        "IdArticle, IdDevision")
                                 .Rows)
            out.push_back(std::to_string(r[0].asInt64()) + " " + std::to_string(r[1].asInt64()) + " " +
                          std::to_string(r[2].asInt64()) + " " + std::to_string(int(r[3].asDouble())));
        return out;
    }

    qx::ui::Form* form = nullptr;
    TcsCrossTableFrame* frame = nullptr;
    // Owned here and not by the frame, so a test can free a query while the frame still points to
    // it, or look at one after the frame has gone.
    std::unique_ptr<TcsQuery> rows, columns;
};
