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

// The search pattern of a typed text: trimmed, "*" as the LIKE symbol, the
// symbol appended when the text does not end with it; empty for no text.
std::string KartSearchPattern(const std::string& Text, const std::string& LikeSymbol);

// The search and filter state of the card index and what the search edit,
// the filter dialog and the filter-off button do to it.
struct TKartSearchState {
    bool IsSearch = false;
    std::string SearchText;  // the pattern, with its trailing LIKE symbol
    bool IsFilter = false;
    std::string FilterSQL;
    std::string FilterCaption;
    bool SearchInFiltrVisible = false;
    bool SearchInFiltrDown = false;

    // The search edit holds EditText. LocalFilter is asked to narrow the
    // rows already loaded; when it does (the text grew from the last
    // pattern), nothing else changes. Otherwise the filter is dropped unless
    // "Искать в отфильтрованном" is shown and down, and the search follows
    // the text. True when the list has to be built again.
    bool SearchChanged(const std::string& EditText, const std::string& LikeSymbol,
                       const std::function<bool()>& LocalFilter);
    // The filter dialog's answer: a condition switches the filter on and the
    // search off; an empty one is the filter-off button.
    void FilterChosen(const std::string& Condition, const std::string& Caption);
    // The filter-off button: neither filter nor search applies; their texts stay.
    void FilterOff();
    // A new section: no filter, no search, the button hidden.
    void Reset();
};

// The markup of the first price column over the last purchase price, as the
// bottom panel shows it: empty without the column, "?%" for a last price of
// 0, else the percentage "0.##" and "%".
std::string KartMarkupText(bool HasPriceColumn, double Price1, double LastCena);
