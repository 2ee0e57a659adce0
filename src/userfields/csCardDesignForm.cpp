/*
 * Runs one modal design session for the card of a kind: ShowCardDesigner creates the window, Open
 * reads the definitions and has TcsControlsFromBase draw them in design mode, and Finish passes
 * the dialog's result to that same object. The form's Definitions, FieldsBox and QuestionCaption
 * carry the state from Open to Finish. A file-level flag admits one session at a time.
 */
#include "userfields/csCardDesignForm.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "userfields/csDesigner.h"

using namespace qx::ui;

TfrmCardDesign::TfrmCardDesign(Component* owner) : TFormKart(owner) {
    setCaption("Настройка полей");
    setBounds(left(), top(), 640, 480);
    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(40);
    FieldsBox = add<ScrollBox>("sbFields");
    FieldsBox->setAlign(Align::Client);
    auto* ok = bottom->add<TBtnOk>("BtnOk");
    ok->setParent(bottom);
    ok->setBounds(440, 6, 90, 28);
    OkButton = ok;
    auto* cancel = bottom->add<TBtnCancel>("BtnCancel");
    cancel->setParent(bottom);
    cancel->setBounds(536, 6, 90, 28);
    Designer = make<TcsDesigner>("Designer");
    ControlsFromBase = make<TcsControlsFromBase>("ControlsFromBase");
    ControlsFromBase->HostForm = this;
}

void TfrmCardDesign::Open(std::string_view KindWord, int IdTypeSpr, bool FilterLayout) {
    Definitions = ReadFieldDefinitions(KindWord, IdTypeSpr);
    // Definitions with a negative Status are dropped here, so neither DrawForm nor FinishDesign
    // gets them.
    std::erase_if(Definitions, [](const TUserFieldDefinition& d) { return d.Status < 0; });
    // DrawForm reads DesignMode, FilterMode and Designer while it makes each control, so they have
    // to be set before it is called.
    ControlsFromBase->DesignMode = true;
    ControlsFromBase->LayoutChanged = false;
    ControlsFromBase->FilterMode = FilterLayout;
    ControlsFromBase->Designer = Designer;
    ControlsFromBase->DataTableName = UpperCaseRus(KindWord);
    Designer->CardForm = this;
    Designer->FieldsBox = FieldsBox;
    int height = 0;
    Control* first = nullptr;
    ControlsFromBase->DrawForm(Definitions, FieldsBox, height, first);
    // DrawForm clears and refills Designer->DesignNames, so the run starts once that list is
    // complete.
    Designer->BeginDesign();
}

void TfrmCardDesign::Finish(bool Ok) { ControlsFromBase->FinishDesign(Ok, Definitions, FieldsBox, QuestionCaption); }

std::string DesignQuestionCaption(std::string_view KindWord) {
    const std::string kind = UpperCaseRus(Trim(std::string(KindWord)));
    if (kind == "ANYTABLE") return "Настройка полей произвольных таблиц";
    if (kind == "COMMONSPR") return "Настройка полей аналитического справочника";
    if (kind == "USERREPORT") return "Настройка отчетов";
    return "Настройка полей";
}

namespace {
bool designerOpen = false;
}

bool CardDesignerOpen() { return designerOpen; }

void ShowCardDesigner(std::string_view KindWord, int IdTypeSpr, bool FilterLayout,
                      std::string_view QuestionCaption) {
    // One design run at a time: a second one would lay handles over the
    // first card's and store whichever closed last.
    if (designerOpen) {
        ShowWarning("Дизайнер уже загружен");
        return;
    }
    designerOpen = true;
    // A destructor resets the flag, so an exception from Open or showModal cannot leave the
    // designer refused for the rest of the program's run.
    struct Done {
        ~Done() { designerOpen = false; }
    } done;
    auto* form = app().createForm<TfrmCardDesign>("frmCardDesign");
    form->QuestionCaption = QuestionCaption.empty() ? DesignQuestionCaption(KindWord) : std::string(QuestionCaption);
    form->Open(KindWord, IdTypeSpr, FilterLayout);
    const ModalResult result = form->showModal();
    // Called after Cancel too, and before free, because it works on the form's own Definitions and
    // FieldsBox.
    form->Finish(result == mr::Ok);
    form->free();
}
