#pragma once

// The work behind the settings window of the kinds of movement (table
// Moves): the list's statement, the option keys of the pages with their
// encodings, the guards of a save, deletion, rights-tree groups, the
// number counter, the section of settings and the batch list items. The
// window (TfrmMovesSet) calls these; they need no screen.

#include "core/data/CommonSql.h"
#include "trade/core/OptionLines.h"

#include <optional>
#include <string>
#include <vector>

class TShop;

struct TMovesListFilter {
    std::string Search = {};
    std::string SortField = {};
    int IdTypeSection = 0;
    int IdSettingGroup = 0;
    int Nomer = 0;
    bool HideClosed = false;
    bool Any() const { return !Search.empty() || IdTypeSection > 0 || IdSettingGroup > 0 || Nomer > 0 || HideClosed; }
};

// "SELECT Moves.* FROM Moves" with the filters' conditions (values bound).
TSqlCondition BuildMovesListSql(const TMovesListFilter& Filter);

// ---- option keys of the pages ---------------------------------------------------------------

enum class TMovesOptionKind {
    Flag,              // "1" or no line
    YesNo,             // "1" or "0"
    YesNoOn,           // "1" or "0", no line reads on
    TrueFalse,         // "True" or "False"
    Index,             // list position, 0 written too
    IndexFirstRemoved, // list position, the first item removes the line
    Count,             // days above 0; -1 kept; 0 and other negatives remove the line
    Decimal,           // a number above 0 with "."; 0 or less removes the line
    RecordId,          // a record id (scripts: -1 when none)
    ScriptId,
    IdList,            // ",12,7,"
    TokenList,         // "LASTCENA_P,CENAPRICE1,"
    Text,
    // A field or column name that reaches SQL: a plain identifier, checked
    // against the catalogue where its table is known, set by an administrator.
    FieldName,
    // An SQL condition: set by an administrator only.
    Condition,
    FlagInt,           // "1" or no line; read on for any number above 0
    InverseFlag,       // "1" when the box is clear, no line when it is checked
    CountPositive,     // a whole number above 0; anything else removes the line
    Time,              // "hh:mm"; shown as 00:00 when absent
    ShortCut,          // the text of a key combination ("Alt+A")
    MultiLine,         // lines joined by ";;"
};

struct TMovesOption {
    std::string Page;
    std::string Key;
    TMovesOptionKind Kind = TMovesOptionKind::Flag;
    std::string Caption;
    std::vector<std::string> Items{};
    // The table whose column a FieldName names (empty: syntax only).
    std::string Table{};
};

// The option keys the pages write, page by page.
const std::vector<TMovesOption>& MovesOptions();
const TMovesOption* FindMovesOption(std::string_view Key);

// The option as the control shows it: "1"/"0" for the flags, the list
// position, the number or the text.
std::string ReadMovesOption(const TOptionLines& Options, const TMovesOption& Option);
// Writes the value a control holds in the option's encoding.
void WriteMovesOption(TOptionLines& Options, const TMovesOption& Option, std::string_view Value);

// Whether the user may change settings that reach SQL (field names and
// conditions): the right of the rights administration.
inline constexpr int AdministratorRightCode = 379;
bool HasAdministratorRight(TShop& Shop);
// Checks a value of a FieldName or Condition option before it is written:
// false with the reason when it is refused.
bool CheckMovesOptionValue(TShop& Shop, const TMovesOption& Option, std::string_view Value, std::string& Error);

// ---- "Перечень цен" --------------------------------------------------------------------------------

// The prices a document of the kind may be priced at, as a check list: the
// last incoming price first, then the price columns of the kind's group when
// it keeps a price list of its own, else the accounting price. Tokens[i] is
// what entry i stores.
struct TMovesPriceChoice {
    std::vector<std::string> Items;
    std::vector<std::string> Tokens;
};
TMovesPriceChoice MovesPriceChoice(bool OwnPriceList, const std::vector<std::string>& PriceColumns);
// The entries the stored tokens check, as the check list takes them ("0,2,").
std::string MovesCheckedPrices(const TMovesPriceChoice& Choice, std::string_view Stored);
// The tokens of the checked entries in entry order, each followed by ",";
// empty when none is checked.
std::string MovesPricesOfChecked(const TMovesPriceChoice& Choice, std::string_view Checked);

// ---- a save -------------------------------------------------------------------------------------

// The values of a kind remembered when its editing starts.
struct TMovesKeyValues {
    std::string TypeMove;
    int IdTypeSection = 0;
    int IsInvoice = 0;
};

// A kind that has documents keeps its object of accounting, its order or
// invoice type and its incoming or outgoing sign: the changed ones are set
// back in Values and one message per value is returned, in this order.
// Called in the connection's global transaction that writes the kind (its
// row is locked there and its documents counted; a document not committed
// yet is not seen); raises without one.
std::vector<std::string> GuardMovesKeyValues(TShop& Shop, int Id, const TMovesKeyValues& Remembered,
                                             TMovesKeyValues& Values);

// ---- deletion, rights, counter, section --------------------------------------------------------

bool CheckMovesForDelete(TShop& Shop, int Id, std::string& Reason);
// Deletes the kind with the nodes of its rights group (its rights number
// stays claimed and is never handed out again). A kind that has documents
// by the time it is deleted stays, refused with the check's text.
bool DeleteMoves(TShop& Shop, int Id, std::string& Error);
// Lines "IdMoves=" id TAB name TAB reason of the refused ones.
std::vector<std::string> DeleteMovesList(TShop& Shop, const std::vector<int>& Ids);

// The tasks of a kind's rights group, in order.
std::vector<int> MovesRightsTasks(int IgnoreRedKolSetting, int EditCena1, int EditCena2);
// Rights groups for the open kinds of Ids that have none.
void CreateMovesRights(TShop& Shop, const std::vector<int>& Ids);
void DeleteMovesRights(TShop& Shop, int Id);

// The name of the kind's document-number counter.
std::string MovesCounterName(int Id);
// Sets the counter from the typed text; false with the reason for text that
// is not a whole number.
bool SetMovesCounter(TShop& Shop, int Id, std::string_view Text, std::string& Error);

bool SetMovesSettingGroup(TShop& Shop, const std::vector<int>& Ids, std::optional<int> IdSettingGroup);

bool MovesListFits(TShop& Shop, const std::string& Column, const std::string& Text, std::string& Warning);

struct TMovesListAction {
    std::string Caption;
    std::string PickerTitle;
    bool Add = true;
    std::string PickTable, ParentField, Filter, Column;
};
const std::vector<TMovesListAction>& MovesListActions();
