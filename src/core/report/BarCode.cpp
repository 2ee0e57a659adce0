/*
 * Turns a code into a row of modules or a square of cells, leaving the drawing to the caller.
 * EncodeBars builds EAN codes from digit patterns and Code 128 from a table of widths, adding the
 * guards, check symbol and stop itself, while EncodeQr passes the bytes to libqrencode. No state
 * is kept between calls, and input that does not fit the chosen kind gives an empty result instead
 * of an exception.
 */
#include "core/report/BarCode.h"

#include <qrencode.h>

#include <array>

namespace qx::report {

namespace {

constexpr std::array<const char*, 10> kEanL = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which of the left six digits of EAN-13 use the G set, by the first digit.
constexpr std::array<const char*, 10> kEanParity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                    "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// The right-hand patterns are the left ones inverted, so no second table is needed: 0 is 0001101
// in kEanL and 1110010 here. d is a table index and must be 0 to 9.
std::string eanR(int d) {
    std::string r = kEanL[d];
    for (char& c : r) c = c == '0' ? '1' : '0';
    return r;
}
// The G set is the right-hand pattern read backwards: for 0, 1110010 becomes 0100111.
std::string eanG(int d) {
    std::string r = eanR(d);
    return std::string(r.rbegin(), r.rend());
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Widths of bar, space, bar ... of the Code 128 symbols 0-105, and the stop.
constexpr std::array<const char*, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven widths where the other symbols have six, so the code ends on a bar.
constexpr const char* kCode128Stop = "2331112";

// Begins with a bar whatever out already holds: "212222" adds 11011001100. A six-width symbol ends
// on a space, so the next can follow directly.
void appendWidths(std::string& out, const char* widths) {
    bool bar = true;
    for (const char* w = widths; *w; ++w, bar = !bar) out.append(static_cast<size_t>(*w - '0'), bar ? '1' : '0');
}

} // namespace

int EanCheckDigit(std::string_view digits) {
    // Weights 3 and 1 alternate from the rightmost digit.
    int sum = 0;
    // The check digit is not in digits yet, so the rightmost one gets 3. For 1234567 the sum is
    // 60, and the outer % 10 below turns 10 into 0.
    int weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

std::string EncodeBars(BarCodeKind kind, std::string_view code) {
    switch (kind) {
    case BarCodeKind::EAN13:
    case BarCodeKind::EAN8: {
        const size_t n = kind == BarCodeKind::EAN13 ? 12 : 7;
        // A check digit that was passed in is accepted but dropped and computed again, not
        // compared.
        if (!allDigits(code) || (code.size() != n && code.size() != n + 1)) return {};
        std::string d(code.substr(0, n));
        d += static_cast<char>('0' + EanCheckDigit(d));
        std::string out = "101";
        if (kind == BarCodeKind::EAN13) {
            // The first digit has no bars of its own; it shows in the choice of L or G for the
            // next six.
            const char* parity = kEanParity[d[0] - '0'];
            for (int i = 1; i <= 6; ++i) out += parity[i - 1] == 'L' ? kEanL[d[i] - '0'] : eanG(d[i] - '0');
            out += "01010";
            for (int i = 7; i <= 12; ++i) out += eanR(d[i] - '0');
        } else {
            for (int i = 0; i < 4; ++i) out += kEanL[d[i] - '0'];
            out += "01010";
            for (int i = 4; i < 8; ++i) out += eanR(d[i] - '0');
        }
        out += "101";
        return out;
    }
    case BarCodeKind::Code128: {
        if (code.empty()) return {};
        std::string out;
        int check = 104;  // start B
        appendWidths(out, kCode128[104]);
        int pos = 1;
        for (unsigned char c : code) {
            if (c < 32 || c > 126) return {};
            const int v = c - 32;
            appendWidths(out, kCode128[v]);
            // Each value counts times its position from 1. For "A" the sum is 104 + 33 * 1 = 137,
            // and 137 % 103 picks symbol 34.
            check += v * pos++;
        }
        appendWidths(out, kCode128[check % 103]);
        appendWidths(out, kCode128Stop);
        return out;
    }
    case BarCodeKind::QR: return {};
    }
    return {};
}

QrMatrix EncodeQr(std::string_view text) {
    QrMatrix m;
    const std::string s(text);
    // Version 0 lets the library choose the size; a null result leaves the matrix at size 0.
    QRcode* q = QRcode_encodeData(static_cast<int>(s.size()), reinterpret_cast<const unsigned char*>(s.data()), 0,
                                  QR_ECLEVEL_M);
    if (!q) return m;
    m.size = q->width;
    m.cells.resize(static_cast<size_t>(q->width) * q->width);
    // The low bit of a libqrencode cell is its colour; the other bits describe its role.
    for (size_t i = 0; i < m.cells.size(); ++i) m.cells[i] = q->data[i] & 1;
    QRcode_free(q);
    return m;
}

} // namespace qx::report
