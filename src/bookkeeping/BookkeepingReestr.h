#pragma once

// What the document register asks of the bookkeeping: the entries of the
// marked documents, the entries window of a document with its typical
// operation, and the budget information. The commands stand in the
// register's popup menu after the document's own.

#include "core/data/Module.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TfrmReestr;

// The budget information dialog of a document ("Информация для бюджета");
// true when data was saved.
bool ShowBudgetInfo(int IdDoc);

// The services the register's commands call: the program's bookkeeping
// (BookkeepingReestrServices), or recording fakes in tests.
struct TBookkeepingReestrServices {
    // Generates the entries of the documents; Done receives the ids of the
    // documents done, failures go into the protocol file. False: the run
    // failed (the protocol is worth reading).
    std::function<bool(const std::vector<int>& IdDocs, const std::string& ProtocolFile, const std::string& Title,
                       std::vector<int>& Done)>
        GenOper;
    // The typical operation of an account pair on a date: its id, 0 with
    // the reason in Explanation when there is none; LetManual above 0 when
    // it allows entries by hand.
    std::function<int(const std::string& Debit, const std::string& Credit, TDateTime Date, int& LetManual,
                      std::string& Explanation)>
        FindTypicalOper;
    // The entries window of a document in a book, with an entry mode.
    std::function<bool(int IdDoc, int IdBuhBook, int Mode)> ShowDocOpers;
    // The budget information dialog; true when data was saved.
    std::function<bool(int IdDoc)> ShowBudgetInfo;
};

TBookkeepingReestrServices BookkeepingReestrServices();

// The accounting book of manual entries of a document from the books of its
// two objects of accounting; nullopt when none results.
std::optional<int> ReestrEntryBook(int B1, int B2, bool ManualOperInManyBook);

// The most documents one entry run takes.
inline constexpr size_t kMaxGenOperDocs = 1500;

// "Генерация проводок по документу": the entries of the marked documents
// (or the current one); the documents done lose their marks and a failed
// run shows its protocol. Returns the protocol file's name.
std::string ReestrGenOper(TfrmReestr& R, const TBookkeepingReestrServices& S);
// "Проводки по документу": the entries window of the current document in
// its book, when its typical operation allows entries by hand.
void ReestrOperByDoc(TfrmReestr& R, const TBookkeepingReestrServices& S);
// "Ввод информации для Бюджетирования" of the current document, under its
// lock; the row is read again when something was saved.
void ReestrBudgetInfo(TfrmReestr& R, const TBookkeepingReestrServices& S);

// The commands the bookkeeping adds to the document registers.
std::vector<qx::modules::ReestrCommand> BookkeepingReestrCommands();

// Fills the register's link to the entry generation, which closing
// documents from the register runs.
void InstallBookkeepingReestrLinks();
