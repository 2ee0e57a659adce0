/*
 * Numbers a document in two stages: the name of a counter is worked out first, then the next value
 * of that counter is turned into text. CalcNumber drives both stages, and each formula runs
 * through evaluate, which calls back into OnGetValue for its variables. The caller therefore sets
 * the ids, Header and both formulas before CalcNumber. NDoc is shared between the stages: it is 0
 * while the generator formula runs and holds the drawn value while the number formula runs.
 */
#include "documents/ShopNumDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "core/script/Expression.h"
#include "trade/core/ShopFormulaEvaluator.h"
#include "trade/core/Shop.h"

#include <cctype>

namespace {

// The cast to unsigned char matters: where char is signed, the bytes of Cyrillic letters would be
// negative, count as below 33 and be cut off. Text made only of blanks comes out empty, which
// CalcNumber takes as no formula.
std::string stripControls(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
    return std::string(s.substr(b, e - b));
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

bool IsValidCounterName(std::string_view Name) {
    if (Name.empty() || Name.size() > 63) return false;
    if (!std::isalpha(static_cast<unsigned char>(Name[0]))) return false;
    // Starts at the first character again, so the limit of 127 also covers a first letter that
    // isalpha accepts only because of the current locale.
    for (char c : Name) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 127 || !(std::isalnum(u) || c == '_')) return false;
    }
    return true;
}

TShopNumDoc::TShopNumDoc(TShop& Shop) : shop_(Shop) {}

void TShopNumDoc::SetGeneratorFormula(std::string_view Text) { generatorFormula_ = stripControls(Text); }

void TShopNumDoc::SetNumberFormula(std::string_view Text) { numberFormula_ = stripControls(Text); }

bool TShopNumDoc::OnGetValue(const std::string& Name, Variant& Value) {
    // Variable names match in any letter case, and the field names cut from them are upper case
    // too. Messages quote Name as the formula wrote it.
    const std::string name = UpperCaseRus(Name);
    // Returns true even when the field is missing: the name is one of ours, so the formula gets an
    // empty value and the user a warning, and the evaluator does not look further.
    auto typeOperField = [&](int Id, const std::string& Field) {
        TcsViewQuery& q = shop_.GetTypeOper(Id);
        const qx::db::Field* f = q.findField(Field);
        if (!f) {
            ShowWarning("ShopNumDoc.OnGetValue Ошибка при вычислении значения <" + Name +
                        ">. В таблице Type_oper не найдено поле " + Field);
            Value = Variant();
            return true;
        }
        Value = q.isEmpty() ? Variant() : f->value();
        return true;
    };
    // The dot is part of the prefix, so the three tests cannot take each other's names.
    // "IdType1.Code" becomes "IDTYPE1.CODE", and cutting 8 characters leaves "CODE".
    if (startsWith(name, "IDTYPE1.")) return typeOperField(IdType1, name.substr(8));
    if (startsWith(name, "IDTYPE2.")) return typeOperField(IdType2, name.substr(8));
    if (startsWith(name, "IDTYPE.")) return typeOperField(IdType, name.substr(7));
    if (name == "IDTYPE1") return Value = Variant(IdType1), true;
    if (name == "IDTYPE2") return Value = Variant(IdType2), true;
    if (name == "IDTYPE" || name == "IDTYPEOPER") return Value = Variant(IdType), true;
    if (name == "IDMOVES") return Value = Variant(IdMoves), true;
    if (name == "IDSPR1") return Value = Variant(IdSpr1), true;
    if (name == "IDSPR2") return Value = Variant(IdSpr2), true;
    if (name == "NDOC") return Value = Variant(NDoc), true;
    // Without a Header a "MAIN." name falls through to false, unlike a missing field, which is
    // answered with an empty value.
    if (startsWith(name, "MAIN.") && Header) {
        const std::string field = name.substr(5);
        const qx::db::Field* f = Header->findField(field);
        if (!f) {
            ShowWarning("ShopNumDoc.OnGetValue Ошибка при вычислении значения <" + Name +
                        ">. В таблице Main не найдено поле " + field);
            Value = Variant();
            return true;
        }
        Value = f->value();
        return true;
    }
    return false;
}

// Uses the installed evaluator when there is one and the plain script expression otherwise. Either
// way a reported failure shows a message, returns false and leaves Result as it was.
bool TShopNumDoc::evaluate(const std::string& Formula, std::string& Result) {
    // The business object's evaluator: report variables ("FR.") and report
    // functions, a script formula with RESULT.
    if (const auto& eval = ShopFormulaEvaluator()) {
        std::string error;
        Variant value;
        if (!eval(Formula, [this](const std::string& name, Variant& v) { return OnGetValue(name, v); }, true, error,
                  value)) {
            ShowError("Ошибка при вычислении формулы: '" + Formula + "', исходная формула: '" + Formula +
                      "' Текст ошибки: " + error);
            return false;
        }
        Result = value.toString();
        return true;
    }
    qx::script::Resolver resolver;
    resolver.value = [this](const std::string& name, Variant& value) { return OnGetValue(name, value); };
    try {
        Result = qx::script::Expression::calculate(Formula, resolver).toString();
        return true;
    } catch (const std::exception& e) {
        ShowError("Ошибка при вычислении формулы: '" + Formula + "', исходная формула: '" + Formula +
                  "' Текст ошибки: " + e.what());
        return false;
    }
}

void TShopNumDoc::CalcNumber() {
    // Old results go first, so an early return cannot leave the number of a previous call behind.
    NumDoc.clear();
    GeneratorName.clear();
    NDoc = 0;
    std::string name;
    if (!generatorFormula_.empty()) {
        if (!evaluate(generatorFormula_, name)) return;
        name = Trim(name);
    } else {
        // The default name follows the movement when there is one: IdMoves 7 gives "NDoc_Doc_7".
        // Otherwise it follows the side: IdType 3 equal to IdType1, with code "12", gives
        // "NDoc_Doc12_1". If both sides have the same type, "_1" wins.
        std::string text;
        if (IdMoves > 0) {
            text = "Doc_" + std::to_string(IdMoves);
        } else if (IdType == IdType1 || IdType == IdType2) {
            TcsViewQuery& q = shop_.GetTypeOper(IdType);
            const std::string code = q.isEmpty() ? std::string() : Trim(q["Code"].asString());
            text = "Doc" + code + (IdType == IdType1 ? "_1" : "_2");
        }
        name = "NDoc_" + text;
    }
    if (name.empty()) return;
    // The name becomes a generator in DDL and in GEN_ID: it has to be a
    // plain identifier, whatever the formula read from the header.
    if (!IsValidCounterName(name)) {
        ShowError("Недопустимое имя счетчика номеров документов: '" + name + "'");
        return;
    }
    GeneratorName = name;
    TGenId* gen = shop_.GenId;
    // Declared outside the if because gen may point to it until the value is drawn.
    TGenId own;
    if (!gen) {
        own.DataBaseName = shop_.Connection().Name();
        gen = &own;
    }
    // Must come before the number formula, which reads the value as NDOC. If that formula then
    // fails, GeneratorName and NDoc stay set while NumDoc is empty, and the drawn value is not
    // handed back.
    NDoc = gen->GetNextId(name, 1);
    if (numberFormula_.empty()) {
        // Padded to six digits and never cut, so numbers do not repeat
        // after 999999.
        NumDoc = std::to_string(NDoc);
        // 42 becomes "000042". The size test is needed because 6 minus a longer size would wrap
        // round to a huge unsigned count.
        if (NumDoc.size() < 6) NumDoc.insert(0, 6 - NumDoc.size(), '0');
        return;
    }
    std::string number;
    if (evaluate(numberFormula_, number)) NumDoc = number;
}
