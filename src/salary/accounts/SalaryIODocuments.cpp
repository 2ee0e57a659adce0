// The operations on a whole document of accruals and deductions: closing
// and reopening it with its rows, deleting it and calculating the personal
// accounts it has rows in.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryValues.h"
#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/SalarySeasons.h"

#include "core/data/AppHooks.h"
#include "core/data/LockedState.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <exception>
#include <set>

using namespace salary;

namespace {

// Null and unassigned values become an empty string, so that a missing number or name can go
// straight into a message.
std::string textOf(const qx::db::Value& V) { return V.isNull() || V.isUnassigned() ? std::string() : Trim(V.asString()); }

// Closing (Close) or reopening a document: the header's status must be the
// one it leaves, the period "В работе".
bool changeDocumentStatus(TShopSalary& Salary, const std::function<void()>& BeforeHeader, int IdIODocument,
                          int IdReestr, bool Close, std::string& ErrorText) {
    // The status and the period are checked twice: first by a plain read, which refuses without
    // opening a transaction, then under lock where the rows are written. Rows, hook, header and
    // log entry share one transaction. ErrorText is set on failure and not cleared on success, so
    // callers go by the result.
    TShop& shop = Salary.Shop();
    const std::string database = shop.DatabaseName();
    // The action code of the log, 5 for closing and 6 for reopening, used for the successful and
    // the failed attempt alike.
    const int action = Close ? 5 : 6;
    try {
        // With the left join no row means no document; a document whose period is missing still
        // comes back, with null period fields.
        const TSelectedRows doc = SelectRows(database,
                                             "select d.Status, d.IdSeason, s.Name, s.SeasonState from sl_IODocument d left outer "
                                             "join sl_SeasonList s on s.Id = d.IdSeason where d.Id = :Id",
                                             {{"Id", qx::db::Value(IdIODocument)}});
        if (IdIODocument <= 0 || doc.Empty()) {
            ErrorText = "Документ не найден (IdIODocument=" + std::to_string(IdIODocument) + ")";
            return false;
        }
        // A header is open at 0 and closed at 2. Closing requires 0 and reopening 2, so a repeated
        // command is refused, as is any other status.
        if (intOf(doc.Field(0, "Status")) != (Close ? 0 : 2)) {
            ErrorText = Close ? "Документ не может быть закрыт - несоответствие статуса в заголовке"
                              : "Документ не может быть открыт - несоответствие статуса в заголовке";
            return false;
        }
        // A document of a closed period went into its archive with it.
        if (intOf(doc.Field(0, "SeasonState")) != 1) {
            ErrorText = "Период <" + textOf(doc.Field(0, "Name")) + "> не в статусе <В работе>";
            return false;
        }
        OwnGlobalTransaction tx(shop.Connection());
        try {
            // What was checked is read again, locked, where the rows are
            // written: the period still in work, the document still in the
            // status it leaves (two workstations closing it at once would
            // otherwise keep the closed mark as the rows' status before).
            RequireSeasonOpen(shop.Connection(), intOf(doc.Field(0, "IdSeason")),
                              "Период <%NAME%> не в статусе <В работе>");
            // The same status the first check asked for; the two must be changed together.
            const int leaves = Close ? 0 : 2;
            // The period is checked before the document here and in DeleteIODocument. Keep that
            // order in both, so that two workstations do not wait for each other's locks.
            RequireLockedState(shop.Connection(),
                               {.Table = "sl_IODocument",
                                .KeyColumn = "Id",
                                .Key = qx::db::Value(IdIODocument),
                                .Columns = "Status",
                                .Allows = [leaves](const TSelectedRows& R) {
                                    // The document may have been deleted since the first read, so
                                    // emptiness is tested before the status is taken from the row.
                                    return !R.Empty() && intOf(R.First("Status")) == leaves;
                                },
                                .Refusal = Close ? "Документ не может быть закрыт - несоответствие статуса в заголовке"
                                                 : "Документ не может быть открыт - несоответствие статуса в заголовке",
                                .Busy = "Документ обрабатывается на другой рабочей станции. Повторите попытку позже"});
            // A row with Status 1 is closed as Status 3 with StatusBeforeClose 1, and reopening
            // gives it back 1 and empties StatusBeforeClose. A row with no mark kept returns to 0.
            const TSqlParamValues id{{"Id", qx::db::Value(IdIODocument)}};
            // Each row keeps its mark while closed, so that a corrected row
            // is still corrected when the document is opened again.
            if (Close)
                ExecStatement(database,
                              "update sl_PersonalAccount set StatusBeforeClose = Status, Status = 3 where IdDoc = :Id",
                              id);
            else
                ExecStatement(database,
                              "update sl_PersonalAccount set Status = coalesce(StatusBeforeClose, 0), "
                              "StatusBeforeClose = null where IdDoc = :Id",
                              id);
            // The service's hook, if set, runs when the rows are already changed and the header is
            // not. An exception from it undoes the rows as well.
            if (BeforeHeader) BeforeHeader();
            ExecStatement(database, Close ? "update sl_IODocument set Status = 2 where Id = :Id"
                                          : "update sl_IODocument set Status = 0 where Id = :Id",
                          id);
            // Written before the commit, so the log entry and the change stand or fall together.
            if (shop.User) shop.User->WriteDocAction(IdReestr, IdIODocument, action, "sl_IODocument", "", 0);
            tx.commit();
            return true;
        } catch (const std::exception& e) {
            ErrorText = e.what();
            // The rollback has to precede the log entry below: written inside the transaction, the
            // record of the failure would be undone with the change.
            tx.rollback();
            if (shop.User)
                shop.User->WriteDocAction(IdReestr, IdIODocument, action, "sl_IODocument",
                                          (Close ? "Ошибка при закрытии: " : "Ошибка при открытии: ") + ErrorText,
                                          0);
            return false;
        }
    } catch (const std::exception& e) {
        // Takes failures of the first reads, of opening the transaction and of the handler above;
        // in the last case this text replaces the first error.
        ErrorText = e.what();
        return false;
    }
}

} // namespace

// Refusals and errors alike come back as false with the text in ErrorText.
bool TSalaryPersonalAccounts::CloseIODocument(int IdIODocument, int IdReestr, std::string& ErrorText) {
    return changeDocumentStatus(salary_, BeforeIODocumentHeader, IdIODocument, IdReestr, true, ErrorText);
}

// Works only while the document's period is still in work; once the period has left state 1, the
// document stays closed.
bool TSalaryPersonalAccounts::OpenIODocument(int IdIODocument, int IdReestr, std::string& ErrorText) {
    return changeDocumentStatus(salary_, BeforeIODocumentHeader, IdIODocument, IdReestr, false, ErrorText);
}

// Deletes an open document with its rows and all that hangs on them, in one transaction. The
// period is checked before the transaction and again inside it; on failure ErrMsg holds the
// reason.
bool TSalaryPersonalAccounts::DeleteIODocument(int IdDocument, std::string& ErrMsg, int SectionCode) {
    ErrMsg.clear();
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    try {
        const TSelectedRows doc = SelectRows(database, "select * from sl_IODocument where Id = :Id",
                                             {{"Id", qx::db::Value(IdDocument)}});
        if (IdDocument <= 0 || doc.Empty()) {
            ErrMsg = "Не найден документ (IdDocument=" + std::to_string(IdDocument);
            return false;
        }
        // The period comes from the document itself, so the caller cannot name a wrong one.
        const int season = intOf(doc.Field(0, "IdSeason"));
        const TSelectedRows period = SelectRows(database, "select * from sl_SeasonList where Id = :Id",
                                                {{"Id", qx::db::Value(season)}});
        if (season <= 0 || period.Empty()) {
            ErrMsg = "Не найдено сведений о периоде (IdSeason=" + std::to_string(season);
            return false;
        }
        // Milder than closing, which requires state 1 exactly: here states below 1 pass as well.
        if (intOf(period.Field(0, "SeasonState")) > 1) {
            ErrMsg = "Период <" + textOf(period.Field(0, "Name")) + "> закрыт . Изменение данных запрещено";
            return false;
        }
        const TSqlParamValues id{{"Id", qx::db::Value(IdDocument)}};
        OwnGlobalTransaction tx(shop.Connection());
        RequireSeasonNotClosed(shop.Connection(), season, "Период <%NAME%> закрыт . Изменение данных запрещено");
        // The list the user deleted from may be older than the document's
        // closing on another workstation: a closed document stays. Locked,
        // the header holds off its closing until the deletion is in.
        const TSelectedRows locked = RequireLockedState(
            shop.Connection(), {.Table = "sl_IODocument",
                                .KeyColumn = "Id",
                                .Key = qx::db::Value(IdDocument),
                                .Columns = "Status",
                                .Allows = {},
                                .Refusal = "Документ удален с другой рабочей станции",
                                .Busy = "Документ обрабатывается на другой рабочей станции. Повторите попытку позже"});
        // Allows is empty in the call above, so the status is judged here and a closed document
        // gets a message of its own, apart from the one for a deleted document. The throw leaves
        // before anything is written.
        if (intOf(locked.First("Status")) == 2) throw TStateRefused("Документ закрыт");
        // The accounts lose these rows: they are to be calculated again; the
        // rows' days and splits go with them.
        ExecStatement(database,
                      "update sl_EmpKartBySeason set Status = 0 where Status <> 0 and Id in (select IdEmpKartBySeason "
                      "from sl_PersonalAccount where IdDoc = :Id)",
                      id);
        // Days and splits are found through the rows' ids, so both deletions have to run while the
        // rows still exist.
        ExecStatement(database,
                      "delete from sl_PASheetByDays where IdPersonalAccount in (select Id from sl_PersonalAccount "
                      "where IdDoc = :Id)",
                      id);
        ExecStatement(database,
                      "delete from sl_PABuhSchets where IdPersonalAccount in (select Id from sl_PersonalAccount "
                      "where IdDoc = :Id)",
                      id);
        // The rows go before the header they refer to by IdDoc.
        ExecStatement(database, "delete from sl_PersonalAccount where IdDoc = :Id", id);
        ExecStatement(database, "delete from sl_IODocument where Id = :Id", id);
        // Action 3 is the deletion; SectionCode takes the place that IdReestr has when a document
        // is closed or reopened.
        if (shop.User) shop.User->WriteDocAction(SectionCode, IdDocument, 3, "sl_IODocument", "", 0);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrMsg = e.what();
        return false;
    }
}

// Calculates the accounts the document has rows in by handing their ids as one list to the
// calculation of the period. There is no result: refusals and errors are shown to the user.
void TSalaryPersonalAccounts::CalcByDocument(int IdDocument) {
    // Without a calculation service the command does nothing and shows nothing.
    TSalaryCalculation* calc = SalaryCalculationOf(salary_);
    if (!calc) return;
    // The list belongs to the calculation object and may hold errors of an earlier run; cleared,
    // it shows only this run's at the end.
    calc->Errors.clear();
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Расчет лицевых счетов по документу");
    const TSelectedRows doc =
        SelectRows(database, "select * from sl_IODocument where Id = :Id", {{"Id", qx::db::Value(IdDocument)}});
    if (IdDocument <= 0 || doc.Empty()) {
        // The progress object is released before the message is shown; the other refusals below do
        // the same.
        progress.reset();
        ShowError("Документ (IdDocument=" + std::to_string(IdDocument) + ") не найден");
        return;
    }
    const TDateTime date = dateOf(doc.Field(0, "DateDoc"));
    // The screen may give no progress object, so each use of it is guarded.
    if (progress)
        progress->Line("Расчет лицевых счетов по документу номер " + textOf(doc.Field(0, "NDoc")) + " от " +
                       (noDate(date) ? std::string() : FormatDateTime("dd.mm.yyyy", date)));
    const int season = intOf(doc.Field(0, "IdSeason"));
    const TSelectedRows period =
        SelectRows(database, "select * from sl_SeasonList where Id = :Id", {{"Id", qx::db::Value(season)}});
    if (season <= 0 || period.Empty()) {
        progress.reset();
        ShowError("Период (IdSeason=" + std::to_string(season) + ") не найден");
        return;
    }
    // The same limit as for deletion: states up to 1 may be calculated, higher ones are closed.
    if (intOf(period.Field(0, "SeasonState")) > 1) {
        progress.reset();
        ShowError("Период <" + textOf(period.Field(0, "Name")) + "> (IdSeason=" + std::to_string(season) +
                  ") закрыт. Расчет запрещен");
        return;
    }
    const TSelectedRows rows = SelectRows(database, "select IdEmpKartBySeason from sl_PersonalAccount where IdDoc = :Id",
                                          {{"Id", qx::db::Value(IdDocument)}});
    // An account with several rows of the document is calculated once: the
    // run of an account takes all its rows.
    std::set<int> accounts;
    std::string list;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        // Counts from 1, so the last of four rows shows 4 of 4. Repeated accounts count too, as
        // the step follows rows and not accounts.
        if (progress) progress->Step(int(i + 1), int(rows.Rows.size()), "Обработано %D записей из %D ");
        const int account = intOf(rows.Field(i, "IdEmpKartBySeason"));
        // insert answers true in second only for an id not seen before. Rows with accounts 12, 7,
        // 12, 0 give "12,7,": the repeat and the row without an account are dropped, and the comma
        // at the end stays.
        if (account > 0 && accounts.insert(account).second) list += std::to_string(account) + ",";
    }
    // A document without rows, or with none that names an account, starts no calculation.
    if (!list.empty()) calc->CalculateSeason(list, season);
    // Released by hand, since otherwise the progress would live on until the error list below is
    // closed.
    progress.reset();
    if (!calc->Errors.empty()) ShowInfoMemo(calc->Errors, "Ошибки расчета зарплаты");
}
