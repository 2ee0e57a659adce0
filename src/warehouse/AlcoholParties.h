#pragma once

// `TfrmAlcoholParties` ("Ввод информации для декларации"): the alcohol rows
// of a goods document or a revision split into batches (bottling date,
// producer, classifier code, ГТД, quantity), checked against the periodic
// classifier and the codes allowed for the goods item; stored in one
// transaction, and for a draft revision written back into its counted
// quantities in another.
//
//   ShowAlcoholParties(1, idRevision);

#include "core/data/csDBQuery.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TShop;
class TqxDBGrid;
class TDBNavigator1;
class TcsColumn;
namespace qx::ui {
class Button;
class MenuItem;
class PopupMenu;
class Edit;
class ButtonEdit;
class Label;
} // namespace qx::ui

// A period of a classifier code, and a code allowed for a goods item.
struct TAlcoholPeriod {
    std::string Code;
    TDateTime Begin, End;
};
struct TAlcoholLabelCode {
    int IdLabel = 0;
    TAlcoholPeriod Period;
};

// The classifier holds the code on the date.
bool AlcoholCodeValidOnDate(const std::vector<TAlcoholPeriod>& Classifier, const std::string& Code, TDateTime Date);
// The codes allowed for the item on the bottling date, in their order.
std::vector<std::string> AlcoholCodesForBottling(const std::vector<TAlcoholLabelCode>& Codes, int IdLabel,
                                                 TDateTime Date);
// The colour of a row's quantity against its batches: 0 the usual, 1 sky
// blue (above the batches, or no batches), 2 red (below).
int AlcoholQuantityColor(double DocKol, double PartiesKol, bool HasParties);
// The refusal of a code on a date; Changed: the date was being entered.
std::string AlcoholCodeRefusal(const std::string& Code, bool DateChanged);

// The rows of the window with the batches of each under it ("Состав"), as
// an HTML document: titles and texts as the grids show them.
struct TAlcoholHtmlTable {
    std::vector<std::string> Titles;
    std::vector<std::vector<std::string>> Lines;
};
struct TAlcoholHtmlRow {
    std::vector<std::string> Texts;
    TAlcoholHtmlTable Parties;
};
std::string AlcoholPartiesHtml(const std::string& Title, const std::vector<std::string>& Titles,
                               const std::vector<TAlcoholHtmlRow>& Rows);

class TfrmAlcoholParties : public TFormKart {
public:
    explicit TfrmAlcoholParties(qx::ui::Component* owner = nullptr);
    ~TfrmAlcoholParties() override;
    std::string className() const override { return "TfrmAlcoholParties"; }

    TShop* Shop = nullptr;
    // 0 a document, 1 a revision.
    int Kind = 0;
    int IdDoc = 0;
    int IdSection = 0;
    int IdSubject = 0;
    int Status = 0;
    TDateTime DateDoc;

    qx::db::ClientDataSet Rows;
    qx::db::DataSource dsRows;
    TcsQuery Parties;
    qx::db::DataSource dsParties;
    std::vector<TAlcoholPeriod> Classifier;
    std::vector<TAlcoholLabelCode> Codes;

    qx::ui::Label *lblKind = nullptr, *lblDate = nullptr, *lblNumber = nullptr, *lblSection = nullptr,
                  *lblSubject = nullptr;
    qx::ui::ButtonEdit* edtFilter = nullptr;
    TqxDBGrid* grdRows = nullptr;
    TqxDBGrid* grdParties = nullptr;
    TDBNavigator1* navParties = nullptr;
    qx::ui::Button* btnWriteBack = nullptr;
    qx::ui::Button* btnExportHtml = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    // The pop-up menu of both grids.
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemAdd = nullptr, *itemDelete = nullptr, *itemNextGoods = nullptr;
    // The classifier code column: its list holds the codes allowed on the
    // batch's bottling date.
    TcsColumn* colCode = nullptr;
    // Whether the exported file is opened (the save dialog's check box).
    bool OpenAfterSave = true;

    void LoadData();
    // The codes the current batch may take, in the code column's list.
    void FillCodeList();
    // The batches' total and count of the current row after a batch changed.
    void UpdateRowTotal();
    // The items of the pop-up menu follow the batches' navigator.
    void CheckMenuItems();
    // A new batch of the current row, posted into the change log.
    void AddParty();
    // Deletes the current batch after the usual question; true when gone.
    bool DeleteParty();
    // The checked entries of the current batch; false (with the error
    // shown) when refused.
    bool SetBottlingDate(TDateTime Date);
    bool SetCode(const std::string& Code);
    bool SetQuantity(double Kol);
    bool SetVendor(int IdVendor);
    // "Следующий товар" (Ctrl+Tab): the next goods row, the focus in its
    // batches.
    void NextGoods();
    // The producers column's "...": the producer picked from their list.
    void PickVendor();
    // Picks a producer's id (0: none); the producers' list by default.
    std::function<int()> ChooseVendor;
    // Producer names by id, shown in the producers column.
    std::map<int, std::string> Vendors;
    void SetGtd(const std::string& Gtd);
    // Fills the first allowed code of a batch that has none.
    void FillCodeByBottlingDate();
    // Stores the batches (those of 0 or less deleted) in one transaction;
    // with WriteBack also sets the revision rows' counts under the lock of
    // the revision as a draft. False (changes kept) on an error.
    bool SaveParties(bool WriteBack);
    void btnWriteBackClick();
    // "Экспорт в HTML": the rows with their batches into an HTML file asked
    // for (an old file of that name replaced), then opened, or "Cоздан
    // файл" said when the dialog's open-after-saving box was cleared; false
    // when not made.
    bool ExportHtml();
    // The document written by the export.
    std::string HtmlText();
    // Ok: store and close; the window stays when storing fails.
    void BtnOkClick();
    void FilterChange();
    void RowScroll();
    bool HasChanges() const;
    // The colour rule of the current row.
    int CurrentRowColor();

private:
    bool closing_ = false;
    // The bottling date was written since the last post (the refusal names the date).
    bool dateTyped_ = false;
};

// Opens the window for a document (0) or a revision (1).
bool ShowAlcoholParties(TShop& Shop, int Kind, int Id);
