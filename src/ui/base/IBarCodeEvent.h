#pragma once

// A form that accepts scanned codes itself: the trade core hands a scanned
// code to the active form when it is one, else types it into the active
// control. Forms of every layer above implement it, so it lives here with
// the base forms rather than with the scanner.

#include <string>

class IBarCodeEvent {
public:
    virtual ~IBarCodeEvent() = default;
    virtual void BarCodeEvent(std::string& BarCode) = 0;
};
