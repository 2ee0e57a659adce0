/*
 * One form class serves as both the start-up splash and the about box, chosen by the constructor's
 * flag. The constructor builds the same controls for both, and doShow then sets which of them are
 * visible and fills in the version. The start-up window is kept in one shared watch, which the
 * create, find and free functions all go through. The about box has its own local watch and frees
 * the shared splash before it opens.
 */
#include "shell/Splash.h"

#include "platform/ui/Application.h"
#include "ui/base/WindowHelpers.h"

#include <algorithm>

namespace ui = qx::ui;

namespace {
ui::Watch<TfrmSplash>& splash() {
    // A local static is built on the first call, so the watch is ready whichever caller comes
    // first.
    static ui::Watch<TfrmSplash> w;
    return w;
}
} // namespace

TfrmSplash::TfrmSplash(ui::Component* owner, bool AboutBox) : ui::Form(owner), about_(AboutBox) {
    setBorderStyle(AboutBox ? ui::BorderStyle::Dialog : ui::BorderStyle::None);
    setBorderIcons(AboutBox ? ui::border_icon::SystemMenu | ui::border_icon::CloseBox : 0);
    setColor(AboutBox ? ui::color::BtnFace : ui::color::White);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(524, 317);
    if (AboutBox) setCaption("О программе");
    // Fills the four version fields that VersionText joins later, so it has to run before the form
    // is shown.
    GetExeVersion(Major, Minor, Release, Build);

    Image1 = add<ui::Image>("Image1");
    Image1->setBounds(0, 0, 524, 317);
    lblName = add<ui::Label>("lblName");
    lblName->setCaption("Кваксел");
    ui::Font big = lblName->font();
    big.size = 22;
    big.bold = true;
    lblName->setFont(big);
    lblName->setBounds(40, 60, 444, 40);
    lblVersName = add<ui::Label>("lblVersName");
    lblVersName->setCaption("Версия");
    lblVersName->setBounds(40, 120, 60, 18);
    lblVersion = add<ui::Label>("lblVersion");
    lblVersion->setBounds(104, 120, 200, 18);
    lblVersionI = add<ui::Label>("lblVersionI");
    lblVersionI->setBounds(40, 140, 200, 18);
    lblIdBase = add<ui::Label>("lblIdBase");
    lblIdBase->setBounds(40, 164, 444, 18);
    msg = add<ui::Label>("msg");
    msg->setCaption("Загрузка программы...");
    msg->setBounds(40, 280, 444, 18);
    lblSQL = add<ui::Label>("lblSQL");
    lblSQL->setCaption("SQL монитор");
    lblSQL->setBounds(27, 200, 120, 18);
    cxLabel1 = add<ui::Label>("cxLabel1");
    cxLabel1->setBounds(40, 184, 300, 18);
    const int ppi = ui::app().screen().pixelsPerInch;
    // At 96 pixels per inch the label stays empty; at 120 it reads "Разрешение: 120px".
    if (ppi != 96) cxLabel1->setCaption("Разрешение: " + std::to_string(ppi) + "px");
    // The maker's addresses, telephone and rights notice belong to the
    // installation; nothing is shown until it sets them.
    mdURLLabel1 = add<ui::Label>("mdURLLabel1");
    mdURLLabel1->setVisible(false);
    mdURLLabel2 = add<ui::Label>("mdURLLabel2");
    mdURLLabel2->setVisible(false);
    lblPhone = add<ui::Label>("lblPhone");
    lblPhone->setVisible(false);
    lblCopyR = add<ui::Label>("lblCopyR");
    lblCopyR->setBounds(40, 250, 444, 18);
    BtnOk1 = add<ui::Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setModalResult(ui::mr::Ok);
    BtnOk1->setDefault(true);
    BtnOk1->setCancel(true);
    BtnOk1->setBounds(424, 280, 85, 25);
}

std::string TfrmSplash::VersionText() const {
    return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
           std::to_string(Build);
}

void TfrmSplash::doShow() {
    lblSQL->setVisible(false);
    if (about_) {
        // Moved right, the picture ends at the window's edge.
        const int shift = ui::app().scaleByDpi(12);
        // The width shrinks by as much as the left edge moves: with a width of 524 and a shift of
        // 12 the picture runs from 12 to 524. The lower bound of 0 keeps a very narrow window from
        // giving a negative width.
        Image1->setBounds(shift, Image1->top(), std::max(0, width() - shift), Image1->height());
        Image1->setVisible(true);
        lblSQL->setBounds(ui::app().scaleByDpi(27), Image1->top() + ui::app().scaleByDpi(56), lblSQL->width(),
                          lblSQL->height());
        lblVersionI->setVisible(false);
        BtnOk1->setVisible(true);
        lblVersionI->setCaption(VersionText());
        lblVersion->setCaption(VersionText());
    } else {
        Image1->setVisible(false);
        lblVersionI->setCaption(VersionText());
        lblVersionI->setVisible(false);
        msg->setVisible(false);
        BtnOk1->setVisible(false);
        lblVersion->setCaption(VersionText());
    }
    ui::Form::doShow();
}

void TfrmSplash::ShowStep(const std::string& Text) {
    msg->setCaption(Text + " ...");
    // Start-up work can keep the message loop from running, so the label is painted here instead
    // of waiting for it.
    msg->repaint();
}

void TfrmSplash::click() {
    ui::Form::click();
    // The about box runs inside showModal and must end it with a result; the splash is not modal
    // and just closes.
    if (isModal()) setModalResult(ui::mr::Ok);
    else close();
}

TfrmSplash* SplashWindow() { return splash().get(); }

TfrmSplash* CreateSplashWindow() {
    // A second call returns the existing window, so there is at most one splash in the watch.
    if (TfrmSplash* s = splash().get()) return s;
    auto* s = ui::app().createForm<TfrmSplash>("frmSplash");
    // Replaces the centred position that the constructor has set.
    s->setPosition(ui::FormPosition::Designed);
    splash() = s;
    return s;
}

void FreeSplashWindow() {
    try {
        if (TfrmSplash* s = splash().get()) s->free();
    } catch (...) {
        // The splash window is freed with the application anyway.
    }
    // Reached even when free throws, so the next CreateSplashWindow makes a new window instead of
    // returning the old one.
    splash() = nullptr;
}

void ShowAboutForm(const std::string& IdBase) {
    FreeSplashWindow();
    // Held in a watch because the form may already be gone when showModal returns; each free below
    // asks the watch first.
    ui::Watch<TfrmSplash> about(ui::app().createForm<TfrmSplash>("ShowAboutForm", true));
    // A database not yet given its number by the exchange says so rather than 0.
    about->lblIdBase->setCaption("Id базы данных :" + (IdBase.empty() || IdBase == "0" ? std::string(" не задан") : IdBase));
    // doShow leaves this label alone in the about box, so the loading text is hidden here.
    about->msg->setVisible(false);
    try {
        about->showModal();
    } catch (...) {
        // Frees the form before the error travels on, as the normal path below would be skipped.
        if (TfrmSplash* f = about.get()) f->free();
        throw;
    }
    if (TfrmSplash* f = about.get()) f->free();
}
