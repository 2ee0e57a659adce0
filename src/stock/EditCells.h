#pragma once

// The storage places of one document row while places are described by the
// place reference (SprCells): the place reservations (TempKartByCell) of
// the row in one direction, "+" where its goods will lie, "-" where they are
// taken from. TEditCells holds the rules and the writes; TfrmEditCells
// ("Редактирование мест хранения по строке документа") shows them.
//
//   TEditCells e{.IdSection = 10, .IdLabel = 100, .IdDoc = 1, .IdRowDoc = 11, .TypeMove = "-", .RowKol = 10};
//   if (auto refusal = e.Refusal()) ShowInfo(*refusal);
//   e.SetPlace(7, 3.5, error);           // one transaction, the place card locked first for "-"

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TqxDBGrid;
class TfrmKartByCellDocOutKart;
class TShop;
class TqxSqlConnection;
namespace qx::ui {
class Button;
class MenuItem;
class PopupMenu;
}

// A place with free stock of a goods item: its card's stock less the
// outgoing place reservations of the same section at that place.
struct TFreePlace {
    int IdCell = 0;
    std::string Code, Name;
    double KolInKart = 0, KolInOut = 0;
    double Free() const { return KolInKart - KolInOut; }
};
std::vector<TFreePlace> FreePlacesOfItem(int IdSection, int IdLabel);

// The row ids of a "," list (",12,15," gives 12 and 15); the refusal text
// for an empty list or an item that is no whole number.
std::optional<std::string> ParseRowIdList(std::string_view List, std::vector<int>& Ids);

struct TEditCells {
    int IdSection = 0, IdLabel = 0, IdDoc = 0, IdRowDoc = 0;
    // The section whose places incoming goods are offered (the setting's
    // query for the goods item); 0: the row's section.
    int PlaceSection = 0;
    std::string TypeMove;
    double RowKol = 0;
    // Decimals a quantity keeps (the unit's precision).
    int Decimals = 3;

    // Why the places may not be changed: a document that is not a draft,
    // or a user without the edit right of its kind's register.
    std::optional<std::string> Refusal(TShop& Shop) const;
    // The row's places: place id -> quantity, in place order.
    std::vector<std::pair<int, double>> Places() const;
    double PlaceKol(int IdCell) const;
    double Sum() const;
    // Sets the quantity of a place (a new place row or the existing one),
    // in one transaction: the document is read again under its header's
    // lock and must still be a draft; for "-" the place card of the goods
    // item is locked and what is free there counted again, so that two
    // workstations never take one free quantity (a quantity above the row's
    // old one and above what is free is refused). False with the reason
    // when anything failed or was refused (nothing written).
    bool SetPlace(int IdCell, double Kol, std::string& ErrorText) const;
    bool DeletePlace(int IdCell, std::string& ErrorText) const;
    // The question when the places do not add up to the row, or nothing.
    std::optional<std::string> CloseQuestion() const;

private:
    // What of the place's stock this row may take, read in Conn's
    // transaction: the card's stock less the outgoing reservations of other
    // documents and of the document's other rows.
    double freeForRow(TqxSqlConnection& Conn, int IdCell) const;
};

// Gives every listed row of a document the place with its whole quantity
// in one transaction (their earlier places of that direction go).
bool SetCellForRows(TShop& Shop, int IdSection, const std::string& TypeMove, const std::vector<int>& Rows, int IdCell,
                    std::string& ErrorText);

class TfrmEditCells : public TFormKart {
public:
    explicit TfrmEditCells(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmEditCells"; }

    TEditCells Places;
    TShop* Shop = nullptr;
    bool ViewOnly = false;
    TcsQuery qCells;
    qx::db::DataSource dsCells;
    TqxDBGrid* grdCells = nullptr;
    qx::ui::Button *btnInsert = nullptr, *btnSetPlace = nullptr, *btnEdit = nullptr, *btnDelete = nullptr,
                   *btnRefresh = nullptr, *btnExit = nullptr;
    // The list's popup: the commands of the buttons with their keys.
    qx::ui::PopupMenu* ppCells = nullptr;
    qx::ui::MenuItem *itemInsert = nullptr, *itemSetPlace = nullptr, *itemSetPlaceSep = nullptr, *itemEdit = nullptr,
                     *itemDelete = nullptr, *itemRefresh = nullptr, *itemExit = nullptr;

    void Refresh();
    // Insert: for "-" a place from the free-places list, then its quantity;
    // for "+" the same as SetPlaceClick.
    void InsertClick();
    void SetPlaceClick();
    void EditClick();
    void DeleteClick();
    // Chosen place and quantity (the dialogs' answers): an existing place
    // gets the warning and the sum.
    void TakePlace(int IdCell, double Kol);
    bool closeQuery() override;

private:
    // The place choice of the quantity dialog: for "+" the open places of
    // the place section (else the row's) and those of no section, for "-"
    // every open place.
    void offerPlaces(TfrmKartByCellDocOutKart& Dialog) const;
};

// The routines of reports and scripts (integer results as the functions give).
int EditCellsByRow(int IdLabel, int IdSection, int IdDoc, int IdRowDoc, const std::string& TypeMove, double RowKol);
int ShowCellsByRow(int IdLabel, int IdSection, int IdDoc, int IdRowDoc, const std::string& TypeMove, double RowKol);
int EditCellsByRows(int IdSection, const std::string& TypeMove, const std::string& List);
