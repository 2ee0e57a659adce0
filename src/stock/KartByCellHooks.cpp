/*
 * Fills the card index's hook table with lambdas that open the storage-cell windows or run a cell
 * operation on the main connection. Settings and rights are asked when a hook runs, not when it is
 * installed, so the choice between part/rack/cell and reference cells is made per call. Windows
 * live on the stack of their hook, except the plain place dialog, which is kept between calls.
 * Results go back through reference parameters or the return value.
 */
#include "stock/KartByCellHooks.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "goods/KartHooks.h"
#include "platform/ui/Application.h"
#include "stock/KartByCellForm.h"
#include "stock/ShopKartByCell.h"
#include "stock/StellageList.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "users/User.h"
#include "ui/base/WaitMessage.h"

#include <memory>

using namespace qx::ui;

namespace {

// The place dialog is made once and kept for the program: it remembers
// where it was shown.
TfrmKartByCellDocIn& placeDialog() {
    // The watch is tested on each call, so the dialog is made at first use and made again if the
    // watch is found empty.
    static Watch<TfrmKartByCellDocIn> dialog;
    if (!dialog) dialog = app().make<TfrmKartByCellDocIn>();
    return *dialog.get();
}

} // namespace

int MinKolLabelSetting() {
    if (!MainShop || !MainShop->csCommonSetting) return 0;
    return MainShop->csCommonSetting->ReadInteger("МЕСТА_ХРАНЕНИЯ", "MIN_KOL_LABEL", 0, "Минимальное количество товара");
}

bool IsCellInSprSetting() {
    if (!MainShop || !MainShop->csCommonSetting) return false;
    return MainShop->csCommonSetting->ReadBool("МЕСТА_ХРАНЕНИЯ", "IsCellInSpr", false,
                                               "Описания ячеек хранятся в справочниках");
}

// Without a shop or a logged-in user the answer is false, so the windows below open with MayEdit
// off.
bool MayEditCellStock(int IdRights) {
    return MainShop && MainShop->User && MainShop->User->HasRight(IdRights, 1);
}

void InstallKartByCellHooks() {
    TKartHooks& kart = KartHooks();
    kart.AddCellCard = [](int IdSection, int Part, int Stellage, int Cell, int IdLabel, double Kol,
                          std::string& Error) {
        TShopKartByCell cells(ConnectionByName(MainConnectionName));
        const bool ok = cells.InsertCard(IdSection, Part, Stellage, Cell, IdLabel, Kol);
        // Error is overwritten on success too, so the caller should judge by the returned flag.
        Error = cells.LastError;
        return ok;
    };
    kart.ShowKartByCell = [](int IdSection, int IdLabel, double KolTek, int IdRights) {
        TfrmKartByCell w;
        w.MayEdit = MayEditCellStock(IdRights);
        if (IsCellInSprSetting()) w.UseCellReference();
        w.Setup(IdSection, IdLabel, KolTek);
        w.showModal();
    };
    // Part, Stellage and Cell are written after OK alone; a cancelled dialog leaves the caller's
    // values as they were.
    kart.AskCellPlace = [](int IdSection, int& Part, int& Stellage, int& Cell) {
        // The dialog of cells of the reference is made for its section.
        std::unique_ptr<TfrmKartByCellDocIn> cells;
        if (IsCellInSprSetting()) {
            cells = std::make_unique<TfrmKartByCellDocIn>();
            cells->UseCellReference(IdSection);
        }
        TfrmKartByCellDocIn& d = cells ? *cells : placeDialog();
        // The kept dialog still holds the place entered last time, so it is cleared before each
        // showing.
        d.SetPlace(0, 0, 0);
        if (d.showModal() != mr::Ok) return false;
        Part = d.PartSection();
        Stellage = d.Stellage();
        Cell = d.Cell();
        return true;
    };
    kart.ShowStellageList = [](int IdSection, int IdRights) {
        TfrmStellageList w;
        w.MayEdit = MayEditCellStock(IdRights);
        w.Setup(IdSection);
        w.showModal();
    };
    // Returns 0 for a cancelled dialog, which a caller cannot tell from an entered part 0.
    kart.AskPartOfSection = [] {
        TfrmStellageListPacketIns d;
        d.HideRacks();
        d.edtPartSection->setValue(0.0);
        return d.showModal() == mr::Ok ? d.PartSection() : 0;
    };
    kart.MakePartMoveRequest = [](int IdSection, int Part) {
        // Declared outside the inner block so that the wait message and the cell object are gone
        // before the result is shown.
        TPackCellsResult r;
        {
            auto wait = ShowWaitMessage("Поиск товара по заданным критериям");
            TShopKartByCell cells(ConnectionByName(MainConnectionName));
            r = cells.PackCells(IdSection, Part, MinKolLabelSetting());
        }
        // A requirement made by the program is logged as an insertion of
        // the user who asked for it.
        if (r.IdMove > 0 && MainShop && MainShop->User)
            MainShop->User->WriteDocAction(0, r.IdMove, 2, "MoveByCell", "Авто-формирование требования на перемещение", 0);
        // Shown whether or not a requirement was made; r.IdMove above 0 matters for the log entry
        // alone.
        ShowInfo(r.Message);
    };
}
