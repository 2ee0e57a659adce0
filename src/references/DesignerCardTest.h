#pragma once

// Trying out a definition's card from the reference designer: the card of
// the kind opened as a user would see it (its OK disabled, so nothing is
// saved) beside `TfrmEditScript`, a small tool window whose buttons open the
// card's event scripts and the focused field's change script; a changed
// script is stored and the card runs it from its next event on.
//
// Each kind registers how its card is made for a test; the designer offers
// "Тест формы" only for kinds that have one.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Form.h"

#include <array>
#include <functional>
#include <string>

class TShop;
class TcsControlsFromBase;

class TfrmEditScript : public qx::ui::Form {
public:
    explicit TfrmEditScript(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmEditScript"; }

    TShop* Shop = nullptr;  // MainShop when none
    qx::ui::Form* TestCard = nullptr;
    TcsControlsFromBase* Builder = nullptr;
    std::string HostKind;   // DefineSprFields.TableName of the fields
    int DefinitionId = 0;

    // Buttons 1 to 5: activation, check, write, change of the focused
    // field, focus change. Their hints are the captions of the editors.
    std::array<qx::ui::Button*, 5> Buttons{};
    // Edits a script text under a caption; false when cancelled. The
    // formula editor in script mode unless replaced.
    std::function<bool(const std::string& Caption, std::string& Text)> EditText;

    // Opens script N (1 to 5); true when a changed text was stored.
    bool EditScriptClick(int N);
    // Closing waits for the test card to be closed.
    bool closeQuery() override;
};

// How a kind's card is made for a test: the card (owned by Owner, its OK
// disabled) and its field builder.
struct TCardTestCard {
    qx::ui::Form* Card = nullptr;
    TcsControlsFromBase* Builder = nullptr;
};
using TCardTestMaker = std::function<TCardTestCard(qx::ui::Component* Owner, int DefinitionId, bool FilterForm)>;
void RegisterCardTestMaker(const std::string& Kind, TCardTestMaker Maker);
const TCardTestMaker* FindCardTestMaker(const std::string& Kind);
// The makers of the cards this module has (user-defined tables, report parameters).
void InstallReferenceCardTests();
