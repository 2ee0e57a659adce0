#pragma once

// What the designer's tools store while a card is tried out: the event
// scripts of a definition and the change scripts of its fields, written only
// when their text changed; and the value a report parameter hands its report
// variable.

#include "core/data/Variant.h"

#include <string>

class TShop;

// The value of a report variable for a parameter field of a type, from the
// text the card holds: a date (types 4 and 19; the empty date when the text
// is none), the text or the integer 0 (reference ids and numbers), else the
// text.
::Variant ReportParameterValue(int FieldType, const std::string& Text);

// Stores an event script of a definition of a kind when NewText differs from
// OldText; true when it was written. The column must be one of the event
// scripts; an empty text is stored as null.
bool WriteDefinitionScript(TShop& Shop, const std::string& Kind, int IdTypeSpr, const std::string& Column,
                           const std::string& OldText, const std::string& NewText);
// The same for the change script of a field.
bool WriteFieldChangeScript(TShop& Shop, const std::string& Kind, int IdTypeSpr, const std::string& FieldName,
                            const std::string& OldText, const std::string& NewText);
