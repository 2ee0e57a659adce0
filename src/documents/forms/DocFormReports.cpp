// What print forms and reports see of the open document (the shared report
// variables) and the print commands of the document form.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "core/report/PreviewGrid.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "reports/PreviewListReport.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"

#include <map>
#include <sstream>

using namespace qx::ui;

namespace {

// The variables are shared and outlive one call: a name that is not set again keeps its last
// value. That is why some are set to a default first and to the real value afterwards.
void reportVar(std::string_view Name, const Variant& Value) { ReportVariables().Set(Name, Value); }

// Returns 0 alike for no header, a closed one, a missing field and a null, so callers cannot tell
// these from a stored zero.
int headerIntOf(const qx::db::DataSet* h, const char* Name) {
    const qx::db::Field* f = h && h->active() ? h->findField(Name) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

// The report ids of a list ("12,15").
std::vector<int> reportIds(const std::string& List) {
    std::vector<int> ids;
    std::istringstream in(List);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        const std::string t = Trim(item);
        const long id = std::strtol(t.c_str(), &end, 10);
        // An item counts only when the whole of it is a positive number: "12, 15" gives 12 and 15,
        // while "12x", an empty item, "0" and "-3" are dropped without a message.
        if (!t.empty() && end && *end == '\0' && id > 0) ids.push_back(int(id));
    }
    return ids;
}

// The variables of the open document, handed to the templates too.
constexpr const char* kDocReportVariables[] = {
    "Dat1",    "Dat2",     "CurrentDocMode", "WriteNP",     "NPRICE",         "TableLocal", "TableLocalZ", "frDocReadOnly",
    "IdRowDoc", "KolByRow", "KoefLargeByRow", "IsKolEditedByRow", "IsSummaEditedByRow", "VidDoc", "ndoc", "IdDoc",
    "IdRow",   "IdMoves",  "n_sf",           "SrokOpl",     "DateInvoice",    "datedoc",    "NameType0",   "NameSpr0",
    "NameType", "NameSpr", "prim",           "status",      "IdLabel",        "IdLabelByBatch", "IdSection", "IdType",
    "IdSpr",   "IdSpr1",   "IdSpr2",         "IdType1",     "IdType2",        "IdCurrency", "CursV",       "InsertRecordList"};

// Takes the values as text at the moment of the call, so SetfrVariableValue has to run first.
// Names never set are left out and not passed as empty.
std::map<std::string, std::string> docReportVariables() {
    std::map<std::string, std::string> out;
    for (const char* name : kDocReportVariables)
        if (ReportVariables().Exists(name)) out[name] = ReportVariables().Get(name).asString();
    return out;
}

} // namespace

// Connects the popups, navigators and pickers to the printing methods. The navigators and popups
// must already exist, as they are used without a check.
void TfrmDoc::makeReportItems() {
    // Clicks the cancel button and does not close the form itself, so the menu and the button
    // follow the same path.
    N1 = pmRows->add("Выход без сохранения документа", 0, [this](Component*) { BtnCancel1->click(); });
    N1->setName("N1");
    MenuItem2 = pppZatrat->add("Выход без сохранения документа", 0, [this](Component*) { BtnCancel1->click(); });
    MenuItem2->setName("MenuItem2");
    // Adds the preview button to those already visible; assigning the bit alone would hide the
    // others.
    DBNavigator11->SetVisibleButtons(DBNavigator11->VisibleButtons() | NavBit(nbPreview1));
    DBNavigator11->OnBtnPreview = [this](Component*) { DBNavigator11BtnPreview(); };
    DBNavigator11->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grdRows, caption()); };
    navZatrat->SetVisibleButtons(navZatrat->VisibleButtons() | NavBit(nbPreview1) | NavBit(nbPrint1));
    navZatrat->OnBtnPreview = [this](Component*) { DBNavigator11BtnPreview(); };
    navZatrat->OnBtnPrint = [this](Component*) {
        // The costs grid is printed only if it really is a DataGrid; for another control the
        // button does nothing.
        if (auto* grid = dynamic_cast<DataGrid*>(grdZatrat)) qx::report::PrintGrid(*grid, caption());
    };
    // The report lists are read when the button is clicked, not now, so a later change of the
    // accounting objects is taken into account.
    pnlAnalit->OnButtonPreviewClick = [this](Component*) { OnPreviewReportClick1(Oper.SprReportForms); };
    pnlKontrAgent->OnButtonPreviewClick = [this](Component*) { OnPreviewReportClick2(CorrOpers.SprReportForms); };
}

void TfrmDoc::addPrintFormItems() {
    // Before a document is open the main shop stands in for the document's own.
    TShop* shop = Document ? &Document->Shop() : MainShop;
    if (!shop || IdMoves <= 0) return;
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { OnPreviewReportClick(Id); };
    try {
        AddReportHotKeys(*shop, pmRows, Move.PrintFormsInDoc, 0, false, host);
        AddReportHotKeys(*shop, pppZatrat, Move.PrintFormsInDoc, 0, false, host);
    } catch (const std::exception&) {
        // The popups stay without the print forms' keys.
        LogSwallowedError("TfrmDoc: the print forms' hot keys");
    }
}

// Fills the shared variables from the header, the controls and the current row. The order matters:
// several names get a default or the header's value first and are overwritten further down, so
// moving a block can change what reports see.
void TfrmDoc::SetfrVariableValue() {
    qx::db::DataSet* h = datMain.dataSet();
    // A closed header is treated as none, so the readers below give zeros and empty dates.
    if (h && !h->active()) h = nullptr;
    const qx::db::Value actual = SelectOneValue(MainConnectionName, "SELECT DateActual FROM Setting");
    reportVar("Dat1", actual.isNull() ? Variant(TDateTime::today()) : Variant(actual));
    reportVar("Dat2", Variant(TDateTime::today()));
    reportVar("CurrentDocMode", Variant(DocState));
    reportVar("WriteNP", Variant(SalesTaxOn() ? 1 : 0));
    {
        // Reduces the price field's name to its number: CenaPrice3 becomes CENAPRICE3, the nine
        // letters are cut out, and 3 is stored.
        std::string price = UpperCaseRus(PriceListField());
        const size_t at = price.find("CENAPRICE");
        if (at != std::string::npos) price.erase(at, 9);
        reportVar("NPRICE", Variant(StrToIntSafe(Trim(price))));
    }
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (IdMoves > 0 && rows) {
        // Tells the editable working copy from the rows of a viewed document. The two differ in
        // key, IdRow in the first and Id in the second, and a viewed document gets empty local
        // table names and frDocReadOnly 1.
        const bool local = Document && Document->LocalTable() && rows == Document->LocalTable();
        reportVar("TableLocal", Variant(local ? Document->LocalTableName : std::string()));
        reportVar("TableLocalZ", Variant(local && tblZatrat ? tblZatrat->tableName() : std::string()));
        reportVar("frDocReadOnly", Variant(local ? 0 : 1));
        try {
            if (rows->active() && !rows->isEmpty()) {
                auto number = [rows](const char* Name) {
                    const qx::db::Field* f = rows->findField(Name);
                    return f && !f->isNull() ? f->asFloat() : 0.0;
                };
                reportVar("IdRowDoc", Variant(qx::db::intOf(*rows, local ? "IdRow" : "Id")));
                reportVar("KolByRow", Variant(number("Kol")));
                reportVar("KoefLargeByRow", Variant(number("KoefLarge")));
            }
        } catch (const std::exception&) {
            // The remaining row variables stay as they were.
            LogSwallowedError("TfrmDoc.SetfrVariableValue: the current row");
        }
    }
    reportVar("IsKolEditedByRow", Variant(State.IsKolEditedByRow ? 1 : 0));
    reportVar("IsSummaEditedByRow", Variant(State.IsSummaEditedByRow ? 1 : 0));
    reportVar("VidDoc", Variant(std::string(State.VidDocIndex == 0 ? "+" : "-")));
    reportVar("ndoc", Variant(edNDoc->text()));
    reportVar("IdDoc", Variant(State.IdDoc > 0 ? State.IdDoc : headerIntOf(h, "Id")));
    // Set to zero first, so that a document without rows does not show the row id of the one
    // printed before it.
    reportVar("IdRow", Variant(0));
    if (rows && rows->active() && !rows->isEmpty())
        reportVar("IdRow", Variant(qx::db::intOf(*rows, rows->findField("IdRow") ? "IdRow" : "Id")));
    reportVar("IdMoves", Variant(IdMoves > 0 ? IdMoves : 0));
    reportVar("n_sf", Variant(edtSF ? edtSF->text() : std::string()));
    // A missing or null date becomes an empty variant and not some default day.
    auto headerDate = [h](const char* Name) {
        const qx::db::Field* f = h ? h->findField(Name) : nullptr;
        return f && !f->isNull() ? Variant(f->asDateTime()) : Variant();
    };
    reportVar("SrokOpl", headerDate("SrokOpl"));
    reportVar("DateInvoice", headerDate("DateInvoice"));
    reportVar("datedoc", headerDate("DateDoc"));
    reportVar("NameType0", Variant(Trim(Oper.Name)));
    reportVar("NameSpr0", Variant(pnlAnalit->EditNameText()));
    reportVar("NameType", Variant(cmbCorrOper ? cmbCorrOper->text() : Trim(CorrOpers.Name)));
    reportVar("NameSpr", Variant(pnlKontrAgent->EditNameText()));
    reportVar("prim", Variant(pnlPrim->CodeText()));
    reportVar("status", Variant(std::to_string(headerIntOf(h, "Status"))));
    if (IdMoves > 0 && rows && rows->active() && !rows->isEmpty()) {
        if (rows->findField("IdLabel")) reportVar("IdLabel", Variant(qx::db::intOf(*rows, "IdLabel")));
        if (rows->findField("IdLabelByBatch")) reportVar("IdLabelByBatch", Variant(qx::db::intOf(*rows, "IdLabelByBatch")));
    }
    // A picker with nothing chosen may give a negative id; reports get 0 instead.
    const int own = pnlAnalit->IdValue() > 0 ? pnlAnalit->IdValue() : 0;
    const int counterparty = pnlKontrAgent->IdValue() > 0 ? pnlKontrAgent->IdValue() : 0;
    reportVar("IdSection", Variant(own));
    reportVar("IdType", Variant(Oper.Id));
    reportVar("IdSpr", Variant(counterparty));
    int idType1 = headerIntOf(h, "IdType1"), idType2 = headerIntOf(h, "IdType2");
    reportVar("IdSpr1", Variant(headerIntOf(h, "IdSpr1")));
    reportVar("IdSpr2", Variant(headerIntOf(h, "IdSpr2")));
    reportVar("IdType1", Variant(idType1));
    reportVar("IdType2", Variant(idType2));
    reportVar("IdCurrency", Variant(0));
    reportVar("CursV", Variant(0.0));
    // A header that names no side yet: the own object on its side, the
    // chosen object and counterparty on the other, so that print forms see
    // the right sides (the own object also as IdType1 of an incoming one).
    if (idType1 == 0 && idType2 == 0) {
        const int chosen = corrOperChosen() > 0 ? corrOperChosen() : 0;
        // An object id is passed on only when its accounting object has a directory type;
        // otherwise 0 is used, even if the picker still holds an id.
        const int ownSpr = Oper.Type_Spr > 0 ? own : 0;
        const int otherSpr = CorrOpers.Type_Spr > 0 ? counterparty : 0;
        // With own object 7 and chosen object 12, index 1 gives IdType2 = 7 and IdType1 = 12; any
        // other index gives IdType1 = 7 and IdType2 = 12. The IdSpr pair follows the same sides.
        if (State.VidDocIndex == 1) {
            reportVar("IdType2", Variant(Oper.Id));
            reportVar("IdSpr2", Variant(ownSpr));
            reportVar("IdType1", Variant(chosen));
            reportVar("IdSpr1", Variant(otherSpr));
        } else {
            reportVar("IdType1", Variant(Oper.Id));
            reportVar("IdSpr1", Variant(ownSpr));
            reportVar("IdType2", Variant(chosen));
            reportVar("IdSpr2", Variant(otherSpr));
        }
    }
}

// Writes the header if it can be edited, sets the variables, gathers the marked rows and then runs
// each report of the list. True means that at least one report was shown; a refused header write
// stops everything before the variables change.
bool TfrmDoc::OnPreviewReportClick(const std::string& ReportList) {
    // A document that can be edited prints what its header shows.
    if (BtnOk1->enabled() && !IsViewOnly() && !WriteHeader(false, true, false)) return false;
    // Has to follow the header write, so that the variables describe the header as it was just
    // written.
    SetfrVariableValue();
    // The marked rows.
    std::string marked;
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (rows && rows->active() && rows->findField("Ins")) {
        const bool local = Document && Document->LocalTable() && rows == Document->LocalTable();
        std::vector<std::string> ids;
        // Rows are read by index and not by moving the cursor, so the current row stays the one
        // SetfrVariableValue has described.
        for (int i = 0; i < rows->recordCount(); ++i) {
            const qx::db::Value ins = rows->displayValue(i, rows->findField("Ins")->index());
            // Any text in Ins other than blanks marks the row.
            if (ins.isNull() || Trim(ins.asString()).empty()) continue;
            const qx::db::Field* id = rows->findField(local ? "IdRow" : "Id");
            if (id) ids.push_back(rows->displayValue(i, id->index()).asString());
        }
        // The marks travel in two ways: ids of viewed rows go to the shop through FillInsertDoc,
        // ids of the working copy go into a text such as "5,8," with a comma after the last one
        // too.
        if (!local) {
            if (TShop* shop = Document ? &Document->Shop() : MainShop) shop->FillInsertDoc("Doc", ids);
        } else {
            for (const std::string& id : ids) marked += id + ",";
        }
    }
    if (!rows || !rows->findField("Ins") || (Document && rows == Document->LocalTable()))
        ReportVariables().Set("InsertRecordList", Variant(marked));
    // An empty list ends here with a hint on where to set it up; the variables and marks have been
    // set by then.
    if (Trim(ReportList).empty()) {
        // The open document prints the forms of its kind's list "В открытом
        // документе" (the other list of the page is the register's).
        ShowWarning("Не настроен список печатных форм: \"Настройка\" > \"Виды движения\" > \"" + Trim(Move.Name) +
                    "\" > страница \"Печатные формы\" > список \"В открытом документе\" (список \"В реестре "
                    "документов\" - для кнопок реестра); сами формы добавляются в \"Настройка\" > \"Печатные формы\"");
        return false;
    }
    bool shown = false;
    try {
        for (const int id : reportIds(ReportList)) {
            ++PreviewsRun;
            // The call stands to the left of the "or" so that it runs for every id; the other way
            // round, the first report shown would stop the rest from being opened.
            shown = PreviewListReport(id, docReportVariables(), rows) || shown;
        }
    } catch (const std::exception& e) {
        // An exception ends the loop, so later reports are not tried, but one shown earlier still
        // makes the result true.
        ReportError("TfrmDoc", "DBNavigator11BtnPreview", e.what(), false);
    }
    return shown;
}

// Shared by the navigators of the rows and of the costs, so both open the same list of print
// forms. The filter button is reset before the marked rows are gathered.
bool TfrmDoc::DBNavigator11BtnPreview() {
    ResetFilterButton();
    return OnPreviewReportClick(Move.PrintFormsInDoc);
}

// Opens the designer for each form of the document's list. Unlike a preview it writes no header
// and gathers no marks, so the designer sees the header fields as they were last written.
bool TfrmDoc::HideDevelopButton1Click() {
    SetfrVariableValue();
    bool saved = false;
    for (const int id : reportIds(Move.PrintFormsInDoc)) saved = DesignListReport(id, docReportVariables(), rowsSource_.dataSet()) || saved;
    return saved;
}

namespace {

// The picker's variables, also handed to the report itself.
std::map<std::string, std::string> pickerReportVariables(int IdSpr, int IdTypeOper) {
    // This Dat1 is the MinDate setting, or empty without one, whereas the document's Dat1 comes
    // from DateActual. The same shared names are overwritten, so a document report needs
    // SetfrVariableValue to run again first.
    const qx::db::Value start = SelectOneValue(MainConnectionName, "SELECT MinDate FROM Setting");
    reportVar("IdSpr", Variant(IdSpr > 0 ? IdSpr : 0));
    reportVar("IdTypeOper", Variant(IdTypeOper > 0 ? IdTypeOper : 0));
    reportVar("Dat1", start.isNull() ? Variant() : Variant(start));
    reportVar("Dat2", Variant(TDateTime::today()));
    std::map<std::string, std::string> out;
    for (const char* name : {"IdSpr", "IdTypeOper", "Dat1", "Dat2"}) out[name] = ReportVariables().Get(name).asString();
    return out;
}

} // namespace

// Reports on the document's own object. The variables are taken once for the whole list, and no
// rows are passed, so these reports depend on the variables alone.
void TfrmDoc::OnPreviewReportClick1(const std::string& ReportList) {
    const auto variables = pickerReportVariables(pnlAnalit->IdValue(), Oper.Id);
    for (const int id : reportIds(ReportList)) {
        ++PreviewsRun;
        PreviewListReport(id, variables, nullptr);
    }
}

// The counterpart for the other side, with the chosen corresponding object as IdTypeOper. The try
// also covers reading the start date, so a failure there is reported in the same way as one in a
// report, and the rest of the list is skipped.
void TfrmDoc::OnPreviewReportClick2(const std::string& ReportList) {
    try {
        const auto variables = pickerReportVariables(pnlKontrAgent->IdValue(), corrOperChosen());
        for (const int id : reportIds(ReportList)) {
            ++PreviewsRun;
            PreviewListReport(id, variables, nullptr);
        }
    } catch (const std::exception& e) {
        ReportError("TfrmDoc", "pnlKontrAgentButtonPreviewClick", e.what(), false);
    }
}
