// What a personnel order does to the employee card index: the cards of a
// hire or transfer, the fields a change of the card carries, the names of a
// name change, the privileges a dismissal ends and the income data of a
// previous employer. Each has its opposite for an order set back to draft.
// They write inside the caller's transaction and commit nothing: the status
// change around them takes every row back when one of them says false.

#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/SalaryFieldLog.h"

#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qx::db::intOf;
using qx::db::Value;

// A null becomes empty text, so callers can compare, join and show the result without a null check
// of their own.
std::string trimmedText(const Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

// Null and the empty date count as the same thing here. dateOf, dateShown and the privilege checks
// rely on that, so a column may hold either without changing the outcome.
bool emptyDate(const Value& V) { return V.isNull() || V.asDateTime().isEmptyDate(); }

TDateTime dateOf(const Value& V) { return emptyDate(V) ? TDateTime() : V.asDateTime(); }

std::string dateShown(const Value& V) { return emptyDate(V) ? std::string() : FormatDateTime("dd.mm.yyyy", V.asDateTime()); }

// Months on: the day stays where the month has it (31.03 a month back is 29.02).
TDateTime addMonths(TDateTime Date, int Months) {
    // Months are counted from year 0, so a step over New Year needs no special case. 31.03.2024
    // with -1 gives 2024 * 12 + 2 - 1 = 24289, which splits into year 2024 and remainder 1, that
    // is February. The day then falls from 31 through 30 to 29, the first one that exists. The
    // loop can stop at 28 because every month has that day.
    const long long months = Date.year() * 12LL + (Date.month() - 1) + Months;
    const int y = int(months / 12), m = int(months % 12) + 1;
    int day = Date.day();
    while (day > 28 && !TDateTime::tryFromDate(y, m, day)) --day;
    return TDateTime::fromDate(y, m, day);
}

// A number as "0.00#####" writes it.
std::string numberText(double X) {
    char buf[64];
    // Seven decimals are printed first and the trailing zeros are then cut, but two always stay: 5
    // gives "5.00", 1.2345 gives "1.2345".
    std::snprintf(buf, sizeof buf, "%.7f", X);
    std::string s = buf;
    // A tiny negative number rounds to "-0.0000000"; without this the log would show "-0.00".
    if (s == "-0.0000000") s = "0.0000000";
    const size_t dot = s.find('.');
    while (s.size() > dot + 3 && s.back() == '0') s.pop_back();
    return s;
}

// Empty items are dropped and the others trimmed: "A, ,B," gives "A" and "B". The loop runs while
// at <= size, so a text ending in a comma makes one last pass over an empty item and leaves by the
// break.
std::vector<std::string> commaItems(std::string_view List) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= List.size()) {
        const size_t end = List.find(',', at);
        const std::string item = Trim(List.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (!item.empty()) out.push_back(item);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

// One record of a table by its id, each posted change written at once.
class RecordQuery {
public:
    // The table name is joined into the SQL because a parameter cannot stand for a table; only the
    // Id is bound. Posts are applied at once, so the statements run through ExecStatement and
    // SelectRows between two posts already see them.
    RecordQuery(const std::string& Database, const std::string& Table) {
        q_.SetDatabaseName(Database);
        q_.AutoApplyUpdatesOnPost = true;
        q_.SetSqlText("select * from " + Table + " where Id = :Id");
    }
    // True when the record is there.
    bool Open(int Id) {
        // One object serves many ids in turn, so the previous record is closed before the
        // parameter changes. When the id is not there, the query stays open and empty, and
        // CreateEmployeeKartByDoc appends the new card to it in that state.
        q_.close();
        q_.ParamByName("Id")->set(Value(Id));
        q_.open();
        return !q_.isEmpty();
    }
    TcsQuery& operator*() { return q_; }
    TcsQuery* operator->() { return &q_; }
    qx::db::Field& operator[](std::string_view Name) { return q_.fieldByName(Name); }
    std::string Text(std::string_view Name) { return trimmedText(q_.fieldByName(Name).value()); }
    // Starts editing if needed but does not post: the text reaches the table only with the
    // caller's Post.
    void SetText(std::string_view Name, const std::string& Text) {
        if (!q_.editing()) q_.edit();
        q_.fieldByName(Name).setAsString(Text);
    }

private:
    TcsQuery q_;
};

} // namespace

// The table name is raised to upper case once here, because the query in Of compares it with
// Upper(s.TableName).
TSalaryFieldCaptions::TSalaryFieldCaptions(std::string Database, std::string Table)
    : database_(std::move(Database)), table_(UpperCaseRus(Table)) {}

// Each field is looked up once per object. A field without a description is cached too, as empty
// text, so it costs no second query; its log entry then starts with "=".
const std::string& TSalaryFieldCaptions::Of(const std::string& Field) {
    auto it = cache_.find(Field);
    if (it != cache_.end()) return it->second;
    const Value v = SelectOneValue(database_,
                                   "select d.FieldNote from DefineSprFields d left outer join DefineSprInAnyTable s "
                                   "on s.Id = d.IdTypeSpr where Upper(d.FieldName) = :F and d.TableName = 'ANYTABLE' "
                                   "and Upper(s.TableName) = :T",
                                   {{"F", Value(UpperCaseRus(Field))}, {"T", Value(table_)}});
    return cache_.emplace(Field, trimmedText(v)).first->second;
}

// Copies one field and adds "caption=new (old), " to Log if the value changed. The source's type
// picks the branch, and the assignment is made even when the values are equal. Null and 0 are
// equal for numbers, null and empty text for strings, so such pairs leave no log entry. A number
// going from 1000 to 1200.5 in a non-integer field adds "caption=1200.50 (1000.00), ".
void SalaryAssignLogged(const qx::db::Field& Source, qx::db::Field& Dest, std::string& Log,
                        TSalaryFieldCaptions& Captions) {
    const qx::db::FieldType t = Source.type();
    const Value s = Source.value(), d = Dest.value();
    std::string now, was;
    bool differs = false;
    if (qx::db::isIntegerType(t)) {
        const long long a = s.isNull() ? 0 : s.asInt64(), b = d.isNull() ? 0 : d.asInt64();
        differs = a != b;
        now = std::to_string(a);
        was = std::to_string(b);
        // A null source is written as 0, not as null; the numeric branch below does the same, and
        // the text branch writes an empty string. Only dates keep their null.
        Dest.setAsInteger(a);
    } else if (qx::db::isNumericType(t)) {
        const double a = s.isNull() ? 0 : Source.asFloat(), b = d.isNull() ? 0 : Dest.asFloat();
        differs = a != b;
        now = numberText(a);
        was = numberText(b);
        Dest.setAsFloat(a);
    } else if (qx::db::isDateType(t)) {
        const TDateTime a = dateOf(s), b = dateOf(d);
        differs = a != b;
        now = dateShown(s);
        was = dateShown(d);
        if (s.isNull()) Dest.setValue(Value::null());
        else Dest.setAsDateTime(a);
    } else if (qx::db::isTextType(t)) {
        const std::string a = s.isNull() ? std::string() : s.asString(), b = d.isNull() ? std::string() : d.asString();
        differs = a != b;
        now = a;
        was = b;
        Dest.setAsString(a);
    } else {
        // Types outside the four groups are copied as they are and never logged, since there is no
        // text form for them here.
        Dest.setValue(s);
        return;
    }
    if (differs) Log += Captions.Of(Dest.name()) + "=" + now + " (" + was + "), ";
}

// Removes the ", " that SalaryAssignLogged leaves after its last entry: the trim takes the space,
// the pop takes the comma. With no changes the note is Info alone.
std::string SalaryLogNote(const std::string& Info, std::string Log) {
    Log = Trim(Log);
    if (!Log.empty() && Log.back() == ',') Log.pop_back();
    return Info + Log;
}

// Works in passes: first each order row gets its card, then the cards get their constant accruals,
// then a hire gets its privileges, and last comes the tax data. The later passes read the card ids
// that the first one stores in the order rows, so the order of the passes matters. A false in any
// pass leaves the earlier writes in place for the caller to roll back.
bool TSalaryPersonalOrder::CreateEmployeeKartByDoc() {
    if (!Prepared()) return false;
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const int type = intOf(header_->fieldByName("ORDERTYPE").value());
        const bool transfer = type == 2, hire = type == 1;
        auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
        // Without the accounts service the status is 0, which switches off the main-place check
        // below. An order with rows still fails then, in the pass over MakeConstIOListByKart.
        const int mainStatus = accounts ? accounts->IdMainWStatus : 0;
        const std::string info = GetDocumentInfo();

        TcsQuery rows;
        rows.SetDatabaseName(database);
        rows.SetSqlText("select * from sl_PersonalOrder where IdDoc = :IdDoc order by Id");
        rows.ParamByName("IdDoc")->set(Value(idDocument_));
        rows.open();
        // All rows are fetched before the loop, because the loop itself updates sl_PersonalOrder.
        rows.FetchAll();
        RecordQuery card(database, "sl_EmployeeKart"), previous(database, "sl_EmployeeKart");
        for (rows.first(); !rows.eof(); rows.next()) {
            const int idRow = rows["ID"].asInteger();
            const int employee = intOf(rows["IDEMPLOYEE"].value());
            const int rowKart = intOf(rows["IDEMPLOYEEKART"].value());
            const int was = intOf(rows["IDEMPLOYEEKARTWAS"].value());
            // A second working main-place card is refused before anything of the row is written.
            if (mainStatus > 0 && intOf(rows["IDWORKERSTATUS"].value()) == mainStatus) {
                // Cards closed by DeleteEmployeeKartByDoc have Status -1 and do not count. Cards
                // of earlier rows of this order are already posted and do, so two main-place rows
                // for one employee are stopped at the second.
                const TSelectedRows other = SelectRows(
                    database,
                    "select sl_EmployeeKart.Id, sl_EmployeeKart.TNum, sl_EmployeeList.FIO from sl_EmployeeKart left "
                    "outer join sl_EmployeeList on sl_EmployeeList.Id = sl_EmployeeKart.IdEmployee where "
                    "sl_EmployeeKart.IdWorkerStatus = :IdWorkerStatus and sl_EmployeeKart.IdEmployee = :IdEmployee and "
                    "sl_EmployeeKart.Status >= 0",
                    {{"IdWorkerStatus", Value(mainStatus)}, {"IdEmployee", Value(employee)}});
                if (!other.Empty()) {
                    ErrorMessage = "В картотеке уже есть карточка основного места работы (штатный сотрудник) для <" +
                                   trimmedText(other.Field(0, "FIO")) + ">, " + "табельный номер " +
                                   trimmedText(other.Field(0, "TNUM"));
                    return false;
                }
            }
            const bool hasPrevious = was > 0 && previous.Open(was);
            // Only a previous card that is named but not found is an error. A transfer row with no
            // previous card goes on and takes its number from the row, as a hire does.
            if (transfer && was > 0 && !hasPrevious) {
                ErrorMessage = "Не найдена карточка (Id=" + std::to_string(was) + "), с которой производится перевод";
                return false;
            }
            const Value personStatus =
                SelectOneValue(database, "select Status from sl_EmployeeList where Id = :Id", {{"Id", Value(employee)}});
            // A person with a negative status is set back to 0, since a card is now being made for
            // them. A null, which also stands for a person not found, changes nothing.
            if (!personStatus.isNull() && personStatus.asInt64() < 0)
                ExecStatement(database, "update sl_EmployeeList set Status = 0 where Id = :Id", {{"Id", Value(employee)}});

            int kart = rowKart;
            bool editing = false;
            // Three cases: a row without a card gets a new id; a row whose card exists, for
            // instance one closed when the order went back to draft, edits that card; a row whose
            // card is gone appends a card under the same id, so the link in the order row stays
            // valid.
            if (rowKart < 1) {
                kart = shop.idGenerator().NextId("sl_EmployeeKart");
                card.Open(kart);
                card->append();
            } else if (card.Open(rowKart)) {
                card->edit();
                editing = true;
            } else {
                card->append();
            }
            // The number the previous card gets: a transfer hands its own on.
            std::string next;
            // This must be read before anything changes either number. A reused card still holds
            // the number it was given when it was closed, and that one goes back to the previous
            // card, so repeated switches between draft and applied do not use up new numbers.
            // Otherwise the next number is worked out from the previous card's own.
            if (editing) next = card.Text("TNUM");
            else if (hasPrevious) next = FindNextNumberTNum(previous.Text("TNUM"));
            std::string handed;
            if (transfer && hasPrevious) {
                handed = previous.Text("TNUM");
                // The previous card is parked on "NO" while its number moves, so the two cards
                // never hold the same number, not even between two posts.
                previous.SetText("TNUM", "NO");
                previous->Post();
            }
            // The copy has to come first. The order row has an Id and a number of its own, and the
            // assignments below put the card's values over whatever the copy brought.
            CopyRecordFields(rows, *card);
            NullNumericFieldsToZero(*card);
            card["ID"].setAsInteger(kart);
            card["STATUS"].setAsInteger(0);
            if (rows["ACTIONDATE"].value().isNull()) card["DATEOFEMPLOYMENT"].setValue(Value::null());
            else card["DATEOFEMPLOYMENT"].setAsDateTime(rows["ACTIONDATE"].asDateTime());
            card["EMPLOYMENTSTATE"].setAsInteger(type);
            card["TNUM"].setAsString(transfer && hasPrevious ? handed : trimmedText(rows["TNUM"].value()));
            // A hire card points to itself and a transfer takes the pointer from the card before
            // it, so a whole chain shares the first card's id: hire 40 stores 40, the transfer to
            // 55 stores 40, and a further transfer from 55 to 63 stores 40 as well.
            if (hire) card["IDEMPLOYEEKART0"].setAsInteger(kart);
            if (transfer && hasPrevious)
                for (const char* f : {"IDEMPLOYEEKART0", "DOGOVORN", "DOGOVORDATE"}) card[f].setValue(previous[f].value());
            card->Post();
            logRecord("sl_EmployeeKart", kart, 18, info);
            // The link is written only when the card is new to the row. The query in rows was read
            // earlier and does not show it, which is why the rows are selected again after the
            // loop.
            if (rowKart != kart)
                ExecStatement(database, "update sl_PersonalOrder set IdEmployeeKart = :K where Id = :Id",
                              {{"K", Value(kart)}, {"Id", Value(idRow)}});
            if (transfer && hasPrevious) {
                // Only now, with the new card posted under the handed number, does the previous
                // card leave "NO" for its next number.
                previous.SetText("TNUM", next);
                previous->Post();
            }
        }
        card->close();

        const TSelectedRows made = SelectRows(
            database,
            "select Id, IdEmployee, IdEmployeeKart, IdPayCategory, IdStaff, IdWorkerStatus, ActionDate from "
            "sl_PersonalOrder where IdDoc = :IdDoc order by Id",
            {{"IdDoc", Value(idDocument_)}});
        for (size_t i = 0; i < made.Rows.size(); ++i) {
            // This text stays only if the service is missing, as the || then skips the call;
            // otherwise the call has the chance to put its own reason here.
            std::string error = "Картотека сотрудников недоступна";
            if (!accounts || !accounts->MakeConstIOListByKart(intOf(made.Field(i, "IDEMPLOYEEKART")),
                                                              intOf(made.Field(i, "IDPAYCATEGORY")),
                                                              intOf(made.Field(i, "IDSTAFF")), false, error)) {
                ErrorMessage = error;
                return false;
            }
        }

        if (hire) {
            // The status record is kept between rows and read again only when the next row has
            // another status, so hiring many people with one status costs one query.
            int readStatus = -1;
            TSelectedRows status;
            for (size_t i = 0; i < made.Rows.size(); ++i) {
                const int idStatus = intOf(made.Field(i, "IDWORKERSTATUS"));
                if (idStatus != readStatus || status.Empty()) {
                    status = SelectRows(database, "select * from sl_WorkerStatusList where Id = :IdWorkerStatus",
                                        {{"IdWorkerStatus", Value(idStatus)}});
                    readStatus = idStatus;
                }
                if (status.Empty()) continue;
                const int employee = intOf(made.Field(i, "IDEMPLOYEE"));
                const TDateTime action = dateOf(made.Field(i, "ACTIONDATE"));
                // Wanted: "privilege,relative" items.
                std::vector<std::string> wanted;
                // Items are kept as "privilege,relative" text, with 0 for a privilege not tied to
                // a relative: "12, 015" gives "12,0" and "15,0". Passing through a number drops
                // the zeros in front, so the text matches the items built from existing records
                // below. Items that are not numbers, or are 0, are left out.
                for (const std::string& item : commaItems(trimmedText(status.Field(0, "PRIVILEGELIST"))))
                    if (std::atoll(item.c_str()) != 0) wanted.push_back(std::to_string(std::atoll(item.c_str())) + ",0");
                const int child = intOf(status.Field(0, "IDCHILDPRIVILEGE"));
                if (child > 0) {
                    const TSelectedRows children = SelectRows(
                        database,
                        "select sl_EmployeeRelative.Id, sl_EmployeeRelative.BirthDay from sl_EmployeeRelative left "
                        "outer join sl_RelativeList on sl_RelativeList.Id = sl_EmployeeRelative.IdRelative where "
                        "sl_EmployeeRelative.IdEmployee = :E and sl_RelativeList.IsChid = 1 order by "
                        "sl_EmployeeRelative.Id",
                        {{"E", Value(employee)}});
                    for (size_t c = 0; c < children.Rows.size(); ++c) {
                        if (emptyDate(children.Field(c, "BIRTHDAY"))) continue;
                        // 216 months are 18 years: the child must still be under 18 one month
                        // after the action date. Born 20.05.2006, the child reaches 18 on
                        // 20.05.2024. An action on 10.04.2024 compares with 10.05.2024 and gives
                        // the privilege; one on 20.04.2024 compares with 20.05.2024 and does not,
                        // as the dates are equal.
                        if (addMonths(dateOf(children.Field(c, "BIRTHDAY")), 216) > addMonths(action, 1))
                            wanted.push_back(std::to_string(child) + "," +
                                             std::to_string(intOf(children.Field(c, "ID"))));
                    }
                }
                if (wanted.empty()) continue;
                const TSelectedRows has = SelectRows(
                    database,
                    "select IdPrivilege, IdRelative, DateBegin, DateEnd from sl_EmployeePrivilege where IdEmployee = :E "
                    "and Id > 0",
                    {{"E", Value(employee)}});
                for (size_t p = 0; p < has.Rows.size(); ++p) {
                    // Only a privilege in force on the action date counts as already held. One
                    // that ended before it does not keep the new one from being added.
                    if (!DateInPeriod(action, dateOf(has.Field(p, "DATEBEGIN")), dateOf(has.Field(p, "DATEEND"))))
                        continue;
                    const std::string item = std::to_string(intOf(has.Field(p, "IDPRIVILEGE"))) + "," +
                                             std::to_string(intOf(has.Field(p, "IDRELATIVE")));
                    wanted.erase(std::remove(wanted.begin(), wanted.end(), item), wanted.end());
                }
                // What is left is inserted from the action date on. The item is split at its
                // comma, so "12,345" becomes privilege 12 for relative 345. DateEnd is not among
                // the inserted columns.
                for (const std::string& item : wanted) {
                    const size_t comma = item.find(',');
                    ExecStatement(database,
                                  "insert into sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, IdRelative, "
                                  "DateBegin, Status) values (:Id, :E, :P, :R, :D, 0)",
                                  {{"Id", Value(shop.idGenerator().NextId("sl_EmployeePrivilege"))},
                                   {"E", Value(employee)},
                                   {"P", Value(std::atoi(item.substr(0, comma).c_str()))},
                                   {"R", Value(std::atoi(item.substr(comma + 1).c_str()))},
                                   {"D", action.isEmptyDate() ? Value::null() : Value(action)}});
                }
            }
        }
        return orders_.POInputTaxData ? SaveTaxDataByDoc() : true;
    } catch (const std::exception& e) {
        // Exceptions from the database calls end here as a message, and an empty one gets a
        // general text, so the user has something to read.
        ErrorMessage = e.what();
        if (ErrorMessage.empty()) ErrorMessage = "Ошибка";
        return false;
    }
}

// Unlike CreateEmployeeKartByDoc, this has no catch: database errors, and the missing accounts
// service, leave as exceptions, so the caller must handle both these and a false.
bool TSalaryPersonalOrder::DeleteEmployeeKartByDoc() {
    ErrorMessage.clear();
    if (!Prepared()) return false;
    // The income records go first, as they point to the cards removed below.
    if (!DeleteTaxDataByDoc()) return false;
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    const bool transfer = intOf(header_->fieldByName("ORDERTYPE").value()) == 2;
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    if (!accounts) throw std::runtime_error("Картотека сотрудников недоступна");
    const std::string info = GetDocumentInfo();
    const TSelectedRows rows = SelectRows(
        database, "select Id, IdEmployeeKart, IdEmployeeKartWas, TNum from " + RowsTableName() +
                      " where IdDoc = :IdDoc order by Id",
        {{"IdDoc", Value(idDocument_)}});
    RecordQuery card(database, "sl_EmployeeKart"), previous(database, "sl_EmployeeKart");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int kart = intOf(rows.Field(i, "IDEMPLOYEEKART"));
        const int was = intOf(rows.Field(i, "IDEMPLOYEEKARTWAS"));
        const bool hasPrevious = was > 0 && previous.Open(was);
        if (kart <= 0) continue;
        const bool hasCard = card.Open(kart);
        // Both numbers are read up front, because after a successful delete the card's number
        // could not be read any more.
        const std::string oldNumber = hasPrevious ? previous.Text("TNUM") : std::string();
        const std::string newNumber = hasCard ? card.Text("TNUM") : std::string();
        card->close();
        std::string error;
        // The order row always points to its card, so it is passed as an exception by its own Id,
        // and the card's lines in sl_ConstInOutList as a whole. A refusal by DeleteEmployeeKart is
        // no failure here: its text is not used, and the row goes on to the closing below.
        const std::vector<std::string> exceptions = {
            "sl_PersonalOrder,IdEmployeeKart," + std::to_string(intOf(rows.Field(i, "ID"))),
            "sl_ConstInOutList,IdEmployeeKart"};
        if (accounts->DeleteEmployeeKart(kart, IdRights(), error, false, exceptions,
                                         info + " (Изменение статуса на Черновик)")) {
            // The card is gone, so its number can return to the previous card directly, without
            // the detour over "NO".
            if (transfer && hasPrevious) {
                previous.SetText("TNUM", newNumber);
                previous->Post();
                logRecord("sl_EmployeeKart", was, 17, info);
            }
            continue;
        }
        // Other records use the card: it is closed, unless a closed period holds its data.
        const TSelectedRows closed = SelectRows(
            database,
            "select sl_EmpKartBySeason.IdSeason, sl_SeasonList.Name from sl_EmpKartBySeason left outer join "
            "sl_SeasonList on sl_SeasonList.Id = sl_EmpKartBySeason.IdSeason where sl_EmpKartBySeason.IdEmployeeKart = "
            ":IdEmployeeKart and sl_SeasonList.SeasonState = 2",
            {{"IdEmployeeKart", Value(kart)}});
        // One closed period is enough to refuse the whole order, and its name goes into the
        // message. Cards handled in earlier rows are already changed at this point, so the caller
        // has to roll back.
        for (size_t s = 0; s < closed.Rows.size(); ++s)
            if (intOf(closed.Field(s, "IDSEASON")) > 0) {
                ErrorMessage = "Удаление (закрытие) карточки с табельным номером " + trimmedText(rows.Field(i, "TNUM")) +
                               " невозможно: имеются записи в закрытых периодах (" + trimmedText(closed.Field(s, "NAME")) +
                               ")";
                return false;
            }
        if (!hasCard) continue;
        if (transfer && hasPrevious) {
            // The numbers are swapped in three posts. Say the transfer moved 105 to the new card
            // and left 106 on the previous one: the previous card goes to "NO", the closed card
            // takes 106, and the previous card gets 105 back. The closed card keeps 106, which the
            // next CreateEmployeeKartByDoc finds there and hands out again.
            previous.SetText("TNUM", "NO");
            previous->Post();
        }
        card.Open(kart);
        card->edit();
        if (transfer && hasPrevious) card["TNUM"].setAsString(oldNumber);
        card["STATUS"].setAsInteger(-1);
        card->Post();
        logRecord("sl_EmployeeKart", kart, 17, info);
        if (transfer && hasPrevious) {
            previous.SetText("TNUM", newNumber);
            previous->Post();
        }
    }
    return true;
}

// Applying saves the card's values in the row's "...OLD" fields and then copies the row to the
// card; undoing copies the "...OLD" fields back. With 10 on the card and 15 in the row, OLD
// becomes 10 and the card 15, and the undo returns 10. Applying twice without an undo between
// would put 15 in OLD and lose the 10.
bool TSalaryPersonalOrder::updateKarts(bool Apply) {
    if (!Prepared()) return false;
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        const std::vector<std::string> fields = commaItems(orders_.ChangedFieldList);
        const std::string prefix =
            "Приказ № " + trimmedText(header_->fieldByName("NDOC").value()) + " от " +
            dateShown(header_->fieldByName("DATEDOC").value()) + ". ";
        TSalaryFieldCaptions captions(database, "sl_EmployeeKart");
        TcsQuery& rows = Q_Rows();
        if (!rows.IsActive()) rows.open();
        RecordQuery card(database, "sl_EmployeeKart");
        bool changed = false;
        for (rows.first(); !rows.eof(); rows.next()) {
            const int kart = intOf(rows["IDEMPLOYEEKART"].value());
            if (!card.Open(kart)) {
                ErrorMessage = "В картотеке не найдена запись (ID=" + std::to_string(kart) + ")";
                return false;
            }
            // A name counts only where the card and the row both have the column.
            std::vector<std::string> names;
            // The row also needs the "...OLD" column, since without it the change could not be
            // taken back. Other names of the setting are skipped silently.
            for (const std::string& f : fields)
                if (card->findField(f) && rows.findField(f) && rows.findField(f + "OLD")) names.push_back(f);
            if (Apply) {
                rows.edit();
                // The old values must be saved before the card is assigned below, which overwrites
                // them.
                for (const std::string& f : names) rows[f + "OLD"].setValue(card[f].value());
                rows.Post();
                changed = true;
            }
            card->edit();
            std::string log;
            for (const std::string& f : names) SalaryAssignLogged(rows[Apply ? f : f + "OLD"], card[f], log, captions);
            card->Post();
            logRecord("sl_EmployeeKart", kart, Apply ? 18 : 17, SalaryLogNote(prefix, log));
        }
        // The "...OLD" values are posted row by row but sent to the database together here, once
        // every card has been written. An undo changes no rows and skips this.
        if (changed) {
            rows.ApplyUpdates();
            rows.CommitUpdates();
        }
        return true;
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        if (ErrorMessage.empty()) ErrorMessage = "Ошибка";
        return false;
    }
}

bool TSalaryPersonalOrder::UpdateEmployeeKartByDoc() { return updateKarts(true); }

bool TSalaryPersonalOrder::UnUpdateEmployeeKartByDoc() { return updateKarts(false); }

// The suffix picks the set of columns to copy from the order: empty takes FIO, NAME and so on,
// while a suffix X takes FIOX, NAMEX. The suffixed columns are only read here, so they must be
// filled before the first set is applied, or there is nothing to go back to.
bool TSalaryPersonalOrder::UpdateFIOByDoc(std::string_view Suffix) {
    if (!Prepared()) return false;
    try {
        const std::string database = salary_.Shop().DatabaseName();
        const std::string suffix = UpperCaseRus(Suffix);
        const TSelectedRows names = SelectRows(
            database,
            "select sl_POFIO.*, sl_POtherOrder.IdEmployee from sl_POtherOrder left outer join sl_POFIO on sl_POFIO.Id = "
            "sl_POtherOrder.Id where sl_POtherOrder.IdDoc = :IdDoc and sl_POFIO.Id > 0",
            {{"IdDoc", Value(idDocument_)}});
        RecordQuery person(database, "sl_EmployeeList");
        const std::string info = GetDocumentInfo();
        for (size_t i = 0; i < names.Rows.size(); ++i) {
            const int employee = intOf(names.Field(i, "IDEMPLOYEE"));
            if (!person.Open(employee)) {
                ErrorMessage = "В списке сотрудников не найдена запись (ID=" + std::to_string(employee) + ")";
                return false;
            }
            // Logged before the edit, while the person's record still has the name being replaced;
            // the name in brackets is the one it is about to get.
            logRecord("sl_EmployeeList", employee, suffix.empty() ? 18 : 17,
                      info + " " + person.Text("FIO") + " (" + trimmedText(names.Field(i, "FIO" + suffix)) + ") ");
            person->edit();
            // Values go over as they are, null included, so a part left empty in the order clears
            // that part in the person's record.
            for (const char* f : {"FIO", "NAME", "NAME2", "NAME3", "NAME4", "SURNAME", "SURNAME2", "SURNAME3", "SURNAME4",
                                  "PATRONYMIC", "PATRONYMIC2", "PATRONYMIC3", "PATRONYMIC4"})
                person[f].setValue(names.Field(i, std::string(f) + suffix));
            person->Post();
        }
        return true;
    } catch (const std::exception& e) {
        ErrorMessage = e.what();
        if (ErrorMessage.empty()) ErrorMessage = "Ошибка";
        return false;
    }
}

// Ends or reopens the privileges of the people in an order of type 3; for other types there is
// nothing to do and the answer is true. Only people whose previous card has a worker status with
// IsEndPrivilege = 1 are taken.
bool TSalaryPersonalOrder::UpdatePrivilegeDateEndByDoc(bool Apply) {
    ErrorMessage.clear();
    if (!Prepared()) return false;
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows header = SelectRows(database, "select OrderType, DateDoc from " + HeaderTableName() +
                                                          " where Id = :Id",
                                            {{"Id", Value(idDocument_)}});
    if (header.Empty() || intOf(header.Field(0, "ORDERTYPE")) != 3) return true;
    const Value dateDoc = header.Field(0, "DATEDOC");
    const TSelectedRows privileges = SelectRows(
        database,
        "select sl_EmployeePrivilege.Id, sl_EmployeePrivilege.DateEnd from sl_PersonalOrder left outer join "
        "sl_EmployeeKart on sl_EmployeeKart.Id = sl_PersonalOrder.IdEmployeeKartWas left outer join sl_WorkerStatusList "
        "on sl_WorkerStatusList.Id = sl_EmployeeKart.IdWorkerStatus left outer join sl_EmployeePrivilege on "
        "sl_EmployeePrivilege.IdEmployee = sl_PersonalOrder.IdEmployee where sl_PersonalOrder.IdDoc = :IdDoc and "
        "sl_EmployeePrivilege.Id > 0 and sl_WorkerStatusList.IsEndPrivilege = 1 order by sl_PersonalOrder.Id",
        {{"IdDoc", Value(idDocument_)}});
    for (size_t i = 0; i < privileges.Rows.size(); ++i) {
        const Value end = privileges.Field(i, "DATEEND");
        const Value id = privileges.Field(i, "ID");
        // With an order of 15.03.2024, an open privilege ends on that day, and one that already
        // ended on 01.03.2024 keeps its date. The undo opens only those ending on 15.03.2024. The
        // date is the only trace of what the order ended, so it must be the same in both calls.
        if (Apply && emptyDate(end))
            ExecStatement(database, "update sl_EmployeePrivilege set DateEnd = :D where Id = :Id",
                          {{"D", dateDoc}, {"Id", id}});
        else if (!Apply && !emptyDate(end) && !emptyDate(dateDoc) && dateOf(end) == dateOf(dateDoc))
            ExecStatement(database, "update sl_EmployeePrivilege set DateEnd = null where Id = :Id", {{"Id", id}});
    }
    return true;
}

// Runs after the cards are made, since it takes only rows with IdEmployeeKart > 0. Each income
// line of the order remembers the record made from it in IdEmployeeTaxData, so a second save
// updates that record and does not add another.
bool TSalaryPersonalOrder::SaveTaxDataByDoc() {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    const TSelectedRows income = SelectRows(
        database,
        "select td.*, po.IdEmployee, po.IdEmployeeKart, po.ActionDate from sl_PersonalOrder po left outer join "
        "sl_POTaxData td on td.IdPersonalOrder = po.Id where po.IdEmployeeKart > 0 and po.IdDoc = :IdDoc and td.Id > 0 "
        "order by td.Id",
        {{"IdDoc", Value(idDocument_)}});
    // This list builds the parameters and both statements, so a new column is added here alone,
    // but it must have the same name in sl_POTaxData and sl_EmployeeTaxData.
    static const char* const kValues[] = {"TaxType", "TypeRecord1", "TypeRecord2", "IdTaxData", "Summa",   "SummaInTax",
                                          "Summa1",  "Summa2",      "Percent",     "Percent1",  "Percent2"};
    for (size_t i = 0; i < income.Rows.size(); ++i) {
        const int made = intOf(income.Field(i, "IDEMPLOYEETAXDATA"));
        const bool exists =
            made != 0 && SelectOneValue(database, "select count(*) from sl_EmployeeTaxData where Id = :Id",
                                        {{"Id", Value(made)}})
                                 .asInt64() > 0;
        // A remembered id whose record no longer exists is not used again: a new one is taken, and
        // the link is corrected at the end of the pass.
        const int id = exists ? made : shop.idGenerator().NextId("sl_EmployeeTaxData");
        const TDateTime action = dateOf(income.Field(i, "ACTIONDATE"));
        TSqlParamValues params = {{"Id", Value(id)},
                                  {"IdEmployeeKart", income.Field(i, "IDEMPLOYEEKART")},
                                  {"NYear", Value(action.isEmptyDate() ? 0 : action.year())}};
        std::string columns, values, sets;
        for (const char* f : kValues) {
            params.push_back({f, income.Field(i, UpperCaseRus(f))});
            // Each piece begins with a comma because it follows the fixed columns: for Summa the
            // three are ", Summa", ", :Summa" and ", Summa = :Summa".
            columns += std::string(", ") + f;
            values += std::string(", :") + f;
            sets += std::string(", ") + f + " = :" + f;
        }
        if (exists)
            ExecStatement(database,
                          "update sl_EmployeeTaxData set IdEmployeeKart = :IdEmployeeKart, IsLastWork = 1, NYear = "
                          ":NYear, IdSeason = 0, Status = 0" +
                              sets + " where Id = :Id",
                          params);
        else
            ExecStatement(database,
                          "insert into sl_EmployeeTaxData (Id, IdEmployeeKart, IsLastWork, NYear, IdSeason, Status" +
                              columns + ") values (:Id, :IdEmployeeKart, 1, :NYear, 0, 0" + values + ")",
                          params);
        if (made != id)
            ExecStatement(database, "update sl_POTaxData set IdEmployeeTaxData = :X where Id = :Id",
                          {{"X", Value(id)}, {"Id", income.Field(i, "ID")}});
    }
    return true;
}

// Goes by the stored link alone, without asking POInputTaxData, so records made while the setting
// was on are removed after it is turned off as well.
bool TSalaryPersonalOrder::DeleteTaxDataByDoc() {
    const std::string database = salary_.Shop().DatabaseName();
    const TSelectedRows income = SelectRows(
        database,
        "select td.Id, td.IdEmployeeTaxData from sl_PersonalOrder po left outer join sl_POTaxData td on "
        "td.IdPersonalOrder = po.Id where po.IdDoc = :IdDoc and td.IdEmployeeTaxData > 0 order by td.Id",
        {{"IdDoc", Value(idDocument_)}});
    for (size_t i = 0; i < income.Rows.size(); ++i) {
        ExecStatement(database, "delete from sl_EmployeeTaxData where Id = :IdEmployeeTaxData",
                      {{"IdEmployeeTaxData", income.Field(i, "IDEMPLOYEETAXDATA")}});
        // Clearing the link makes the next SaveTaxDataByDoc insert a new record.
        ExecStatement(database, "update sl_POTaxData set IdEmployeeTaxData = 0 where Id = :Id",
                      {{"Id", income.Field(i, "ID")}});
    }
    return true;
}

// Writes nothing itself: it collects the employees of the order and opens the privilege list for
// them.
void TSalaryPersonalOrder::InputPrivilegesByDoc() {
    const std::string database = salary_.Shop().DatabaseName();
    std::vector<int> restricted;
    for (const auto& r : SelectRows(database, "select Id from sl_WorkerStatusList where IsRestrictPrivilege = 1").Rows)
        restricted.push_back(intOf(r[0]));
    std::vector<int> employees;
    for (const auto& r : SelectRows(database,
                                    "select IdEmployee, IdWorkerStatus from sl_PersonalOrder where IdDoc = :IdDoc "
                                    "order by Id",
                                    {{"IdDoc", Value(idDocument_)}})
                             .Rows) {
        const int employee = intOf(r[0]);
        if (employee <= 0) continue;
        // The status is judged row by row, so an employee with one restricted row and one
        // unrestricted row is still listed. The search below keeps each employee once, in the
        // order of the rows.
        if (std::find(restricted.begin(), restricted.end(), intOf(r[1])) != restricted.end()) continue;
        if (std::find(employees.begin(), employees.end(), employee) == employees.end()) employees.push_back(employee);
    }
    if (employees.empty()) {
        ShowInfo("Не найдено сотрудников для ввода льгот");
        return;
    }
    std::string list;
    // Every id is followed by a comma, the last one too: employees 12 and 40 give "12,40,".
    for (int e : employees) list += std::to_string(e) + ",";
    salary_.ShowEmployeePrivileges("", list);
}
