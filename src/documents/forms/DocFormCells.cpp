// Which of the storage-place commands of the rows the document form offers.

#include "documents/forms/FrmDoc.h"

#include "documents/csDocument.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"

void TfrmDoc::showCellOutItem() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const bool cells = shop && shop->UseKartByCell && Document && !Document->CellTableName.empty();
    // Outgoing places: a "-" document, or a "+" one whose other side keeps
    // goods rows (an internal transfer).
    bool out = cells && IdMoves > 0 && !IsViewOnly() && canEditRows() && Move.AutoDocByCell && !Move.IsInvoice;
    if (out && Move.TypeMove != "-") {
        Opers corr;
        if (Move.TypeMove == "+" && corrOperType() > 0) shop->ReadOpers(corrOperType(), corr);
        out = Move.TypeMove == "+" && corr.Has_row == 1;
    }
    itemKartByCellOut->setEnabled(out);
    itemKartByCellOut->setVisible(out);
}
