#pragma once

// The customer display as a driver: two lines of 20 characters facing the
// buyer. CustomerDisplaySimulator keeps what it shows, for tests and for a
// workstation without a display.

#include <array>
#include <string>
#include <vector>

namespace qx::devices {

class CustomerDisplay {
public:
    static constexpr int Width = 20;
    virtual ~CustomerDisplay() = default;
    virtual bool connected() = 0;
    // Line 1 or 2; the text is cut to the width. 0 when shown.
    virtual int showLine(int Line, const std::string& Text) = 0;
};

// The first Chars characters of a UTF-8 text.
std::string firstChars(const std::string& Text, size_t Chars);

class CustomerDisplaySimulator : public CustomerDisplay {
public:
    bool On = true;
    // What the display shows now, and every line shown ("1:text"), in order.
    std::array<std::string, 2> Lines;
    std::vector<std::string> Journal;

    bool connected() override { return On; }
    int showLine(int Line, const std::string& Text) override;
};

} // namespace qx::devices
