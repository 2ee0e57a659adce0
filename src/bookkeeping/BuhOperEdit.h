#pragma once

// The writes of the register of entries: an entry saved from its card, one
// entry, the marked entries or a document's entries deleted. Each is one
// transaction that carries its own action log (register 321, table
// "BUHOPER"), written only once the database has taken the change. The
// dates of actuality are read inside that transaction, so a date moved on
// another workstation meanwhile counts.
//
//   TBuhOperRecord r; r.Id = gen.NextId("BuhOper"); r.IdBook = 1; ...
//   if (auto refusal = SaveBuhOper(shop, r, true)) ShowWarning(refusal->Text);

#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TShop;

// The columns of an entry that its card edits. An account id below 0 is a
// code typed that names no account.
struct TBuhOperRecord {
    int Id = 0;
    int IdBook = 0;
    int IdMain = 0;
    int IsManual = 1;
    TDateTime DateOper, DateDoc;
    std::string NDoc, Name, Description;
    int DtSchet = 0, KtSchet = 0, DtAnalitic = 0, KtAnalitic = 0;
    Currency Summa;
    // Kept from the entry a new one was copied from; a change leaves them.
    Currency SummaV, CursV;
    int IdValuta = 0;
};

// The field of the card a refusal sends the user to.
enum class TBuhOperField { None, DateOper, DtSchet, KtSchet, DtAnalitic, KtAnalitic };

// Where the books of entries are made: said under "Не настроен список
// бухгалтерских книг".
constexpr const char* kBooksPlace =
    "\n\nКниги проводок заводятся в \"Справочники\" > \"Справочник. Книги бухгалтерских проводок\" (справочник "
    "создается в \"Настройка\" > \"Настройка дополнительных справочников\" > \"Формирование записей по системным "
    "справочникам\")";

struct TBuhOperRefusal {
    std::string Text;
    TBuhOperField Focus = TBuhOperField::None;
};

// One side's account as the pairing rules see it: 0 none, below 0 unknown.
struct TBuhOperAccount {
    int Id = 0;
    bool IsBalans = true;
    // The account's analytic reference (DefineSpr id); 0 for none.
    int Analitic = 0;
};

// The account rules of an entry: a balance account needs the other side and
// never pairs with an off-balance one, which may stand alone; an account
// with analytics needs its record. The first rule broken, in the card's
// order; nothing when they all hold.
std::optional<TBuhOperRefusal> CheckOperAccounts(const TBuhOperAccount& Dt, int DtAnalitic,
                                                 const TBuhOperAccount& Kt, int KtAnalitic);

// "Дата проводки "<date>" меньше даты актуальности счета по дебету
// "<account's date>"" (по кредиту for the credit side).
std::string SchetDateActualWarning(TDateTime DateOper, bool Debit, TDateTime Actual);

// The account as the rules see it (read in the caller's transaction when
// one is open); an id above 0 that names no account reads as unknown.
TBuhOperAccount ReadOperAccount(TShop& Shop, int IdSchet);

// Writes an entry from the card: a new one (IsNew, Oper.Id taken already)
// or a change of an existing one, after the dates of actuality of its book
// and accounts, the account rules and, for a change, the checks of the
// entry as it is stored. Name loses its line breaks and is cut to the
// column's width (Oper holds what was written). A refusal writes nothing;
// a database error is raised with nothing written or logged.
std::optional<TBuhOperRefusal> SaveBuhOper(TShop& Shop, TBuhOperRecord& Oper, bool IsNew);

// Deletes one entry after its checks (CheckManual: entries generated from
// documents stay); false with the reason when refused. An entry already
// gone is no refusal.
bool DeleteBuhOper(TShop& Shop, int Id, bool CheckManual, std::string& ErrorText);

// The marked entries, in the order given, in one transaction: those that
// pass their checks go, the others are reported by their reasons. Progress
// is told before every entry.
struct TBuhOperBatchResult {
    int Processed = 0;
    int Deleted = 0;
    std::vector<int> DeletedIds;
    std::vector<std::string> Errors;
};
TBuhOperBatchResult DeleteBuhOpers(TShop& Shop, const std::vector<int>& Ids, bool CheckManual,
                                   const std::function<void(int Processed, int Deleted)>& Progress = {});

// The entries of a document in one book, in Id order.
std::vector<int> BuhOperIdsByDoc(TShop& Shop, int IdMain, int IdBook);

// Deletes the entries of a document in one book: all of them, or none when
// one is refused or its statement fails; the protocol then names each such
// entry ("Проводка # <n>(ID = <id>).  <reason>").
struct TBuhOperDocResult {
    int Deleted = 0;
    std::vector<std::string> Protocol;
};
TBuhOperDocResult DeleteBuhOpersByDoc(TShop& Shop, int IdMain, int IdBook, bool CheckManual);
