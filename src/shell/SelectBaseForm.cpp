/*
 * Puts a SelectBaseChoice on a small modal dialog and brings the user's answer back in the same
 * structure. ShowSelectBaseWindow creates the form, fills it through SetChoice, runs it and calls
 * GetChoice after OK; InstallSelectBaseWindow hooks that function into the chooser, with a branch
 * that opens no window in unattended mode. The form keeps no copy of the choice, so the controls
 * hold the answer until GetChoice reads it.
 */
#include "shell/SelectBaseForm.h"

#include "platform/ui/Application.h"

namespace ui = qx::ui;

TfrmSelectBase::TfrmSelectBase(ui::Component* owner) : TFormKart(owner) {
    setCaption("Выбор предприятия");
    setBorderStyle(ui::BorderStyle::Dialog);
    setBorderIcons(ui::border_icon::SystemMenu | ui::border_icon::CloseBox);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(360, 128);

    cmbBases = add<TqxCombobox>("cmbBases");
    cmbBases->setStyle(ui::ComboBox::Style::DropDownList);
    cmbBases->setBounds(12, 14, 336, 24);
    chbAskAlways = add<TcsCheckBox>("chbAskAlways");
    chbAskAlways->setCaption("Всегда показывать при старте");
    chbAskAlways->setBounds(12, 50, 336, 20);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(172, 90, 85, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(263, 90, 85, 25);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
}

void TfrmSelectBase::SetChoice(const SelectBaseChoice& Choice) {
    cmbBases->setItems(Choice.bases);
    cmbBases->Loaded();
    // The index goes in after the items, because it counts into that list.
    cmbBases->setItemIndex(Choice.selected);
    chbAskAlways->setChecked(Choice.askAlways);
    chbAskAlways->setVisible(Choice.askAlwaysVisible);
}

void TfrmSelectBase::GetChoice(SelectBaseChoice& Choice) const {
    Choice.selected = cmbBases->itemIndex();
    Choice.askAlways = chbAskAlways->checked();
}

void TfrmSelectBase::doShow() {
    TFormKart::doShow();
    // With selected = -1 and three bases the first one is picked, so OK has an answer; an empty
    // list stays at -1.
    if (cmbBases->itemIndex() < 0 && !cmbBases->items().empty()) cmbBases->setItemIndex(0);
    if (cmbBases->canFocus()) setActiveControl(cmbBases);
}

bool ShowSelectBaseWindow(SelectBaseChoice& Choice) {
    ui::Watch<TfrmSelectBase> form(ui::app().createForm<TfrmSelectBase>("frmSelectBase"));
    struct Free {
        ui::Watch<TfrmSelectBase>& f;
        ~Free() {
            // Runs on return and on an exception alike; the watch may hold nothing if the form is
            // already gone.
            if (TfrmSelectBase* p = f.get()) p->free();
        }
    } freeAtEnd{form};
    form->SetChoice(Choice);
    const bool ok = form->showModal() == ui::mr::Ok;
    if (TfrmSelectBase* f = form.get(); ok && f) f->GetChoice(Choice);
    return ok;
}

void InstallSelectBaseWindow(TcsSelectBase& Chooser) {
    Chooser.ShowChoice = [](SelectBaseChoice& choice) {
        // Nobody at a screen: the chooser's default answer (OK on the
        // selected enterprise), never a window waiting for a person.
        if (ui::app().mode() == ui::InteractionMode::Unattended) return choice.selected >= 0;
        return ShowSelectBaseWindow(choice);
    };
}
