/*
 * Answers the header's rule questions from the kind of movement, the own object and plain flags,
 * without touching controls. Where a kind is present (Move.Id above 0) it usually takes precedence
 * over the own object, whose settings come in pairs: 1 for "+", 2 for "-". The script constants
 * are read through TShop; the other functions work on their arguments alone.
 */
#include "documents/forms/DocHeader.h"

#include "core/data/IdList.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"

std::string DocDirection(const Opers& Own, const Moves& Move, int IdType1) {
    if (Own.Has_row < 1) return IdType1 != Own.Id ? "-" : "+";
    return Move.TypeMove == "+" ? "+" : "-";
}

TDocSides DocSidesOf(bool Plus) {
    if (Plus) return {"IdType1", "IdSpr1", "IdType2", "IdSpr2"};
    return {"IdType2", "IdSpr2", "IdType1", "IdSpr1"};
}

// A kind without a default goes straight to the first allowed object, not to the own object's
// defaults. With an empty list the value comes back as it was, so it may be 0 or less.
int DefaultCorrOper(const Opers& Own, const Moves& Move, bool Plus, const std::vector<int>& Allowed) {
    int id = Move.Id > 0 ? Move.CorrOperDefault : Plus ? Own.CorrOperDefault1 : Own.CorrOperDefault2;
    if (id <= 0 && !Allowed.empty()) id = Allowed.front();
    return id;
}

namespace {

// A constant holding only spaces counts as missing. The value found is trimmed; Default is
// returned as given.
std::string userConstant(TShop& Shop, const std::string& Prefix, const std::string& Code, const std::string& Default) {
    const std::string value = Trim(Shop.GetConst(Prefix + Trim(Code)).toString());
    return value.empty() ? Default : value;
}

} // namespace

std::string GetUserAnalitDefault(TShop& Shop, const std::string& Code, const std::string& Default) {
    return userConstant(Shop, "USER_ANALITDEFAULT_", Code, Default);
}

std::string GetUserAnalitFilter(TShop& Shop, const std::string& Code, const std::string& Default) {
    return userConstant(Shop, "USER_ANALITFILTER_", Code, Default);
}

// TDateTime counts in days, so 14 days is simply +14.0 and a time of day in DateDoc is kept.
TPaymentTerm ProposedPaymentTerm(TDateTime DateDoc, int SrokOplDays, bool Typed) {
    if (Typed || SrokOplDays <= 0) return {};
    return {true, DateDoc + static_cast<double>(SrokOplDays)};
}

// The tests fall through: a kind without MakeN still asks the own object, and a "+" document
// without MakeN1 still asks MakeN2.
bool ProposesNumber(const Moves& Move, const Opers& Own, bool Plus) {
    if (Move.Id > 0 && Move.MakeN) return true;
    if (Plus && Own.MakeN1) return true;
    return Own.MakeN2;
}

// Both outputs are overwritten. A kind with blank formulas yields blanks; the own object's are not
// tried.
void DocNumberFormulas(const Moves& Move, const Opers& Own, bool Plus, std::string& Generator, std::string& Number) {
    if (Move.Id > 0) {
        Generator = Trim(Move.NDocGeneratorFormula);
        Number = Trim(Move.NDocFormula);
    } else if (Plus) {
        Generator = Trim(Own.NDocGeneratorFormula1);
        Number = Trim(Own.NDocFormula1);
    } else {
        Generator = Trim(Own.NDocGeneratorFormula2);
        Number = Trim(Own.NDocFormula2);
    }
}

TModelButton ModelButtonOf(bool HasKind, int Mode, bool HasModel) {
    if (HasKind || !HasModel || Mode < 1 || Mode > 3) return {};
    return {true, Mode >= 2};
}

// With rows on the other side only, "+" turns into "-", and every other kind text, an empty one
// included, into "+".
std::string DocTypeMove(int OwnHasRow, int CorrHasRow, const std::string& Kind, const std::string& Current) {
    if (OwnHasRow > 0) return CorrHasRow > 0 ? "*" : Kind;
    if (CorrHasRow > 0) return Kind == "+" ? "-" : "+";
    return Current;
}

bool SectionListAllows(std::string_view List, int IdSection) {
    const IdList ids = IdList::ParseStrict(List);
    return ids.Empty() || ids.Contains(IdSection);
}

TKindLabels KindLabelsOf(const Opers& Own, bool Plus) {
    const std::string to = Trim(Own.KontrAgentName1).empty() ? "Куда/ кому" : Trim(Own.KontrAgentName1);
    const std::string from = Trim(Own.KontrAgentName2).empty() ? "От кого" : Trim(Own.KontrAgentName2);
    return Plus ? TKindLabels{from, to} : TKindLabels{to, from};
}
