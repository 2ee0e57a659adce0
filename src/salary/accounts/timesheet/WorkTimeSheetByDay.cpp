// The time sheet by days: the period, the caches of letters, keys and
// schedule days, the local table, the reading of the period's entries into
// rows, and the edits a quick-entry key or the Delete key makes on one day.

#include "salary/accounts/timesheet/WorkTimeSheetByDay.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LocalWorkTables.h"
#include "core/data/ModifySettingU.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/SortedList.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <tuple>

using namespace salary;

namespace {

// Names the settings section the constructor reads the dismissal letter from. The text is part of
// the lookup, so a changed spelling would no longer find a letter stored under the old one.
constexpr const char* kSheetSection = "ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ";

// An empty database value and a blank string both come out as "", so callers test one thing,
// .empty(), to learn that nothing was entered.
std::string text(const qx::db::Value& V) { return V.isEmpty() ? std::string() : Trim(V.asString()); }

// The value of a name, empty without one; a reference, looked at in place
// (the save looks up every field of every entry).
const std::string& get(const TNameValues& List, const std::string& Name) {
    // Static because the function returns a reference: an empty string made on the stack would be
    // gone before the caller looked at it. The other result points into List, so a caller that
    // erases or rewrites the entry afterwards has to copy the text first, as ClearCurrentRow does
    // with its value.
    static const std::string none;
    const auto it = List.find(Name);
    return it == List.end() ? none : it->second;
}


// "0.####" and "0.##" of a number kept with four decimals.
std::string four(Currency V) { return V.toString(); }
// Halves go to the even neighbour: 7.125 gives 7.12 and 7.135 gives 7.14. The shares of a norm
// elsewhere round halves away from zero, so the two ways are not interchangeable in a comparison.
std::string two(Currency V) { return V.rounded(2, RoundingRule::HalfEven).toString(); }

// The day, month and year of a date of the sheet's years; false for one
// FormatDateTime is left to write. The save formats every day of every row.
bool dateDigits(TDateTime D, char (&Year)[4], char (&Month)[2], char (&Day)[2]) {
    // Written as a negated comparison so that a value that is not a number is turned away together
    // with the values below one.
    if (!(D.Value >= 1)) return false;
    const std::chrono::year_month_day ymd = D.ymd();
    const int y = int(ymd.year());
    // The year array has exactly four places. A shorter or longer year goes back to the caller,
    // which lets FormatDateTime write it.
    if (y < 1000 || y > 9999) return false;
    const unsigned m = unsigned(ymd.month()), d = unsigned(ymd.day());
    // Digits are taken from the left: for 2024 these are 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 =
    // 2 and at last 2024 % 10 = 4.
    Year[0] = char('0' + y / 1000), Year[1] = char('0' + y / 100 % 10), Year[2] = char('0' + y / 10 % 10),
    Year[3] = char('0' + y % 10);
    Month[0] = char('0' + m / 10), Month[1] = char('0' + m % 10);
    Day[0] = char('0' + d / 10), Day[1] = char('0' + d % 10);
    return true;
}

// This spelling is the key of the day lists in PADayValues and of TDayEntry::DayList, so both ways
// out of the function must write the same pattern; a day spelt otherwise would not be found or
// erased there.
std::string ddmmyyyy(TDateTime D) {
    char y[4], m[2], d[2];
    if (!dateDigits(D, y, m, d)) return FormatDateTime("dd.mm.yyyy", D);
    return std::string{d[0], d[1], '.', m[0], m[1], '.', y[0], y[1], y[2], y[3]};
}

// "dd.mm.yyyy" of a day key "yyyymmdd", as ddmmyyyy(FieldNameToDate(Key)).
std::string ddmmyyyyOfKey(const std::string& Key) {
    // The key is turned into a date first, although only its characters are moved about below,
    // because eight digits need not be a date. "20240305" becomes "05.03.2024", while "20240230"
    // takes the long way and gets the text of the empty date. Several such keys then share one
    // text, which MergeRowWorkHours allows for.
    const TDateTime d = TWorkTimeSheetByDay::FieldNameToDate(Key);
    // A leading zero is excluded because dateDigits leaves years below 1000 to FormatDateTime, and
    // both functions have to agree on the text of a day.
    const bool digits =
        Key.size() == 8 && Key[0] != '0' && std::all_of(Key.begin(), Key.end(), [](char C) { return C >= '0' && C <= '9'; });
    if (!digits || d == TDateTime()) return ddmmyyyy(d);
    return std::string{Key[6], Key[7], '.', Key[4], Key[5], '.', Key[0], Key[1], Key[2], Key[3]};
}

// Plain digits read directly, as std::stoi would: the save reads a number
// from every day of every row.
bool plainNumber(std::string_view S, int& Value) {
    // A minus sign is stepped over and must be followed by a digit. A plus, a blank or a decimal
    // point makes the function return false, and the caller then turns to its slower reader.
    const size_t from = !S.empty() && S[0] == '-' ? 1 : 0;
    // Nine digits are the limit because 999999999 still fits an int, so the sum below cannot
    // overflow. Value is left untouched on every false return.
    if (S.size() <= from || S.size() - from > 9) return false;
    int v = 0;
    for (size_t i = from; i < S.size(); ++i) {
        if (S[i] < '0' || S[i] > '9') return false;
        v = v * 10 + (S[i] - '0');
    }
    Value = from ? -v : v;
    return true;
}

// Reads day, month and year by position: "05.03.2024" gives 5 from place 0, 3 from place 3 and
// 2024 from place 6. The separators are not looked at and text after the tenth character is
// ignored. Whatever cannot be a date comes back as the empty date instead of an exception.
TDateTime parseDdMmYyyy(const std::string& S) {
    if (S.size() < 10) return TDateTime();
    if (int d = 0, m = 0, y = 0; plainNumber(std::string_view(S).substr(0, 2), d) && d >= 0 &&
                                 plainNumber(std::string_view(S).substr(3, 2), m) && m >= 0 &&
                                 plainNumber(std::string_view(S).substr(6, 4), y) && y >= 0) {
        // An impossible date such as 31.02 gives no value here and so becomes the empty date,
        // without passing through the slower way below.
        const auto t = TDateTime::tryFromDate(y, m, d);
        return t ? *t : TDateTime();
    }
    // Reached when a part is not plain digits, for example a day with a leading blank, which
    // std::stoi still accepts. Its exceptions for text without a number end in the empty date.
    try {
        return TDateTime::fromDate(std::stoi(S.substr(6, 4)), std::stoi(S.substr(3, 2)), std::stoi(S.substr(0, 2)));
    } catch (const std::exception&) {
        return TDateTime();
    }
}

// The comma parts of a day map value: value, column, accrual, entry.
std::vector<std::string> parts(const std::string& V) {
    // Splits for instance "8:2:1,5,12,340" into "8:2:1", "5", "12" and "340". The list is padded
    // to four parts before it is returned, so callers index p[1] and p[3] without asking for the
    // size.
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t comma = V.find(',', from);
        out.push_back(V.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    while (out.size() < 4) out.emplace_back();
    return out;
}

// The value part alone: the save looks at it for every day of every row,
// so it does without the copies of parts().
std::string firstPart(const std::string& V) { return V.substr(0, V.find(',')); }

// Walks over Index commas and reads the part that follows without copying it. For "8,5,12,340" and
// index 3 the start moves to 2, 4 and 7, and the result is 340. A value with fewer commas gives 0,
// which the sheet reads as no column, no accrual or no entry.
int partInt(const std::string& V, size_t Index) {
    size_t from = 0;
    for (size_t i = 0; i < Index; ++i) {
        const size_t comma = V.find(',', from);
        if (comma == std::string::npos) return 0;
        from = comma + 1;
    }
    const size_t comma = V.find(',', from);
    const std::string_view part =
        std::string_view(V).substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    int value = 0;
    return plainNumber(part, value) ? value : StrToIntSafe(part);
}

// The hours of a day value: the part before ":" (night and holiday hours
// follow it).
std::string hoursOf(const std::string& V) { return V.substr(0, V.find(':')); }

// A number of hours as StrToMoney reads it; whole hours, the usual value of
// a day, are read directly, without the copies (the save reads every day of
// every row several times).
Currency hoursNumber(std::string_view S) {
    // Whole hours such as "8" end here; "7.5" has a point, so plainNumber refuses it and
    // StrToMoney reads it.
    if (int n = 0; plainNumber(S, n)) return Currency(n);
    return StrToMoney(S);
}

// StrToMoney(hoursOf(firstPart(V))): the hours of a day map's value.
Currency valueHours(std::string_view V) {
    // The comma is cut before the colon, so "8:2:1,5,12,340" becomes "8:2:1" and then "8". Where a
    // separator is absent, find gives npos and substr keeps the whole text.
    V = V.substr(0, V.find(','));
    return hoursNumber(V.substr(0, V.find(':')));
}

// Items are trimmed and compared as numbers, not as text, so "4, 7" contains 7 in spite of the
// blank.
bool inList(const std::string& CommaList, int Id) {
    for (const std::string& item : SplitText(CommaList, ','))
        if (StrToIntSafe(Trim(item)) == Id) return true;
    return false;
}

// The text and its parameters are added together, since a placeholder without its value would make
// the statement fail. An empty condition adds nothing, not even Join, so an empty division list
// means no restriction and leaves the SQL well formed.
void appendCondition(std::string& Sql, TSqlParamValues& Params, const TSqlCondition& C, const char* Join) {
    if (C.Empty()) return;
    Sql += Join + C.Text;
    Params.insert(Params.end(), C.Params.begin(), C.Params.end());
}

} // namespace

// Fields not named in the list stay empty and a name given twice keeps its last value. An unknown
// name throws from operator[], so a misspelt field shows up at once instead of being lost.
TEntryRecord::TEntryRecord(std::initializer_list<std::pair<std::string_view, std::string>> Fields) {
    for (const auto& [name, value] : Fields) (*this)[name] = value;
}

// Finds a field by name through a table of member pointers. A field added to the record must be
// added to this table as well, or the initializer lists in this file cannot set it. An unknown
// name gives nullptr.
const std::string* TEntryRecord::Field(std::string_view Name) const {
    static constexpr std::pair<std::string_view, std::string TEntryRecord::*> fields[] = {
        {"K", &TEntryRecord::K},   {"W", &TEntryRecord::W},   {"I", &TEntryRecord::I},   {"C", &TEntryRecord::C},
        {"TT", &TEntryRecord::TT}, {"T", &TEntryRecord::T},   {"S", &TEntryRecord::S},   {"P", &TEntryRecord::P},
        {"P1", &TEntryRecord::P1}, {"DC", &TEntryRecord::DC}, {"D1", &TEntryRecord::D1}, {"D2", &TEntryRecord::D2},
        {"X", &TEntryRecord::X},   {"RO", &TEntryRecord::RO}};
    for (const auto& [name, field] : fields)
        if (name == Name) return &(this->*field);
    return nullptr;
}

std::string& TEntryRecord::operator[](std::string_view Name) {
    // The cast takes away the const that the lookup itself put on; the record here is not const,
    // so writing through the reference is allowed. Unlike a map, an unknown name is not created
    // but throws below.
    if (const std::string* f = Field(Name)) return const_cast<std::string&>(*f);
    throw std::out_of_range("Нет поля записи табеля " + std::string(Name));
}

// Compares with a freshly made record, so one filled field is enough to make it not empty.
// WriteData uses this to pass over blank records when it inserts.
bool TEntryRecord::empty() const { return *this == TEntryRecord(); }

// Zero stands for no key. Blank text gives it silently, while text that names no key is written to
// the error log too; CacheLetterKey still lists the entry then, only without a working shortcut.
qx::ui::ShortCut SheetKeyOfText(const std::string& Text) {
    const std::string t = Trim(Text);
    if (t.empty()) return 0;
    const qx::ui::ShortCut key = qx::ui::textToShortCut(t);
    if (key == 0) WriteErrorLog("Табель рабочего времени: клавиша \"" + t + "\" не распознана");
    return key;
}

// ---------------------------------------------------------------------------
// The period and the settings

TWorkTimeSheetByDay::TWorkTimeSheetByDay(TShopSalary& Salary, qx::db::LocalDatabase* Local, int Season,
                                         bool ReadOnly, std::string Prefix)
    : IdSeason(Season), IsReadOnly(ReadOnly), TablePrefix(std::move(Prefix)), salary_(Salary), local_(Local) {
    // A missing service is not an error here: the members keep the values they were declared with.
    // The same holds for the accounts service below.
    if (auto* sheet = salary_.Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet)) {
        AskDivisionList = sheet->AskDivisionList;
        IsNightHours = sheet->IsNightHours;
        IsOffWorkByWTNorm = sheet->IsOffWorkByWTNorm;
        WorkDaySheetColumn = sheet->WorkDaySheetColumn;
        WorkHourSheetColumn = sheet->WorkHourSheetColumn;
        NightSheetColumnList = sheet->NightSheetColumnList;
        OutWorkSheetColumnList = sheet->OutWorkSheetColumnList;
    }
    if (auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts)) {
        IsLastWorkInDism = accounts->IsLastWorkInDism;
        // The number becomes the width of a Char column in the local table and the length the
        // personnel number is cut to, so it must be at least one.
        TNumLength = std::max(1, accounts->TNumLength);
    }
    // Turned on by either list being filled, independently of IsNightHours. It decides the shape
    // of a day's value: plain "8", or "8:2:1" with night and off-work hours after the colons.
    UseNightHours = !Trim(NightSheetColumnList).empty() || !Trim(OutWorkSheetColumnList).empty();
    if (TcsCommonSetting* s = salary_.Shop().csCommonSetting) {
        // The settings object belongs to the shop and is used by others, so its group is switched
        // just for this one read. It is put back on the normal way and, through the catch, when
        // the read throws.
        const int group = s->IdSettingGroup;
        s->IdSettingGroup = salary_.GetIdSettingGroup();
        try {
            s->ReadString(kSheetSection, "LetterForDism", DismissalLetter, "",
                          "Буква, отображаемая в табеле для уволенных");
        } catch (...) {
            s->IdSettingGroup = group;
            throw;
        }
        s->IdSettingGroup = group;
    }
}

// A row of the local table is written by one DELETE and one INSERT of every
// column, those without a cell null, each prepared once for the table: the
// rows are written by the thousand when the sheet is read.
struct TWorkTimeSheetByDay::StoreStatements {
    // Together with Table it tells which table the statements were prepared for. StoreRow compares
    // both and prepares anew when either has changed.
    qx::db::LocalDatabase* Local = nullptr;
    std::string Table;
    std::unique_ptr<qx::db::LocalDatabase::Repeated> Delete, Insert;
    // The place of each day and total field among the INSERT's values.
    std::map<std::string, size_t, std::less<>> Places;
    // Counts the placeholders while the INSERT is put together; afterwards it is the length of the
    // value list that StoreRow has to pass.
    size_t Count = 0;
};

// The prepared statements are released before the table is cleared, because they still refer to
// it. The flag keeps a table that was never created from being cleared.
TWorkTimeSheetByDay::~TWorkTimeSheetByDay() {
    store_.reset();
    if (tableMade_ && local_) ClearLocalTableFile(*local_, LocalTableName);
}

// Loads the dates that bound the day loops of the sheet, so it has to run before OpenSheet makes
// the table with its day columns. When the period does not exist it returns false and leaves the
// fields as they were.
bool TWorkTimeSheetByDay::InitSeasonQuery() {
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(), "select * from sl_SeasonList where Id = :Id",
                                       {{"Id", qx::db::Value(IdSeason)}});
    if (r.Empty()) return false;
    SeasonName = text(r.First("Name"));
    SeasonPrim = text(r.First("Prim"));
    SeasonDivisionList = text(r.First("DivisionList"));
    DateBegin = dateOf(r.First("DateBegin"));
    DateEnd = dateOf(r.First("DateEnd"));
    return true;
}

std::string TWorkTimeSheetByDay::Caption() const {
    std::string c = IsReadOnly ? "Просмотр данных табеля за период " : "Данные табеля за период ";
    c += SeasonName;
    if (!SeasonPrim.empty()) c += " (" + SeasonPrim + ")";
    return c;
}

std::string TWorkTimeSheetByDay::DaysCaption() const {
    return FormatDateTime("dd", DateBegin) + " - " + FormatDateTime("dd", DateEnd);
}

// The "D_<yyyymmdd>" name serves three ends: the column of the local table, the key of a row's
// Cells, and the first part of the marks such as "D_20240305_17".
std::string TWorkTimeSheetByDay::DayField(TDateTime Date) { return "D_" + DayKey(Date); }
// Year first, so that the order of the texts is the order of the dates. The walks over a row's day
// map rely on it: RefreshRowCells looks for yesterday at the key before, and WriteData jumps
// behind a finished run with upper_bound.
std::string TWorkTimeSheetByDay::DayKey(TDateTime Date) {
    char y[4], m[2], d[2];
    if (!dateDigits(Date, y, m, d)) return FormatDateTime("yyyymmdd", Date);
    return std::string{y[0], y[1], y[2], y[3], m[0], m[1], d[0], d[1]};
}

// Accepts a bare key "20240305", a field "D_20240305" and a mark "D_20240305_17": whatever stands
// before the first underscore is dropped and the next eight characters are read. Too short a text
// or an impossible date gives the empty date.
TDateTime TWorkTimeSheetByDay::FieldNameToDate(const std::string& Field) {
    std::string_view s = Field;
    const size_t bar = s.find('_');
    if (bar != std::string::npos && bar >= 1) s = s.substr(bar + 1);
    if (s.size() < 8) return TDateTime();
    int y = 0, m = 0, d = 0;
    if (std::all_of(s.begin(), s.begin() + 8, [](char C) { return C >= '0' && C <= '9'; })) {
        // The digits of the keys the sheet makes, read without copies.
        const auto n = [&](size_t From, size_t Count) {
            int v = 0;
            for (size_t i = From; i < From + Count; ++i) v = v * 10 + (s[i] - '0');
            return v;
        };
        y = n(0, 4), m = n(4, 2), d = n(6, 2);
    } else {
        const std::string text(s);
        y = StrToIntSafe(text.substr(0, 4)), m = StrToIntSafe(text.substr(4, 2)), d = StrToIntSafe(text.substr(6, 2));
    }
    const auto t = TDateTime::tryFromDate(y, m, d);
    return t ? *t : TDateTime();
}

// Applies the table prefix the sheet was opened with, so the same queries can read another set of
// the period's tables.
std::string TWorkTimeSheetByDay::periodTable(const char* Base) const { return SalaryTableName(TablePrefix, Base); }

// Entries of these columns are computed from the work hours when the sheet is saved.
// PlaceCurrentEntry therefore does not put them on a row, and WriteData does not keep day lists
// for them.
bool TWorkTimeSheetByDay::isNightOrOffWorkColumn(int IdSheetColumn) const {
    return inList(NightSheetColumnList, IdSheetColumn) || inList(OutWorkSheetColumnList, IdSheetColumn);
}

// ---------------------------------------------------------------------------
// The caches

void TWorkTimeSheetByDay::CacheSheetColumnList() {
    // The key "S_<Id>" is also the name of the total's column in the local table, so this must run
    // before CreateLocalTable. The vector keeps the order by Code for the display, while the maps
    // answer lookups by key.
    SheetColumns.clear();
    ColumnTypes.clear();
    ColumnNames.clear();
    ColumnLetWithoutIO.clear();
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                       "select Id, Code, Name, ShortName, TypeOfSheet, LetWithoutIO "
                                       "from sl_SheetColumnList where Status >= 0 order by Code");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const std::string key = "S_" + std::to_string(intOf(r.Field(i, "Id")));
        ColumnTypes[key] = std::to_string(intOf(r.Field(i, "TypeOfSheet")));
        SheetColumns.emplace_back(key, text(r.Field(i, "ShortName")));
        ColumnNames[key] = text(r.Field(i, "Name"));
        ColumnLetWithoutIO[key] = std::to_string(intOf(r.Field(i, "LetWithoutIO")));
    }
}

void TWorkTimeSheetByDay::CacheLetterKey() {
    // OpenSheet does not call this, yet ReadData takes letters and calendar marks from here, so it
    // has to run before the sheet is opened. The totals and WriteData also need InOutColumns to
    // find the column of a night or off-work accrual.
    ColumnLetters.clear();
    InOutLetters.clear();
    InOutColumns.clear();
    CalendarMarks.clear();
    QuickEntryItems.clear();
    // A row without a letter of its own is shown by the first character of its name, so a cell is
    // not left blank just because nobody assigned a letter.
    const auto letter = [](const TSelectedRows& R, size_t I) {
        std::string l = text(R.Field(I, "LetterInSheet"));
        if (l.empty()) l = StrLeft(text(R.Field(I, "Name")), 1);
        return l;
    };
    // A row can give two quick entries, one for each key it has. The prefix carries the difference
    // to LetterClick: "IO_12" takes the hours of the day's schedule, "IO2_12" the schedule's
    // default hours. Columns use "S_" and "S2_" in the same way.
    const auto items = [&](const char* First, const char* Second, const std::string& Id, const std::string& Name,
                           const TSelectedRows& R, size_t I) {
        // A sheet opened for viewing gets no quick-entry items, while the letters are still cached
        // because they are needed to draw it.
        if (IsReadOnly) return;
        for (const auto& [prefix, field] : {std::pair{First, "KeyInSheet"}, std::pair{Second, "KeyInSheet2"}}) {
            const std::string keyText = text(R.Field(I, field));
            if (!keyText.empty()) QuickEntryItems.push_back({prefix + Id, Name, keyText, SheetKeyOfText(keyText)});
        }
    };
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows io =
        SelectRows(database, "select * from sl_InOutList where IdSheetColumn >= 1 and Status >= 0 order by Id");
    for (size_t i = 0; i < io.Rows.size(); ++i) {
        const std::string id = std::to_string(intOf(io.Field(i, "Id")));
        InOutColumns[id] = std::to_string(intOf(io.Field(i, "IdSheetColumn")));
        // Accruals are marked by the bare id and columns by "S_<id>", so accrual 5 and column 5 do
        // not get in each other's way in the one map.
        if (intOf(io.Field(i, "IsCalendar")) == 1) CalendarMarks[id] = "1";
        InOutLetters[id] = letter(io, i);
        items("IO_", "IO2_", id, text(io.Field(i, "Name")), io, i);
    }
    const TSelectedRows columns = SelectRows(database, "select * from sl_SheetColumnList where Status >= 0 order by Id");
    for (size_t i = 0; i < columns.Rows.size(); ++i) {
        const std::string id = std::to_string(intOf(columns.Field(i, "Id")));
        if (intOf(columns.Field(i, "IsCalendar")) == 1) CalendarMarks["S_" + id] = "1";
        ColumnLetters[id] = letter(columns, i);
        items("S_", "S2_", id, text(columns.Field(i, "Name")), columns, i);
    }
}

void TWorkTimeSheetByDay::CacheInOutList() {
    // An accrual has a caption here exactly when its row asks for the value, and CellInfo takes
    // the presence of the key as that answer. The default caption is therefore needed when the
    // note is blank: leaving the key out would hide the field.
    InOutNames.clear();
    InOutSumCaptions.clear();
    InOutPercentCaptions.clear();
    ScheduleNightIO.clear();
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows io =
        SelectRows(database, "select * from sl_InOutList where Status >= 0 and IdSheetColumn > 0 ");
    for (size_t i = 0; i < io.Rows.size(); ++i) {
        const std::string id = std::to_string(intOf(io.Field(i, "Id")));
        InOutNames[id] = text(io.Field(i, "Name"));
        if (intOf(io.Field(i, "IsInputSumma")) != 0) {
            const std::string note = text(io.Field(i, "InputSummaNote"));
            InOutSumCaptions[id] = note.empty() ? "Базовая сумма" : note;
        }
        if (intOf(io.Field(i, "IsInputPercent")) != 0) {
            const std::string note = text(io.Field(i, "InputPercentNote"));
            InOutPercentCaptions[id] = note.empty() ? "Процент" : note;
        }
    }
    // With night hours off, ScheduleNightIO stays empty. The totals and the save then find accrual
    // 0 for the schedule and make no night or off-work entries.
    if (!IsNightHours) return;
    const TSelectedRows norms = SelectRows(database, "select sl_WTNormList.Id, sl_WTNormList.IdIONight, "
                                                     "sl_WTNormList.IdIoOutWork from sl_WTNormList where Status >= 0");
    for (size_t i = 0; i < norms.Rows.size(); ++i) {
        const std::string id = std::to_string(intOf(norms.Field(i, "Id")));
        // "N4" leads to the night accrual of schedule 4 and "O4" to its off-work accrual. The same
        // two letters stand in front of the day keys in ScheduleHours.
        if (intOf(norms.Field(i, "IdIONight")) > 0) ScheduleNightIO["N" + id] = std::to_string(intOf(norms.Field(i, "IdIONight")));
        if (intOf(norms.Field(i, "IdIoOutWork")) > 0)
            ScheduleNightIO["O" + id] = std::to_string(intOf(norms.Field(i, "IdIoOutWork")));
    }
}

void TWorkTimeSheetByDay::CacheOffWorkList() {
    OffDays.clear();
    Holidays.clear();
    ScheduleHours.clear();
    const std::string database = salary_.Shop().DatabaseName();
    std::vector<int> schedules;
    // The list of schedules is needed when days off are not kept by schedule: a day off then
    // counts for all of them and is entered once per schedule below.
    if (!IsOffWorkByWTNorm)
        for (const auto& row : SelectRows(database, "select Id from sl_WTNormList where Status >= 0").Rows)
            schedules.push_back(intOf(row[0]));
    const TSelectedRows days = SelectRows(database, "select * from sl_OffWorkDays where Status >= 0");
    for (size_t i = 0; i < days.Rows.size(); ++i) {
        const std::string date = DayKey(dateOf(days.Field(i, "Dat")));
        const std::string k = "D_" + date + "_" + std::to_string(intOf(days.Field(i, "IdWTNorm")));
        const int type = intOf(days.Field(i, "TypeOff"));
        // Type 0 or less is a working day with its hours; a positive type is a day off, and 2
        // makes it a holiday as well. A day "D_20240305_4" has its night hours under
        // "ND_20240305_4" and its off-work hours under "OD_20240305_4".
        if (type <= 0) {
            ScheduleHours[k] = two(moneyOf(days.Field(i, "NHour")));
            if (IsNightHours) {
                ScheduleHours["N" + k] = two(moneyOf(days.Field(i, "NHourNight")));
                ScheduleHours["O" + k] = two(moneyOf(days.Field(i, "NHourOutWork")));
            }
        } else if (IsOffWorkByWTNorm) {
            OffDays.insert(k);
            if (type == 2) Holidays.insert(k);
        } else {
            // The schedule number on the day's own row is not used in this mode; the day is
            // repeated for the schedules read above, so OffDays is asked the same way in both
            // modes.
            for (int s : schedules) {
                const std::string key = "D_" + date + "_" + std::to_string(s);
                OffDays.insert(key);
                if (type == 2) Holidays.insert(key);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The local table

std::string TWorkTimeSheetByDay::LocalTableFields() const {
    // The widths agree with the cuts made elsewhere: 80 for the name and 50 for the texts in
    // StoreRow, four characters for a day in setCell. Widening one side without the other either
    // loses text or overfills the column.
    std::string fields = "Id Integer PRIMARY KEY, IdEmployeeKart Integer, IdEmployee Integer, IsSecond Integer, "
                         "IdEmpKartBySeason Integer, TNum Char(" +
                         std::to_string(TNumLength) +
                         "), FIO Char(80), DATEOFDISMISSAL Date, DismissalState Integer, DATEOFEmployment Date";
    // Both ends are included, so a period from the 1st to the 31st gives 31 day columns. StoreRow
    // lists the days with the same loop, and the two must stay alike.
    for (TDateTime d = DateBegin; d <= DateEnd; d = d + 1) fields += ", " + DayField(d) + " Char(4)";
    for (const auto& [field, name] : SheetColumns) fields += ", " + field + " Char(15)";
    fields += ", IdWTNorm Integer, IdPost Integer, IdDivision Integer, IdWStatus Integer, IdPayCat Integer, "
              "NWTNorm Char(50), NPost Char(50), NDivision Char(50), NWStatus Char(50), NPayCat Char(50), "
              "Tariff Numeric(19,4), Rate Numeric(19,4), WTNormDay Numeric(19,4), WTNormHour Numeric(19,4)";
    return fields;
}

void TWorkTimeSheetByDay::CreateLocalTable() {
    if (!local_) throw std::runtime_error("Нет рабочей папки локальных таблиц");
    TShop& shop = salary_.Shop();
    // Statements prepared for the former table are let go before its name is replaced.
    store_.reset();
    LocalTableName = NewLocalWorkTableName(*local_, "slwts_", shop.User ? shop.User->UserId : 0);
    // A table that cannot be made is an error, not an empty sheet.
    local_->execSql("CREATE TABLE \"" + LocalTableName + "\" (" + LocalTableFields() + ")");
    // Set after the CREATE has succeeded; if that throws, the destructor has no table to clear.
    tableMade_ = true;
}

// Works out the totals of a row from its day map and puts them in the "S_" cells. Called by
// StoreRow, so the totals follow each stored change. Days and hours are summed apart, since one
// column can hold entries of both kinds.
void TWorkTimeSheetByDay::Q_SheetBeforePostItog(TDaySheetRow& Row) const {
    std::map<int, Currency> days, hours;
    const auto map = RowDayMaps.find(Row.Id);
    const auto number = [](const std::string& S) { return Currency::parse(Trim(S)).value_or(Currency()); };
    if (map != RowDayMaps.end())
        for (TDateTime d = DateBegin; d <= DateEnd; d = d + 1) {
            const std::string value = get(map->second, DayKey(d));
            if (value.empty()) continue;
            const std::vector<std::string> p = parts(value);
            const int c = StrToIntSafe(p[1]), entry = StrToIntSafe(p[3]);
            const std::vector<std::string> h3 = SplitText(p[0], ':');
            const Currency h = h3.empty() ? Currency() : number(h3[0]);
            // Entries of other periods are placed with column 0 and so fall out of the totals
            // here, as do days that have a letter but no hours.
            if (c < 1 || h.isZero()) continue;
            // Days not yet an entry count as the save will write them.
            int kind = StrToIntSafe(get(ColumnTypes, "S_" + std::to_string(c))) == 1 ? 1 : 2;
            // A stored entry counts by its own kind, even if its column is set up differently; an
            // entry whose record is not found counts as hours.
            if (entry > 0) {
                const auto record = PARecords.find(entry);
                kind = record == PARecords.end() ? 2 : StrToIntSafe(record->second.TT);
            }
            const Currency norm = GetWTNormHour(Row.IdWTNorm, d);
            // The part of a working day that the hours make: 4 hours with a norm of 8 add 0.5.
            // Without a norm the share is zero, which also keeps the division from meeting a zero.
            const Currency share = norm > Currency() ? (h / norm).rounded(4, RoundingRule::HalfAwayFromZero) : Currency();
            if (kind == 1)
                days[c] += share;
            else
                hours[c] += h;
            // From here on come work hours, which feed further columns as the save will do: the
            // day's share goes to the work-day column, and the parts behind the colons go to the
            // night and off-work columns of the row's schedule. With "8:2:1" that is 2 and 1
            // hours.
            if (c != WorkHourSheetColumn) continue;
            if (WorkDaySheetColumn > 0) days[WorkDaySheetColumn] += share;
            if (!UseNightHours) continue;
            const std::string w = std::to_string(Row.IdWTNorm);
            for (const auto& [prefix, index] : {std::pair{"N", size_t(1)}, std::pair{"O", size_t(2)}}) {
                const int column = StrToIntSafe(get(InOutColumns, get(ScheduleNightIO, prefix + w)));
                const Currency x = index < h3.size() ? number(h3[index]) : Currency();
                if (column > 0 && !x.isZero()) hours[column] += x;
            }
        }
    for (const auto& [field, name] : SheetColumns) {
        const int c = StrToIntSafe(field.substr(2));
        std::string text;
        if (const auto it = days.find(c); it != days.end() && !it->second.isZero()) text = two(it->second) + " дн.";
        if (const auto it = hours.find(c); it != hours.end() && !it->second.isZero())
            text += (text.empty() ? "" : " ") + two(it->second) + " ч.";
        // A column without time loses its cell, so StoreRow writes null for it and an old total
        // does not remain.
        if (text.empty())
            Row.Cells.erase(field);
        else
            Row.Cells[field] = text;
    }
}

// Clears the whole period of a row except for its read-only days. ClearCurrentRow takes the later
// date first, which is easily mixed up. The row is prepared after the clearing, so that the marks
// of its cells fit what is left when it is stored.
void TWorkTimeSheetByDay::ClearRow(int RowId) {
    if (!FindRow(RowId)) return;
    IsSheetChanged = true;
    ClearCurrentRow(RowId, DateEnd, DateBegin);
    PrepareRow(RowId);
    StoreRow(*FindRow(RowId));
}

// Recomputes the totals and then writes the row to the local table. Without a table the totals are
// still brought up to date, so the row in memory is right in any case.
void TWorkTimeSheetByDay::StoreRow(TDaySheetRow& Row) {
    Q_SheetBeforePostItog(Row);
    if (!local_ || LocalTableName.empty()) return;
    static constexpr const char* fixed[] = {
        "Id",       "IdEmployeeKart", "IdEmployee", "IdEmpKartBySeason", "TNum",    "FIO",   "DATEOFDISMISSAL",
        "DismissalState", "DATEOFEmployment", "IdWTNorm", "IdPost", "IdDivision", "IdWStatus", "IdPayCat",
        "NWTNorm",  "NPost",          "NDivision",  "NWStatus",          "NPayCat", "Tariff", "Rate",
        "WTNormDay", "WTNormHour"};
    // The statements are kept from one row to the next and prepared again when the database or the
    // table is another one.
    if (!store_ || store_->Local != local_ || store_->Table != LocalTableName) {
        store_.reset();
        auto made = std::make_unique<StoreStatements>();
        made->Local = local_;
        made->Table = LocalTableName;
        std::string fields, values;
        const auto add = [&](const std::string& Field) {
            fields += (fields.empty() ? "" : ", ") + Field;
            values += (values.empty() ? ":P" : ", :P") + std::to_string(made->Count++);
        };
        // The fixed fields take the first placeholders, in the order of this list. The values
        // further down are given by position, so a field added here needs its value at the same
        // place there.
        for (const char* f : fixed) add(f);
        // Only fields the table has: the period's days, the totals.
        for (TDateTime d = DateBegin; d <= DateEnd; d = d + 1) {
            made->Places.emplace(DayField(d), made->Count);
            add(DayField(d));
        }
        for (const auto& [field, name] : SheetColumns) {
            made->Places.emplace(field, made->Count);
            add(field);
        }
        const std::string table = "\"" + LocalTableName + "\"";
        made->Delete = local_->prepareRepeated("DELETE FROM " + table + " WHERE Id = :Id");
        made->Insert = local_->prepareRepeated("INSERT INTO " + table + " (" + fields + ") VALUES (" + values + ")");
        // Handed over after both statements are prepared. If preparing throws, store_ stays empty
        // and the next call starts afresh.
        store_ = std::move(made);
    }
    // Begins with nulls all over, so a day or total without a cell is written as null and not left
    // out of the parameters.
    std::vector<qx::db::Value> v(store_->Count, qx::db::Value::null());
    size_t at = 0;
    for (qx::db::Value value :
         {qx::db::Value(Row.Id), qx::db::Value(Row.IdEmployeeKart), qx::db::Value(Row.IdEmployee),
          qx::db::Value(Row.IdEmpKartBySeason), qx::db::Value(StrLeft(Row.TNum, TNumLength)),
          qx::db::Value(StrLeft(Row.FIO, 80)), dateValue(Row.DateOfDismissal), qx::db::Value(Row.DismissalState),
          dateValue(Row.DateOfEmployment), qx::db::Value(Row.IdWTNorm), qx::db::Value(Row.IdPost),
          qx::db::Value(Row.IdDivision), qx::db::Value(Row.IdWStatus), qx::db::Value(Row.IdPayCat),
          qx::db::Value(StrLeft(Row.NWTNorm, 50)), qx::db::Value(StrLeft(Row.NPost, 50)),
          qx::db::Value(StrLeft(Row.NDivision, 50)), qx::db::Value(StrLeft(Row.NWStatus, 50)),
          qx::db::Value(StrLeft(Row.NPayCat, 50)), qx::db::Value(Row.Tariff), qx::db::Value(Row.Rate),
          qx::db::Value(Row.WTNormDay), qx::db::Value(Row.WTNormHour)})
        v[at++] = std::move(value);
    for (const auto& [field, cell] : Row.Cells) {
        if (cell.empty()) continue;
        // A cell whose field has no column, such as a day outside the period, is passed over
        // instead of failing the INSERT.
        if (const auto place = store_->Places.find(field); place != store_->Places.end())
            v[place->second] = qx::db::Value(cell);
    }
    // Deleting first makes the pair serve new and existing rows alike. Id is the primary key, so
    // the INSERT alone would be refused for a row already there.
    store_->Delete->run({qx::db::Value(Row.Id)});
    store_->Insert->run(v);
}

// The pointer goes straight into the Rows vector. Anything that adds a row, AppendRecord above
// all, may move the elements, so look the row up again afterwards, as ApplyEntry does. An unknown
// id gives nullptr.
TDaySheetRow* TWorkTimeSheetByDay::FindRow(int RowId) {
    for (TDaySheetRow& r : Rows)
        if (r.Id == RowId) return &r;
    return nullptr;
}

const TDaySheetRow* TWorkTimeSheetByDay::FindRow(int RowId) const {
    return const_cast<TWorkTimeSheetByDay*>(this)->FindRow(RowId);
}

std::vector<TDaySheetColumn> TWorkTimeSheetByDay::DrawColumns(bool Days, bool Totals) const {
    std::vector<TDaySheetColumn> c{{"ID", " ", 16}, {"TNum", "Таб.номер", 80}, {"FIO", "ФИО", 200}};
    if (Days)
        for (TDateTime d = DateBegin; d <= DateEnd; d = d + 1) c.push_back({DayField(d), FormatDateTime("dd", d), 23});
    if (Totals)
        for (const auto& [field, name] : SheetColumns) c.push_back({field, name, 50});
    return c;
}

// The one place where a day's letter is cut to the width of its column. A longer text is not
// refused: its first four characters are shown and a line is added to ReadErrors. An empty text
// removes the cell, so a field missing from Cells and a blank day mean the same.
void TWorkTimeSheetByDay::setCell(TDaySheetRow& Row, const std::string& Field, const std::string& Text) {
    // A cell holds four characters.
    const std::string cut = StrLeft(Text, 4);
    if (cut != Text)
        ReadErrors.push_back(Row.TNum + "  " + Row.FIO + "   " + "Обозначение \"" + Text +
                             "\" длиннее 4 символов, в табеле показано \"" + cut + "\"");
    if (cut.empty())
        Row.Cells.erase(Field);
    else
        Row.Cells[Field] = cut;
}

// ---------------------------------------------------------------------------
// Letters and day norms

std::string TWorkTimeSheetByDay::lGetLetterCode(int IdSheetColumn, int IdInOut) const {
    // The accrual's letter has precedence. When the accrual is not given or has no letter cached,
    // the letter of the column is used, and without a column the result is empty.
    if (IdInOut > 0) {
        const std::string l = get(InOutLetters, std::to_string(IdInOut));
        if (!l.empty()) return l;
    }
    if (IdSheetColumn > 0) return get(ColumnLetters, std::to_string(IdSheetColumn));
    return {};
}

// The hours of the day itself win. A day without a row, and also a day stored with zero hours,
// falls back to the default hours of the schedule. The result can still be zero, so callers test
// it before dividing.
Currency TWorkTimeSheetByDay::GetWTNormHour(int IdWTNorm, TDateTime Date) const {
    const Currency h = StrToMoney(get(ScheduleHours, "D_" + DayKey(Date) + "_" + std::to_string(IdWTNorm)));
    if (!h.isZero()) return h;
    return StrToMoney(get(ScheduleDefaultHours, std::to_string(IdWTNorm)));
}

// There is no default for night hours, nor for the off-work hours below: a day without them has
// zero.
Currency TWorkTimeSheetByDay::GetWTNormHourNight(int IdWTNorm, TDateTime Date) const {
    return StrToMoney(get(ScheduleHours, "ND_" + DayKey(Date) + "_" + std::to_string(IdWTNorm)));
}

Currency TWorkTimeSheetByDay::GetWTNormHourOutWork(int IdWTNorm, TDateTime Date) const {
    return StrToMoney(get(ScheduleHours, "OD_" + DayKey(Date) + "_" + std::to_string(IdWTNorm)));
}

// Adds up the hours of a range of days, both ends included; the later date is the first argument.
// A day or a row without values adds nothing.
Currency TWorkTimeSheetByDay::lGetWorkHour(int RowId, TDateTime DateEnd_, TDateTime DateBegin_) const {
    Currency sum;
    const auto map = RowDayMaps.find(RowId);
    if (map == RowDayMaps.end()) return sum;
    for (TDateTime d = DateBegin_; d <= DateEnd_; d = d + 1) {
        const std::string value = firstPart(get(map->second, DayKey(d)));
        // A value with night hours after ":" reads as no number.
        if (value.find(':') == std::string::npos) sum += StrToMoney(value);
    }
    return sum;
}

// Turns hours into days against each day's own norm: 8 of 8 and 4 of 8 make 1.5. Days without a
// norm are left out, as there is nothing to divide by.
Currency TWorkTimeSheetByDay::lGetWorkDay(int RowId, int IdWTNorm, TDateTime DateEnd_, TDateTime DateBegin_) const {
    Currency sum;
    for (TDateTime d = DateBegin_; d <= DateEnd_; d = d + 1) {
        const Currency h = lGetWorkHour(RowId, d, d);
        const Currency n = GetWTNormHour(IdWTNorm, d);
        if (n > Currency()) sum += h / n;
    }
    return sum;
}

// The common walk behind GetHourByPA and GetDayByPA. It counts the days of the entry's list that
// lie between the D1 and D2 of its record, so whoever moves those dates must store them before
// asking for the new time. The schedule comes from the record, not from the row. An entry without
// a record or a list gives zero.
Currency TWorkTimeSheetByDay::SumOverEntryDays(
    int IdPersonalAccount, const std::function<Currency(int IdWTNorm, TDateTime Day, Currency Hours)>& PerDay) const {
    Currency sum;
    const auto record = PARecords.find(IdPersonalAccount);
    const auto days = PADayValues.find(IdPersonalAccount);
    if (IdPersonalAccount <= 0 || record == PARecords.end() || days == PADayValues.end()) return sum;
    const TDateTime d1 = parseDdMmYyyy(record->second.D1), d2 = parseDdMmYyyy(record->second.D2);
    const int schedule = StrToIntSafe(record->second.W);
    for (const auto& [date, value] : days->second) {
        const TDateTime d = parseDdMmYyyy(date);
        if (d >= d1 && d <= d2) sum += PerDay(schedule, d, StrToMoney(hoursOf(value)));
    }
    return sum;
}

Currency TWorkTimeSheetByDay::GetHourByPA(int IdPersonalAccount) const {
    return SumOverEntryDays(IdPersonalAccount, [](int, TDateTime, Currency Hours) { return Hours; });
}

Currency TWorkTimeSheetByDay::GetDayByPA(int IdPersonalAccount) const {
    return SumOverEntryDays(IdPersonalAccount, [this](int IdWTNorm, TDateTime Day, Currency Hours) {
        const Currency n = GetWTNormHour(IdWTNorm, Day);
        return n > Currency() ? Hours / n : Currency();
    });
}

// ---------------------------------------------------------------------------
// Editing one day

bool TWorkTimeSheetByDay::IsCellReadOnly(int RowId, TDateTime Date, std::string& Reason) const {
    // Reason is emptied first and filled only along with a true result, so a caller can show it
    // without further tests. The order goes from the cheap lookups to the call into the accounts
    // service.
    Reason.clear();
    if (OtherPeriodCells.count("D_" + DayKey(Date) + "_" + std::to_string(RowId))) {
        Reason = "Данные другого периода.";
        return true;
    }
    const auto map = RowDayMaps.find(RowId);
    if (map == RowDayMaps.end()) return false;
    const std::string value = get(map->second, DayKey(Date));
    // A value ending in ",0" has no entry behind it yet: it was made in the sheet and may be
    // edited freely. "8,5,12,0" is such a day, "8,5,12,340" goes on to the test of its source.
    if (value.empty() || (value.size() >= 2 && value.compare(value.size() - 2, 2, ",0") == 0)) return false;
    const int entry = partInt(value, 3);
    const auto source = PASources.find(entry);
    if (source == PASources.end()) return false;
    auto* accounts = salary_.Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts);
    if (!accounts) return false;
    std::string reason;
    // A true answer means the entry may be changed despite its source. Otherwise the text the
    // service gave becomes the reason.
    if (accounts->CheckRecordSource(entry, source->second, reason, false)) return false;
    Reason = reason;
    return true;
}

// Finds the run of days around Day that belong together: the same column, accrual and entry, while
// the hours may differ. If the 3rd to the 6th all end in ",5,12,0" and Day is the 4th, the result
// is the 3rd to the 6th. A day without a value is a run of itself.
void TWorkTimeSheetByDay::FindPeriodIO(int RowId, TDateTime Day, TDateTime& Begin, TDateTime& End) const {
    Begin = End = Day;
    const auto map = RowDayMaps.find(RowId);
    if (map == RowDayMaps.end()) return;
    const std::string value = get(map->second, DayKey(Day));
    if (value.empty()) return;
    // The text from the first comma on, which identifies the run. Comparing it as a whole saves
    // taking the three numbers apart.
    const std::string tail = value.substr(value.find(','));
    const auto same = [&](TDateTime D) {
        const std::string v = get(map->second, DayKey(D));
        const size_t comma = v.find(',');
        return comma != std::string::npos && v.substr(comma) == tail;
    };
    // A run stays inside its calendar month.
    while (Begin.day() > 1 && same(Begin - 1)) Begin = Begin - 1;
    while ((End + 1).month() == End.month() && same(End + 1)) End = End + 1;
}

// Writes letters alone; the day map is left to the caller. The range is trimmed to the period,
// because an entry may begin before it or end after it.
void TWorkTimeSheetByDay::SetDataInCurrentRow(int RowId, int IdSheetColumn, TDateTime From, TDateTime To,
                                              int IdInOut) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row) return;
    const std::string letter = lGetLetterCode(IdSheetColumn, IdInOut);
    for (TDateTime d = std::max(From, DateBegin); d <= To && d <= DateEnd; d = d + 1) setCell(*row, DayField(d), letter);
}

// Takes days out of a row in all the places they are kept: the day map, the cells, the entry's day
// list and the entry's dates and time. Days that may not be edited stay. The caller stores the row
// and sets the changed flag. The later date is the first argument.
void TWorkTimeSheetByDay::ClearCurrentRow(int RowId, TDateTime To, TDateTime From) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row) return;
    TNameValues& map = RowDayMaps[RowId];
    std::string reason;
    int lastEntry = 0;
    std::string lastTail;
    for (TDateTime d = From; d <= To; d = d + 1) {
        if (IsCellReadOnly(RowId, d, reason)) continue;
        const std::string key = DayKey(d);
        const std::string value = get(map, key);
        const int entry = partInt(value, 3);
        // Remembers the last day that was really cleared. After the loop it tells whether the days
        // behind the gap belong to the same entry.
        lastEntry = entry;
        lastTail = value.empty() ? std::string() : value.substr(value.find(','));
        if (entry > 0) {
            if (auto days = PADayValues.find(entry); days != PADayValues.end()) {
                days->second.erase(ddmmyyyy(d));
                if (days->second.empty()) PADayValues.erase(days);
            }
            if (auto record = PARecords.find(entry); record != PARecords.end()) {
                TEntryRecord& r = record->second;
                TDateTime d1 = parseDdMmYyyy(r.D1), d2 = parseDdMmYyyy(r.D2);
                // For an entry of the 1st to the 10th with the 4th to the 6th cleared, the 4th
                // sets the end to the 3rd, and the 5th and 6th then lie outside and change
                // nothing. When the first day is cleared, the beginning moves on by one instead.
                if (d1 < d && d <= d2)
                    d2 = d - 1;
                else if (d == d1)
                    d1 = d + 1;
                r["D1"] = ddmmyyyy(d1);
                r["D2"] = ddmmyyyy(d2);
                // The time is summed again after D1 and D2 have been stored, since the sums read
                // both dates from this record.
                const std::string kind = r.TT;
                if (kind == "1") r["T"] = two(GetDayByPA(entry));
                if (kind == "2") r["T"] = two(GetHourByPA(entry));
                // Clearing the one day of an entry moves its beginning behind its end, and the
                // record goes. The save then finds a stored entry without a record and deletes its
                // row.
                if (d2 < d1) PARecords.erase(record);
            }
        }
        map.erase(key);
        row->Cells.erase(DayField(d));
    }
    // An entry cut in the middle: the run after the cleared days becomes an
    // entry of its own.
    const std::string before = DayField(From - 1), after = DayField(To + 1);
    // Days cleared at the edge of the period have no neighbour on one side, so no entry can have
    // been cut in two.
    if (From - 1 < DateBegin || To + 1 > DateEnd) return;
    if (get(row->Cells, before).empty() || get(row->Cells, after).empty()) return;
    const std::string afterValue = get(map, DayKey(To + 1));
    // Only the rest of the entry that was cut; a neighbouring entry keeps
    // its id.
    if (afterValue.empty() || lastTail.empty() || afterValue.substr(afterValue.find(',')) != lastTail) return;
    const int column = partInt(afterValue, 1), io = partInt(afterValue, 2);
    // Work hours are not divided: MergeRowWorkHours keeps all of a row's work hours in one entry,
    // and gaps in it are allowed.
    if (column == WorkHourSheetColumn && column > 0) return;
    TDateTime b, e;
    FindPeriodIO(RowId, To + 1, b, e);
    int fresh = 0;
    if (lastEntry > 0 && PADayValues.count(lastEntry)) {
        // The id comes from the table's own sequence at once, so the part split off is positive
        // and not a temporary number. The save finds no stored row for it and inserts it.
        fresh = salary_.Shop().idGenerator().NextId("sl_PersonalAccount");
        TNameValues& from = PADayValues[lastEntry];
        TNameValues moved;
        for (TDateTime d = b; d <= e; d = d + 1)
            if (auto it = from.find(ddmmyyyy(d)); it != from.end()) {
                // The days behind the gap move from the old list to the new one and are not left
                // in both, or the save would write them twice.
                moved[it->first] = it->second;
                from.erase(it);
            }
        // The new list must be in place before the record's time is worked out below, because
        // GetDayByPA and GetHourByPA read it.
        PADayValues[fresh] = moved;
    }
    if (fresh > 0 && PARecords.count(lastEntry)) {
        TEntryRecord copy = PARecords[lastEntry];
        copy["D1"] = ddmmyyyy(b);
        copy["D2"] = ddmmyyyy(e);
        PARecords[fresh] = copy;
        const std::string kind = copy.TT;
        if (kind == "1") PARecords[fresh]["T"] = four(GetDayByPA(fresh));
        if (kind == "2") PARecords[fresh]["T"] = four(GetHourByPA(fresh));
    }
    SetDataInCurrentRow(RowId, column, b, e, io);
    for (TDateTime d = b; d <= e; d = d + 1) {
        const std::string key = DayKey(d);
        const std::string v = get(map, key);
        if (v.empty()) continue;
        // Keeps the hours and renews the rest of the value, so that these days now point to the
        // entry just split off. With 8 hours, "8,5,12,340" becomes "8,5,12,341" if 341 is the new
        // id.
        map[key] = firstPart(v) + "," + std::to_string(column) + "," + std::to_string(io) + "," + std::to_string(fresh);
    }
}

// Puts the letter of a quick-entry item on one day. The day is cleared first and then gets a value
// with entry 0, which the save turns into a new entry together with its equal neighbours. False
// means the day was not written.
bool TWorkTimeSheetByDay::LetterClick(int RowId, const std::string& Field, const std::string& ItemName) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row || RowId <= 0 || Field.rfind("D_", 0) != 0) return false;
    const TDateTime date = FieldNameToDate(Field);
    IsSheetChanged = true;
    ClearCurrentRow(RowId, date, date);
    TNameValues& map = RowDayMaps[RowId];
    const std::string d = DayKey(date);
    // A value still there after the clearing belongs to a read-only day. The row is stored and the
    // day keeps what it had.
    if (!get(map, d).empty()) {
        StoreRow(*row);
        return false;
    }
    const size_t bar = ItemName.find('_');
    if (bar == std::string::npos) return false;
    // "IO2_12" is split into the kind "IO2" and the id "12". The items were named this way in
    // CacheLetterKey.
    const std::string kind = ItemName.substr(0, bar), id = ItemName.substr(bar + 1);
    const bool accrual = kind == "IO" || kind == "IO2";
    const bool second = kind == "IO2" || kind == "S2";
    const std::string schedule = std::to_string(row->IdWTNorm);
    const std::string k = "D_" + d + "_" + schedule;
    const bool workHours = ItemName == "S_" + std::to_string(WorkHourSheetColumn);
    std::string v = get(ScheduleHours, k);
    std::string x;
    if (UseNightHours && workHours) x = ":" + get(ScheduleHours, "N" + k) + ":" + get(ScheduleHours, "O" + k);
    // No hours are planned for the day. Work hours then take the schedule's default, and so does
    // an accrual with a calendar mark unless the day is a holiday; for the rest the hours stay
    // empty and the day is marked by its letter alone.
    if (v.empty()) {
        if (workHours)
            v = get(ScheduleDefaultHours, schedule);
        else if (accrual && !get(CalendarMarks, id).empty() && !Holidays.count(k))
            v = get(ScheduleDefaultHours, schedule);
    }
    // The second key of an item takes the default hours whatever the calendar says for the day.
    if (second) v = get(ScheduleDefaultHours, schedule);
    if (accrual) {
        map[d] = v + x + "," + get(InOutColumns, id) + "," + id + ",0";
        setCell(*row, Field, get(InOutLetters, id));
    } else {
        map[d] = v + x + "," + id + ",0,0";
        // Work hours are shown as the number itself, the other columns by their letter.
        setCell(*row, Field, workHours ? v : get(ColumnLetters, id));
    }
    StoreRow(*row);
    return true;
}

// Clears one day and leaves the rest of its run. Reason is filled for a read-only day alone; a
// false result with an empty reason means there was nothing to delete.
bool TWorkTimeSheetByDay::DeleteDay(int RowId, const std::string& Field, std::string& Reason) {
    Reason.clear();
    TDaySheetRow* row = FindRow(RowId);
    if (!row || Field.rfind("D_", 0) != 0) return false;
    const TDateTime date = FieldNameToDate(Field);
    if (IsCellReadOnly(RowId, date, Reason)) return false;
    if (get(row->Cells, Field).empty()) return false;
    IsSheetChanged = true;
    ClearCurrentRow(RowId, date, date);
    StoreRow(*row);
    return true;
}

// ---------------------------------------------------------------------------
// The sheet's commands on a row

bool TWorkTimeSheetByDay::CanClearCurrentRow(int RowId, TDateTime To, TDateTime From) const {
    std::string reason;
    for (TDateTime d = From; d <= To; d = d + 1)
        if (IsCellReadOnly(RowId, d, reason)) return false;
    return true;
}

// Adds a further row for the same card right behind the given one, which keeps the rows of a card
// together. The copy has its own id, no cells and an empty day map. Returns 0 for an unknown row.
// The insertion may move Rows, so pointers found earlier must not be used after it.
int TWorkTimeSheetByDay::AppendRecord(int RowId) {
    const auto at = std::find_if(Rows.begin(), Rows.end(), [&](const TDaySheetRow& R) { return R.Id == RowId; });
    if (RowId <= 0 || at == Rows.end()) return 0;
    // Copied into a local variable because the insertion below may reallocate the vector the
    // source row lives in.
    TDaySheetRow copy = *at;
    copy.Cells.clear();
    copy.Id = ++RowCounter;
    const auto placed = Rows.insert(std::next(at), copy);
    RowDayMaps[copy.Id] = {};
    StoreRow(*placed);
    return copy.Id;
}

// Gathers what the entry card needs for the cell. Three cases lead to a result: an empty day, a
// run of days that is no entry yet, and a stored entry whose record is then used instead of the
// run. Work hours are refused here and are edited through WorkHoursOfCell.
TCellRefusal TWorkTimeSheetByDay::EntryOfCell(int RowId, const std::string& Field, TDayEntry& Entry,
                                              std::string& Text) {
    Text.clear();
    Entry = TDayEntry();
    TDaySheetRow* row = FindRow(RowId);
    if (!row || Field.rfind("D_", 0) != 0) return TCellRefusal::Information;
    PrepareRow(RowId);
    const TDateTime date = FieldNameToDate(Field);
    if (IsCellReadOnly(RowId, date, Text)) {
        Text = "Запрещено редактировать: " + Text;
        return TCellRefusal::Warning;
    }
    const TNameValues& map = RowDayMaps[RowId];
    const std::string value = get(map, DayKey(date));
    const int c = value.empty() ? 0 : partInt(value, 1), io = value.empty() ? 0 : partInt(value, 2);
    const int entry = value.empty() ? 0 : partInt(value, 3);
    if (c > 0 && c == WorkHourSheetColumn) {
        Text = "Режим не предназначен для ввода данных по колонке <Рабочие часы>";
        return TCellRefusal::Information;
    }
    Entry.IdSheetColumn = c;
    Entry.IdInOut = io;
    const auto record = PARecords.find(entry);
    // IsNew makes ApplyEntry take a new id, also when the day still carries the number of an entry
    // whose record is gone.
    if (entry < 1 || record == PARecords.end()) {
        // Days not yet an entry (or whose entry has gone): their run.
        FindPeriodIO(RowId, date, Entry.DateBegin, Entry.DateEnd);
        for (TDateTime d = Entry.DateBegin; d <= Entry.DateEnd; d = d + 1)
            if (const std::string v = get(map, DayKey(d)); !v.empty()) Entry.DayList[ddmmyyyy(d)] = firstPart(v);
        Entry.IdPersonalAccount = entry;
        Entry.IsNew = true;
        Entry.TypeOfTime = StrToIntSafe(get(ColumnTypes, "S_" + std::to_string(c))) > 1 ? 2 : 1;
        // The time is derived from the run's days, since there is no record that holds it: hours
        // as they are, or days measured against the row's schedule.
        Entry.Time = Entry.TypeOfTime == 2 ? lGetWorkHour(RowId, Entry.DateEnd, Entry.DateBegin)
                                           : lGetWorkDay(RowId, row->IdWTNorm, Entry.DateEnd, Entry.DateBegin);
        return TCellRefusal::None;
    }
    const TEntryRecord& r = record->second;
    if (const auto days = PADayValues.find(entry); days != PADayValues.end()) Entry.DayList = days->second;
    Entry.IdPersonalAccount = entry;
    Entry.IsNew = false;
    Entry.IdSheetColumn = StrToIntSafe(r.C);
    Entry.IdInOut = StrToIntSafe(r.I);
    Entry.DateBegin = parseDdMmYyyy(r.D1);
    Entry.DateEnd = parseDdMmYyyy(r.D2);
    // A record without usable dates borrows them from the run around the cell, so that the card
    // does not open with an empty period.
    if (noDate(Entry.DateBegin) || noDate(Entry.DateEnd)) FindPeriodIO(RowId, date, Entry.DateBegin, Entry.DateEnd);
    Entry.TypeOfTime = std::max(1, StrToIntSafe(r.TT));
    Entry.Time = Currency::parse(r.T).value_or(Currency());
    Entry.Summa = Currency::parse(r.S).value_or(Currency());
    Entry.Percent = Currency::parse(r.P).value_or(Currency());
    Entry.Percent1 = Currency::parse(r.P1).value_or(Currency());
    Entry.DateCalc = r.DC;
    return TCellRefusal::None;
}

// Puts an edited entry back on the sheet: the old days are cleared, the new ones written, and the
// record and day list built anew. Returns the id of the row the entry ended on, which can be a new
// one, or 0 when the row is unknown or the dates are missing or reversed.
int TWorkTimeSheetByDay::ApplyEntry(int RowId, const TDayEntry& Old, TDayEntry New) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row || noDate(New.DateBegin) || noDate(New.DateEnd) || New.DateEnd < New.DateBegin) return 0;
    IsSheetChanged = true;
    // An entry that existed keeps its id, so the save updates its stored row instead of deleting
    // one and inserting another.
    const int entry = Old.IsNew || Old.IdPersonalAccount < 1
                          ? int(salary_.Shop().idGenerator().NextId("sl_PersonalAccount"))
                          : Old.IdPersonalAccount;
    // Old from the 3rd to the 6th and new from the 5th to the 9th overlap, as neither ends before
    // the other begins. Old to the 4th and new from the 5th do not.
    const bool overlap = !(Old.DateEnd < New.DateBegin || Old.DateBegin > New.DateEnd);
    // Read-only days cannot make room, so an entry that would need them is put on a further row of
    // the same card.
    const bool elsewhere = !CanClearCurrentRow(RowId, New.DateEnd, New.DateBegin) ||
                           (overlap && !CanClearCurrentRow(RowId, Old.DateEnd, Old.DateBegin));
    // The old days go in any case, so what the sheet shows is what it
    // saves (read-only days are skipped by the clearing).
    ClearCurrentRow(RowId, std::min(Old.DateEnd, DateEnd), std::max(Old.DateBegin, DateBegin));
    // When the entry goes to another row, whatever stands on the new days in this one is left
    // alone.
    if (!elsewhere) ClearCurrentRow(RowId, std::min(New.DateEnd, DateEnd), std::max(New.DateBegin, DateBegin));
    StoreRow(*FindRow(RowId));
    const int target = elsewhere ? AppendRecord(RowId) : RowId;
    if (target == 0) return 0;
    const std::string c = std::to_string(New.IdSheetColumn), io = std::to_string(New.IdInOut);
    SetDataInCurrentRow(target, New.IdSheetColumn, New.DateBegin, New.DateEnd, New.IdInOut);
    TNameValues& map = RowDayMaps[target];
    // Days without hours in the list still get a value, ",5,12,340" with nothing before the first
    // comma. They count as taken and carry the letter, but add no time.
    for (TDateTime d = std::max(New.DateBegin, DateBegin); d <= New.DateEnd && d <= DateEnd; d = d + 1)
        map[DayKey(d)] = get(New.DayList, ddmmyyyy(d)) + "," + c + "," + io + "," + std::to_string(entry);
    PADayValues[entry] = New.DayList;
    // Looked up again, because AppendRecord may have moved the rows.
    TDaySheetRow& to = *FindRow(target);
    // The record is replaced as a whole. RO and X are not set, so the save treats it as an
    // ordinary entry and writes the sum and percents given here.
    PARecords[entry] = {{"K", std::to_string(to.IdEmpKartBySeason)},
                        {"W", std::to_string(to.IdWTNorm)},
                        {"I", io},
                        {"C", c},
                        {"TT", std::to_string(New.TypeOfTime)},
                        {"S", New.Summa.rounded(2, RoundingRule::HalfAwayFromZero).toFixed(2)},
                        {"P", four(New.Percent)},
                        {"P1", four(New.Percent1)},
                        {"T", four(New.Time)},
                        {"DC", New.DateCalc},
                        {"D1", ddmmyyyy(New.DateBegin)},
                        {"D2", ddmmyyyy(New.DateEnd)}};
    StoreRow(to);
    PrepareRow(target);
    return target;
}

// Reads the three kinds of hours of a work-hours day; an empty day is allowed and gives zeros, so
// new hours can be typed into it. A day taken by another column is refused with a text.
TCellRefusal TWorkTimeSheetByDay::WorkHoursOfCell(int RowId, const std::string& Field, Currency& Hours,
                                                  Currency& Night, Currency& OffWork, std::string& Text) {
    Text.clear();
    Hours = Night = OffWork = Currency();
    if (!FindRow(RowId) || Field.rfind("D_", 0) != 0) return TCellRefusal::Information;
    const TDateTime date = FieldNameToDate(Field);
    if (IsCellReadOnly(RowId, date, Text)) {
        Text = "Запрещено редактировать: " + Text;
        return TCellRefusal::Warning;
    }
    const std::string value = get(RowDayMaps[RowId], DayKey(date));
    const int c = value.empty() ? 0 : partInt(value, 1), entry = value.empty() ? 0 : partInt(value, 3);
    if (c >= 1 && c != WorkHourSheetColumn) {
        Text = "Режим предназначен для ввода данных по колонке <Рабочие часы>";
        return TCellRefusal::Information;
    }
    std::string v = value.empty() ? std::string() : firstPart(value);
    // The entry's own list is preferred to the value in the row, if it has something for this
    // date.
    if (const auto days = PADayValues.find(entry); entry > 0 && days != PADayValues.end())
        if (const std::string h = get(days->second, ddmmyyyy(date)); !h.empty()) v = h;
    const std::vector<std::string> p = SplitText(v, ':');
    // "8:2:1" gives 8, 2 and 1. Plain "8" has one part, and the missing ones read as zero, as does
    // text that is no number.
    const auto number = [&](size_t I) {
        return I < p.size() ? Currency::parse(Trim(p[I])).value_or(Currency()) : Currency();
    };
    Hours = number(0);
    Night = number(1);
    OffWork = number(2);
    return TCellRefusal::None;
}

// Three zeros are refused, so this is no way to clear a day; DeleteDay and BackSpace do that. The
// day is written over without asking whether it may be edited, which is the part of
// WorkHoursOfCell, to be called before.
bool TWorkTimeSheetByDay::SetWorkHours(int RowId, const std::string& Field, Currency Hours, Currency Night,
                                       Currency OffWork) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row || Field.rfind("D_", 0) != 0) return false;
    if (Hours.isZero() && Night.isZero() && OffWork.isZero()) return false;
    const TDateTime date = FieldNameToDate(Field);
    TNameValues& map = RowDayMaps[RowId];
    const std::string old = get(map, DayKey(date));
    // A day that already held work hours keeps its entry. A day of another column, or an empty
    // one, starts with 0 and is given the row's work-hours entry by PrepareRow.
    const int entry = !old.empty() && partInt(old, 1) == WorkHourSheetColumn ? partInt(old, 3) : 0;
    IsSheetChanged = true;
    std::string v = four(Hours);
    if (UseNightHours) v += ":" + four(Night) + ":" + four(OffWork);
    map[DayKey(date)] = v + "," + std::to_string(WorkHourSheetColumn) + ",0," + std::to_string(entry);
    row->Cells[Field] = StrLeft(four(Hours), 4);
    StoreRow(*row);
    PrepareRow(RowId);
    return true;
}

// Removes the whole run the cell belongs to, where DeleteDay takes one day. The cell and the day
// map are both looked at, because a day can have a value without a letter to show.
bool TWorkTimeSheetByDay::BackSpace(int RowId, const std::string& Field, std::string& Reason) {
    Reason.clear();
    TDaySheetRow* row = FindRow(RowId);
    if (!row || RowId <= 0 || Field.rfind("D_", 0) != 0) return false;
    const TDateTime date = FieldNameToDate(Field);
    if (get(row->Cells, Field).empty() && get(RowDayMaps[RowId], DayKey(date)).empty()) return false;
    if (IsCellReadOnly(RowId, date, Reason)) return false;
    IsSheetChanged = true;
    TDateTime b, e;
    FindPeriodIO(RowId, date, b, e);
    ClearCurrentRow(RowId, e, b);
    StoreRow(*FindRow(RowId));
    PrepareRow(RowId);
    return true;
}

// Prepares the list of days for editing the hours of one entry. The tests run in order and the
// first that applies gives the text. Without a stored list the run around the cell is offered
// instead.
TCellRefusal TWorkTimeSheetByDay::DaysOfCell(int RowId, const std::string& Field, TDaysOfEntry& Days,
                                             std::string& Text) {
    Text.clear();
    Days = TDaysOfEntry();
    if (!FindRow(RowId) || Field.rfind("D_", 0) != 0) return TCellRefusal::Information;
    const TDateTime date = FieldNameToDate(Field);
    const TNameValues& map = RowDayMaps[RowId];
    const std::string value = get(map, DayKey(date));
    const int c = value.empty() ? 0 : partInt(value, 1), entry = value.empty() ? 0 : partInt(value, 3);
    if (value.empty())
        Text = "Не найдено информации для редактирования";
    else if (OtherPeriodCells.count("D_" + DayKey(date) + "_" + std::to_string(RowId)))
        Text = "Информация по другому периоду не редактируется";
    else if (c == 0)
        Text = "Не указана колонка табеля";
    else if (c == WorkHourSheetColumn)
        Text = "Режим не предназначен для ввода данных по колонке <Рабочие часы>";
    if (!Text.empty()) return TCellRefusal::Information;
    Days.IdPersonalAccount = entry;
    const auto record = PARecords.find(entry);
    const auto values = PADayValues.find(entry);
    if (entry > 0 && values != PADayValues.end() && record != PARecords.end()) {
        Days.DayList = values->second;
        Days.DateBegin = parseDdMmYyyy(record->second.D1);
        Days.DateEnd = parseDdMmYyyy(record->second.D2);
        // An entry from a source has its time set there. The required days or hours let the caller
        // hold the edited list to it, and Fixed makes ApplyDays leave the record's time as it is.
        if (PASources.count(entry)) {
            // An entry made from a source keeps its time.
            const Currency t = Currency::parse(record->second.T).value_or(Currency());
            (record->second.TT == "1" ? Days.RequiredDays : Days.RequiredHours) = t;
            Days.Fixed = true;
        }
        return TCellRefusal::None;
    }
    FindPeriodIO(RowId, date, Days.DateBegin, Days.DateEnd);
    for (TDateTime d = Days.DateBegin; d <= Days.DateEnd; d = d + 1)
        if (const std::string v = get(map, DayKey(d)); !v.empty()) Days.DayList[ddmmyyyy(d)] = firstPart(v);
    return TCellRefusal::None;
}

// Takes over the hours edited for an entry's days. The list of the entry is replaced whole, its
// time summed again unless it is fixed, and the values in the row follow. The column, accrual and
// entry of the days are not touched.
void TWorkTimeSheetByDay::ApplyDays(int RowId, const TDaysOfEntry& Days, const TNameValues& DayList) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row) return;
    IsSheetChanged = true;
    const int entry = Days.IdPersonalAccount;
    const auto number = [](const std::string& S) { return Currency::parse(Trim(hoursOf(S))).value_or(Currency()); };
    if (entry > 0) {
        PADayValues[entry] = DayList;
        if (auto record = PARecords.find(entry); record != PARecords.end() && !Days.Fixed) {
            const bool byDays = record->second.TT == "1";
            Currency t;
            for (const auto& [date, hours] : DayList) {
                if (!byDays) {
                    t += number(hours);
                    continue;
                }
                const Currency n = GetWTNormHour(row->IdWTNorm, parseDdMmYyyy(date));
                // The shares are rounded one by one before they are added: 8 and 4 hours with a
                // norm of 8 give 1 + 0.5 and the time "1.5".
                if (n > Currency()) t += (number(hours) / n).rounded(4, RoundingRule::HalfAwayFromZero);
            }
            record->second["T"] = four(t);
        }
    }
    TNameValues& map = RowDayMaps[RowId];
    for (TDateTime d = std::max(Days.DateBegin, DateBegin); d <= Days.DateEnd && d <= DateEnd; d = d + 1) {
        const std::string old = get(map, DayKey(d));
        if (old.empty()) continue;
        const std::string hours = get(DayList, ddmmyyyy(d));
        // A day missing from the new list becomes "0" and does not vanish: its letter stays, and
        // PrepareRow marks it as a day without hours.
        map[DayKey(d)] = (hours.empty() ? std::string("0") : hours) + old.substr(old.find(','));
    }
    PrepareRow(RowId);
    StoreRow(*row);
}

// The colours are copied from the service after it has read its settings; without the service the
// sheet keeps the ones it has.
void TWorkTimeSheetByDay::ReadColorSetting() {
    auto* service = salary_.Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
    if (!service) return;
    service->ReadColorSettings();
    ColorWorkDay = service->ColorWorkDay;
    ColorOffWorkDay = service->ColorOffWorkDay;
    ColorFontReadOnly = service->ColorFontReadOnly;
    ColorFontEmpty = service->ColorFontEmpty;
    ColorFontROEmpty = service->ColorFontROEmpty;
    ColorFontNotWork = service->ColorFontNotWork;
}

// Looks up how a cell is drawn from the sets of marks, without reading its value. Background and
// font are decided apart, so a day off can also be bold, italic or read-only.
TDayCellLook TWorkTimeSheetByDay::CellLook(int RowId, const std::string& Field, bool Highlighted) const {
    TDayCellLook look;
    const TDaySheetRow* row = FindRow(RowId);
    if (!row || Field.rfind("D_", 0) != 0) return look;
    const std::string day = Field.substr(2, 8);
    // A highlighted cell gets no background from here, so the highlight of the grid stays visible.
    if (!Highlighted) {
        const std::string schedule = "D_" + day + "_" + std::to_string(row->IdWTNorm);
        // Days outside the employment come first, then days off, then planned working days. The
        // first mark is kept by the employee card and not by the row, so it also holds for the
        // further rows of a card.
        if (NotWorkingCells.count("D_" + day + "_" + std::to_string(row->IdEmployeeKart)))
            look.Background = ColorFontNotWork;
        else if (OffDays.count(schedule))
            look.Background = ColorOffWorkDay;
        else if (ScheduleHours.count(schedule))
            look.Background = ColorWorkDay;
    }
    const std::string key = "D_" + day + "_" + std::to_string(RowId);
    if (OtherPeriodCells.count(key)) {
        look.Italic = true;
        look.FontColor = ColorFontReadOnly;
    }
    if (EntryStartCells.count(key)) look.Bold = true;
    if (SourceCells.count(key)) look.FontColor = ColorFontReadOnly;
    // Comes last because it depends on the font colour chosen above: a day without hours has one
    // colour when it can be edited and another when it cannot.
    if (ZeroCells.count(key)) look.FontColor = look.FontColor == ColorFontReadOnly ? ColorFontROEmpty : ColorFontEmpty;
    return look;
}

// Writes one day delivered from outside the grid. The result tells that the row and the date were
// found; a read-only day keeps its value and the result is true all the same. A date outside the
// period is refused with a warning.
bool TWorkTimeSheetByDay::SetTimeInSheet(int RowId, const TTimeSheetDay& Day, std::string& Warning) {
    Warning.clear();
    TDaySheetRow* row = FindRow(RowId);
    if (!row || RowId <= 0) return false;
    // Cuts off the time of day, which would otherwise make the last day of the period compare as
    // later than DateEnd.
    const TDateTime date = Day.Date.datePart();
    if (date < DateBegin || date > DateEnd) {
        Warning = "Не найдена дата " + ddmmyyyy(date);
        return false;
    }
    IsSheetChanged = true;
    ClearCurrentRow(RowId, date, date);
    const std::string field = DayField(date), key = DayKey(date);
    TNameValues& map = RowDayMaps[RowId];
    // Empty after the clearing means the day was free to be written.
    if (get(row->Cells, field).empty() && get(map, key).empty()) {
        const auto number = [](double V) { return four(Currency::fromDouble(V).rounded(4, RoundingRule::HalfAwayFromZero)); };
        const std::string v = number(Day.NHour), c = std::to_string(Day.IdSheetColumn);
        const bool workHours = Day.IdSheetColumn > 0 && Day.IdSheetColumn == WorkHourSheetColumn;
        const std::string x = UseNightHours && workHours ? ":" + number(Day.NHourNight) + ":" + number(Day.NHourOutWork) : "";
        std::string cell;
        // A given accrual decides the letter; otherwise it is the column. With neither the day
        // stays cleared.
        if (Day.IdInOut >= 1) {
            map[key] = v + x + "," + c + "," + std::to_string(Day.IdInOut) + ",0";
            cell = get(InOutLetters, std::to_string(Day.IdInOut));
        } else if (Day.IdSheetColumn >= 1) {
            map[key] = v + x + "," + c + ",0,0";
            cell = workHours ? v : get(ColumnLetters, c);
        }
        if (!cell.empty()) row->Cells[field] = StrLeft(cell, 4);
    }
    PrepareRow(RowId);
    StoreRow(*row);
    return true;
}

// Explains why a cell cannot be edited. The source of the entry is named if it has one; for an
// entry of another period the name of that period is read from the database. Other cells give an
// empty text.
std::string TWorkTimeSheetByDay::ReadOnlyInfo(int RowId, const std::string& Field) const {
    if (Field.rfind("D_", 0) != 0) return {};
    const TDateTime date = FieldNameToDate(Field);
    const auto map = RowDayMaps.find(RowId);
    const std::string value = map == RowDayMaps.end() ? std::string() : get(map->second, DayKey(date));
    if (value.empty()) return {};
    const int entry = partInt(value, 3);
    std::string text;
    if (const auto source = PASources.find(entry); entry > 0 && source != PASources.end()) {
        if (auto* accounts = salary_.Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts))
            accounts->GetRecordSourceText(entry, source->second, text);
        return text;
    }
    if (!OtherPeriodCells.count("D_" + DayKey(date) + "_" + std::to_string(RowId))) return {};
    const TSelectedRows season = SelectRows(
        salary_.Shop().DatabaseName(),
        "select s.Name from " + periodTable("PersonalAccount") + " pa join " + periodTable("EmpKartBySeason") +
            " k on k.Id = pa.IdEmpKartBySeason join sl_SeasonList s on s.Id = k.IdSeason where pa.Id = :Id",
        {{"Id", qx::db::Value(entry)}});
    return "Данные другого периода: " + (season.Rows.empty() ? std::string() : Trim(season.Rows[0][0].asString()));
}

// Collects the texts shown for the current cell. The data come from three places: the day's value,
// the entry's day list for the hours, and the entry's record for the period, total time, sum and
// percent. Whatever is missing leaves its text empty.
TDayCellInfo TWorkTimeSheetByDay::CellInfo(int RowId, const std::string& Field) const {
    TDayCellInfo info;
    const TDaySheetRow* row = FindRow(RowId);
    if (!row || Field.rfind("D_", 0) != 0) return info;
    const TDateTime date = FieldNameToDate(Field);
    const std::string key = "D_" + DayKey(date) + "_" + std::to_string(RowId);
    info.ReadOnlyInfo = SourceCells.count(key) || OtherPeriodCells.count(key);
    const std::string schedule = "D_" + DayKey(date) + "_" + std::to_string(row->IdWTNorm);
    if (ScheduleHours.count(schedule) && !OffDays.count(schedule))
        info.Schedule = "По графику " + get(ScheduleHours, schedule) + " ч.";
    const auto map = RowDayMaps.find(RowId);
    const std::string value = map == RowDayMaps.end() ? std::string() : get(map->second, DayKey(date));
    if (value.empty()) return info;
    const int c = partInt(value, 1), entry = partInt(value, 3);
    int io = partInt(value, 2);
    std::string hoursText = parts(value)[0];
    // Once an entry has a day list, the list is the measure for the hours, even if it has nothing
    // for this date.
    if (const auto days = PADayValues.find(entry); days != PADayValues.end())
        hoursText = get(days->second, ddmmyyyy(date));
    const std::vector<std::string> p = SplitText(hoursText, ':');
    const auto number = [&](size_t I) {
        return I < p.size() ? Currency::parse(Trim(p[I])).value_or(Currency()) : Currency();
    };
    const Currency h = number(0), n = number(1), o = number(2);
    const auto record = PARecords.find(entry);
    const TEntryRecord* r = record == PARecords.end() ? nullptr : &record->second;
    if (r) {
        // The record's accrual replaces the one in the value, because days of other periods are
        // placed with ",0,0," and could not name their kind otherwise.
        io = StrToIntSafe(r->I);
        info.Period = "Период: " + r->D1 + " - " + r->D2;
    }
    const auto dayPart = [&] {
        std::string t = ddmmyyyy(date) + "  " + two(h) + "ч. ";
        if (!n.isZero()) t += ", ноч:" + two(n) + "ч.";
        if (!o.isZero()) t += ", пр:" + two(o) + "ч.";
        return t;
    };
    if (r) {
        const Currency t = Currency::parse(r->T).value_or(Currency());
        info.Time = two(t) + (r->TT == "1" ? "дн." : "ч.");
        // The total comes first, and the day itself is added in brackets when it differs: an entry
        // of 40 hours shows this day's 8 as well. It is also added when the day has both night and
        // holiday hours.
        if (h != t || (!n.isZero() && !o.isZero())) info.Time += " (" + dayPart() + ")";
    } else if (!h.isZero() || !n.isZero() || !o.isZero()) {
        info.Time = dayPart();
    }
    if (io > 0) {
        const std::string id = std::to_string(io);
        info.KindCaption = "Код Н/У";
        info.KindName = get(InOutNames, id);
        if (InOutSumCaptions.count(id)) {
            info.SummaCaption = get(InOutSumCaptions, id);
            if (r) info.Summa = StrToMoney(r->S).toFixed(2);
        }
        if (InOutPercentCaptions.count(id)) {
            info.PercentCaption = get(InOutPercentCaptions, id);
            if (r) info.Percent = two(Currency::parse(r->P).value_or(Currency())) + " %";
        }
    } else if (c > 0) {
        info.KindCaption = "Колонка табеля";
        info.KindName = get(ColumnNames, "S_" + std::to_string(c));
    }
    return info;
}

// Fills the days of a row with the hours its schedule plans. What stood on those days is moved to
// a further row of the card, so no entry is lost. Days before the employment and after the last
// working day are left alone.
void TWorkTimeSheetByDay::FillWorkDaysOfRow(int RowId) {
    TDaySheetRow* row = FindRow(RowId);
    if (!row || RowId <= 0) return;
    TDateTime last;
    // The day of dismissal counts as worked only with IsLastWorkInDism and state 2; in the other
    // cases the last day is the one before it. An empty date means there is no limit.
    if (row->DismissalState >= 1 && !noDate(row->DateOfDismissal))
        last = IsLastWorkInDism && row->DismissalState == 2 ? row->DateOfDismissal : row->DateOfDismissal - 1;
    struct Aside {
        TDateTime Day;
        std::string Cell, Value;
    };
    std::vector<Aside> moved;
    std::set<std::string> movedDays;
    std::set<int> entries;
    TNameValues& map = RowDayMaps[RowId];
    const std::string schedule = std::to_string(row->IdWTNorm), hoursColumn = std::to_string(WorkHourSheetColumn);
    const auto number = [](const std::string& S) { return Currency::parse(Trim(S)).value_or(Currency()); };
    for (TDateTime d = DateBegin; d <= DateEnd; d = d + 1) {
        if (!noDate(row->DateOfEmployment) && d < row->DateOfEmployment) continue;
        if (!noDate(last) && d > last) continue;
        const std::string key = DayKey(d), field = DayField(d);
        const std::string value = get(map, key);
        const Currency t = number(hoursOf(firstPart(value)));
        const std::string k = "D_" + key + "_" + schedule;
        const Currency u = number(get(ScheduleHours, k));
        Currency n, o;
        if (UseNightHours) {
            n = number(get(ScheduleHours, "N" + k));
            o = number(get(ScheduleHours, "O" + k));
        }
        // Passes over days for which nothing is planned and days already filled to within a
        // hundredth of the plan.
        if (!(u > Currency()) || t > u - Currency::parse("0.01").value_or(Currency())) continue;
        if (!value.empty()) {
            moved.push_back({d, get(row->Cells, field), value});
            movedDays.insert(key);
            if (const int entry = partInt(value, 3); entry > 0) entries.insert(entry);
        }
        // The hours already on the day are taken off the plan. With 8 planned and 3 present, 5 are
        // written as work hours, and the 3 go to the further row with their entry.
        const Currency h = u - t;
        std::string v = four(h);
        if (!n.isZero() || !o.isZero()) v += ":" + four(n) + ":" + four(o);
        map[key] = v + "," + hoursColumn + ",0,0";
        row->Cells[field] = StrLeft(four(h), 4);
    }
    // The entries that stood on those days go whole.
    for (auto it = map.begin(); it != map.end();) {
        // An entry must not be spread over two rows, so its remaining days follow those already
        // set aside. New days are skipped by the first test, and days without an entry have the
        // number 0, which is never in the set.
        if (!movedDays.count(it->first) && entries.count(partInt(it->second, 3))) {
            const TDateTime d = FieldNameToDate(it->first);
            moved.push_back({d, get(row->Cells, DayField(d)), it->second});
            row->Cells.erase(DayField(d));
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    IsSheetChanged = true;
    PrepareRow(RowId);
    StoreRow(*row);
    if (moved.empty()) return;
    // Adding the row may move Rows, so the pointer found at the top is not used from here on; both
    // rows are reached by their ids.
    const int further = AppendRecord(RowId);
    TDaySheetRow& to = *FindRow(further);
    TNameValues& toMap = RowDayMaps[further];
    for (const Aside& a : moved) {
        if (!a.Cell.empty()) to.Cells[DayField(a.Day)] = a.Cell;
        toMap[DayKey(a.Day)] = a.Value;
        const std::string cell = "D_" + DayKey(a.Day) + "_";
        // The marks carry the row id in their key and have to move along with the cell, or the
        // moved day would look editable and the new one locked.
        if (OtherPeriodCells.erase(cell + std::to_string(RowId))) OtherPeriodCells.insert(cell + std::to_string(further));
        if (SourceCells.erase(cell + std::to_string(RowId))) SourceCells.insert(cell + std::to_string(further));
    }
    PrepareRow(further);
    StoreRow(to);
    PrepareRow(RowId);
}

// ---------------------------------------------------------------------------
// Reading

struct TWorkTimeSheetByDay::ReadState {
    // Names and totals looked up while the rows are built. They live in this state and not in the
    // sheet, because nothing needs them after the reading.
    TNameValues WorkerStatusNames, PayCategoryNames, ScheduleNames, ScheduleTotals;
    // Card -> entries of other periods: letter, first day, last day, entry.
    std::map<int, std::vector<std::vector<std::string>>> OtherPeriodEntries;
    TSelectedRows D;
};

// The order matters: the columns must be known before the table is made with a field for each, and
// the days off and accruals before the entries are placed on the rows.
void TWorkTimeSheetByDay::OpenSheet(const std::function<void(const std::string&)>& Progress) {
    CacheOffWorkList();
    CacheSheetColumnList();
    CacheInOutList();
    CreateLocalTable();
    ReadData(Progress);
}

void TWorkTimeSheetByDay::ReadData(const std::function<void(const std::string&)>& Progress) {
    const auto line = [&](const std::string& L) {
        if (Progress) Progress(L);
    };
    const std::string database = salary_.Shop().DatabaseName();
    line("Подготовка данных");
    // Everything read before is dropped first, so the sheet can be read again without mixing old
    // entries with new ones.
    ScheduleDefaultHours.clear();
    NotWorkingCells.clear();
    EntryStartCells.clear();
    OtherPeriodCells.clear();
    SourceCells.clear();
    PARecords.clear();
    PADayValues.clear();
    PASources.clear();
    readEntries_.clear();
    spreadEntries_.clear();
    readDayRows_.clear();
    RowDayMaps.clear();
    Rows.clear();
    ReadErrors.clear();
    ReadState st;

    line("Кэширование данных: Статус сотрудника");
    for (const auto& r : SelectRows(database, "select Id, Name from SL_WORKERSTATUSLIST ").Rows)
        st.WorkerStatusNames[std::to_string(intOf(r[0]))] = text(r[1]);
    line("Кэширование данных: Категория оплаты");
    for (const auto& r : SelectRows(database, "select Id, Name from SL_PAYCATEGORYLIST ").Rows)
        st.PayCategoryNames[std::to_string(intOf(r[0]))] = text(r[1]);
    line("Кэширование данных: График работы");
    for (const auto& r : SelectRows(database, "select Id, Name, NHour from SL_WTNORMLIST ").Rows) {
        st.ScheduleNames[std::to_string(intOf(r[0]))] = text(r[1]);
        ScheduleDefaultHours[std::to_string(intOf(r[0]))] = four(moneyOf(r[2]));
    }
    // Days and hours of a schedule are kept as one text, for example "21,168", and taken apart
    // again in FillEmployeeFields. The comma parts the two numbers, so the numbers themselves must
    // not contain one.
    const auto zeroThree = [](Currency V) { return V.rounded(3, RoundingRule::HalfEven).toString(); };
    for (const auto& r : SelectRows(database,
                                    "select IdWTNorm, QDays, QHours from SL_WTNORMCONTENTS where IdSeason = :IdSeason "
                                    "and Status >= 0",
                                    {{"IdSeason", qx::db::Value(IdSeason)}})
                             .Rows)
        st.ScheduleTotals[std::to_string(intOf(r[0]))] = zeroThree(moneyOf(r[1])) + "," + zeroThree(moneyOf(r[2]));

    const TSqlParamValues base{{"IdSeason", qx::db::Value(IdSeason)},
                               {"Dat1", qx::db::Value(DateBegin)},
                               {"Dat2", qx::db::Value(DateEnd)}};

    // A: entries of other periods on days of this one, brought to the card
    // the person has now.
    line("Чтение данных, введенных в других периодах\t");
    {
        // Besides the entry's own card, the query looks for the card the person holds now,
        // starting from the first card of the chain, IdEmployeeKart0. Without it, entries made
        // before a transfer would find no row in this period.
        std::string sql =
            "select PA.*, eks.IdEmployeeKart, "
            "(select (select first 1 sn.Id from sl_EmployeeKart sn where sn.IdEmployeeKart0 = sf.Id and "
            "((sn.DateOfDismissal is null) or (sn.DateOfDismissal = (select max(sg.DateOfDismissal) from "
            "sl_EmployeeKart sg where sg.IdEmployeeKart0 = sf.Id and sg.DateOfDismissal >= :Dat2))) "
            "order by sn.DateOfDismissal desc) from sl_EmployeeKart sf where sf.Id = ek.IdEmployeeKart0) as "
            "IdEmployeeKartNew, ek.IdDivision "
            "from sl_PersonalAccount PA "
            "left outer join sl_EmpKartBySeason eks on eks.Id = PA.IdEmpKartBySeason "
            "left outer join sl_EmployeeKart ek on ek.Id = eks.IdEmployeeKart "
            "where (PA.DateBegin <= :Dat2 and PA.DateEnd >= :Dat1 and PA.DateBegin > '01.01.1901') and "
            "PA.IdSheetColumn >= 1 and eks.IdSeason <> :IdSeason";
        TSqlParamValues p = base;
        appendCondition(sql, p, SQLWhereFromCommaString(SeasonDivisionList, "ek.IdDivision", "SeasonDiv"), " and ");
        sql += " order by PA.IdEmpKartBySeason";
        const TSelectedRows a = SelectRows(database, sql, p);
        for (size_t i = 0; i < a.Rows.size(); ++i) {
            const int id = intOf(a.Field(i, "Id"));
            const int column = intOf(a.Field(i, "IdSheetColumn")), io = intOf(a.Field(i, "IdInOut"));
            const int newKart = intOf(a.Field(i, "IdEmployeeKartNew"));
            // When no newer card is found, the entry stays with the one it was made for.
            const int kart = newKart >= 1 ? newKart : intOf(a.Field(i, "IdEmployeeKart"));
            const TDateTime d1 = dateOf(a.Field(i, "DateBegin")), d2 = dateOf(a.Field(i, "DateEnd"));
            // The days are trimmed to this period for placing, while the record below keeps the
            // full dates of the entry, which CellInfo shows.
            st.OtherPeriodEntries[kart].push_back({lGetLetterCode(column, io), ddmmyyyy(std::max(d1, DateBegin)),
                                                   ddmmyyyy(std::min(d2, DateEnd)), std::to_string(id)});
            // RO marks a record that is here to be looked at. WriteData takes these records out
            // before it compares anything; left in, they would be inserted as new entries of this
            // period.
            PARecords[id] = {{"RO", "1"},
                             {"K", std::to_string(intOf(a.Field(i, "IdEmpKartBySeason")))},
                             {"I", std::to_string(io)},
                             {"C", std::to_string(column)},
                             {"TT", std::to_string(intOf(a.Field(i, "SheetTypeTime")))},
                             {"T", four(moneyOf(a.Field(i, "SheetTime")))},
                             {"D1", ddmmyyyy(d1)},
                             {"D2", ddmmyyyy(d2)}};
        }
    }

    // Builds the hours part of a day's value. With night hours in use all three numbers are
    // written, "8:0:0" included; otherwise it is the plain hours. A day row without hours gives an
    // empty text and does not get into the list.
    const auto dayValue = [&](const TSelectedRows& R, size_t I) {
        const Currency h = moneyOf(R.Field(I, "NHour")), n = moneyOf(R.Field(I, "NHourNight")),
                       o = moneyOf(R.Field(I, "NHourOutWork"));
        if (UseNightHours && (!h.isZero() || !n.isZero() || !o.isZero())) return four(h) + ":" + four(n) + ":" + four(o);
        if (!h.isZero()) return four(h);
        return std::string();
    };
    const std::string eks = periodTable("EmpKartBySeason"), pa = periodTable("PersonalAccount"),
                      pas = periodTable("PASheetByDays");
    // The rows kept for the save are those of the table it writes.
    const bool keepRows = pas == "sl_PASheetByDays";
    const auto readDays = [&](const TSelectedRows& R, bool Keep) {
        static constexpr const char* numbers[] = {"NHour",     "NDay",         "NHourNight",
                                                  "NDayNight", "NHourOutWork", "NDayOutWork"};
        if (Keep) readDayRows_.Rows.reserve(readDayRows_.Rows.size() + R.Rows.size());
        for (size_t i = 0; i < R.Rows.size(); ++i) {
            const int entry = intOf(R.Field(i, "IdPersonalAccount"));
            // The list is created even if none of the day rows has hours, so an entry with empty
            // rows still has its place in PADayValues.
            TNameValues& values = PADayValues[entry];
            const TDateTime dat = dateOf(R.Field(i, "Dat"));
            const std::string v = dayValue(R, i);
            // Two rows for one date leave the later one in the list; the queries sort by date and
            // then Id, so that is the row with the higher Id.
            if (!v.empty()) values[ddmmyyyy(dat)] = v;
            if (!Keep) continue;
            TSalaryWorkTimeSheet::TDayRow row{R.Field(i, "Id").asInt64(), dat, {}};
            for (size_t f = 0; f < 6; ++f) row.Numbers[f] = moneyOf(R.Field(i, numbers[f]));
            // The rows as stored, with their record version, are what WriteSheetByDays is given
            // later, next to the new ones. The rows of other periods are not kept, as this sheet
            // does not write them.
            readDayRows_.Add(entry, row, R.Field(i, "RowVersion").asInt64());
        }
    };
    // The period's statements are led by its cards (the index of the
    // period): from the employee cards, the engine would look the period's
    // cards up once for every card ever employed. Outer joins are taken in
    // the order written; the conditions on the joined tables drop their
    // unmatched rows anyway, so the rows are the same.
    // B: day rows of this period's entries. "PAS.Id + 0" keeps the engine
    // from making the primary key's list of every day row for each entry.
    line("Чтение данных в разрезе дней");
    {
        std::string sql = "select PAS.*, PAS.RDB$RECORD_VERSION as RowVersion from " + eks +
                          " eks join sl_EmployeeKart on sl_EmployeeKart.Id = eks.IdEmployeeKart left outer join " + pa +
                          " PA on PA.IdEmpKartBySeason = eks.Id and PA.IdSheetColumn >= 1 left outer join " + pas +
                          " PAS on PAS.IdPersonalAccount = PA.Id where eks.IdSeason = :IdSeason and (PA.DateBegin <= "
                          ":Dat2 and PA.DateEnd >= :Dat1 and PA.DateBegin > '01.01.1901' and PA.DateEnd >= "
                          "PA.DateBegin)";
        TSqlParamValues p = base;
        appendCondition(sql, p, SQLWhereFromCommaString(DivisionList, "sl_EmployeeKart.IdDivision", "Div"), " and ");
        sql += " and PAS.Id + 0 > 0 order by PAS.IdPersonalAccount, PAS.Dat, PAS.Id";
        readDays(SelectRows(database, sql, p), keepRows);
    }
    // C: day rows of other periods on days of this one, led by the other
    // periods' cards (the period's index on both sides of this period): the
    // day rows have no index of dates, and all of them would be read to find
    // the few.
    line("Чтение данных в разрезе дней из других периодов");
    {
        std::string sql = "select PAS.* from " + eks + " eks left outer join " + pa +
                          " PA on PA.IdEmpKartBySeason = eks.Id left outer join " + pas +
                          " PAS on PAS.IdPersonalAccount = PA.Id left outer join sl_EmployeeKart ek on ek.Id = "
                          "eks.IdEmployeeKart where (eks.IdSeason < :IdSeason or eks.IdSeason > :IdSeason) and "
                          "PAS.Dat >= :Dat1 and PAS.Dat <= :Dat2";
        TSqlParamValues p = base;
        appendCondition(sql, p, SQLWhereFromCommaString(DivisionList, "ek.IdDivision", "Div"), " and ");
        sql += " order by PAS.IdPersonalAccount, PAS.Dat, PAS.Id";
        readDays(SelectRows(database, sql, p), false);
    }
    // D: the cards of the period and their entries, without the columns the
    // sheet makes anew when it is written.
    line("Чтение данных текущего периода");
    {
        // Work days, night and off-work hours and work hours without time are left out, because
        // WriteData derives them again from the days. Reading them would put rows on the sheet
        // that nobody can edit.
        std::string sql =
            "select sl_EmployeeKart.IdEmployee, " + eks + ".IdEmployeeKart, " + eks +
            ".Id as IdEmpKartBySeason, sl_EmployeeKart.TNum, sl_EmployeeList.FIO, PA.IdRecordSource, PA.DateBegin, "
            "PA.DateEnd, PA.IdSheetColumn, PA.IdInOut, PA.Summa, PA.Percent, PA.Percent1, PA.DateCalc, PA.Id, "
            "PA.SheetTime, PA.SheetTypeTime, sl_EmployeeKart.IdPost, sl_EmployeeKart.IdDivision, "
            "sl_EmployeeKart.IdWTNorm, sl_EmployeeKart.IdWorkerStatus, sl_EmployeeKart.IdPayCategory, "
            "sl_EmployeeKart.SummaRate, sl_EmployeeKart.TariffRate, sl_EmployeeKart.DateOfDismissal, "
            "sl_EmployeeKart.DismissalState, sl_EmployeeKart.DateOfEmployment, sl_DivisionList.Name as DivisionName, "
            "sl_PostList.Name as PostName from " +
            eks + " join sl_EmployeeKart on sl_EmployeeKart.Id = " + eks + ".IdEmployeeKart "
            "left outer join sl_DivisionList on sl_DivisionList.Id = sl_EmployeeKart.IdDivision "
            "left outer join sl_PostList on sl_PostList.Id = sl_EmployeeKart.IdPost "
            "left outer join sl_EmployeeList on sl_EmployeeList.Id = sl_EmployeeKart.IdEmployee "
            "left outer join " + pa + " PA on PA.IdEmpKartBySeason = " + eks +
            ".Id and PA.IdSheetColumn >= 1 and (PA.DateBegin <= :Dat2 and PA.DateEnd >= :Dat1 and PA.DateBegin > "
            "'01.01.1901') and PA.IdSheetColumn <> :WorkDays and (PA.IdSheetColumn <> :WorkHours or PA.SheetTime <> 0)";
        TSqlParamValues p = base;
        p.push_back({"WorkDays", qx::db::Value(WorkDaySheetColumn)});
        p.push_back({"WorkHours", qx::db::Value(WorkHourSheetColumn)});
        appendCondition(sql, p, SQLWhereFromCommaString(NightSheetColumnList, "PA.IdSheetColumn", "Night"),
                        " and not ");
        appendCondition(sql, p, SQLWhereFromCommaString(OutWorkSheetColumnList, "PA.IdSheetColumn", "OutWork"),
                        " and not ");
        // The conditions up to here belong to the outer join and those after it to the WHERE. The
        // difference counts: a card without a fitting entry still comes back with empty entry
        // fields and gets its row on the sheet.
        sql += " where " + eks + ".IdSeason = :IdSeason and " + eks + ".Id > 0";
        appendCondition(sql, p, SQLWhereFromCommaString(DivisionList, "sl_EmployeeKart.IdDivision", "Div"), " and ");
        // The rows of one card have to follow each other, since the loop below starts a new card
        // whenever the number differs from the one before. Within a card the earlier entries are
        // placed first.
        sql += " order by PA.IdEmpKartBySeason, " + eks + ".Id, PA.DateBegin, PA.Id";
        st.D = SelectRows(database, sql, p);
    }
    RowCounter = 0;
    int previous = 0;
    size_t first = 0;  // the first row of the card-season
    for (size_t i = 0; i < st.D.Rows.size(); ++i) {
        const int entry = intOf(st.D.Field(i, "Id"));
        // Noted for every entry of the result that has a source, so IsCellReadOnly and the marks
        // know which cells to ask about.
        if (intOf(st.D.Field(i, "IdRecordSource")) >= 1 && entry > 0)
            PASources[entry] = intOf(st.D.Field(i, "IdRecordSource"));
        const int cardSeason = intOf(st.D.Field(i, "IdEmpKartBySeason"));
        if (cardSeason != previous) {
            Rows.emplace_back();
            FillEmployeeFields(Rows.back(), st, i);
            PlaceOtherPeriodEntries(Rows.back(), st);
            // An index and not a reference, because Rows grows in this loop and its elements may
            // move.
            first = Rows.size() - 1;
        }
        previous = cardSeason;
        // A card without entries ends here, with its empty row already made.
        if (entry <= 0) continue;
        // The entry with its dates turned round is listed, not placed.
        const TDateTime d1 = dateOf(st.D.Field(i, "DateBegin")), d2 = dateOf(st.D.Field(i, "DateEnd"));
        if (d2 < d1) {
            ReadErrors.push_back(Rows[first].TNum + "  " + Rows[first].FIO + "   " + "Дата окончания раньше даты " +
                                 "начала: " + ddmmyyyy(d1) + " - " + ddmmyyyy(d2));
            continue;
        }
        const int column = intOf(st.D.Field(i, "IdSheetColumn"));
        // Tries the rows of the card from the first on and takes the first with room for the whole
        // entry. An entry of the 1st to the 5th thus goes beside one of the 6th to the 9th, and
        // overlapping ones go below each other.
        size_t target = first;
        while (target < Rows.size() && !RowIsFreeForDays(Rows[target], column, entry, d2, d1)) ++target;
        if (target < Rows.size()) {
            PlaceCurrentEntry(Rows[target], st, i);
            continue;
        }
        // No row had room. The new row takes the entry first and then whatever entries of other
        // periods still fit around it.
        Rows.emplace_back();
        FillEmployeeFields(Rows.back(), st, i);
        PlaceCurrentEntry(Rows.back(), st, i);
        PlaceOtherPeriodEntries(Rows.back(), st);
        const int kart = Rows[first].IdEmployeeKart;
        while (st.OtherPeriodEntries.count(kart)) {
            const size_t before = st.OtherPeriodEntries[kart].size();
            Rows.emplace_back();
            FillEmployeeFields(Rows.back(), st, i);
            PlaceOtherPeriodEntries(Rows.back(), st);
            // Leaves the loop when a whole empty row could not take one of the remaining entries,
            // as further rows would not take it either.
            if (st.OtherPeriodEntries.count(kart) && st.OtherPeriodEntries[kart].size() == before) break;
        }
    }
    // The rows of cards whose other-period entries did not fit the first row.
    for (size_t r = 0; r < Rows.size(); ++r) {
        const int kart = Rows[r].IdEmployeeKart;
        // The extra rows are added behind the last row of a card, so that its rows stay together.
        const bool last = r + 1 == Rows.size() || Rows[r + 1].IdEmpKartBySeason != Rows[r].IdEmpKartBySeason;
        if (!last) continue;
        int guard = 0;
        // The counter bounds the loop for entries that fit nowhere, which would otherwise add rows
        // without end.
        while (st.OtherPeriodEntries.count(kart) && guard++ < 1000) {
            TDaySheetRow extra;
            // The copy of the card's fields: the row's own, with a new Id.
            extra = Rows[r];
            extra.Id = ++RowCounter;
            extra.Cells.clear();
            // Of the copied cells only the dismissal letters are kept, since they belong to the
            // employee and not to an entry.
            for (const auto& [field, cell] : Rows[r].Cells)
                if (cell == DismissalLetter) extra.Cells[field] = cell;
            RowDayMaps[extra.Id];
            Rows.insert(Rows.begin() + long(r) + 1, extra);
            // Moves on to the row just inserted, which is filled next and is then the last one of
            // its card. The outer loop goes on behind it.
            ++r;
            PlaceOtherPeriodEntries(Rows[r], st);
        }
    }
    line("Запись данных в табель");
    for (const TDaySheetRow& row : Rows) MarkSourceCells(row);
    if (!local_ || LocalTableName.empty()) return;
    // One transaction for all rows: the table is filled completely or, when a row fails, left
    // without them, and the error goes on to the caller.
    local_->startTransaction({LocalTableName});
    try {
        for (TDaySheetRow& row : Rows) StoreRow(row);
        local_->commit();
    } catch (...) {
        local_->rollback();
        throw;
    }
}

// Fills a row from one line of the result and gives it the next id. Used for the first row of a
// card and for its further rows, so it must not depend on the entry in that line.
void TWorkTimeSheetByDay::FillEmployeeFields(TDaySheetRow& Row, const ReadState& State, size_t R) {
    const TSelectedRows& d = State.D;
    Row.Id = ++RowCounter;
    Row.IdEmployeeKart = intOf(d.Field(R, "IdEmployeeKart"));
    Row.IdEmployee = intOf(d.Field(R, "IdEmployee"));
    Row.IdEmpKartBySeason = intOf(d.Field(R, "IdEmpKartBySeason"));
    Row.DateOfDismissal = dateOf(d.Field(R, "DateOfDismissal"));
    Row.DismissalState = intOf(d.Field(R, "DismissalState"));
    Row.DateOfEmployment = dateOf(d.Field(R, "DateOfEmployment"));
    Row.TNum = text(d.Field(R, "TNum"));
    Row.FIO = text(d.Field(R, "FIO"));
    Row.IdPost = intOf(d.Field(R, "IdPost"));
    Row.IdDivision = intOf(d.Field(R, "IdDivision"));
    Row.IdWTNorm = intOf(d.Field(R, "IdWTNorm"));
    Row.IdWStatus = intOf(d.Field(R, "IdWorkerStatus"));
    Row.IdPayCat = intOf(d.Field(R, "IdPayCategory"));
    Row.Rate = moneyOf(d.Field(R, "SummaRate"));
    Row.Tariff = moneyOf(d.Field(R, "TariffRate"));
    Row.NDivision = text(d.Field(R, "DivisionName"));
    Row.NPost = text(d.Field(R, "PostName"));
    Row.NWTNorm = get(State.ScheduleNames, std::to_string(Row.IdWTNorm));
    Row.NWStatus = get(State.WorkerStatusNames, std::to_string(Row.IdWStatus));
    Row.NPayCat = get(State.PayCategoryNames, std::to_string(Row.IdPayCat));
    const std::string totals = get(State.ScheduleTotals, std::to_string(Row.IdWTNorm));
    if (const size_t comma = totals.find(','); comma != std::string::npos) {
        Row.WTNormDay = StrToMoney(totals.substr(0, comma));
        Row.WTNormHour = StrToMoney(totals.substr(comma + 1, 20));
    }
    // Naming the element creates an empty day map, so the row has one even if no entry is placed
    // on it.
    RowDayMaps[Row.Id];
    // Stays empty for a person who has not been dismissed, and the two blocks that follow are then
    // skipped.
    TDateTime lastWork;
    if (Row.DismissalState >= 1 && !noDate(Row.DateOfDismissal))
        lastWork = IsLastWorkInDism && Row.DismissalState == 2 ? Row.DateOfDismissal : Row.DateOfDismissal - 1;
    // The letter is drawn for state 2 and if one is set up; the mark of a non-working day below is
    // set for the other states of dismissal too. The letter goes into the cell alone, so the day
    // counts as free for entries.
    if (!lastWork.isEmptyDate() && Row.DismissalState == 2 && !DismissalLetter.empty())
        for (TDateTime day = std::max(lastWork + 1, DateBegin); day <= DateEnd; day = day + 1)
            setCell(Row, DayField(day), DismissalLetter);
    if (!lastWork.isEmptyDate() && lastWork <= DateEnd)
        for (TDateTime day = std::max(lastWork + 1, DateBegin); day <= DateEnd; day = day + 1)
            NotWorkingCells.insert(DayField(day) + "_" + std::to_string(Row.IdEmployeeKart));
    // Days before the employment are marked in the same way as those after the last working day,
    // by card and date.
    if (!noDate(Row.DateOfEmployment) && Row.DateOfEmployment > DateBegin)
        for (TDateTime day = DateBegin; day < Row.DateOfEmployment && day <= DateEnd; day = day + 1)
            NotWorkingCells.insert(DayField(day) + "_" + std::to_string(Row.IdEmployeeKart));
}

// Decides whether an entry can be placed on a row without covering another. It looks at the day
// map and not at the letters, so a dismissal letter is no obstacle. The last day is given before
// the first.
bool TWorkTimeSheetByDay::RowIsFreeForDays(const TDaySheetRow& Row, int IdSheetColumn, int IdPersonalAccount,
                                           TDateTime Last, TDateTime First) const {
    const auto map = RowDayMaps.find(Row.Id);
    if (map == RowDayMaps.end()) return true;
    const TNameValues* own = nullptr;
    // An entry of work hours needs just the days it has hours for, so an absence can stand in its
    // gaps on the same row. Other entries need their whole range, and so does one of work hours
    // without a day list.
    if (IdSheetColumn == WorkHourSheetColumn)
        if (auto it = PADayValues.find(IdPersonalAccount); it != PADayValues.end() && !it->second.empty())
            own = &it->second;
    for (TDateTime d = First; d <= Last; d = d + 1) {
        if (own && !own->count(ddmmyyyy(d))) continue;
        if (!get(map->second, DayKey(d)).empty()) return false;
    }
    return true;
}

// Places what fits of the other periods' entries of this card and takes it off the list; the rest
// waits for a further row. When nothing is left, the card's key is removed, which is what the
// callers' loops wait for.
void TWorkTimeSheetByDay::PlaceOtherPeriodEntries(TDaySheetRow& Row, ReadState& State) {
    const auto card = State.OtherPeriodEntries.find(Row.IdEmployeeKart);
    if (card == State.OtherPeriodEntries.end()) return;
    auto& entries = card->second;
    TNameValues& map = RowDayMaps[Row.Id];
    // Goes from the back, so that erasing an entry does not shift the ones still to be visited.
    for (size_t n = entries.size(); n-- > 0;) {
        const std::vector<std::string>& e = entries[n];
        const TDateTime first = parseDdMmYyyy(e[1]), last = parseDdMmYyyy(e[2]);
        const int id = StrToIntSafe(e[3]);
        if (!RowIsFreeForDays(Row, -1, id, last, first)) continue;
        const auto days = PADayValues.find(id);
        for (TDateTime d = first; d <= last; d = d + 1) {
            setCell(Row, DayField(d), e[0]);
            // Without a day list the value is "0"; with one it is the day's hours, or empty if the
            // list does not have the date.
            std::string v = "0";
            if (days != PADayValues.end()) v = get(days->second, ddmmyyyy(d));
            // Column and accrual are written as 0, which keeps these days out of the totals. The
            // entry's number stays, and the rest is found through its record.
            map[DayKey(d)] = v + ",0,0," + e[3];
            OtherPeriodCells.insert(DayField(d) + "_" + std::to_string(Row.Id));
        }
        entries.erase(entries.begin() + long(n));
    }
    if (entries.empty()) State.OtherPeriodEntries.erase(card);
}

// Puts an entry of this period on a row: the record, the day list, the letters and the day map.
// The caller has made sure of the room with RowIsFreeForDays.
void TWorkTimeSheetByDay::PlaceCurrentEntry(TDaySheetRow& Row, const ReadState& State, size_t R) {
    const TSelectedRows& q = State.D;
    const int entry = intOf(q.Field(R, "Id"));
    const int column = intOf(q.Field(R, "IdSheetColumn")), io = intOf(q.Field(R, "IdInOut"));
    if (entry < 1 || (column == WorkDaySheetColumn && column > 0) || isNightOrOffWorkColumn(column)) return;
    const TDateTime d1 = dateOf(q.Field(R, "DateBegin")), d2 = dateOf(q.Field(R, "DateEnd"));
    const Currency time = moneyOf(q.Field(R, "SheetTime"));
    const int kind = intOf(q.Field(R, "SheetTypeTime"));
    const TDateTime calc = dateOf(q.Field(R, "DateCalc"));
    TEntryRecord& record = PARecords[entry];
    record = TEntryRecord();
    record.K = std::to_string(Row.IdEmpKartBySeason);
    record.W = std::to_string(Row.IdWTNorm);
    record.I = std::to_string(io);
    record.C = std::to_string(column);
    record.TT = std::to_string(kind);
    record.S = moneyOf(q.Field(R, "Summa")).toFixed(2);
    record.P = four(moneyOf(q.Field(R, "Percent")));
    record.P1 = four(moneyOf(q.Field(R, "Percent1")));
    if (!noDate(calc)) record.DC = ddmmyyyy(calc);
    record.T = four(time);
    record.D1 = ddmmyyyy(d1);
    record.D2 = ddmmyyyy(d2);
    // Remembers that the sheet has shown this entry. If its record is gone when the sheet is
    // saved, the user removed it, and its stored row is deleted; an entry not listed here may have
    // been added elsewhere.
    readEntries_.insert(entry);
    TNameValues& values = PADayValues[entry];
    // An entry with time but without day rows gets its days worked out from the schedule, so that
    // it can be shown and edited by day.
    if (values.empty() && time > Currency()) {
        const std::string schedule = std::to_string(Row.IdWTNorm);
        const bool calendar =
            !get(CalendarMarks, std::to_string(io)).empty() || !get(CalendarMarks, "S_" + std::to_string(column)).empty();
        Currency total;
        // One day measured in hours needs no schedule: the whole time belongs to it.
        if (d1 == d2 && kind == 2) {
            values[ddmmyyyy(d1)] = four(time);
            total = time;
        } else {
            for (TDateTime d = d1; d <= d2; d = d + 1) {
                const std::string k = "D_" + DayKey(d) + "_" + schedule;
                Currency hours;
                // Calendar accruals, such as those that run over weekends, take the default hours
                // on all days but holidays. The others take the planned hours of the day, so days
                // off get none.
                if (!calendar)
                    hours = StrToMoney(get(ScheduleHours, k));
                else if (!Holidays.count(k))
                    hours = StrToMoney(get(ScheduleDefaultHours, schedule));
                if (hours.isZero()) continue;
                values[ddmmyyyy(d)] = four(hours);
                // An entry counted in days adds one for each day with hours, whatever their
                // number; one counted in hours adds the hours.
                total += kind == 1 ? Currency::fromRaw(Currency::Scale) : hours;
            }
        }
        // Noted so that the save does not turn worked-out days into stored day rows unless the
        // entry itself has changed.
        spreadEntries_.insert(entry);
        // The stored time is kept and the difference reported. Five days of 8 hours against a
        // stored time of 36 give a line that names both 36 and 40.
        if (total != time) {
            const std::string name = get(ColumnNames, "S_" + std::to_string(column));
            ReadErrors.push_back(Row.TNum + "  " + Row.FIO + "   " + "По колонке табеля " + name +
                                 " время, указанное в лицевом счете (" + four(time) +
                                 ") не совпадает со временем, рассчитанным в разрезе дней (" + two(total) + ") !!!");
        }
    }
    // For a single day in hours the entry's time is the measure; a day row that says otherwise is
    // corrected in the list.
    if (d1 == d2 && kind == 2 && StrToMoney(hoursOf(get(values, ddmmyyyy(d1)))) != time) values[ddmmyyyy(d1)] = four(time);
    const bool workHours = column == WorkHourSheetColumn && column > 0;
    if (workHours) {
        for (const auto& [date, value] : values) {
            const TDateTime d = parseDdMmYyyy(date);
            if (d < DateBegin || d > DateEnd || value.empty()) continue;
            setCell(Row, DayField(d), two(StrToMoney(hoursOf(value))));
        }
    } else {
        SetDataInCurrentRow(Row.Id, column, d1, d2, io);
    }
    TNameValues& map = RowDayMaps[Row.Id];
    for (TDateTime d = d1; d <= d2; d = d + 1) {
        const std::string v = get(values, ddmmyyyy(d));
        // Days without hours stay free for other entries, in step with the test in
        // RowIsFreeForDays. Entries of other columns take all days of their range.
        if (workHours && v.empty()) continue;
        map[DayKey(d)] = v + "," + std::to_string(column) + "," + std::to_string(io) + "," + std::to_string(entry);
    }
}

// Marks the cells whose entry has a source, which CellLook draws in the read-only colour. Runs
// once all rows are placed, as the marks carry the row id.
void TWorkTimeSheetByDay::MarkSourceCells(const TDaySheetRow& Row) {
    const auto map = RowDayMaps.find(Row.Id);
    if (map == RowDayMaps.end()) return;
    for (const auto& [day, value] : map->second) {
        const int entry = partInt(value, 3);
        if (entry >= 1 && PASources.count(entry)) SourceCells.insert("D_" + day + "_" + std::to_string(Row.Id));
    }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Saves the state of one element before its first change in a save. Later calls for the same id do
// nothing, so the undo list holds the state from before the save. An id that was not there is
// noted without a value and is erased when the save is undone.
template <class T> void keep(std::map<int, T>& List, std::map<int, std::optional<T>>& Undo, int Id, bool Take) {
    const auto [slot, added] = Undo.try_emplace(Id);
    if (!added) return;
    const auto it = List.find(Id);
    if (it == List.end()) return;
    // With Take the content is moved out and the list keeps an emptied element, which the caller
    // must erase or fill anew at once. Without it a copy is made and the element stays usable.
    slot->second = Take ? std::move(it->second) : it->second;
}

} // namespace

// Does nothing outside a save, so the editing commands can share the methods that call it.
void TWorkTimeSheetByDay::KeepRecord(int Id, bool Take) {
    if (keeping_) keep(PARecords, recordsUndo_, Id, Take);
}

void TWorkTimeSheetByDay::KeepDays(int Id, bool Take) {
    if (keeping_) keep(PADayValues, daysUndo_, Id, Take);
}

// Keeps the rule that all work hours of a row belong to one entry. The first entry found on such a
// day is kept, days without one or with another join it, and its day list is made to match the
// row. A row without work hours is left as it is.
void TWorkTimeSheetByDay::MergeRowWorkHours(int RowId) {
    TNameValues& map = RowDayMaps[RowId];
    int entry = 0;
    for (const auto& [day, value] : map) {
        if (WorkHourSheetColumn <= 0) break;
        if (partInt(value, 1) != WorkHourSheetColumn) continue;
        if ((entry = partInt(value, 3)) != 0) break;
    }
    bool any = false;
    std::string tail;  // ",<work hours>,0,<entry>"
    // The part of a value from its first comma on is the tail already: the
    // value is of this entry's work hours (most days of a row read).
    const auto hasTail = [&](const std::string& V) {
        const size_t comma = V.find(',');
        return !tail.empty() && comma != std::string::npos && V.size() - comma == tail.size() &&
               V.compare(comma, std::string::npos, tail) == 0;
    };
    if (entry != 0) tail = "," + std::to_string(WorkHourSheetColumn) + ",0," + std::to_string(entry);
    for (auto& [day, value] : map) {
        if (hasTail(value)) {
            any = true;
            continue;
        }
        if (WorkHourSheetColumn <= 0 || partInt(value, 1) != WorkHourSheetColumn) continue;
        // New entries get numbers counted down from newId_; WriteData tells them from stored ones
        // by the sign and replaces them with real ids.
        if (entry == 0) entry = --newId_;
        if (tail.empty()) tail = "," + std::to_string(WorkHourSheetColumn) + ",0," + std::to_string(entry);
        // Another entry of work hours on the row is merged into this one.
        if (const int other = partInt(value, 3); other != 0 && other != entry) {
            // The other entry's record and list go, as its days now belong to the one kept. If it
            // was read from the database, the save deletes its stored row.
            KeepRecord(other, true);
            KeepDays(other, true);
            PARecords.erase(other);
            PADayValues.erase(other);
        }
        const size_t comma = value.find(',');
        if (value.compare(comma == std::string::npos ? value.size() : comma, std::string::npos, tail) != 0) {
            // The row's map is copied once, before the first value changes, so that a failed save
            // can put it back.
            if (keeping_) rowMapsUndo_.try_emplace(RowId, map);
            value = firstPart(value) + tail;
        }
        any = true;
    }
    if (!any) return;
    // A day of the entry's work hours.
    const auto ofEntry = [&](const std::string& V) { return hasTail(V) || partInt(V, 3) == entry; };
    const auto found = PADayValues.find(entry);
    // Changing in place is for a running save whose list exists and was not yet kept whole. A list
    // already moved to the undo store cannot be described by single changes, so it is made anew.
    bool inPlace = keeping_ && found != PADayValues.end() && !daysUndo_.count(entry);
    // The entry's days as the row has them, by the list's key.
    std::vector<std::pair<std::string, std::string_view>>& wanted = mergeDays_;
    // The buffer is a member and keeps its room from row to row. Its second parts are views into
    // the row's map, which must not change until the loop at the end is through.
    wanted.clear();
    if (inPlace) {
        for (const auto& [day, value] : map)
            if (ofEntry(value))
                wanted.emplace_back(ddmmyyyyOfKey(day), std::string_view(value).substr(0, value.find(',')));
        // The row's days of one month come in the list's order already: its
        // keys are the day first, the row's the year first.
        const auto notBefore = [](const auto& A, const auto& B) { return A.first >= B.first; };
        // The days of one month are in order already, "01.03.2024" before "02.03.2024". A period
        // that runs from 30.03 to 01.04 is not, since the text "01.04.2024" sorts first, and is
        // sorted here.
        if (std::adjacent_find(wanted.begin(), wanted.end(), notBefore) != wanted.end()) {
            std::sort(wanted.begin(), wanted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
            // Two days of one key (a day key that is no date) go the way
            // below, where the first of them stands.
            inPlace = std::adjacent_find(wanted.begin(), wanted.end(), [](const auto& A, const auto& B) {
                          return A.first == B.first;
                      }) == wanted.end();
        }
    }
    if (!inPlace) {
        KeepDays(entry, true);
        TNameValues& days = PADayValues[entry];
        days.clear();
        // emplace_hint does not replace an existing key, so of two days with the same text the
        // first one stays.
        for (const auto& [day, value] : map)
            if (ofEntry(value)) days.emplace_hint(days.end(), ddmmyyyyOfKey(day), firstPart(value));
        return;
    }
    // While a save runs, the entry's list is brought in line with the row in
    // place, each changed day written down to be put back on a failure: a
    // row usually differs from the list it was read with in a day or two,
    // and making every list anew, with the old one kept whole, took about a
    // twentieth of the save of a month's sheet.
    TNameValues& days = found->second;
    // Walks the list and the row's days side by side. With 8 hours on the 1st, 2nd and 4th in the
    // list, and the row having 8 on the 1st, 6 on the 2nd and 8 on the 3rd, the 2nd is changed,
    // the 3rd added and the 4th removed: three edits are noted, and the 1st is not touched.
    auto at = days.begin();
    for (const auto& [key, part] : wanted) {
        // Both in the list's order: what the list has before the key goes.
        while (at != days.end() && at->first < key) {
            dayEdits_.push_back({entry, at->first, std::move(at->second)});
            at = days.erase(at);
        }
        if (at != days.end() && at->first == key) {
            if (at->second != part) {
                dayEdits_.push_back({entry, key, at->second});
                at->second = part;
            }
            ++at;
        } else {
            // No former value means the day was not in the list, and undoing the edit erases it.
            dayEdits_.push_back({entry, key, std::nullopt});
            days.emplace_hint(at, key, part);
        }
    }
    // What the list still has after the row's last day is no longer on the sheet and goes.
    while (at != days.end()) {
        dayEdits_.push_back({entry, at->first, std::move(at->second)});
        at = days.erase(at);
    }
}

// To be called after a change to a row's day map. The merge comes first, because it can change the
// entry number in the values, and the marks for the start of a run are found by comparing just
// that part.
void TWorkTimeSheetByDay::PrepareRow(int RowId) {
    MergeRowWorkHours(RowId);
    RefreshRowCells(RowId);
}

void TWorkTimeSheetByDay::RefreshRowCells(int RowId) {
    const TNameValues& map = RowDayMaps[RowId];
    const std::string row = std::to_string(RowId);
    // The field names of the period's days are built once and kept until the period changes, as
    // this method runs after every edit.
    if (periodFieldsFrom_ != DateBegin || periodFieldsTo_ != DateEnd || periodDayFields_.empty()) {
        periodDayFields_.clear();
        for (TDateTime d = DateBegin; d <= DateEnd; d = d + 1) periodDayFields_.push_back(DayField(d));
        periodFieldsFrom_ = DateBegin;
        periodFieldsTo_ = DateEnd;
    }
    std::string key;
    for (const std::string& field : periodDayFields_) {
        key.assign(field).append("_").append(row);
        // The marks of the row are taken away for the whole period and then set again from the
        // map, so a cleared day does not keep its old look.
        ZeroCells.erase(key);
        EntryStartCells.erase(key);
    }
    // The part from the first comma on: column, accrual and entry.
    const auto tailOf = [](std::string_view V) { return V.substr(V.find(',')); };
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto& [day, value] = *it;
        key.assign("D_").append(day).append("_").append(row);
        // A letter on a day without hours.
        const std::string hours = firstPart(value);
        // A value with a colon is not counted as zero, even if its first number is, since it may
        // have night or off-work hours.
        if (hours.find(':') == std::string::npos && StrToMoney(hours).isZero()) ZeroCells.insert(key);
        const std::string_view own = tailOf(value);
        const TDateTime d = FieldNameToDate(day);
        // The day before, usually the key before.
        const std::string dayBefore = DayKey(d - 1);
        // The keys are in the order of the dates, so yesterday is normally the element before this
        // one. The lookup is needed if a day outside the row's order or a gap comes between.
        const auto previous = it != map.begin() && std::prev(it)->first == dayBefore ? std::prev(it) : map.find(dayBefore);
        const std::string_view before = previous == map.end() ? std::string_view() : std::string_view(previous->second);
        // A new run begins where yesterday is empty or has another column, accrual or entry, and
        // on the first of a month, which is also where FindPeriodIO stops.
        if (before.empty() || tailOf(before) != own || d.day() == 1) EntryStartCells.insert(key);
    }
}

namespace {

bool isZeroText(const std::string& S) { return StrToMoney(S).isZero(); }

} // namespace

// Saves the sheet in three stages. In memory, the day maps are turned into entries: derived work
// time, then runs of new days. The stored entries are compared with them and updated or deleted,
// and what remains is inserted. Last come the day rows. A failure undoes the transaction and the
// changes in memory and is reported in ErrorText.
bool TWorkTimeSheetByDay::WriteData(std::string& ErrorText, const std::function<void(const std::string&)>& Progress,
                                    const std::function<void(int Done, int Total)>& Step) {
    ErrorText.clear();
    const auto line = [&](const std::string& L) {
        if (Progress) Progress(L);
    };
    const auto step = [&Step](size_t Done, size_t Total) {
        if (Step) Step(int(Done), int(Total));
    };
    auto* service = salary_.Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
    if (!service) {
        ErrorText = "Нет службы табеля рабочего времени";
        return false;
    }
    // The save keeps what it changes of the entries and of the day maps: a
    // failure leaves the sheet as it was.
    const int newIdBefore = newId_;
    recordsUndo_.clear();
    daysUndo_.clear();
    rowMapsUndo_.clear();
    dayEdits_.clear();
    // Reading a missing day map with [] creates it. These rows are noted so that the undo can take
    // the maps away again.
    std::vector<int> rowsWithoutMap;
    for (const TDaySheetRow& row : Rows)
        if (!RowDayMaps.count(row.Id)) rowsWithoutMap.push_back(row.Id);
    // From here on the Keep methods write down former states. Both ways out have to switch it off
    // again, or later edits would go on filling the undo lists.
    keeping_ = true;
    const auto column = [&](const TEntryRecord& R) { return StrToIntSafe(R.C); };
    // The columns whose entries the save computes. Their stored rows can be replaced without the
    // user having touched them.
    const auto derivedColumn = [&](int C) {
        return C > 0 && (C == WorkDaySheetColumn || C == WorkHourSheetColumn || isNightOrOffWorkColumn(C));
    };
    line("Подготовка данных к записи");
    for (auto it = PARecords.begin(); it != PARecords.end();) {
        // Entries of other periods leave first. Those still in PARecords after the comparison are
        // inserted, and these belong to another period's cards.
        if (it->second.RO == "1") {
            // Called before the erase, since it moves the list into the undo store and needs it
            // still in place.
            KeepDays(it->first, true);
            PADayValues.erase(it->first);
            KeepRecord(it->first, true);
            it = PARecords.erase(it);
        } else {
            ++it;
        }
    }
    // Elements that existed get their former content back; those noted without a value were made
    // by the save and are erased.
    const auto undo = [](auto& List, auto& Undo) {
        for (auto& [id, kept] : Undo) {
            if (kept) List[id] = std::move(*kept);
            else List.erase(id);
        }
        Undo.clear();
    };
    // Back to the sheet as it was read when anything fails.
    const auto restore = [&] {
        // Serves after a failure at any point of the save, so each step has to do no harm when its
        // list is empty.
        for (auto& [id, kept] : rowMapsUndo_) RowDayMaps[id] = std::move(kept);
        rowMapsUndo_.clear();
        for (const int id : rowsWithoutMap) RowDayMaps.erase(id);
        undo(PARecords, recordsUndo_);
        // The lists kept whole first (one kept after the merge changed it in
        // place holds those changes), then the days changed in place, last
        // change first.
        undo(PADayValues, daysUndo_);
        // Last change first: a day changed twice then ends with its earliest value.
        for (auto edit = dayEdits_.rbegin(); edit != dayEdits_.rend(); ++edit) {
            TNameValues& days = PADayValues[edit->Entry];
            if (edit->Before) days[edit->Day] = std::move(*edit->Before);
            else days.erase(edit->Day);
        }
        dayEdits_.clear();
        keeping_ = false;
        newId_ = newIdBefore;
    };
    // The schedules' hours of the days, looked up once each.
    std::map<std::pair<int, double>, Currency> norms;
    // Many rows share a schedule, so the norm of a schedule and day is looked up once and then
    // taken from the map.
    const auto normOf = [&](int Schedule, TDateTime Date) {
        const auto [it, added] = norms.try_emplace({Schedule, Date.Value});
        if (added) it->second = GetWTNormHour(Schedule, Date);
        return it->second;
    };
    try {
        // Value points into the row's day map. That holds because the map is not changed after the
        // merge at the top of the loop.
        struct TWorkDay {
            const std::string* Value;
            TDateTime Date;
            Currency Hours;
        };
        std::vector<TWorkDay> workDays;
        size_t rowsDone = 0;
        for (const TDaySheetRow& row : Rows) {
            step(++rowsDone, Rows.size());
            // The cells' marks are left as they are: the window closes on
            // success, and a failure brings back the maps they were drawn from.
            MergeRowWorkHours(row.Id);
            // The map is only read: the days with no value and the work hours
            // of no time are passed over.
            const TNameValues& map = RowDayMaps[row.Id];
            // The days of work hours, in the map's order, each read once.
            workDays.clear();
            if (WorkHourSheetColumn > 0)
                for (const auto& [day, value] : map)
                    if (value != "0,0,0,0" && partInt(value, 1) == WorkHourSheetColumn)
                        workDays.push_back({&value, FieldNameToDate(day), valueHours(value)});
            // Work hours: their total and the worked days.
            TDateTime start = DateBegin, end = DateEnd, firstWorked = DateEnd, lastWorked = DateBegin;
            Currency hours;
            int hoursEntry = 0;
            // Goes from the last day to the first, so the entry number is taken from the latest
            // day with hours. After the merge the work-hours days of a row share one number
            // anyway.
            for (auto it = workDays.rbegin(); it != workDays.rend(); ++it) {
                hours += it->Hours;
                if (it->Hours > Currency()) {
                    if (hoursEntry == 0) hoursEntry = partInt(*it->Value, 3);
                    firstWorked = std::min(firstWorked, it->Date);
                    lastWorked = std::max(lastWorked, it->Date);
                }
            }
            // Someone employed within the period starts on that day, or earlier if hours were
            // entered before it: employed on the 10th with hours on the 8th gives the 8th, with
            // hours from the 12th the 10th. Employment after the period's end leaves the first
            // worked day.
            if (!noDate(row.DateOfEmployment) && row.DateOfEmployment > start)
                start = row.DateOfEmployment <= end ? std::min(row.DateOfEmployment, firstWorked) : firstWorked;
            if (!noDate(row.DateOfDismissal) && row.DismissalState >= 1) {
                const TDateTime last =
                    IsLastWorkInDism && row.DismissalState == 2 ? row.DateOfDismissal : row.DateOfDismissal - 1;
                // The same at the other end: a last day of the 20th with hours on the 22nd gives
                // the 22nd. If the last day is not after the start, the end is the last worked
                // day.
                if (last > start && last <= end) end = std::max(last, lastWorked);
                else if (last <= start) end = lastWorked;
            }
            const std::string k = std::to_string(row.IdEmpKartBySeason), w = std::to_string(row.IdWTNorm);
            // Makes the record of a computed entry from nothing, with the dates found above. X
            // marks it, so that the comparison below keeps the sum, percents and calculation date
            // of the stored row instead of overwriting them with blanks.
            const auto derived = [&](int Id, int C, int I, int Kind, Currency T) {
                KeepRecord(Id, true);
                TEntryRecord& r = PARecords[Id];
                r = TEntryRecord();
                r.K = k;
                r.W = w;
                r.I = std::to_string(I);
                r.C = std::to_string(C);
                r.TT = std::to_string(Kind);
                r.T = four(T);
                r.D1 = ddmmyyyy(start);
                r.D2 = ddmmyyyy(end);
                r.X = "1";
            };
            if (!hours.isZero()) {
                if (hoursEntry == 0) hoursEntry = --newId_;
                derived(hoursEntry, WorkHourSheetColumn, 0, 2, hours);
            } else if (hoursEntry != 0) {
                // No hours are left, so the record goes too, and with it the stored row in the
                // comparison below.
                KeepRecord(hoursEntry, true);
                PARecords.erase(hoursEntry);
            }
            // Days, night and off-work hours of the work hours.
            Currency days, night, nightDays, off, offDays;
            for (const TWorkDay& day : workDays) {
                if (day.Hours <= Currency()) continue;
                const std::string v = firstPart(*day.Value);
                const Currency norm = normOf(row.IdWTNorm, day.Date);
                // Plain hours, the usual day, need no split.
                if (!v.empty() && v.find(':') == std::string::npos) {
                    // Each day adds its share of the norm: twenty days of 8 out of 8 and one of 4
                    // give 20.5.
                    if (norm > Currency()) days += day.Hours / norm;
                    continue;
                }
                const std::vector<std::string> p = SplitText(v, ':');
                if (norm > Currency()) days += StrToMoney(p[0]) / norm;
                if (p.size() >= 3) {
                    if (!UseNightHours) ShowError("Ошибка !!! (UseNight)");
                    night += StrToMoney(p[1]);
                    off += StrToMoney(p[2]);
                    if (norm > Currency()) {
                        nightDays += StrToMoney(p[1]) / norm;
                        offDays += StrToMoney(p[2]) / norm;
                    }
                }
            }
            if (!days.isZero() && WorkDaySheetColumn > 0) derived(--newId_, WorkDaySheetColumn, 0, 1, days);
            // Night and off-work time become entries of their own when there is any and the row's
            // schedule names an accrual with a column. The time is given in hours or in days,
            // depending on the type of that column.
            for (const auto& [prefix, h, d] : {std::tuple{"N", night, nightDays}, std::tuple{"O", off, offDays}}) {
                if (h <= Currency()) continue;
                const int io = StrToIntSafe(get(ScheduleNightIO, prefix + w));
                const int c = StrToIntSafe(get(InOutColumns, std::to_string(io)));
                if (io <= 0 || c <= 0) continue;
                const bool byHours = get(ColumnTypes, "S_" + std::to_string(c)) != "1";
                derived(--newId_, c, io, byHours ? 2 : 1, byHours ? h : d);
            }
            // New entries from runs of days entered in the window: a run goes
            // on over the following days of its column and accrual, within
            // its month.
            const auto sameTail = [&](TDateTime D, std::string_view Tail) {
                const auto f = map.find(DayKey(D));
                if (f == map.end() || f->second == "0,0,0,0") return false;
                const size_t comma = f->second.find(',');
                return comma != std::string::npos && std::string_view(f->second).substr(comma) == Tail;
            };
            // Turns days without an entry into new entries. It steps from run to run, so a run is
            // met at its first day and is not cut into single days.
            for (auto first = map.begin(); first != map.end();) {
                const std::string& value = first->second;
                // A value is new when it ends in ",0"; one that is all zeros has no column and is
                // passed over. "8,5,12,0" begins a run, "8,5,12,340" belongs to an entry already.
                if (value == "0,0,0,0" || value.size() < 2 || value.compare(value.size() - 2, 2, ",0") != 0) {
                    ++first;
                    continue;
                }
                const int c = partInt(value, 1), io = partInt(value, 2);
                const std::string_view tail = std::string_view(value).substr(value.find(','));
                const TDateTime b = FieldNameToDate(first->first);
                TDateTime e = b;
                while ((e + 1).month() == e.month() && sameTail(e + 1, tail)) e = e + 1;
                const int id = --newId_;
                KeepRecord(id, true);
                KeepDays(id, true);
                // Work-day, night and off-work columns get no day list, as their time is already
                // held by the work hours.
                if (c >= 1 && c != WorkDaySheetColumn && !isNightOrOffWorkColumn(c)) {
                    TNameValues& values = PADayValues[id];
                    for (TDateTime d = b; d <= e; d = d + 1)
                        if (const std::string v = get(map, DayKey(d)); !v.empty()) values[ddmmyyyy(d)] = firstPart(v);
                }
                if (c >= 1) {
                    const bool byHours = StrToIntSafe(get(ColumnTypes, "S_" + std::to_string(c))) > 1;
                    PARecords[id] = {{"C", std::to_string(c)},
                                     {"I", std::to_string(io)},
                                     {"D1", ddmmyyyy(b)},
                                     {"D2", ddmmyyyy(e)},
                                     {"W", w},
                                     {"K", k},
                                     {"TT", byHours ? "2" : "1"},
                                     {"T", four(byHours ? lGetWorkHour(row.Id, e, b) : lGetWorkDay(row.Id, row.IdWTNorm, e, b))}};
                }
                const std::string last = DayKey(e);
                // Continues behind the last day of the run. This works because the keys sort by
                // date; a run of one day just moves on to the next key.
                first = last > first->first ? map.upper_bound(last) : std::next(first);
            }
        }
        // Time entries with no time leave. In the same walk of the entries:
        // the schedule of every entry that stays, and the derived entries not
        // written yet, by card-season, column and accrual.
        std::map<int, int> scheduleOf;
        std::map<std::tuple<int, int, int>, int> unbound;
        for (auto it = PARecords.begin(); it != PARecords.end();) {
            const TEntryRecord& r = it->second;
            const int c = column(r);
            // Computed entries without time are not stored. Entries of other columns stay even
            // with zero time, since they mark an absence by themselves.
            if (derivedColumn(c) && isZeroText(r.T)) {
                KeepDays(it->first, true);
                PADayValues.erase(it->first);
                KeepRecord(it->first, true);
                it = PARecords.erase(it);
                continue;
            }
            scheduleOf.emplace_hint(scheduleOf.end(), it->first, StrToIntSafe(r.W));
            // Lists the computed entries that still have temporary numbers. A stored row of the
            // same card, column and accrual can then take one over in the comparison.
            if (it->first < 0 && r.X == "1") unbound[{StrToIntSafe(r.K), c, StrToIntSafe(r.I)}] = it->first;
            ++it;
        }

        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        TPreparedStatements run(database);
        OwnGlobalTransaction tx(shop.Connection());
        // The sheet was read while the period was open; it is written only
        // into a period still open, which no closing takes meanwhile.
        RequireSeasonOpen(shop.Connection(), IdSeason);
        std::set<int> marked;
        const auto mark = [&](int CardSeason) {
            // A card is marked once per save; the set also holds the cards whose status was 0 when
            // they were read.
            if (!marked.insert(CardSeason).second) return;
            run.Exec("update sl_EmpKartBySeason set Status = 0 where Id = :IdEmpKartBySeason and Status <> 0",
                     {{"IdEmpKartBySeason", qx::db::Value(CardSeason)}});
        };
        // The cards the sheet has rows for. A computed entry of any other card is not this sheet's
        // to replace or delete.
        std::set<int> cardSeasons;
        for (const TDaySheetRow& r : Rows) cardSeasons.insert(r.IdEmpKartBySeason);
        line("Запись измененных данных");
        // E: the period's entries of the sheet's columns.
        const std::string eks = periodTable("EmpKartBySeason"), pa = periodTable("PersonalAccount");
        // From the season's cards: the conditions on both joined tables drop
        // the unmatched rows anyway, and the entries joined outer are read
        // along the season's index instead of the whole table of entries
        // walked in the order of their ids (the order is sorted at the end).
        // Only the fields the save compares and keeps.
        std::string sql = "select PA.Id, PA.IdEmpKartBySeason, PA.IdSheetColumn, PA.IdInOut, PA.Summa, PA.Percent, "
                          "PA.Percent1, PA.SheetTime, PA.SheetTypeTime, PA.DateBegin, PA.DateEnd, PA.DateCalc, "
                          "PA.Status, " + eks + ".Status as CardStatus from " + eks + " join sl_EmployeeKart on " +
                          "sl_EmployeeKart.Id = " + eks + ".IdEmployeeKart left outer join " + pa +
                          " PA on PA.IdEmpKartBySeason = " + eks + ".Id where " + eks +
                          ".IdSeason = :IdSeason and PA.IdSheetColumn >= 1 and " + eks +
                          ".Id > 0 and (PA.DateBegin <= :Dat2 and PA.DateEnd >= :Dat1 and PA.DateBegin > '01.01.1901')";
        TSqlParamValues params{{"IdSeason", qx::db::Value(IdSeason)},
                               {"Dat1", qx::db::Value(DateBegin)},
                               {"Dat2", qx::db::Value(DateEnd)}};
        appendCondition(sql, params, SQLWhereFromCommaString(DivisionList, "sl_EmployeeKart.IdDivision", "Div"),
                        " and ");
        sql += " order by PA.Id";
        const TSelectedRows stored = run.Select(sql, params);
        // The fields by their places in the select.
        enum { fId, fCardSeason, fColumn, fInOut, fSumma, fPercent, fPercent1, fTime, fTimeKind, fBegin, fEnd, fCalc,
               fStatus, fCardStatus };
        // Reads by position, so the order of the enum above must be the order of the fields in the
        // select.
        const auto field = [&](size_t Row, int Field) -> const qx::db::Value& { return stored.Rows[Row].at(size_t(Field)); };
        // Cards already marked need no statement.
        for (size_t i = 0; i < stored.Rows.size(); ++i)
            if (intOf(field(i, fCardStatus)) == 0) marked.insert(intOf(field(i, fCardSeason)));
        const auto dateText = [](const qx::db::Value& V) {
            const TDateTime d = dateOf(V);
            return noDate(d) ? std::string() : ddmmyyyy(d);
        };
        std::set<int64_t> writtenSet;
        std::set<int> changed;
        TSqlParamValues differ;  // the fields of an entry that differ, its room kept for the next
        for (size_t i = 0; i < stored.Rows.size(); ++i) {
            step(i + 1, stored.Rows.size());
            const int id = intOf(field(i, fId));
            const int cardSeason = intOf(field(i, fCardSeason));
            const int c = intOf(field(i, fColumn));
            auto record = PARecords.find(id);
            // The stored row of a computed entry was not placed on the sheet when it was read, so
            // it has no record under its id. If the save has computed the same entry again, the
            // two are joined, and the row is updated instead of deleted and inserted.
            if (record == PARecords.end() && derivedColumn(c) && !readEntries_.count(id) && cardSeasons.count(cardSeason)) {
                // A derived entry the save makes again keeps its row.
                const auto free = unbound.find({cardSeason, c, intOf(field(i, fInOut))});
                if (free != unbound.end()) {
                    const int temp = free->second;
                    // A computed entry is given away once. A second stored row for the same card,
                    // column and accrual finds nothing and is deleted below.
                    unbound.erase(free);
                    // Copies are kept here and not moved out, because the record and the days are
                    // still needed for the exchange that follows.
                    KeepRecord(id, false);
                    KeepRecord(temp, false);
                    KeepDays(id, false);
                    KeepDays(temp, false);
                    // Moved, not copied: the temporary id leaves both lists.
                    PARecords[id] = std::move(PARecords[temp]);
                    PARecords.erase(temp);
                    if (auto dv = PADayValues.find(temp); dv != PADayValues.end()) {
                        PADayValues[id] = std::move(dv->second);
                        PADayValues.erase(temp);
                    }
                    // The schedule was noted under the temporary number and has to follow, as the
                    // day rows need it for their norms.
                    scheduleOf[id] = scheduleOf[temp];
                    record = PARecords.find(id);
                }
            }
            if (record == PARecords.end()) {
                // Only what the sheet read or derives goes; an entry added
                // elsewhere since stays.
                if (readEntries_.count(id) || (derivedColumn(c) && cardSeasons.count(cardSeason))) {
                    // The card is marked before its entry is deleted, because losing an entry also
                    // calls for a new calculation.
                    mark(cardSeason);
                    run.Exec("delete from sl_PersonalAccount where Id = :Id", {{"Id", qx::db::Value(id)}});
                }
                continue;
            }
            // The record leaves the list below: its fields are taken, not copied,
            // and each is read once for the comparison and the update.
            KeepRecord(id, false);
            const TEntryRecord r = std::move(record->second);
            const auto number = [](const std::string& V) { return Currency::parse(V).value_or(Currency()); };
            // A derived entry keeps its sums, percents and date of calculation.
            const bool kept = r.X == "1";
            const int inOut = StrToIntSafe(r.I), timeKind = StrToIntSafe(r.TT), c2 = StrToIntSafe(r.C);
            // For a computed entry the stored sum is cut to two decimals, the precision the
            // sheet's own records have, so both kinds are compared on the same footing.
            const Currency summa = kept ? StrToMoney(moneyOf(field(i, fSumma)).toFixed(2)) : StrToMoney(r.S);
            const Currency percent = kept ? moneyOf(field(i, fPercent)) : number(r.P);
            const Currency percent1 = kept ? moneyOf(field(i, fPercent1)) : number(r.P1);
            const Currency time = number(r.T);
            const std::string& begin = r.D1;
            const std::string& finish = r.D2;
            const std::string storedCalc = dateText(field(i, fCalc));
            const std::string& calc = kept ? storedCalc : r.DC;
            // Only the fields that differ are written: an entry of the sheet
            // usually changes in its time alone.
            const int status = intOf(field(i, fStatus));
            // A status below 2 is set back to 0 and a higher one is kept. The change is written
            // together with other fields and is no reason for an update by itself.
            const int newStatus = status < 2 ? 0 : status;
            differ.clear();
            if (intOf(field(i, fInOut)) != inOut) differ.emplace_back("IdInOut", qx::db::Value(inOut));
            if (moneyOf(field(i, fSumma)) != summa) differ.emplace_back("Summa", qx::db::Value(summa));
            if (moneyOf(field(i, fPercent)) != percent) differ.emplace_back("Percent", qx::db::Value(percent));
            if (moneyOf(field(i, fPercent1)) != percent1) differ.emplace_back("Percent1", qx::db::Value(percent1));
            if (moneyOf(field(i, fTime)) != time) differ.emplace_back("SheetTime", qx::db::Value(time));
            if (intOf(field(i, fTimeKind)) != timeKind) differ.emplace_back("SheetTypeTime", qx::db::Value(timeKind));
            if (c != c2) differ.emplace_back("IdSheetColumn", qx::db::Value(c2));
            if (dateText(field(i, fBegin)) != begin) differ.emplace_back("DateBegin", dateValue(parseDdMmYyyy(begin)));
            if (dateText(field(i, fEnd)) != finish) differ.emplace_back("DateEnd", dateValue(parseDdMmYyyy(finish)));
            if (storedCalc != calc) differ.emplace_back("DateCalc", dateValue(parseDdMmYyyy(calc)));
            if (!differ.empty()) {
                if (newStatus != status) differ.emplace_back("Status", qx::db::Value(newStatus));
                run.UpdateById("sl_PersonalAccount", differ, qx::db::Value(id));
                mark(cardSeason);
                // Tells the day rows below that this entry is no longer as it was read, so days
                // worked out from the schedule may now be stored.
                changed.insert(id);
            }
            // Noted for unchanged entries as well: their record is fine, but their days may differ
            // and have to be handed on.
            writtenSet.insert(id);
            // What has been compared leaves the list, so that the records left after the loop are
            // those without a stored row.
            PARecords.erase(record);
        }
        line("Добавление данных");
        std::map<int, int> idOf;  // temporary id -> id written
        size_t recordsDone = 0;
        for (const auto& [temp, r] : PARecords) {
            step(++recordsDone, PARecords.size());
            if (r.empty()) continue;
            // Positive ids were already taken from the sequence by ApplyEntry or when an entry was
            // split. Temporary negative ones get their real id here, and idOf lets the day lists
            // find it.
            const int id = temp > 0 ? temp : int(shop.idGenerator().NextId("sl_PersonalAccount"));
            idOf[temp] = id;
            run.Exec("insert into sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, Summa, Percent, "
                     "Percent1, SheetTime, SheetTypeTime, IdSheetColumn, DateBegin, DateEnd, DateCalc, Status) values "
                     "(:Id, :K, 0, :I, :S, :P, :P1, :T, :TT, :C, :D1, :D2, :DC, 0)",
                     {{"Id", qx::db::Value(id)},
                      {"K", qx::db::Value(StrToIntSafe(r.K))},
                      {"I", qx::db::Value(StrToIntSafe(r.I))},
                      {"S", qx::db::Value(StrToMoney(r.S))},
                      {"P", qx::db::Value(Currency::parse(r.P).value_or(Currency()))},
                      {"P1", qx::db::Value(Currency::parse(r.P1).value_or(Currency()))},
                      {"T", qx::db::Value(Currency::parse(r.T).value_or(Currency()))},
                      {"TT", qx::db::Value(StrToIntSafe(r.TT))},
                      {"C", qx::db::Value(column(r))},
                      {"D1", dateValue(parseDdMmYyyy(r.D1))},
                      {"D2", dateValue(parseDdMmYyyy(r.D2))},
                      {"DC", dateValue(parseDdMmYyyy(r.DC))}});
            mark(StrToIntSafe(r.K));
            writtenSet.insert(id);
            changed.insert(id);
            scheduleOf[id] = StrToIntSafe(r.W);
        }
        // The day rows of every entry written, their six numbers by date.
        std::map<int64_t, TSalaryWorkTimeSheet::TEntryDays> entryDays;
        for (const auto& [id, values] : PADayValues) {
            // Days under a temporary number go to the id their entry was given; if none was
            // written for it, the target is 0 and the list is passed over.
            const int target = id < 0 ? (idOf.count(id) ? idOf[id] : 0) : id;
            if (target <= 0 || !writtenSet.count(target)) continue;
            // Days spread over the schedule of an entry left as it was read
            // are not made day rows: reading and saving changes nothing.
            if (spreadEntries_.count(target) && !changed.count(target)) continue;
            const int schedule = scheduleOf.count(target) ? scheduleOf[target] : 0;
            TSalaryWorkTimeSheet::TEntryDays& days = entryDays[target];
            days.reserve(values.size());
            for (const auto& [date, value] : values) {
                const TDateTime d = parseDdMmYyyy(date);
                const Currency norm = normOf(schedule, d);
                // Gives the day's share beside the hours: 4 hours with a norm of 8 become 4 and
                // 0.5. Without a norm the share is 0.
                const auto perDay = [&](Currency H) { return norm > Currency() ? H / norm : Currency(); };
                // Plain hours, the usual day, need no split.
                if (!value.empty() && value.find(':') == std::string::npos) {
                    const Currency h = hoursNumber(value);
                    days.push_back({d, {h, perDay(h), Currency(), Currency(), Currency(), Currency()}});
                    continue;
                }
                const std::vector<std::string> p = SplitText(value, ':');
                const Currency h = StrToMoney(p[0]), n = p.size() >= 3 ? StrToMoney(p[1]) : Currency(),
                               o = p.size() >= 3 ? StrToMoney(p[2]) : Currency();
                // The six numbers are hours, night hours and off-work hours, each followed by its
                // share of a day. They stand in the same order as the fields read in ReadData, and
                // that order has to stay the same on both sides.
                days.push_back({d, {h, perDay(h), n, perDay(n), o, perDay(o)}});
            }
            // The lists are ordered by their text, day first, which is not the order of dates when
            // an entry runs over the end of a month.
            std::sort(days.begin(), days.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
        }
        // An optional hook, called while the transaction is still open. A standard exception
        // thrown by it undoes the save like any other error.
        if (BeforeDayRows) BeforeDayRows();
        std::string error;
        // A refusal is turned into an exception so that it takes the same way as a database error:
        // no commit, and the sheet restored.
        if (!service->WriteSheetByDays(entryDays, readDayRows_, error)) throw std::runtime_error(error);
        tx.commit();
        // The undo lists are dropped after the commit and not before it, since a commit that fails
        // still needs them to bring the sheet back.
        keeping_ = false;
        recordsUndo_.clear();
        daysUndo_.clear();
        rowMapsUndo_.clear();
        dayEdits_.clear();
        // The day maps are written out.
        for (const TDaySheetRow& row : Rows) RowDayMaps[row.Id].clear();
        // The rows written are newer than those read.
        readDayRows_.clear();
    } catch (const std::exception& e) {
        // The text is taken before the sheet is restored. The transaction object has left its
        // scope by now without a commit.
        ErrorText = e.what();
        restore();
        return false;
    }
    // Reset on success alone; after a failure the sheet still counts as changed and can be saved
    // again.
    IsSheetChanged = false;
    return true;
}
