// A budget cross table of 2,000 articles in 50 groups by 50 divisions with
// 100,000 amounts: building the grid (LoadGrid) and loading the values with
// every total (LoadData) against reading the same three data sets with plain
// statements into maps and adding the same totals up. The two run
// interleaved and the ratio ours/raw is printed. Each round of ours starts
// from a closed cell data set (untimed), as the first load of a window does.

#include "analysis/crosstable/UcsCrossTableFrame.h"
#include "bookkeeping/BudgetSpr.h"
#include "platform/db/Firebird.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

using namespace qx::db;

namespace {

// raw() reads the queries by column position: the group name is 3 here, and article, division and
// amount are 2, 3 and 4 in kCellsSql. Reordering a select list means changing raw() too.
constexpr const char* kRowsSql =
    "select a.Id, a.Code, a.Name, g.Name as GroupName from BUD_ARTICLE a join BUD_ARTICLEGROUP g on g.Id = a.IdGroup "
    "order by g.Code, a.Code";
constexpr const char* kColumnsSql = "select Id, Code, Name from BUD_DEVISION order by Code";
constexpr const char* kCellsSql = "select Id, IdBudget, IdArticle, IdDevision, Summa from BUD_OPER where IdBudget = 1";

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    // The frame is handed plain pointers to these two queries, so they are declared before it:
    // members are destroyed in reverse order, and the frame goes first.
    std::unique_ptr<TcsQuery> rows, columns;
    std::unique_ptr<TcsCrossTableFrame> frame;
    double checkOurs = 0, checkRaw = 0;

    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        if (!CreateBudgetSpr(shop).empty()) throw std::runtime_error("the budget set was not made");
        // Articles are dealt round the groups, so 1, 51, 101 and so on fall in group 1, which
        // makes 40 per group. The amount is MOD(i * d, 97) + 1: article 10 in division 10 gets 4.
        // The amounts are whole numbers from 1 to 97, which the comparison of the totals relies
        // on.
        base.db.exec({
            "INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (1, '0001', 'Январь', 1, 2024, 1)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 50) DO BEGIN "
            "INSERT INTO BUD_ARTICLEGROUP (Id, Code, Name, Status) VALUES (:i, LPAD(:i, 3, '0'), 'Группа ' || :i, 0); "
            "INSERT INTO BUD_DEVISION (Id, Code, Name, Status) VALUES (:i, LPAD(:i, 3, '0'), 'Отдел ' || :i, 0); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 2000) DO BEGIN "
            "INSERT INTO BUD_ARTICLE (Id, Code, Name, IdGroup, Status) "
            "VALUES (:i, LPAD(:i, 5, '0'), 'Статья ' || :i, MOD(:i - 1, 50) + 1, 0); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE d INTEGER; BEGIN WHILE (i <= 2000) DO BEGIN d = 1; "
            "WHILE (d <= 50) DO BEGIN INSERT INTO BUD_OPER (Id, IdBudget, IdArticle, IdDevision, Summa, Status) "
            "VALUES ((:i - 1) * 50 + :d, 1, :i, :d, MOD(:i * :d, 97) + 1, 0); d = d + 1; END i = i + 1; END END",
        });
        auto query = [](const char* sql) {
            auto q = std::make_unique<TcsQuery>();
            q->SetDatabaseName(MainConnectionName);
            q->SetSqlText(sql);
            return q;
        };
        rows = query(kRowsSql);
        columns = query(kColumnsSql);
        frame = std::make_unique<TcsCrossTableFrame>();
        frame->SetDataSetRows(rows.get());
        frame->SetDataSetColumns(columns.get());
        frame->SetDataSetData(rows.get());
        frame->FieldsForTree = {"GROUPNAME", "NAME"};
        frame->FieldNamesForRow = {"CODE=Код"};
        frame->FieldIdForRow = "ID";
        frame->FieldIdForColumn = "ID";
        frame->FieldNameForColumn = "NAME";
        frame->ClientDataSet()->SetDatabaseName(MainConnectionName);
        frame->ClientDataSet()->SetSqlText(kCellsSql);
        // A cell finds its place by these two fields: IDARTICLE is matched with the ID of a row,
        // IDDEVISION with the ID of a column.
        frame->FieldIdForRowInData = "IDARTICLE";
        frame->FieldIdForColumnInData = "IDDEVISION";
        frame->FieldNameForData = "SUMMA";
    }

    void ours() {
        rows->open();
        frame->LoadGrid();
        frame->LoadData();
        double total = 0;
        // Walks the top level only, that is the groups; adding the articles below them would count
        // the same amounts twice. Sums[0] is the counterpart of g[0] in raw().
        for (qx::ui::TVirtualNode* n = frame->VSTFS->GetFirst(); n; n = n->NextSibling())
            total += TcsCrossTableFrame::RowData(n)->Sums[0];
        checkOurs = total;
    }
    void reset() { frame->ClientDataSet()->close(); }

    // The same three reads into maps, and the same totals: per article, per
    // group and division, per group.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        struct Row {
            int64_t id;
            std::string code, name;
            int group;
            double total = 0;
        };
        std::vector<Row> articles;
        std::map<std::string, int> groupOf;
        // One vector per group: slot 0 is the group's total and slot k + 1 its sum for division k,
        // so 51 slots for 50 divisions.
        std::vector<std::vector<double>> groupSums;
        std::vector<int64_t> columnIds;
        std::unordered_map<int64_t, size_t> columnAt;
        {
            // The divisions are read first because their count sets the length of the group
            // vectors made while the articles are read.
            Statement s(att, kColumnsSql);
            Cursor c = s.open(tx);
            while (c.next()) {
                columnAt[c.row()[0].asInt64()] = columnIds.size();
                columnIds.push_back(c.row()[0].asInt64());
            }
        }
        {
            Statement s(att, kRowsSql);
            Cursor c = s.open(tx);
            while (c.next()) {
                const auto& r = c.row();
                // emplace leaves a known name alone and returns its index; a new name gets the
                // current size of groupSums, so its vector must be added right then. The first
                // article of a group makes the index and the other 39 reuse it.
                auto [it, made] = groupOf.emplace(r[3].asString(), int(groupSums.size()));
                if (made) groupSums.emplace_back(columnIds.size() + 1, 0.0);
                articles.push_back({r[0].asInt64(), r[1].asString(), r[2].asString(), it->second});
            }
        }
        std::map<std::pair<int64_t, int64_t>, double> cells;
        {
            Statement s(att, kCellsSql);
            Cursor c = s.open(tx);
            while (c.next()) cells[{c.row()[2].asInt64(), c.row()[3].asInt64()}] = c.row()[4].asDouble();
        }
        double total = 0;
        // Looks up each pair of article and division, 2,000 * 50 = 100,000 searches, and adds a
        // found amount to three totals. A pair without an amount is skipped.
        for (Row& a : articles) {
            std::vector<double>& g = groupSums[size_t(a.group)];
            for (size_t k = 0; k < columnIds.size(); ++k) {
                auto it = cells.find({a.id, columnIds[k]});
                if (it == cells.end()) continue;
                a.total += it->second;
                g[k + 1] += it->second;
                g[0] += it->second;
            }
        }
        for (const auto& g : groupSums) total += g[0];
        checkRaw = total;
    }
};

void CrossTableLoadVsMaps(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 5);
    // Comparing doubles exactly works because the amounts are whole and their sum, at most
    // 9,700,000, is far below 2^53, so the order of adding cannot change it. The check covers the
    // last round of each path.
    if (b.checkOurs != b.checkRaw) state.SkipWithError("the totals differ");
}
BENCHMARK(CrossTableLoadVsMaps)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
