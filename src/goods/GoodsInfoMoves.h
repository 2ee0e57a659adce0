#pragma once

// TfrmMovesKart: the movements of one goods item between two dates, for a
// dock panel beside a goods list. Every posted row of a document that is no
// order is listed with where the goods went and came from, the quantity in
// and out and the running balance from the balance at the first date. The
// person narrows the list to chosen objects of accounting and analytic
// records, or to receipts, and opens the document of a row.
//
//   auto* moves = panel->add<TfrmMovesKart>("frmMovesKart");
//   moves->Shop = &shop;
//   moves->ShowMoves(12);        // always asks the database again

#include "core/data/MainConnectionName.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/value/DateTime.h"

#include <string>
#include <vector>

class TShop;
class TqxDBGrid;
class TcsPanelFewCode;

class TfrmMovesKart : public qx::ui::Panel {
public:
    explicit TfrmMovesKart(qx::ui::Component* owner = nullptr, std::string DatabaseName = MainConnectionName);
    std::string className() const override { return "TfrmMovesKart"; }

    TShop* Shop = nullptr;

    qx::ui::DateTimeEdit *edtDate1 = nullptr, *edtDate2 = nullptr;
    TcsPanelFewCode *pcTypeOper = nullptr, *pcCommonSpr = nullptr;
    qx::ui::CheckBox *chbIsShowOnlyInput = nullptr, *chbIsShowStatus0 = nullptr;
    qx::ui::Button* btnRefresh = nullptr;
    TqxDBGrid* grdMoves = nullptr;
    qx::ui::PopupMenu* popMoves = nullptr;
    // The rows with their computed columns (KolIn, KolOut, KolSaldo).
    qx::db::ClientDataSet qMoves;
    qx::db::DataSource dsMoves{&qMoves};

    // ---- state ----------------------------------------------------------------------
    int IdLabel = 0;
    TDateTime Date1, Date2;
    std::string TypeOperFilter;  // ",id,id," or empty for all
    std::string SprFilter;       // ",id,id," or empty for no analytic filter
    std::string AllTypeOpers;
    double Saldo = 0;
    bool DocLinksDisabled = false;

    void ShowMoves(int IdLabel);
    void SetDocLinksDisabled(bool Flag);
    void btnRefreshClick();
    // The chosen objects and analytic records changed (the panels' events).
    void SetTypeOperIds(const std::string& IdList);
    void SetSprIds(const std::string& IdList);
    void SetShowOnlyInput(bool On);
    // "Показать документ" for the current row.
    void ShowDocument();
    // The pointer over a point of the grid (grid coordinates): the hand over
    // a document number while links are on, else the default pointer.
    qx::ui::Cursor LinkCursorAt(int x, int y) const;
    // The analytic kinds the analytic panel offers ("Id_type in (...)").
    const std::string& SprKindFilter() const { return sprKindFilter_; }

private:
    void firstUse();
    // The "Номер" column as a link (underlined, blue) or as plain text.
    void applyDocLinkStyle();
    void saveState();
    void restrictSprKinds();
    bool incoming(int IdType, int IdSpr) const;

    std::string databaseName_;
    bool initialised_ = false, loading_ = false;
    struct TypeOper {
        int Id = 0, TypeSpr = 0;
    };
    std::vector<TypeOper> typeOpers_;
    std::string sprKindFilter_;
};
