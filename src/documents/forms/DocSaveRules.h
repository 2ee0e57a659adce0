#pragma once

// Rules of the document form's save that need no database.
//
//   Currency x = DocSumRoundingAmount(Currency::fromDouble(12.37), 1);  // 0.02: 12.35 is left

#include "platform/value/Currency.h"

// The amount that takes the document sum down to the step of the kind's
// rounding option (KINROUNDSUMMADOC): 1 five kopecks, 2 ten kopecks,
// 3 fifty kopecks, 4 one rouble, 5 ten roubles; any other option gives 0.
Currency DocSumRoundingAmount(Currency Summa, int Option);

#include <string>
#include <utility>
#include <vector>

// The header line of a document's parallel text copy: name=value pieces
// each ended by ";", the register fields of Main after the fixed ones.
struct TDocTextCopyHeader {
    std::string IdOwner;
    int Id = 0;
    std::string NDoc;
    // Dates as shown in the copy ("dd/mm/yyyy" with "." between parts).
    std::string DateDoc, SrokOpl;
    int IdMoves = 0;
    int IsNP = 0;
    std::string Prim;
    std::string CodeType1, CodeType2, CodeSpr1, CodeSpr2;
    bool IsInvoice = false;
    std::vector<std::pair<std::string, std::string>> MainFields;
    int IdReestrFieldsInDoc = 0;
};
std::string DocTextCopyHeaderLine(const TDocTextCopyHeader& Header);
// The line of the register fields kept in another table: "<TableName=T;
// UniqueKey=ID>;T.Id=<IdDoc>;" and a "T.field=value;" piece per field.
std::string DocTextCopyTableLine(const std::string& Table, int IdDoc,
                                 const std::vector<std::pair<std::string, std::string>>& Fields);
// A value as a piece of the copy: ";" and line breaks become blanks, so a
// value never starts another piece or line.
std::string DocTextCopyValue(std::string Value);
// The copy's file: Folder + the formula's name + ".TXT", the name reduced
// to a plain file name (separators and ".." become "_") so that it stays
// inside the folder; empty when no name is left.
std::string DocTextCopyFileName(const std::string& Folder, const std::string& Name);
