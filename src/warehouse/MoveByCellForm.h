#pragma once

// `TfrmMoveByCell` ("Перемещение товара между ячейками на складе"): one move
// document, its header (section, number, date, remark) and its rows (goods,
// source place, target place, quantity) held in memory while the form is
// open and written to TempKartByCell: a row at once when the row card saves
// it, all rows when the form closes. "Закрыть" posts a saved draft; Esc and
// the window's close keep it a draft. `TfrmMoveByCellKart` is the row card.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <string>
#include <vector>

class TShop;
class TEditNumber;
class TEditDate;
class TqxDBGrid;
class TDBNavigator1;
class TShopNavigator;
class TShopLabelPanelCode;
class TShopSprPrimPanelCode;
class TfrmKartByCellDocOutKart;
class TSprPopup;
namespace qx::ui {
class MenuItem;
class Button;
class ComboBox;
class Edit;
class PageControl;
class ScrollBox;
class TabSheet;
} // namespace qx::ui

class TfrmMoveByCellKart : public TFormKart {
public:
    explicit TfrmMoveByCellKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmMoveByCellKart"; }

    TShopLabelPanelCode* pnlLabel = nullptr;
    TEditNumber *edtPartOut = nullptr, *edtStellageOut = nullptr, *edtCellOut = nullptr;
    TEditNumber *edtPartIn = nullptr, *edtStellageIn = nullptr, *edtCellIn = nullptr;
    TEditNumber* edtKol = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    bool BtnOkClick();
};

class TfrmMoveByCell : public TFormKart {
public:
    explicit TfrmMoveByCell(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmMoveByCell"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    TShop* Shop = nullptr;
    int IdTypeOper = 0;
    int IdDoc = 0;
    // The register of additional information the document carries (0: none).
    int IdReestrFields = 0;
    bool IsNew = false;
    // The header is being edited (not saved yet, or opened for editing).
    bool HeaderEdit = false;

    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet *tsHeader = nullptr, *tsRows = nullptr;
    qx::ui::ComboBox* cbSection = nullptr;
    qx::ui::Edit* edtNDoc = nullptr;
    TEditDate* edtDate = nullptr;
    // The remark: a standard remark of kind 15, or any text typed.
    TShopSprPrimPanelCode* pnlPrim = nullptr;
    qx::ui::Button* btnHeader = nullptr;
    qx::ui::Button* btnClose = nullptr;
    TShopNavigator* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::db::ClientDataSet Rows;
    qx::db::DataSource dsRows;
    TfrmMoveByCellKart* Kart = nullptr;
    std::vector<int> SectionIds;
    // Places are records of the reference SprCells (МЕСТА_ХРАНЕНИЯ/IsCellInSpr):
    // the place columns show the record's code and name.
    bool IsCellInSpr = false;
    // The fields of the register of additional information on the header
    // page (none without a register).
    std::vector<TUserFieldDefinition> FieldDefs;
    TcsControlsFromBase* Controls = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;

    // Reads the document (a new one gets its id) and its rows.
    void Load(int Id);
    bool SaveHeader();
    void btnHeaderClick();
    // The row card for a new row or the current one.
    void EditRow(bool IsNewRow);
    // The row card over the current row of a rows table with the form's
    // columns (the form's own, or the goods-selection card's during packet
    // input): the row is written to TempKartByCell at once, a row counted 0
    // leaves the table. True when the card was confirmed.
    bool EditMoveRow(qx::db::DataSet& Table, bool IsNewRow, bool GoodsPanelEnabled);
    void DeleteRow();
    // Writes the rows; with Post a saved draft is posted as well.
    bool CloseDocument(bool Post);
    // "Пакетный ввод" (Ctrl+Ins; with places from the reference also Insert
    // and Edit) and "Оприходование товаров" (Shift+Ins): the goods-selection
    // card over a local copy of the rows, the goods of the section's places
    // (of the place asked first, by racks) or of its stock; each goods item
    // chosen becomes a row that the row card completes. The rows are read
    // back afterwards. False when nothing could be shown.
    bool PacketInput(bool Incoming);
    qx::ui::MenuItem *itemPacketInput = nullptr, *itemIncoming = nullptr;
    void GenerateNDoc();
    // A counter or number formula of move numbers is configured.
    bool NumberFormulasSet() const;
    int IdSection() const;
    // A script's name "MOVEBYCELL.IDSECTION.<field>": that field of the
    // chosen section's record; nothing for other names.
    void GetFieldValue(const std::string& Name, Variant& Value);

private:
    // The TempKartByCell rows of move row IdRow: removed, then written
    // again from Source's current row (nothing more without a Source).
    bool writeRow(int IdRow, const qx::db::DataSet* Source);
    // With places from the reference the card's row takes its target cell
    // and quantity in the cells dialog (made on first use).
    bool editMoveRowByReference(qx::db::DataSet& Table);
    TfrmKartByCellDocOutKart* frmEditCellsKol = nullptr;
    // The packet input under way and its direction.
    bool inPacketInput_ = false, packetIncoming_ = false;
    void drawFields();
    int drawnFields_ = 0;
    bool closed_ = false;
};

// A place as the rows show it: part, rack and cell, each at least three
// digits ("001 - 012 - 003"); empty when no place is given.
std::string MoveByCellPlaceText(int IdPartSection, int IdStellage, int IdCell);

// The move form open now (packet input runs over it), or null.
TfrmMoveByCell* OpenMoveByCellForm();

// Opens the form modally for a new (Id 0) or an existing draft.
void ShowMoveByCellForm(TShop& Shop, int IdTypeOper, int Id, int IdReestrFields = 0);
