/*
 * Turns the personal-account rows of one salary period into bookkeeping entries, replacing those
 * of the former generation. GenOper drives the run under an exclusive claim: script before,
 * removal of old entries, a built-in entry or a script per row, checks, inserts, script after,
 * commit. Row scripts work on the same object: they read the row fields, fill the BUH_ fields and
 * call AddProvodka, which merges equal entries in a buffer. SetSeason must choose the period
 * first, since the queries, default dates and state check depend on it. The last part publishes
 * the object to scripts.
 */
#include "salary/payroll/SalaryGenOper.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/Firebird.h"
#include "core/data/qxSqlConnection.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char* kSection = "СЧЕТА И ПРОВОДКИ";
// The filter takes the rows of LISTSCRIPTS that have no Name, which here stand for sections;
// scriptSpec below takes the named rows under one such section.
constexpr const char* kScriptSectionSpec = "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;"
                                           "DefaultOrder=Name;FilterText=Name = '' or Name is null ";
constexpr const char* kCorrSchetSpec =
    "TableName=BuhPlanSchet;FieldId=Id;FieldCode=Schet;FieldName=Name;DefaultOrder=Schet;FilterText=IsOpen=1";
constexpr const char* kDeletePrefix = "Ошибка при удалении проводок, сформированных при предыдущей генерации. ";

using qx::db::intOf;

// This reader and the three below turn a null or unassigned column into the type's empty value.
// The left joins of this file do produce nulls, and the callers then test for 0 or an empty text
// instead of null.
int rowInt(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() || v.isUnassigned() ? 0 : intOf(v);
}
Currency rowMoney(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() || v.isUnassigned() ? Currency() : v.toMoney();
}
// The text is trimmed, so padding in a column cannot make two equal account codes or remarks look
// different when they serve as map keys.
std::string rowText(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() || v.isUnassigned() ? std::string() : Trim(v.asString());
}
TDateTime rowDate(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() || v.isUnassigned() ? TDateTime() : v.asDateTime();
}

// An empty date becomes an empty text, so in an entry's key and in messages it is not shown as
// some real day.
std::string day(TDateTime Date) { return Date.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", Date); }

// Builds the lookup for the scripts of one section. The section id is baked into the text, so the
// spec must be built after IdScriptSection is known.
std::string scriptSpec(int Section) {
    return "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Description;FieldCode=Name;DefaultOrder=Name;"
           "FilterText=Name <> '' and IdParent=" +
           std::to_string(Section);
}

} // namespace

// Without a settings object the constructor returns early and the members keep their initial
// values. Otherwise the script section is read first, because readSettings builds its script
// lookups from it. CanGOByClosedSeason and the section are read only here, not again at a
// generation.
TSalaryGenOper::TSalaryGenOper(TShopSalary& Salary) : salary_(Salary) {
    TcsCommonSetting* settings = Salary.Shop().csCommonSetting;
    if (!settings) return;
    TcsCommonSetting& s = *settings;
    IdScriptSection = s.ReadTableValue(kSection, "goIdScriptSection", kScriptSectionSpec, 0,
                                       "Раздел \"Алгоритмы формирования проводок\" в справочнике скриптов");
    CanGOByClosedSeason =
        s.ReadBool(kSection, "CanGOByClosedSeason", false, "Генерировать проводки по закрытым периодам");
    // The rest is read again at a generation while it is 0; read here, the
    // settings editor offers them from the start.
    readSettings();
    // Publishes two of the settings as text in the salary object's cache, the switch as "1" or
    // "0". This comes after readSettings, which is what fills IdCorrBuhSchet.
    Salary.SettingsCache.SetString("CanGOByClosedSeason", CanGOByClosedSeason ? "1" : "0");
    Salary.SettingsCache.SetString("IdCorrBuhSchet", std::to_string(IdCorrBuhSchet));
}

TSalaryGenOper::~TSalaryGenOper() = default;

// Reads the settings still at 0 for the salary's own setting group. A value that is once non-zero
// is kept for the life of the object, so a later change in the settings is not picked up by it.
void TSalaryGenOper::readSettings() {
    TcsCommonSetting* settings = salary_.Shop().csCommonSetting;
    if (!settings) return;
    TcsCommonSetting& s = *settings;
    // The group already set on the salary object wins; only when it is not positive is it looked
    // up.
    const int group = salary_.IdSettingGroup > 0 ? salary_.IdSettingGroup : salary_.GetIdSettingGroup();
    const int before = s.IdSettingGroup;
    s.IdSettingGroup = group;
    // The settings object is shared with the shop, so its group is switched just for these reads.
    // The destructor puts the former group back even when one of the reads throws.
    struct Restore {
        TcsCommonSetting& S;
        int Before;
        ~Restore() { S.IdSettingGroup = Before; }
    } restore{s, before};
    // WriteZeroRecord is tied to the account: it is read again only while IdCorrBuhSchet is 0, and
    // once the account is known both stay as they are.
    if (IdCorrBuhSchet == 0) {
        IdCorrBuhSchet = s.ReadTableValue(kSection, "IdCorrBuhSchet", kCorrSchetSpec, 0,
                                          "Основной корреспондирующий счет в проводках");
        WriteZeroRecord = s.ReadBool(kSection, "WriteZeroRecord", false, "Записывать проводки с нулевой суммой");
    }
    const std::string spec = scriptSpec(IdScriptSection);
    if (IdScriptBefore == 0)
        IdScriptBefore = s.ReadTableValue(kSection, "goIdScriptBefore", spec, 0, "Скрипт перед генерацией проводок");
    if (IdScriptAfter == 0)
        IdScriptAfter = s.ReadTableValue(kSection, "goIdScriptAfter", spec, 0, "Скрипт после генерации проводок");
    if (IdScriptDocument == 0)
        IdScriptDocument =
            s.ReadTableValue(kSection, "goIdScriptDocument", spec, 0, "Скрипт для формирования документов");
}

// Loads the dates, state and name of a period when the id changes; the same id again costs no
// query and leaves the loaded state as it was. That state may therefore be old, which is why
// GenOper checks the row again under its claim.
void TSalaryGenOper::SetSeason(int Id) {
    if (Id != IdSeason) {
        const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(),
                                           "select * from sl_SeasonList where Id = :IdSeason",
                                           {{"IdSeason", qx::db::Value(Id)}});
        if (!r.Rows.empty()) {
            DateBegin = rowDate(r, 0, "DateBegin");
            DateEnd = rowDate(r, 0, "DateEnd");
            SeasonState = rowInt(r, 0, "SeasonState");
            SeasonName = rowText(r, 0, "Name");
        } else {
            // An unknown id leaves no trace of the former period: dates, state and name are
            // emptied, though the id itself is still taken over below.
            DateBegin = DateEnd = TDateTime();
            SeasonState = 0;
            SeasonName.clear();
        }
    }
    // Assigned last, so if the select throws, the old id remains and the next call with the new id
    // tries again.
    IdSeason = Id;
}

// Replaces the two characters one for one, so the length stays the same: "a=1;b" becomes "a-1,b".
// A semicolon also separates the parts of an entry's key in AddProvodka. Cleaning a text twice
// changes nothing more.
std::string TSalaryGenOper::CleanRemark(std::string Text) {
    for (char& c : Text) {
        if (c == '=') c = '-';
        else if (c == ';') c = ',';
    }
    return Text;
}

// Rebuilds the account maps from the chart of accounts, so a generation works on its current
// state. The analytic id cache is dropped as well, because its keys contain the analytic type
// taken from these accounts. If two accounts share a code, the one read last answers for it.
void TSalaryGenOper::loadAccounts() {
    accountCodes_.clear();
    accountIds_.clear();
    accountAnalitic_.clear();
    accountOpen_.clear();
    analiticIds_.clear();
    const TSelectedRows r = SelectRows(salary_.Shop().DatabaseName(), "select * from BuhPlanSchet");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = rowInt(r, i, "Id");
        const std::string code = rowText(r, i, "Schet");
        accountIds_[code] = id;
        accountCodes_[id] = code;
        // Membership is the answer in these two maps: an id is in accountOpen_ only when the
        // account is open, and in accountAnalitic_ only when it has a positive analytic type.
        // checkPostings relies on this by using count instead of looking at the value.
        if (rowInt(r, i, "IsOpen") == 1) accountOpen_[id] = true;
        if (const int a = rowInt(r, i, "Analitic"); a > 0) accountAnalitic_[id] = a;
    }
}

std::string TSalaryGenOper::accountCode(int Id) const {
    const auto it = accountCodes_.find(Id);
    return it == accountCodes_.end() ? std::string() : it->second;
}

// Empties what one run collects, both before it and at its end. The locked dates go together with
// the date cache of TBuhOper, so that the checks of the next run do not use dates remembered from
// this one.
void TSalaryGenOper::clearBuffer() {
    salary_.Shop().Service<TBuhOper>().ClearDateActualCache();
    ClearProvodka();
    entries_.clear();
    entryIndex_.clear();
    rowUndo_.clear();
    lockedBookDates_.Clear();
}

// Goes through lockedBookDates_, which serves both the removal of old entries and the check of new
// ones within a run.
TDateTime TSalaryGenOper::lockedBookDate(int IdBook) {
    return lockedBookDates_.Of(salary_.Shop().Service<TBuhOper>(), IdBook);
}

// Resets the entry being filled to its defaults: both dates at the end of the period, and the book
// of the current employee's division. Emp_IdDivision must therefore be set before the call, or the
// book belongs to the previous row.
void TSalaryGenOper::ClearProvodka() {
    Buh_IdMain = 0;
    BUH_DateDoc = BUH_DateOper = DateEnd;
    BUH_IdDtSchet = BUH_IdKtSchet = BUH_IdDtCode = BUH_IdKtCode = 0;
    BUH_DtSchet.clear();
    BUH_KtSchet.clear();
    BUH_DtCode.clear();
    BUH_KtCode.clear();
    BUH_Prim.clear();
    BUH_Summa = Currency();
    BUH_IdBook = bookByDivision();
}

// Goes from the division to its firm and from the firm to its IdBuhBook; a gap at either step
// gives 0. The answer, 0 included, is stored by division, because ClearProvodka asks for it at
// each row and after each buffered entry. clearBuffer does not empty this map.
int TSalaryGenOper::bookByDivision() {
    const auto it = booksByDivision_.find(Emp_IdDivision);
    if (it != booksByDivision_.end()) return it->second;
    const std::string db = salary_.Shop().DatabaseName();
    const qx::db::Value firm = SelectOneValue(db, "select IdFirm from sl_DivisionList where Id = :Id",
                                              {{"Id", qx::db::Value(Emp_IdDivision)}});
    int book = 0;
    if (!firm.isNull() && !firm.isUnassigned()) {
        const qx::db::Value b = SelectOneValue(db, "select IdBuhBook from CommonSpr where Id = :Id",
                                               {{"Id", qx::db::Value(intOf(firm))}});
        book = b.isNull() || b.isUnassigned() ? 0 : intOf(b);
    }
    booksByDivision_[Emp_IdDivision] = book;
    return book;
}

// Fills in the ids of the sides that were given by code. An id that is already set wins over the
// code, and a code that is not found leaves the id at 0.
void TSalaryGenOper::resolveCodes() {
    auto schet = [this](int& Id, const std::string& Code) {
        if (Id != 0 || Code.empty()) return;
        const auto it = accountIds_.find(Trim(Code));
        Id = it == accountIds_.end() ? 0 : it->second;
    };
    schet(BUH_IdDtSchet, BUH_DtSchet);
    schet(BUH_IdKtSchet, BUH_KtSchet);
    // Looks for the code within the analytic type of the account, so the same code may stand for
    // different records under different accounts. The result is cached by type and code, and a
    // failed search is cached too, so a wrong code used on many rows is queried once.
    auto analitic = [this](int& Id, const std::string& Code, int Schet) {
        if (Id != 0 || Code.empty()) return;
        const auto ref = accountAnalitic_.find(Schet);
        const int type = ref == accountAnalitic_.end() ? 0 : ref->second;
        const std::pair<int, std::string> key{type, Trim(Code)};
        if (const auto found = analiticIds_.find(key); found != analiticIds_.end()) {
            Id = found->second;
            return;
        }
        const qx::db::Value v = SelectOneValue(salary_.Shop().DatabaseName(),
                                               "select Id from CommonSpr where Id_Type = :T and Code = :C",
                                               {{"T", qx::db::Value(type)}, {"C", qx::db::Value(key.second)}});
        Id = v.isNull() || v.isUnassigned() ? 0 : intOf(v);
        analiticIds_[key] = Id;
    };
    // Has to follow the two account lookups above: the analytic type is found through the account
    // id, which may only just have been derived from its code.
    analitic(BUH_IdDtCode, BUH_DtCode, BUH_IdDtSchet);
    analitic(BUH_IdKtCode, BUH_KtCode, BUH_IdKtSchet);
}

void TSalaryGenOper::AddProvodka() {
    resolveCodes();
    // The unrounded sum is tested here, before the rounding to two digits further down.
    if (BUH_Summa.isZero() && !WriteZeroRecord) return;
    TEntry e;
    e.DtSchet = BUH_IdDtSchet;
    e.DtAnalitic = BUH_IdDtCode;
    e.KtSchet = BUH_IdKtSchet;
    e.KtAnalitic = BUH_IdKtCode;
    e.IdBook = BUH_IdBook;
    e.IdMain = Buh_IdMain;
    e.DateDoc = BUH_DateDoc;
    e.DateOper = BUH_DateOper;
    e.Remark = CleanRemark(BUH_Prim);
    // The ids are joined as numbers with separators, so accounts 1 and 23 cannot be mistaken for
    // 12 and 3: "1;23" differs from "12;3". The remark comes last.
    e.Key = std::to_string(e.DtSchet) + ";" + std::to_string(e.DtAnalitic) + ";" + std::to_string(e.KtSchet) + ";" +
            std::to_string(e.KtAnalitic) + ";" + std::to_string(e.IdBook) + ";" + std::to_string(e.IdMain) + ";" +
            day(e.DateDoc) + ";" + day(e.DateOper) + ";" + e.Remark;
    // The buffer keeps a sum to the kopeck.
    if (const auto it = entryIndex_.find(e.Key); it != entryIndex_.end()) {
        TEntry& old = entries_[it->second];
        // While rows are processed, the sum is noted before it changes, so that a failing script
        // can be taken back. Entries added by the script before the generation are not recorded.
        if (inGeneration_) rowUndo_.push_back({it->second, false, old.Summa});
        // Rounding happens at each addition, not once at the end. With 0.004 twice the buffer goes
        // from 0.00 to 0.00, whereas the sum 0.008 rounded once would be 0.01.
        old.Summa = (old.Summa + BUH_Summa).rounded(2, RoundingRule::HalfAwayFromZero);
    } else {
        e.Summa = BUH_Summa.rounded(2, RoundingRule::HalfAwayFromZero);
        // The index is the size before the push, which is the position the new entry will get. The
        // undo record below needs the same number, so both lines must stay ahead of push_back.
        entryIndex_[e.Key] = entries_.size();
        if (inGeneration_) rowUndo_.push_back({entries_.size(), true, Currency()});
        entries_.push_back(std::move(e));
    }
    // Starts the next entry from the defaults, so a script that makes several entries for a row
    // must set its fields again for each one.
    ClearProvodka();
}

// Removes the entries that the former generation of this period recorded in sl_IdBuhOperList.
// Returns false, with the reason in Errors, when a date forbids it; GenOper then stops without
// committing.
bool TSalaryGenOper::deleteOldPostings() {
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    if (progress_) progress_->Line("Удаление \"старых\" проводок");
    // The condition on BuhOper.Id drops list rows whose entry no longer exists. They need no date
    // check, and the delete by period at the end clears them as well.
    const TSelectedRows old = SelectRows(db,
                                         "select BuhOper.* from sl_IdBuhOperList left outer join BuhOper on BuhOper.Id "
                                         "= sl_IdBuhOperList.IdBuhOper where sl_IdBuhOperList.IdSeason = :IdSeason and "
                                         "BuhOper.Id > 0",
                                         {{"IdSeason", qx::db::Value(IdSeason)}});
    TBuhOper& dates = shop.Service<TBuhOper>();
    const size_t count = old.Rows.size();
    // Every entry is checked before any goes: the first that may not be
    // deleted keeps them all.
    for (size_t i = 0; i < count; ++i) {
        if (progress_) progress_->Step(int(i) + 1, int(count), "Обработано %D записей из %D ");
        const int book = rowInt(old, i, "IdBook");
        const TDateTime date = rowDate(old, i, "DateOper");
        const TDateTime bookDate = lockedBookDate(book);
        // Only an earlier date is refused. With a book date of 01.02.2024 an entry of 31.01.2024
        // blocks the removal, while one of 01.02.2024 does not.
        if (date < bookDate) {
            Errors.push_back(std::string(kDeletePrefix) + "Дата проводки " + day(date) +
                             " не соответствует дате актуальности бухгалтерской книги " + day(bookDate) +
                             " (IdBook=" + std::to_string(book) + ")");
            return false;
        }
        // The same test runs for the debit and the credit account, differing just in the column
        // and the wording. A side without an account has no date to compare and is skipped.
        for (const auto& [field, side] :
             {std::pair{"DtSchet", " не соответствует дате актуальности счета по дебету "},
              std::pair{"KtSchet", " не соответствует дате актуальности счета по кредиту "}}) {
            const int schet = rowInt(old, i, field);
            if (schet <= 0) continue;
            const TDateTime schetDate = dates.GetSchetDateActual(book, schet);
            if (date < schetDate) {
                Errors.push_back(std::string(kDeletePrefix) + "Дата проводки " + day(date) +
                                 side + day(schetDate) +
                                 " (Счет " + accountCode(schet) + ")");
                return false;
            }
        }
    }
    TqxSqlConnection& conn = shop.Connection();
    // One prepared statement is run for each entry in the connection's current global transaction,
    // the same one writePostings inserts through. Removal and new entries thus belong to one unit
    // of work.
    qx::db::Statement remove(conn.Attachment(), "delete from BuhOper where Id = :Id");
    qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
    for (size_t i = 0; i < count; ++i) {
        remove.set("Id", qx::db::Value(rowInt(old, i, "Id")));
        remove.execute(tx);
    }
    ExecStatement(db, "delete from sl_IdBuhOperList where IdSeason = :IdSeason", {{"IdSeason", qx::db::Value(IdSeason)}});
    return true;
}

// Sorts the buffered entries into two groups. A missing book or document, or a date before that of
// the book or an account, removes the entry; a closed account or a missing analytic is only
// reported and the entry is still written. Neither stops the generation, so Errors can be filled
// after a successful commit.
void TSalaryGenOper::checkPostings() {
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    std::set<int> books;
    const TSelectedRows b = SelectRows(db, "select Id from BuhBooks where Status >= 0");
    for (size_t i = 0; i < b.Rows.size(); ++i) books.insert(rowInt(b, i, "Id"));
    // Remembers for each document id whether it exists, since many entries may refer to the same
    // document.
    std::map<int, bool> documents;
    TBuhOper& dates = shop.Service<TBuhOper>();
    std::vector<bool> leftOut(entries_.size(), false);
    // Counts down without letting the unsigned index pass below zero: three entries give 2, 1, 0,
    // and an empty buffer gives no pass. The messages therefore come in reverse order of the
    // entries.
    for (size_t n = entries_.size(); n-- > 0;) {
        const TEntry& e = entries_[n];
        const std::string suffix = " (Проводка " + e.Remark + " на сумму " + e.Summa.toFixed(2) + ")";
        bool out = false;
        // Without its book or its document an entry cannot stand: it is left
        // out like one of a closed date.
        if (!books.count(e.IdBook)) {
            Errors.push_back("Не найдена бухгалтерская книга " + std::to_string(e.IdBook) + suffix);
            out = true;
        }
        // A document is optional: an entry whose IdMain is 0 skips this check.
        if (e.IdMain > 0) {
            auto found = documents.find(e.IdMain);
            if (found == documents.end())
                found = documents
                            .emplace(e.IdMain, !SelectRows(db, "select Id from Main where Id = :Id",
                                                           {{"Id", qx::db::Value(e.IdMain)}})
                                                    .Rows.empty())
                            .first;
            if (!found->second) {
                Errors.push_back("Не найден документ (IdMain=" + std::to_string(e.IdMain) + suffix);
                out = true;
            }
        }
        const TDateTime bookDate = lockedBookDate(e.IdBook);
        if (e.DateOper < bookDate) {
            Errors.push_back("Дата проводки " + day(e.DateOper) + " не соответствует дате актуальности бухгалтерской книги " +
                             day(bookDate) + " (IdBook=" + std::to_string(e.IdBook) + ")" + suffix +
                             " Проводка не будет добавлена !!!");
            out = true;
        }
        for (const auto& [schet, side] : {std::pair{e.DtSchet, " не соответствует дате актуальности счета по дебету "},
                                          std::pair{e.KtSchet, " не соответствует дате актуальности счета по кредиту "}}) {
            if (schet <= 0) continue;
            const TDateTime schetDate = dates.GetSchetDateActual(e.IdBook, schet);
            if (e.DateOper < schetDate) {
                Errors.push_back("Дата проводки " + day(e.DateOper) + side + day(schetDate) + " (Счет " + accountCode(schet) + ")" + suffix +
                                 " Проводка не будет добавлена !!!");
                out = true;
            }
        }
        // An entry that is left out skips the milder checks below. It is just marked here, so that
        // the positions stay valid while the loop runs.
        if (out) {
            leftOut[n] = true;
            continue;
        }
        if (e.DtSchet > 0 && !accountOpen_.count(e.DtSchet))
            Errors.push_back("Дебетовый счет " + accountCode(e.DtSchet) + " закрыт" + suffix);
        if (accountAnalitic_.count(e.DtSchet) && e.DtAnalitic == 0)
            Errors.push_back("Не указана аналитика у дебетового счета " + accountCode(e.DtSchet) + suffix);
        if (e.KtSchet > 0 && !accountOpen_.count(e.KtSchet))
            Errors.push_back("Кредитовый счет " + accountCode(e.KtSchet) + " закрыт" + suffix);
        if (accountAnalitic_.count(e.KtSchet) && e.KtAnalitic == 0)
            Errors.push_back("Не указана аналитика у кредитового счета " + accountCode(e.KtSchet) + suffix);
    }
    // The remaining entries are moved over in their original order. Their positions have shifted,
    // so the key index would point to wrong entries and is emptied.
    std::vector<TEntry> kept;
    kept.reserve(entries_.size());
    for (size_t n = 0; n < entries_.size(); ++n)
        if (!leftOut[n]) kept.push_back(std::move(entries_[n]));
    entries_ = std::move(kept);
    entryIndex_.clear();
}

// Inserts the buffered entries and links each one to the period. The links are what
// deleteOldPostings follows at the next generation; an entry without one would stay behind and be
// doubled. Returns the number of entries written.
int TSalaryGenOper::writePostings() {
    TShop& shop = salary_.Shop();
    if (progress_) progress_->Line("Запись проводок");
    // An optional callback, run when the entries have passed the checks and before the first
    // insert.
    if (BeforeWrite) BeforeWrite();
    // Prepared once, run in the generation's transaction; the ids come from
    // the tables' generators as the statements run.
    TqxSqlConnection& conn = shop.Connection();
    qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
    qx::db::Statement entry(conn.Attachment(),
                            "insert into BuhOper (Id, NDoc, IsManual, DateDoc, DateOper, DtSchet, DtAnalitic, KtSchet, "
                            "KtAnalitic, Summa, SummaV, CursV, IdValuta, Name, IdBook, IdMain) values (GEN_ID(BuhOper, "
                            "1), :NDoc, 1, :DateDoc, :DateOper, :DtSchet, :DtAnalitic, :KtSchet, :KtAnalitic, :Summa, 0, "
                            "0, 0, :Name, :IdBook, :IdMain) returning Id");
    qx::db::Statement link(conn.Attachment(), "insert into sl_IdBuhOperList (Id, IdSeason, IdBuhOper, Status) values "
                                              "(GEN_ID(sl_IdBuhOperList, 1), :IdSeason, :IdBuhOper, 0)");
    // The period and the document number are the same for the whole run, so they are set once and
    // only the other parameters change in the loop.
    link.set("IdSeason", qx::db::Value(IdSeason));
    entry.set("NDoc", qx::db::Value(std::string("ЗАРПЛАТА")));
    const size_t count = entries_.size();
    // An empty date is stored as null.
    auto date = [](TDateTime D) { return D.isEmptyDate() ? qx::db::Value() : qx::db::Value(D); };
    for (size_t i = 0; i < count; ++i) {
        // Progress is shown at every hundredth entry and at the last one, so 250 entries report 1,
        // 101, 201 and 250.
        if (progress_ && (i % 100 == 0 || i + 1 == count))
            progress_->Step(int(i) + 1, int(count), "Обработано %D записей из %D ");
        const TEntry& e = entries_[i];
        entry.set("DateDoc", date(e.DateDoc));
        entry.set("DateOper", date(e.DateOper));
        entry.set("DtSchet", qx::db::Value(e.DtSchet));
        entry.set("DtAnalitic", qx::db::Value(e.DtAnalitic));
        entry.set("KtSchet", qx::db::Value(e.KtSchet));
        entry.set("KtAnalitic", qx::db::Value(e.KtAnalitic));
        entry.set("Summa", qx::db::Value(e.Summa));
        entry.set("Name", qx::db::Value(e.Remark));
        entry.set("IdBook", qx::db::Value(e.IdBook));
        entry.set("IdMain", qx::db::Value(e.IdMain));
        entry.execute(tx);
        // The insert returns the id the generator has just given, and the link takes it from
        // there. The order of the two statements therefore cannot be changed.
        link.set("IdBuhOper", entry.outputRow().at(0));
        link.execute(tx);
    }
    return int(count);
}

// Runs a whole generation and returns true only when it was committed. With OnlyWorkingSeason a
// period in another state is refused; otherwise the user is asked. Failures derived from
// std::exception are collected in Errors and shown at the end instead of being passed on, so
// callers must look at the result.
bool TSalaryGenOper::GenOper(bool OnlyWorkingSeason) {
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    reported_ = true;
    Errors.clear();
    BUH_SchetList.clear();
    ErrorMessage.clear();
    bool started = false, committed = false;
    int written = 0;
    // Resets the working state on each way out, including an exception. Being declared before the
    // try block, it runs after the action log and the messages at the end.
    struct EndGeneration {
        TSalaryGenOper& G;
        ~EndGeneration() {
            G.inGeneration_ = false;
            G.progress_.reset();
            G.BUH_SchetList.clear();
            G.clearBuffer();
        }
    } end{*this};
    try {
        // The buffer is emptied before the scripts run, and accounts and settings are loaded first
        // too, because a script may call AddProvodka, which needs them to resolve codes and to
        // decide on zero sums.
        clearBuffer();
        loadAccounts();
        readSettings();
        bool go = true;
        if (SeasonState != ssWorking) {
            if (OnlyWorkingSeason) {
                ShowError("Генерация проводок только по периоду в статусе <В работе>");
                go = false;
            } else {
                go = ShowQuest("Генерация проводок по закрытому периоду\rможет необратимо изменить данные.\r"
                               "Продолжить генерацию проводок?") == 1;
            }
        }
        if (go) {
            progress_ = SalaryScreen().StartProgress("Генерация проводок за период " + day(DateBegin) + " - " +
                                                     day(DateEnd));
            if (progress_) progress_->Line("Генерация проводок");
            // The claim is keyed by the period, so two workstations can generate different periods
            // at the same time but not the same one. It lives until the end of this block, and
            // leaving without Commit is treated below as rolled back.
            TExclusiveProcess claim(shop, TSalarySeasons::ProcessIdOf(IdSeason));
            if (!claim.Claimed()) {
                Errors.push_back("Период обрабатывается на рабочей станции " + claim.HolderComputer() + " с " +
                                 FormatDateTime("dd.mm.yyyy hh:nn:ss", claim.HolderDateBegin()));
            } else {
                // The state the generation was let go on is read again under
                // the claim: a period closed or taken back meanwhile on
                // another workstation is not posted unasked.
                const bool working = SeasonState == ssWorking;
                TLockedState state = SeasonStateRow(IdSeason);
                // A missing row is refused. If the period was in work at the start, it must still
                // be; if the user agreed to post a period in another state, a change of that state
                // does not matter.
                state.Allows = [&](const TSelectedRows& R) {
                    return !R.Empty() && (intOf(R.First("SeasonState")) == ssWorking ||
                                          (!OnlyWorkingSeason && !working));
                };
                state.Refusal = OnlyWorkingSeason
                                    ? "Генерация проводок только по периоду в статусе <В работе>"
                                    : "Статус периода изменен на другой рабочей станции. Повторите генерацию проводок";
                RequireLockedState(shop.Connection(), state);
                // Set only after the state check has passed, so a run refused there is not titled
                // as a rolled-back generation in the action log.
                started = true;
                // A script before or after that fails, or leaves an error,
                // stops the generation.
                auto runScript = [&](int Id, const std::string& Failure) {
                    if (Id <= 0) return true;
                    std::string error;
                    const bool ran = shop.scripter().RunScriptByIdEx(Id, false, error);
                    if (ran && ErrorMessage.empty()) return true;
                    Errors.push_back(Failure + error);
                    if (!ErrorMessage.empty()) Errors.push_back(ErrorMessage);
                    ErrorMessage.clear();
                    return false;
                };
                bool ok = runScript(IdScriptBefore, "Ошибка при выполнении скрипта перед генерацией проводок ");
                if (ok) {
                    if (progress_) progress_->Line("Удаленние ранее сформированных проводок");
                    ok = deleteOldPostings();
                }
                if (ok) {
                    if (progress_) progress_->Line("Чтение проводок за период");
                    // Collects the account split of the personal-account rows in one query,
                    // instead of one for each row. A line has the form "account,analytic,sum", so
                    // account 12 with analytic 5 starts with "12,5,".
                    std::map<int, std::vector<std::string>> split;
                    const TSelectedRows s = SelectRows(
                        db,
                        "select BS.* from sl_EmpKartBySeason EKS left outer join sl_PersonalAccount PA on "
                        "PA.IdEmpKartBySeason = EKS.Id and PA.IdInOut >= 1 left outer join sl_PABuhSchets BS on "
                        "BS.IdPersonalAccount = PA.Id where EKS.IdSeason = :IdSeason and BS.IdBuhSchet > 0",
                        {{"IdSeason", qx::db::Value(IdSeason)}});
                    for (size_t i = 0; i < s.Rows.size(); ++i)
                        split[rowInt(s, i, "IdPersonalAccount")].push_back(
                            std::to_string(rowInt(s, i, "IdBuhSchet")) + "," +
                            std::to_string(rowInt(s, i, "IdBuhAnalit")) + "," +
                            FormatMoneyOrEmpty(rowMoney(s, i, "Summa")));
                    if (progress_) progress_->Line("Расчет сумм проводок");
                    const TSelectedRows r = SelectRows(
                        db,
                        "select PA.Id as IdPersonalAccount, PA.IdInOut, PA.IdBuhSchet, PA.IdBuhAnalit, PA.Summa, "
                        "PA.Percent, PA.EndSum, PA.IdEmpKartBySeason, EKS.IdEmployeeKart, EK.IdEmployee, "
                        "EK.IdDivision as Emp_IdDivision, EK.IdPost as Emp_IdPost, EK.IdWCategory as "
                        "Emp_IdWCategory, EK.IdWTNorm as Emp_IdWTNorm, EK.IdPayCategory as Emp_IdPayCategory, "
                        "EK.IdWorkerStatus as Emp_IdWorkerStatus, EK.IdBuhSchet as Emp_IdBuhSchet, EK.IdBuhAnalit as "
                        "Emp_IdBuhAnalit, IO.IdBuhScript, IO.Code as IO_Code, IO.Name as IO_Name, IO.Type_IO, "
                        "IO.IdBuhSchet as IO_IdBuhSchet, IO.IdBuhAnalit as IO_IdBuhAnalit\n"
                        "from sl_EmpKartBySeason EKS\n"
                        "  left outer join sl_EmployeeKart EK on EK.Id = EKS.IdEmployeeKart\n"
                        "  left outer join sl_PersonalAccount PA on PA.IdEmpKartBySeason = EKS.Id and PA.IdInOut >= 1\n"
                        "  left outer join sl_InOutList IO on IO.Id = PA.IdInOut\n"
                        "where EKS.IdSeason = :IdSeason\norder by EKS.Id, PA.Id",
                        {{"IdSeason", qx::db::Value(IdSeason)}});
                    // From here on AddProvodka records undo steps, which are needed only while row
                    // scripts can fail one by one.
                    inGeneration_ = true;
                    for (size_t i = 0; i < r.Rows.size(); ++i) {
                        if (progress_) progress_->Step(int(i) + 1, int(r.Rows.size()), "Обработано %D записей из %D ");
                        // A card of the period without rows has nothing to post.
                        IdPersonalAccount = rowInt(r, i, "IdPersonalAccount");
                        if (IdPersonalAccount <= 0) continue;
                        IdInOut = rowInt(r, i, "IdInOut");
                        IdBuhSchet = rowInt(r, i, "IdBuhSchet");
                        IdBuhAnalit = rowInt(r, i, "IdBuhAnalit");
                        Summa = rowMoney(r, i, "Summa");
                        Percent = rowMoney(r, i, "Percent");
                        EndSum = rowMoney(r, i, "EndSum");
                        IdEmpKartBySeason = rowInt(r, i, "IdEmpKartBySeason");
                        IdEmployeeKart = rowInt(r, i, "IdEmployeeKart");
                        IdEmployee = rowInt(r, i, "IdEmployee");
                        Emp_IdDivision = rowInt(r, i, "Emp_IdDivision");
                        Emp_IdPost = rowInt(r, i, "Emp_IdPost");
                        Emp_IdWCategory = rowInt(r, i, "Emp_IdWCategory");
                        Emp_IdWTNorm = rowInt(r, i, "Emp_IdWTNorm");
                        Emp_IdPayCategory = rowInt(r, i, "Emp_IdPayCategory");
                        Emp_IdWorkerStatus = rowInt(r, i, "Emp_IdWorkerStatus");
                        Emp_IdBuhSchet = rowInt(r, i, "Emp_IdBuhSchet");
                        Emp_IdBuhAnalit = rowInt(r, i, "Emp_IdBuhAnalit");
                        IO_Code = rowText(r, i, "IO_Code");
                        IO_Name = rowText(r, i, "IO_Name");
                        Type_IO = rowText(r, i, "Type_IO");
                        IO_IdBuhSchet = rowInt(r, i, "IO_IdBuhSchet");
                        IO_IdBuhAnalit = rowInt(r, i, "IO_IdBuhAnalit");
                        BUH_SchetList.clear();
                        // The split is offered to the script only when the row has no account of
                        // its own; otherwise BUH_SchetList stays empty.
                        if (IdBuhSchet == 0)
                            if (const auto it = split.find(IdPersonalAccount); it != split.end())
                                BUH_SchetList = it->second;
                        // Must follow the row fields above, because the default book comes from
                        // Emp_IdDivision. It also discards whatever a script on the previous row
                        // left half filled.
                        ClearProvodka();
                        // The undo list covers one row only, so entries of earlier rows are out of
                        // reach when this row's script fails.
                        rowUndo_.clear();
                        const int script = rowInt(r, i, "IdBuhScript");
                        // Without a script the row gives one entry of EndSum between its own
                        // account and the common one. With account 12 and common account 70, type
                        // "+" debits 12 and credits 70, and type "-" debits 70 and credits 12. The
                        // analytic stays with the row's own account.
                        if (script < 1) {
                            BUH_Summa = EndSum;
                            BUH_Prim = CleanRemark(IO_Name);
                            if (Type_IO == "+") {
                                BUH_IdKtSchet = IdCorrBuhSchet;
                                BUH_IdDtSchet = IdBuhSchet;
                                BUH_IdDtCode = IdBuhAnalit;
                            } else if (Type_IO == "-") {
                                BUH_IdDtSchet = IdCorrBuhSchet;
                                BUH_IdKtSchet = IdBuhSchet;
                                BUH_IdKtCode = IdBuhAnalit;
                            }
                            AddProvodka();
                            continue;
                        }
                        std::string error;
                        const bool ran = shop.scripter().RunScriptByIdEx(script, false, error);
                        if (ran && ErrorMessage.empty()) continue;
                        // A script that failed keeps none of the entries it
                        // made for the row.
                        for (auto u = rowUndo_.rbegin(); u != rowUndo_.rend(); ++u) {
                            if (u->Added) {
                                entryIndex_.erase(entries_[u->Entry].Key);
                                entries_.pop_back();
                            } else {
                                entries_[u->Entry].Summa = u->Before;
                            }
                        }
                        rowUndo_.clear();
                        const qx::db::Value name = SelectOneValue(db, "select Name from LISTSCRIPTS where Id = :Id",
                                                                  {{"Id", qx::db::Value(script)}});
                        if (!ran)
                            Errors.push_back("Ошибка при выполнении скрипта <" +
                                             (name.isNull() || name.isUnassigned() ? std::string() : Trim(name.asString())) +
                                             "> " + error);
                        if (!ErrorMessage.empty()) Errors.push_back(ErrorMessage);
                        // Left in place, the message would make the next row's script count as
                        // failed. The loop goes on with that row, so one failing script does not
                        // stop the others.
                        ErrorMessage.clear();
                    }
                    inGeneration_ = false;
                    if (progress_) progress_->Line("Проверка правильности проводок");
                    // The checks have to come before the writing, which takes the buffer as it is
                    // and tests nothing itself.
                    checkPostings();
                    written = writePostings();
                    // This script runs after the inserts but before the commit, so its failure
                    // still prevents the new entries from being kept.
                    ok = runScript(IdScriptAfter, "Ошибка при выполнении скрипта после генерации проводок ");
                }
                if (ok) {
                    claim.Commit();
                    committed = true;
                }
            }
        }
    } catch (const std::exception& e) {
        // An exception leaves committed false unless it came after the commit, and its text joins
        // the messages already collected.
        Errors.push_back(e.what());
    }
    progress_.reset();
    const bool failed = !Errors.empty();
    const bool rolledBack = started && !committed;
    // The title tells two things apart: whether work was begun and not kept, which adds the
    // leading exclamation marks, and whether there were errors. A committed run with warnings thus
    // has errors in its title but no such marks.
    const char* title = rolledBack ? (failed ? "!!! С ошибками !!! Ошибки при генерации проводок за период "
                                             : "!!! С ошибками !!! Генерация проводок за период ")
                                   : (failed ? "Ошибки при генерации проводок за период " : "Генерация проводок за период ");
    // The action log is written after the claim's block has ended, so refused and failed runs
    // leave a row too. If this fails, the result is already settled, so the failure is only logged
    // and the user still gets the messages below.
    try {
        // The call takes a pointer to a changeable list, so it is given a copy and Errors stays
        // intact for the dialogs.
        std::vector<std::string> lines = Errors;
        shop.InsertBaseAction(4203, IdSeason, title + SeasonName, DateBegin, DateEnd, &lines, 0);
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("the action log of a period's postings: ") + e.what());
    }
    if (committed) ShowInfo("Добавлено проводок: " + std::to_string(written));
    // One message fits an error box; several go into a list. Either can follow the success
    // message, since warnings do not prevent the commit.
    if (Errors.size() == 1) ShowError(Errors[0]);
    else if (Errors.size() > 1) ShowInfoMemo(Errors, "Ошибки при генерации проводок");
    return committed;
}

Variant TSalaryGenOper::ScriptObject() {
    return qx::script::trackedObject(this, "TSalaryGenOper", life_, "TComponent");
}

TSalaryGenOper* SalaryGenOperOf(TShopSalary& Salary) {
    return Salary.Service<TSalaryGenOper>(TSalaryServiceKind::GenOper);
}

namespace {

// Finds the object behind a script value for the accessors below. The dereference depends on
// raiseError not returning when the object is missing.
TSalaryGenOper& genOf(const Variant& Self) {
    auto* g = qx::script::objectAs<TSalaryGenOper>(Self);
    if (!g) qx::script::raiseError("Объект SalaryGenOper недоступен");
    return *g;
}

template <class T>
TSalaryScriptProperty readOnly(const char* Name, const char* Type, T TSalaryGenOper::*Field) {
    return {.Name = Name, .Type = Type, .Read = [Field](const Variant& S) { return Variant(genOf(S).*Field); }};
}

// A side given by its code clears its id, and the other way round.
TSalaryScriptProperty code(const char* Name, std::string TSalaryGenOper::*Field, int TSalaryGenOper::*Id) {
    return {.Name = Name,
            .Type = "String",
            .Read = [Field](const Variant& S) { return Variant(genOf(S).*Field); },
            .Write =
                [Field, Id](const Variant& S, const Variant& V) {
                    TSalaryGenOper& g = genOf(S);
                    g.*Field = qx::script::toText(V);
                    g.*Id = 0;
                }};
}

TSalaryScriptProperty id(const char* Name, int TSalaryGenOper::*Field, std::string TSalaryGenOper::*Code) {
    return {.Name = Name,
            .Type = "Integer",
            .Read = [Field](const Variant& S) { return Variant(genOf(S).*Field); },
            .Write =
                [Field, Code](const Variant& S, const Variant& V) {
                    TSalaryGenOper& g = genOf(S);
                    g.*Field = int(VarToIntSafe(V));
                    // Without this, setting the id to 0 would let resolveCodes bring back an
                    // account from the code left over. Fields that have no code pass a null member
                    // pointer and skip the step.
                    if (Code) (g.*Code).clear();
                }};
}

TSalaryScriptProperty date(const char* Name, TDateTime TSalaryGenOper::*Field) {
    return {.Name = Name,
            .Type = "TDate",
            .Read = [Field](const Variant& S) { return Variant(genOf(S).*Field); },
            .Write = [Field](const Variant& S, const Variant& V) { genOf(S).*Field = VarToDateSafe(V); }};
}

} // namespace

void RegisterSalaryGenOperScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalaryGenOper");
    // A second call finds the table filled and leaves it alone, so properties are not added twice.
    if (!c.Properties.empty()) return;
    using G = TSalaryGenOper;
    // ErrorMessage is writable because it is how a script reports its own failure: GenOper treats
    // a text left in it as an error even when the script ran to its end.
    c.Properties = {
        {.Name = "ErrorMessage",
         .Type = "String",
         .Read = [](const Variant& S) { return Variant(genOf(S).ErrorMessage); },
         .Write = [](const Variant& S, const Variant& V) { genOf(S).ErrorMessage = qx::script::toText(V); }},
    };
    for (const auto& [name, field] : std::vector<std::pair<const char*, int G::*>>{
             {"IdCorrBuhSchet", &G::IdCorrBuhSchet},
             {"IdSeason", &G::IdSeason},
             {"IdPersonalAccount", &G::IdPersonalAccount},
             {"IdInOut", &G::IdInOut},
             {"IdBuhSchet", &G::IdBuhSchet},
             {"IdBuhAnalit", &G::IdBuhAnalit},
             {"IdEmployee", &G::IdEmployee},
             {"IdEmpKartBySeason", &G::IdEmpKartBySeason},
             {"IdEmployeeKart", &G::IdEmployeeKart},
             {"Emp_IdDivision", &G::Emp_IdDivision},
             {"Emp_IdPost", &G::Emp_IdPost},
             {"Emp_IdWCategory", &G::Emp_IdWCategory},
             {"Emp_IdWTNorm", &G::Emp_IdWTNorm},
             {"Emp_IdWorkerStatus", &G::Emp_IdWorkerStatus},
             {"Emp_IdPayCategory", &G::Emp_IdPayCategory},
             {"Emp_IdBuhSchet", &G::Emp_IdBuhSchet},
             {"Emp_IdBuhAnalit", &G::Emp_IdBuhAnalit},
             {"IO_IdBuhSchet", &G::IO_IdBuhSchet},
             {"IO_IdBuhAnalit", &G::IO_IdBuhAnalit}})
        c.Properties.push_back(readOnly(name, "Integer", field));
    c.Properties.push_back(readOnly("DateBegin", "TDate", &G::DateBegin));
    c.Properties.push_back(readOnly("DateEnd", "TDate", &G::DateEnd));
    for (const auto& [name, field] :
         std::vector<std::pair<const char*, Currency G::*>>{{"Summa", &G::Summa}, {"Percent", &G::Percent}, {"EndSum", &G::EndSum}})
        c.Properties.push_back(readOnly(name, "Currency", field));
    for (const auto& [name, field] : std::vector<std::pair<const char*, std::string G::*>>{
             {"Type_IO", &G::Type_IO}, {"IO_Code", &G::IO_Code}, {"IO_Name", &G::IO_Name}})
        c.Properties.push_back(readOnly(name, "String", field));
    // Each read builds a new list from a copy of the lines, so changes a script makes to it do not
    // reach BUH_SchetList.
    c.Properties.push_back({.Name = "BUH_SchetList", .Type = "TStringList", .Read = [](const Variant& S) {
                                Variant list = qx::script::newStringList();
                                qx::script::stringsOf(list)->lines() = genOf(S).BUH_SchetList;
                                return list;
                            }});
    c.Properties.push_back(code("BUH_DtSchet", &G::BUH_DtSchet, &G::BUH_IdDtSchet));
    c.Properties.push_back(code("BUH_KtSchet", &G::BUH_KtSchet, &G::BUH_IdKtSchet));
    c.Properties.push_back(code("BUH_DtCode", &G::BUH_DtCode, &G::BUH_IdDtCode));
    c.Properties.push_back(code("BUH_KtCode", &G::BUH_KtCode, &G::BUH_IdKtCode));
    c.Properties.push_back(id("BUH_IdDtSchet", &G::BUH_IdDtSchet, &G::BUH_DtSchet));
    c.Properties.push_back(id("BUH_IdKtSchet", &G::BUH_IdKtSchet, &G::BUH_KtSchet));
    c.Properties.push_back(id("BUH_IdDtCode", &G::BUH_IdDtCode, &G::BUH_DtCode));
    c.Properties.push_back(id("BUH_IdKtCode", &G::BUH_IdKtCode, &G::BUH_KtCode));
    c.Properties.push_back(date("BUH_DateDoc", &G::BUH_DateDoc));
    c.Properties.push_back(date("BUH_DateOper", &G::BUH_DateOper));
    c.Properties.push_back({.Name = "BUH_Summa",
                            .Type = "Currency",
                            .Read = [](const Variant& S) { return Variant(genOf(S).BUH_Summa); },
                            .Write = [](const Variant& S, const Variant& V) {
                                genOf(S).BUH_Summa = Currency::fromDouble(VarToFloatSafe(V));
                            }});
    c.Properties.push_back(id("BUH_IdBook", &G::BUH_IdBook, nullptr));
    c.Properties.push_back(id("Buh_IdMain", &G::Buh_IdMain, nullptr));
    c.Properties.push_back({.Name = "BUH_Prim",
                            .Type = "String",
                            .Read = [](const Variant& S) { return Variant(genOf(S).BUH_Prim); },
                            .Write = [](const Variant& S, const Variant& V) {
                                // The remark is cleaned as it is stored, so a script that reads it
                                // back may see "-" and "," where it wrote "=" and ";".
                                genOf(S).BUH_Prim = TSalaryGenOper::CleanRemark(qx::script::toText(V));
                            }});
    // The entry is built in the object's fields, so these procedures take no arguments: a script
    // sets the BUH_ properties and then calls AddProvodka.
    c.Methods = {
        {.Syntax = "procedure AddProvodka",
         .Call = [](const Variant& S, std::vector<Variant>&) {
             genOf(S).AddProvodka();
             return Variant();
         }},
        {.Syntax = "procedure ClearProvodka",
         .Call = [](const Variant& S, std::vector<Variant>&) {
             genOf(S).ClearProvodka();
             return Variant();
         }},
    };
}
