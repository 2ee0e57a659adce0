#pragma once

// The trade core's suite database and business object, whose document
// service is TShopDoc.

#include "documents/ShopDoc.h"
#include "trade/core/TradeCoreFixture.h"

class DocumentsFixture : public TradeCoreFixture {
protected:
    TShopDoc& doc() { return ShopDocOf(*shop); }
    static TDateTime date(int y, int m, int d) { return TDateTime::fromDate(y, m, d); }
};
