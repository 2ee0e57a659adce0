#pragma once

// The price-tag list of the workstation and the goods it is marked from.
// The tag list is the local table "cennic" (one row per goods item with its
// number of tags, price, code and name); printing expands it into
// "CennicPrint", one row per tag, for the reports of folder 22. Both are
// local working tables (never in the enterprise database), made anew when
// the list object is made.
//
//   TCennicList tags(localDb);
//   tags.Mark({12, "A1", "Яблоки", money(10)});    // one tag
//   tags.SetKol(goods, 2.9);                       // two tags
//   tags.PreparePrint(IdShop);                     // CennicPrint filled
//
// The goods query of the tag window is built by CennicGoodsQuery with every
// id and the typed search text bound.

#include "core/data/CommonSql.h"
#include "platform/value/Currency.h"

#include <string>
#include <vector>

namespace qx::db {
class LocalDatabase;
}

struct TCennicGoods {
    int Id = 0;
    std::string Code;
    std::string FullName;
    Currency Price;
};

struct TCennicRow {
    int Id = 0;
    std::string FullName, Code;
    int Kol = 0;
    Currency Price;
};

class TCennicList {
public:
    explicit TCennicList(qx::db::LocalDatabase& Db);
    // Drops and makes both tables; the boxes of a failure are shown and the
    // list works on whatever tables exist.
    void CreateTables();
    qx::db::LocalDatabase& Database() const { return db_; }

    // Space: a new item gets one tag, a marked one keeps its number; price,
    // code and name are taken anew.
    void Mark(const TCennicGoods& Goods);
    // A typed number of tags (truncated: 2.9 is 2); 0 removes the item.
    void SetKol(const TCennicGoods& Goods, double Value);
    // The same for a row of the tag list.
    void SetRowKol(int Id, double Value);
    // Adds the item with one tag unless it is in the list.
    bool AddIfMissing(const TCennicGoods& Goods);
    void Delete(int Id);
    void Clear();
    // "Поменять выделение": the goods of the list not yet marked, each with
    // one tag; every item marked before goes (also those outside the list).
    void Invert(const std::vector<TCennicGoods>& List);
    // One CennicPrint row per tag (id 1..Kol per item); the rows printed.
    int PreparePrint(int IdShop);
    std::vector<TCennicRow> Rows() const;

private:
    qx::db::LocalDatabase& db_;
};

// The price field of the tags by ПЕЧАТЬ_ЦЕННИКОВ/CenaInCennicPrint: 0
// "CENA_R", 1 "LastCena_P", 2 none, n >= 3 "CenaPrice" + (n - 2).
std::string CennicPriceField(int Choice);

struct TCennicQueryOptions {
    bool IsKart = false;
    int IdShop = 0;
    int IdSection = 0;
    bool OnlyOstatki = false;
    // A LabelCena column ("CENA_R", "CENAPRICE2" ...; checked by the caller
    // against the catalogue) or empty.
    std::string PriceField;
    // The ORDER BY list (expressions of the goods grid's sort fields);
    // empty: L.FullName_IND.
    std::string OrderBy;
    // The incremental search: its field (L.FULLNAME_IND, L.CODE, a column of
    // Label) and the typed text.
    bool Search = false;
    std::string SearchField;
    std::string SearchText;
    std::string LikeSymbol = "%";
    // The goods filter (bound) when on.
    bool FilterOn = false;
    TSqlCondition Filter;
};

// The tag window's goods grid: its field names as they stand in the goods
// query's ORDER BY and search (Label_FullName=L.FullName_IND, ...,
// LabelCena_CenaPrice<n> for each of the price columns, then the card
// index's Kart_* names).
std::vector<std::string> CennicSortReplaces(int PriceColumns);

// The goods query of the tag window: columns Label_Id, Label_Code,
// Label_FullName, Label_FullName_IND, Label_Ed, Label_BarCode,
// Label_LargeKoef, Label_Koltek (card index), CenaPrice, CenaInDoc, kol.
TSqlCondition CennicGoodsQuery(const TCennicQueryOptions& Options);
