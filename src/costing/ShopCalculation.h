#pragma once

// Production: write-off documents to production formed from a document by
// the composition of its goods.

#include <string>

class TShopCalculation {
public:
    // Forms the write-off documents of a document; false with the reason
    // in ErrorText.
    bool MakeFactoryDoc(int IdDoc);
    std::string ErrorText;
};
