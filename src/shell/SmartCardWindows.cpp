/*
 * Runs the PIN step of the card login as a modal form. The form keeps no login state: a timer and
 * the accept button pass events to the controller, and Refresh copies the controller's View into
 * the controls. RunCardPinWindow ties these together and is handed to InstallCardLogin as the
 * function that asks for the PIN.
 */
#include "shell/SmartCardWindows.h"

#include "core/data/csDialog.h"
#include "platform/ui/Components.h"
#include "users/User.h"

using namespace qx::ui;

TfLogin::TfLogin(Component* owner, TCSCardAuthorize& Controller) : TFormKart(owner), c_(Controller) {
    setCaption("авторизация");
    setBorderStyle(BorderStyle::Single);
    setBorderIcons(0);
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 320, 260);
    Memo1 = add<Memo>("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setBounds(8, 8, 304, 180);
    Button3 = add<Button>("Button3");
    Button3->setCaption("выход");
    Button3->setBounds(116, 200, 88, 28);
    Button3->OnClick = [this](Component*) { setModalResult(mr::No); };
    Panel1 = add<Panel>("Panel1");
    // The panel has the form's full size, so showing or hiding it switches between PIN entry and
    // the bare message with its own exit button.
    Panel1->setBounds(0, 0, 320, 260);
    Label2 = Panel1->add<Label>("Label2");
    Label2->setCaption("введите PIN-код");
    Label2->setBounds(8, 8, 150, 20);
    edPIN = Panel1->add<Edit>("edPIN");
    edPIN->setPasswordChar(U'*');
    edPIN->setBounds(160, 6, 150, 24);
    Button1 = Panel1->add<Button>("Button1");
    Button1->setCaption("принять");
    Button1->setDefault(true);
    Button1->setBounds(60, 200, 88, 28);
    Button1->OnClick = [this](Component*) { Accept(); };
    Button2 = Panel1->add<Button>("Button2");
    Button2->setCaption("выход");
    Button2->setBounds(172, 200, 88, 28);
    Button2->OnClick = [this](Component*) { setModalResult(mr::No); };
    Label1 = Panel1->add<Label>("Label1");
    Label1->setCaption("информация о владельце карты");
    Label1->setBounds(8, 40, 300, 20);
    Memo2 = Panel1->add<Memo>("Memo2");
    Memo2->setReadOnly(true);
    Memo2->setBounds(8, 62, 304, 128);
    // Card insertions while the window is up.
    timer_ = make<Timer>("tmrCard");
    timer_->setInterval(200);
    // Both calls use the controller by reference, so it must outlive the form.
    timer_->OnTimer = [this](Component*) {
        c_.Connector->ProcessNotifications();
        Refresh();
    };
}

void TfLogin::Refresh() {
    Panel1->setVisible(c_.View.PinPanel);
    Memo1->setText(c_.View.Message);
    Memo2->setText(c_.View.OwnerInfo);
    Button1->setEnabled(c_.View.AcceptEnabled);
    if (c_.View.PinPanel && edPIN->canFocus()) setActiveControl(edPIN);
}

void TfLogin::Accept() {
    std::string pin = edPIN->text();
    // Cleared before the controller is called, so the field is empty even if AcceptPin refuses or
    // throws.
    edPIN->setText("");
    const bool ok = c_.AcceptPin(std::move(pin));
    // The typed PIN is not kept anywhere once used.
    const std::string box = std::exchange(c_.View.Box, std::string());
    // The exchange has already emptied View.Box, so one message is shown once.
    if (!box.empty()) ShowInfo(box);
    Refresh();
    if (ok) setModalResult(mr::Ok);
}

bool RunCardPinWindow(TCSCardAuthorize& Controller) {
    Controller.Prepare();
    auto f = makeForm<TfLogin>(nullptr, Controller);
    // Fills the controls from the prepared view now; the first timer tick comes only after 200 ms.
    f->Refresh();
    return f->showModal() == mr::Ok && Controller.Authorized;
}

void InstallCardLoginWindows(TUser& User) { InstallCardLogin(User, &RunCardPinWindow); }
