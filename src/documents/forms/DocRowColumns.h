#pragma once

// The columns of the rows grid of the document form as a pure function of
// the kind of movement, the user's right to see sums and the settings; the
// display texts of its price and total columns; the layout key under which
// each user keeps his arrangement; the sort of a viewed document's query.
//
//   TDocRowColumnsInput in;
//   in.Move = move; in.ShowSumma = user may see sums;
//   for (const TDocRowColumn& c : DocRowColumns(in)) grid->addColumn(c.Field, c.Caption, c.Width);

#include "core/data/Currency.h"
#include "trade/core/Moves.h"

#include <string>
#include <vector>

struct TDocRowColumnsInput {
    Moves Move;
    // The user may see prices and sums.
    bool ShowSumma = true;
    // The document is only viewed (its rows come from a query).
    bool Viewing = false;
    // ШТРИХКОД/UseBarCode and BarCodeName.
    bool UseBarCode = true;
    std::string BarCodeName = "Штрих код";
    // НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК/USE_LARGEED and LargeKoefName.
    bool UseLargeEd = false;
    std::string LargeKoefName = "Стандарт";
    // ДОКУМЕНТ/UseDocRowPrim, ПРАЙС/UsePriceGroups.
    bool UseDocRowPrim = false;
    bool UsePriceGroups = false;
    // Batch accounting (ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/UseKartByBatch).
    bool UseKartByBatch = false;
    // The rows carry SummaOutNP.
    bool HasSummaOutNP = false;
    // Goods user fields "name=caption;width", the reference ones among them,
    // and the check-box fields (column field names).
    std::vector<std::string> LabelFields;
    std::vector<std::string> LookupFields;
    std::vector<std::string> CheckBoxFields;
    // Batch user fields "name=caption;width".
    std::vector<std::string> BatchFields;
    // Document chains with a column caption (viewing): "K_CHAIN_" + id, caption.
    std::vector<std::pair<int, std::string>> Chains;
};

struct TDocRowColumn {
    std::string Field;
    std::string Caption;
    int Width = 0;
    // A footer total (a sum) with this display format; empty: no footer.
    std::string FooterFormat;
    bool Hidden = false;
    bool CheckBox = false;
    std::string DisplayFormat;
    bool CaptionCentred = false;
};

std::vector<TDocRowColumn> DocRowColumns(const TDocRowColumnsInput& In);

// The key of a user's stored rows layout: "DOC_" + the register's code, "_Q"
// while viewing.
std::string DocRowsLayoutKey(const std::string& Code, bool Viewing);

// A price shown with the kind's decimals (3 to 7; any other count shows
// two): "### ##0.000" and so on; 0 shows nothing.
std::string DocPriceText(double Value, int Decimals);
// Summa + Summa_Nac as money ("### ##0.00"); nothing when 0.
std::string DocSummaAllText(Currency Summa, Currency SummaNac);

// A viewed document's rows sorted by another column: in the statement's last
// line (its ORDER BY) the whole word NROW becomes DOC.ID and NAME becomes
// L.FULLNAME.
std::string DocViewSortSql(const std::string& Sql);
