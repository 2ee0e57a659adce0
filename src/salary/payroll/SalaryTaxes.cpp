// The taxes of the payroll: income tax and the social contributions are
// taken on the income of the year so far, so a month's tax is the tax on
// the year's income less what earlier months, other divisions and a
// previous place of work already account for. This file reads those inputs
// (the periods of the year, the tax reference, the card's amounts of the
// year and the tax data stored for it), computes both taxes for the script
// of their kinds and keeps the tax data to store until the card is done.

#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/SalaryTaxState.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace {

// Null counts as zero, so rows that an outer join left without an account add nothing to the sums.
Currency moneyAt(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? Currency() : v.toMoney();
}
// Null gives 0, which the callers read as "not set": no base, no discount, no birth year limit.
int intAt(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? 0 : int(qx::db::intOf(v));
}
// A null date becomes the empty date, which the period checks take as an open end. The time of day
// is dropped so that comparisons work on whole days.
TDateTime dateAt(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? TDateTime() : v.asDateTime().datePart();
}

// Builds the list form that SQLWhereFromCommaString takes, such as "3,4"; no ids give an empty
// text.
std::string joined(const std::vector<int>& Ids) {
    std::string s;
    for (int id : Ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

// Amounts in the explanation.
std::string amount(Currency V) { return V.toFixed(2); }

// The helper takes the value first, RoundToDigits takes the digits first. The value passes through
// double on the way.
Currency roundedTo(Currency V, int Digits) { return Currency::fromDouble(RoundToDigits(Digits, V.toDouble())); }

TDateTime monthBegin(int Year, int Month) { return TDateTime::fromDate(Year, Month, 1); }
// Stepping back a day from the first of the next month handles month lengths and leap years: for
// February 2024 it is March 1 less one day, February 29. December is separate, as month 13 does
// not exist.
TDateTime monthEnd(int Year, int Month) {
    return Month == 12 ? TDateTime::fromDate(Year, 12, 31) : TDateTime::fromDate(Year, Month + 1, 1) - 1;
}

// The long name of a month padded with blanks to 10 characters.
std::string paddedMonth(int Month) {
    // Month must be 1 to 12, since it indexes the name table directly.
    std::string name = RusLongMonthNames[Month - 1];
    size_t chars = 0;
    // Characters are counted, not bytes: continuation bytes of UTF-8 are passed over. "Май" takes
    // six bytes but counts as three characters, so seven blanks are added and the columns of the
    // explanation line up.
    for (unsigned char c : name)
        if ((c & 0xC0) != 0x80) ++chars;
    for (; chars < 10; ++chars) name += ' ';
    return name;
}

// A privilege of the employee and the dates it is in force.
struct TEmployeePrivilege {
    int IdPrivilege = 0;
    TDateTime DateBegin, DateEnd;
    // Outside the month window [Begin, End] it does not count.
    bool InForce(TDateTime Begin, TDateTime End) const {
        // The privilege has to cover the whole window. One that starts on March 10 fails for a
        // window from March 1, but holds if the caller moved the window's start to an employment
        // on March 10. An empty date sets no limit on its side.
        return !((!DateBegin.isEmptyDate() && DateBegin > Begin) || (!DateEnd.isEmptyDate() && DateEnd < End));
    }
};

// The employee's privileges of a tax that are not cancelled (the income tax
// and the social tax share the filter).
std::vector<TEmployeePrivilege> employeePrivileges(std::string_view Db, int IdEmployee, int TaxType) {
    // The two taxes keep the kind of a row in different columns. The column name comes from these
    // two constants, while the values are bound as parameters. Kind 3 is the one sortReference
    // files under Privileges.
    const std::string kind = TaxType == 1 ? "typerecord1" : "typerecord2";
    const TSelectedRows r = SelectRows(
        Db,
        "select sl_EmployeePrivilege.DateBegin, sl_EmployeePrivilege.DateEnd, sl_EmployeePrivilege.IdPrivilege\n"
        "from sl_EmployeePrivilege left outer join sl_TaxDataList on sl_TaxDataList.Id = sl_EmployeePrivilege.idprivilege\n"
        "where sl_EmployeePrivilege.IdEmployee = :IdEmployee and sl_EmployeePrivilege.Status >= 0 and \n"
        "      sl_TaxDataList.taxtype=:TaxType and sl_TaxDataList." +
            kind + "=3 and sl_TaxDataList.Status >= 0",
        {{"IdEmployee", qx::db::Value(IdEmployee)}, {"TaxType", qx::db::Value(TaxType)}});
    // The list may name the same privilege more than once with different dates; callers test each
    // entry by itself.
    std::vector<TEmployeePrivilege> list;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        list.push_back({intAt(r, i, "IdPrivilege"), dateAt(r, i, "DateBegin"), dateAt(r, i, "DateEnd")});
    return list;
}

} // namespace


// Replaces the whole state, the period's part as well as the card's. References obtained from
// taxState before this call become invalid.
void TSalaryCalculation::clearSeasonTaxes() { tax_ = std::make_unique<TSalaryTaxState>(); }

// Creates the state on first use, so readers need no null check. The Write methods test tax_
// directly instead, to tell that nothing has been calculated.
TSalaryTaxState& TSalaryCalculation::taxState() {
    if (!tax_) clearSeasonTaxes();
    return *tax_;
}

// Prepares for the next card and keeps what belongs to the period: its months, the reference, the
// income tax rates and the contents of the bases. Without it the read flags would let the next
// card reuse this card's amounts. Rates is not cleared here because ReadSocialTaxRates empties it
// on each run.
void TSalaryCalculation::clearCardTaxes() {
    TSalaryTaxState& t = taxState();
    t.YearRead = t.FirmRead = t.OtherRead = t.DataRead = false;
    t.Own.clear();
    t.Firm.clear();
    t.Other.clear();
    t.TNums.clear();
    t.PrevWork.clear();
    t.EarlierSumma.clear();
    t.EarlierInTax.clear();
    t.NotTaken.clear();
    t.OtherCards.clear();
    t.SocialPrev.clear();
    t.SocialEarlier.clear();
    t.SocialValues.clear();
    t.SocialPercents.clear();
    t.IncomeValues.clear();
    t.IncomeRates.clear();
    t.Privileges.clear();
    t.SocialPrivileges.clear();
}

void TSalaryCalculation::addPrimLine(const std::string& Line) {
    // The line break goes in front of a new line and not after it, so the text ends with its last
    // line. CalculateSurTaxSum depends on that when it examines this line.
    if (!S_IOPrim.empty()) S_IOPrim += "\n";
    S_IOPrim += Line;
}

// ---------------------------------------------------------------------------
// Periods of the year and the tax reference

void TSalaryCalculation::ReadYearSeasons(TDateTime Date) {
    TSalaryTaxState& t = taxState();
    // Takes the periods that began on or after January 1 and ended before Date. The period
    // containing Date is therefore left out, and its amounts have to be added separately by those
    // who sum the year.
    t.SeasonMonth.clear();
    t.Archived.clear();
    t.YearToEnd.clear();
    const std::string db = salary_.Shop().DatabaseName();
    const TDateTime yearBegin = TDateTime::fromDate(Date.year(), 1, 1);
    const TSelectedRows r =
        SelectRows(db, "select * from sl_SeasonList where DateBegin >= :DateBegin0 and DateEnd < :DateBegin",
                   {{"DateBegin0", qx::db::Value(yearBegin)}, {"DateBegin", qx::db::Value(Date)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        t.SeasonMonth[id] = dateAt(r, i, "DateBegin").month();
        // Archived periods keep their accounts in tables with the prefix Arc; periodLists uses
        // this set to choose the table.
        if (intAt(r, i, "IsInArchive") == 1) t.Archived.insert(id);
    }
    // For calculation by priority of divisions a second list is needed, which unlike SeasonMonth
    // also takes in the current period: those lying wholly between January 1 and DateEnd.
    if (UsePrioritetDivision && !DateBegin.isEmptyDate()) {
        const TDateTime begin0 = TDateTime::fromDate(DateBegin.year(), 1, 1);
        const TSelectedRows y = SelectRows(db,
                                           "select * from sl_SeasonList where dateBegin between :DateBegin0 and :DateEnd "
                                           "and DateEnd between :DateBegin0 and :DateEnd",
                                           {{"DateBegin0", qx::db::Value(begin0)}, {"DateEnd", qx::db::Value(DateEnd)}});
        std::vector<int> ids;
        for (size_t i = 0; i < y.Rows.size(); ++i) ids.push_back(intAt(y, i, "Id"));
        t.YearToEnd = joined(ids);
    }
}

void TSalaryCalculation::OpenTaxDataList() {
    TSalaryTaxState& t = taxState();
    // The reference is read once for the period and shared by both taxes; clearSeasonTaxes makes
    // it be read again.
    if (t.RefOpen) return;
    // Takes rows that are not cancelled and are in force on DateBegin; a null date at either end
    // means no limit there.
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                       "select t1.*\nfrom sl_TaxDataList t1\nwhere t1.Status >= 0\n"
                                       "and ((t1.datebegin <= :DateBegin) or (t1.datebegin  is null))\n"
                                       "and ((t1.dateend >= :DateBegin) or (t1.dateend is null))\norder by t1.Id",
                                       {{"DateBegin", qx::db::Value(DateBegin)}});
    t.Refs.clear();
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        TTaxRef x;
        x.Id = intAt(r, i, "Id");
        x.Code = r.Field(i, "Code").isNull() ? std::string() : Trim(r.Field(i, "Code").asString());
        x.TaxType = intAt(r, i, "TaxType");
        x.TypeRecord1 = intAt(r, i, "TypeRecord1");
        x.TypeRecord2 = intAt(r, i, "TypeRecord2");
        x.IdIOTableIn = intAt(r, i, "IdIOTableIn");
        x.IdIncomeDiscount = intAt(r, i, "IdIncomeDiscount");
        x.IncomeType = intAt(r, i, "IncomeType");
        x.IdSocialFund = intAt(r, i, "IdSocialFund");
        x.Income1 = moneyAt(r, i, "Income1");
        x.Income2 = moneyAt(r, i, "Income2");
        x.Summa = moneyAt(r, i, "Summa");
        t.Refs.push_back(std::move(x));
    }
    // Set after the loop, so a failed read leaves the reference marked as not open and the next
    // call tries again.
    t.RefOpen = true;
}

namespace {

// Files the rows of one tax into lists by their kind, taken from TypeRecord1 for income tax and
// TypeRecord2 for the social tax. The calculations then walk these lists and do not look at the
// raw rows.
void sortReference(const std::vector<TTaxRef>& Refs, int TaxType, TTaxLists& L) {
    for (const TTaxRef& x : Refs) {
        if (x.TaxType != TaxType) continue;
        const int type = TaxType == 1 ? x.TypeRecord1 : x.TypeRecord2;
        switch (type) {
        case 1:
            // Income rows without a base are left out here, and deduction rows likewise below.
            // GetYearSum takes a base of 0 to mean a single kind of payment, so such a row would
            // be summed under the wrong rule.
            if (x.IdIOTableIn > 0) {
                L.IncomeBase[x.Id] = x.IdIOTableIn;
                if (x.IdIncomeDiscount > 0) L.IncomeDiscount[x.Id] = x.IdIncomeDiscount;
                // The class decides which tax base the income goes to: the type of income for
                // income tax, the fund for the social tax.
                L.IncomeClass[x.Id] = TaxType == 1 ? x.IncomeType : x.IdSocialFund;
            }
            break;
        case 2:
            if (x.IdIOTableIn > 0) L.DeductionBase[x.Id] = x.IdIOTableIn;
            break;
        case 3: L.Privileges[x.Id] = x; break;
        case 4: L.Discounts[x.Id] = x.Summa; break;
        case 5: L.TaxKinds[x.Id] = x.IncomeType; break;
        default: break;
        }
    }
    L.Read = true;
}

} // namespace

void TSalaryCalculation::ReadIncomeTaxDataList() {
    TSalaryTaxState& t = taxState();
    if (t.Income.Read) return;
    OpenTaxDataList();
    // Codes are taken from all rows of the reference, not just this tax. Reading the other tax
    // later writes the same values again, so the order of the two reads does not matter.
    for (const TTaxRef& x : t.Refs) t.Codes[x.Id] = x.Code;
    sortReference(t.Refs, 1, t.Income);
}

// The same for the social tax, from the shared reference; the flag Read sits in the lists and is
// set by sortReference.
void TSalaryCalculation::ReadSocialTaxDataList() {
    TSalaryTaxState& t = taxState();
    if (t.Social.Read) return;
    OpenTaxDataList();
    for (const TTaxRef& x : t.Refs) t.Codes[x.Id] = x.Code;
    sortReference(t.Refs, 2, t.Social);
}

// ---------------------------------------------------------------------------
// Amounts of the year and the stored tax data

namespace {

// The working and the archive list of periods, each with its table prefix.
std::vector<std::pair<std::string, std::string>> periodLists(const TSalaryTaxState& T, int Current) {
    // Splits the periods by where their tables are. With periods 1 and 2 archived, 3 not, and
    // Current 4, the result is an unprefixed list "3,4" and a list "1,2" with the prefix Arc.
    // Empty lists are omitted, so no query runs without periods.
    std::vector<int> working, archive;
    for (const auto& [id, month] : T.SeasonMonth) (T.Archived.count(id) ? archive : working).push_back(id);
    // Callers pass 0 to leave the current period out, as ReadYearAmounts does because GetYearSum
    // takes those amounts from sums_.
    if (Current > 0) working.push_back(Current);
    std::vector<std::pair<std::string, std::string>> lists;
    if (!working.empty()) lists.push_back({"", joined(working)});
    if (!archive.empty()) lists.push_back({"Arc", joined(archive)});
    return lists;
}

void append(TSqlParamValues& P, const TSqlCondition& C) { P.insert(P.end(), C.Params.begin(), C.Params.end()); }

} // namespace

void TSalaryCalculation::ReadYearAmounts() {
    TSalaryTaxState& t = taxState();
    // One read per card: GetYearSum is called many times afterwards and works from memory until
    // clearCardTaxes resets the flag.
    if (t.YearRead) return;
    t.YearRead = true;
    const std::string db = salary_.Shop().DatabaseName();
    for (const auto& [prefix, list] : periodLists(t, 0)) {
        const TSqlCondition seasons = SQLWhereFromCommaString(list, "ek.IdSeason", "S");
        std::string sql = "select pa.IdInOut, pa.EndSum, ek.IdSeason\nfrom sl_" + prefix + "EmpKartBySeason ek \n" +
                          "\tleft outer join sl_" + prefix + "PersonalAccount pa on pa.IdEmpKartBySeason = ek.Id\n" +
                          "\tleft outer join sl_EmployeeKart k on k.Id = ek.IdEmployeeKart\nwhere " + seasons.Text;
        TSqlParamValues p = seasons.Params;
        // Three ways to say whose income counts: all cards of the employee in this division, this
        // card alone, or this card with its earlier ones from PrevKartList. ReadEmployeeTaxData
        // makes the same choice, and the two must agree, or amounts and stored tax data would
        // cover different cards.
        if (UsePrioritetDivision) {
            sql += " and k.IdEmployee = :IdEmployee and k.IdDivision=:IdDivision";
            p.push_back({"IdEmployee", qx::db::Value(IdEmployee)});
            p.push_back({"IdDivision", qx::db::Value(IdDivision)});
        } else if (IsIOSumOnlyOne != 0 || PrevKartList.empty()) {
            sql += " and ek.IdEmployeeKart = :IdEmployeeKart ";
            p.push_back({"IdEmployeeKart", qx::db::Value(IdEmployeeKart)});
        } else {
            const TSqlCondition earlier = SQLWhereFromCommaString(PrevKartList, "ek.IdEmployeeKart", "K");
            sql += " and (ek.IdEmployeeKart = :IdEmployeeKart or " + earlier.Text + ")";
            p.push_back({"IdEmployeeKart", qx::db::Value(IdEmployeeKart)});
            append(p, earlier);
        }
        const TSelectedRows r = SelectRows(db, sql, p);
        // Several cards may share a period and a kind of payment, so amounts are added up under
        // that pair, not overwritten.
        for (size_t i = 0; i < r.Rows.size(); ++i)
            t.Own[{intAt(r, i, "IdSeason"), intAt(r, i, "IdInOut")}] += moneyAt(r, i, "EndSum");
    }
}

void TSalaryCalculation::ReadOtherDivisionAmounts() {
    TSalaryTaxState& t = taxState();
    if (t.OtherRead) return;
    t.OtherRead = true;
    // Without calculation by priority, or without periods, Other stays empty and
    // GetOtherDivisionSum gives zero.
    if (!UsePrioritetDivision || t.YearToEnd.empty()) return;
    t.TNums.clear();
    const TSqlCondition seasons = SQLWhereFromCommaString(t.YearToEnd, "ek.IdSeason", "S");
    // Within the firm, a division with a smaller nPrioritet counts up to and including the current
    // period, and any other division counts for earlier periods. If this division has 2, division
    // 1 counts with the current month and division 3 without it. This way the divisions of one
    // month build on each other in order and not in a circle.
    const std::string sql =
        "select k.Id, k.TNum,  pa.IdInOut, pa.EndSum, ek.IdSeason\nfrom sl_EmployeeKart k\n"
        "\t\tleft join sl_DivisionList d0 on d0.Id = :IdDivision\n"
        "\t\tleft join sl_DivisionList d on d.Id = k.IdDivision\n"
        "\t\tleft join sl_EmpKartBySeason ek on ek.IdEmployeeKart = k.Id and " +
        seasons.Text +
        "\n\t\tleft join sl_seasonlist ss on ss.id=ek.idseason\n"
        "\t\tleft join sl_PersonalAccount pa on pa.IdEmpKartBySeason = ek.Id\nwhere \n"
        "  k.IdEmployee = :IdEmployee and d.IdFirm = :IdFirm and pa.Endsum <> 0 and (d.nPrioritet<d0.nPrioritet or "
        "(ss.datebegin <:DateBegin and d0.Id <>d.Id))\n"
        "  and ss.datebegin between :DateBegin0 and :DateEnd and ss.dateend between :DateBegin0 and :DateEnd";
    TSqlParamValues p = seasons.Params;
    p.push_back({"IdDivision", qx::db::Value(IdDivision)});
    p.push_back({"IdEmployee", qx::db::Value(IdEmployee)});
    p.push_back({"IdFirm", qx::db::Value(IdFirm)});
    p.push_back({"DateBegin", qx::db::Value(DateBegin)});
    p.push_back({"DateBegin0", qx::db::Value(TDateTime::fromDate(DateBegin.year(), 1, 1))});
    p.push_back({"DateEnd", qx::db::Value(DateEnd)});
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(), sql, p);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        // The card's own current amounts are held in sums_ while it is calculated, so its stored
        // rows for this period must not come in here as well.
        if (intAt(r, i, "Id") == IdEmployeeKart && intAt(r, i, "IdSeason") == IdSeason) continue;
        t.Other[intAt(r, i, "IdInOut")] += moneyAt(r, i, "EndSum");
    }
}

void TSalaryCalculation::ReadFirmAmounts() {
    TSalaryTaxState& t = taxState();
    if (t.FirmRead) return;
    t.FirmRead = true;
    // The amounts of the employee's other cards serve the income limits of privileges, so they are
    // not needed when privileges are restricted or the common income is switched off.
    if (!IsCommonPrivilegeFOT || IsRestrictPrivilege) return;
    t.TNums.clear();
    std::vector<std::string> tnums;
    // The current period is included here, unlike in ReadYearAmounts, because the other cards'
    // amounts for it exist only in the database.
    for (const auto& [prefix, list] : periodLists(t, IdSeason)) {
        const TSqlCondition seasons = SQLWhereFromCommaString(list, "ek.IdSeason", "S");
        const std::string sql = "select k.Id, k.TNum,  pa.IdInOut, pa.EndSum, ek.IdSeason\nfrom sl_EmployeeKart k\n"
                                "\t\tleft outer join sl_DivisionList d on d.Id = k.IdDivision\n"
                                "\t\tleft outer join sl_" +
                                prefix + "EmpKartBySeason ek on ek.IdEmployeeKart = k.Id and " + seasons.Text +
                                "\n\t\tleft outer join sl_" + prefix +
                                "PersonalAccount pa on pa.IdEmpKartBySeason = ek.Id\nwhere \n"
                                "  k.IdEmployee = :IdEmployee and d.IdFirm = :IdFirm and pa.Endsum <> 0";
        TSqlParamValues p = seasons.Params;
        p.push_back({"IdEmployee", qx::db::Value(IdEmployee)});
        p.push_back({"IdFirm", qx::db::Value(IdFirm)});
        const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(), sql, p);
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const std::string tnum = r.Field(i, "TNum").isNull() ? std::string() : Trim(r.Field(i, "TNum").asString());
            // Collected before the card's own rows are skipped, so that numbers are listed once
            // each in order of appearance, this card's included.
            if (std::find(tnums.begin(), tnums.end(), tnum) == tnums.end()) tnums.push_back(tnum);
            const int season = intAt(r, i, "IdSeason");
            // GetYearSum adds this card's current amounts from sums_; keeping the stored ones too
            // would count them twice.
            if (intAt(r, i, "Id") == IdEmployeeKart && season == IdSeason) continue;
            t.Firm[{season, intAt(r, i, "IdInOut")}] += moneyAt(r, i, "EndSum");
        }
    }
    // A card without stored amounts does not come back from the query, so its number is added when
    // others were found. With one card the list equals TNum, and the note about several numbers is
    // not printed.
    if (!tnums.empty() && std::find(tnums.begin(), tnums.end(), TNum) == tnums.end()) tnums.push_back(TNum);
    for (const std::string& n : tnums) t.TNums += (t.TNums.empty() ? "" : ",") + n;
}

void TSalaryCalculation::ReadEmployeeTaxData() {
    TSalaryTaxState& t = taxState();
    if (t.DataRead) return;
    t.DataRead = true;
    // Rows from a previous place of work are matched by year, since they need not belong to any
    // period of the year.
    const int year = DateBeginSeason.year();
    for (const auto& [prefix, list] : periodLists(t, IdSeason)) {
        const TSqlCondition seasons = SQLWhereFromCommaString(list, "d.IdSeason", "S");
        std::string sql = "select d.*\nfrom sl_" + prefix +
                          "EmployeeTaxData d left join sl_employeekart k on k.id=d.IdEmployeeKart\n"
                          "where d.Status >= 0 and \n";
        TSqlParamValues p;
        if (UsePrioritetDivision) {
            sql += "   k.IdEmployee = :IdEmployee and k.IdDivision=:IdDivision";
            p.push_back({"IdEmployee", qx::db::Value(IdEmployee)});
            p.push_back({"IdDivision", qx::db::Value(IdDivision)});
        } else if (IsIOSumOnlyOne != 0 || PrevKartList.empty()) {
            sql += "\td.IdEmployeeKart = :IdEmployeeKart";
            p.push_back({"IdEmployeeKart", qx::db::Value(IdEmployeeKart)});
        } else {
            const TSqlCondition earlier = SQLWhereFromCommaString(PrevKartList, "d.IdEmployeeKart", "K");
            sql += "\t(d.IdEmployeeKart = :IdEmployeeKart or " + earlier.Text + ")";
            p.push_back({"IdEmployeeKart", qx::db::Value(IdEmployeeKart)});
            append(p, earlier);
        }
        // Rows of a previous place of work are fetched whatever their period; the others must lie
        // in this year's periods or the current one.
        sql += "\n  and ( (d.IsLastWork = 1) or " + seasons.Text + " )";
        append(p, seasons);
        const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(), sql, p);
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = intAt(r, i, "IdTaxData"), season = intAt(r, i, "IdSeason");
            // True for earlier periods of the year. The current period is missing from
            // SeasonMonth, so its rows fail this test.
            const bool lastWork = intAt(r, i, "IsLastWork") == 1, ofYear = t.SeasonMonth.count(season) > 0;
            const Currency summa = moneyAt(r, i, "Summa"), inTax = moneyAt(r, i, "SummaInTax");
            if (intAt(r, i, "TaxType") == 1) {
                const int type = intAt(r, i, "TypeRecord1");
                if (lastWork) {
                    // With IsOnlyDoxodLastWork just the income of the previous job is kept; its
                    // discounts, deductions, privileges and tax are passed over.
                    if (type != 1 && IsOnlyDoxodLastWork) continue;
                    if (intAt(r, i, "NYear") == year) t.PrevWork[id] += summa;
                } else if (ofYear) {
                    t.EarlierSumma[id] += summa;
                    t.EarlierInTax[id] += inTax;
                    // The part of a privilege that was granted but found no income to lower. If
                    // 1000 was granted and 600 applied in a month, 400 is kept here and later
                    // taken off, so it does not carry over to other months.
                    if (type == 3 && !UsePrivilegeOtherMonth) t.NotTaken[id] += summa - inTax;
                } else if (season == IdSeason && intAt(r, i, "IdEmployeeKart") != IdEmployeeKart && type == 3) {
                    // Privileges that other cards have already applied in this same period;
                    // CalculatePrivileges lowers the month's privilege by them.
                    t.OtherCards[id] += inTax;
                }
            } else if (intAt(r, i, "TaxType") == 2) {
                const int type = intAt(r, i, "TypeRecord2");
                if (lastWork && type != 1 && IsOnlyDoxodLastWork) continue;
                // Two tests in one: a previous job must be of this year, and any other row must
                // belong to an earlier period. Rows of the current period are left out because
                // this calculation replaces them.
                if (lastWork ? intAt(r, i, "NYear") != year : !ofYear) continue;
                auto& into = lastWork ? t.SocialPrev : t.SocialEarlier;
                const std::string key = std::to_string(id);
                // A fund's row holds three amounts, kept under separate keys: for id 7 they are
                // "7_1", "7_2" and "7_3". Other rows have one amount under the plain "7".
                if (type == 5) {
                    into[key + "_1"] += summa;
                    into[key + "_2"] += moneyAt(r, i, "Summa1");
                    into[key + "_3"] += moneyAt(r, i, "Summa2");
                } else {
                    into[key] += summa;
                }
            }
        }
    }
}

// Sums the year from January through Month, either over all kinds of payment in a base or, when
// IdIOTableIn is 0, over the one given as Kind. ReadYearAmounts must have run first, and for firm
// amounts ReadFirmAmounts too, as missing data simply adds nothing.
Currency TSalaryCalculation::GetYearSum(int IdIOTableIn, int Kind, bool UseFirmAmounts, int Month) {
    TSalaryTaxState& t = taxState();
    std::vector<int> kinds;
    if (IdIOTableIn > 0) {
        // The contents of a base do not depend on the card, so they stay cached for the whole
        // period and are queried once per base.
        auto it = t.BaseKinds.find(IdIOTableIn);
        if (it == t.BaseKinds.end()) {
            const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                               "select IdInOut from sl_IOTableInContents where IdIOTableIn = :Id",
                                               {{"Id", qx::db::Value(IdIOTableIn)}});
            std::vector<int> list;
            for (size_t i = 0; i < r.Rows.size(); ++i) list.push_back(intAt(r, i, "IdInOut"));
            it = t.BaseKinds.emplace(IdIOTableIn, std::move(list)).first;
        }
        kinds = it->second;
    } else {
        kinds = {Kind};
    }
    // Firm amounts need both the caller's request and the setting; otherwise the card's own
    // amounts are used.
    const bool firm = UseFirmAmounts && IsCommonPrivilegeFOT;
    const auto& amounts = firm ? t.Firm : t.Own;
    Currency sum;
    for (const auto& [season, month] : t.SeasonMonth) {
        if (month > Month) continue;
        for (int k : kinds)
            if (const auto it = amounts.find({season, k}); it != amounts.end()) sum += it->second;
    }
    // The current period counts when the sum runs to its month. For a period in May, Month 3 gives
    // the stored January to March, and Month 5 gives the stored earlier months plus what sums_
    // holds for May so far.
    if (Month == DateEndSeason.month()) {
        for (int k : kinds) {
            if (const auto it = sums_.find(k); it != sums_.end()) sum += it->second;
            // sums_ holds this card alone; the other cards' stored amounts for the period come
            // from Firm, where this card's were left out.
            if (firm)
                if (const auto it = t.Firm.find({IdSeason, k}); it != t.Firm.end()) sum += it->second;
        }
    }
    return sum;
}

Currency TSalaryCalculation::GetOtherDivisionSum(int IdIOTableIn, int Kind) {
    if (!UsePrioritetDivision) return {};
    TSalaryTaxState& t = taxState();
    std::vector<int> kinds{Kind};
    if (IdIOTableIn > 0) {
        // Called for its side effect of filling BaseKinds. Month 0 lets no period through, so the
        // sum itself means nothing and is dropped.
        GetYearSum(IdIOTableIn, 0, false, 0); // reads the base's kinds
        kinds = t.BaseKinds[IdIOTableIn];
    }
    Currency sum;
    for (int k : kinds)
        if (const auto it = t.Other.find(k); it != t.Other.end()) sum += it->second;
    return sum;
}

// ---------------------------------------------------------------------------
// Social contributions

void TSalaryCalculation::ReadSocialTaxRates() {
    TSalaryTaxState& t = taxState();
    // Read anew for each calculation because the result depends on the card's firm, so the old
    // lines are emptied first.
    t.Rates.clear();
    // A rate linked to no firm holds for all of them; a rate with links holds only for the firms
    // named. The sort order is relied on twice: by date in the next loop, and by falling income in
    // GetSocialTaxRate.
    const TSelectedRows r = SelectRows(
        salary_.Shop().DatabaseName(),
        "select * from sl_SocialTaxRates  r where  r.DateBegin <= :DateBegin \n"
        "and ((r.dateEnd >=  :DateBegin) or  (r.DateEnd is null))\n"
        "and (((select count(s1.id) from sl_SocialTaxRatesByFirm s1 where s1.IdSocialTaxRate = r.id) = 0) \n"
        "      or ((select count(s2.id) from sl_SocialTaxRatesByFirm s2 where s2.IdSocialTaxRate = r.id and s2.idFirm = "
        ":IdFirm) > 0)) \norder by DateBegin Asc, IdSocialFund Asc, SummaIncome Desc",
        {{"DateBegin", qx::db::Value(DateBeginSeason)}, {"IdFirm", qx::db::Value(IdFirm)}});
    // A fund's rates are those of its latest change: another fund's later
    // change leaves them in force.
    std::map<int, TDateTime> latest;
    // Rows come by rising date, so the last assignment leaves each fund's latest date. If fund 1
    // changed in January and July and fund 2 in January, then in August fund 1 uses the July lines
    // and fund 2 the January ones.
    for (size_t i = 0; i < r.Rows.size(); ++i) latest[intAt(r, i, "IdSocialFund")] = dateAt(r, i, "DateBegin");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int fund = intAt(r, i, "IdSocialFund");
        if (dateAt(r, i, "DateBegin") != latest[fund]) continue;
        TSocialRateLine l;
        l.SummaIncome = moneyAt(r, i, "SummaIncome");
        l.BirthYear1 = intAt(r, i, "BirthYear1");
        l.BirthYear2 = intAt(r, i, "BirthYear2");
        l.Sex = r.Field(i, "Sex").isNull() ? std::string() : Trim(r.Field(i, "Sex").asString());
        const char* parts[3][2] = {{"Summa1", "Percent1"}, {"Summa2", "Percent2"}, {"Summa3", "Percent3"}};
        for (int p = 0; p < 3; ++p) {
            l.Summa[p] = moneyAt(r, i, parts[p][0]);
            l.Percent[p] = moneyAt(r, i, parts[p][1]);
        }
        // Brought to 0 or 1, since GetSocialTaxRate compares it for equality with the card's own
        // flag.
        l.IsNoResident = intAt(r, i, "IsNoResident") == 1 ? 1 : 0;
        t.Rates[fund].push_back(std::move(l));
    }
}

// Finds the income bracket of one fund and returns its first part, unrounded. Line receives the
// bracket so that the caller can work out the other parts; it is all zeros, with a zero result,
// when nothing fits.
Currency TSalaryCalculation::GetSocialTaxRate(int Fund, Currency Income, TSocialRateLine& Line) {
    Line = {};
    const auto it = taxState().Rates.find(Fund);
    if (it == taxState().Rates.end()) return {};
    // An unknown birth date counts as year 0, which fails any lower limit on the year but passes
    // an upper one.
    const int born = BirthDay.isEmptyDate() ? 0 : BirthDay.year();
    for (const TSocialRateLine& l : it->second) {
        // Lines are sorted by falling SummaIncome, so the first that is not above the income is
        // the highest bracket reached. Sorted otherwise, a low bracket would win for large
        // incomes.
        if (l.SummaIncome > Income) continue;
        if (l.BirthYear1 != 0 && born < l.BirthYear1) continue;
        if (l.BirthYear2 != 0 && born > l.BirthYear2) continue;
        // A line with no sex given fits everyone.
        if (!l.Sex.empty() && UpperCaseRus(l.Sex) != UpperCaseRus(Sex)) continue;
        if (l.IsNoResident != IsNoResident) continue;
        Line = l;
        // With a bracket from 100000 at 10 percent and a fixed amount of 20000, an income of
        // 150000 gives 50000 * 10 / 100 + 20000 = 25000.
        return (Income - l.SummaIncome) * l.Percent[0] / 100 + l.Summa[0];
    }
    return {};
}

namespace {

// The months of the year that count for the card's privileges: from
// January, or the month of the first employment in that year, to the
// period's month, or the month of a dismissal before the period's end.
std::pair<int, int> privilegeMonths(TDateTime FirstEmployment, TDateTime Dismissal, TDateTime SeasonBegin,
                                    TDateTime SeasonEnd) {
    const int year = SeasonBegin.year();
    // A card employed on April 15 with a period in June of the same year gives 4 and 6. Employment
    // in a later year gives 13 as the first month and dismissal in an earlier year gives 0 as the
    // last, so the callers' loops then run no times.
    int first = 1, last = SeasonBegin.month();
    if (!FirstEmployment.isEmptyDate() && FirstEmployment > TDateTime::fromDate(year, 1, 1))
        first = FirstEmployment.year() == year ? FirstEmployment.month() : 13;
    if (!Dismissal.isEmptyDate() && Dismissal < SeasonEnd)
        last = Dismissal.year() == year ? Dismissal.month() : (Dismissal.year() < year ? 0 : last);
    return {first, last};
}

} // namespace

// Adds up the privileges month by month from the start of the year and leaves them by reference
// row in SocialPrivileges, where CalculateSocialTaxSum picks them up. The reference, the year's
// amounts and the stored tax data have to be read beforehand.
Currency TSalaryCalculation::CalculateSocialPrivileges() {
    TSalaryTaxState& t = taxState();
    const TTaxLists& L = t.Social;
    IdMap<Currency>& granted = t.SocialPrivileges;
    granted.clear();
    Currency total;
    const int year = DateBeginSeason.year();
    const TDateTime employed = chains_.GetDateOfEmployment(IdEmployeeKart, DateOfEmployment, IsIOSumOnlyOne != 0);
    const auto [first, last] = privilegeMonths(employed, DateOfDismissal, DateBeginSeason, DateEndSeason);
    for (const TEmployeePrivilege& e : employeePrivileges(salary_.Shop().DatabaseName(), IdEmployee, 2)) {
        const auto q = L.Privileges.find(e.IdPrivilege);
        // A privilege that is not in the reference for this period has no amount or limits to
        // apply, so it is passed over.
        if (q == L.Privileges.end()) continue;
        for (int m = first; m <= last; ++m) {
            // The window is cut to the days of work within the month. An employee hired on March
            // 10 whose privilege starts that day thus gets it for March, which a window from March
            // 1 would refuse.
            TDateTime begin = monthBegin(year, m), end = monthEnd(year, m);
            if (!employed.isEmptyDate() && employed > begin && employed <= end) begin = employed;
            if (!DateOfDismissal.isEmptyDate() && DateOfDismissal >= begin && DateOfDismissal < end) end = DateOfDismissal;
            if (!e.InForce(begin, end)) continue;
            Currency income;
            // The income runs from January through month m, so a privilege with an upper limit can
            // be granted in spring and stop once the year's income has passed the limit.
            for (const auto& [kind, base] : L.IncomeBase) income += GetYearSum(base, 0, false, m);
            const TTaxRef& x = q->second;
            // A zero limit means none, and both limits are inclusive: an income equal to Income1
            // or Income2 still qualifies.
            if ((x.Income1.isZero() || x.Income1 <= income) && (x.Income2.isZero() || income <= x.Income2)) {
                total += x.Summa;
                granted[x.Id] += x.Summa;
            }
        }
    }
    // Amounts from the previous job are added for each privilege in the reference, whether or not
    // the employee's list named it in the loop above.
    for (const auto& [id, x] : L.Privileges) {
        const auto p = t.SocialPrev.find(std::to_string(id));
        const Currency prev = p == t.SocialPrev.end() ? Currency() : p->second;
        total += prev;
        granted[id] += prev;
    }
    return total;
}

// Calculates the contributions on the whole year's income, then subtracts what the previous job
// and earlier months account for, so an error in an earlier month evens out in this one. It also
// sets Summa and Percent and leaves the figures that WriteSocialTaxData stores.
Currency TSalaryCalculation::CalculateSocialTaxSum() {
    SocialTaxCalculated = true;
    TSalaryTaxState& t = taxState();
    // The sums below assume these inputs are loaded. All but the rates come from the database once
    // and are then kept, so calling this again for the same card is cheap.
    ReadSocialTaxDataList();
    ReadYearAmounts();
    ReadFirmAmounts();
    ReadEmployeeTaxData();
    ReadSocialTaxRates();
    const TTaxLists& L = t.Social;
    const int M = DateEndSeason.month();
    auto prev = [&t](const std::string& Key) {
        const auto it = t.SocialPrev.find(Key);
        return it == t.SocialPrev.end() ? Currency() : it->second;
    };
    auto earlier = [&t](const std::string& Key) {
        const auto it = t.SocialEarlier.find(Key);
        return it == t.SocialEarlier.end() ? Currency() : it->second;
    };
    IdMap<Currency> income, discount, deductions, discountSums, base;
    for (const auto& [k, b] : L.IncomeBase) {
        const Currency j = GetYearSum(b, 0, false, M);
        income[k] = prev(std::to_string(k)) + j;
        Currency h;
        const auto row = L.IncomeDiscount.find(k);
        if (row != L.IncomeDiscount.end()) {
            const auto limit = L.Discounts.find(row->second);
            // The discount is held between zero and the card's own income: a limit of 500 on an
            // income of 300 gives 300. The test against zero comes second because a negative
            // income would otherwise leave a negative discount.
            if (limit != L.Discounts.end()) h = limit->second;
            if (h > Currency() && h > j) h = j;
            if (h < Currency()) h = Currency();
            discountSums[row->second] += h + prev(std::to_string(row->second));
        }
        discount[k] = h;
    }
    // Called for the amounts it leaves in SocialPrivileges; the returned total is not used.
    CalculateSocialPrivileges();
    const IdMap<Currency>& privileges = t.SocialPrivileges;
    for (const auto& [v, b] : L.DeductionBase) deductions[v] = prev(std::to_string(v)) + GetYearSum(b, 0, false, M);
    // For social rows the class is a fund's id in the reference, the same key TaxKinds uses, so
    // the loops below can look up each fund's base directly.
    for (const auto& [k, fund] : L.IncomeClass) base[fund] += income[k] - discount[k];
    Summa = Currency();
    for (const auto& [fund, x] : L.TaxKinds) Summa += base[fund];

    Currency result;
    Percent = Currency();
    IdMap<std::array<Currency, 3>> contribution, percents;
    for (const auto& [fund, x] : L.TaxKinds) {
        const Currency g = base[fund];
        TSocialRateLine line;
        // Gives the fund's first part and fills line, from which the loop derives all three parts.
        // If no bracket fits, line is zero and so are the parts.
        const Currency part1 = GetSocialTaxRate(fund, g, line);
        for (int i = 0; i < 3; ++i) {
            // The stored parts are rounded to NRound, while result is built from the unrounded
            // first part.
            contribution[fund][i] = roundedTo((g - line.SummaIncome) * line.Percent[i] / 100 + line.Summa[i], NRound);
            percents[fund][i] = line.Percent[i];
        }
        Percent += line.Percent[0];
        result += part1;
    }
    // The previous job's contributions are taken off each part, and the first part off the result
    // as well, since that is the one result consists of.
    for (auto& [fund, parts] : contribution) {
        for (int i = 0; i < 3; ++i) parts[i] -= prev(std::to_string(fund) + "_" + std::to_string(i + 1));
        result -= prev(std::to_string(fund) + "_1");
    }
    // Takes off what the year already holds under this payment kind, leaving the amount due now.
    result -= GetYearSum(0, IdInOut, false, DateBeginSeason.month());

    IdMap<std::array<Currency, 4>>& values = t.SocialValues;
    values.clear();
    // What has to be stored is this period's share, so the previous job and earlier periods are
    // subtracted. Of a year's income of 50000 with 10000 from the previous job and 30000 from
    // earlier periods, 10000 is stored.
    auto pe = [&](int Id) { return prev(std::to_string(Id)) + earlier(std::to_string(Id)); };
    for (const auto& [k, b] : L.IncomeBase) {
        const Currency a = income[k] - pe(k), bb = income[k] - discount[k] - pe(k);
        // The first two places become Summa and SummaInTax: the income, and the income less its
        // discount.
        values[k] = {a, bb, {}, {}};
    }
    for (const auto& [v, b] : L.DeductionBase) {
        const Currency a = deductions[v] - pe(v);
        values[v] = {a, a, {}, {}};
    }
    for (const auto& [q, x] : L.Privileges) {
        const auto it = privileges.find(q);
        const Currency a = (it == privileges.end() ? Currency() : it->second) - pe(q);
        values[q] = {a, a, {}, {}};
    }
    for (const auto& [d, limit] : L.Discounts) {
        const Currency a = discountSums[d] - pe(d);
        values[d] = {a, a, {}, {}};
    }
    t.SocialPercents.clear();
    for (const auto& [fund, x] : L.TaxKinds) {
        std::array<Currency, 3> n{};
        // Only earlier periods are subtracted here, because the previous job was already taken off
        // contribution above.
        for (int i = 0; i < 3; ++i)
            n[i] = contribution[fund][i] - earlier(std::to_string(fund) + "_" + std::to_string(i + 1));
        // The order matches the columns Summa, SummaInTax, Summa1 and Summa2. ReadEmployeeTaxData
        // reads the first, third and fourth back as parts 1, 2 and 3 in later months.
        values[fund] = {n[0], n[0], n[1], n[2]};
        t.SocialPercents[fund] = percents[fund];
    }
    return result;
}

// Brings the stored rows of the card and period in line with the calculated values: changed rows
// are updated, new ones inserted, and rows that became zero deleted at the end.
void TSalaryCalculation::WriteSocialTaxData() {
    // Without a state nothing was calculated. Going on would create an empty one through taxState
    // and set the card's stored rows to zero.
    if (!tax_) return;
    TSalaryTaxState& t = taxState();
    // The hook runs before the values are copied and the stored rows read, so what it changes in
    // either is taken into account.
    if (BeforeWriteTaxData) BeforeWriteTaxData(2);
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    // A working copy: each value that meets a stored row is erased from it, and what is left at
    // the end has no row yet and is inserted.
    IdMap<std::array<Currency, 4>> values = t.SocialValues;
    const TSelectedRows r = SelectRows(db,
                                       "select * from sl_EmployeeTaxData where IdEmployeeKart = :IdEmployeeKart and "
                                       "IdSeason = :IdSeason and TaxType=2",
                                       {{"IdEmployeeKart", qx::db::Value(IdEmployeeKart)},
                                        {"IdSeason", qx::db::Value(IdSeason)}});
    bool zeroes = false;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "IdTaxData");
        const auto v = values.find(id);
        // A stored row with no calculated value, such as one whose reference row is no longer in
        // force, is set to zeros and so becomes due for deletion.
        const std::array<Currency, 4> want = v == values.end() ? std::array<Currency, 4>{} : v->second;
        const auto p = t.SocialPercents.find(id);
        const std::array<Currency, 3> percents = p == t.SocialPercents.end() ? std::array<Currency, 3>{} : p->second;
        const std::array<Currency, 4> have = {moneyAt(r, i, "Summa"), moneyAt(r, i, "SummaInTax"),
                                              moneyAt(r, i, "Summa1"), moneyAt(r, i, "Summa2")};
        const std::array<Currency, 3> havePercents = {moneyAt(r, i, "Percent"), moneyAt(r, i, "Percent1"),
                                                      moneyAt(r, i, "Percent2")};
        // Rows that already hold the right figures are not written.
        if (have != want || havePercents != percents)
            ExecStatement(db,
                          "update sl_EmployeeTaxData set Summa = :S, SummaInTax = :T, Summa1 = :S1, Summa2 = :S2, "
                          "Percent = :P, Percent1 = :P1, Percent2 = :P2 where Id = :Id",
                          {{"S", qx::db::Value(want[0])},
                           {"T", qx::db::Value(want[1])},
                           {"S1", qx::db::Value(want[2])},
                           {"S2", qx::db::Value(want[3])},
                           {"P", qx::db::Value(percents[0])},
                           {"P1", qx::db::Value(percents[1])},
                           {"P2", qx::db::Value(percents[2])},
                           {"Id", qx::db::Value(intAt(r, i, "Id"))}});
        // Just a hint that the final delete is worth running; that statement itself checks all
        // four amounts before a row goes.
        if (want[0].isZero() && want[1].isZero()) zeroes = true;
        if (v != values.end()) values.erase(v);
    }
    for (const auto& [id, want] : values) {
        // A value with all four amounts zero gets no row, in keeping with the delete below.
        if (want[0].isZero() && want[1].isZero() && want[2].isZero() && want[3].isZero()) continue;
        const auto p = t.SocialPercents.find(id);
        const std::array<Currency, 3> percents = p == t.SocialPercents.end() ? std::array<Currency, 3>{} : p->second;
        // IsLastWork and NYear are written as 0, so later months read the row as an earlier period
        // and not as a previous job. The kind comes from TypeOf, which finds the list the id was
        // filed in.
        ExecStatement(db,
                      "insert into sl_EmployeeTaxData (Id, IdTaxData, IdEmployeeKart, TypeRecord1, TypeRecord2, TaxType, "
                      "IdSeason, IsLastWork, NYear, Summa, SummaInTax, Summa1, Summa2, Percent, Percent1, Percent2, Status) "
                      "values (:Id, :D, :K, 0, :R, 2, :Season, 0, 0, :S, :T, :S1, :S2, :P, :P1, :P2, 0)",
                      {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_EmployeeTaxData"))},
                       {"D", qx::db::Value(id)},
                       {"K", qx::db::Value(IdEmployeeKart)},
                       {"R", qx::db::Value(t.Social.TypeOf(id))},
                       {"Season", qx::db::Value(IdSeason)},
                       {"S", qx::db::Value(want[0])},
                       {"T", qx::db::Value(want[1])},
                       {"S1", qx::db::Value(want[2])},
                       {"S2", qx::db::Value(want[3])},
                       {"P", qx::db::Value(percents[0])},
                       {"P1", qx::db::Value(percents[1])},
                       {"P2", qx::db::Value(percents[2])}});
    }
    if (zeroes)
        ExecStatement(db,
                      "delete from sl_EmployeeTaxData where TaxType=2 and IdEmployeeKart= :K and IdSeason= :S and "
                      "Summa=0 and SummaInTax=0 and Summa1=0 and Summa2=0",
                      {{"K", qx::db::Value(IdEmployeeKart)}, {"S", qx::db::Value(IdSeason)}});
}

// ---------------------------------------------------------------------------
// Income tax

void TSalaryCalculation::ReadSurtaxRates() {
    TSalaryTaxState& t = taxState();
    // Rates depend on the period and not on the card, so they are kept until clearSeasonTaxes.
    if (t.RatesRead) return;
    t.RatesRead = true;
    // Ordered by date so that later rows overwrite earlier ones, leaving the latest rate for each
    // income type.
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                       "select * from sl_SurtaxRates where DateBegin <= :DateBegin order by DateBegin",
                                       {{"DateBegin", qx::db::Value(DateBeginSeason)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const std::string type = std::to_string(intAt(r, i, "IncomeType"));
        // The key joins the income type with the resident flag: "1_0" is the resident rate of type
        // 1 and "1_1" the non-resident one. CalculateSurTaxSum builds the same key from
        // IsNoResident.
        t.Surtax[type + "_0"] = moneyAt(r, i, "ResidentTax");
        t.Surtax[type + "_1"] = moneyAt(r, i, "NoResidentTax");
    }
}

namespace {

// The time of the card's time-sheet columns (ids of Columns) in the periods
// that overlap [Begin, End].
Currency sheetTime(std::string_view Db, const std::string& Columns, int IdEmployeeKart, TDateTime Begin, TDateTime End) {
    Currency sum;
    // Time may lie in the working or the archive tables depending on the period, so both are
    // summed.
    for (const char* prefix : {"", "Arc"}) {
        const TSqlCondition c = SQLWhereFromCommaString(Columns, "pa.IdSheetColumn", "C");
        // With no column ids there is no condition to filter by, so the result is zero and no
        // query runs.
        if (c.Empty()) return sum;
        TSqlParamValues p = c.Params;
        p.push_back({"K", qx::db::Value(IdEmployeeKart)});
        p.push_back({"B", qx::db::Value(Begin)});
        p.push_back({"E", qx::db::Value(End)});
        const std::string pre = prefix;
        // The coalesce makes the query give 0 instead of null when no time is found, so the value
        // can be converted directly.
        sum += SelectOneValue(Db,
                              "select coalesce(sum(pa.SheetTime), 0) from sl_" + pre + "PersonalAccount pa join sl_" +
                                  pre + "EmpKartBySeason ek on ek.Id = pa.IdEmpKartBySeason join sl_SeasonList ss on "
                                        "ss.Id = ek.IdSeason where ek.IdEmployeeKart = :K and ss.DateBegin <= :E and "
                                        "ss.DateEnd >= :B and " +
                                  c.Text,
                              p)
                   .toMoney();
    }
    return sum;
}

} // namespace

// Grants the income tax privileges for each month from January or the first employment, writes a
// line for each month to the explanation, and adds the amounts to the first member of Privileges.
// How much of them is applied is decided later by CalculateSurTaxSum, which also empties that map
// beforehand.
Currency TSalaryCalculation::CalculatePrivileges() {
    TSalaryTaxState& t = taxState();
    const TTaxLists& L = t.Income;
    const std::string db = salary_.Shop().DatabaseName();
    const int year = DateBeginSeason.year();
    // Months in which privileges may be given. Without a list of time-sheet columns all twelve are
    // in it from the start; with one, a month enters when worked time is found, which spares the
    // query for the next privilege.
    std::set<int> counted;
    const bool bySheet = !Trim(SheetListForPrivilege).empty();
    if (!bySheet)
        for (int m = 1; m <= 12; ++m) counted.insert(m);
    const TDateTime first = chains_.GetFirstDateOfEmployment(IdEmployeeKart, DateOfEmployment);
    // The range of months starts from the first employment, while the day limits below use the
    // date from GetDateOfEmployment; the two dates may differ.
    const auto [from, to] = privilegeMonths(first, DateOfDismissal, DateBeginSeason, DateEndSeason);
    // The days a full month of work lies in.
    const TDateTime employed = chains_.GetDateOfEmployment(IdEmployeeKart, DateOfEmployment, IsIOSumOnlyOne != 0);
    // The first day from which months count as full: employment on March 1 gives March 1,
    // employment on March 10 gives April 1. For December the next month is January of the
    // following year.
    TDateTime fullBegin = employed.isEmptyDate() ? TDateTime() : monthBegin(employed.year(), employed.month());
    if (!employed.isEmptyDate() && employed > fullBegin)
        fullBegin = employed.month() == 12 ? monthBegin(employed.year() + 1, 1)
                                           : monthBegin(employed.year(), employed.month() + 1);
    TDateTime fullEnd = DateEndSeason;
    if (!DateOfDismissal.isEmptyDate()) {
        const TDateTime last = monthEnd(DateOfDismissal.year(), DateOfDismissal.month());
        // Dismissal on the last day of a month keeps that month full. Dismissal on May 20 moves
        // the end back to April 30, so May is no longer a full month.
        fullEnd = DateOfDismissal == last ? last : monthBegin(DateOfDismissal.year(), DateOfDismissal.month()) - 1;
    }
    auto prev = [&t](int Id) {
        const auto it = t.PrevWork.find(Id);
        return it == t.PrevWork.end() ? Currency() : it->second;
    };
    Currency result;
    for (const TEmployeePrivilege& e : employeePrivileges(db, IdEmployee, 1)) {
        const auto q = L.Privileges.find(e.IdPrivilege);
        if (q == L.Privileges.end()) continue;
        const TTaxRef& x = q->second;
        addPrimLine("\tВид льготы: " + x.Code);
        for (int m = from; m <= to; ++m) {
            TDateTime begin = monthBegin(year, m), end = monthEnd(year, m);
            if (bySheet && !counted.count(m)) {
                // A month without worked time is skipped altogether and gets no line in the
                // explanation.
                if (sheetTime(db, SheetListForPrivilege, IdEmployeeKart, begin, end) > Currency()) counted.insert(m);
                else continue;
            }
            Currency income;
            // The limit is checked against the income from January through month m, with the other
            // cards' amounts when these are in use. Income from the previous job is added whatever
            // IsOnlyDoxodLastWork says.
            for (const auto& [kind, base] : L.IncomeBase) income += GetYearSum(base, 0, true, m) + prev(kind);
            // Narrowed after the time-sheet check, which needs the whole month, and before the
            // date check, which needs the days of work.
            if (!employed.isEmptyDate() && employed > begin && employed <= end) begin = employed;
            if (!DateOfDismissal.isEmptyDate() && DateOfDismissal >= begin && DateOfDismissal < end) end = DateOfDismissal;
            if (!e.InForce(begin, end)) continue;
            // The income limits are inclusive and zero means none. With IsPrivilegeByFullMonth the
            // window must also lie between fullBegin and fullEnd, which shuts out months of hiring
            // or dismissal that were worked in part.
            const bool granted = (x.Income1.isZero() || x.Income1 <= income) &&
                                 (x.Income2.isZero() || income <= x.Income2) &&
                                 (!IsPrivilegeByFullMonth || (begin >= fullBegin && end <= fullEnd));
            Currency shown;
            if (granted) {
                shown = x.Summa;
                // In the current month the part that other cards have applied is taken off: 600
                // due less 400 used elsewhere leaves 200, and never less than zero. Earlier months
                // are counted in full.
                if (m == DateBeginSeason.month())
                    if (const auto o = t.OtherCards.find(x.Id); o != t.OtherCards.end())
                        shown = std::max(Currency(), shown - o->second);
                result += shown;
                t.Privileges[x.Id].first += shown;
            }
            // Printed for refused months too, with zero, so the explanation shows the income that
            // led to the refusal.
            addPrimLine("\t\t" + paddedMonth(m) + "\t\t" + amount(shown) + " (Доход " + amount(income) + ")");
        }
    }
    // Privileges from the previous job are part of the year's total unless the setting keeps
    // nothing but its income.
    if (!IsOnlyDoxodLastWork)
        for (const auto& [id, x] : L.Privileges) {
            result += prev(id);
            t.Privileges[id].first += prev(id);
        }
    return result;
}

// Works out the tax on the year's income and subtracts what is already accounted for, which leaves
// the amount to withhold now. Along the way it writes the explanation to S_IOPrim line by line,
// sets Summa, and fills IncomeValues and IncomeRates for WriteIncomeTaxData. The steps depend on
// each other: income, discounts, privileges, deductions, bases, tax.
Currency TSalaryCalculation::CalculateSurTaxSum() {
    SurTaxCalculated = true;
    TSalaryTaxState& t = taxState();
    ReadIncomeTaxDataList();
    ReadYearAmounts();
    ReadFirmAmounts();
    ReadEmployeeTaxData();
    ReadOtherDivisionAmounts();
    ReadSurtaxRates();
    // CalculatePrivileges adds to this map, so a second calculation for the card would double the
    // amounts without the reset.
    t.Privileges.clear();
    const TTaxLists& L = t.Income;
    const int M = DateEndSeason.month();
    auto code = [&t](int Id) { return t.Codes[Id]; };
    auto prev = [&t](int Id) {
        const auto it = t.PrevWork.find(Id);
        return it == t.PrevWork.end() ? Currency() : it->second;
    };
    // Tells whether a section is still empty: headings begin with "Сумма", detail lines with a
    // tab. The 10 is the length of that word in bytes, five Cyrillic letters of two bytes each in
    // UTF-8. When the last line is still the heading, a dash is printed under it.
    auto lastStartsWithSumma = [this] {
        const size_t at = S_IOPrim.rfind('\n');
        return S_IOPrim.compare(at == std::string::npos ? 0 : at + 1, 10, "Сумма") == 0;
    };
    if (!t.PrevWork.empty()) {
        addPrimLine("Данные с предыдущего места работы");
        for (const auto& [id, v] : t.PrevWork) addPrimLine("\t" + code(id) + "\t\t\t" + amount(v));
        addPrimLine("---------------------------------");
        addPrimLine("");
    }
    // Income by kind, with the discounts.
    IdMap<Currency> taxable, discount, deductions, discountSums;
    addPrimLine("Сумма дохода по видам");
    Currency total;
    int lines = 0;
    for (const auto& [k, b] : L.IncomeBase) {
        // Income of the card itself and income from other divisions are shown on separate lines
        // but taxed together.
        const Currency j = GetYearSum(b, 0, false, M);
        if (!j.isZero()) {
            addPrimLine("\t" + code(k) + "\t\t\t" + amount(j));
            total += j;
            ++lines;
        }
        const Currency o = GetOtherDivisionSum(b, 0);
        if (!o.isZero()) {
            addPrimLine("\t" + code(k) + "\t\t\t" + amount(o) + "  (другие подразделения)");
            total += o;
            ++lines;
        }
        // With IsOnlyDoxodLastWork the previous job's income stays out of the taxable amount and
        // counts just towards the limits of privileges.
        taxable[k] = j + o + (IsOnlyDoxodLastWork ? Currency() : prev(k));
        Currency h;
        if (const auto row = L.IncomeDiscount.find(k); row != L.IncomeDiscount.end()) {
            if (const auto limit = L.Discounts.find(row->second); limit != L.Discounts.end()) h = limit->second;
            // The discount cannot exceed the income of its kind, here including other divisions.
            // The test against zero follows, so that a negative income does not produce a negative
            // discount.
            if (h > Currency() && h > j + o) h = j + o;
            if (h < Currency()) h = Currency();
            discountSums[row->second] += h + (IsOnlyDoxodLastWork ? Currency() : prev(row->second));
        }
        discount[k] = h;
    }
    // A total is printed when there is more than one line to add up; for a single line it would
    // repeat the same amount.
    if (lines > 1) addPrimLine("Сумма дохода итого " + amount(total));
    addPrimLine("Сумма скидок дохода по видам");
    total = Currency();
    lines = 0;
    for (const auto& [d, sum] : discountSums) {
        if (sum.isZero()) continue;
        addPrimLine("\t" + code(d) + "\t\t\t" + amount(sum));
        total += sum;
        ++lines;
    }
    if (lastStartsWithSumma()) addPrimLine("\t-");
    else if (lines > 1) addPrimLine("Сумма скидок дохода итого " + amount(total));
    // Privileges.
    Currency privileges;
    // When privileges are restricted the total stays zero and the map stays empty, so the steps
    // below that apply them have no effect.
    if (IsRestrictPrivilege) {
        addPrimLine("Льготы запрещены к применению");
    } else {
        addPrimLine("Сумма льгот по видам и месяцам");
        privileges = CalculatePrivileges();
        if (lastStartsWithSumma()) addPrimLine("\t-");
        else addPrimLine("Сумма льгот итого " + amount(privileges));
    }
    // Deductions.
    if (!L.DeductionBase.empty()) {
        addPrimLine("Сумма вычетов по видам");
        total = Currency();
        lines = 0;
        for (const auto& [v, b] : L.DeductionBase) {
            const Currency l = GetYearSum(b, 0, false, M);
            if (!l.isZero()) {
                addPrimLine("\t" + code(v) + "\t\t\t" + amount(l));
                total += l;
                ++lines;
            }
            // The previous job's deductions are added after the line is printed, so the
            // explanation shows this job's amounts.
            deductions[v] = l + (IsOnlyDoxodLastWork ? Currency() : prev(v));
        }
        if (lastStartsWithSumma()) addPrimLine("\t-");
        else if (lines > 1) addPrimLine("Сумма вычетов итого " + amount(total));
    }
    // The bases by income type; deductions and privileges lower the first.
    std::map<int, Currency> base;
    // For income tax the class is the income type, so kinds of income taxed at the same rate share
    // one base.
    for (const auto& [k, type] : L.IncomeClass) base[type] += taxable[k] - discount[k];
    for (const auto& [v, sum] : deductions) base[1] -= sum;
    Currency rest = base[1];
    // Privileges use up the base of type 1 one after another. With a base of 1000 and privileges
    // of 700 and 600, the first applies 700 and the second the remaining 300, and the base ends at
    // 0. The applied part goes into the second member, next to the granted one.
    for (auto& [q, p] : t.Privileges) {
        Currency h = std::min(p.first, rest);
        // Takes off what earlier months granted but could not apply, so that it does not lower the
        // tax now.
        if (const auto n = t.NotTaken.find(q); n != t.NotTaken.end()) h -= n->second;
        rest = std::max(Currency(), rest - h);
        p.second = h;
    }
    base[1] = rest;
    // Spreads the privileges over the kinds of income for the stored figures. The bases are
    // finished by now, so the tax is not affected. With kinds of 400 and 500 and privileges of
    // 600, the first takes 400 and the second 200.
    Currency spread = privileges;
    for (const auto& [k, b] : L.IncomeBase) {
        const Currency h = std::min(taxable[k] - discount[k], spread);
        spread = std::max(Currency(), spread - h);
        discount[k] += h;
    }
    Summa = Currency();
    for (const auto& [k, type] : L.TaxKinds) Summa += base[type];
    // Deductions can exceed the income; the taxed amount is then reported as zero.
    if (Summa < Currency()) Summa = Currency();
    // The tax by tax kind.
    addPrimLine("Сумма налога по видам");
    IdMap<Currency> taxes;
    Currency result;
    lines = 0;
    for (const auto& [k, type] : L.TaxKinds) {
        const auto r = t.Surtax.find(std::to_string(type) + "_" + std::to_string(IsNoResident));
        // An income type without a rate for this resident flag is taxed at zero.
        const Currency rate = r == t.Surtax.end() ? Currency() : r->second;
        const Currency b = std::max(Currency(), base[type]);
        // Each tax kind is rounded by itself before it is added, so the total equals the sum of
        // the printed lines. The base is held at zero or above first.
        const Currency tax = roundedTo(b * rate / 100, NRound);
        taxes[k] = tax;
        t.IncomeRates[k] = rate;
        result += tax;
        if (!tax.isZero() || !b.isZero()) {
            addPrimLine("\t" + code(k) + "\t\t" + amount(b) + "*" + rate.toString() + "%" + " = " + amount(tax));
            ++lines;
        }
    }
    if (lines > 1) addPrimLine("Сумма налога итого\t\t" + amount(result));
    // The tax withheld by the previous job also comes off taxes, so that the stored figures cover
    // this job alone.
    if (!IsOnlyDoxodLastWork)
        for (auto& [k, tax] : taxes) {
            tax -= prev(k);
            result -= prev(k);
        }
    const Currency withheld = GetYearSum(0, IdInOut, false, DateBeginSeason.month());
    // For a year's tax of 13000 with 2000 from the previous job, 9000 withheld earlier and 500 in
    // other divisions, 1500 remains. The result is not held at zero: it turns negative when more
    // was withheld than the year requires.
    result -= withheld;
    addPrimLine("Сумма налога удержано ранее\t\t" + amount(withheld));
    if (const Currency x = GetOtherDivisionSum(0, IdInOut); !x.isZero()) {
        addPrimLine("Сумма налога удержано в других подразделениях\t\t" + amount(x));
        result -= x;
    }
    addPrimLine("Сумма налога к удержанию \t\t\t" + amount(result));
    // The list equals the card's own number when no other card took part, and the note is then
    // left out.
    if (!t.TNums.empty() && t.TNums != TNum) {
        addPrimLine("----------------------------------------------");
        addPrimLine("Подоходный налог рассчитан по табельным номерам: " + t.TNums);
    }
    // The figures of the year to store.
    auto earlier = [](const IdMap<Currency>& List, int Id) {
        const auto it = List.find(Id);
        return it == List.end() ? Currency() : it->second;
    };
    // Subtracts the previous job exactly where it was added above, that is, unless
    // IsOnlyDoxodLastWork kept it out.
    auto p = [&](int Id) { return IsOnlyDoxodLastWork ? Currency() : prev(Id); };
    IdMap<std::pair<Currency, Currency>>& values = t.IncomeValues;
    values.clear();
    // The stored pair is this period's share: the income, and the part of it that is taxed after
    // discounts and privileges. Later months read both back as EarlierSumma and EarlierInTax.
    for (const auto& [k, b] : L.IncomeBase)
        values[k] = {taxable[k] - p(k) - earlier(t.EarlierSumma, k),
                     taxable[k] - discount[k] - p(k) - earlier(t.EarlierInTax, k)};
    for (const auto& [v, b] : L.DeductionBase) {
        const Currency a = deductions[v] - p(v) - earlier(t.EarlierSumma, v);
        values[v] = {a, a};
    }
    for (const auto& [q, x] : L.Privileges) {
        const auto it = t.Privileges.find(q);
        const std::pair<Currency, Currency> g = it == t.Privileges.end() ? std::pair<Currency, Currency>{} : it->second;
        values[q] = {g.first - earlier(t.EarlierSumma, q), g.second - p(q) - earlier(t.EarlierInTax, q)};
    }
    for (const auto& [d, limit] : L.Discounts) {
        const Currency a = discountSums[d] - p(d) - earlier(t.EarlierSumma, d);
        values[d] = {a, a};
    }
    for (const auto& [k, type] : L.TaxKinds) {
        // The previous job was already taken off taxes, so just the earlier periods remain to be
        // subtracted.
        const Currency a = taxes[k] - earlier(t.EarlierSumma, k);
        values[k] = {a, a};
    }
    return result;
}

// Stores the income tax figures in the same way as WriteSocialTaxData: update, insert, then delete
// the zero rows. It expects CalculateSurTaxSum to have filled IncomeValues for this card.
void TSalaryCalculation::WriteIncomeTaxData() {
    // With no state there is nothing to store, and going on would overwrite the stored rows with
    // zeros.
    if (!tax_) return;
    TSalaryTaxState& t = taxState();
    if (BeforeWriteTaxData) BeforeWriteTaxData(1);
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    // A copy, so that matched entries can be erased while the state itself keeps the calculated
    // values.
    IdMap<std::pair<Currency, Currency>> values = t.IncomeValues;
    // Income, discount, deduction and privilege rows have no rate of their own and get zero; rates
    // exist for the tax kinds.
    auto rateOf = [&t](int Id) {
        const auto it = t.IncomeRates.find(Id);
        return it == t.IncomeRates.end() ? Currency() : it->second;
    };
    const TSelectedRows r = SelectRows(db,
                                       "select * from sl_EmployeeTaxData where IdEmployeeKart = :IdEmployeeKart and "
                                       "IdSeason = :IdSeason and TaxType = 1",
                                       {{"IdEmployeeKart", qx::db::Value(IdEmployeeKart)},
                                        {"IdSeason", qx::db::Value(IdSeason)}});
    bool zeroes = false;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "IdTaxData");
        const auto v = values.find(id);
        // Stored rows for which no value was calculated are brought to zero rather than left with
        // old figures, which later months would count as earlier amounts.
        const std::pair<Currency, Currency> want = v == values.end() ? std::pair<Currency, Currency>{} : v->second;
        const std::pair<Currency, Currency> have = {moneyAt(r, i, "Summa"), moneyAt(r, i, "SummaInTax")};
        // The rate is compared too, since it can change while both amounts stay the same.
        if (have != want || moneyAt(r, i, "Percent") != rateOf(id)) {
            ExecStatement(db, "update sl_EmployeeTaxData set Summa = :S, SummaInTax = :T, Percent = :P where Id = :Id",
                          {{"S", qx::db::Value(want.first)},
                           {"T", qx::db::Value(want.second)},
                           {"P", qx::db::Value(rateOf(id))},
                           {"Id", qx::db::Value(intAt(r, i, "Id"))}});
            if (want.first.isZero() && want.second.isZero()) zeroes = true;
        }
        if (v != values.end()) values.erase(v);
    }
    for (const auto& [id, want] : values) {
        // Values with both amounts zero get no row.
        if (want.first.isZero() && want.second.isZero()) continue;
        // The kind goes into TypeRecord1, the column the income tax reads, and TypeRecord2 gets 0.
        // IsLastWork 0 marks the row as belonging to the period and not to a previous job.
        ExecStatement(db,
                      "insert into sl_EmployeeTaxData (Id, IdTaxData, IdEmployeeKart, TypeRecord1, TypeRecord2, TaxType, "
                      "IdSeason, IsLastWork, NYear, Summa, SummaInTax, Summa1, Summa2, Percent, Percent1, Percent2, Status) "
                      "values (:Id, :D, :K, :R, 0, 1, :Season, 0, 0, :S, :T, 0, 0, :P, 0, 0, 0)",
                      {{"Id", qx::db::Value(shop.idGenerator().NextId("sl_EmployeeTaxData"))},
                       {"D", qx::db::Value(id)},
                       {"K", qx::db::Value(IdEmployeeKart)},
                       {"R", qx::db::Value(t.Income.TypeOf(id))},
                       {"Season", qx::db::Value(IdSeason)},
                       {"S", qx::db::Value(want.first)},
                       {"T", qx::db::Value(want.second)},
                       {"P", qx::db::Value(rateOf(id))}});
    }
    // Runs after updates and inserts, and removes rows of this card, period and tax in which all
    // four amounts are zero.
    if (zeroes)
        ExecStatement(db,
                      "delete from sl_EmployeeTaxData where TaxType=1 and IdEmployeeKart= :K and IdSeason= :S and "
                      "Summa=0 and SummaInTax=0 and Summa1=0 and Summa2=0",
                      {{"K", qx::db::Value(IdEmployeeKart)}, {"S", qx::db::Value(IdSeason)}});
}
