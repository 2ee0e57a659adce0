#pragma once

// Bar codes of report objects: the modules of a linear code as a text of
// '1' (bar) and '0' (space), and QR codes as a square of dark cells.

#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportObjects.h"

namespace qx::report {

// EAN-13 (12 or 13 digits: the check digit is computed), EAN-8 (7 or 8
// digits), Code 128 (set B: printable ASCII). Empty when the code cannot be
// encoded in that kind.
std::string EncodeBars(BarCodeKind kind, std::string_view code);

// The check digit of an EAN code given without it.
int EanCheckDigit(std::string_view digits);

struct QrMatrix {
    int size = 0;
    std::vector<unsigned char> cells;  // row by row, 1 = dark
    bool dark(int x, int y) const { return cells[static_cast<size_t>(y) * size + x] != 0; }
};
// A QR code (error correction level M, UTF-8 bytes); size 0 when it does not fit.
QrMatrix EncodeQr(std::string_view text);

} // namespace qx::report
