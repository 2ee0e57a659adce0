#include "logistics/planner/ShopInvoicePlaner.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/FieldReaders.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <filesystem>

TInvoicePlanerHooks& InvoicePlanerHooks() {
    static TInvoicePlanerHooks hooks;
    return hooks;
}

TShopInvoicePlaner::TShopInvoicePlaner(TShop& Shop) : shop_(Shop) {}

TShopInvoicePlaner::~TShopInvoicePlaner() {
    if (progress_) progress_->Close();
}

TProgressForm& TShopInvoicePlaner::Progress() {
    if (!progress_) progress_ = std::make_unique<TProgressForm>();
    return *progress_;
}

void TShopInvoicePlaner::announce(const std::string& Text) {
    TProgressForm& p = Progress();
    std::vector<std::string> lines = p.Lines();
    lines.push_back(Text);
    p.SetLines(lines);
    if (p.Window()) p.UpdateText();
}

std::string TShopInvoicePlaner::CustomerColumns(const TPlannerCustomer& Customer) {
    return std::to_string(Customer.IdType) + "_" + std::to_string(Customer.IdSpr);
}

std::string TShopInvoicePlaner::TableFile() const {
    return (std::filesystem::path(shop_.TempDir) / (TableName + ".db")).string();
}

// ---------------------------------------------------------------- settings

void TShopInvoicePlaner::SetIdSection(int Value) {
    if (Value == IdSection) return;
    IdSection = Value;
    SectionName = qx::db::textOf(shop_.GetCommonSpr(Value), "Name");
    TcsViewQuery& type = shop_.GetTypeOper(shop_.GetTypeOperBySpr(Value));
    IdShopCena = type.isEmpty() ? 0 : qx::db::intOf(type, "IdShop");
}

void TShopInvoicePlaner::TakeSettings(const TPlannerSettings& Settings) {
    PlanningMode = Settings.Mode;
    DocumentsMade = false;
    Dat1 = Settings.Dat1;
    Dat2 = Settings.Dat2;
    SetIdSection(Settings.IdSection);
    IdShop = Settings.IdShop;
    if (PlanningMode == 2) shop_.ReadPriceSetting(IdShop);
    IdTypeSection = shop_.GetTypeOperBySpr(IdSection);
    Customers = Settings.Customers;
    DocStatus = Settings.DocStatus;
    AssortmentMode = Settings.AssortmentMode;
    IdMoves = Settings.IdMoves;
    Prim = Settings.Prim;
    if (PlanningMode == 1) {
        DateDoc = DateOnly(Settings.DateDoc);
        // The shipment kind decides the group whose prices and stock rules
        // the plan follows; reading it also makes its price list current.
        Moves move;
        shop_.ReadMoves(IdMoves, move);
        IdShop = move.IdShop;
        IdShopCena = move.IdShop;
        IdSupplierTypeOper = 0;
        IdSupplier = 0;
        InvoiceList = Settings.ChooseOrders ? Settings.OrderIds : std::vector<int>{};
    } else {
        IdSupplierTypeOper = Settings.IdSupplierTypeOper;
        IdSupplier = Settings.IdSupplier;
        IdMovesOut = Settings.IdMovesOut;
        InvoiceList.clear();
        Catalogue = Settings.Catalogue;
        // The catalogue's fields are shown only when it is used.
        DbfFieldsToShow = Catalogue.Use ? CatalogueLines(Catalogue.Show) : std::vector<std::string>{};
        KolTek2Sections = Settings.KolTek2Sections;
    }
    IdDocString = AssortmentMode == 1 ? Settings.AssortmentDocIds : std::vector<int>{};
    FiltrLabel = AssortmentMode == 2 ? Settings.GoodsFilter : TSqlCondition{};
}

void TShopInvoicePlaner::SetReportVariables() {
    TReportVariables& v = ReportVariables();
    v.Set("IdMainSection", Variant(IdSection));
    v.Set("IdTypeSection", Variant(IdTypeSection));
    v.Set("IdShop", Variant(IdShop));
    v.Set("IdSupplier", Variant(PlanningMode == 2 ? IdSupplier : 0));
    v.Set("IdSupplierTypeOper", Variant(PlanningMode == 2 ? IdSupplierTypeOper : 0));
    std::string list = ",";
    for (const TPlannerCustomer& c : Customers) list += std::to_string(c.IdSpr) + ",";
    v.Set("ListIdCustomer", Variant(list));
}

// -------------------------------------------------------------------- runs

namespace {

// Closes the progress window however the filling ends.
struct ProgressShown {
    explicit ProgressShown(TProgressForm& P) : p(P) {}
    ~ProgressShown() { p.Close(); }
    TProgressForm& p;
};

void prepareProgress(TProgressForm& P, const char* Message) {
    P.SetLines({});
    P.ShowTime = true;
    P.StepTimeRefresh = 3;
    P.SetStepPositionRefresh(100);
    P.Msg = Message;
    P.SetPosition(0);
    P.Show();
}

} // namespace

bool TShopInvoicePlaner::RunShipmentPlanning() {
    PlanningMode = 1;
    const TInvoicePlanerHooks& hooks = InvoicePlanerHooks();
    if (!hooks.ShipmentSetup) return false;
    TPlannerSettings settings;
    settings.Mode = 1;
    if (!hooks.ShipmentSetup(*this, settings)) return false;
    settings.Mode = 1;
    TakeSettings(settings);
    SetReportVariables();
    bool filled = false;
    {
        ProgressShown shown(Progress());
        prepareProgress(Progress(), "Обработано %D из %D ");
        filled = FillShipmentTable();
    }
    if (!filled) return false;
    showWindow(1, false);
    return true;
}

bool TShopInvoicePlaner::RunSupplyPlanning() {
    PlanningMode = 2;
    IdDocString.clear();
    FiltrLabel = {};
    const TInvoicePlanerHooks& hooks = InvoicePlanerHooks();
    if (!hooks.SupplySetup) return false;
    TPlannerSettings settings;
    settings.Mode = 2;
    if (!hooks.SupplySetup(*this, settings)) return false;
    settings.Mode = 2;
    TakeSettings(settings);
    SetReportVariables();
    bool filled = false;
    {
        ProgressShown shown(Progress());
        prepareProgress(Progress(), "Обработано %D записей из %D ");
        filled = FillSupplyTable();
    }
    if (!filled) return false;
    if (!CatalogueChanges.empty() && hooks.CatalogueChanges) hooks.CatalogueChanges(*this);
    showWindow(2, true);
    return true;
}

void TShopInvoicePlaner::showWindow(int Mode, bool EditGoodsCards) {
    TPlannerWindowRequest request;
    request.Mode = Mode;
    request.EditGoodsCards = EditGoodsCards;
    if (Mode == 1) {
        Moves move;
        shop_.ReadMoves(IdMoves, move);
        if (move.WriteToTempKart) {
            request.Reserve = true;
            request.IdDocTemp = shop_.idGenerator().NextId("Main");
        }
    }
    const TInvoicePlanerHooks& hooks = InvoicePlanerHooks();
    if (!hooks.Window) return;
    // What the window reserved under its provisional id goes when it
    // closes, also when it fails.
    struct DropReservations {
        TShop& shop;
        const TPlannerWindowRequest& r;
        ~DropReservations() {
            if (r.Reserve) shop.Service<TShopTempKart>().DeleteByDoc(r.IdDocTemp, 1);
        }
    } drop{shop_, request};
    hooks.Window(*this, request);
}
