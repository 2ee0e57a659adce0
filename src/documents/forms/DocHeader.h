#pragma once

// The rules of the document header that need no screen: which side is the
// own one, the default corresponding object, the user's defaults by script
// constants, the payment term, when a number is proposed, and the
// calculation-model button. TfrmDoc::ReadHeader and the header handlers
// apply them to the controls.

#include "platform/value/DateTime.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <string>
#include <vector>

class TShop;

// The direction of the document for the own object: "-" exactly when its
// IdType1 is not the own object for an object that keeps no rows, else by
// the kind ("+" gives "+", anything else "-").
std::string DocDirection(const Opers& Own, const Moves& Move, int IdType1);

// The header columns of the two sides of a document of that direction.
struct TDocSides {
    const char* OwnType;
    const char* OwnSpr;
    const char* CorrType;
    const char* CorrSpr;
};
TDocSides DocSidesOf(bool Plus);

// The corresponding object a new document starts with: the kind's
// CorrOperDefault, without a kind the own object's CorrOperDefault1 ("+") or
// CorrOperDefault2 ("-"); none (0) falls back to the first allowed object.
int DefaultCorrOper(const Opers& Own, const Moves& Move, bool Plus, const std::vector<int>& Allowed);

// The user's default code and extra filter of an object's analytic list by
// the script constants "USER_ANALITDEFAULT_" + Code and "USER_ANALITFILTER_"
// + Code; Default when the constant is missing or blank.
std::string GetUserAnalitDefault(TShop& Shop, const std::string& Code, const std::string& Default);
std::string GetUserAnalitFilter(TShop& Shop, const std::string& Code, const std::string& Default);

// The payment term a chosen counterparty proposes: the document date plus
// its SrokOpl days; none (nullopt-like: Proposed false) when the user typed a
// term or the counterparty gives no days.
struct TPaymentTerm {
    bool Proposed = false;
    TDateTime Date;
};
TPaymentTerm ProposedPaymentTerm(TDateTime DateDoc, int SrokOplDays, bool Typed);

// Entering an empty number proposes one: a kind with MakeN; otherwise a "+"
// document whose own object has MakeN1, or else an own object with MakeN2.
bool ProposesNumber(const Moves& Move, const Opers& Own, bool Plus);
// The numbering formulas of the document: the kind's, else the own object's
// of that direction.
void DocNumberFormulas(const Moves& Move, const Opers& Own, bool Plus, std::string& Generator, std::string& Number);

// The header's TypeMove: an own object with rows gives "*" when the other
// side keeps rows too, else the kind text; an own object without rows
// against one with rows gives the opposite kind; otherwise Current stays.
std::string DocTypeMove(int OwnHasRow, int CorrHasRow, const std::string& Kind, const std::string& Current);
// Whether a kind's allowed-sections list (SECTIONLIST, read strictly as
// ids; a malformed list raises std::invalid_argument) admits the section:
// an empty list admits every section, else by id ("3,5" does not admit 35).
bool SectionListAllows(std::string_view List, int IdSection);

// The calculation-model button for a document: shown only without a kind of
// movement when the corresponding object binds a model (mode 1 without tab
// stop, 2 and 3 with); with a kind the model prices the rows and the button
// stays hidden.
struct TModelButton {
    bool Visible = false;
    bool TabStop = false;
};
TModelButton ModelButtonOf(bool HasKind, int Mode, bool HasModel);

// The captions of the two analytic panels of a document without a kind of
// movement, from the own object's texts: "-" labels the counterparty with
// KontrAgentName1 and the own analytic with KontrAgentName2, "+" the other
// way; a blank KontrAgentName1 reads "Куда/ кому", a blank KontrAgentName2
// "От кого".
struct TKindLabels {
    std::string KontrAgent, Analit;
};
TKindLabels KindLabelsOf(const Opers& Own, bool Plus);
