/*
 * Turns a report's dialog page into a modal form and carries values between the page's objects and
 * the form's controls. Each object builds its control in CreateControl; ReadBack copies what the
 * user entered into the object, and Apply writes the object's state back to the control.
 * ShowDialogPage drives this: it creates the controls, wraps script runs in ReadBack and Apply,
 * shows the form, and reads the values a last time unless the form was cancelled. Scripts
 * therefore work on the objects, which keep the values after the form is gone. GetProperty,
 * SetProperty, Save and Load handle the fields a kind adds and pass the rest to the base class.
 */
#include "core/report/ReportDialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "core/report/Report.h"
#include "core/report/ReportScript.h"
#include "core/data/AppExceptionHandler.h"
#include "platform/os/TextCase.h"

#include <pugixml.hpp>

namespace qx::report {

namespace {

// Only name is converted, so upperName must be given in capitals: "Enabled" and "enabled" both
// match "ENABLED".
bool isProp(std::string_view name, std::string_view upperName) { return qx::os::upperLatin(name) == upperName; }

// Keeps 1 (OK) and 2 (cancel) and turns anything else into 0, no result. The test is made on the
// 64-bit value before narrowing, so 4294967297, whose low 32 bits are 1, gives 0.
int clampResult(std::int64_t v) { return v == 1 || v == 2 ? int(v) : 0; }

} // namespace

// ------------------------------------------------------------------ base

bool TfrControl::GetProperty(std::string_view name, Variant& value) const {
    // A name not handled here goes up to TfrView, whose answer is returned, so false can come only
    // from there. The derived kinds chain to this method in the same way.
    if (isProp(name, "ENABLED")) value = Variant(Enabled);
    else if (isProp(name, "CAPTION")) value = Variant(Caption);
    else return TfrView::GetProperty(name, value);
    return true;
}

bool TfrControl::SetProperty(std::string_view name, const Variant& value) {
    if (isProp(name, "ENABLED")) Enabled = value.toBool();
    else if (isProp(name, "CAPTION")) Caption = value.toString();
    else return TfrView::SetProperty(name, value);
    return true;
}

void TfrControl::Save(pugi::xml_node& node) const {
    TfrView::Save(node);
    // Only values that differ from the defaults are written. Load must supply the same defaults
    // for missing attributes, so a change of default has to be made in both places.
    if (!Enabled) node.append_attribute("enabled") = false;
    if (!Caption.empty()) node.append_attribute("caption") = Caption.c_str();
}

void TfrControl::Load(const pugi::xml_node& node) {
    TfrView::Load(node);
    // A missing attribute means enabled, because Save writes it only for a disabled control.
    Enabled = node.attribute("enabled").as_bool(true);
    Caption = node.attribute("caption").as_string();
}

// ------------------------------------------------------------------ controls

qx::ui::Control* TfrLabelControl::CreateControl(qx::ui::Form& form) {
    auto* l = form.add<qx::ui::Label>(Name);
    // The caption wins and the memo text stands in when it is empty. Apply repeats this choice, so
    // the two must stay alike or the label would change its text after a script.
    l->setCaption(Caption.empty() ? MemoText() : Caption);
    return l;
}

qx::ui::Control* TfrEditControl::CreateControl(qx::ui::Form& form) {
    auto* e = form.add<qx::ui::Edit>(Name);
    e->setText(MemoText());
    return e;
}

void TfrEditControl::ReadBack(qx::ui::Control& control) {
    // A control of another class fails the cast and leaves the object unchanged; the other
    // ReadBack and Apply methods use the same guard.
    if (auto* e = dynamic_cast<qx::ui::Edit*>(&control)) SetMemoText(e->text());
}

bool TfrButtonControl::GetProperty(std::string_view name, Variant& value) const {
    if (isProp(name, "MODALRESULT")) value = Variant(static_cast<std::int64_t>(ModalResult));
    else return TfrControl::GetProperty(name, value);
    return true;
}

bool TfrButtonControl::SetProperty(std::string_view name, const Variant& value) {
    // The value is limited on the way in, here and in Load, so CreateControl has just 0, 1 and 2
    // to deal with: setting 7 stores 0.
    if (isProp(name, "MODALRESULT")) ModalResult = clampResult(value.toInt());
    else return TfrControl::SetProperty(name, value);
    return true;
}

void TfrButtonControl::Save(pugi::xml_node& node) const {
    TfrControl::Save(node);
    if (ModalResult) node.append_attribute("modalResult") = ModalResult;
}

void TfrButtonControl::Load(const pugi::xml_node& node) {
    TfrControl::Load(node);
    ModalResult = clampResult(node.attribute("modalResult").as_int());
}

qx::ui::Control* TfrButtonControl::CreateControl(qx::ui::Form& form) {
    auto* b = form.add<qx::ui::Button>(Name);
    b->setCaption(Caption);
    // 1 makes the form's default button and 2 its cancel button. With 0 the button gets no modal
    // result here, so it serves for running a script.
    if (ModalResult == 1) {
        b->setModalResult(qx::ui::mr::Ok);
        b->setDefault(true);
    } else if (ModalResult == 2) {
        b->setModalResult(qx::ui::mr::Cancel);
        b->setCancel(true);
    }
    return b;
}

bool TfrCheckBoxControl::GetProperty(std::string_view name, Variant& value) const {
    if (isProp(name, "CHECKED")) value = Variant(Checked);
    else return TfrControl::GetProperty(name, value);
    return true;
}

bool TfrCheckBoxControl::SetProperty(std::string_view name, const Variant& value) {
    if (isProp(name, "CHECKED")) Checked = value.toBool();
    else return TfrControl::SetProperty(name, value);
    return true;
}

void TfrCheckBoxControl::Save(pugi::xml_node& node) const {
    TfrControl::Save(node);
    if (Checked) node.append_attribute("checked") = true;
}

void TfrCheckBoxControl::Load(const pugi::xml_node& node) {
    TfrControl::Load(node);
    // Unchecked is the default that Save leaves out, so a missing attribute reads as false.
    Checked = node.attribute("checked").as_bool(false);
}

qx::ui::Control* TfrCheckBoxControl::CreateControl(qx::ui::Form& form) {
    auto* c = form.add<qx::ui::CheckBox>(Name);
    c->setCaption(Caption);
    c->setChecked(Checked);
    return c;
}

void TfrCheckBoxControl::ReadBack(qx::ui::Control& control) {
    if (auto* c = dynamic_cast<qx::ui::CheckBox*>(&control)) Checked = c->checked();
}

bool TfrComboBoxControl::GetProperty(std::string_view name, Variant& value) const {
    // ITEMINDEX gives the stored number even if no such line exists, while TEXT checks the range:
    // with three lines, index 3 or -1 gives an empty text.
    if (isProp(name, "ITEMINDEX")) value = Variant(static_cast<std::int64_t>(ItemIndex));
    else if (isProp(name, "TEXT"))
        value = Variant(ItemIndex >= 0 && ItemIndex < int(Memo.size()) ? Memo[size_t(ItemIndex)] : std::string());
    else if (isProp(name, "ITEMS")) value = Variant(MemoText());
    else return TfrControl::GetProperty(name, value);
    return true;
}

bool TfrComboBoxControl::SetProperty(std::string_view name, const Variant& value) {
    // The index is stored without a range check, as the items may be set later; TEXT,
    // CreateControl and Apply check it when they use it. Setting ITEMS leaves the index alone, so
    // it then points into the new list.
    if (isProp(name, "ITEMINDEX")) ItemIndex = int(value.toInt());
    else if (isProp(name, "TEXT")) {
        // A text that matches no line leaves -1, nothing chosen. The search runs to the end, so
        // the last of equal lines is taken: with lines A, B, A the text A gives 2.
        ItemIndex = -1;
        for (size_t i = 0; i < Memo.size(); ++i)
            if (Memo[i] == value.toString()) ItemIndex = int(i);
    } else if (isProp(name, "ITEMS")) SetMemoText(value.toString());
    else return TfrControl::SetProperty(name, value);
    return true;
}

void TfrComboBoxControl::Save(pugi::xml_node& node) const {
    TfrControl::Save(node);
    // 0 is a real choice, the first line, so it is written; only a negative index is left out, and
    // Load reads a missing attribute as -1.
    if (ItemIndex >= 0) node.append_attribute("itemIndex") = ItemIndex;
}

void TfrComboBoxControl::Load(const pugi::xml_node& node) {
    TfrControl::Load(node);
    ItemIndex = node.attribute("itemIndex").as_int(-1);
}

qx::ui::Control* TfrComboBoxControl::CreateControl(qx::ui::Form& form) {
    auto* c = form.add<qx::ui::ComboBox>(Name);
    c->setStyle(qx::ui::ComboBox::Style::DropDownList);
    c->setItems(Memo);
    // An index past the last line becomes -1: with two items, 1 is kept and 2 selects nothing. The
    // object's own ItemIndex is not corrected.
    c->setItemIndex(ItemIndex < int(Memo.size()) ? ItemIndex : -1);
    return c;
}

void TfrComboBoxControl::ReadBack(qx::ui::Control& control) {
    if (auto* c = dynamic_cast<qx::ui::ComboBox*>(&control)) ItemIndex = c->itemIndex();
}

qx::ui::Control* TfrMemoControl::CreateControl(qx::ui::Form& form) {
    auto* m = form.add<qx::ui::Memo>(Name);
    m->setLines(Memo);
    return m;
}

void TfrMemoControl::ReadBack(qx::ui::Control& control) {
    if (auto* m = dynamic_cast<qx::ui::Memo*>(&control)) Memo = m->lines();
}

qx::ui::Control* TfrRadioButtonControl::CreateControl(qx::ui::Form& form) {
    auto* g = form.add<qx::ui::RadioGroup>(Name);
    // Each radio button is a group of its own with one item, where index 0 means checked and -1
    // unchecked. The groups know nothing of each other, so ShowDialogPage settles the exclusion
    // after the form closes.
    g->setItems({Caption});
    g->setItemIndex(Checked ? 0 : -1);
    return g;
}

void TfrRadioButtonControl::ReadBack(qx::ui::Control& control) {
    if (auto* g = dynamic_cast<qx::ui::RadioGroup*>(&control)) Checked = g->itemIndex() == 0;
}

qx::ui::Control* TfrListBoxControl::CreateControl(qx::ui::Form& form) {
    auto* l = form.add<qx::ui::ListBox>(Name);
    l->setItems(Memo);
    l->setItemIndex(ItemIndex < int(Memo.size()) ? ItemIndex : -1);
    return l;
}

void TfrListBoxControl::ReadBack(qx::ui::Control& control) {
    if (auto* l = dynamic_cast<qx::ui::ListBox*>(&control)) ItemIndex = l->itemIndex();
}

bool TfrDateEditControl::GetProperty(std::string_view name, Variant& value) const {
    // DATE and TEXT are two names for the same memo text. The date is kept as text and is neither
    // parsed nor checked here.
    if (isProp(name, "DATE") || isProp(name, "TEXT")) value = Variant(MemoText());
    else return TfrControl::GetProperty(name, value);
    return true;
}

bool TfrDateEditControl::SetProperty(std::string_view name, const Variant& value) {
    if (isProp(name, "DATE") || isProp(name, "TEXT")) SetMemoText(value.toString());
    else return TfrControl::SetProperty(name, value);
    return true;
}

qx::ui::Control* TfrDateEditControl::CreateControl(qx::ui::Form& form) {
    auto* e = form.add<qx::ui::DateTimeEdit>(Name);
    e->setText(MemoText());
    return e;
}

void TfrDateEditControl::ReadBack(qx::ui::Control& control) {
    if (auto* e = dynamic_cast<qx::ui::DateTimeEdit*>(&control)) SetMemoText(e->text());
}

// ------------------------------------------------------------------ values back into the controls

void TfrLabelControl::Apply(qx::ui::Control& control) {
    if (auto* l = dynamic_cast<qx::ui::Label*>(&control)) l->setCaption(Caption.empty() ? MemoText() : Caption);
}

void TfrEditControl::Apply(qx::ui::Control& control) {
    // The text is set only when it differs, so a script that did not touch this object leaves the
    // control undisturbed. The memo, list and date kinds do the same.
    if (auto* e = dynamic_cast<qx::ui::Edit*>(&control); e && e->text() != MemoText()) e->setText(MemoText());
}

void TfrButtonControl::Apply(qx::ui::Control& control) {
    if (auto* b = dynamic_cast<qx::ui::Button*>(&control)) b->setCaption(Caption);
}

void TfrCheckBoxControl::Apply(qx::ui::Control& control) {
    if (auto* c = dynamic_cast<qx::ui::CheckBox*>(&control)) {
        c->setCaption(Caption);
        // A change of state is a click: only a real change is made.
        if (c->checked() != Checked) c->setChecked(Checked);
    }
}

void TfrComboBoxControl::Apply(qx::ui::Control& control) {
    if (auto* c = dynamic_cast<qx::ui::ComboBox*>(&control)) {
        // Items go first because the index refers to the new list. The control's index is compared
        // only afterwards, so a selection lost or moved by replacing the items is put right.
        if (c->items() != Memo) c->setItems(Memo);
        const int index = ItemIndex < int(Memo.size()) ? ItemIndex : -1;
        if (c->itemIndex() != index) c->setItemIndex(index);
    }
}

void TfrMemoControl::Apply(qx::ui::Control& control) {
    if (auto* m = dynamic_cast<qx::ui::Memo*>(&control); m && m->lines() != Memo) m->setLines(Memo);
}

void TfrRadioButtonControl::Apply(qx::ui::Control& control) {
    if (auto* g = dynamic_cast<qx::ui::RadioGroup*>(&control); g && g->itemIndex() != (Checked ? 0 : -1))
        g->setItemIndex(Checked ? 0 : -1);
}

void TfrListBoxControl::Apply(qx::ui::Control& control) {
    if (auto* l = dynamic_cast<qx::ui::ListBox*>(&control)) {
        if (l->items() != Memo) l->setItems(Memo);
        const int index = ItemIndex < int(Memo.size()) ? ItemIndex : -1;
        if (l->itemIndex() != index) l->setItemIndex(index);
    }
}

void TfrDateEditControl::Apply(qx::ui::Control& control) {
    if (auto* e = dynamic_cast<qx::ui::DateTimeEdit*>(&control); e && e->text() != MemoText()) e->setText(MemoText());
}

// ------------------------------------------------------------------ the dialog form

DialogForms& DialogFormMaker() {
    // One set of hooks serves the whole program. Make is looked up whenever a form is created, so
    // setting it later does not change forms that already exist.
    static DialogForms forms;
    return forms;
}

qx::ui::Form& DialogHostForm() {
    // The form is made at the first call and reused. The watch becomes empty when the form is
    // destroyed, and the next call then makes a new one, so callers should not keep the reference
    // for long.
    static qx::ui::Watch<qx::ui::Form> host;
    if (!host) {
        const auto& maker = DialogFormMaker();
        qx::ui::Form* f = maker.Make ? maker.Make("DialogForm") : qx::ui::app().createForm<qx::ui::Form>("DialogForm");
        // The host is never meant to be seen: it is hidden and also placed at -100 with a size of
        // 10, so it ends at -90, before the screen's origin.
        f->setVisible(false);
        f->setBounds(-100, -100, 10, 10);
        host = f;
    }
    return *host;
}

namespace {

void tellScriptError(const std::exception& e) {
    qx::ui::MessageBoxRequest box;
    box.kind = qx::ui::BoxKind::Error;
    box.caption = "Ошибка";
    box.text = e.what();
    box.buttons = {{"OK", qx::ui::mr::Ok, true}};
    qx::ui::app().messageBox(box);
}

// The modal result a page's script gave its form: ModalResult := ... in the
// script, or the page's own property.
int pageResult(ReportScriptHost* host, const TfrPage& page) {
    // A nonzero result from the script host goes before the page's own property; 0 from both means
    // the script did not end the page.
    const int r = host ? host->TakeModalResult() : 0;
    return r ? r : page.ModalResult;
}

} // namespace

// Returns false only when the page ends with Cancel; any other result lets the caller go on. A
// page that has no controls or is not visible just runs its script and returns true.
bool ShowDialogPage(TfrPage& page) {
    TfrReport* report = page.Report;
    // Clears the result of an earlier showing; otherwise pageResult would find it after the page
    // script and end the page before the form appears.
    page.ModalResult = 0;
    std::vector<TfrControl*> placed;
    for (const auto& v : page.Objects())
        if (auto* c = dynamic_cast<TfrControl*>(v.get())) placed.push_back(c);
    // The host is created only if the page, a control or one of its events has a script, and only
    // for a page that belongs to a report. Elsewhere a null host means that no script runs. It is
    // declared before the form's closing guard, so it outlives it.
    std::unique_ptr<ReportScriptHost> host;
    bool scripted = !page.Script.empty();
    for (TfrControl* c : placed) scripted = scripted || !c->Script.empty() || c->HasEventScripts();
    if (scripted && report) host = std::make_unique<ReportScriptHost>(*report);
    auto runPageScript = [&] {
        if (!host || page.Script.empty()) return;
        // The page's script runs with no current object.
        TfrView* before = report->CurView;
        report->CurView = nullptr;
        // The error is shown and goes no further, so CurView is put back below and the page
        // carries on.
        try {
            host->RunLines(&page, page.Name, page.Script);
        } catch (const std::exception& e) {
            tellScriptError(e);
        }
        report->CurView = before;
    };
    if (placed.empty() || !page.Visible) {
        runPageScript();
        return true;
    }

    const DialogForms& maker = DialogFormMaker();
    qx::ui::Form* form =
        maker.Make ? maker.Make("frDialogForm") : qx::ui::app().createForm<qx::ui::Form>("frDialogForm");
    // The form may be destroyed while it is shown, so the closing code asks this watch and not the
    // raw pointer.
    qx::ui::Watch<qx::ui::Form> self(form);
    form->setCaption(page.Caption);
    form->setClientSize(int(page.Width), int(page.Height));
    form->setPosition(qx::ui::FormPosition::ScreenCenter);
    // In the page's order: that order is the tab order.
    std::vector<std::pair<TfrControl*, qx::ui::Watch<qx::ui::Control>>> controls;
    // Whatever happens, controls the objects keep leave the form before it
    // goes, the form lets go of its name at once (it is freed once the
    // message loop runs again, maybe after the next page has opened its
    // own), and the report no longer runs scripts through this dialog.
    struct Close {
        std::vector<std::pair<TfrControl*, qx::ui::Watch<qx::ui::Control>>>& controls;
        qx::ui::Watch<qx::ui::Form>& self;
        TfrReport* report;
        ~Close() {
            for (auto& [object, control] : controls)
                if (control) object->ReleaseControl(*control);
            // The runner refers to the local runScript lambda, so it must not stay set once this
            // function has returned, whichever way it ends.
            if (report) report->DialogScriptRunner = nullptr;
            if (!self) return;
            // An exception leaving a destructor would terminate the program, so a failed renaming
            // is logged and the form is still released.
            try {
                self->setName({});
            } catch (...) {
                LogSwallowedError("the name of a closing report dialog");
            }
            self->release();
        }
    } close{controls, self, report};
    for (TfrControl* object : placed) {
        qx::ui::Control* c = object->CreateControl(*form);
        // Page units become form pixels one to one and fractions are cut off: a left edge of 40.7
        // is placed at 40.
        c->setBounds(int(object->x), int(object->y), int(object->dx), int(object->dy));
        c->setEnabled(object->Enabled);
        // A button whose modal result is OK confirms the form (the engine's
        // button class or the program's own under the same property).
        Variant result;
        if (maker.SetOkButton && object->GetProperty("MODALRESULT", result) && result.toInt() == 1)
            if (auto* button = dynamic_cast<qx::ui::Button*>(c)) maker.SetOkButton(*form, *button);
        c->setVisible(object->Visible);
        controls.push_back({object, c});
    }
    // Scripts see the objects: what the user entered goes into them first,
    // and what the script changed comes back into the controls.
    bool running = false;
    // Runs one script between a full ReadBack and a full Apply over all controls, since a script
    // may read or change any object of the page, not just its own. It captures locals by reference
    // and so is valid only during this call.
    auto runScript = [&controls, &host, &running](const void* key, const std::string& name,
                                                    const std::vector<std::string>& lines) {
        // Writing values back can itself raise a click that leads here again. The running flag
        // drops such a nested call, which would otherwise read half-updated controls into the
        // objects.
        if (!host || lines.empty() || running) return;
        running = true;
        for (auto& [object, control] : controls)
            if (control) object->ReadBack(*control);
        try {
            host->RunLines(key, name, lines);
        } catch (const std::exception& e) {
            tellScriptError(e);
        }
        for (auto& [object, control] : controls) {
            if (!control) continue;
            object->Apply(*control);
            // Apply does not cover these two states, so they are set here for every kind of
            // control.
            control->setEnabled(object->Enabled);
            control->setVisible(object->Visible);
        }
        running = false;
    };
    if (report) {
        report->DialogScriptRunner = [&runScript](TfrView& v, const void* key, const std::vector<std::string>& lines) {
            runScript(key, v.Name, lines);
        };
        // Clicks are connected only for objects that have a script and do not run it themselves,
        // so the script does not run twice. The handler copies the object pointer, because it
        // outlives the loop variable.
        for (auto& [object, control] : controls)
            if (!object->Script.empty() && !object->RunsOwnScript())
                control->OnClick = [report, object = object](qx::ui::Component*) { report->RunObjectScript(*object); };
    }
    // The page's script is the form's activation: it runs once, before the
    // form shows, and may end the page with a modal result of its own.
    if (host && !page.Script.empty()) {
        // The page's script runs without a current object; runScript handles script exceptions
        // itself, so the earlier CurView is restored afterwards.
        TfrView* before = report->CurView;
        report->CurView = nullptr;
        runScript(&page, page.Name, page.Script);
        report->CurView = before;
        // A result given by the script ends the page without showing the form: Cancel returns
        // false, anything else true. With 0 the form opens as usual.
        if (const int given = pageResult(host.get(), page)) return given != qx::ui::mr::Cancel;
    }
    const qx::ui::ModalResult result = form->showModal();
    // After Cancel the final read is skipped, so entries no script run has already picked up are
    // dropped.
    if (result != qx::ui::mr::Cancel) {
        for (auto& [object, control] : controls)
            if (control) object->ReadBack(*control);
        // Radio buttons of a page exclude each other.
        bool taken = false;
        // Must follow the ReadBack loop, as it works on the fresh Checked values. The first
        // checked button in page order keeps its mark: checked, unchecked, checked becomes
        // checked, unchecked, unchecked.
        for (auto& [object, control] : controls)
            if (auto* r = dynamic_cast<TfrRadioButtonControl*>(object)) {
                if (taken) r->Checked = false;
                taken = taken || r->Checked;
            }
    }
    return result != qx::ui::mr::Cancel;
}

} // namespace qx::report
