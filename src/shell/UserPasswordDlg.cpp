/*
 * Runs one login attempt in a modal window. A model keeps the window's geometry, the skin choice
 * and the login rules, and the form copies that state to its controls through applyLayout after an
 * event has changed the model. Pressing OK passes the texts of the edits to the model, whose
 * outcome either leaves the button's modal result standing or clears it so that the window stays
 * open. The result lands in the TUser object the model refers to, which must therefore outlive the
 * dialog. The keyboard-layout source is shared by all dialogs and has to be installed before a
 * flag can appear.
 */
#include "shell/UserPasswordDlg.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/Environment.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csCommonBitmap.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <array>
#include <cctype>

using namespace qx::ui;

namespace {

// Empty until SetKeyboardLayoutSource is called; ActiveKeyboardLayout then answers with an empty
// name and no flag is drawn.
KeyboardLayoutSource gLayoutSource;

// Stands at index 0 of the skin list, which is why ChooseSkin treats index 0 as "no skin".
constexpr const char* kSkinsOff = "Отключено";
// The one name given to the skin controller whichever skin is chosen; the chosen skin's own name
// is kept in CurrentSkinName.
constexpr const char* kUserSkin = "UserSkin";

// Client sizes of the window at 96 dots per inch.
constexpr int kNarrowWidth = 272, kNarrowHeight = 146;
constexpr int kWideWidth = 465, kWideHeight = 254;
// Top and bottom together make the narrow height: 103 + 43 = 146. Change one of the three and the
// others must follow, or the closed window shows a gap or cuts a panel.
constexpr int kTopHeight = 103, kBottomHeight = 43, kSkinPanelHeight = 70;
// The confirmation row of a first password.
constexpr int kConfirmRowHeight = 30;

constexpr const char* kFirstPasswordText =
    "Пароль учетной записи еще не задан. Введите новый пароль и повторите его в поле «Подтверждение».";

// Every size of the window goes through this function. ToggleKeypad compares a stored width with
// S(kNarrowWidth), so an unscaled value stored there would break the test.
int S(int pixels) { return ScaleToScreen(pixels); }

// ---- the dialog's pictures, drawn once ----

struct Rgba {
    unsigned char r, g, b, a;
};

// A small RGBA pixel buffer. Painting replaces pixels and does not blend, so the order of the
// calls decides what is seen.
class Canvas {
public:
    // All bytes start at zero, so whatever is not painted stays fully transparent. The cast to
    // size_t makes the multiplication run in the wider type.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0) {}
    void fill(int x, int y, int w, int h, Rgba c) {
        // The rectangle is clipped to the canvas, so one that is partly or wholly outside writes
        // nothing out of bounds: x = -2 with w = 5 paints columns 0 to 2.
        for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) {
                unsigned char* p = &px_[(size_t(j) * w_ + i) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
    }
    // The border is one pixel thick and lies inside the given rectangle.
    void frame(int x, int y, int w, int h, Rgba c) {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
    std::string png() const { return EncodePng(w_, h_, px_); }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

constexpr Rgba kWhite{255, 255, 255, 255}, kBorder{96, 96, 96, 255};

// Image 0: the English flag (a red cross on blue and white).
std::string englishFlag() {
    // White bars four pixels wide go first and red ones two pixels wide on top, leaving one white
    // pixel on each side: the upright bar is white in columns 7 to 10 and red in 8 and 9. The
    // frame encloses the 16 by 12 field without covering it.
    Canvas c(18, 18);
    c.fill(1, 3, 16, 12, {1, 33, 105, 255});
    c.fill(1, 7, 16, 4, kWhite);
    c.fill(7, 3, 4, 12, kWhite);
    c.fill(1, 8, 16, 2, {200, 16, 46, 255});
    c.fill(8, 3, 2, 12, {200, 16, 46, 255});
    c.frame(0, 2, 18, 14, kBorder);
    return c.png();
}

// Image 1: the Russian flag (white, blue, red).
std::string russianFlag() {
    Canvas c(18, 18);
    // Three stripes of four rows each fill rows 3 to 14, the same field as in the other flag, so
    // the picture does not jump when the layout changes.
    c.fill(1, 3, 16, 4, kWhite);
    c.fill(1, 7, 16, 4, {0, 57, 166, 255});
    c.fill(1, 11, 16, 4, {213, 43, 30, 255});
    c.frame(0, 2, 18, 14, kBorder);
    return c.png();
}

// The keypad picture: a small key block of three columns and four rows.
std::string keypadPicture() {
    Canvas c(44, 44);
    c.fill(2, 2, 40, 40, {232, 236, 242, 255});
    c.frame(2, 2, 40, 40, {120, 130, 150, 255});
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            // Keys repeat every 12 columns and 9 rows. The last one starts at 30, 33 and ends at
            // 39, 39, inside the frame whose last pixel is 41.
            const int x = 6 + col * 12, y = 6 + row * 9;
            c.fill(x, y, 10, 7, {70, 90, 130, 255});
            c.fill(x + 1, y + 1, 8, 2, {140, 160, 200, 255});
        }
    return c.png();
}

// Captions are 20 high and edits 24, so a caption is placed 2 lower than its edit to share its
// middle line: 8 + 10 and 6 + 12 both give 18.
Label* label(Control* parent, const char* name, const char* caption, int left, int top, int width) {
    auto* l = parent->add<Label>(name);
    l->setCaption(caption);
    l->setBounds(S(left), S(top), S(width), S(20));
    return l;
}

TcsTextEdit* passwordRowEdit(Control* parent, const char* name, int left, int top, int width) {
    auto* e = parent->add<TcsTextEdit>(name);
    e->setBounds(S(left), S(top), S(width), S(24));
    return e;
}

} // namespace

// ---------------------------------------------------------------------------
// Keyboard layout

KeyboardLayoutSource SetKeyboardLayoutSource(KeyboardLayoutSource Source) {
    // The replaced source is handed back so that the caller can restore it later. Passing an empty
    // function removes the source.
    KeyboardLayoutSource previous = std::move(gLayoutSource);
    gLayoutSource = std::move(Source);
    return previous;
}

std::string ActiveKeyboardLayout() {
    if (!gLayoutSource) return {};
    // The flag is refreshed on every key release, so a failing source must not disturb typing: its
    // exception becomes "layout unknown".
    try {
        return gLayoutSource();
    } catch (...) {
        return {};
    }
}

std::string KeyboardLayoutOfLocale(std::string_view LocaleName) {
    std::string lang;
    for (char c : LocaleName) {
        // Only the language part counts: "ru_RU.UTF-8" stops at the underscore and gives "ru". The
        // whole part must match, so "rus" gives an empty name.
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // tolower is undefined for negative values, which a plain char can hold, hence the cast.
        lang += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lang == "ru") return std::string(RussianKeyboardLayout);
    if (lang == "en") return std::string(EnglishKeyboardLayout);
    return {};
}

// The indexes are positions in the form's ImageList1, so they depend on the order in which the
// constructor adds the flags.
TLayoutIndicator LayoutIndicator(std::string_view LayoutName) {
    if (LayoutName == EnglishKeyboardLayout) return {0, "Английский"};
    if (LayoutName == RussianKeyboardLayout) return {1, "Русский"};
    return {-1, "Неизвестный язык"};
}

std::string LoginCodeFromEnvironment() {
    // The dollar signs belong to the variable's name. A value of blanks only counts as unset,
    // because the result is trimmed.
    return Trim(qx::os::environmentVariable("$QUAXELUSER$").value_or(""));
}

// ---------------------------------------------------------------------------
// Model

bool SkinsAvailable(const LocalProfilePaths& Paths) {
    // The search ignores letter case, so a skins file whose name differs only in case is still
    // found.
    return !Paths.SkinsFile.empty() && qx::os::findIgnoringCase(Paths.SkinsFile).has_value();
}

// Starts with the narrow window and builds the skin list. Without a skins file the list keeps its
// single entry, the skin panel gets no height and skins are switched off for the program.
TLoginDialogModel::TLoginDialogModel(TUser& AUser, LocalProfilePaths APaths) : User(AUser), Paths(std::move(APaths)) {
    resize(false);
    SkinItems = {kSkinsOff};
    if (SkinsAvailable(Paths)) {
        SkinPanelHeight = S(kSkinPanelHeight);
        // The names live outside the model, so a later dialog reuses them and does not read the
        // file again.
        if (SkinNames.empty()) SkinNames = ReadSkinNames(Paths.SkinsFile);
        SkinItems.insert(SkinItems.end(), SkinNames.begin(), SkinNames.end());
        if (!CurrentSkinName.empty()) {
            // The search skips entry 0, so a skin that happened to bear the "off" caption could
            // not select it. A current skin that is no longer in the list leaves index 0 selected.
            auto it = std::find(SkinItems.begin() + 1, SkinItems.end(), CurrentSkinName);
            if (it != SkinItems.end()) SkinIndex = int(it - SkinItems.begin());
        }
    } else {
        SkinPanelHeight = 0;
        SkinController().UseSkins = false;
    }
}

int TLoginDialogModel::confirmExtra() const { return ConfirmVisible ? S(kConfirmRowHeight) : 0; }

// Sets the sizes afresh for the narrow or wide window. The height of an open skin panel is
// dropped, while the confirmation row is kept through confirmExtra.
void TLoginDialogModel::resize(bool Wide) {
    TopHeight = S(kTopHeight) + confirmExtra();
    Width = S(Wide ? kWideWidth : kNarrowWidth);
    Height = S(Wide ? kWideHeight : kNarrowHeight) + confirmExtra();
}

void TLoginDialogModel::ToggleKeypad() {
    // The stored width serves as the state of the keypad. The form may show a wider window for its
    // title but does not write that width back, so the comparison holds.
    if (Width == S(kNarrowWidth)) {
        resize(true);
        PropertyVisible = true;
    } else {
        PropertyVisible = false;
        PropertyDown = false;
        resize(false);
    }
}

// Closing goes through resize and so also leaves the wide window. Opening only adds height: 146
// becomes 216 at scale 1.
void TLoginDialogModel::ToggleSkinPanel() {
    if (PropertyVisible) {
        PropertyVisible = false;
        PropertyDown = false;
        resize(false);
    } else {
        PropertyVisible = true;
        Height += SkinPanelHeight;
        PropertyDown = true;
    }
}

void TLoginDialogModel::SetConfirmVisible(bool Visible) {
    // A repeated call must not add the row's height a second time.
    if (Visible == ConfirmVisible) return;
    const int row = S(kConfirmRowHeight);
    ConfirmVisible = Visible;
    // The row is added or taken off as a difference, so an open skin panel or keypad keeps its
    // size: 216 becomes 246 at scale 1, where resize would have lost the panel's 70.
    TopHeight += Visible ? row : -row;
    Height += Visible ? row : -row;
}

void TLoginDialogModel::ChooseSkin(int Index) {
    SkinIndex = Index;
    TcsSkinController& controller = SkinController();
    // The order matters: the range test guards the indexing, and the file is looked for again
    // because it may have gone since the list was built. If any condition fails, skins are
    // switched off below.
    if (Index > 0 && Index < int(SkinItems.size()) && SkinsAvailable(Paths) &&
        LoadUserSkin(Paths.SkinsFile, SkinItems[size_t(Index)])) {
        CurrentSkinName = SkinItems[size_t(Index)];
        controller.SkinName = kUserSkin;
        controller.UseSkins = true;
        RootLookAndFeel.SkinName = kUserSkin;
        return;
    }
    RootLookAndFeel.SkinName.clear();
    CurrentSkinName.clear();
    controller.UseSkins = false;
}

void TLoginDialogModel::Activated() {
    // The form is activated again whenever it regains the focus. Without this flag that would wipe
    // a login that has just succeeded.
    if (activated_) return;
    activated_ = true;
    for (TRights* r : {&User.Rights, &User.ReportRights, &User.GroupRights, &User.GrourUrarizRights}) r->Clear();
    User.UserCode.clear();
    User.UserName.clear();
    User.UserId = 0;
    User.IsLogged = false;
}

TLoginDialogModel::EnterAction TLoginDialogModel::Enter(Field From) const {
    switch (From) {
    case Field::Code: return EnterAction::FocusPassword;
    // The answer depends on the confirmation row as it is now, so it changes after CodeLeft or Ok
    // has opened the row.
    case Field::Password: return ConfirmVisible ? EnterAction::FocusConfirm : EnterAction::ClickOk;
    case Field::Confirm: return EnterAction::ClickOk;
    case Field::Other: break;
    }
    return EnterAction::FocusOk;
}

bool TLoginDialogModel::CodeLeft(std::string_view Code) {
    // A blank code is not looked up; it simply hides the row.
    const bool needs = !IsEmptyStr(Code) && User.NeedsFirstPassword(Trim(Code));
    // Must be worked out before SetConfirmVisible changes the flag. It keeps the explanation from
    // appearing again each time the same code is left.
    const bool opened = needs && !ConfirmVisible;
    SetConfirmVisible(needs);
    if (opened) ShowInfo(kFirstPasswordText);
    return opened;
}

// Decides whether the login may be tried and, if so, tries it. A first password has to pass three
// steps: the row is shown, the password is not empty, both entries agree. The caller must apply
// the layout after a "stay" outcome, since the row may have been opened here.
TLoginDialogModel::OkOutcome TLoginDialogModel::Ok(std::string_view Code, std::string_view Password,
                                                   std::string_view Confirm) {
    const std::string code = Trim(Code);
    const std::string password = Trim(Password);
    // Asked again because the code may differ from the one CodeLeft saw, or the edit may never
    // have been left.
    if (!code.empty() && User.NeedsFirstPassword(code)) {
        // The first password becomes the account's password: it is taken
        // only when typed twice alike.
        if (!ConfirmVisible) {
            SetConfirmVisible(true);
            ShowInfo(kFirstPasswordText);
            // With "abc" already typed only the repetition is missing, so the confirmation is
            // next; with nothing typed the password comes first.
            return password.empty() ? OkOutcome::StayInPassword : OkOutcome::StayInConfirm;
        }
        if (password.empty()) {
            ShowInfo("Ошибка при вводе пароля - Пустой пароль");
            return OkOutcome::StayInPassword;
        }
        // Both sides are trimmed, so "abc " and "abc" agree, and the trimmed text is what
        // CheckLogin receives.
        if (password != Trim(Confirm)) {
            ShowInfo("Ошибка при вводе пароля");
            return OkOutcome::Retype;
        }
    } else {
        SetConfirmVisible(false);
    }
    // A failed check leaves IsLogged as Activated set it, false, and the outcome is Close all the
    // same.
    if (User.CheckLogin(code, password)) User.IsLogged = true;
    // A skin chosen in the dialog is kept even when the login failed.
    try {
        SaveLocalUserProfile(Paths);
    } catch (...) {
        LogSwallowedError("the save of the local user profile");
    }
    return OkOutcome::Close;
}

// ---------------------------------------------------------------------------
// Form

TUserPasswordDlg::TUserPasswordDlg(TUser& Owner, LocalProfilePaths Paths)
    : TFormKart(nullptr), Model(Owner, std::move(Paths)) {
    setCaption("Регистрация пользователя");
    setBorderStyle(BorderStyle::Dialog);
    setBorderIcons(border_icon::SystemMenu | border_icon::CloseBox);
    setPosition(FormPosition::ScreenCenter);
    setKeyPreview(true);

    ImageList1 = make<ImageList>("ImageList1", 18, 18);
    // The order of these two calls fixes the indexes 0 and 1 that LayoutIndicator returns.
    ImageList1->add("ENGLISH", englishFlag());
    ImageList1->add("RUSSIAN", russianFlag());

    // The keypad's digits: its own panel stays hidden, the keys move to
    // the two panels of the dialog (tags 96..105, the numeric-pad keys).
    NumKeyBoard = add<TNumKeyBoard>("NumKeyBoard");
    NumKeyBoard->setVisible(false);
    std::array<TNumKeyButton*, 10> digits = {NumKeyBoard->btn_0, NumKeyBoard->btn_1, NumKeyBoard->btn_2,
                                             NumKeyBoard->btn_3, NumKeyBoard->btn_4, NumKeyBoard->btn_5,
                                             NumKeyBoard->btn_6, NumKeyBoard->btn_7, NumKeyBoard->btn_8,
                                             NumKeyBoard->btn_9};
    btn_0 = digits[0], btn_1 = digits[1], btn_2 = digits[2], btn_3 = digits[3], btn_4 = digits[4];
    btn_5 = digits[5], btn_6 = digits[6], btn_7 = digits[7], btn_8 = digits[8], btn_9 = digits[9];

    // ---- top: the enterprise name, the picture, the two edits, six keys ----
    pnlTop = add<Panel>("pnlTop");
    pnlTop->setBevelOuter(Bevel::None);
    pnlTop->setBounds(0, 0, S(kNarrowWidth), S(kTopHeight));
    pnlTop->setAlign(Align::Top);
    lblBaseCaption = pnlTop->add<Label>("lblBaseCaption");
    lblBaseCaption->setAlignment(Alignment::Center);
    lblBaseCaption->setBounds(S(4), S(3), S(kNarrowWidth - 8), S(20));
    Font bold = lblBaseCaption->font();
    bold.bold = true;
    lblBaseCaption->setFont(bold);

    csPanel1 = pnlTop->add<Panel>("csPanel1");
    csPanel1->setBevelOuter(Bevel::None);
    csPanel1->setBounds(0, S(24), S(kNarrowWidth), S(kTopHeight - 24));
    Image1 = csPanel1->add<Image>("Image1");
    Image1->setBounds(S(8), S(8), S(44), S(44));
    Image1->setHint("Цифровая клавиатура");
    Image1->setPictureData(keypadPicture());
    // The handlers follow one pattern: change the model, then call applyLayout. A handler without
    // the second step would leave the window showing the old state.
    Image1->OnClick = [this](Component*) {
        Model.ToggleKeypad();
        applyLayout();
    };
    cxLabel1 = label(csPanel1, "cxLabel1", "Имя", 58, 8, 92);
    cxLabel2 = label(csPanel1, "cxLabel2", "Пароль", 58, 40, 92);
    cxLabelConfirm = label(csPanel1, "cxLabelConfirm", "Подтверждение", 58, 72, 92);
    Code = passwordRowEdit(csPanel1, "Code", 152, 6, 110);
    Password = passwordRowEdit(csPanel1, "Password", 152, 38, 110);
    Password->setPasswordChar(U'*');
    Password->setHint("Caps Lock включен!");
    PasswordConfirm = passwordRowEdit(csPanel1, "PasswordConfirm", 152, 70, 110);
    PasswordConfirm->setPasswordChar(U'*');
    PasswordConfirm->setHint("Caps Lock включен!");
    cxLabelConfirm->setVisible(false);
    PasswordConfirm->setVisible(false);
    // Leaving the code tells whether the account needs its first password.
    Code->OnExit = [this](Component*) {
        Model.CodeLeft(Code->text());
        applyLayout();
    };

    // The key columns start at 286, beyond the narrow width of 272, and end at 394 + 52 = 446,
    // within the wide 465.
    auto place = [](TNumKeyButton* b, Control* parent, int left, int top) {
        b->setParent(parent);
        b->setBounds(S(left), S(top), S(52), S(44));
    };
    place(btn_7, pnlTop, 286, 4);
    place(btn_8, pnlTop, 340, 4);
    place(btn_9, pnlTop, 394, 4);
    place(btn_4, pnlTop, 286, 52);
    place(btn_5, pnlTop, 340, 52);
    place(btn_6, pnlTop, 394, 52);

    // ---- bottom: the flag, OK, Cancel and the skin button ----
    csPanel4 = add<Panel>("csPanel4");
    csPanel4->setBevelOuter(Bevel::None);
    csPanel4->setBounds(0, S(kNarrowHeight - kBottomHeight), S(kNarrowWidth), S(kBottomHeight));
    csPanel4->setAlign(Align::Bottom);
    imgLang = csPanel4->add<Image>("imgLang");
    imgLang->setBounds(S(8), S(13), S(18), S(18));
    btnProperty = csPanel4->add<ToolButton>("btnProperty");
    btnProperty->setCaption("▾");
    btnProperty->setHint("Тема оформления");
    btnProperty->setTabStop(false);
    btnProperty->setBounds(S(32), S(10), S(24), S(24));
    btnProperty->OnClick = [this](Component*) {
        Model.ToggleSkinPanel();
        applyLayout();
    };
    BtnOk1 = csPanel4->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(S(84), S(8), S(86), S(28));
    BtnOk1->OnClick = [this](Component*) { okClick(); };
    BtnCancel1 = csPanel4->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCancel(true);
    BtnCancel1->setBounds(S(176), S(8), S(88), S(28));
    OkButton = BtnOk1;

    // ---- the skin choice and the four lower keys ----
    pnlProperty = add<Panel>("pnlProperty");
    pnlProperty->setBevelOuter(Bevel::None);
    // Takes the height that the top and bottom panels leave at scale 1: none when closed, 70 with
    // the skin panel and 254 - 146 = 108 with the keypad, enough for keys down to 50 + 44 = 94.
    pnlProperty->setAlign(Align::Client);
    pnlProperty->setVisible(false);
    csPanel3 = pnlProperty->add<Panel>("csPanel3");
    csPanel3->setBevelOuter(Bevel::None);
    csPanel3->setBounds(0, 0, S(kNarrowWidth), S(kSkinPanelHeight));
    cxLabel3 = label(csPanel3, "cxLabel3", "Тема оформления", 10, 6, 240);
    cmbSkin = csPanel3->add<TqxCombobox>("cmbSkin");
    cmbSkin->setStyle(ComboBox::Style::DropDownList);
    cmbSkin->setDropDownRows(16);
    cmbSkin->setBounds(S(10), S(30), S(252), S(24));
    place(btn_1, pnlProperty, 286, 2);
    place(btn_2, pnlProperty, 340, 2);
    place(btn_3, pnlProperty, 394, 2);
    place(btn_0, pnlProperty, 286, 50);

    applyLayout();
}

void TUserPasswordDlg::doCreate() {
    // The list is filled before the change event is attached: filling it
    // must not switch skins.
    cmbSkin->OnChange = nullptr;
    cmbSkin->setItems(Model.SkinItems);
    cmbSkin->setItemIndex(Model.SkinIndex);
    // The box holds SkinItems in the same order, so its index can be passed on unchanged.
    cmbSkin->OnChange = [this](Component*) { Model.ChooseSkin(cmbSkin->itemIndex()); };
    applyLayout();
    TFormKart::doCreate();
}

void TUserPasswordDlg::doShow() {
    const std::string code = LoginCodeFromEnvironment();
    if (!code.empty()) Code->setText(code);
    // The focus starts in the code edit even when it is prefilled, so leaving it still runs
    // CodeLeft for that code.
    setActiveControl(Code);
    TFormKart::doShow();
}

void TUserPasswordDlg::activate() {
    Model.Activated();
    // The layout may have been switched while another window was active.
    CheckLayoutAndCaps();
    TFormKart::activate();
}

void TUserPasswordDlg::SetBaseCaption(std::string_view Caption) {
    pnlTop->setCaption(Caption);
    lblBaseCaption->setCaption(Caption);
}

void TUserPasswordDlg::CheckLayoutAndCaps() {
    const TLayoutIndicator flag = LayoutIndicator(ActiveKeyboardLayout());
    // An unknown layout has index -1; the image then gets no list at all, and only the hint tells
    // the state.
    imgLang->setImage(flag.ImageIndex >= 0 ? ImageList1 : nullptr, flag.ImageIndex);
    imgLang->setHint(flag.Hint);
    imgLang->repaint();
}

void TUserPasswordDlg::applyLayout() {
    // The narrow window is widened as far as its title needs to show whole;
    // the upper keys beyond the edits then show with the keypad only.
    setClientSize(std::max(Model.Width, TitleBarWidth(*this, caption())), Model.Height);
    for (TNumKeyButton* key : {btn_7, btn_8, btn_9, btn_4, btn_5, btn_6}) key->setVisible(Model.PropertyVisible);
    pnlTop->setHeight(Model.TopHeight);
    // The rows' panel takes the confirmation row's room too.
    csPanel1->setHeight(Model.TopHeight - S(24));
    cxLabelConfirm->setVisible(Model.ConfirmVisible);
    PasswordConfirm->setVisible(Model.ConfirmVisible);
    pnlProperty->setVisible(Model.PropertyVisible);
    btnProperty->setDown(Model.PropertyDown);
    // Comes last, so that the aligned panels are arranged by the heights and visibility set above.
    realign();
}

TLoginDialogModel::Field TUserPasswordDlg::fieldOf(const Control* c) const {
    if (c == Code) return TLoginDialogModel::Field::Code;
    if (c == Password) return TLoginDialogModel::Field::Password;
    if (c == PasswordConfirm) return TLoginDialogModel::Field::Confirm;
    return TLoginDialogModel::Field::Other;
}

void TUserPasswordDlg::focus(Control* c) {
    // Asking for the focus of a null, hidden or otherwise unwilling control is thus ignored, so
    // callers need not test first.
    if (c && c->canFocus()) c->setFocus();
}

void TUserPasswordDlg::keyDown(KeyCode& key, ShiftState shift) {
    // Moving the focus runs exit handlers, which may open a message box; the watch tells
    // afterwards whether the form still exists.
    Watch<TUserPasswordDlg> self(this);
    if (key == vk::Return && shift::keys(shift) == shift::None && dynamic_cast<Edit*>(activeControl())) {
        // The dialog's own Enter rules replace the card's "next field".
        key = 0;
        switch (Model.Enter(fieldOf(activeControl()))) {
        case TLoginDialogModel::EnterAction::FocusPassword: focus(Password); break;
        case TLoginDialogModel::EnterAction::FocusConfirm: focus(PasswordConfirm); break;
        case TLoginDialogModel::EnterAction::FocusOk: focus(BtnOk1); break;
        case TLoginDialogModel::EnterAction::ClickOk:
            focus(BtnOk1);
            // The watch is tested first because the other conditions read the form. A result
            // already set means the window is closing, and OK must not run again.
            if (self && modalResult() == mr::None && BtnOk1->enabled()) BtnOk1->click();
            break;
        }
        return;
    }
    TFormKart::keyDown(key, shift);
}

void TUserPasswordDlg::keyUp(KeyCode& key, ShiftState shift) {
    // The inherited handling runs first, so the layout is read after the key has taken effect.
    TFormKart::keyUp(key, shift);
    CheckLayoutAndCaps();
}

void TUserPasswordDlg::handleMessage(Message& msg) {
    // Both messages refresh the flag, and both still go on to the inherited handler.
    if (msg.id == WM_INPUTLANGCHANGEREQUEST || msg.id == WM_INPUTLANGCHANGE) CheckLayoutAndCaps();
    TFormKart::handleMessage(msg);
}

void TUserPasswordDlg::okClick() {
    // The button has already given the form its result; the dialog stays
    // open only while a first password is being confirmed.
    switch (Model.Ok(Code->text(), Password->text(), PasswordConfirm->text())) {
    // The button's result stands, so showModal returns mr::Ok even after a wrong password; whether
    // the login succeeded is told by User.IsLogged.
    case TLoginDialogModel::OkOutcome::Close: break;
    case TLoginDialogModel::OkOutcome::StayInPassword:
        setModalResult(mr::None);
        applyLayout();
        focus(Password);
        break;
    case TLoginDialogModel::OkOutcome::StayInConfirm:
        setModalResult(mr::None);
        // The layout has to be applied before the focus moves: until then the confirmation edit
        // may still be hidden and focus would pass it over.
        applyLayout();
        focus(PasswordConfirm);
        break;
    case TLoginDialogModel::OkOutcome::Retype:
        setModalResult(mr::None);
        Password->clear();
        PasswordConfirm->clear();
        applyLayout();
        focus(Password);
        break;
    }
}

void InstallLoginDialog(LocalProfilePaths Paths) {
    // The paths are copied into the handler, which outlives this call. Each login builds a new
    // form and with it a fresh model.
    SetLoginDialog([Paths](TUser& User) {
        auto dlg = makeForm<TUserPasswordDlg>(User, Paths);
        dlg->SetBaseCaption(User.BaseCaption);
        // True only when the dialog ended without OK; a rejected password does not count as
        // cancelling.
        User.LoginCancelled = dlg->showModal() != mr::Ok;
    });
}
