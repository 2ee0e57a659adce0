#pragma once

// `TcsEditFormulaNDoc`: the formula field of document-number formulas. Its
// formula editor offers the fields of the document header and the
// variables the numbering of documents knows; the list is made once, at the
// first opening, and put in place of the shared variable catalogue every
// time the editor opens.

#include "ui/base/MsgEditFormula.h"

#include <string>
#include <vector>

class TShop;

class TcsEditFormulaNDoc : public TcsEditFormula {
public:
    explicit TcsEditFormulaNDoc(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsEditFormulaNDoc"; }

    // "name;category;description" lines.
    std::vector<std::string> Variables;
    // The business object whose header fields are listed (MainShop when none).
    TShop* Shop = nullptr;

    void FillVariables();
    void BeforeEdit();
};
