/*
 * Hosts a caller's control in a new dialog, runs it modally and hands the form back once the modal
 * run has ended.
 */
#include "ui/base/csDialogForm.h"

#include "platform/ui/Application.h"

TcsForm::TcsForm(qx::ui::Component* owner) : TFormKart(owner) { setCaption("frmcsForm"); }

TcsForm* ShowControlModal(qx::ui::Control* Control, const std::string& Caption) {
    auto* form = qx::ui::app().createForm<TcsForm>();
    Control->setParent(form);
    Control->setAlign(qx::ui::Align::Client);
    form->setCaption(Caption);
    form->showModal();
    return form;
}
