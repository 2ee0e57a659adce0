#include "platform/devices/CustomerDisplay.h"

namespace qx::devices {

std::string firstChars(const std::string& Text, size_t Chars) {
    size_t bytes = 0;
    for (size_t n = 0; n < Chars && bytes < Text.size(); ++n) {
        ++bytes;
        while (bytes < Text.size() && (static_cast<unsigned char>(Text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return Text.substr(0, bytes);
}

int CustomerDisplaySimulator::showLine(int Line, const std::string& Text) {
    if (!On || Line < 1 || Line > 2) return -1;
    Lines[Line - 1] = firstChars(Text, Width);
    Journal.push_back(std::to_string(Line) + ":" + Lines[Line - 1]);
    return 0;
}

} // namespace qx::devices
