#pragma once

// What the row card shows for one row, decided in one place: the font and
// width, which controls are visible and enabled, their captions, decimals
// and lengths, the order in which Tab reaches them and where the focus
// starts. The card fills the two structs at show, calls RowKartView and
// applies the result; tests call it directly.
//
//   TRowKartViewSettings s; s.Move.KolFontSize = 14;
//   TRowKartViewContext c; c.NewRow = true;
//   TRowKartView v = RowKartView(c, s);   // v.FontSize 14, v.LabelsBold, v.FontName "Arial"

#include "trade/core/Moves.h"

#include <string>
#include <vector>

// The program's and the kind of movement's settings that shape the card.
struct TRowKartViewSettings {
    Moves Move;
    // ДОКУМЕНТ/UseDocRowPrim, KolLargeIsFirstInDocKart, CenaIsFirstInDocKart.
    bool UseDocRowPrim = false;
    bool KolLargeIsFirstInDocKart = true;
    bool CenaIsFirstInDocKart = false;
    // The program-wide form font size (14 on a small monitor, else 0).
    int FormFontSize = 0;
    // Batch accounting is on: the card has the batch panel.
    bool BatchAccounting = false;
    // The screen, for the width of a card spread over it and for scaling.
    int ScreenWidth = 1920;
    int PixelsPerInch = 96;
};

// The opening: what the opener hands over and what the row and its goods
// item hold.
struct TRowKartViewContext {
    bool ShowSumma = true;
    bool IsNP = false;
    bool FromLargeKart = false;
    double CursDoc = 0;
    std::string CurrencyCode;
    int CurrencyExactSum = 2;
    // 0 hidden; 1 shown, no tab stop; 2 a tab stop; 3 a tab stop focused at show.
    int ModelCalcMode = 0;
    // The row is new (insert state) and the goods panel is left enabled by
    // the opener.
    bool NewRow = false;
    bool GoodsPanelEnabled = true;
    // The row's goods item (0: none) and what the card needs of it and of
    // its category.
    int IdLabel = 0;
    int IdCategory = 0;
    double LargeKoef = 0;
    bool UseEdLarge = false;
    bool OnlyLargeInDoc = false;
    int KolRound = 0;
    bool PieceUnit = false;
    std::string Ed, EdLarge;
    // Shipped of the row, and its unit as the row has it.
    double KolInvoiceOut = 0;
    std::string RowEd;
    // The document form lets quantities and sums be changed by row.
    bool KolEditedByRow = true;
    bool SummaEditedByRow = true;
};

// Where the focus goes when the card is up.
enum class RowKartStartFocus { Goods, AfterGoods, Cancel, ModelCalc };

struct TRowKartView {
    // Font: size, bold labels, bold edits (from 11 on), face; the stock
    // panel's face and size; the form's width (the whole screen less 10
    // pixels with a font above 20).
    int FontSize = 8;
    bool LabelsBold = false;
    bool EditsBold = false;
    std::string FontName;
    std::string KolFreeFontName;
    int KolFreeFontSize = 14;
    int FormWidth = 0;
    bool SpansScreen = false;

    // Visible.
    bool PrimShown = false;
    bool CenaShown = true;       // pnlCena
    bool CurrencyShown = false;  // pnlCurrencyCena, pnlCurrencySum
    bool SumShown = true;        // lblSum, edtSumma
    bool NPShown = false;
    bool Cena_RShown = false;
    bool NacShown = true, SummaNacShown = true, SummaAllShown = true;
    bool KartTempShown = false;
    bool BatchShown = false;
    bool PacksShown = false;  // lblEdLarge, edtKolLarge, lblKol
    bool ModelCalcShown = false;
    bool ModelCalcTabStop = false;

    // Enabled.
    bool Cena1Enabled = true;  // edtCena, edtSumma, edtCurrencyCena, edtCurrencySum
    bool Cena2Enabled = true;  // edtCena_all, edtNacenka, edtSumma_all, edtSumma_nac
    bool KolEnabled = true;
    bool KolLargeEnabled = true;
    bool GoodsEnabled = true;
    bool InputEnabled = true;  // Panel2, the whole input area
    bool OkEnabled = true;

    // Captions.
    std::string CenaCaption, Cena2Caption, NacCaption, SummaNacCaption, SummaAllCaption, SumCaption;
    std::string CurrencyCenaCaption, CurrencySumCaption;
    std::string EdLargeCaption;

    // Decimals and lengths of the number edits.
    int CenaDecimals = 2, CenaLength = 13;
    int Cena2Decimals = 2, Cena2Length = 13;
    int SumDecimals = 2, SumLength = 13;
    int CurrencyDecimals = 2;
    int KolDecimals = 3, KolLength = 12;
    int KolLargeDecimals = 3, KolLargeLength = 12;

    // Order of the rows and of the two quantity edits; the controls in the
    // order Tab reaches them (only those shown and taking the focus).
    bool CenaFirst = false;
    bool KolLargeFirst = false;
    std::vector<std::string> TabOrder;

    // A shipped row: the warning shown and the card read-only.
    std::string Warning;
    RowKartStartFocus Focus = RowKartStartFocus::Goods;
};

TRowKartView RowKartView(const TRowKartViewContext& Context, const TRowKartViewSettings& Settings);

// n pixels at 96 dots per inch on a screen of PixelsPerInch.
int RowKartScale(int Pixels, int PixelsPerInch);
