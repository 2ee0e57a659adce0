#pragma once

// Confirmation of a document's quantities with a bar-code scanner.
//
//   TShopScannerAccept accept;
//   accept.Run(IdDoc);

#include <string>

class TShopScannerAccept {
public:
    // False when nothing was confirmed; the reason in ErrorText.
    bool Run(int IdDoc);
    std::string ErrorText;
};
