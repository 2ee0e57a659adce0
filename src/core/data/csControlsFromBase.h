#pragma once

// Routines of user fields that the cards, the reference designer and the
// trade core all need; they sit below all three.

#include <string_view>

// The kinds of reference a reference-valued user field may point to (the
// first part of its FieldSpr text).
enum TFieldSprKind : int {
    fskAttribute = 0,  // attribute dictionary (SprAttr; the id is the attribute group)
    fskAnalytic = 1,   // analytic reference (CommonSpr; the id is its Id_Type)
    fskPickList = 2,   // pick list registered in DefineAnySpr (the id is that row)
    fskAnyTable = 3,   // user-defined table (the id is its DefineSprInAnyTable row)
    fskGoods = 4,      // goods catalogue (Label; needs no id)
};

// Splits a FieldSpr text such as "3;17" or "3,17" into the kind and the id
// (the integer in the up to 20 characters after the separator). A part that
// is not a number is 0. A kind below 0, or an id of 0 or less for any kind
// but goods, shows "Определите вид справочника для поля <FieldName>" with
// the IdTypeSpr; Kind and Id keep what was read and callers go on with them.
void ParseFieldSprRef(std::string_view FieldSpr, std::string_view FieldName, int& Kind, int& Id, int IdTypeSpr);
