/*
 * Cuts a pay period into rate periods from dated personnel and staff orders, and separately
 * follows an employee's transfers back through earlier cards. The rows of two queries become
 * TRateOrder lists, and a builder walks both in one forward pass, holding the rates in force and
 * closing a period on the day before they change. Both lists must arrive in date order, since
 * nothing here sorts them. The transfer chains keep two maps, filled from the database or by hand
 * before the lookups, which then run without further queries.
 */
#include "salary/payroll/SalaryRatePeriods.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

using qx::db::Value;

// An empty date gives an empty text. Dropping the time of day gives two moments of one day the
// same period name, which close compares.
std::string dayText(TDateTime D) { return D.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", D.datePart()); }

std::string money2(double X) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", X);
    return buf;
}

// The shortest text that reads back as X.
std::string shortest(double X) {
    char buf[64];
    // Seventeen significant digits restore any finite double, so buf holds a usable text even if
    // no shorter one matched. 12.5 stops at three digits, after 1e+01 and 12 read back as other
    // values.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, X);
        if (std::strtod(buf, nullptr) == X) break;
    }
    return buf;
}

std::string orderKind(int OrderType) {
    switch (OrderType) {
        case 1: return "Приказ на приём № ";
        case 2: return "Приказ на перевод № ";
        default: return "Приказ на изменение № ";
    }
}

// Holds the rates in force since start_ while the orders are walked. An instance serves one Build
// call, as out_ and first_ are not reset, and it keeps a reference to In, which must outlive it.
class RatePeriodBuilder {
public:
    explicit RatePeriodBuilder(const TRatePeriodInput& In) : in_(In), start_(In.DateBegin) {}

    // Example: for March 2024, a lone type 4 order of 16.03 with old salary 40000 and new salary
    // 42000 first closes "15.03.2024" with 40000, then the end of the month closes "31.03.2024"
    // with 42000.
    std::vector<TRatePeriod> Build(const std::vector<TRateOrder>& Personal, const std::vector<TRateOrder>& Staff) {
        // Mode 2 yields no rate periods at all, not even the one made from the card's own values
        // further down.
        if (in_.AutoChangeKartData == 2) return {};
        static const std::vector<TRateOrder> none;
        const std::vector<TRateOrder>& staff = in_.UseStaffOrders ? Staff : none;
        size_t s = 0;
        for (const TRateOrder& p : Personal) {
            // Set before the staff orders are looked at, so a staff order just ahead of this
            // personnel order falls back on this order's schedule when it names none of its own.
            fallback_ = p.IdWTNorm;
            // One staff order before the personnel order at most; one of the
            // same day gives way to it.
            while (s < staff.size()) {
                const TRateOrder& so = staff[s];
                if (so.Date.datePart() == p.Date.datePart()) {
                    ++s;
                    continue;
                }
                if (so.Date < p.Date) {
                    takeStaff(so);
                    ++s;
                }
                break;
            }
            // An order dated on DateBegin closes nothing, because its rates hold from the first
            // day. Inside the period only type 4 closes the stretch before it; a hire or transfer
            // just moves start_ on.
            if (p.Date > in_.DateBegin && p.Date <= in_.DateEnd) {
                if (p.OrderType == 4) {
                    takeBefore(p, false);
                    close(p.Date - 1.0, false);
                } else {
                    first_ = false;
                }
            } else if (p.Date <= in_.DateBegin) {
                first_ = false;
            }
            start_ = p.Date;
            salary_ = p.SummaRate;
            tariff_ = p.TariffRate;
            schedule_ = p.IdWTNorm;
            description_ = orderKind(p.OrderType) + p.NDoc + " от " + dayText(p.DateDoc) + ". ";
        }
        // Staff orders the loop left behind, up to and including the day of the last personnel
        // order, are passed over, so the ones that remain are strictly later.
        if (!Personal.empty())
            while (s < staff.size() && staff[s].Date.datePart() <= Personal.back().Date.datePart()) ++s;
        // The last stretch is closed with ByStaff false, so it carries all three values whatever
        // the field list names.
        if (s < staff.size()) {
            for (; s < staff.size(); ++s) takeStaff(staff[s]);
            close(in_.DateEnd, false);
            return out_;
        }
        // With no personnel orders the type is 0, which matches neither case and leads to the
        // card's own values. A lone hire does the same in mode 1, while in mode 3 it is closed as
        // a rate period.
        const int last = Personal.empty() ? 0 : Personal.back().OrderType;
        if (last == 4 || (in_.AutoChangeKartData == 3 && (last == 1 || last == 2))) {
            close(in_.DateEnd, false);
        } else if (out_.empty()) {
            out_.push_back({.Name = dayText(in_.DateEnd),
                            .Text = "Данные из картотеки Оклад=" + money2(in_.KartSummaRate) + ". " +
                                    "Тарифная ставка=" + shortest(in_.KartTariffRate) + ". " +
                                    "График=" + std::to_string(in_.KartIdWTNorm) + ".",
                            .SummaRate = in_.KartSummaRate,
                            .TariffRate = in_.KartTariffRate,
                            .IdWTNorm = in_.KartIdWTNorm});
        }
        return out_;
    }

private:
    // The values before the first change close the opening rate period.
    void takeBefore(const TRateOrder& O, bool Staff) {
        if (!first_) return;
        // An absent old value leaves the member as it was, which is 0 if no order has set it.
        if (O.SummaRateOld) salary_ = *O.SummaRateOld;
        if (O.TariffRateOld) tariff_ = *O.TariffRateOld;
        // An old schedule below 1 on a staff order gives way to the personnel order's schedule; on
        // a personnel order it is taken as it stands.
        if (O.IdWTNormOld) schedule_ = Staff && *O.IdWTNormOld < 1 ? fallback_ : *O.IdWTNormOld;
        first_ = false;
    }

    // The period before the order must be closed before the new values are stored, since close
    // writes whatever the members hold. The other way round, the new salary would land in the
    // period ending the day before.
    void takeStaff(const TRateOrder& S) {
        if (S.Date > in_.DateBegin && S.Date <= in_.DateEnd) {
            takeBefore(S, true);
            close(S.Date - 1.0, true);
        } else {
            first_ = false;
        }
        start_ = S.Date;
        salary_ = S.SummaRate;
        tariff_ = S.TariffRate;
        schedule_ = S.IdWTNorm < 1 ? fallback_ : S.IdWTNorm;
        description_ = "Приказ на изменение штатного расписания № " + S.NDoc + " от " + dayText(S.Date) + ". ";
    }

    void close(TDateTime End, bool ByStaff) {
        // Rates set before the pay period count from its first day: with DateBegin 01.03, a start
        // of 20.01 becomes 01.03.
        if (start_ < in_.DateBegin) start_ = in_.DateBegin;
        const std::string code = in_.WTNormCode ? in_.WTNormCode(schedule_) : std::string();
        TRatePeriod p{.Name = dayText(End),
                      .Text = "(" + dayText(start_) + "-" + dayText(End) + ") " + description_ + "Оклад=" +
                              money2(salary_) + ". " + "Тарифная ставка=" + shortest(tariff_) + ". " + "График=" +
                              code + "(" + std::to_string(schedule_) + ")" + "."};
        // Commas on both sides make the search match whole names. With "SUMMARATE,IDWTNORM" a
        // staff close leaves TariffRate unset, and with an empty list it leaves all three unset.
        const std::string named = "," + in_.ChangedInKartFieldList + ",";
        auto carries = [&](const char* Field) { return !ByStaff || named.find(Field) != std::string::npos; };
        if (carries(",SUMMARATE,")) p.SummaRate = salary_;
        if (carries(",TARIFFRATE,")) p.TariffRate = tariff_;
        if (carries(",IDWTNORM,")) p.IdWTNorm = schedule_;
        // Names stay unique: a period ending on a day already listed replaces the earlier entry in
        // its place.
        auto same = std::find_if(out_.begin(), out_.end(), [&](const TRatePeriod& e) { return e.Name == p.Name; });
        if (same != out_.end()) *same = std::move(p);
        else out_.push_back(std::move(p));
    }

    const TRatePeriodInput& in_;
    std::vector<TRatePeriod> out_;
    // True until an order has fixed the rates in force; after that the old values of later orders
    // are ignored.
    bool first_ = true;
    std::string description_;
    double salary_ = 0, tariff_ = 0;
    int schedule_ = 0, fallback_ = 0;
    TDateTime start_;
};

TDateTime rateDate(const Value& V) { return V.isNull() ? TDateTime() : V.asDateTime(); }
double numberOf(const Value& V) { return V.isNull() ? 0.0 : V.asDouble(); }

std::vector<TRateOrder> rateOrders(const TSelectedRows& Rows, const char* DateColumn) {
    const int salaryOld = Rows.IndexOf("SUMMARATEOLD"), tariffOld = Rows.IndexOf("TARIFFRATEOLD"),
              scheduleOld = Rows.IndexOf("IDWTNORMOLD");
    std::vector<TRateOrder> out;
    for (size_t i = 0; i < Rows.Rows.size(); ++i) {
        const auto& r = Rows.Rows[i];
        TRateOrder o{.OrderType = int(qx::db::intOf(Rows.Field(i, "ORDERTYPE"))),
                     .NDoc = Rows.Field(i, "NDOC").isNull() ? std::string() : Trim(Rows.Field(i, "NDOC").asString()),
                     .DateDoc = rateDate(Rows.Field(i, "DATEDOC")),
                     .Date = rateDate(Rows.Field(i, DateColumn)),
                     .SummaRate = numberOf(Rows.Field(i, "SUMMARATE")),
                     .TariffRate = numberOf(Rows.Field(i, "TARIFFRATE")),
                     .IdWTNorm = int(qx::db::intOf(Rows.Field(i, "IDWTNORM")))};
        // A missing column leaves the optional empty, but a NULL in an existing column is stored
        // as 0 and so counts as a known old value in takeBefore.
        if (salaryOld >= 0) o.SummaRateOld = numberOf(r[size_t(salaryOld)]);
        if (tariffOld >= 0) o.TariffRateOld = numberOf(r[size_t(tariffOld)]);
        if (scheduleOld >= 0) o.IdWTNormOld = int(qx::db::intOf(r[size_t(scheduleOld)]));
        out.push_back(std::move(o));
    }
    return out;
}

} // namespace

std::vector<TRatePeriod> ReadRatePeriods(const TRatePeriodInput& In, const std::vector<TRateOrder>& Personal,
                                         const std::vector<TRateOrder>& Staff) {
    return RatePeriodBuilder(In).Build(Personal, Staff);
}

// There is no lower date bound, because an order from before the pay period can set the rates in
// force when it opens. The conditions on the order header also drop rows without one, despite the
// outer join. Id settles the sequence within one action date.
std::vector<TRateOrder> ReadPersonalRateOrders(std::string_view Database, int IdEmployeeKart, TDateTime DateEnd) {
    return rateOrders(SelectRows(Database,
                                 "select po.*, pol.OrderType, pol.NDoc, pol.DateDoc from sl_PersonalOrder po left outer "
                                 "join sl_PersonalOrderList pol on pol.Id = po.IdDoc where po.IdEmployeeKart = :Kart "
                                 "and pol.OrderType in (1, 2, 4) and pol.Status >= 1 and po.ActionDate <= :Dat2 order "
                                 "by po.ActionDate, po.Id",
                                 {{"Kart", Value(IdEmployeeKart)}, {"Dat2", Value(DateEnd)}}),
                      "ACTIONDATE");
}

// The header's DateDoc serves as bound, sort key and order date alike, so Date and DateDoc are
// equal in these rows.
std::vector<TRateOrder> ReadStaffRateOrders(std::string_view Database, int IdStaff, TDateTime DateEnd) {
    return rateOrders(SelectRows(Database,
                                 "select so.*, sol.OrderType, sol.DateDoc, sol.NDoc from sl_StaffOrder so left outer "
                                 "join sl_StaffOrderList sol on sol.Id = so.IdDoc where so.IdStaff = :Staff and "
                                 "sol.OrderType = 3 and sol.Status >= 1 and sol.DateDoc <= :Dat2 order by sol.DateDoc, "
                                 "so.Id",
                                 {{"Staff", Value(IdStaff)}, {"Dat2", Value(DateEnd)}}),
                      "DATEDOC");
}

void TSalaryTransferChains::Clear() {
    previous_.clear();
    hired_.clear();
}

// Adds to the maps without emptying them: entries of an earlier call stay until Clear, and a card
// met again takes the values of the later row.
void TSalaryTransferChains::ReadTransferChains(std::string_view Database, int IdSeason,
                                               std::string_view EmpKartBySeasonIdList) {
    // From the transfer orders to the period's cards of the same chains, so
    // that the cards of a period without transfers are never multiplied.
    std::string sql =
        "select po.IdEmployeeKart, po.IdEmployeeKartWas, ek.DateOfEmployment, ek0.IdEmployeeKart0, "
        "ek0.DateOfEmployment as ek0_DateOfEmployment from sl_PersonalOrder po join sl_PersonalOrderList pol on "
        "pol.Id = po.IdDoc join sl_EmployeeKart ek on ek.Id = po.IdEmployeeKart join sl_EmployeeKart ek0 on "
        "ek0.IdEmployeeKart0 = ek.IdEmployeeKart0 join sl_EmpKartBySeason eks on eks.IdEmployeeKart = ek0.Id "
        "where eks.IdSeason = :IdSeason and ";
    TSqlParamValues params = {{"IdSeason", Value(IdSeason)}};
    // A blank list leaves the season alone to select the cards. Otherwise the condition's
    // parameters must be added along with its text.
    if (!Trim(EmpKartBySeasonIdList).empty()) {
        const TSqlCondition listed = SQLWhereFromCommaString(EmpKartBySeasonIdList, "eks.Id", "Eks");
        if (!listed.Empty()) {
            sql += listed.Text + " and ";
            params.insert(params.end(), listed.Params.begin(), listed.Params.end());
        }
    }
    sql += "pol.OrderType = 2 and pol.Status > 0 and po.IdEmployeeKart > 0 and po.IdEmployeeKartWas > 0";
    const TSelectedRows rows = SelectRows(Database, sql, params);
    std::vector<int> firsts;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int first = int(qx::db::intOf(rows.Field(i, "IDEMPLOYEEKART0")));
        if (first > 0 && std::find(firsts.begin(), firsts.end(), first) == firsts.end()) firsts.push_back(first);
        const int kart = int(qx::db::intOf(rows.Field(i, "IDEMPLOYEEKART")));
        previous_[kart] = int(qx::db::intOf(rows.Field(i, "IDEMPLOYEEKARTWAS")));
        hired_[kart] = rateDate(rows.Field(i, "DATEOFEMPLOYMENT"));
    }
    // The first card of a chain may have no transfer order leading to it, so the rows above may
    // lack its hire date. It is queried once per distinct card, and only when the map has no
    // entry.
    for (int first : firsts)
        if (!hired_.count(first))
            hired_[first] = rateDate(SelectOneValue(Database, "select DateOfEmployment from sl_EmployeeKart where Id = :Id",
                                                  {{"Id", Value(first)}}));
}

// With transfers 20 to 30 and 10 to 20, card 30 gives 20, 10; the card itself is left out. The
// seen set ends the walk if the links form a loop, which would otherwise never finish.
std::vector<int> TSalaryTransferChains::chain(int IdEmployeeKart) const {
    std::vector<int> out;
    std::set<int> seen{IdEmployeeKart};
    int at = IdEmployeeKart;
    for (auto it = previous_.find(at); it != previous_.end(); it = previous_.find(at)) {
        at = it->second;
        if (!seen.insert(at).second) break;
        out.push_back(at);
    }
    return out;
}

std::string TSalaryTransferChains::GetPrevKartList(int IdEmployeeKart) const {
    std::string out;
    for (int id : chain(IdEmployeeKart)) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// The walk goes from the nearest card to the earliest and overwrites the date at each card that
// has one, so the last hit wins and cards without an entry are skipped.
TDateTime TSalaryTransferChains::GetFirstDateOfEmployment(int IdEmployeeKart, TDateTime OwnDate) const {
    TDateTime date = OwnDate;
    if (auto it = hired_.find(IdEmployeeKart); it != hired_.end()) date = it->second;
    for (int id : chain(IdEmployeeKart))
        if (auto it = hired_.find(id); it != hired_.end()) date = it->second;
    return date;
}

TDateTime TSalaryTransferChains::GetDateOfEmployment(int IdEmployeeKart, TDateTime OwnDate, bool IsIOSumOnlyOne) const {
    // A card without its own entry in hired_ keeps OwnDate, even when previous_ links it to
    // earlier cards.
    if (IsIOSumOnlyOne || !hired_.count(IdEmployeeKart)) return OwnDate;
    return GetFirstDateOfEmployment(IdEmployeeKart, OwnDate);
}
