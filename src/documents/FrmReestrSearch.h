#pragma once

// `TfrmReestrSearch`: the dialog in which the user says which document of a
// register to move to: by date, number, payment date, invoice number, either
// counterpart, sum or sum in currency, one page each. One dialog serves all
// register windows of a run; each use hands it the register's data. What to
// sort by and what to look for is a plain value (`TReestrSearchStep`) that
// the register carries out on its list.
//
//   TfrmReestrSearch* dlg = ReestrSearchForm();
//   dlg->Prepare(query, sign, "", oper, move, idMoves, grid.GetSortFieldName());
//   if (dlg->showModal() == mr::Ok) register.RunSearch(dlg->Step());

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/IdList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Value.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TEditDate;
class TqxCombobox;
class TcsPanelCode;

enum class TReestrSearchPage { DateDoc, NDoc, SrokOpl, NSf, Counterpart1, Counterpart2, Summa, SummaV };

// The page opened first for the grid's current sort field; a page that is
// not shown falls back to the date page.
TReestrSearchPage ReestrSearchFirstPage(std::string_view SortField, bool ShowSrokOpl, bool ShowSF);

// What the dialog's active page holds.
struct TReestrSearchValues {
    TReestrSearchPage Page = TReestrSearchPage::DateDoc;
    std::optional<TDateTime> Date{};
    std::string Text{};              // the number or the invoice number
    int IdType = 0, IdSpr = 0;       // a counterpart page's object and analytic record
    Currency Summa{};
};

// What the register does with them: sort its list by SortField (the date
// only when not sorted so already), then move to the row whose LocateField
// equals Value exactly, or walk to the nearest amount of LocateField.
// Nothing to look for (LocateField empty) counts as not found.
struct TReestrSearchStep {
    std::string SortField{};
    bool SortOnlyWhenOther = false;
    std::string LocateField{};
    qx::db::Value Value = qx::db::Value::null();
    bool NearestSum = false;
    Currency Summa{};
};

TReestrSearchStep ReestrSearchStep(const TReestrSearchValues& V);

class TqxDBGrid;
// Carries the step out on the list Grid shows: sorts, then moves to the
// row; the grid's controls stay disabled during the walk. False when
// nothing was found: the cursor is then anywhere and the caller goes back
// to where it was.
bool RunReestrSearchStep(TqxDBGrid& Grid, qx::db::DataSet& List, const TReestrSearchStep& Step);

// The objects of accounting the counterpart pages offer: IdTypeList when the
// caller gives one (the bank-order register), else the CorrOper list of the
// register's object with that object itself (IdMoves <= 0) or of its kind of
// movement with the kind's own object. Ids are read strictly: a list with an
// item that is no integer raises std::invalid_argument, a list of separators
// only offers nothing.
IdList ReestrSearchTypeIds(std::string_view IdTypeList, const Opers& Oper, const Moves& Move, int IdMoves);

// Told on the counterpart pages when no object can be offered.
inline constexpr const char* ReestrSearchNoObjectsText = "Нет объектов учета для поиска";

class TfrmReestrSearch : public TFormKart {
public:
    explicit TfrmReestrSearch(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReestrSearch"; }

    // The register's data for this use: its list, direction, extra text,
    // object, kind of movement and the grid's sort field.
    // IdTypeList, when not empty, is the list of objects to offer.
    void Prepare(qx::db::DataSet* DataSet, const std::string& Sign, const std::string& ExtraText, const Opers& Oper,
                 const Moves& Move, int IdMoves, const std::string& SortField, std::string_view IdTypeList = {});

    TReestrSearchPage ActivePage() const;
    void SetActivePage(TReestrSearchPage Page);
    bool PageShown(TReestrSearchPage Page) const;
    TReestrSearchValues Values() const;
    TReestrSearchStep Step() const { return ReestrSearchStep(Values()); }

    qx::db::DataSet* DataSet = nullptr;
    std::string Sign, ExtraText;
    int IdMoves = 0;

    qx::ui::PageControl* pgcSearch = nullptr;
    qx::ui::TabSheet *tsDateDoc = nullptr, *tsNDoc = nullptr, *tsSrokOpl = nullptr, *tsNSf = nullptr,
                     *tsKontrAgent1 = nullptr, *tsKontrAgent2 = nullptr, *tsSumma = nullptr, *tsSummaV = nullptr;
    TEditDate *edtDateDoc = nullptr, *edtSrokOpl = nullptr;
    qx::ui::Edit *edtNDoc = nullptr, *edtNSf = nullptr;
    qx::ui::NumberEdit *edtSumma = nullptr, *edtSummaV = nullptr;
    TqxCombobox *cbType1 = nullptr, *cbType2 = nullptr;
    TcsPanelCode *pnlSpr1 = nullptr, *pnlSpr2 = nullptr;
    qx::ui::Button *BtnOk = nullptr, *BtnCancel = nullptr;

    // The objects of accounting the counterpart lists offer, in list order.
    std::vector<int> TypeIds, TypeSprs;
    // Binds a counterpart page's analytic picker to its chosen object; the
    // picker shows only for an object with an analytic reference.
    void BindSprPanel(int Side);
    // Leaving a counterpart page's object list: an object with an analytic
    // reference shows its picker and the typing goes on in its code.
    void TypeExit(int Side);
    // How often the objects were read (they are read again only when the
    // list to offer changes).
    int ObjectReads = 0;
    qx::ui::Label* lblNoObjects1 = nullptr;
    qx::ui::Label* lblNoObjects2 = nullptr;

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    qx::ui::TabSheet* sheet(TReestrSearchPage Page) const;
    void loadObjects(const IdList& Ids);
    std::optional<IdList> loadedIds_;
    bool typeExiting_ = false;
};

// The program's one search dialog, made on first use and owned by the main
// window (or the application when there is none).
TfrmReestrSearch* ReestrSearchForm();
