// TBuhOper: balances and turnovers of accounts for reports and scripts, and
// the opening balances of a book.

#include "bookkeeping/BuhOper.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace {

// The same register number as the entry log in BuhOperEdit.cpp, but the id logged with it here is
// that of an account, not of an entry.
constexpr int kOpeningActionRegister = 321;
constexpr const char* kOpeningName = "Остаток на начало периода. Ввод через вступительный баланс";

// A key of an account and an analytic record, or of a debit and a credit account.
std::uint64_t pairKey(int A, int B) {
    // The first id takes the upper 32 bits and the second the lower, so (3, 7) and (7, 3) are
    // different keys. Going through uint32 keeps a negative second id from spreading its sign bits
    // over the first. CacheData gets the first id back by shifting right by 32.
    return (std::uint64_t(std::uint32_t(A)) << 32) | std::uint32_t(B);
}

// The ids of a comma list: blanks and empty items allowed, anything that is
// not a whole number reads as 0.
std::vector<int> idsOf(const std::string& List) {
    std::vector<int> ids;
    for (const std::string& item : SplitText(List, ',')) {
        const std::string t = Trim(item);
        if (t.empty()) continue;
        int id = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
        // The whole item has to be consumed: "12" gives 12, while "12a" or a number too large for
        // int gives 0. Such zeros are dropped later, when expanded() and endSideSaldo() keep
        // positive ids.
        ids.push_back(ec == std::errc() && end == t.data() + t.size() ? id : 0);
    }
    return ids;
}

std::string listText(const std::vector<int>& Ids) {
    std::string s;
    // The text ends in a comma, as in "5,8,"; idsOf skips the empty item this leaves.
    for (int id : Ids) s += std::to_string(id) + ",";
    return s;
}

// Codes are both stored and looked up through this key, so letter case and outer blanks make no
// difference. A lookup that bypassed it would miss.
std::string codeKey(const std::string& Code) { return UpperCaseRus(Trim(Code)); }

qx::db::Value dayValue(TDateTime Date) { return qx::db::Value(Date.datePart()); }

// SUM over no rows is NULL in SQL, which counts as a zero amount here. Other values pass as
// integers scaled to four decimals, without floating-point rounding.
Currency moneyValue(const qx::db::Value& V) { return V.isNull() ? Currency() : Currency::fromRaw(V.asScaled4()); }

// Exactly one of Schet and SchetList; else the function's error box.
bool oneOf(const std::string& Schet, const std::string& SchetList, const std::string& Text) {
    const bool hasSchet = !Trim(Schet).empty(), hasList = !Trim(SchetList).empty();
    if (hasSchet != hasList) return true;
    // The callers then return a zero amount, so the message box is what tells a wrong call from a
    // real zero.
    ShowError(Text);
    return false;
}

// The suffix fits functions that take two accounts: "1" yields "Schet1 или SchetList1".
std::string oneOfText(const char* Function, const char* Suffix = "") {
    return std::string(Function) + ": должен быть указан один из параметров: Schet" + Suffix + " или SchetList" +
           Suffix;
}

} // namespace

// The chart of one book and, once CacheData has run, the sums of one period. The chart part can be
// used alone; the sums count just while HasPeriod is set, which periodCache() checks.
struct TBuhBalanceCache {
    struct Account {
        std::string Schet;
        // SaldoType 1 asks for one net balance. With SaldoType 0, an open account that has
        // analytics keeps debit and credit apart, record by record. IsOpen 0 marks a group, and
        // Analitic is the reference its records come from.
        int SaldoType = 0, IsAnalitic = 0, Analitic = 0, IsOpen = 0;
        // For a group: every open account under its code; the accounts
        // whose nearest group it is.
        std::vector<int> ListAll, List;
    };
    struct Figures {
        // Saldo0 and Saldo are signed, debit minus credit, at the start and the end of the period.
        // The four DtSaldo and KtSaldo fields are never negative and are filled just for expanded
        // accounts; for others they stay zero.
        Currency Saldo0, Saldo, DtOborot, KtOborot, DtSaldo0, KtSaldo0, DtSaldo, KtSaldo;
    };

    int IdBook = 0;
    int IdBuhPlan = 0;
    std::unordered_map<int, Account> Accounts;
    // Keyed by codeKey. If a code repeats in the chart, the account read last wins.
    std::unordered_map<std::string, int> IdByCode;

    bool HasPeriod = false;
    TDateTime DateBegin, DateEnd;
    std::unordered_map<int, Figures> Sums;
    // Turnovers by the pair of debit and credit account (0 for a side left empty).
    std::unordered_map<std::uint64_t, Currency> Oborot;

    const Account* find(int Id) const {
        const auto it = Accounts.find(Id);
        return it == Accounts.end() ? nullptr : &it->second;
    }
    int idOf(const std::string& Code) const {
        const auto it = IdByCode.find(codeKey(Code));
        // 0 stands for an unknown code, and callers test for a positive id.
        return it == IdByCode.end() ? 0 : it->second;
    }
    bool isOpen(int Id) const {
        const Account* a = find(Id);
        return a && a->IsOpen == 1;
    }
    // Balances held per analytic record while loading.
    bool isExpanded(int Id) const {
        const Account* a = find(Id);
        return a && a->SaldoType == 0 && a->IsAnalitic == 1 && a->IsOpen == 1;
    }
    // Member picks the column to read. An account without sums had no entries up to the end of the
    // period, so it reads as zero, and the lookup adds nothing to the map.
    Currency figure(int Id, Currency Figures::* Member) const {
        const auto it = Sums.find(Id);
        return it == Sums.end() ? Currency() : it->second.*Member;
    }
};

TBuhOper::TBuhOper(TShop& Shop) : shop_(Shop) { shop_.ShopBuhOper = this; }

TBuhOper::~TBuhOper() {
    // Another TBuhOper may have registered with the shop since, and its pointer must survive this
    // destructor.
    if (shop_.ShopBuhOper == this) shop_.ShopBuhOper = nullptr;
}

namespace {

// Reads the chart of the cache's book: each account in code order, with the
// groups (closed accounts) over it found by the prefixes of its code.
void readChart(TShop& Shop, TBuhBalanceCache& C) {
    const TSelectedRows book =
        SelectRows(Shop.DatabaseName(), "SELECT IdBuhPlan FROM BuhBooks WHERE Id = :Id", {{"Id", C.IdBook}});
    // A book that isn't found gives plan 0.
    C.IdBuhPlan = book.Empty() ? 0 : qx::db::intOf(book.Rows[0][0]);
    const TSelectedRows chart = SelectRows(
        Shop.DatabaseName(),
        "SELECT Id, Schet, SaldoType, IsAnalitic, Analitic, IsOpen FROM BuhPlanSchet WHERE IdBuhPlan = :IdBuhPlan "
        "ORDER BY Schet",
        {{"IdBuhPlan", C.IdBuhPlan}});
    // The loop relies on ORDER BY Schet: a group's code is a prefix of its members' codes and
    // sorts before them, so the group is already in Accounts when a member looks for it. In
    // another order members would be missing from their groups.
    for (const auto& row : chart.Rows) {
        const int id = qx::db::intOf(row[0]);
        TBuhBalanceCache::Account a;
        a.Schet = row[1].isNull() ? std::string() : Trim(row[1].asString());
        a.SaldoType = qx::db::intOf(row[2]);
        a.IsAnalitic = qx::db::intOf(row[3]);
        a.Analitic = qx::db::intOf(row[4]);
        a.IsOpen = qx::db::intOf(row[5]);
        const int length = Utf8Length(a.Schet);
        // Finds the group whose code is the first H characters of this one. The result is null
        // when no account read so far has that code, or when the one that has it isn't closed.
        auto groupAt = [&](int H) -> TBuhBalanceCache::Account* {
            const int g = C.idOf(StrLeft(a.Schet, H));
            if (g == id) return nullptr;
            const auto it = C.Accounts.find(g);
            return it != C.Accounts.end() && it->second.IsOpen == 0 ? &it->second : nullptr;
        };
        // An open account is added to each group above it. With groups "10" and "101", account
        // "1011" enters the ListAll of both. Prefixes start at two characters, so a one-character
        // code is never treated as a group.
        if (a.IsOpen == 1)
            for (int h = 2; h <= length; ++h)
                if (TBuhBalanceCache::Account* g = groupAt(h)) g->ListAll.push_back(id);
        // Here the search runs from the longest prefix down and stops at the first hit, so "1011"
        // enters the List of "101" alone. Closed accounts take part too: "101" enters the List of
        // "10", which gives sideSaldo a tree to walk.
        for (int h = length - 1; h >= 2; --h)
            if (TBuhBalanceCache::Account* g = groupAt(h)) {
                g->List.push_back(id);
                break;
            }
        // Registered after both searches, so that an account can't be found as its own group.
        C.IdByCode[codeKey(a.Schet)] = id;
        C.Accounts[id] = std::move(a);
    }
}

} // namespace

// Loads the chart on first use and again when IdBook has changed, which also discards the period
// sums of the former book. The new cache is filled before it replaces the old one, so a failed
// read leaves the old one in place. The reference holds until the cache is next reset or rebuilt.
TBuhBalanceCache& TBuhOper::chart() {
    if (!BalanceCache || BalanceCache->IdBook != IdBook) {
        auto c = std::make_unique<TBuhBalanceCache>();
        c->IdBook = IdBook;
        readChart(shop_, *c);
        BalanceCache = std::move(c);
    }
    return *BalanceCache;
}

// Null sends the callers to the database. It covers three cases: no cache, a cache of another
// book, and a chart without period sums. The dates are left for the caller to compare.
const TBuhBalanceCache* TBuhOper::periodCache() const {
    return BalanceCache && BalanceCache->IdBook == IdBook && BalanceCache->HasPeriod ? BalanceCache.get() : nullptr;
}

// The next use reads the chart again, and balances come from the database until CacheData is
// called once more.
void TBuhOper::ClearCache() { BalanceCache.reset(); }

// Loads balances and turnovers of all the book's accounts with two grouped queries, one for
// entries before the period and one for those within it. Later calls for the same dates are then
// answered from memory.
void TBuhOper::CacheData(TDateTime DateBegin, TDateTime DateEnd) {
    // The reset makes chart() read the accounts anew and keeps sums of an earlier period from
    // mixing with the new ones.
    BalanceCache.reset();
    TBuhBalanceCache& c = chart();
    c.DateBegin = DateBegin.datePart();
    c.DateEnd = DateEnd.datePart();

    // Per analytic record of the expanded accounts: the balance at the
    // start and at the end of the period.
    struct Record {
        Currency Begin, End;
    };
    std::unordered_map<std::uint64_t, Record> records;
    std::unordered_set<int> expandedWithRows;
    const std::string grouped = "SELECT bo.DtSchet, bo.KtSchet, bo.DtAnalitic, bo.KtAnalitic, SUM(bo.Summa) AS S\n"
                                "FROM BuhOper bo\n";
    const std::string byPairs = "\nGROUP BY bo.DtSchet, bo.KtSchet, bo.DtAnalitic, bo.KtAnalitic";
    // Adds one signed amount, plus for debit and minus for credit. Amounts before the period count
    // in both the opening and the closing balance, those within it in the closing one alone: 100
    // debited before and 30 credited within give an opening balance of 100 and a closing one of
    // 70.
    auto side = [&](int Id, int Analitic, Currency S, bool InPeriod) {
        if (c.isExpanded(Id)) {
            expandedWithRows.insert(Id);
            Record& r = records[pairKey(Id, Analitic)];
            r.End += S;
            if (!InPeriod) r.Begin += S;
        } else {
            TBuhBalanceCache::Figures& f = c.Sums[Id];
            f.Saldo += S;
            if (!InPeriod) f.Saldo0 += S;
        }
    };
    const TSelectedRows before =
        SelectRows(shop_.DatabaseName(), grouped + "WHERE bo.DateOper < :DateBegin AND bo.IdBook = :IdBook" + byPairs,
                   {{"DateBegin", dayValue(c.DateBegin)}, {"IdBook", IdBook}});
    for (const auto& row : before.Rows) {
        const int dt = qx::db::intOf(row[0]), kt = qx::db::intOf(row[1]);
        const Currency s = moneyValue(row[4]);
        // A one-sided entry has 0 on its empty side, and that side is skipped.
        if (dt > 0) side(dt, qx::db::intOf(row[2]), s, false);
        if (kt > 0) side(kt, qx::db::intOf(row[3]), -s, false);
    }
    const TSelectedRows within = SelectRows(
        shop_.DatabaseName(),
        grouped + "WHERE bo.DateOper >= :DateBegin AND bo.DateOper <= :DateEnd AND bo.IdBook = :IdBook" + byPairs,
        {{"DateBegin", dayValue(c.DateBegin)}, {"DateEnd", dayValue(c.DateEnd)}, {"IdBook", IdBook}});
    for (const auto& row : within.Rows) {
        const int dt = qx::db::intOf(row[0]), kt = qx::db::intOf(row[1]);
        const Currency s = moneyValue(row[4]);
        if (dt > 0) {
            // Turnovers are added directly, for expanded accounts as well, because they don't
            // depend on how the analytic records balance out.
            c.Sums[dt].DtOborot += s;
            side(dt, qx::db::intOf(row[2]), s, true);
        }
        if (kt > 0) {
            c.Sums[kt].KtOborot += s;
            side(kt, qx::db::intOf(row[3]), -s, true);
        }
        // The pair is stored even if one side is 0, and it serves GetDtKtOborot.
        c.Oborot[pairKey(dt, kt)] += s;
    }
    // An expanded account's balances are the sums of its records' debit and
    // credit balances.
    for (const auto& [key, r] : records) {
        // Each record falls wholly on one side. Records of +100 and -40 give the account a debit
        // balance of 100 and a credit balance of 40, not a single 60. Subtracting the negative
        // amount turns it into a positive credit.
        TBuhBalanceCache::Figures& f = c.Sums[int(std::uint32_t(key >> 32))];
        if (r.End < Currency()) f.KtSaldo -= r.End;
        else f.DtSaldo += r.End;
        if (r.Begin < Currency()) f.KtSaldo0 -= r.Begin;
        else f.DtSaldo0 += r.Begin;
    }
    // This has to wait until all the records are spread: the net balance of an expanded account is
    // its debit total minus its credit total, 100 - 40 = 60 in the case above.
    for (int id : expandedWithRows) {
        TBuhBalanceCache::Figures& f = c.Sums[id];
        f.Saldo = f.DtSaldo - f.KtSaldo;
        f.Saldo0 = f.DtSaldo0 - f.KtSaldo0;
    }
    // Set last, so that if a query throws, periodCache() does not offer half-filled sums.
    c.HasPeriod = true;
}

// ---------------------------------------------------------------------------
// Account lists

std::vector<int> TBuhOper::expanded(const std::vector<int>& Ids) {
    // Replaces each group by the open accounts under it and adds the group's own id, so entries
    // posted directly to the group count too. Repeats are dropped: a list naming both a group and
    // one of its accounts counts that account once. An id missing from the chart stays in the list
    // if it is positive.
    const TBuhBalanceCache& c = chart();
    std::vector<int> out;
    std::unordered_set<int> seen;
    auto keep = [&](int Id) {
        if (Id > 0 && seen.insert(Id).second) out.push_back(Id);
    };
    for (int id : Ids) {
        if (!c.isOpen(id))
            if (const TBuhBalanceCache::Account* a = c.find(id))
                for (int child : a->ListAll) keep(child);
        keep(id);
    }
    return out;
}

std::string TBuhOper::ExpandSchetList(const std::string& List) { return listText(expanded(idsOf(List))); }

// The two arguments differ in kind: SchetList holds account ids, Schet a single account code. An
// unknown code gives an empty list, and the functions built on it then return zero without a
// message.
std::vector<int> TBuhOper::listOrSchet(const std::string& Schet, const std::string& SchetList) {
    if (!Trim(SchetList).empty()) return idsOf(SchetList);
    const int id = chart().idOf(Schet);
    return id > 0 ? std::vector<int>{id} : std::vector<int>{};
}

// Doesn't look at dates: the caller must first have matched the cached period with periodCache().
Currency TBuhOper::SumFromCache(TCachedFigure Figure, const std::string& Schet, const std::string& SchetList) {
    using F = TBuhBalanceCache::Figures;
    Currency F::* member = Figure == TCachedFigure::Saldo0     ? &F::Saldo0
                           : Figure == TCachedFigure::Saldo    ? &F::Saldo
                           : Figure == TCachedFigure::DtOborot ? &F::DtOborot
                                                               : &F::KtOborot;
    const std::vector<int> ids = expanded(listOrSchet(Schet, SchetList));
    const TBuhBalanceCache& c = chart();
    Currency sum;
    for (int id : ids) sum += c.figure(id, member);
    return sum;
}

// ---------------------------------------------------------------------------
// Balances

Currency TBuhOper::endSaldoOf(TDateTime DateEnd, const std::vector<int>& Ids) {
    // With no accounts there is nothing to restrict the query to, so the answer is zero straight
    // away.
    if (Ids.empty()) return Currency();
    Currency result;
    // One query per side, the credit sum subtracted. An entry between two accounts of the list is
    // added once and taken off once, so transfers inside a group cancel out.
    for (const auto& [field, debit] : {std::pair{"bo.DtSchet", true}, std::pair{"bo.KtSchet", false}}) {
        TSqlCondition in = SQLWhereFromCommaString(listText(Ids), field, "Schet");
        TSqlParamValues params = in.Params;
        params.push_back({"DateEnd", dayValue(DateEnd)});
        params.push_back({"IdBook", IdBook});
        const Currency s = moneyValue(
            SelectOneValue(shop_.DatabaseName(),
                           "SELECT SUM(bo.Summa) AS S FROM BuhOper bo\n"
                           "WHERE bo.DateOper <= :DateEnd AND bo.IdBook = :IdBook\n\tAND " + in.Text,
                           params));
        result += debit ? s : -s;
    }
    return result;
}

Currency TBuhOper::GetEndSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList) {
    if (!oneOf(Schet, SchetList, oneOfText("GetEndSaldo"))) return Currency();
    const TDateTime day = DateEnd.datePart();
    // The period's opening balance doubles as the closing balance of the day before. With 1 to 31
    // March cached, a request for the last day of February uses Saldo0 and one for 31 March uses
    // Saldo, while 15 March goes to the database.
    if (const TBuhBalanceCache* c = periodCache()) {
        if (c->DateBegin == day + 1) return SumFromCache(TCachedFigure::Saldo0, Schet, SchetList);
        if (c->DateEnd == day) return SumFromCache(TCachedFigure::Saldo, Schet, SchetList);
    }
    return endSaldoOf(day, expanded(listOrSchet(Schet, SchetList)));
}

Currency TBuhOper::GetBeginSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& SchetList) {
    // The balance at the start of a day is the balance at the end of the previous one, so entries
    // of DateBegin itself are left out.
    return GetEndSaldo(DateBegin.datePart() - 1, Schet, SchetList);
}

// Returns the debit and the credit total of one account, each record netted on its own first. Both
// numbers are zero or positive.
std::pair<Currency, Currency> TBuhOper::CalcAnalitSaldo(int IdSchet, TDateTime DateEnd) {
    const TSelectedRows rows = SelectRows(shop_.DatabaseName(),
                                          "SELECT DtSchet, KtSchet, DtAnalitic, KtAnalitic, SUM(Summa) AS S\n"
                                          "FROM BuhOper\n"
                                          "WHERE DateOper <= :DateEnd AND IdBook = :IdBook AND "
                                          "(DtSchet = :IdSchet OR KtSchet = :IdSchet)\n"
                                          "GROUP BY DtSchet, KtSchet, DtAnalitic, KtAnalitic",
                                          {{"DateEnd", dayValue(DateEnd)}, {"IdBook", IdBook}, {"IdSchet", IdSchet}});
    std::unordered_map<int, Currency> records;
    for (const auto& row : rows.Rows) {
        const Currency s = moneyValue(row[4]);
        // Two separate tests, not an either-or: a transfer within the account touches both
        // records. Moving 50 from record 1 to record 2 leaves +50 on record 2 and -50 on record 1,
        // so with no other entries the result is debit 50, credit 50.
        if (qx::db::intOf(row[0]) == IdSchet) records[qx::db::intOf(row[2])] += s;
        if (qx::db::intOf(row[1]) == IdSchet) records[qx::db::intOf(row[3])] -= s;
    }
    Currency debit, credit;
    for (const auto& [record, s] : records) {
        if (s < Currency()) credit -= s;
        else debit += s;
    }
    return {debit, credit};
}

// Balance of one side for an account or a group. The rules are tried in order: netted accounts,
// groups, accounts with analytics, and then plain accounts, which are netted as well. DateEnd must
// be without a time, since it is compared with the cached dates.
Currency TBuhOper::sideSaldo(int IdSchet, TDateTime DateEnd, bool Debit, int Depth) {
    const TBuhBalanceCache& c = chart();
    const TBuhBalanceCache::Account* a = c.find(IdSchet);
    auto net = [&] {
        const Currency s = endSaldoOf(DateEnd, expanded({IdSchet}));
        // Seen from the other side the balance changes sign: a debit balance of 30 is 30 for debit
        // and -30 for credit.
        return Debit ? s : -s;
    };
    // Tested before the group rule, so a closed account with SaldoType 1 is netted over everything
    // under it and not added up child by child.
    if (a && a->SaldoType == 1) return net();
    if (!a || a->IsOpen != 1) {
        // A group: its children's positive balances of the side. Codes get
        // longer down the tree, so the depth only guards against a chart
        // that repeats codes.
        Currency sum;
        if (!a || Depth > 64) return sum;
        // A copy, because the recursive calls go through chart() again and the loop shouldn't
        // depend on the cached list staying put.
        const std::vector<int> children = a->List;
        for (int child : children) {
            const Currency s = sideSaldo(child, DateEnd, Debit, Depth + 1);
            // Children on the opposite side are left out, not offset. Two plain accounts at +100
            // and -40 give the group a debit balance of 100 and a credit balance of 40.
            if (s > Currency()) sum += s;
        }
        return sum;
    }
    if (a->IsAnalitic == 1) {
        using F = TBuhBalanceCache::Figures;
        if (const TBuhBalanceCache* p = periodCache()) {
            if (p->DateBegin == DateEnd + 1) return p->figure(IdSchet, Debit ? &F::DtSaldo0 : &F::KtSaldo0);
            if (p->DateEnd == DateEnd) return p->figure(IdSchet, Debit ? &F::DtSaldo : &F::KtSaldo);
        }
        // The cached period doesn't end or begin at this date, so the records are netted anew from
        // the database.
        const auto [debit, credit] = CalcAnalitSaldo(IdSchet, DateEnd);
        return Debit ? debit : credit;
    }
    return net();
}

Currency TBuhOper::GetSchetEndDtSaldo(int IdSchet, TDateTime DateEnd) {
    // An id that isn't in the chart gives zero without a message.
    return sideSaldo(IdSchet, DateEnd.datePart(), true, 0);
}

Currency TBuhOper::GetSchetEndKtSaldo(int IdSchet, TDateTime DateEnd) {
    return sideSaldo(IdSchet, DateEnd.datePart(), false, 0);
}

Currency TBuhOper::endSideSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList,
                                bool Debit) {
    if (!oneOf(Schet, SchetList, oneOfText(Debit ? "GetEndDtSaldo" : "GetEndKtSaldo"))) return Currency();
    // A code names its account, as it does for the other functions.
    std::vector<int> ids;
    // Only repeated ids are removed. Groups aren't expanded here, because sideSaldo applies its
    // own rule to a group and needs to receive it whole.
    std::unordered_set<int> seen;
    for (int id : listOrSchet(Schet, SchetList))
        if (id > 0 && seen.insert(id).second) ids.push_back(id);
    Currency sum;
    for (int id : ids) sum += sideSaldo(id, DateEnd.datePart(), Debit, 0);
    return sum;
}

Currency TBuhOper::GetEndDtSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList) {
    return endSideSaldo(DateEnd, Schet, SchetList, true);
}

Currency TBuhOper::GetEndKtSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& SchetList) {
    return endSideSaldo(DateEnd, Schet, SchetList, false);
}

Currency TBuhOper::GetBeginDtSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& SchetList) {
    return GetEndDtSaldo(DateBegin.datePart() - 1, Schet, SchetList);
}

Currency TBuhOper::GetBeginKtSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& SchetList) {
    return GetEndKtSaldo(DateBegin.datePart() - 1, Schet, SchetList);
}

// ---------------------------------------------------------------------------
// Turnovers

Currency TBuhOper::oborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet,
                          const std::string& SchetList, bool Debit) {
    if (!oneOf(Schet, SchetList, oneOfText(Debit ? "GetDtOborot" : "GetKtOborot"))) return Currency();
    const TDateTime begin = DateBegin.datePart(), end = DateEnd.datePart();
    // Both ends of the period must match: turnovers are cached as totals, from which a shorter
    // stretch can't be derived.
    if (const TBuhBalanceCache* c = periodCache(); c && c->DateBegin == begin && c->DateEnd == end)
        return SumFromCache(Debit ? TCachedFigure::DtOborot : TCachedFigure::KtOborot, Schet, SchetList);
    const std::vector<int> ids = expanded(listOrSchet(Schet, SchetList));
    if (ids.empty()) return Currency();
    // Just the chosen side is tested against the list, so an entry between two accounts of one
    // group counts in both the debit and the credit turnover of that group.
    TSqlCondition in = SQLWhereFromCommaString(listText(ids), Debit ? "bo.DtSchet" : "bo.KtSchet", "Schet");
    TSqlParamValues params = in.Params;
    params.push_back({"DateBegin", dayValue(begin)});
    params.push_back({"DateEnd", dayValue(end)});
    params.push_back({"IdBook", IdBook});
    return moneyValue(SelectOneValue(shop_.DatabaseName(),
                                     "SELECT SUM(bo.Summa) AS S FROM BuhOper bo\n"
                                     "WHERE bo.DateOper >= :DateBegin AND bo.DateOper <= :DateEnd AND "
                                     "bo.IdBook = :IdBook\n\tAND " + in.Text,
                                     params));
}

Currency TBuhOper::GetDtOborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet,
                               const std::string& SchetList) {
    return oborot(DateBegin, DateEnd, Schet, SchetList, true);
}

Currency TBuhOper::GetKtOborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet,
                               const std::string& SchetList) {
    return oborot(DateBegin, DateEnd, Schet, SchetList, false);
}

// Sums the entries that debit an account of the first set and credit one of the second. Groups are
// expanded on both sides before the cache or the database is asked.
Currency TBuhOper::GetDtKtOborot(TDateTime DateBegin, TDateTime DateEnd, const std::string& Schet1,
                                 const std::string& Schet2, const std::string& SchetList1,
                                 const std::string& SchetList2) {
    if (!oneOf(Schet1, SchetList1, oneOfText("GetDtKtOborot", "1")) ||
        !oneOf(Schet2, SchetList2, oneOfText("GetDtKtOborot", "2")))
        return Currency();
    const TDateTime begin = DateBegin.datePart(), end = DateEnd.datePart();
    const std::vector<int> debit = expanded(listOrSchet(Schet1, SchetList1));
    const std::vector<int> credit = expanded(listOrSchet(Schet2, SchetList2));
    if (debit.empty() || credit.empty()) return Currency();
    if (const TBuhBalanceCache* c = periodCache(); c && c->DateBegin == begin && c->DateEnd == end) {
        Currency sum;
        // The ids in each list are unique, so no pair is added twice. A pair missing from the map
        // had no entries in the period.
        for (int dt : debit)
            for (int kt : credit)
                if (const auto it = c->Oborot.find(pairKey(dt, kt)); it != c->Oborot.end()) sum += it->second;
        return sum;
    }
    // Both conditions go into one statement, so each gets its own name, "Dt" and "Kt", to keep
    // their parameters apart.
    TSqlCondition dt = SQLWhereFromCommaString(listText(debit), "bo.DtSchet", "Dt");
    TSqlCondition kt = SQLWhereFromCommaString(listText(credit), "bo.KtSchet", "Kt");
    TSqlParamValues params = dt.Params;
    params.insert(params.end(), kt.Params.begin(), kt.Params.end());
    params.push_back({"DateBegin", dayValue(begin)});
    params.push_back({"DateEnd", dayValue(end)});
    params.push_back({"IdBook", IdBook});
    return moneyValue(SelectOneValue(shop_.DatabaseName(),
                                     "SELECT SUM(bo.Summa) AS S FROM BuhOper bo\n"
                                     "WHERE bo.DateOper >= :DateBegin AND bo.DateOper <= :DateEnd AND "
                                     "bo.IdBook = :IdBook\n\tAND " + dt.Text + " AND " + kt.Text,
                                     params));
}

// ---------------------------------------------------------------------------
// One analytic record

Currency TBuhOper::GetEndAnalitSaldo(TDateTime DateEnd, const std::string& Schet, const std::string& Code) {
    // Each lookup depends on the one before: code to account, account to reference, reference and
    // record code to record id. A failure at any step shows its own message and returns zero.
    const TBuhBalanceCache& c = chart();
    const int id = c.idOf(Schet);
    if (id <= 0) {
        ShowError("TBuhOper.GetEndAnalitSaldo: Счет " + Schet + " не найден в плане счетов");
        return Currency();
    }
    if (!c.isOpen(id)) {
        ShowError("TBuhOper.GetEndAnalitSaldo: Счет " + Schet + " должен быть открыт");
        return Currency();
    }
    // The account is known to exist at this point, since isOpen() is false for an id without one.
    const int kind = c.find(id)->Analitic;
    if (kind <= 0) {
        ShowError("TBuhOper.GetEndAnalitSaldo: Не найден справочник аналитики для счета " + Schet);
        return Currency();
    }
    const int record = qx::db::intOf(SelectOneValue(shop_.DatabaseName(),
                                                    "SELECT Id FROM CommonSpr WHERE Id_Type = :IdType AND Code = :Code",
                                                    {{"IdType", kind}, {"Code", UpperCaseRus(Code)}}));
    if (record <= 0) {
        ShowError("TBuhOper.GetEndAnalitSaldo: Не найдена аналитика " + Code + " для счета " + Schet);
        return Currency();
    }
    const TSqlParamValues params = {
        {"Dat", dayValue(DateEnd)}, {"IdSchet", id}, {"IdAnalit", record}, {"IdBook", IdBook}};
    // Read from the database even if the period is cached, because CacheData folds the records
    // into account totals and doesn't keep them. Debit and credit are summed apart, and the result
    // is positive when debit prevails.
    const Currency debit = moneyValue(SelectOneValue(shop_.DatabaseName(),
                                                     "SELECT SUM(Summa) AS S FROM BuhOper\n"
                                                     "WHERE DateOper <= :Dat AND DtSchet = :IdSchet AND "
                                                     "DtAnalitic = :IdAnalit AND IdBook = :IdBook",
                                                     params));
    const Currency credit = moneyValue(SelectOneValue(shop_.DatabaseName(),
                                                      "SELECT SUM(Summa) AS S FROM BuhOper\n"
                                                      "WHERE DateOper <= :Dat AND KtSchet = :IdSchet AND "
                                                      "KtAnalitic = :IdAnalit AND IdBook = :IdBook",
                                                      params));
    return debit - credit;
}

Currency TBuhOper::GetBeginAnalitSaldo(TDateTime DateBegin, const std::string& Schet, const std::string& Code) {
    return GetEndAnalitSaldo(DateBegin.datePart() - 1, Schet, Code);
}

// ---------------------------------------------------------------------------
// Opening balances

namespace {

// The book's start, or no date.
TDateTime bookBegin(TShop& Shop, int Book) {
    const qx::db::Value v =
        SelectOneValue(Shop.DatabaseName(), "SELECT DateBegin FROM BuhBooks WHERE Id = :Id", {{"Id", Book}});
    // A missing start date becomes the empty date, on which WriteOpeningSaldo refuses to write.
    return v.isNull() ? TDateTime() : v.asDateTime().datePart();
}

// The opening entries of an account (and record) in a book: one-sided, of
// no document, dated the day before the book starts.
const char* const kOpeningEntries =
    "((DtSchet = :Schet AND KtSchet = 0 AND DtAnalitic = :Analitic) OR "
    "(KtSchet = :Schet AND DtSchet = 0 AND KtAnalitic = :Analitic)) AND "
    "IdBook = :IdBook AND DateOper = :DateOper AND COALESCE(IdMain, 0) = 0";

} // namespace

// Replaces the opening balance of an account, or of one of its analytic records, by deleting the
// former entries and inserting up to two new ones in the same transaction. Zero debit and zero
// credit therefore just clear it. Refusals return false with a text in ErrorText.
bool TBuhOper::WriteOpeningSaldo(int Book, int IdSchet, int IdAnalitic, Currency Debit, Currency Credit,
                                 int Section, std::string& ErrorText) {
    ErrorText.clear();
    if (!shop_.User || !shop_.User->HasRight(Section, 1)) {
        ErrorText = "Нет прав на изменение вступительного баланса";
        return false;
    }
    if (Book <= 0 || IdSchet <= 0) {
        ErrorText = "Не указан счет вступительного баланса";
        return false;
    }
    const TDateTime begin = bookBegin(shop_, Book);
    if (begin.isEmptyDate()) {
        ErrorText = "Не указана дата начала бухгалтерской книги";
        return false;
    }
    // Dated one day before the start so that the balance at the book's start includes it: for a
    // book starting on 1 January the entries carry 31 December, the day GetBeginSaldo looks back
    // to.
    const TDateTime day = begin - 1;
    ClearDateActualCache();
    // Checked in the transaction that writes, with the book held as the
    // closing of the books holds it.
    OwnGlobalTransaction tx(shop_.Connection());
    try {
        // Held before the date is checked, so it can't move before the entries are written.
        LockBookDateActual(Book);
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    if (!CheckBookDateActual(Book, false, day)) {
        ErrorText = BookDateActualWarning(GetBookDateActual(Book));
        return false;
    }
    // Removing the former entries first makes a repeated call replace the balance, not add to it.
    ExecStatement(shop_.DatabaseName(), std::string("DELETE FROM BuhOper WHERE ") + kOpeningEntries,
                  {{"Schet", IdSchet}, {"Analitic", IdAnalitic}, {"IdBook", Book}, {"DateOper", dayValue(day)}});
    for (const auto& [sum, debit] : {std::pair{Credit, false}, std::pair{Debit, true}}) {
        // A zero side gets no row, so a debit of 500 with no credit makes one entry.
        if (sum.isZero()) continue;
        // IdMain 0 and an empty opposite account are what kOpeningEntries looks for; entries
        // written otherwise would not be found and replaced next time. SummaV repeats the amount,
        // with CursV 1 and IdValuta 0.
        ExecStatement(shop_.DatabaseName(),
                      "INSERT INTO BuhOper (Id, IdBook, IdMain, IsManual, DateDoc, DateOper, DtSchet, KtSchet, "
                      "DtAnalitic, KtAnalitic, Name, Summa, SummaV, CursV, IdValuta) VALUES (:Id, :IdBook, 0, 0, "
                      ":DateOper, :DateOper, :DtSchet, :KtSchet, :DtAnalitic, :KtAnalitic, :Name, :Summa, :Summa, 1, "
                      "0)",
                      {{"Id", shop_.idGenerator().NextId("BuhOper")},
                       {"IdBook", Book},
                       {"DateOper", dayValue(day)},
                       {"DtSchet", debit ? IdSchet : 0},
                       {"KtSchet", debit ? 0 : IdSchet},
                       {"DtAnalitic", debit ? IdAnalitic : 0},
                       {"KtAnalitic", debit ? 0 : IdAnalitic},
                       {"Name", std::string(kOpeningName)},
                       {"Summa", sum}});
    }
    // The code is read just for the log text below.
    const std::string code = Trim(
        SelectOneValue(shop_.DatabaseName(), "SELECT Schet FROM BuhPlanSchet WHERE Id = :Id", {{"Id", IdSchet}})
            .asString());
    if (shop_.User)
        shop_.User->WriteDocAction(kOpeningActionRegister, IdSchet, 1, "BUHOPER",
                                   "Вступительный баланс счета " + code +
                                       (IdAnalitic > 0 ? " (аналитика " + std::to_string(IdAnalitic) + ")" : "") +
                                       ": дебет " + Debit.toFixed(2) + ", кредит " + Credit.toFixed(2),
                                   0);
    // The deletion, the new entries and the log record are complete by now; the refusals above
    // return without reaching this commit.
    tx.commit();
    return true;
}
