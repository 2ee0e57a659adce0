/*
 * Shows a batch list's user-defined fields in a window whose controls are built at run time. On
 * show, FormShow has ReDrawBatchList build the controls for IdBatchList, completes CardValues from
 * HeaderValues and RowValues, loads them into the controls and calculates the formulas. Those
 * members must therefore be set before the window is shown. OK closes it only after BtnOkClick
 * accepts the data, and Values then gives the entries as "NAME=value" lines. Controls stays null
 * until a list is drawn, so the methods test it first.
 */
#include "stock/KartByBatchEdit.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/HelpContext.h"
#include "ui/base/CardButtons.h"
#include "ui/base/WindowHelpers.h"

#include <algorithm>

using namespace qx::ui;

namespace {

// "NAME=value" lines: the index of a name (case ignored), or -1.
int batchEditIndexOf(const std::vector<std::string>& Lines, const std::string& Name) {
    // Only the names in Lines are trimmed, so Name must come without outer spaces. Of duplicate
    // names the first one wins.
    const std::string upper = UpperCaseRus(Name);
    for (size_t i = 0; i < Lines.size(); ++i)
        if (UpperCaseRus(Trim(TRecordStrings::NameOf(Lines[i]))) == upper) return static_cast<int>(i);
    return -1;
}

// Replaces the whole line in its place, name included, or appends a new one: "a=1" set with "A"
// and "2" becomes "A=2".
void batchEditSet(std::vector<std::string>& Lines, const std::string& Name, const std::string& Value) {
    const int i = batchEditIndexOf(Lines, Name);
    if (i >= 0) Lines[static_cast<size_t>(i)] = Name + "=" + Value;
    else Lines.push_back(Name + "=" + Value);
}

} // namespace

TfrmKartByBatchEdit::TfrmKartByBatchEdit(Component* owner) : TFormKart(owner) {
    setClientSize(520, 200);
    setHelpContext(*this, 28);
    const TCardButtons buttons = AddCardButtons(*this, false);
    BtnOk1 = buttons.Ok;
    BtnCancel1 = buttons.Cancel;
    // OK closes the window only when the checks pass.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOkClick()) setModalResult(mr::Ok);
    };
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
    // Controls is read at each key press, because a redraw replaces the object.
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        if (Controls) Controls->HandleFormKeyDown(key, shift);
        return false;
    };
}

void TfrmKartByBatchEdit::ReDrawBatchList() {
    // Showing the same list again keeps its controls; only the activate script runs again.
    if (IdBatchList > 0 && IdBatchList != DrawnBatchList) {
        if (sbFields) sbFields->free();
        if (Controls) Controls->free();
        // Cleared before the queries below, so that an exception there leaves null pointers and
        // not freed ones.
        sbFields = nullptr;
        Controls = nullptr;
        FieldDefs.clear();
        const TSelectedRows list = SelectRows(MainConnectionName, "SELECT Name FROM BatchList WHERE Id = :Id",
                                              {{"Id", qx::db::Value(IdBatchList)}});
        if (!list.Empty()) setCaption(Trim(list.Field(0, "Name").asString()));
        // Definitions with a negative status get no control, and no default in FormShow either.
        for (const TUserFieldDefinition& d : ReadFieldDefinitions("LABELBYBATCH", IdBatchList))
            if (d.Status >= 0) FieldDefs.push_back(d);
        sbFields = add<ScrollBox>("sbFields");
        sbFields->setAlign(Align::Client);
        Controls = make<TcsControlsFromBase>("ControlsFromBase");
        Controls->HostForm = this;
        Controls->DataTableName = "LabelByBatch";
        Controls->IsNewRecord = true;
        Controls->FillFormScripts("LABELBYBATCH", IdBatchList);
        int height = 0;
        Control* first = nullptr;
        Controls->DrawForm(FieldDefs, sbFields, height, first);
        const int screenHeight = app().screen().height;
        // Caps tall forms: on a screen 1080 high, fields of 980 or more give a window of 980,
        // placed 50 from the top.
        setHeight(height >= screenHeight - 100 ? screenHeight - 100 : height + ScaleToScreen(70));
        setTop(std::max(0, (screenHeight - this->height()) / 2));
        BtnOk1->setEnabled(true);
    }
    if (Controls) Controls->RunActivateScript();
    // Set last, so that after an exception while drawing the next show builds the list again.
    DrawnBatchList = IdBatchList;
}

void TfrmKartByBatchEdit::FormShow() {
    ReDrawBatchList();
    if (!Controls) return;
    // A default of "[MAIN.X]" takes header value X and "[X]" takes row value X; the text must
    // match exactly, case included. The header fills formula fields and plain fields still without
    // a value, the row only formula fields. CardValues must be complete before ReadValues passes
    // it to the controls.
    for (const TUserFieldDefinition& d : FieldDefs) {
        const std::string field = UpperCaseRus(d.FieldName);
        for (const std::string& h : HeaderValues) {
            const std::string name = Trim(TRecordStrings::NameOf(h));
            if (d.DefaultValue != "[MAIN." + name + "]") continue;
            // A value the row already has stays, unless the field is a formula.
            if (d.IsFormula <= 0 && batchEditIndexOf(CardValues, field) >= 0) continue;
            batchEditSet(CardValues, field, TRecordStrings::ValueOf(h));
        }
        for (const std::string& r : RowValues) {
            const std::string name = Trim(TRecordStrings::NameOf(r));
            if (d.DefaultValue != "[" + name + "]") continue;
            if (d.IsFormula > 0) batchEditSet(CardValues, field, TRecordStrings::ValueOf(r));
        }
    }
    // Formulas of the batch list may use the row's values by their names.
    for (const std::string& r : RowValues)
        Controls->FormulaValues.Set(UpperCaseRus(Trim(TRecordStrings::NameOf(r))), TRecordStrings::ValueOf(r));
    Controls->ReadValues(FieldDefs, sbFields, CardValues);
    BtnOk1->setEnabled(true);
    Controls->RunActivateScript();
    Controls->CalcFormulaFields();
    try {
        if (Controls->FirstFocusControl && Controls->FirstFocusControl->canFocus()) Controls->FirstFocusControl->setFocus();
    } catch (const std::exception&) {
        // An unshown window keeps the focus where it is.
    }
}

bool TfrmKartByBatchEdit::BtnOkClick() {
    if (Controls) {
        // The first control that fails the check gets the focus if it can take it, and the write
        // script does not run.
        if (Control* bad = Controls->CheckData(FieldDefs, "LABELBYBATCH", sbFields, 0)) {
            if (bad->visible() && bad->enabled() && bad->canFocus()) bad->setFocus();
            return false;
        }
        Controls->RunWriteDataScript();
    }
    return true;
}

std::vector<std::string> TfrmKartByBatchEdit::Values() {
    std::vector<std::string> out;
    if (!Controls) return out;
    TRecordStrings values;
    Controls->WriteData(FieldDefs, sbFields, false, false, values);
    // Names are trimmed and put in upper case, values stay as they are: "Color=Red" becomes
    // "COLOR=Red".
    for (const auto& line : values.Lines())
        out.push_back(UpperCaseRus(Trim(TRecordStrings::NameOf(line.Text))) + "=" + TRecordStrings::ValueOf(line.Text));
    return out;
}

const std::vector<std::string>& TfrmKartByBatchEdit::ScriptErrors() const {
    // Static, because the method returns a reference that must outlive the call. The other list
    // belongs to Controls, so a redraw for another batch list ends its life.
    static const std::vector<std::string> none;
    return Controls ? Controls->Interpreter.Errors : none;
}

void TfrmKartByBatchEdit::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    // The key comes by reference: once the controls' handler has set it to zero, the base class
    // does not see it.
    if (key) TFormKart::keyUp(key, shift);
}
