#pragma once

// Production: write-off documents to production formed from a document by
// the composition of its goods.

#include <functional>
#include <string>

class TShopCalculation {
public:
    // Forms the write-off documents of a document; false with the reason
    // in ErrorText.
    bool MakeFactoryDoc(int IdDoc);
    std::string ErrorText;
};

// The production bill of materials of a goods item, as the production module
// offers it to the goods windows: its window (unset while the module is not
// part of the program) and the categories that are products (comma list;
// empty: any).
struct TProductionSpecification {
    std::function<void(int IdLabel)> Show;
    std::string ProductCategories;
};
TProductionSpecification& ProductionSpecification();
