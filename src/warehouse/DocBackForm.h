#pragma once

// The return against earlier documents over the document form: the source
// documents of the counterparty (DocBackInitQuery), the rows of the current
// one with what is left of them, and "Ввести количество", which writes the
// quantity into the form's local rows with the links to the source row.
//
//   TfrmDocBack* f = app().createForm<TfrmDocBack>("frmDocBack");
//   f->Setup(shop, mode, context, localTableName);  f->showModal();

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Menus.h"
#include "ui/base/FormKart.h"
#include "ui/base/IBarCodeEvent.h"
#include "documents/forms/DocFormPlugIns.h"
#include "warehouse/DocBack.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
class TfrmDoc;
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class Edit;
class Label;
class MenuItem;
class StatusBar;
} // namespace qx::ui

// A further header column of the source documents' list: a field of Main
// and its caption (empty: none), from a "FIELD=Caption,FIELD" list.
struct TDocBackExtraColumn {
    std::string Field, Caption;
};
std::vector<TDocBackExtraColumn> DocBackExtraColumns(const std::string& List);

// A row of a source document and how much of it was already taken.
struct TDocBackSourceRow {
    int IdDoc = 0;
    int IdRow = 0;
    int IdLabel = 0;
    int IdCategory = 0;
    std::string Code, Name, Ed, BarCode;
    double Kol = 0;
    double KolTaken = 0;
    double Cena = 0, CenaNac = 0, CenaV = 0;
    // The source document's currency (0: none).
    int IdCurrency = 0;
    // Under batch accounting a row is a batch row of the source (IdRow the
    // DocByBatch row, IdRowDoc its document row, IdLabelByBatch its card).
    int IdRowDoc = 0;
    int IdLabelByBatch = 0;
    double Left() const { return Kol - KolTaken; }
};

// Which rows of a source document are offered: its document rows, or under
// batch accounting its batch rows (of the side's section under batch
// scheme 1).
struct TDocBackRowsKind {
    bool ByBatch = false;
    // Scheme 1: only the batch rows of this section (0: all).
    int IdSection = 0;
};

// The rows of a source document (the link suffix checked as in
// DocBackInitQuery; Error when it is not).
std::vector<TDocBackSourceRow> DocBackSourceRows(const std::string& DatabaseName, int IdDoc, const std::string& Suffix,
                                                 std::string& Error, const TDocBackRowsKind& Kind = {});
// Writes Kol of a source row into the local rows: the local row already
// linked to the source row is edited, otherwise one is added with the
// links (IdDoc<S>, IdRow<S>; a batch row also IdRowBackBatch and its batch
// card) and the source's prices. Refused above Max (0: no maximum), or at 0
// or below.
bool DocBackTakeRow(qx::db::LocalDatabase& Local, const std::string& TableName, const std::string& Suffix,
                    const TDocBackSourceRow& Row, double Kol, double Max, std::string& Error);

class TfrmDocBack : public TFormKart, public IBarCodeEvent {
public:
    explicit TfrmDocBack(qx::ui::Component* owner = nullptr);
    ~TfrmDocBack() override;
    std::string className() const override { return "TfrmDocBack"; }

    TShop* Shop = nullptr;
    TDocBackMode Mode;
    TDocBackContext Context;
    std::string LocalTableName;
    qx::db::LocalDatabase* Local = nullptr;
    bool Wrote = false;
    std::vector<TDocBackSourceRow> SourceRows;

    qx::db::ClientDataSet Docs, Rows;
    qx::db::DataSource dsDocs, dsRows;
    qx::ui::Label* lblNote = nullptr;
    qx::ui::Edit* edtCode = nullptr;
    TqxDBGrid* grdDocs = nullptr;
    TqxDBGrid* grdRows = nullptr;
    qx::ui::Button* btnInput = nullptr;
    qx::ui::Button* BtnClose = nullptr;
    // Asks the quantity (the number dialog by default).
    std::function<bool(double& Value)> AskQuantity;
    // Asks a document's bar code or id (the input box by default); false
    // when cancelled.
    std::function<bool(std::string& Text)> AskDocCode;
    // The opener's caption; the list's notes follow it.
    std::string BaseCaption;
    // The kind of movement uses invoices: the search offers their numbers.
    bool UseSF = false;
    // The columns shown: sums (the form's right to see them), VAT, sales tax.
    bool ShowSums = true, CalcNDS = false, UseNP = false;
    // Batch accounting: the sources' batch rows are offered.
    bool ByBatch = false;
    int BatchScheme = 0;
    TDBNavigator1* nav = nullptr;
    TSprPopup *pppDocs = nullptr, *pppRows = nullptr;
    // "Поиск по Id" on the bar.
    qx::ui::Button* btnFindById = nullptr;
    // The key hints of the grid entered.
    TcsStatusBar* KeyBar = nullptr;
    // The grid entered: the navigator, the key hints and the report hot
    // keys follow its popup.
    void GridEntered(TqxDBGrid* Grid);
    qx::ui::MenuItem *itemSearch = nullptr, *itemFindById = nullptr, *itemInputKol = nullptr;

    // Fills the documents; false with the message shown when the settings
    // do not allow the statement.
    bool Open();
    // The rows of the current document.
    void DocScroll();
    // "Ввести количество" on the current row.
    bool InputKol();
    // The goods item's own return period (limit kind 3) from the current
    // document's date; Error names the item when it is over.
    bool ItemPeriodAllows(const TDocBackSourceRow& Row, std::string& Error);
    // A typed or scanned document code: the list is made of that document
    // alone (a code that names none lists nothing, "0" lists all again).
    bool FindDoc(const std::string& Text);
    // "Поиск по Id документа" (Ctrl+N): the code asked, then FindDoc.
    void FindDocById();
    // "Поиск документа" (F7): the register's search dialog over the list.
    bool SearchDocument();
    // The source document's report (53) with IdDoc of the current one.
    void PreviewSourceReport(int ReportId = 53);
    void BarCodeEvent(std::string& BarCode) override;
    void activate() override;
    void deactivate() override;

private:
    // The quantity the local rows take of a source row now ("#.###", empty
    // when none).
    std::string currentKol(const TDocBackSourceRow& Row) const;

public:
};

// "Реестр документов": the posted documents that hold one goods item, for
// a return of it, one line per source row with the document's header, the
// row's quantity, what was taken of it before and what the edited document
// takes now. Shift+F7 searches a fragment of the line's text; Enter takes
// the current row.
class TfrmDocListForBack : public TFormKart {
public:
    explicit TfrmDocListForBack(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocListForBack"; }

    TShop* Shop = nullptr;
    TDocBackMode Mode;
    TDocBackContext Context;
    int IdLabel = 0;
    // The user fields of the kind's document headers (definition ids; 0: none).
    int IdReestrFields = 0, IdReestrFieldsInDoc = 0;
    // What the edited document takes now of a source row (IdRow<S>), shown
    // as "К возврату"; unset: nothing is shown.
    std::function<double(int IdRow, bool& Found)> TakenNow;
    // The source row taken (valid when Chosen).
    TDocReturnSource Source;
    bool Chosen = false;

    qx::db::ClientDataSet Data;
    qx::db::DataSource dsData;
    qx::ui::Edit* edtFind = nullptr;
    TqxDBGrid* grd = nullptr;
    qx::ui::MenuItem* itemChoose = nullptr;
    TDBNavigator1* nav = nullptr;
    qx::ui::StatusBar* StatusBar = nullptr;
    // The link suffix in upper case and the field of what was taken before.
    std::string SuffixUpper, KolSField;

    bool Open();
    // The columns of the list (and the user fields' after them).
    void MakeColumns();
    // The navigator's preview: report 28 with IdDoc of the current document.
    void PreviewReport(int ReportId = 28);
    // Shift+F7: the fragment search shows under the grid.
    void ShowFind();
    // Keeps the rows whose text line holds the fragment (any case).
    void FindChange();
    // Takes the current row and closes; nothing on an empty list.
    bool Choose();

private:
    // name = caption;width of the user fields, and their display formats.
    std::vector<std::string> userColumns_, userFormats_, userCheckBoxes_, userListFields_, userListValues_;
    std::vector<std::string> userTables_;
    void loadUserFields();
    std::string fullString(qx::db::DataSet& D) const;
};

// The hook of the document form: the window over its open document.
bool ShowDocBack(TShop& Shop, TfrmDoc& Form, const std::string& Caption, int IdCorrOper);
// The list of documents for a return of one goods item, over the document
// form shown last; false when none shows or nothing was taken.
bool ShowDocListForBack(TShop& Shop, int IdLabel, TDocReturnSource& Source);
