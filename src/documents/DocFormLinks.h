#pragma once

// The document form is a module of its own above the document service: the
// service, its register and its script object reach the form only through
// these links, which the form's module sets when the program starts. A link
// left empty means the program has no document form; the callers say so.

#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>

class TShop;
class TcsDocument;

// What the script object's Interactive* methods hand the form: the document's
// header (in edit or insert state, prepared and locked by the caller), the
// sides and the rights.
struct TScriptDocForm {
    // 0 view, 1 edit, 2 new.
    int DocState = 0;
    bool ShowSums = true;
    // The object of accounting of the side the register stands on, its group.
    Opers Oper;
    Shops Shop;
    Moves Move;
    int IdReestr = 0;
};

struct TDocFormLinks {
    // Opens a stored document by id: for viewing, or a draft for editing
    // under its record lock (taken and released by the form). False: not
    // opened (told to the user) or not saved.
    std::function<bool(TShop& Shop, int IdDoc, bool ViewOnly)> OpenDoc;
    // Shows the script document's header in the form modally; gives the id
    // of the saved document, 0 when the user cancelled.
    std::function<int(TcsDocument& Document, const TScriptDocForm& Request)> ShowDocument;
};

TDocFormLinks& DocFormLinks();
