#pragma once

// Small questions that document forms, lists and panels ask the business
// object, answered one way everywhere: price rounding by the rounding
// schemes of a kind of movement, deleting an entry of an attribute
// dictionary, whether VAT is calculated, one field of one record, and the
// section of a storage cell.

#include "platform/value/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

class TShop;
struct Moves;

// The first (second) price rounded by the kind's scheme CENA1ROUNDSCHEME
// (CENA2ROUNDSCHEME) when it has one, then to its CenaRound (CenaRound2)
// decimals. A failing scheme leaves its message in Error; the price is still
// rounded to the decimals.
double RoundCena1ByScheme(TShop& Shop, const Moves& Move, double Value, std::string* Error = nullptr);
double RoundCena2ByScheme(TShop& Shop, const Moves& Move, double Value, std::string* Error = nullptr);
// Value rounded by a scheme; unchanged for IdScheme below 1.
double RoundValueByScheme(TShop& Shop, int IdScheme, double Value, std::string* Error = nullptr);

// Deletes one entry of an attribute dictionary (table SprAttr): false for an
// Id below 1; false with "Нельзя удалять запись: " and the reason while other
// records refer to it; false with an empty ErrorText when the question (Ask)
// is answered "Нет". The deletion is written to the user's action log.
// Database errors propagate.
bool DeleteSprAttr(TShop& Shop, int Id, int IdDictionary, std::string& ErrorText, bool Ask);

// Whether VAT is calculated for an analytic record on a date, or for a
// document (the database procedure GetDocUsedNdsByCorrOper answers; no row
// reads as not calculated).
bool IsCalcNdsBySpr(TShop& Shop, int IdSpr, TDateTime DateDoc);
bool IsCalcNdsByDoc(TShop& Shop, int IdDoc);

// The text of one column of one record. Spec is "table,key column,column":
// items separated by ","; a Spec without a final comma takes its last item
// up to the end of the text. Table and columns must be names the database
// catalogue has; the record's id is a bound parameter. Text is empty for
// IdRecord 0, an empty Spec or no such record.
void GetRecordFieldText(TShop& Shop, std::string_view Spec, int IdRecord, std::string& Text);
// The three items of a Spec (empty when missing).
struct TRecordFieldSpec {
    std::string Table, KeyField, Field;
};
TRecordFieldSpec ParseRecordFieldSpec(std::string_view Spec);

// The section of a storage cell: the first column of the statement in the
// setting МЕСТА_ХРАНЕНИЯ/CELLGETIDSECTIONSQLTEXT, run with the parameters
// IdLabel and IdSection where it has them; 0 when the setting is empty or
// the statement gives no row. The statement is the administrator's text: it
// runs only as one SELECT, in a read-only transaction, so it cannot change
// data. Errors reach the caller.
int GetCellIdSection(TShop& Shop, int IdLabel, int IdSection);

// Whether a record may be deleted at all: the salary module keeps the
// personnel orders its order kind refuses to delete (it installs the check);
// every other record may go. False refuses without a message.
bool CanDeleteRecord(TShop& Shop, std::string_view TableName, int Id);
using TCanDeleteRecordCheck = std::function<bool(const std::string& TableName, int Id)>;
TCanDeleteRecordCheck& CanDeleteRecordCheck();

// A code read by the card reader, without its blanks, is taken like a
// scanned bar code (TShop::DoScanerBarCode).
void OnCardReaderRead(TShop& Shop, std::string_view Code);
