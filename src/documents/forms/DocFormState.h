#pragma once

// The state of the document form and the rules of its opening that need no
// screen: the modes, whether the document has rows, the allowed
// corresponding objects of accounting, the chain columns, large documents,
// the per-document reset. TfrmDoc holds one TDocFormState and copies what
// these functions decide onto its controls.
//
//   TDocFormState s;
//   s.SetMode(3);                              // copy: new, rows local
//   IdList allowed = AllowedCorrOpers(move.CorrOper, 5);   // strict ids

#include "core/data/CommonSql.h"
#include "core/data/Currency.h"
#include "core/data/IdList.h"
#include "documents/forms/DocTotals.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class TShop;

// The five modes of the form.
enum TDocFormMode { dsView = 0, dsNew = 1, dsEdit = 2, dsCopy = 3, dsHeader = 4 };

struct TDocModeInfo {
    // What the action log records: 0 view, 1 change, 2 new.
    int DocActionKind = 0;
    bool IsViewOnly = true;
    // Ends the title, after the kind's (or the object's) name and ",".
    std::string TitleSuffix;
    // The rows are worked on in a local table of the workstation.
    bool LocalRows = false;
};
TDocModeInfo DocModeInfo(int DocState);
// The script document object's states (0 view, 1 edit, 2 new) as modes.
int DocStateOfScript(int ScriptState);
// The form's title: the kind's name, without a kind the own object's, a
// comma and the mode's suffix.
std::string DocFormTitle(const Moves& Move, const Opers& Own, int DocState);

// The document has goods rows: the own object keeps rows, or (for a header
// not being inserted) the corresponding one does.
bool DocHasRows(const Opers& Own, const Opers& Corr, bool Inserting);

// The corresponding objects a document may take: the kind's CorrOper (none:
// the own object's), read strictly as ids (a malformed list raises
// std::invalid_argument); an empty list is IdType alone; a positive IdType
// not in the list is appended.
IdList AllowedCorrOpers(std::string_view CorrOper, int IdType);
// The bound condition "(Id = :CorrOper1 OR ...)" of the allowed objects.
TSqlCondition CorrOperCondition(const IdList& Allowed, std::string_view Field = "Id");
// Rows the drop-down of the chooser shows: 7 for none, 20 for more than
// 20, else the count.
int CorrOperDropDownRows(int64_t Count);

// A document of more than this many rows is large: grid mode only and
// extra local indexes.
constexpr int64_t kLargeDocRows = 4000;
inline bool IsLargeDocRowCount(int64_t Rows) { return Rows > kLargeDocRows; }
// The rows of a stored document (one bound COUNT).
int64_t CountDocRows(std::string_view DatabaseName, int IdDoc);

// An administrator's analytic filter constant ("USER_ANALITFILTER_" + code)
// is accepted only as one condition: brackets balanced, no ";" and no
// comment.
bool IsOneSqlCondition(std::string_view Text);

// The extra filter of the own analytic picker: the administrator's constant
// ("USER_ANALITFILTER_" + the own object's code; Constant) when it is one
// condition, else with a kind listing its sections (SECTIONLIST, strict ids)
// those sections; empty for none. A constant that is more than one
// condition is refused (Refused set) and not used.
std::string OwnAnalitFilter(const Moves& Move, const std::string& Constant, bool& Refused);

// The sum columns of the document chains of a kind: the DocChainList id and
// its NoteColumnState.
using TChainColumns = std::map<int, std::string>;

struct TDocFormState {
    int DocState = dsView;
    int DocActionKind = 0;
    bool IsViewOnly = true;
    int IdReestr = 0;
    int IdMoves = 0;
    int IdDoc = 0;
    int IdSection = 0;
    int IdDocSource = -1;
    bool ShowSumma = true;
    bool HasRows = false;
    bool IsLoaded = false;
    int VidDocIndex = 0;
    bool CalcNDS = false;
    bool IsLargeDoc = false;
    int IdReestrFieldsInDoc = 0;
    bool IsKolEditedByRow = true;
    bool IsSummaEditedByRow = true;
    bool IsCenaFromContract = false;
    bool IsLabelFromContract = false;
    int IdContract = 0;
    int IdSectionIn = 0;
    std::string NameSectionIn;
    std::string FieldCenaInDoc;
    // The price-list column chosen as the document's price type ("CENAPRICE"
    // + its number); empty: the kind's or the counterparty's column.
    std::string ChosenPriceListField;
    bool IsCorrOperCombo = true;
    // The chooser's remembered corresponding object (-1: none yet).
    int LastCorrOper = -1;
    // The user typed a payment term (a later counterparty keeps it).
    bool SrokOplTyped = false;
    bool DoWriteDocToTextFile = false;
    // The own analytic picker's extra filter (OwnAnalitFilter).
    std::string AnalitFilter;
    // The kind the chain columns were built for, and the columns.
    int ChainIdMoves = 0;
    TChainColumns ChainColumns;
    // Running totals (the cards work on them by reference).
    TDocTotals Totals;
    // At opening, for the save log.
    Currency OldSumma;
    double OldKol = 0;
    int OldCountRow = 0;

    // Takes the mode and what follows from it.
    void SetMode(int Mode);
    // The per-document reset of an opening (the discount of the kind is the
    // caller's: it is on the kind's record).
    void ClearVariables();
};

// Builds the chain columns of the kind when it is not the kind they were
// built for (one statement then, none otherwise); true when they were read.
bool LoadChainColumns(TDocFormState& State, const Moves& Move, std::string_view DatabaseName);
// Statements LoadChainColumns has run in this program.
int ChainColumnsStatements();

// Where a document's parallel text copy goes: on (true) only when the folder
// is set and exists or the user lets it be made; the warnings and the
// question as the opening shows them. Asked once per opening.
bool PrepareDocTextCopy(const std::string& Formula, const std::string& Folder);
