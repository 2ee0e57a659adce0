/*
 * Builds a small dialog with two check boxes and OK and Cancel buttons; the caller reads the
 * choices back through the two getters.
 */
#include "warehouse/RevisionCopy.h"

#include "platform/ui/ButtonControls.h"

using namespace qx::ui;

TfrmRevisionCopy::TfrmRevisionCopy(Component* owner) : TFormKart(owner) {
    setCaption("Копирование ревизионной ведомости");
    setClientSize(440, 120);
    chkOnlyCounted = add<CheckBox>("chkOnlyCounted");
    chkOnlyCounted->setCaption("Копировать только строки в которых проставлено количество");
    chkOnlyCounted->setBounds(10, 10, 420, 20);
    chkCopyKol = add<CheckBox>("chkCopyKol");
    chkCopyKol->setCaption("Прописывать количество по ревизии в копии документа");
    chkCopyKol->setBounds(10, 40, 420, 20);
    chkCopyKol->setAllowGrayed(true);
    // The box starts grey, so CopyKol() gives false until the user ticks it.
    chkCopyKol->setState(CheckState::Grayed);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(240, 84, 90, 26);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(340, 84, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) {
        // Focus goes to the first box only if it can take it at that moment.
        if (chkOnlyCounted->canFocus()) setActiveControl(chkOnlyCounted);
    };
}

bool TfrmRevisionCopy::OnlyCounted() const { return chkOnlyCounted->checked(); }

bool TfrmRevisionCopy::CopyKol() const { return chkCopyKol->checked(); }
