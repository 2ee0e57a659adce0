#pragma once

// `TfrmRevisionLabel`, the counting sheet of one revision and commission:
// the list of goods made from the card index, quantities typed in the grid
// or through the row card, rows deleted or cleared, the commission changed.
// Every row write first makes sure, under a lock of the revision, that it
// is still a draft; a revision closed meanwhile turns the sheet view-only.
//
//   OpenRevisionSheet(register, false);   // the register's current revision

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/value/DateTime.h"

#include <string>

class TShop;
class TShopRevision;
class TqxDBGrid;
class TShopNavigator;
class TSprPopup;
class TcsStatusBar;
class TfrmRevision;
class TfrmRevisionLabelKart;
class TqxSqlConnection;
namespace qx::ui {
class Edit;
}

inline constexpr const char* kRevisionClosedElsewhere = "Ревизия закрыта на другой рабочей станции";

// Locks the revision row as a draft inside the caller's transaction; false
// when it is no draft (any more).
bool LockRevisionDraft(TqxSqlConnection& Connection, int IdRev);

// What a typed quantity makes of the row: the counted total, the pieces
// and the packs.
struct TRevisionTypedKol {
    double KolReal = 0;
    double InputKol = 0;
    double InputKolLarge = 0;
};
TRevisionTypedKol RevisionKolRealTyped(double K, bool LargeUnits, double LargeKoef);
TRevisionTypedKol RevisionPacksTyped(double P, double InputKol, bool LargeUnits, double LargeKoef);
TRevisionTypedKol RevisionPiecesTyped(double Q, double InputKolLarge, bool LargeUnits, double LargeKoef);

// The list of goods to count, made by one statement: all rows or none.
struct TRevisionListRequest {
    int IdRev = 0;
    int IdRevKom = 0;
    int IdSection = 0;
    int IdShop = 0;
    std::string PriceField;
    TDateTime DateDoc;
    bool Recipe = false;
    bool LargeUnits = false;
    // The goods categories the list is limited to (",1,5,"); empty: all.
    std::string Categories;
    TSqlCondition Filter;
    bool OnlyNotZero = true;
    bool RedLabel = true;
    bool AutoWriteKoltek = true;
};
// The rows added; raises on failure and on a revision that is no draft.
int MakeRevisionList(TShop& Shop, const TRevisionListRequest& Request);
// Deletes the rows of the revision (of the commission when above 0); false
// when the revision is no draft.
bool ClearRevisionRows(TShop& Shop, int IdRev, int IdRevKom);

class TfrmRevisionLabel : public qx::ui::Form {
public:
    explicit TfrmRevisionLabel(qx::ui::Component* owner = nullptr);
    ~TfrmRevisionLabel() override;
    std::string className() const override { return "TfrmRevisionLabel"; }

    // Given by the register before showing.
    TShop* Shop = nullptr;
    TShopRevision* Service = nullptr;
    int IdRevision = 0;
    int IdRevKom = 0;
    TDateTime DateDoc;
    int IdSection = 0;
    int IdTypeOper = 0;
    std::string NameSection;
    std::string NumberText;
    std::string KomText;
    std::string Groups;
    bool Partial = false;
    bool ByCell = false;
    std::string PriceField;
    int IdShop = 0;
    int MoneyDecimals = 2;
    bool ViewOnly = false;

    TcsQuery qRevision_R;
    qx::db::DataSource dsRevision_R;
    TShopNavigator* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    qx::ui::MenuItem *itemKol = nullptr, *itemMakeList = nullptr, *itemClear = nullptr, *itemChangeKom = nullptr;
    TfrmRevisionLabelKart* Kart = nullptr;
    bool CellEditMode = false;
    bool WeightMode = false;
    bool RecipeMode = false;
    bool LargeUnits = false;
    bool NettoUnits = false;
    std::string BaseCaption;

    void FormShow();
    void MakeColumns();
    void InitQuery();
    void QueryOpen();
    void SetCellEditMode(bool On);
    void SetViewOnly(bool On);
    void btnMakeListClick();
    void itemKolClick();
    void DBNavigator11BtnInsert();
    void DeleteRow();
    void itemClearClick();
    void itemChangeKomClick();
    // Writes the pending changes of the rows under the draft lock; false
    // (changes dropped, the sheet view-only) when the revision was closed.
    bool ApplyRows();

private:
    void setCaptionText();
    void fillRowFromCard(bool IsNew);
    void typedKol(const char* Field);
    bool typing_ = false;
};

// Opens (or brings forward) the sheet of the register's current revision.
TfrmRevisionLabel* OpenRevisionSheet(TfrmRevision& Register, bool ReadOnly);
