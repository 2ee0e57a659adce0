// One record line of an exchange file ("DOC.KOL=2;DOC.CENA=10,5;"): its items
// and the numbers in them, as the invoice rows loader reads them. Any line
// splits without a fault, and a number is taken only when it is a plain
// decimal: finite, without an exponent or a hexadecimal form. A whole number
// is read exactly: written back it gives the digits of the text.

#include "exchange/ExchangeFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(bytes), size);
    for (const auto& [name, value] : SplitExchangeItems(line)) {
        if (name.find(';') != std::string::npos) std::abort();
        std::int64_t whole = 0;
        bool tooLarge = false;
        if (ParseExchangeInteger(value, whole, &tooLarge)) {
            if (tooLarge) std::abort();
            // The text's sign and digits, leading zeros and a fraction of
            // zeros left out.
            std::string digits;
            bool negative = false, point = false;
            for (char c : value) {
                if (c == '-') negative = true;
                else if (c == '.' || c == ',') point = true;
                else if (c >= '0' && c <= '9' && !point && !(digits.empty() && c == '0')) digits += c;
            }
            if (digits.empty()) digits = "0";
            else if (negative) digits = "-" + digits;
            if (std::to_string(whole) != digits) std::abort();
        }
        double v = 0;
        if (!ParseExchangeNumber(value, v)) continue;
        if (!std::isfinite(v) || std::fabs(v) >= 1e19) std::abort();
        for (char c : value)
            if (c == 'e' || c == 'E' || c == 'x' || c == 'X' || c == 'n' || c == 'N') std::abort();
    }
    return 0;
}
