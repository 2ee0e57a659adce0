#include "goods/GoodsSchema.h"

namespace schema {

Unit goodsSchema() {
    Unit u;
    u.name = "goods";
    // Regrading statements; IdTypeSection is the object of accounting of the
    // warehouse section they work in.
    u.tables.push_back({"ResortHeader", {{"Id", "INTEGER NOT NULL"}, {"IdTypeSection", "INTEGER"}}, "Id"});
    u.generators.push_back({"RESORTHEADER", "ResortHeader"});
    // The stock card index: a row per goods item and warehouse section with
    // its opening (Kol0) and current (KolTek) quantity.
    u.tables.push_back({"Kart",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"Kol0", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolTek", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.indexes.push_back({"Kart_Section", "Kart", "IdSection", false});
    // Goods items: FullName_IND is the upper-case copy of the name that lists
    // search and sort by.
    u.tables.push_back({"Label",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Code", "VARCHAR(15)"},
                         {"FullName", "VARCHAR(200)"},
                         {"FullName_IND", "VARCHAR(200)"},
                         {"Ed", "VARCHAR(10)"},
                         {"BarCode", "VARCHAR(30)"},
                         {"IdCategory", "INTEGER"},
                         {"NDS", "DOUBLE PRECISION DEFAULT 0"},
                         {"NP", "DOUBLE PRECISION DEFAULT 0"},
                         {"LargeKoef", "DOUBLE PRECISION DEFAULT 0"},
                         {"RecordColor", "INTEGER"},
                         {"RecordFont", "VARCHAR(40)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"LABEL", "Label"});
    u.indexes.push_back({"Label_Code", "Label", "Code", false});
    u.indexes.push_back({"Label_BarCode", "Label", "BarCode", false});
    u.indexes.push_back({"Label_FullName_IND", "Label", "FullName_IND", false});
    // Further bar codes of an item (when several per item are kept).
    u.tables.push_back({"LabelBarCode", {{"Id", "INTEGER NOT NULL"}, {"IdLabel", "INTEGER"}, {"BarCode", "VARCHAR(30)"}},
                        "Id"});
    u.generators.push_back({"LABELBARCODE", "LabelBarCode"});
    u.indexes.push_back({"LabelBarCode_BarCode", "LabelBarCode", "BarCode", false});
    // Goods categories: the batch field list of their items and how many
    // characters the goods search needs before it asks the server
    // (NStartSearch) and before it filters the loaded rows (NLocalSearch).
    u.tables.push_back({"LabelCategory",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"IdBatchList", "INTEGER DEFAULT 0"},
                         {"NStartSearch", "INTEGER DEFAULT 0"},
                         {"NLocalSearch", "INTEGER DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    // Needed by the stock effects of documents: the cost-price date of an
    // item (the earliest document date from which its cost price is to be
    // recalculated), the generator of Kart, and the pairs of goods items
    // and their suppliers.
    u.tables.push_back({"Label", {{"Id", "INTEGER NOT NULL"}, {"DateSeb", "DATE"}}, "Id"});
    u.generators.push_back({"KART", "Kart"});
    u.tables.push_back({"LabelIn", {{"IdLabel", "INTEGER NOT NULL"}, {"IdSpr", "INTEGER NOT NULL"}}, ""});
    u.indexes.push_back({"LabelIn_Label_Spr", "LabelIn", "IdLabel, IdSpr", true});
    return u;
}

} // namespace schema
