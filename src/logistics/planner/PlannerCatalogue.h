#pragma once

// The supplier's catalogue of supplier-order planning: a dBASE file the
// supplier delivers, against which the goods of the section are held. Only
// goods found in it are planned; chosen fields of it are shown beside the
// goods, its price can go into the supplier order, and goods fields that
// differ from it are offered for updating.
//
//   TPlannerCatalogue cat(Settings);            // reads the file, sorts its keys
//   int rec = cat.Find(goodsValue, barCode);    // -1: not in the catalogue
//   std::string price = cat.Value(rec, Settings.PriceField);
//
// The lists are lines "DBF field=goods field" (the fields shown are plain
// DBF field names), kept in upper case. A compare line whose DBF field
// contains "ISBN" matches books by bar code: characters 4 to 12 of the
// goods' bar code, looked up at the nearest key of the catalogue's Isbn
// field, must begin that line's DBF value. Any other compare line needs an
// exact key. The lines are tried in order; the first that matches wins.
//
// Keys are sorted in memory for each run: nothing is written beside the
// user's file.

#include "core/data/DbfFile.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class TShop;

// What the page "Дополнительно" of the supplier-planning dialog says of the
// catalogue.
struct TPlannerCatalogueSettings {
    // "Только ТМЦ имеющиеся в таблице".
    bool Use = false;
    std::string File;
    std::vector<std::string> Compare, Show, Update;
    // The DBF field of the price ("" none).
    std::string PriceField;
};

// A line of a list taken apart, upper case; Goods is empty for a line
// of the fields shown.
struct TCatalogueLine {
    std::string Dbf, Goods;
};

// The lines of a memo as the planner keeps them: trimmed, upper case, empty
// ones dropped.
std::vector<std::string> CatalogueLines(const std::vector<std::string>& MemoLines);
TCatalogueLine SplitCatalogueLine(const std::string& Line);
bool IsIsbnLine(const TCatalogueLine& Line);

// The goods columns a catalogue may write: the name, the code, the bar code,
// the unit and the goods' user fields, those the database has.
std::set<std::string> CatalogueUpdateTargets(TShop& Shop);
// The columns of table Label.
std::set<std::string> LabelColumns(TShop& Shop);

// Checks the lists against the catalogue's header and the goods' columns:
// empty when they may be used, else the first bad line named with its list
// ("Список полей для сравнения с DBF файлом, строка 2 (ISBNX=BARCODE): в DBF
// файле нет поля ISBNX").
std::string CheckCatalogueSettings(const TPlannerCatalogueSettings& Settings, const TDbfTable& Header,
                                   const std::set<std::string>& GoodsColumns,
                                   const std::set<std::string>& UpdateTargets);

// One proposed change of a goods card: Field (a goods column, upper case)
// from Old to New.
struct TCatalogueChange {
    int IdLabel = 0;
    std::string Code, Name;
    std::string Field, Old, New;
};

class TPlannerCatalogue {
public:
    // Reads the file (shared) and sorts the keys the compare lines need.
    // Raises std::runtime_error naming the file when it cannot be read.
    explicit TPlannerCatalogue(const TPlannerCatalogueSettings& Settings);

    const TDbfTable& Table() const { return table_; }

    // The record the goods item matches by the first compare line that
    // matches, -1 when none does. GoodsValue gives the goods item's value of
    // a goods column (upper-case name), BarCode its bar code.
    int Find(const std::function<std::string(const std::string& Column)>& GoodsValue, const std::string& BarCode) const;

    // A field's value in a record ("" for no such field); dates as
    // "dd.mm.yyyy".
    std::string Value(int Record, const std::string& Field) const;

    // The update lines whose goods value differs from the record's.
    std::vector<TCatalogueChange> Changes(int Record, int IdLabel,
                                          const std::function<std::string(const std::string& Column)>& GoodsValue) const;

private:
    struct Key {
        std::string value;
        int record;
    };
    const std::vector<Key>& keysOf(int Field) const;

    TPlannerCatalogueSettings settings_;
    TDbfTable table_;
    std::vector<TCatalogueLine> compare_, update_;
    int isbn_ = -1;
    mutable std::vector<std::vector<Key>> keys_;
    mutable std::vector<bool> sorted_;
};

// "Применить": writes the changes into the goods cards. Needs the right to
// edit goods cards (304); all of it in one transaction, with one DocAction
// line per goods item. False with Error when refused or failed (nothing
// written then).
bool ApplyCatalogueChanges(TShop& Shop, const std::vector<TCatalogueChange>& Changes, std::string& Error);
