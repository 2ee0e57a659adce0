#pragma once

// The rules of the card index window that need no screen: which price kind
// it shows, what its caption says about search and filter, and which of its
// buttons the user's rights leave usable.

#include <functional>
#include <string>

// The price field of the list from КАРТОТЕКА/CenaInKart: 0 "CENA_R", 1
// "LASTCENA_P", 2 none, n of 3 or more "CENAPRICE" + (n - 2); a group whose
// price list has no columns shows the last purchase price.
std::string KartCenaFieldName(int CenaInKart, int PriceColumns);

struct TKartCaptionState {
    std::string BaseCaption;
    int IdAnalogParent = 0;
    bool IsSearch = false;       // a search restricts the list
    std::string SearchField;     // the grid's search field, "" for none
    std::string SearchColumnCaption;  // caption of its column, "" for none
    std::string SearchText;
    bool IsFilter = false;
    std::string FilterCaption;
};

// The window's caption: the base caption with the analog, search and
// filter notes.
std::string KartCaption(const TKartCaptionState& State);

struct TKartButtonRights {
    bool PrintLocked = false;  // print and Excel
    bool EditLocked = false;
    bool InsertLocked = false;
    bool InsertHidden = false;
    bool DeleteLocked = false;
    bool LastCenaEnabled = false;
};

// The buttons by mode and rights; HasRight(kind, id) asks the user's rights.
TKartButtonRights KartButtonRights(bool ByBatch, int IdRights, bool UseRightsOnPrint,
                                   const std::function<bool(int Kind, int Id)>& HasRight);
