#pragma once

// `TfrmRevisionHeaderKart`: the header of a revision (date, number, note,
// full or partial, the price it is counted at, the kinds of movement and
// objects of accounting of its surplus and shortage documents, by storage
// cell or not). It edits the current row of the register that opened it,
// in insert or edit state, and posts it on OK.

#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TShop;
class TShopRevision;
class TEditDate;
namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
} // namespace qx::ui

// A row of one of the card's lists.
struct TRevisionListItem {
    int Id = 0;
    std::string Name;
    // Of a kind of movement: its default object of accounting.
    int CorrOperDefault = 0;
};

// The four lists of the card: the kinds of movement of the settings that
// belong to the section's object of accounting, and the objects of the
// settings that keep no goods by section.
struct TRevisionHeaderLists {
    std::vector<TRevisionListItem> MovesIn, MovesOut, OperIn, OperOut;
};
TRevisionHeaderLists LoadRevisionHeaderLists(TShop& Shop, const TShopRevision& Service, int IdTypeSection);

// The object a kind brings: its default object when listed, else the first
// object (0 for an empty list).
int RevisionDefaultObject(const TRevisionListItem* Kind, const std::vector<TRevisionListItem>& Objects);

class TfrmRevisionHeaderKart : public TFormKart {
public:
    explicit TfrmRevisionHeaderKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRevisionHeaderKart"; }

    // Set by the register before showing.
    TShop* Shop = nullptr;
    TShopRevision* Service = nullptr;
    qx::db::DataSet* Row = nullptr;
    int IdSection = 0;
    int IdTypeSection = 0;
    int IdShopCena = 0;
    bool IsNew = false;
    bool ViewOnly = false;

    TEditDate* edtDate = nullptr;
    qx::ui::Edit* edtNDoc = nullptr;
    qx::ui::Edit* edtPrim = nullptr;
    qx::ui::ComboBox* cbKind = nullptr;
    qx::ui::ComboBox* cbShop = nullptr;
    qx::ui::ComboBox* cbPrice = nullptr;
    qx::ui::ComboBox* cbMovesIn = nullptr;
    qx::ui::ComboBox* cbOperIn = nullptr;
    qx::ui::ComboBox* cbMovesOut = nullptr;
    qx::ui::ComboBox* cbOperOut = nullptr;
    qx::ui::CheckBox* chkByCell = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    TRevisionHeaderLists Lists;
    std::vector<int> ShopIds;

    void FormShow();
    // Writes the card into the row and posts it; false (the card stays)
    // when the dates of actuality refuse the date.
    bool BtnOkClick();
    // A new number by the revision formulas (IDSECTION is the section).
    void GenerateNewNDoc();
    // The picker's id (0 for none).
    static int PickedId(const qx::ui::ComboBox& Box, const std::vector<TRevisionListItem>& List);

private:
    void fillPrices(int IdShop, int NPrice);
    void kindExit(bool Surplus);
};
