/*
 * Runs the modal card on which one account is edited, split between a model that holds the rules
 * and a form that holds the controls. The caller fills the controls, Model.AccountId and
 * Model.Params before showing; doShow then takes a snapshot of the code and the database login.
 * Edits are judged when a confirmation or code edit is left, and OK copies into Params what
 * differs from the snapshot. closeQuery has the last word and keeps the card open while the code
 * belongs to another account. Any change of visible lines ends in arrange, which stacks the panels
 * again, except where a handler deliberately puts that off.
 */
#include "shell/EditUser.h"
#include "users/UserAdmin.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"

#include <algorithm>

using namespace qx::ui;

namespace {

// Client width of the card; the group boxes inside it are 16 narrower, 434.
constexpr int kWidth = 450;
// Fields start at 150 and are 130 wide, so the buttons beside them start at 288 and get 450 - 16 -
// 288 - 8 = 138.
constexpr int kLabelLeft = 10, kFieldLeft = 150, kFieldWidth = 130, kRowHeight = 30;
// The buttons "Изменить пароль" right of the fields.
constexpr int kButtonLeft = kFieldLeft + kFieldWidth + 8, kButtonWidth = kWidth - 16 - kButtonLeft - 8;
// Top of the first line in a box with a caption, leaving room for the caption itself.
constexpr int kGroupTitle = 22;
constexpr int kLabelLine = 20;

// The top stays 0 here because placeRows sets it; only the left edge and the width are final.
Label* label(Control* parent, const char* name, const char* caption) {
    auto* l = parent->add<Label>(name);
    l->setCaption(caption);
    l->setBounds(kLabelLeft, 0, kFieldLeft - kLabelLeft - 4, 20);
    return l;
}

TcsTextEdit* edit(Control* parent, const char* name, bool password = false) {
    auto* e = parent->add<TcsTextEdit>(name);
    e->setBounds(kFieldLeft, 0, kFieldWidth, 24);
    if (password) e->setPasswordChar(U'*');
    return e;
}

// One line of a panel: a label, its field and an optional button; the line
// is shown while its field is visible.
struct Row {
    // The controls belong to their parents; a row merely points at them for the length of one
    // layout pass.
    Control* label;
    Control* field;
    Control* button = nullptr;
    // The label has a line of its own above its field.
    bool labelAbove = false;
};

// Places the visible lines one under the other from Top; returns the bottom.
int placeRows(const std::vector<Row>& rows, int top) {
    // With labelAbove a line takes 20 + 30 units, otherwise 30. From 36, a name line and one
    // picker line put the name at 36, the picker's label at 66, its field at 86, and return 116.
    int y = top;
    for (const Row& r : rows) {
        // A hidden field takes no height, so the lines below close up. Its label and button are
        // not hidden here; whoever hides the field must hide them too.
        if (!r.field->visible()) continue;
        if (r.labelAbove) {
            r.label->setTop(y);
            y += kLabelLine;
        } else if (r.label) {
            // The label drops 3 and the button rises 2 against the field, which lines up controls
            // of different heights.
            r.label->setTop(y + 3);
        }
        r.field->setTop(y);
        if (r.button) r.button->setTop(y - 2);
        y += kRowHeight;
    }
    return y;
}

// A picker of the card, its caption on the line above it.
template <class Picker>
Picker* picker(Control* parent, const char* name, const char* labelName, const char* caption, Label*& lbl,
               const std::string& database, const char* table) {
    lbl = parent->add<Label>(labelName);
    lbl->setCaption(caption);
    lbl->setBounds(kLabelLeft, 0, kWidth - 16 - 2 * kLabelLeft, 20);
    auto* p = parent->add<Picker>(name);
    p->DatabaseName = database;
    p->TableName = table;
    return p;
}

// Sized once its fields are set: the code panel shows the name edit only
// when its code and name fields differ.
void placePicker(Control* p) { p->setBounds(kLabelLeft, 0, kWidth - 16 - 2 * kLabelLeft, 24); }

// Runs an exit handler once: a handler that moves the focus leaves its
// control a second time while the first move is still going on.
class ExitGuard {
public:
    // entered_ is read from the flag before the body sets it. A nested guard therefore sees true,
    // reports not entered, and its destructor leaves the flag to the outer guard.
    explicit ExitGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~ExitGuard() {
        if (entered_) flag_ = false;
    }
    bool entered() const { return entered_; }

private:
    bool& flag_;
    bool entered_;
};

// One flag for all three exit handlers, so a focus move made by one of them cannot start another,
// not just itself.
bool gInExit = false;

} // namespace

// For a new account AccountId is 0, so the Id condition leaves out no row with a real id. Without
// that condition an account saved with its code unchanged would collide with itself.
bool UserCodeTaken(TqxSqlConnection& Connection, std::string_view Code, int AccountId) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL("Select count(*) from Users where UserCode = :Code and Id <> :Id");
    q.ParamByName("Code") = qx::db::Value(std::string(Code));
    q.ParamByName("Id") = qx::db::Value(AccountId);
    const TSelectedRows rows = OpenRows(q);
    // count(*) yields one row, and the emptiness test guards the at() calls, which would throw on
    // an empty result.
    return !rows.Empty() && rows.Rows.at(0).at(0).asInt64() > 0;
}

// ---------------------------------------------------------------------------
// Model

void TEditUserModel::Shown(std::string_view Code) {
    // Must run before anything reads CodeAtShow or DbAtShow: later comparisons are made against
    // this snapshot, not against Params.
    CodeAtShow = std::string(Code);
    // Looks up with find, not operator[], so a missing key reads as an empty string without being
    // added to Params.
    auto param = [this](const char* key) {
        auto it = Params.find(key);
        return it == Params.end() ? std::string() : it->second;
    };
    DbAtShow = {param("DB_USERNAME"), param("DB_ROLENAME"), param("DB_USERPASS")};
}

// Names are compared exactly, case included. With items A and B, asking for C returns 2 and
// extends the list when AddMissing is set, and returns -1 with the list unchanged otherwise.
int TEditUserModel::ItemFor(std::vector<std::string>& Items, const std::string& Name, bool AddMissing) {
    if (Name.empty()) return -1;
    auto it = std::find(Items.begin(), Items.end(), Name);
    if (it != Items.end()) return int(it - Items.begin());
    if (!AddMissing) return -1;
    Items.push_back(Name);
    return int(Items.size()) - 1;
}

// The three flags follow the caption in declaration order: code panel, group pickers, base panel.
// A group has none of them, since it neither logs in nor belongs to another group on this card.
TEditUserModel::GroupLayout TEditUserModel::ForGroup(bool IsGroup) {
    return {IsGroup ? "Имя группы" : "Имя пользователя", !IsGroup, !IsGroup, !IsGroup};
}

// The empty test comes first, as two empty edits would otherwise count as equal. The texts are
// compared as typed, so a trailing space in one of them is a mismatch, although NewPassword trims
// later.
TEditUserModel::Entry TEditUserModel::ConfirmPassword(std::string_view Password, std::string_view Confirmation) {
    if (IsEmptyStr(Password)) {
        ShowInfo("Ошибка при вводе пароля - Пустой пароль");
        return Entry::EmptyRefused;
    }
    if (Password != Confirmation) {
        // Withdraws an earlier acceptance, so a second, failed attempt does not leave the first
        // one standing.
        PasswordConfirmed = false;
        ShowInfo("Ошибка при вводе пароля");
        return Entry::Mismatch;
    }
    PasswordConfirmed = true;
    return Entry::Accepted;
}

// Measured against the code at showing, not the last one typed: changing it and then typing the
// old one back asks for nothing.
bool TEditUserModel::CodeNeedsPassword(std::string_view Code) const { return Code != CodeAtShow; }

// Keeps no result in the model, unlike ConfirmPassword; the form acts on the returned value, and
// ApplyOk finds a new password by comparison.
TEditUserModel::Entry TEditUserModel::ConfirmDbPassword(std::string_view Password,
                                                        std::string_view Confirmation) const {
    if (IsEmptyStr(Password)) {
        ShowInfo("Ошибка при вводе пароля - Пустой пароль");
        return Entry::EmptyRefused;
    }
    if (Password != Confirmation) {
        ShowInfo("Ошибка при вводе пароля");
        return Entry::Mismatch;
    }
    return Entry::Accepted;
}

// If only the role was changed, DB_ROLENAME is written and the other two entries stay as the
// caller set them. A key missing from Params whose control is still empty compares equal and is
// not created.
void TEditUserModel::ApplyOk(const TDbLoginValues& Now) {
    auto apply = [this](const char* key, const std::string& now, const std::string& shown) {
        if (now == shown) return;
        Params[key] = now;
        ParamsChanged = true;
    };
    apply("DB_ROLENAME", Now.RoleName, DbAtShow.RoleName);
    apply("DB_USERNAME", Now.UserName, DbAtShow.UserName);
    apply("DB_USERPASS", Now.Password, DbAtShow.Password);
}

// ---------------------------------------------------------------------------
// Form

TfrmEditUser::TfrmEditUser(Component* owner, std::string ADataBaseName)
    : TFormKart(owner), DataBaseName(std::move(ADataBaseName)) {
    // Controls are built top to bottom, with pnlButtons last among the panels. The layout calls
    // made on the way return early, and the arrange near the end is the first that takes effect.
    setName("frmEditUser");
    setCaption("Редактирование учетной записи");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);

    chbStatus = add<TcsCheckBox>("chbStatus");
    chbStatus->setCaption("Учетная запись закрыта");
    chbStatus->setBounds(12, 8, 300, 20);

    pnlName = add<GroupBox>("pnlName");
    chbIsGroup = pnlName->add<TcsCheckBox>("chbIsGroup");
    chbIsGroup->setCaption("Группа пользователей");
    chbIsGroup->setBounds(kLabelLeft, 10, 250, 20);
    // Ties the box to the layout rule, so a caller that sets it by code without a click should
    // call ApplyGroupRule itself if the rule must apply.
    chbIsGroup->OnClick = [this](Component*) { ApplyGroupRule(); };
    lblName = label(pnlName, "lblName", "Имя пользователя:");
    edtName = edit(pnlName, "edtName");
    edtName->setWidth(kWidth - kFieldLeft - 24);
    // The pickers need a connection name, so an empty one is replaced by the main connection here;
    // closeQuery makes the same substitution for its test.
    const std::string db = DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName;
    csPanelCode1 = picker<TcsPanelCode>(pnlName, "csPanelCode1", "Label2", "Входит в группу:", Label2, db, "Users");
    csPanelCode1->SetFieldCode("USERNAME");
    csPanelCode1->SetFieldName("USERNAME");
    csPanelCode1->SetFieldId("Id");
    // Groups and users share the table Users; this filter offers groups only, while pcProfile
    // below filters for users.
    csPanelCode1->SetFilterText("isGroup=1");
    csPanelCode1->DefaultOrder = "UserName";
    csPanelCode1->SetCaption("Наименование группы");
    csPanelCode1->UpdateHint();
    pcfListIdGroup = picker<TcsPanelFewCode>(pnlName, "pcfListIdGroup", "Label4",
                                             "Выполняет функции (права доступа как у  групп)", Label4, db, "USERS");
    pcfListIdGroup->SetFieldId("ID");
    pcfListIdGroup->SetFieldName("USERNAME");
    pcfListIdGroup->SetFilterText("isGroup=1");
    pcfListIdGroup->setHint("Список групп  F2 - вызов справочника");
    pcProfile = picker<TcsPanelCode>(pnlName, "pcProfile", "Label3", "Использовать настройки интерфейса как у", Label3,
                                     db, "Users");
    pcProfile->SetFieldCode("UserCode");
    pcProfile->SetFieldName("UserName");
    pcProfile->SetFilterText("isGroup=0");
    pcProfile->SetCodeLength(25);
    pcProfile->SetCaption("Пользователи");
    pcProfile->UpdateHint();
    pfcListIdFilial = picker<TcsPanelFewCode>(pnlName, "pfcListIdFilial", "lblListIdFilial",
                                              "Разрешена работа в филиалах:", lblListIdFilial, db, "Filiallist");
    pfcListIdFilial->SetFieldId("ID");
    pfcListIdFilial->SetFieldName("Name");
    pfcListIdFilial->setHint("Список филиалов  F2 - вызов справочника");
    for (Control* p : std::initializer_list<Control*>{csPanelCode1, pcfListIdGroup, pcProfile, pfcListIdFilial})
        placePicker(p);

    pnlCode = add<GroupBox>("pnlCode");
    pnlCode->setCaption("Регистрационная информация:");
    lblOldPassword = label(pnlCode, "lblOldPassword", "Текущий пароль");
    edtOldPass = edit(pnlCode, "edtOldPass", true);
    lblCode = label(pnlCode, "lblCode", "Имя");
    edtCode = edit(pnlCode, "edtCode");
    edtCode->OnExit = [this](Component*) { codeLeft(); };
    BitBtn1 = pnlCode->add<Button>("BitBtn1");
    BitBtn1->setCaption("Изменить пароль");
    BitBtn1->setBounds(kButtonLeft, 0, kButtonWidth, 28);
    BitBtn1->OnClick = [this](Component*) { OpenPasswordEdits(); };
    lblPassword = label(pnlCode, "lblPassword", "Пароль");
    edtPass1 = edit(pnlCode, "edtPass1", true);
    lblPassword2 = label(pnlCode, "lblPassword2", "Подтверждение");
    edtPass2 = edit(pnlCode, "edtPass2", true);
    // The confirmation edit carries the check because both texts are known only when it is left.
    edtPass2->OnExit = [this](Component*) { passwordConfirmLeft(); };
    lblOldPassword->setVisible(false);
    edtOldPass->setVisible(false);
    setPasswordRows(false);

    pnlBase = add<GroupBox>("pnlBase");
    pnlBase->setCaption("Подключаться к базе под именем:");
    Label1 = label(pnlBase, "Label1", "Имя");
    edtBaseName = pnlBase->add<TqxCombobox>("edtBaseName");
    // A name can be typed freely here, whereas the role list below accepts only its own items.
    // doShow follows the same difference: it adds a missing name but not a missing role.
    edtBaseName->setStyle(ComboBox::Style::DropDown);
    edtBaseName->setBounds(kFieldLeft, 0, kFieldWidth, 24);
    Label7 = label(pnlBase, "Label7", "Роль");
    edtRoleName = pnlBase->add<TqxCombobox>("edtRoleName");
    edtRoleName->setStyle(ComboBox::Style::DropDownList);
    edtRoleName->setBounds(kFieldLeft, 0, kFieldWidth, 24);
    BitBtn2 = pnlBase->add<Button>("BitBtn2");
    BitBtn2->setCaption("Изменить пароль");
    BitBtn2->setBounds(kButtonLeft, 0, kButtonWidth, 28);
    BitBtn2->OnClick = [this](Component*) { OpenDbPasswordEdits(); };
    Label5 = label(pnlBase, "Label5", "Пароль");
    edtBasePass = edit(pnlBase, "edtBasePass", true);
    Label6 = label(pnlBase, "Label6", "Подтверждение");
    edtBasePassConfirm = edit(pnlBase, "edtBasePassConfirm", true);
    edtBasePassConfirm->OnExit = [this](Component*) { dbPasswordConfirmLeft(); };
    setDbPasswordRows(false);

    pnlButtons = add<Panel>("pnlButtons");
    pnlButtons->setBevelOuter(Bevel::None);
    BtnOk1 = pnlButtons->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(kWidth - 206, 8, 96, 30);
    // Collects the login changes at the click; the code test in closeQuery can still refuse the
    // closing.
    BtnOk1->OnClick = [this](Component*) { Model.ApplyOk(DbLoginNow()); };
    BtnCancel1 = pnlButtons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCancel(true);
    BtnCancel1->setBounds(kWidth - 104, 8, 96, 30);
    OkButton = BtnOk1;

    arrange();
    keepPlace(*this);
}

// Reads visibility and writes positions, so it can be repeated at will. For a user with every
// picker shown, the lines of pnlName end at 266, the box is 270 high from 34 to 304, and the next
// box starts at 310.
void TfrmEditUser::arrange() {
    if (!pnlButtons) return;  // still being built
    int y = 34;
    pnlName->setBounds(8, y, kWidth - 16, 0);
    const int nameBottom = placeRows({{lblName, edtName},
                                      {Label2, csPanelCode1, nullptr, true},
                                      {Label4, pcfListIdGroup, nullptr, true},
                                      {Label3, pcProfile, nullptr, true},
                                      {lblListIdFilial, pfcListIdFilial, nullptr, true}},
                                     36);
    pnlName->setHeight(nameBottom + 4);
    y = pnlName->bottom() + 6;
    for (GroupBox* box : {pnlCode, pnlBase}) {
        // A hidden box takes no space, so for a group the buttons move up directly under pnlName.
        if (!box->visible()) continue;
        const int bottom =
            box == pnlCode
                ? placeRows({{lblOldPassword, edtOldPass}, {lblCode, edtCode, BitBtn1}, {lblPassword, edtPass1},
                             {lblPassword2, edtPass2}},
                            kGroupTitle)
                : placeRows({{Label1, edtBaseName}, {Label7, edtRoleName, BitBtn2}, {Label5, edtBasePass},
                             {Label6, edtBasePassConfirm}},
                            kGroupTitle);
        box->setBounds(8, y, kWidth - 16, bottom + 4);
        y = box->bottom() + 6;
    }
    pnlButtons->setBounds(0, y, kWidth, 46);
    // The window follows the content, which is why showing or hiding lines resizes the card.
    setClientSize(kWidth, pnlButtons->bottom());
}

// Call it before the card is shown: doShow uses the flag to choose the first control and to decide
// whether the password lines open.
void TfrmEditUser::SetAskCurrentPassword(bool Ask) {
    askCurrent_ = Ask;
    lblOldPassword->setVisible(Ask);
    edtOldPass->setVisible(Ask);
    arrange();
}

TDbLoginValues TfrmEditUser::DbLoginNow() const {
    // The index is -1 with no role chosen; the range test turns that into an empty role, which
    // equals an account stored without one.
    const int role = edtRoleName->itemIndex();
    return {edtBaseName->text(),
            role >= 0 && role < int(edtRoleName->items().size()) ? edtRoleName->items()[size_t(role)] : std::string(),
            edtBasePass->text()};
}

// Trims only; whether the password may be stored at all is told by Model.PasswordConfirmed.
std::string TfrmEditUser::NewPassword() const { return Trim(edtPass1->text()); }

// The profile and branch pickers are left alone, as they apply to groups and users alike.
void TfrmEditUser::ApplyGroupRule() {
    const TEditUserModel::GroupLayout g = TEditUserModel::ForGroup(chbIsGroup->checked());
    lblName->setCaption(g.NameCaption);
    pnlCode->setVisible(g.CodePanel);
    for (Control* c : std::initializer_list<Control*>{Label2, csPanelCode1, Label4, pcfListIdGroup})
        c->setVisible(g.GroupPickers);
    pnlBase->setVisible(g.BasePanel);
    Label1->setVisible(g.BasePanel);
    arrange();
}

// With Relayout false the lines change but the positions do not, until the next arrange.
void TfrmEditUser::setPasswordRows(bool Visible, bool Relayout) {
    for (Control* c : std::initializer_list<Control*>{lblPassword, edtPass1, lblPassword2, edtPass2})
        c->setVisible(Visible);
    if (Relayout) arrange();
}

void TfrmEditUser::setDbPasswordRows(bool Visible) {
    for (Control* c : std::initializer_list<Control*>{Label5, edtBasePass, Label6, edtBasePassConfirm})
        c->setVisible(Visible);
    arrange();
}

// The lines must be visible before the focus is asked for, since a hidden edit cannot take it.
void TfrmEditUser::OpenPasswordEdits() {
    setPasswordRows(true);
    if (edtPass1->canFocus()) edtPass1->setFocus();
}

// OK is off while the edits are empty or half typed, because ApplyOk would take the cleared text
// for a new password. Leaving the confirmation edit turns it on again.
void TfrmEditUser::OpenDbPasswordEdits() {
    BtnOk1->setEnabled(false);
    edtBasePass->clear();
    edtBasePassConfirm->clear();
    setDbPasswordRows(true);
    if (edtBasePass->canFocus()) edtBasePass->setFocus();
}

// An empty password gets only the message and the focus goes where the user sent it; a mismatch
// sends it back to the first edit.
void TfrmEditUser::passwordConfirmLeft() {
    ExitGuard guard(gInExit);
    if (!guard.entered()) return;
    switch (Model.ConfirmPassword(edtPass1->text(), edtPass2->text())) {
    case TEditUserModel::Entry::EmptyRefused: break;
    case TEditUserModel::Entry::Mismatch:
        if (edtPass1->canFocus()) edtPass1->setFocus();
        break;
    case TEditUserModel::Entry::Accepted:
        // The rows go, but the card keeps its size: the confirmation is often
        // left by a click on OK, and a button moved from under the pointer
        // would lose that click.
        setPasswordRows(false, false);
        // On the own-login card OK starts disabled, and this is the step that releases it.
        BtnOk1->setEnabled(true);
        if (BtnOk1->canFocus()) BtnOk1->setFocus();
        break;
    }
}

// Asks for the password again only when the code differs from the one shown and the password lines
// are still closed.
void TfrmEditUser::codeLeft() {
    ExitGuard guard(gInExit);
    if (!guard.entered() || !Model.CodeNeedsPassword(edtCode->text())) return;
    // The password is being typed already (a new account, or rows opened).
    if (edtPass1->visible()) return;
    ShowInfo("После смены кода требуется повторить ввод пароля!");
    OpenPasswordEdits();
}

// Whatever the outcome, the lines close and OK returns. A refused entry first gets the old
// password back, so DbLoginNow equals the snapshot and ApplyOk leaves DB_USERPASS as it was.
void TfrmEditUser::dbPasswordConfirmLeft() {
    ExitGuard guard(gInExit);
    if (!guard.entered()) return;
    if (Model.ConfirmDbPassword(edtBasePass->text(), edtBasePassConfirm->text()) != TEditUserModel::Entry::Accepted)
        edtBasePass->setText(Model.DbAtShow.Password);
    BtnOk1->setEnabled(true);
    setDbPasswordRows(false);
}

// The snapshot comes first, as the name, role and password below are filled from DbAtShow. The
// role list must be loaded by then, for a role is selected only if the list has it.
void TfrmEditUser::doShow() {
    Model.Shown(edtCode->text());
    // A new account gets its password with its code.
    if (Model.AccountId == 0 && !askCurrent_ && !chbIsGroup->checked()) setPasswordRows(true, false);
    std::vector<std::string> names = edtBaseName->items();
    const int name = TEditUserModel::ItemFor(names, Model.DbAtShow.UserName, true);
    // The index may point at the name just added, so the longer list has to be in place before the
    // index is set.
    edtBaseName->setItems(names);
    edtBaseName->setItemIndex(name);
    std::vector<std::string> roles = edtRoleName->items();
    const int role = TEditUserModel::ItemFor(roles, Model.DbAtShow.RoleName, false);
    if (role >= 0) edtRoleName->setItemIndex(role);
    edtBasePass->setText(Model.DbAtShow.Password);
    arrange();
    // On the own-login card the name is disabled, and typing starts at the current password.
    if (askCurrent_ && edtOldPass->canFocus()) setActiveControl(edtOldPass);
    else if (edtName->enabled()) setActiveControl(edtName);
    TFormKart::doShow();
}

// Cancel and groups pass without a query, as neither stores a login code.
bool TfrmEditUser::closeQuery() {
    if (!TFormKart::closeQuery()) return false;
    if (modalResult() != mr::Ok || chbIsGroup->checked()) return true;
    const std::string code = Trim(edtCode->text());
    TqxSqlConnection& conn = ConnectionByName(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName);
    // The trimmed code is tested, so spaces around a code do not make it count as a different one.
    // Returning false keeps the card open with everything typed.
    if (UserCodeTaken(conn, code, Model.AccountId)) {
        ShowInfo("Код " + code + " уже используется");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The own code and password

bool RunOwnLoginCard(TUser& User, OwnLoginChange& Change) {
    // Fills the card from User, limits it to the code and password, and hands the result back in
    // Change; User itself is not altered here. On any outcome but a confirmed OK, Change is left
    // untouched.
    auto card = makeForm<TfrmEditUser>(nullptr, User.DataBaseName);
    card->setCaption("Изменение регистрационной информации");
    // Even a change of the code alone needs a new password typed twice, since only an accepted
    // confirmation enables OK.
    card->BtnOk1->setEnabled(false);
    card->edtName->setText(User.UserName);
    card->edtCode->setText(User.UserCode);
    // Unchecked, so that closeQuery tests the code.
    card->chbIsGroup->setChecked(false);
    card->chbStatus->setChecked(false);
    for (Control* c : std::initializer_list<Control*>{card->edtName, card->lblName, card->chbIsGroup, card->chbStatus})
        c->setEnabled(false);
    // One's own groups, profile and branches are the administrator's to set.
    for (TcsPanelCode* p : {card->csPanelCode1, card->pcProfile}) p->SetEnabled(false);
    for (TcsPanelFewCode* p : {card->pcfListIdGroup, card->pfcListIdFilial}) p->SetEnabled(false);
    // Hidden before SetAskCurrentPassword, whose layout pass then closes the gap.
    card->pnlBase->setVisible(false);
    // Without the id the user's own unchanged code would be reported as taken.
    card->Model.AccountId = User.UserId;
    card->SetAskCurrentPassword(true);
    // OK alone is not enough: the last comparison of the two passwords must have succeeded as
    // well.
    if (card->showModal() != mr::Ok || !card->Model.PasswordConfirmed) return false;
    // The login trims what is typed, so the stored password is trimmed too.
    Change.CurrentPassword = Trim(card->edtOldPass->text());
    Change.NewCode = Trim(card->edtCode->text());
    Change.NewPassword = card->NewPassword();
    return true;
}

// Registers a plain function, so nothing has to be kept alive for it.
void InstallOwnLoginCard() { SetOwnLoginCard(&RunOwnLoginCard); }

// MainShop is looked at on each claim, not at installation, so this may run before the business
// object exists.
void InstallUserCodeClaim() {
    SetUserCodeClaim([](const std::string& Code, std::string& Error) -> std::shared_ptr<void> {
        // With no business object a non-null handle is returned and Error stays as it was; the
        // number in it means nothing.
        if (!MainShop) return std::make_shared<int>(0);
        return MainShop->ClaimValue("USER_CODE", Code, Error);
    });
}
