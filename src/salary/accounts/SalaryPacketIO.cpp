// Packets of accruals and deductions: one kind given to many employee cards
// or taken from them, into (out of) their standing accruals and their
// accounts of open periods; and the standing accruals of one card with the
// entries they still lack.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryPersonalAccount.h"
#include "salary/accounts/SalaryValues.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "trade/core/Shop.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace salary;

namespace {

// The two names serve both as the TableName key under which packetFormId looks up a form
// definition and as the form name handed to ShowInputForm, so the two uses must stay the same
// text.
constexpr const char* kPacketForm = "POCKETIOINPUT";
constexpr const char* kConstIOForm = "POCKETCONSTIOINPUT";

// The constants of the input form, cleared whatever happens to the run.
constexpr const char* kPacketConstants[] = {"IsConstIO",  "SeasonList", "IsSaved",    "IsPersonAcc", "Form.Caption",
                                            "L1.Caption", "L2.Caption", "L3.Caption", "Items1.Text", "Items2.Text"};

// The input form's definition; 0, after saying so, where the program has none.
int packetFormId(const std::string& Database, const char* TableName) {
    const int form = intOf(SelectOneValue(Database, "select Id from DefineSprInAnyTable where TableName = :T",
                                          {{"T", qx::db::Value(std::string(TableName))}}));
    if (form <= 0) ::ShowWarning("Не найдено определения формы <" + std::string(TableName) + ">");
    return form;
}

// A constant that is empty reads as 0, which the callers take as "not saved" or "do nothing".
int packetConstInt(TShop& Shop, const char* Name) {
    const Variant v = Shop.GetConst(Name);
    return v.isEmpty() ? 0 : int(v.toInt());
}

std::string packetConstText(TShop& Shop, const char* Name) {
    const Variant v = Shop.GetConst(Name);
    return v.isEmpty() ? std::string() : Trim(v.toString());
}

// The condition must not be empty: its text is joined unconditionally, and an empty one would
// leave a dangling "and" in the statement. Callers therefore test their id lists first. Text and
// parameters are added together so that each placeholder keeps its value.
void andPacketCondition(std::string& Sql, TSqlParamValues& Params, const TSqlCondition& Condition) {
    Sql += " and " + Condition.Text;
    Params.insert(Params.end(), Condition.Params.begin(), Condition.Params.end());
}

// A card not dismissed: no dismissal date, or one before 01.01.1901.
void andNotDismissed(std::string& Sql, TSqlParamValues& Params) {
    // Needs the card table joined under the alias ek. The parameter NoDate is added here, so one
    // statement can take this condition once.
    Sql += " and (ek.DateOfDismissal is null or ek.DateOfDismissal < :NoDate)";
    Params.push_back({"NoDate", qx::db::Value(kMinDate)});
}

// The run's end in every case: the protocol into the action log (summary
// first) and the form's constants cleared.
struct PacketRun {
    // Must be created before the form's constants are set and outside the try block of the run.
    // Its destructor then works after the catch has added the failure to Protocol, and it also
    // covers the early returns.
    TShop& Shop;
    const char* Note;
    std::vector<std::string> Protocol;
    std::string Summary;
    ~PacketRun() {
        for (const char* c : kPacketConstants) Shop.ClearConst(c);
        // The log write can fail, and an exception leaving a destructor would end the program, so
        // a failure here is swallowed.
        try {
            Protocol.insert(Protocol.begin(), Summary);
            const TDateTime now = TDateTime::now();
            Shop.WriteBaseAction(0, Note, now, now, &Protocol, 0);
        } catch (const std::exception&) {
            // The protocol is a record of the run, not a part of it.
        }
    }
};

// What the input form chose.
struct PacketChoice {
    // Seasons is a comma list of period ids. The modes are positions in the form's item lists: 0
    // leaves that part of the run out, and higher values choose how it is done.
    std::string Seasons;
    int ConstMode = 0, PAMode = 0;
};

// The input form with its texts; false unless the user saved it.
bool askPacketForm(TShop& Shop, int Form, int IdSeason, const char* Caption, const char* L1, const char* L2,
                   const char* L3, const char* Items1, const char* Items2, PacketChoice& Choice) {
    // The form and this code talk through the shop's named constants: captions, items and defaults
    // go in before the form is shown, and the choices are read back from the same names after it
    // returns.
    Shop.SetConst("Form.Caption", Variant(std::string(Caption)));
    Shop.SetConst("L1.Caption", Variant(std::string(L1)));
    Shop.SetConst("L2.Caption", Variant(std::string(L2)));
    Shop.SetConst("L3.Caption", Variant(std::string(L3)));
    Shop.SetConst("Items1.Text", Variant(std::string(Items1)));
    Shop.SetConst("Items2.Text", Variant(std::string(Items2)));
    Shop.SetConst("IsConstIO", Variant(1));
    Shop.SetConst("IsPersonAcc", Variant(1));
    // The run's own period is the preset choice; without one the list starts empty. The user's
    // list replaces it, so Seasons need not contain IdSeason afterwards.
    Shop.SetConst("SeasonList", Variant(IdSeason >= 1 ? std::to_string(IdSeason) : std::string()));
    // Reset before the form is shown, so that a 1 left by an earlier form is not taken for a save.
    // On a refusal Choice keeps its zeros.
    Shop.SetConst("IsSaved", Variant(0));
    SalaryAccountsScreen().ShowInputForm(kPacketForm, Form);
    if (packetConstInt(Shop, "IsSaved") != 1) return false;
    Choice.Seasons = packetConstText(Shop, "SeasonList");
    Choice.ConstMode = packetConstInt(Shop, "IsConstIO");
    Choice.PAMode = packetConstInt(Shop, "IsPersonAcc");
    return true;
}

// The accounts of the chosen open periods, of the listed cards (of the
// period's cards where the run has a period) when there is a list.
void andPacketAccounts(std::string& Sql, TSqlParamValues& Params, const std::string& Seasons, const std::string& List,
                       bool ByList, int IdSeason) {
    // Seasons must hold at least one id, which both callers check before building the statement.
    // The ids in List change meaning with IdSeason: with a period they are cards of a period
    // (eks.Id), without one they are employee cards.
    andPacketCondition(Sql, Params, SQLWhereFromCommaString(Seasons, "eks.IdSeason", "Season"));
    if (ByList)
        andPacketCondition(Sql, Params,
                           SQLWhereFromCommaString(List, IdSeason >= 1 ? "eks.Id" : "eks.IdEmployeeKart", "Card"));
}

// One account's write (Write says its own failure): counted when it went
// through, else its failure is a line of the protocol and the account is
// cleared, so that the refused entry is not held for the next card; the
// cards before it keep their entries and the later ones follow.
void writePacketAccount(TSalaryPersonalAccount& Pa, PacketRun& Run, int& Count,
                        const std::function<bool(std::string& Failed)>& Write) {
    // Write may fail in three ways: by returning false with its own text, by returning false with
    // the text left in the account, or by throwing. The protocol gets the first text available,
    // and the loop of the caller goes on in each case.
    std::string failed;
    bool ok = false;
    try {
        ok = Write(failed);
    } catch (const std::exception& e) {
        failed = e.what();
    }
    if (ok) {
        ++Count;
        return;
    }
    Run.Protocol.push_back(failed.empty() ? Pa.ErrorMessage() : failed);
    // One account object serves the whole loop, so its state has to be dropped here before the
    // next card is loaded into it.
    Pa.Clear();
}

void progressLine(TSalaryProgress* Progress, const std::string& Text) {
    if (Progress) Progress->Line(Text);
}

// Whether a standing row applies to a period that starts on Start: no
// bound on a side whose date is empty.
bool constValidAtStart(TDateTime Begin, TDateTime End, TDateTime Start) {
    // Both bounds are inclusive and only the start of the period is compared. For a period
    // starting 01.03, a row that begins 10.03 does not apply and first counts from the period
    // starting 01.04; a row that ends 01.03 still applies.
    return (noDate(Begin) || Begin <= Start) && (noDate(End) || End >= Start);
}

} // namespace

bool TSalaryPersonalAccounts::HasPacketIO() const {
    return SalaryAccountsScreen().Has(TSalaryAccountsWindow::PacketIO);
}

bool TSalaryPersonalAccounts::HasConstIOList() const {
    return SalaryAccountsScreen().Has(TSalaryAccountsWindow::ConstIOList);
}

// Asks for the entry, then for the form's choices, then works in two phases: standing rows first,
// accounts second. The order matters, because the account entries store the ids of the standing
// rows made in the first phase. An empty PAIdList means the cards are not limited by a list but by
// the dismissal date.
void TSalaryPersonalAccounts::PocketIOInput(std::string_view PAIdList, int IdSeason) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    const int form = packetFormId(database, kPacketForm);
    if (form <= 0) return;
    // From here on each way out leaves a record in the action log, a cancelled dialog included;
    // its summary line is then empty. A missing form definition returns earlier and leaves none.
    PacketRun run{shop, "Пакетное добавление Н/У в лицевые счетов и постоянные Н/У", {}, {}};
    try {
        TSalaryPacketEntry entry;
        if (!SalaryAccountsScreen().DescribePacketEntry(entry) || entry.IdInOut <= 0) return;
        const TSelectedRows kind = SelectRows(database, "select Type_IO, IdBuhSchet from sl_InOutList where Id = :Id",
                                              {{"Id", qx::db::Value(entry.IdInOut)}});
        // A kind that is not found does not stop the run: its type becomes empty text and its
        // account 0.
        const std::string typeIO = kind.Empty() ? std::string() : Trim(kind.Field(0, "Type_IO").asString());
        const int idBuhSchet = kind.Empty() ? 0 : intOf(kind.Field(0, "IdBuhSchet"));
        PacketChoice choice;
        if (!askPacketForm(shop, form, IdSeason, "Пакетный ввод Н/У в лицевые счета",
                           "Добавлять в список постоянных Н/У", "Добавлять в лицевые счета", "Добавлять в периоды",
                           "Не добавлять;Добавлять, если Н/У нет в списке постоянных Н/У;Добавлять в любом случае",
                           "Не добавлять;Добавлять, если Н/У нет в лицевом счете;Добавлять в любом случае", choice))
            return;
        const std::string list(PAIdList);
        // The condition built here is thrown away; it only tells whether the list holds any ids.
        // The real conditions are built later with the column that fits each statement.
        const bool byList = !SQLWhereFromCommaString(list, "Id").Empty();
        std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Пакетный ввод Н/У в лицевые счета");
        int constCount = 0, paCount = 0;
        // Employee card id to the id of the standing row made for it in this run. It guards
        // against duplicates in the first phase and links the entries in the second.
        std::map<int, int> madeByKart;

        if (choice.ConstMode > 0) {
            progressLine(progress.get(), "Формирование постоянных Н/У");
            std::string sql;
            TSqlParamValues params;
            // With a period, the list holds period cards, which are translated into employee cards
            // through sl_EmpKartBySeason. Without a list the period plays no part here, and the
            // other branch takes the cards not dismissed. Listed cards are not checked for
            // dismissal.
            if (IdSeason >= 1 && byList) {
                sql = "select ek.Id from sl_EmpKartBySeason eks left outer join sl_EmployeeKart ek on ek.Id = "
                      "eks.IdEmployeeKart where ek.Id > 0";
                andPacketCondition(sql, params, SQLWhereFromCommaString(list, "eks.Id", "Card"));
            } else {
                sql = "select ek.Id from sl_EmployeeKart ek where ek.Id > 0";
                if (byList) andPacketCondition(sql, params, SQLWhereFromCommaString(list, "ek.Id", "Card"));
                else andNotDismissed(sql, params);
            }
            // Mode 1 leaves out cards that already have a standing row of this kind, whatever its
            // dates or sum. Mode 2 adds no such condition, so a card can get a second row of the
            // same kind.
            if (choice.ConstMode == 1) {
                sql += " and (select count(*) from sl_ConstInOutList cl where cl.IdEmployeeKart = ek.Id and cl.IdInOut "
                       "= :IdInOut) = 0";
                params.push_back({"IdInOut", qx::db::Value(entry.IdInOut)});
            }
            const TSelectedRows karts = SelectRows(database, sql + " order by ek.Id", params);
            // The standing rows of the run are written together or not at all.
            OwnGlobalTransaction tx(shop.Connection());
            for (size_t i = 0; i < karts.Rows.size(); ++i) {
                if (progress) progress->Step(int(i) + 1, int(karts.Rows.size()), "%D из %D");
                const int kart = intOf(karts.Field(i, "Id"));
                // Two listed period cards can lead to the same employee card, which then comes
                // back twice from the query. The second one is skipped, so a card gets one new row
                // per run.
                if (madeByKart.count(kart)) continue;
                const int id = int(shop.idGenerator().NextId("sl_ConstInOutList"));
                // The standing row gets IdBuhSchet 0 here; the account found for the kind goes
                // into the personal account entries alone, and there only under UseBuhSchet.
                ExecStatement(database,
                              "insert into sl_ConstInOutList (Id, IdEmployeeKart, IdInOut, Type_IO, IdPayOrder, Summa, "
                              "Percent, LimitSumma, IdBuhSchet, IdBuhAnalit, Status) values (:Id, :Kart, :IdInOut, "
                              ":Type_IO, 0, :Summa, :Percent, 0, 0, 0, 0)",
                              {{"Id", qx::db::Value(id)},
                               {"Kart", qx::db::Value(kart)},
                               {"IdInOut", qx::db::Value(entry.IdInOut)},
                               {"Type_IO", qx::db::Value(typeIO)},
                               {"Summa", qx::db::Value(entry.Summa)},
                               {"Percent", qx::db::Value(entry.Percent)}});
                madeByKart[kart] = id;
                ++constCount;
            }
            // Committed before the accounts are touched, so a later refusal in an account does not
            // take the standing rows back.
            tx.commit();
        }

        // Without a chosen period there is nothing to write into, and the check also keeps an
        // empty condition out of andPacketAccounts.
        if (choice.PAMode > 0 && !SQLWhereFromCommaString(choice.Seasons, "Id").Empty()) {
            progressLine(progress.get(), "Добавление Н/У в лицевые счета");
            // SeasonState = 1 limits the run to open periods: a closed period picked in the form
            // yields no rows and no message.
            std::string sql = "select eks.Id, eks.IdEmployeeKart from sl_EmpKartBySeason eks left outer join "
                              "sl_EmployeeKart ek on ek.Id = eks.IdEmployeeKart left outer join sl_SeasonList on "
                              "sl_SeasonList.Id = eks.IdSeason where sl_SeasonList.SeasonState = 1";
            TSqlParamValues params;
            andPacketAccounts(sql, params, choice.Seasons, list, byList, IdSeason);
            if (!byList) andNotDismissed(sql, params);
            // Mode 1 passes over accounts that already hold an entry of this kind. The count is
            // made per period card, so the same employee may be skipped in one period and served
            // in another.
            if (choice.PAMode == 1) {
                sql += " and (select count(*) from sl_PersonalAccount pa where pa.IdEmpKartBySeason = eks.Id and "
                       "pa.IdInOut = :IdInOut) = 0";
                params.push_back({"IdInOut", qx::db::Value(entry.IdInOut)});
            }
            const TSelectedRows cards = SelectRows(database, sql + " order by eks.Id", params);
            TSalaryPersonalAccount pa(salary_);
            for (size_t i = 0; i < cards.Rows.size(); ++i) {
                if (progress) progress->Step(int(i) + 1, int(cards.Rows.size()), "%D из %D");
                const int card = intOf(cards.Field(i, "Id"));
                // Looked up by employee card, since the standing row belongs to the employee card
                // and not to the period. Several period cards of one employee share the same
                // standing row.
                const auto made = madeByKart.find(intOf(cards.Field(i, "IdEmployeeKart")));
                writePacketAccount(pa, run, paCount, [&](std::string& Failed) {
                    // Names the refused field and the card in the protocol. For the other steps
                    // Failed stays empty, and writePacketAccount falls back on the account's own
                    // message.
                    const auto set = [&](const char* Field, const Variant& Value) {
                        if (pa.SetValue(Field, Value)) return true;
                        Failed = "TSalaryPersonalAccount.SetValue: Поле <" + std::string(Field) +
                                 "> не записано (IdEmpKartBySeason=" + std::to_string(card) + ")";
                        return false;
                    };
                    // The chain stops at the first refusal, so SavePA is not reached with a
                    // half-filled entry. The card is set first, then a new entry is opened, then
                    // its values are filled in.
                    bool ok = pa.SetIdEmpKartBySeason(card) && pa.NewPA(0) && set("IdInOut", Variant(entry.IdInOut)) &&
                              set("Summa", Variant(entry.Summa)) && set("Percent", Variant(entry.Percent)) &&
                              set("SheetTime", Variant(entry.SheetTime)) &&
                              set("SheetTypeTime", Variant(entry.SheetTypeTime)) &&
                              set("IdSheetColumn", Variant(entry.IdSheetColumn));
                    if (ok && UseBuhSchet) ok = set("IdBuhSchet", Variant(idBuhSchet));
                    // 0 means the entry has no standing row from this run. If card 5 got standing
                    // row 40 above, its entries carry 40; if mode 1 skipped card 5 because it
                    // already had such a row, they carry 0.
                    return ok && set("IdConstInOut", Variant(made == madeByKart.end() ? 0 : made->second)) &&
                           pa.SavePA();
                });
            }
        }
        // Each phase that was switched on reports its count, even a count of 0. An exception jumps
        // past these lines, so the log record then has an empty summary and the error text below
        // it.
        if (choice.ConstMode > 0)
            run.Summary =
                "Добавлено в список постоянных начислений/удержаний " + std::to_string(constCount) + " записей\r";
        if (choice.PAMode > 0) run.Summary += "Добавлено в лицевые счета " + std::to_string(paCount) + " записей";
    } catch (const std::exception& e) {
        run.Protocol.push_back(e.what());
    }
}

// The counterpart of PocketIOInput with the same form and constants, but for several kinds at once
// and with two-item lists, so that 1 is the one mode that deletes. An empty PAIdList widens the
// run: without a period the standing rows of cards not dismissed are taken, with one those of its
// cards.
void TSalaryPersonalAccounts::PocketIODelete(std::string_view PAIdList, int IdSeason) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    const int form = packetFormId(database, kPacketForm);
    if (form <= 0) return;
    PacketRun run{shop, "Пакетное удаление Н/У из лицевых счетов и постоянных Н/У", {}, {}};
    try {
        std::vector<int> kinds;
        if (!SalaryAccountsScreen().ChooseInOutKinds("Удаление начислений/удержаний из лицевых счетов", kinds) ||
            kinds.empty())
            return;
        // Not empty, because the dialog result was tested above; both phases rely on this when
        // they add the condition on kinds.
        IdList kindList;
        for (int k : kinds) kindList.Add(k);
        PacketChoice choice;
        if (!askPacketForm(shop, form, IdSeason, "Пакетное удаление Н/У из лицевых счетов",
                           "Удалять из списка постоянных Н/У", "Удалять из лицевых счетов", "Удалять из периодов",
                           "Не удалять;Удалять из списка постоянных Н/У", "Не удалять;Удалять из лицевого счета",
                           choice))
            return;
        const std::string list(PAIdList);
        const bool byList = !SQLWhereFromCommaString(list, "Id").Empty();
        std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Удаление Н/У из лицевых счетвов");
        int constCount = 0, paCount = 0;

        if (choice.ConstMode == 1) {
            progressLine(progress.get(), "Удаление постоянных Н/У");
            std::string sql;
            TSqlParamValues params;
            if (IdSeason <= 0) {
                // The period branch below can reach one standing row through several cards of the
                // same employee, so distinct keeps it from being deleted and counted twice.
                sql = "select distinct c.Id from sl_ConstInOutList c left outer join sl_EmployeeKart ek on ek.Id = "
                      "c.IdEmployeeKart where c.Id > 0";
                if (byList) andPacketCondition(sql, params, SQLWhereFromCommaString(list, "c.IdEmployeeKart", "Card"));
                else andNotDismissed(sql, params);
            } else {
                sql = "select distinct c.Id from sl_EmpKartBySeason eks left outer join sl_ConstInOutList c on "
                      "c.IdEmployeeKart = eks.IdEmployeeKart where c.Id > 0";
                if (byList) {
                    andPacketCondition(sql, params, SQLWhereFromCommaString(list, "eks.Id", "Card"));
                } else {
                    sql += " and eks.IdSeason = :IdSeason";
                    params.push_back({"IdSeason", qx::db::Value(IdSeason)});
                }
            }
            andPacketCondition(sql, params, SQLWhereFromCommaString(kindList.Joined(), "c.IdInOut", "Kind"));
            const TSelectedRows rows = SelectRows(database, sql, params);
            // All standing rows go in one transaction: an exception in the loop leaves before the
            // commit. The commit comes before the account phase, whose failures are handled entry
            // by entry.
            OwnGlobalTransaction tx(shop.Connection());
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                if (progress) progress->Step(int(i) + 1, int(rows.Rows.size()), "%D из %D");
                ExecStatement(database, "delete from sl_ConstInOutList where Id = :Id", {{"Id", rows.Rows[i][0]}});
                ++constCount;
            }
            tx.commit();
        }

        if (choice.PAMode == 1 && !SQLWhereFromCommaString(choice.Seasons, "Id").Empty()) {
            progressLine(progress.get(), "Удаление Н/У из лицевых счетов");
            std::string sql = "select pa.Id from sl_EmpKartBySeason eks left outer join sl_PersonalAccount pa on "
                              "pa.IdEmpKartBySeason = eks.Id left outer join sl_SeasonList on sl_SeasonList.Id = "
                              "eks.IdSeason where sl_SeasonList.SeasonState = 1 and pa.Id > 0";
            TSqlParamValues params;
            // Without a list nothing but the chosen open periods and the kinds limits the
            // accounts. Dismissal is not checked here, unlike in PocketIOInput.
            andPacketAccounts(sql, params, choice.Seasons, list, byList, IdSeason);
            andPacketCondition(sql, params, SQLWhereFromCommaString(kindList.Joined(), "pa.IdInOut", "Kind"));
            const TSelectedRows rows = SelectRows(database, sql + " order by pa.Id", params);
            TSalaryPersonalAccount pa(salary_);
            for (size_t i = 0; i < rows.Rows.size(); ++i) {
                if (progress) progress->Step(int(i) + 1, int(rows.Rows.size()), "%D из %D");
                const int id = intOf(rows.Field(i, "Id"));
                writePacketAccount(pa, run, paCount, [&](std::string&) {
                    pa.SetId(id);
                    // The id is compared after loading, so that DeletePA runs just when the
                    // account really stands on the wanted entry. A mismatch counts as a failure
                    // and goes into the protocol.
                    return pa.Id() == id && pa.DeletePA();
                });
            }
        }
        // Closes the progress display before the message below is shown, instead of leaving it to
        // the end of the block.
        progress.reset();
        if (choice.ConstMode > 0)
            run.Summary =
                "Удалено из списка постоянных начислений/удержаний " + std::to_string(constCount) + " записей\r";
        if (choice.PAMode > 0)
            run.Summary += "Удалено из списка лицевых счетов " + std::to_string(paCount) + " записей";
        // The summary is empty when both modes are 0, and then no message appears.
        if (!run.Summary.empty()) ShowInfo(run.Summary);
    } catch (const std::exception& e) {
        run.Protocol.push_back(e.what());
    }
}

// ---------------------------------------------------------------------------
// The standing accruals of one card

void TSalaryPersonalAccounts::ShowConstIOList(int IdEmployeeKart) {
    if (IdEmployeeKart <= 0) return;
    const qx::db::Value fio =
        SelectOneValue(salary_.Shop().DatabaseName(),
                       "select sl_EmployeeList.FIO from sl_EmployeeKart left outer join sl_EmployeeList on "
                       "sl_EmployeeList.Id = sl_EmployeeKart.IdEmployee where sl_EmployeeKart.Id = :Id",
                       {{"Id", qx::db::Value(IdEmployeeKart)}});
    SalaryAccountsScreen().ShowConstIOList(IdEmployeeKart, (fio.isEmpty() ? std::string() : Trim(fio.asString())) +
                                                               ". Список постоянных Н/У.");
    // Comes after the list call, so the check reads the standing rows as they are stored by then.
    AutoAddConstIO(IdEmployeeKart);
}

// Finds standing rows of the card that have no entry yet, asks for a starting date and adds the
// entries to open periods from that date on. The first query decides whether there is anything to
// offer, the second picks the exact pairs of standing row and period. Each entry is saved on its
// own, so a refusal does not undo the earlier ones.
void TSalaryPersonalAccounts::AutoAddConstIO(int IdEmployeeKart) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    TSortedList& cache = salary_.SettingsCache;
    // The setting is read once and then served from the cache, so a change to it takes effect only
    // after the key has left the cache.
    if (cache.IndexOfKey("IsAutoAddConstIO") < 0) {
        TcsCommonSetting& s = *shop.csCommonSetting;
        const int old = s.IdSettingGroup;
        // IdSettingGroup belongs to the settings object shared through the shop. It is switched
        // for this one read and put back on both paths, as later reads would otherwise use the
        // wrong group.
        if (salary_.GetIdSettingGroup() > 0) s.IdSettingGroup = salary_.GetIdSettingGroup();
        bool on = false;
        try {
            on = s.ReadBool("ЛИЦЕВОЙ СЧЕТ", "IsAutoAddConstIO", false,
                            "Авто добавление постоянных Н/У в лицевые счета открытых периодов");
        } catch (...) {
            s.IdSettingGroup = old;
            throw;
        }
        s.IdSettingGroup = old;
        cache.SetString("IsAutoAddConstIO", flagText(on));
    }
    if (cache.GetString("IsAutoAddConstIO") != "1") return;

    const TSqlParamValues kart{{"IdEmployeeKart", qx::db::Value(IdEmployeeKart)}};
    // Gives a row for each pair of standing row and period card, closed periods included.
    // pa.IdConstInOut is null where that period has no entry made from the standing row. The order
    // by period start is needed for minDate below.
    const TSelectedRows all =
        SelectRows(database,
                   "select s.DateBegin as Season_DateBegin, s.SeasonState, cio.Id, cio.DateBegin, cio.DateEnd, "
                   "pa.IdConstInOut from sl_ConstInOutList cio left outer join sl_EmpKartBySeason eks on "
                   "eks.IdEmployeeKart = cio.IdEmployeeKart left outer join sl_SeasonList s on s.Id = eks.IdSeason "
                   "left outer join sl_PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id and pa.IdConstInOut = "
                   "cio.Id where cio.IdEmployeeKart = :IdEmployeeKart and eks.Id > 0 order by s.DateBegin",
                   kart);
    TDateTime minDate;
    std::vector<int> allIds;
    std::set<int> withEntry;
    for (size_t i = 0; i < all.Rows.size(); ++i) {
        const TDateTime start = dateOf(all.Field(i, "Season_DateBegin"));
        if (!constValidAtStart(dateOf(all.Field(i, "DateBegin")), dateOf(all.Field(i, "DateEnd")), start)) continue;
        // Rows come by period start, so the first open one found is the earliest open period in
        // which some standing row applies. It becomes the date proposed in the form.
        if (minDate.isEmptyDate() && intOf(all.Field(i, "SeasonState")) == 1) minDate = start;
        const int id = intOf(all.Field(i, "Id"));
        allIds.push_back(id);
        // An entry in a closed period counts too, but entries of periods where the row does not
        // apply were skipped above. With rows 5 and 7 and an entry of 5 in March, only 7 is
        // offered, even if 5 has none in April.
        if (intOf(all.Field(i, "IdConstInOut")) >= 1) withEntry.insert(id);
    }
    if (minDate.isEmptyDate()) return;
    // A standing row that some period already has an entry of is not offered.
    IdList candidates;
    // A standing row appears in allIds once per period; the set lets its id into the list once.
    std::set<int> taken;
    for (auto it = allIds.rbegin(); it != allIds.rend(); ++it)
        if (!withEntry.count(*it) && taken.insert(*it).second) candidates.Add(*it);
    if (candidates.Joined().empty()) return;

    const int form = packetFormId(database, kConstIOForm);
    if (form <= 0) return;
    // Clears the constants of this form on each way out. It is created before the first SetConst,
    // so a failure between them leaves none behind.
    struct Clear {
        TShop& Shop;
        ~Clear() {
            for (const char* c : {"Form.Caption", "DateBegin", "IsSaved"}) Shop.ClearConst(c);
        }
    } clear{shop};
    shop.SetConst("Form.Caption", Variant(std::string("Добавление отсутствующих постоянных Н/У в лицевые счета")));
    shop.SetConst("DateBegin", Variant(FormatDateTime("dd.mm.yyyy", minDate)));
    shop.SetConst("IsSaved", Variant(0));
    SalaryAccountsScreen().ShowInputForm(kConstIOForm, form);
    if (packetConstInt(shop, "IsSaved") != 1) return;
    const TDateTime fromDate = StrToDateSafe(packetConstText(shop, "DateBegin"));

    // pa.Id is null keeps the pairs that lack an entry. The period's dates get their own names
    // because cio.* already brings the DateBegin and DateEnd of the standing row, and both are
    // read below.
    std::string sql =
        "select cio.*, eks.Id as IdEmpKartBySeason, io.IdSheetColumn as IO_IdSheetColumn, sc.TypeOfSheet, s.DateBegin "
        "as Season_DateBegin, s.DateEnd as Season_DateEnd, s.Id as Season_Id from sl_ConstInOutList cio left outer "
        "join sl_InOutList io on io.Id = cio.IdInOut left outer join sl_SheetColumnList sc on sc.Id = io.IdSheetColumn "
        "left outer join sl_EmpKartBySeason eks on eks.IdEmployeeKart = cio.IdEmployeeKart left outer join "
        "sl_SeasonList s on s.Id = eks.IdSeason left outer join sl_PersonalAccount pa on pa.IdEmpKartBySeason = eks.Id "
        "and pa.IdConstInOut = cio.Id where cio.IdEmployeeKart = :IdEmployeeKart and pa.Id is null and s.DateBegin >= "
        ":DateBegin and s.SeasonState = 1";
    TSqlParamValues params = kart;
    params.push_back({"DateBegin", qx::db::Value(fromDate.datePart())});
    andPacketCondition(sql, params, SQLWhereFromCommaString(candidates.Joined(), "cio.Id", "Const"));
    const TSelectedRows rows = SelectRows(database, sql + " order by s.DateBegin, cio.Id", params);
    TSalaryPersonalAccount pa(salary_);
    int count = 0;
    std::string seasons;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const TDateTime start = dateOf(rows.Field(i, "Season_DateBegin"));
        // The statement compares the period with the chosen date but not with the standing row's
        // own bounds, so those are checked here again.
        if (!constValidAtStart(dateOf(rows.Field(i, "DateBegin")), dateOf(rows.Field(i, "DateEnd")), start)) continue;
        const int column = intOf(rows.Field(i, "IO_IdSheetColumn"));
        const bool dated = column >= 1;
        // A kind without a sheet column gets 0. With one, TypeOfSheet 2 gives 2 and any other
        // value gives 1: column 12 of type 2 yields 2, column 12 of type 0 yields 1.
        const int timeKind = !dated ? 0 : intOf(rows.Field(i, "TypeOfSheet")) == 2 ? 2 : 1;
        const auto money = [&](const char* F) { return Variant(moneyOf(rows.Field(i, F))); };
        bool ok = false;
        std::string failed;
        try {
            ok = pa.SetIdEmpKartBySeason(intOf(rows.Field(i, "IdEmpKartBySeason"))) && pa.NewPA(0) &&
                 pa.SetValue("IdInOut", Variant(intOf(rows.Field(i, "IdInOut")))) &&
                 pa.SetValue("Summa", money("Summa")) && pa.SetValue("Percent", money("Percent")) &&
                 pa.SetValue("SheetTime", Variant(Currency())) && pa.SetValue("SheetTypeTime", Variant(timeKind)) &&
                 pa.SetValue("IdSheetColumn", Variant(column)) &&
                 pa.SetValue("IdBuhSchet", Variant(intOf(rows.Field(i, "IdBuhSchet")))) &&
                 pa.SetValue("IdBuhAnalit", Variant(intOf(rows.Field(i, "IdBuhAnalit")))) &&
                 pa.SetValue("IdConstInOut", Variant(intOf(rows.Field(i, "Id"))));
            // A kind tied to a sheet column gets the bounds of the period, not those of the
            // standing row: a row valid from 01.01 with no end, added to a period of 01.03 to
            // 31.03, gets just these two dates.
            if (ok && dated)
                ok = pa.SetValue("DateBegin", Variant(start)) &&
                     pa.SetValue("DateEnd", Variant(dateOf(rows.Field(i, "Season_DateEnd"))));
            ok = ok && pa.SavePA();
        } catch (const std::exception& e) {
            failed = e.what();
        }
        if (ok) {
            ++count;
            if (!seasons.empty()) seasons += ",";
            // Added per entry and not per period, so a period that received two entries is named
            // twice in the final message.
            seasons += GetNameFromCommaString(std::to_string(intOf(rows.Field(i, "Season_Id"))), database,
                                              "sl_SeasonList", "Id", "Name", ",") +
                       "\r";
            continue;
        }
        // Failures are shown at once, as this method keeps no protocol. The account is then
        // cleared for the same reason as in writePacketAccount, and the loop goes on with the next
        // pair.
        if (!failed.empty()) ShowError(failed);
        else if (!pa.ErrorMessage().empty()) ShowError(pa.ErrorMessage());
        pa.Clear();
    }
    ShowInfo("Добавлено " + std::to_string(count) + " записей в периоды " + seasons);
}
