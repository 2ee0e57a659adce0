#pragma once

// `TfrmReestrDocShow` "Реестр документов": document headers of Main that a
// condition gives, read-only, in which the user marks documents and
// confirms. The caller sets the condition (without "WHERE") with its bound
// values, text parameters (DAT1 and DAT2 are bound as dates) and the
// register-field definitions whose user fields become extra columns.
//
//   TfrmReestrDocShow w;
//   w.Filter = DocSearchCondition(in);
//   if (w.showModal() == mr::Ok) use(w.MarkedIds());
//
// Space marks (the mark panel shows the count and the sum), Enter or a
// double click takes the marks (the current document when none is marked)
// and closes, Shift+F7 searches a fragment of the shown texts, the
// navigator prints the list and previews the reports of group 28 with the
// marks handed over.

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/value/Currency.h"
#include "ui/base/FormKart.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TcsInsBDBGrid;
class TDBNavigator1;
class TSprPopup;
class TqxContextSearch;
namespace qx::ui {
class Label;
class Panel;
} // namespace qx::ui

// What the list's statement is made of.
struct TReestrDocShowQuery {
    // A condition on Main without "WHERE", and its bound values.
    TSqlCondition Filter;
    // Text parameters of the condition (DAT1 and DAT2 are dates).
    std::vector<std::pair<std::string, std::string>> Params;
    // Select fields of the user fields: "TABLE.FIELD" for a field kept in a
    // joined table, "FIELD" for one of Main (checked names).
    std::vector<std::string> Fields;
    std::vector<std::string> JoinedTables;
    // The grid's sort ("ORDER BY Main.DateDoc" without one).
    std::string SortText;

    std::string Sql() const;
    // The values of the statement's parameters.
    TSqlParamValues Values() const;
};

class TfrmReestrDocShow : public TFormKart {
public:
    explicit TfrmReestrDocShow(qx::ui::Component* owner = nullptr);
    ~TfrmReestrDocShow() override;
    std::string className() const override { return "TfrmReestrDocShow"; }

    TcsQuery qMain;
    qx::db::DataSource datDoc;
    TcsInsBDBGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* popup = nullptr;
    TqxContextSearch* edtContextSearch = nullptr;
    qx::ui::Panel *pnlBottom = nullptr, *pnlInsDoc = nullptr;
    qx::ui::Label *lblInsCount = nullptr, *lblInsSumma = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // ---- set by the caller ---------------------------------------------------------------
    TSqlCondition Filter;
    std::vector<std::pair<std::string, std::string>> Params;
    // DefineSprFields.IdTypeSpr values ("5,7") of the extra columns; empty:
    // every user field of Main.
    std::string ReestrFields;

    // The marked sum and each marked document's amount.
    Currency MarkedSumma;

    void FormShow();
    void MakeColumns();
    // The statement as the show builds it.
    TReestrDocShowQuery Query() const;
    void RefreshList();
    // The marked documents, or the current one when none is marked.
    std::vector<int> MarkedIds() const;
    // Enter or a double click: the current document when nothing is marked,
    // and OK.
    void grdDblClick();
    void csInsertRecord1AfterInsertRecord(int Id);
    void csInsertRecord1BeforeUnInsertRecord(int Id);
    void csInsertRecord1RefreshInsertPanel();
    void itemContextSearchClick();
    void navBtnPrint();
    // The report hook: "28" is the group's preview.
    void OnPreviewReportClick(const std::string& ReportId);

private:
    void qMainAfterOpen();
    void refreshBottom();
    std::vector<std::string> selectFields_, joinedTables_, checkBoxFields_, listIndexFields_, listIndexTexts_,
        displayFormats_;
    std::map<int, Currency> markedSums_;
    // The user whose grid layout the grid shows.
    int layoutUser_ = -1;
};

// Installs the choice of documents: the search card, then this list.
void InstallSelectDocumentWindows();
