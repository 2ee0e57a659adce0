// The document form's rules for changing single rows.

#include "documents/forms/FrmDoc.h"

#include "documents/csDocument.h"
#include "trade/core/Shop.h"
#include "users/User.h"

bool TfrmDoc::GetCanDeleteRow() const {
    if (!Move.UseRestrictKPM) return true;
    const TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || !shop->RestrictDelKol) return true;
    return shop->User && shop->User->HasRight(IdReestr, 22);
}
