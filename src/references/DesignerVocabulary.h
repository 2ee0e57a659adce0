#pragma once

// The script variables a card of a definition offers: the card's own
// properties, the properties of every user-defined field's control, the
// host's values (goods card, document header, payment order, report) and the
// report variables. Each line is "name;group;description", as the variables
// picker of the script editors reads them.

#include <functional>
#include <string>
#include <vector>

class TShop;

struct TDefinitionVocabularyInput {
    std::string Kind;             // the designer's kind ("ANYTABLE", "MAIN", ...)
    int IdTypeSpr = 0;            // the definition
    int PageCount = 0;            // PAGECOUNT of the definition's layout
    int TypeDoc = 0;              // of a document-fields definition
    // Packet input by Space is on and its script page shown: the fields get
    // their packet-input lines.
    bool PacketInputBySpace = false;
    std::string PIFieldName;
    // "FR.name;FR переменные;note" lines, read once per window.
    std::vector<std::string> ReportVariables;
    // The goods service's captions of the bar code and of the pack quantity.
    std::string BarCodeCaption = "Штрих-код";
    std::string PackCaption = "Стандарт";
    // Some group of objects of accounting keeps prices of kind 0.
    bool HasRetailMarkup = false;
};

std::vector<std::string> BuildDefinitionVocabulary(TShop& Shop, const TDefinitionVocabularyInput& Input);

// The goods service's captions of the bar code and of the pack quantity, as
// the goods card shows them: the goods module installs it; without it the
// defaults of the input stand.
using TGoodsCaptionsHook = std::function<void(TShop& Shop, std::string& BarCode, std::string& Pack)>;
TGoodsCaptionsHook& GoodsCaptionsHook();

// The names of a vocabulary (the part before the first ";").
std::vector<std::string> VocabularyNames(const std::vector<std::string>& Lines);
