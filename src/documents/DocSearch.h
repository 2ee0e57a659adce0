#pragma once

// The document search card's condition: which documents a document may be
// filled from (period, direction, number, kind of movement, object of
// accounting, analytic record, the kinds the setting ReestrDocShow_Moves
// allows), as a condition on Main with bound parameters for the document
// list window. A pure function of the card's entries.
//
//   TDocSearchInput in;
//   in.Direction = "+"; in.MovesList = "3,8";
//   TSqlCondition c = DocSearchCondition(in);   // "IdMoves > 0 AND TypeMove = :TypeMove ..."

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"

#include <optional>
#include <string>

struct TDocSearchInput {
    // "", "+", "-" or "*".
    std::string Direction;
    std::optional<TDateTime> Date1, Date2;
    // ОСНОВНАЯ_НАСТРОЙКА/MinDateDocView: no document before it is listed.
    TDateTime MinDateDocView;
    std::string NDoc;
    // The character length of Main.NDoc.
    int NDocLength = 10;
    std::string LikeSymbol = "%";
    int IdMoves = 0, IdType = 0, IdSpr = 0;
    // РЕЕСТРЫ_ДОКУМЕНТОВ/ReestrDocShow_Moves: the kinds offered and picked.
    std::string MovesList;
};

TSqlCondition DocSearchCondition(const TDocSearchInput& Input);

// The kinds of movement the card offers: open kinds, of the setting's list
// when it names any, of one direction when "+" or "-" is chosen.
TSqlCondition DocSearchMovesCondition(const std::string& MovesList, const std::string& Direction);

// Whether the picked documents may drive stock below zero: the common
// setting RedKol (0 allowed, 1 warning, 2 forbidden) is not "forbidden", or
// the card's check box is shown and unchecked.
bool DocSearchAllowRedKol(int RedKol, bool CheckBoxShown, bool Checked);
