#pragma once

// The label patterns of the CLP-521Z label printer: two designed layouts of
// six texts and a bar-code panel, rendered without a screen into the
// black-and-white picture the printer gets (only black pixels print), and
// the printing of a filled pattern through the driver: the picture as a
// graphic, the bar code native where the panel says.

#include "equipment/qxCitizenCLP521Z.h"

#include <array>
#include <string>
#include <string_view>

// One component of a pattern form, in pixels.
struct TLabelPatternItem {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int FontHeight = 0;  // pixels
    bool CenterHorizontally = false;
    bool CenterVertically = false;
};

// A pattern form: its client size, "label1" to "label6" and the bar-code
// panel "BarCode" (its caption may hold "90", "180" or "270").
struct TfLabelPattern {
    std::string Name;
    int ClientWidth = 0, ClientHeight = 0;
    std::array<TLabelPatternItem, 6> Labels{};
    // The design-time captions a label keeps when its text is left empty.
    std::array<std::string, 6> Captions{};
    TLabelPatternItem BarCode;
    std::string BarCodeCaption;
};

struct TPatternCLP521Z {
    std::array<std::string, 6> Texts{};
    int BarCodeKind = TqxCitizenCLP521Z::EAN13;
    std::string BarCodeText;
    const TfLabelPattern* Form = nullptr;
};

// The two patterns; only their Form is filled (callers copy and fill them).
const TPatternCLP521Z& LabelPattern1();
const TPatternCLP521Z& LabelPattern2();

// The kind the warehouse order forms choose: EAN-13 for a trimmed text of 13
// characters, else Codabar.
int LabelBarCodeKind(std::string_view BarCode);

// The pattern's form with its texts, as a black-and-white picture of the
// form's client area (a pixel prints when it is dark).
LabelBitmap RenderLabelPattern(const TPatternCLP521Z& Pattern);

// Renders the pattern (when it has a form), places the bar code by the
// panel and sends the label: the driver's Print.
void PrintLabelPattern(TqxCitizenCLP521Z& Printer, const TPatternCLP521Z& Pattern);
