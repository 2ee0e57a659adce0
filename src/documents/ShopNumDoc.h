#pragma once

// TShopNumDoc: the number of a new document. A number is drawn from a named
// counter (a database generator, so numbers are unique across workstations)
// and formatted by a formula. Two formulas, both optional: the generator
// formula yields the counter's name (so documents may share or split
// counters by kind of movement, object of accounting, year ...), the number
// formula turns the counter value into the number text.
//
//   TShopNumDoc num(shop);
//   num.SetGeneratorFormula(move.NDocGeneratorFormula);
//   num.SetNumberFormula(move.NDocFormula);
//   num.IdMoves = 7; num.IdType = 3; num.IdType1 = 3; num.IdType2 = 5;
//   num.CalcNumber();            // num.NumDoc: "000001"
//
// Formula variables: "IDTYPE1." / "IDTYPE2." / "IDTYPE." + a field of that
// object's Type_oper row, IDTYPE1, IDTYPE2, IDTYPE (IDTYPEOPER), IDMOVES,
// IDSPR1, IDSPR2, NDOC (the counter value) and "MAIN." + a field of Header.

#include "core/data/Variant.h"

#include <string>
#include <string_view>

class TShop;
namespace qx::db {
class DataSet;
}

class TShopNumDoc {
public:
    explicit TShopNumDoc(TShop& Shop);

    // Store the text without leading and trailing control characters and
    // blanks.
    void SetGeneratorFormula(std::string_view Text);
    void SetNumberFormula(std::string_view Text);
    const std::string& GeneratorFormula() const { return generatorFormula_; }
    const std::string& NumberFormula() const { return numberFormula_; }

    // The header being numbered (may be none).
    const qx::db::DataSet* Header = nullptr;
    int IdType = 0;
    int IdType1 = 0;
    int IdType2 = 0;
    int IdMoves = 0;
    int IdSpr1 = 0;
    int IdSpr2 = 0;

    // Results of CalcNumber.
    std::string GeneratorName;
    int NDoc = 0;
    std::string NumDoc;

    // Draws the next counter value and makes the number. A counter name
    // that is empty gives no number and draws nothing; a name that is no
    // identifier (letters, digits and "_", at most 63 characters) is refused
    // with a message, as is a formula that fails.
    void CalcNumber();

    // The value of a formula variable; false when the name is not one of
    // ours (left to the evaluator).
    bool OnGetValue(const std::string& Name, Variant& Value);

private:
    bool evaluate(const std::string& Formula, std::string& Result);

    TShop& shop_;
    std::string generatorFormula_;
    std::string numberFormula_;
};

// Whether a counter name can be a generator: a Latin letter first, then
// Latin letters, digits and "_", at most 63 characters.
bool IsValidCounterName(std::string_view Name);
