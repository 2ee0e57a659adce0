#pragma once

// The costing card: one calculation of a dish (RESTAURANT_CALCS with its
// ingredients in RESTAURANT_CALCITEMS) or of a finished or semi-finished
// product (MF_CALCULATION with MF_LABELCALCULATION), viewed or edited in a
// modal window: the costed item, the date it applies from, the ingredient
// rows with the composition of composite ingredients, the estimated cost,
// margin, output and nutrients, and the preparation method. The rows and
// figures come from TRestaurantCalcModel; the card shows them, takes the
// user's edits, saves the calculation and writes prices back.
//
//   ShowRestaurantCalcKart(IdCalc, IdShop, 2, true, true);  // edit a product calculation
//   int id = ShowRestaurantCalcKart(0, IdShop, 2, false, false);  // a new dish calculation

#include "costing/RestaurantCalcModel.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::ui {
class ComboBox;
class DataGrid;
class DateTimeEdit;
class GroupBox;
class Label;
class NumberEdit;
class PageControl;
class PopupMenu;
class MenuItem;
class RadioGroup;
class SpinEdit;
class TabSheet;
} // namespace qx::ui

namespace qx::db {
class LocalDatabase;
}

class TShop;
class TShopAnyTableListingPanel;
class TShopAnyTableSprPanelCode;
class TShopLabelPanelCode;
class TcsDbNavigator;
class TcsPanelEditMemo;

class TfrmRestaurantCalcs : public TFormKart {
public:
    // IsProduct: a calculation of a finished or semi-finished product, else
    // of a dish. Prices are those of shop IdShop.
    TfrmRestaurantCalcs(qx::ui::Component* owner, bool IsProduct, int IdShop);
    ~TfrmRestaurantCalcs() override;
    std::string className() const override { return "TfrmRestaurantCalcs"; }

    // The business object the card logs and checks through (MainShop when
    // not given).
    TShop* Shop = nullptr;

    // Reads the definitions the pickers are bound to and sets the card up
    // for its mode (product or dish) before it is shown.
    void InitCard();
    // 1 view, 2 edit; any other value changes nothing.
    void SetMode(int Mode);
    int Mode() const { return mode_; }
    // Shows or hides "Вид:", "Подразделение" and "Номер цикла".
    void SetShowMenuFields(bool Show);
    // The calculation to show; 0 makes a new one when the card loads.
    void SetIdCalc(int Id);
    int IdCalc() const { return idCalc_; }
    bool NewCalc() const { return newCalc_; }
    bool HeaderCreated() const { return headerCreated_; }
    // (Re)reads the header and both row sets; creates the header of a new
    // calculation first.
    void LoadCalc();
    // The costed item was set in the item picker (or the division picker).
    void ItemChosen();
    // Writes the changed rows, the written-back prices, the removed rows,
    // the header and the log in one transaction. False (the error shown,
    // nothing stored) when it failed.
    bool SaveCalc();
    // "Отмена" of a card that made its header in this opening: the header goes.
    void DropNewCalc();

    // The buttons.
    void SaveAndRecalc();      // "Сохранить и пересчитать итоги"
    // "Пакетный ввод" (the navigator's insert and edit, Ctrl+Ins): every row
    // handed to the packet-input list of the ingredient table's definition
    // and taken back; a row deleted there leaves the card after the checks
    // of the navigator's delete. Does nothing without that definition.
    void PacketInput();
    bool HasPacketInput() const { return idDefineItems_ > 0 && !piFieldName_.empty(); }
    // The hidden listing panel while packet input runs (null otherwise).
    TShopAnyTableListingPanel* PacketPanel() const { return packetPanel_; }
    // "Создать копию калькуляции": the stored calculation copied; the copy
    // becomes the card's, its item, division and kind open to change.
    void CopyCalc();
    void RecalcTotals();       // "Пересчитать итоги"
    void DeleteIngredient();   // the navigator's delete
    void WriteBackPrice();     // "Изменить цену в меню" / "Изменить цену в справочнике"
    void SaveNutrientsToItem();// "Сохранить в карточку ТМЦ"
    void CalcNutrients();      // "Рассчитать по ингредиентам"
    void PrintCalc();          // the navigator's print and preview
    // The grid's "Сортировка" (F3): the columns the rows can be ordered by;
    // picking one orders them.
    void ShowSortMenu();
    void SortBy(const std::string& FieldName);

    // The name the item picker shows.
    std::string ItemName() const;
    // The ids of stored ingredient rows removed in the card, deleted at the
    // next save.
    const std::vector<int>& DeletedItems() const { return deleted_; }

    TRestaurantCalcModel Model;
    qx::db::DataSource dsCalc, dsCalcDetail;

    // item bar
    qx::ui::Label* lblItem = nullptr;
    TShopAnyTableSprPanelCode* pcPrice = nullptr;
    TShopLabelPanelCode* pnlLabel = nullptr;
    qx::ui::Button* btnCopy = nullptr;
    qx::ui::GroupBox* gbPortion = nullptr;
    qx::ui::Label* lblPortion = nullptr;
    qx::ui::RadioGroup* rgPortion = nullptr;
    qx::ui::Label* lblDevision = nullptr;
    TShopAnyTableSprPanelCode* pcDevision = nullptr;
    qx::ui::Label* lblKindMenu = nullptr;
    qx::ui::ComboBox* cbKindMenu = nullptr;
    qx::ui::Label* lblCycle = nullptr;
    qx::ui::SpinEdit* seCycle = nullptr;
    qx::ui::Button* btnWritePrice = nullptr;
    // values bar
    qx::ui::GroupBox* pnlNutrients = nullptr;
    std::vector<qx::ui::NumberEdit*> edNutrients;  // in the order of TRestaurantCalcModel::NutrientNames
    qx::ui::Button* btnSaveNutrients = nullptr;
    qx::ui::Button* btnCalcNutrients = nullptr;
    qx::ui::GroupBox* pnlPrice = nullptr;
    qx::ui::Label* lblMenuPrice = nullptr;
    qx::ui::NumberEdit* edMenuPrice = nullptr;
    qx::ui::NumberEdit* edSebest = nullptr;
    qx::ui::Label *lblMarginSum = nullptr, *lblMarginPercent = nullptr;
    qx::ui::NumberEdit *edMarginSum = nullptr, *edMarginPercent = nullptr;
    qx::ui::NumberEdit* edOutputByRows = nullptr;
    qx::ui::Label *lblOutCome = nullptr, *lblOutComeUnit = nullptr;
    qx::ui::NumberEdit* edOutCome = nullptr;
    qx::ui::DateTimeEdit* edDateBegin = nullptr;
    // pages
    qx::ui::PageControl* pages = nullptr;
    qx::ui::TabSheet *tsCalc = nullptr, *tsDescription = nullptr;
    qx::ui::Button* btnCalcTotal = nullptr;
    qx::ui::Button* btnSaveAndCalc = nullptr;
    TcsDbNavigator* navCalc = nullptr;
    qx::ui::DataGrid* grdCalc = nullptr;
    qx::ui::PopupMenu* pmCalc = nullptr;
    qx::ui::MenuItem* itemSort = nullptr;
    qx::ui::MenuItem* itemPacketInput = nullptr;
    qx::ui::PopupMenu* pmSort = nullptr;
    TcsPanelEditMemo* memDescription = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // The portion messages of the mode.
    static const char* PortionMessage(bool IsProduct, int Index);

protected:
    void doShow() override;

private:
    class NavLock;
    bool isProduct() const { return !Model.DishMode(); }
    TShop* shop() const;
    void buildGrid();
    void showTotals();
    void showNutrients();
    void applyLocks();
    void weightEdited(qx::db::Field& Field);
    int costedItem() const;

    int idCalc_ = 0;
    bool newCalc_ = false;
    bool headerCreated_ = false;
    int mode_ = 2;
    int idShop_;
    bool showMenuFields_ = true;
    bool deriving_ = false;
    int idDefineItems_ = 0;
    std::string piFieldName_;
    TShopAnyTableListingPanel* packetPanel_ = nullptr;
    bool removeChecked(int Id, bool Ask);
    std::vector<int> deleted_;
    std::unique_ptr<NavLock> navLock_;
};

// Shows the costing card of calculation Id (0: a new one) modally. Mode 1
// views, 2 edits; IsProduct chooses a product calculation over a dish one;
// ShowMenuFields shows the menu-planning fields. Returns the id of a
// calculation made in this opening and kept with "Ok", else 0.
int ShowRestaurantCalcKart(int Id, int IdShop, int Mode, bool IsProduct, bool ShowMenuFields);
// The work table that packet input of ingredients hands to its list is
// searched by row id and by the ingredient: makes sure, holding the table
// exclusively, that it has the index PI_ID on ID and one named like the
// ingredient's column (ItemColumn, when given) on that column.
void EnsureWorkTableIndexes(qx::db::LocalDatabase& Local, const std::string& Table, const std::string& ItemColumn);
// Whether the database keeps any calculation of a product or of a dish (a
// database that cannot say keeps none).
bool CalculationsKept();
