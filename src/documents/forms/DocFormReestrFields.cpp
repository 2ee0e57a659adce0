// The additional register fields of a document in its form: drawn on the
// header page, read from the header, copied into the header row by the
// header write and their addition tables written inside the save.

#include "documents/forms/FrmDoc.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "documents/csDocument.h"
#include "platform/db/DataSet.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "references/CurrencyPanel.h"
#include "ui/base/EditCtrl.h"
#include "trade/core/Shop.h"
#include "userfields/csControlsFromBase.h"

using namespace qx::ui;

// With a movement kind present its setting decides alone: if it holds 0 there are no fields, even
// when the accounting object names some. Otherwise the object's setting for the document's side is
// used.
int TfrmDoc::reestrFieldsId() const {
    if (Move.Id > 0) return Move.IdReestrFieldsInDoc;
    return State.VidDocIndex == 0 ? Oper.IdReestrFieldsInDoc1 : Oper.IdReestrFieldsInDoc2;
}

// Can be called again for the same document. The controls are rebuilt only when the set of fields
// changes, while values, rights and the enabled state are renewed each time a set is present.
void TfrmDoc::DrawReestrFields() {
    State.IdReestrFieldsInDoc = reestrFieldsId();
    const int id = State.IdReestrFieldsInDoc;
    // Without a set the box and the definitions go together. The empty definitions make
    // writeReestrFields and storeReestrFields succeed without writing anything.
    if (id <= 0) {
        if (boxReestrFields) {
            boxReestrFields->free();
            boxReestrFields = nullptr;
        }
        ReestrFieldDefs.clear();
        drawnReestrFieldsId_ = 0;
        return;
    }
    // Created once and kept for later sets of fields. The callbacks capture this form, so they
    // serve whatever document it holds when a script runs.
    if (!ControlsFromBase) {
        ControlsFromBase = make<TcsControlsFromBase>("ControlsFromBase");
        ControlsFromBase->HostForm = this;
        ControlsFromBase->HostKind = "MAIN";
        ControlsFromBase->DataTableName = "Main";
        // The fields' scripts read the document and set the form's options.
        ControlsFromBase->OnGetValue = [this](const std::string& Name, Variant& Value) {
            GetAnyFieldInterprValue(Name, Value);
        };
        ControlsFromBase->OnSetValue = [this](const std::string& Name, const Variant& Value) {
            boxReestrFieldsOnSetValue(Name, Value.toString());
        };
    }
    if (id != drawnReestrFieldsId_ || !boxReestrFields) {
        // Drawn again only for another set of fields.
        if (boxReestrFields) boxReestrFields->free();
        boxReestrFields = add<ScrollBox>("boxReestrFields");
        boxReestrFields->setAlign(Align::Top);
        boxReestrFields->setHeight(0);
        ReestrFieldDefs = ReadFieldDefinitions("MAIN", id);
        ControlsFromBase->FillFormScripts("MAIN", id);
        int height = 0;
        Control* first = nullptr;
        ControlsFromBase->DrawForm(ReestrFieldDefs, boxReestrFields, height, first);
        // The drawn height is capped at 160 so that a long set cannot crowd out the header page:
        // 90 stays 90, while 300 becomes 160 and the rest is reached by scrolling.
        boxReestrFields->setHeight(std::min(height, 160));
        drawnReestrFieldsId_ = id;
        ++ReestrFieldsDraws;
    }
    qx::db::DataSet* h = datMain.dataSet();
    const bool inserting = h && h->state() == qx::db::DataSetState::Insert;
    ControlsFromBase->RecordId = State.IdDoc;
    ControlsFromBase->IsNewRecord = inserting;
    FillHostControls();
    // An inactive header is passed as null, so no values are looked for in a closed data set.
    ControlsFromBase->ReadData(ReestrFieldDefs, h && h->active() ? h : nullptr, false, boxReestrFields);
    ControlsFromBase->ApplyFieldRights(ReestrFieldDefs, boxReestrFields, inserting);
    // Viewing changes nothing, nor do the fields.
    boxReestrFields->setEnabled(!IsViewOnly());
}

// First half of a two-step write: the values go into the header record here, and with
// WriteAdditions they are also kept for storeReestrFields to write during the save.
bool TfrmDoc::writeReestrFields(bool WriteAdditions, bool CheckReestrFields) {
    // Cleared before anything can fail, so a refused check leaves no values of an earlier attempt
    // for storeReestrFields to write.
    PendingReestrFieldValues.Clear();
    if (!ControlsFromBase || !boxReestrFields || ReestrFieldDefs.empty()) return true;
    qx::db::DataSet* h = datMain.dataSet();
    if (CheckReestrFields) {
        if (Control* bad = ControlsFromBase->CheckData(ReestrFieldDefs, "Main", boxReestrFields, State.IdDoc)) {
            // Focus moves only to a control that can take it on a visible form; the write is
            // refused in either case.
            if (bad->visible() && bad->enabled() && visible()) FocusControl(bad);
            return false;
        }
    }
    // Runs before the values are collected, so that a change the script makes to a field can still
    // reach the header and the addition tables.
    if (WriteAdditions) ControlsFromBase->RunWriteDataScript();
    TRecordStrings values;
    ControlsFromBase->WriteData(ReestrFieldDefs, boxReestrFields, false, false, values);
    if (h) StringsToRecord(*h, values);
    // The addition tables are written by the save, in its transaction.
    if (WriteAdditions) PendingReestrFieldValues = values;
    return true;
}

// Second half of the write begun in writeReestrFields. An exception becomes a text in Error and a
// false result, which leaves the decision about the save to the caller. With nothing pending it
// reports success.
bool TfrmDoc::storeReestrFields(std::string& Error) {
    if (!ControlsFromBase || PendingReestrFieldValues.Count() == 0 || ReestrFieldDefs.empty()) return true;
    try {
        const int id = Document ? Document->IdDocument : SavedIdDoc;
        ControlsFromBase->WriteAdditionTables(id, ReestrFieldDefs, "Main", PendingReestrFieldValues);
    } catch (const std::exception& e) {
        Error = std::string("Ошибка при записи дополнительных полей: ") + e.what();
        return false;
    }
    return true;
}

// The name must match the table in upper case, as the comparison is exact. Null means either an
// unknown name or a control this form has not created.
Control* TfrmDoc::HeaderControlOf(const std::string& Name) const {
    // The labels belong to the form, placed on the header panel.
    auto label = [this](const char* N) { return dynamic_cast<Control*>(findComponent(N)); };
    // The combo box stands for the corresponding object when it exists, otherwise its panel does.
    Control* chooser = cmbCorrOper ? static_cast<Control*>(cmbCorrOper) : pnlCorrOper;
    const std::pair<const char*, Control*> controls[] = {
        {"GRIDDOCROW", grdRows},         {"FORM.PNLDOCNOTE", pnlDocNote},  {"IDANALIT", pnlAnalit},
        {"VIDDOC", cmbVid_doc},
        {"NDOC", edNDoc},                {"DATEDOC", edDateDoc},           {"ISNP", chbIsNP},
        {"IDCORROPER", chooser},         {"IDCORRANALIT", pnlKontrAgent},  {"SUMMA", edtSumma},
        {"SUMMA_NAC", edtSumma_nac},     {"IDCURRENCY", pnlSelectCurrency}, {"CURSV", edtCurs},
        {"SUMMAV", edtCurrencySum},      {"PRIM", pnlPrim},                {"SROKOPL", edtSrokOpl},
        {"N_SF", edtSF},                 {"DATEINVOICE", edtDateInvoice},  {"TIMEINVOICE", edtReservAtHour},
        {"L_IDANALIT", lblAnalit},       {"L_VIDDOC", label("lblVid_doc")}, {"L_NDOC", label("lblNDoc")},
        {"L_DATEDOC", label("lblDateDoc")}, {"L_IDCORROPER", label("lblCorrOper")},
        {"L_SUMMA", label("lblSummaEdit")}, {"L_SUMMA_NAC", lblSumma_nac}, {"L_IDCURRENCY", label("lblCurrency")},
        {"L_CURSV", lblCurs},            {"L_SUMMAV", lblCurrencySum},     {"L_PRIM", label("lblPrim")},
        {"L_SROKOPL", lblSrokOpl},       {"L_N_SF", lblSF},                {"L_DATEINVOICE", L_DateInvoice}};
    for (const auto& [name, control] : controls)
        if (Name == name) return control;
    return nullptr;
}

// Rebuilds the list from scratch on each call, so it follows the current control states. Names
// without a control here are left out, so no null control is registered.
void TfrmDoc::FillHostControls() {
    if (!ControlsFromBase) return;
    ControlsFromBase->HostControls.Clear();
    for (const auto& [name, state] : FillControlList())
        if (Control* c = HeaderControlOf(name)) ControlsFromBase->HostControls.Set(name, state, c);
}
