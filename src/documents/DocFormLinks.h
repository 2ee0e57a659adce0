#pragma once

// The document form is a module of its own above the document service: the
// service, its register and its script object reach the form only through
// these links, which the form's module sets when the program starts. A link
// left empty means the program has no document form; the callers say so.

#include "core/data/Currency.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <string>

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

// The document form or goods-selection card on screen, as report functions
// and scripts reach it: they act on the open document only through this,
// and only while it shows (the innermost one when a card shows over the
// form).
class TOpenDocForm {
public:
    virtual ~TOpenDocForm() = default;
    // A form option by name (compared upper-cased); false with Error when
    // the value is refused (the option keeps its old value).
    virtual bool SetOption(const std::string& Name, const std::string& Value, std::string& Error) = 0;
    // The discount note of the goods-selection card.
    virtual void SetDiscountNote(const std::string& Note) = 0;
    // The taxes of the rows computed again.
    virtual void RecalcTaxes() = 0;
    // The rows union; it changes nothing on the rows.
    virtual void UnionRows() = 0;
    // The rows and the totals read again.
    virtual void RefreshRows() = 0;
    // The document's discount given to its rows: Percent off the kind's
    // price column, or Summa spread over the rows. False with Error when the
    // rows cannot take it (the document is only viewed, the kind names no
    // price column); the rows are then as they were.
    virtual bool CalcDiscount(double Percent, std::string& Error) = 0;
    virtual bool CalcDiscountBySumma(Currency Summa, std::string& Error) = 0;
};

// The open form shown now, null when none.
TOpenDocForm* CurrentOpenDocForm();

// Registers a form for as long as it shows.
class TOpenDocFormScope {
public:
    explicit TOpenDocFormScope(TOpenDocForm& Form);
    ~TOpenDocFormScope();
    TOpenDocFormScope(const TOpenDocFormScope&) = delete;
    TOpenDocFormScope& operator=(const TOpenDocFormScope&) = delete;

private:
    TOpenDocForm* form_;
};
