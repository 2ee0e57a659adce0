#pragma once

// The trade core's suite database and business object, whose document
// service is TShopDoc.

#include "documents/ShopDoc.h"
#include "trade/TradeCoreInstalled.h"

class DocumentsFixture : public TradeCoreFixture {
protected:
    TShopDoc& doc() { return ShopDocOf(*shop); }
    static TDateTime date(int y, int m, int d) { return TDateTime::fromDate(y, m, d); }
};

// A second workstation on the suite database, as another process would be:
// its own connection, generators and settings store, so that two threads
// never use one connection at once.
struct SecondWorkstation {
    TqxSqlConnection connection{"SecondWorkstation"};
    TGenId gen;
    TcsCommonSetting settings;
    TShop shop;

    explicit SecondWorkstation(const TqxSqlConnection& first) {
        connection.Params = first.Params;
        connection.Open();
        gen.DataBaseName = "SecondWorkstation";
        settings.DatabaseName = "SecondWorkstation";
        settings.GenId = &gen;
        shop.SetDatabaseName("SecondWorkstation");
        shop.MainDatabase = &connection;
        shop.GenId = &gen;
        shop.csCommonSetting = &settings;
    }
};
