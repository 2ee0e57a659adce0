/*
 * Drives the account card the way a user would, by typing, pressing Tab and clicking, then
 * compares its controls, the message boxes and the fields of its Model. Simpler rules, such as
 * password confirmation and the list of changed database parameters, are run on the model alone
 * through tables of cases. Tests that need the card closed by OK or Cancel script their answers
 * before showModal; the others show it without a modal loop and inspect it between steps. Three
 * seeded accounts and one message log serve all of these tests.
 */
#include "shell/EditUser.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/MessageLog.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "users/UserPassword.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using qx::db::Value;

namespace {

class EditUserTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // Rows with Id up to 1 stay. Clearing the rest lets the fixed ids 10 to 12 be inserted
        // again for each test.
        exec("DELETE FROM Users WHERE Id > 1");
        // The same value goes into code and name, which is why the own-login test expects "BORIS"
        // in both fields. The quote in O'HARA makes any statement that splices the code into its
        // text fail.
        for (auto [id, code] : {std::pair{10, "ANNA"}, std::pair{11, "BORIS"}, std::pair{12, "O'HARA"}})
            exec("INSERT INTO Users (Id, UserCode, UserName, PassHash, Status) VALUES (:Id, :Code, :Code, :H, 0)",
                 {{"Id", Value(id)}, {"Code", Value(std::string(code))}, {"H", Value(HashUserPassword("old", 2000))}});
    }
    void TearDown() override {
        // Undoes InstallOwnLoginCard from the own-login test, so that the card it registers does
        // not outlast that test.
        SetOwnLoginCard(nullptr);
        app().reset();
    }
    // ASSERT_TRUE leaves exec but not its caller: after a failed statement SetUp goes on with the
    // next one, and the failure is reported with its SQL.
    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    // The cast is to a reference, so a form of another class throws std::bad_cast instead of
    // yielding a null.
    static TfrmEditUser& card(Form& f) { return dynamic_cast<TfrmEditUser&>(f); }
    // A card for an account, shown without a modal loop.
    qx::ui::FormPtr<TfrmEditUser> shown(int id, const std::string& code) {
        auto c = makeForm<TfrmEditUser>(nullptr);
        // Id and code must be in place before show, because the card takes its starting state from
        // them: id 0 opens the password row at once, while id 10 leaves it hidden.
        c->Model.AccountId = id;
        c->edtCode->setText(code);
        c->show();
        return c;
    }

    MessageLog log;
};

TEST_F(EditUserTest, TheGroupBoxHidesTheLoginPanels) {
    auto c = shown(10, "ANNA");
    EXPECT_EQ(c->caption(), "Редактирование учетной записи");
    // The height is measured, not written as a number, so the test holds for any layout: group
    // mode must be lower, and switching back must restore exactly this value.
    const int userHeight = c->height();
    c->chbIsGroup->setChecked(true);
    EXPECT_EQ(c->lblName->caption(), "Имя группы");
    EXPECT_FALSE(c->pnlCode->visible());
    EXPECT_FALSE(c->pnlBase->visible());
    EXPECT_LT(c->height(), userHeight);
    c->chbIsGroup->setChecked(false);
    EXPECT_EQ(c->lblName->caption(), "Имя пользователя");
    EXPECT_TRUE(c->pnlCode->visible());
    EXPECT_TRUE(c->pnlBase->visible());
    EXPECT_TRUE(c->Label1->visible());
    EXPECT_EQ(c->height(), userHeight);
}

TEST_F(EditUserTest, PasswordConfirmationRules) {
    struct Case {
        const char *password, *confirmation;
        TEditUserModel::Entry entry;
        bool confirmed;
        const char* box;
    };
    const Case cases[] = {
        {"abc", "abc", TEditUserModel::Entry::Accepted, true, nullptr},
        {"abc", "abd", TEditUserModel::Entry::Mismatch, false, "Ошибка при вводе пароля"},
        {"abc", "abc", TEditUserModel::Entry::Accepted, true, nullptr},
        // An empty entry is refused and changes nothing.
        {"  ", "  ", TEditUserModel::Entry::EmptyRefused, true, "Ошибка при вводе пароля - Пустой пароль"},
    };
    // One model serves all rows, so their order matters. The flag goes true, false, true, and the
    // empty entry must then leave it true; a fresh model for each row could not show that.
    TEditUserModel m;
    for (const Case& c : cases) {
        log.shown.clear();
        EXPECT_EQ(m.ConfirmPassword(c.password, c.confirmation), c.entry) << c.password << "/" << c.confirmation;
        EXPECT_EQ(m.PasswordConfirmed, c.confirmed) << c.password << "/" << c.confirmation;
        EXPECT_EQ(log.texts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

TEST_F(EditUserTest, TypingTheNewPasswordTwice) {
    auto c = shown(10, "ANNA");
    EXPECT_FALSE(c->edtPass1->visible());
    c->BitBtn1->click();
    ASSERT_TRUE(c->edtPass1->visible());
    EXPECT_EQ(c->activeControl(), c->edtPass1);
    EXPECT_EQ(c->edtPass2->passwordChar(), U'*');
    c->typeText("секрет");
    c->pressKey(vk::Tab);
    // Differs from the first entry in the case of the last letter alone, so the comparison must be
    // case-sensitive.
    c->typeText("секреТ");
    c->pressKey(vk::Tab);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Ошибка при вводе пароля"});
    EXPECT_FALSE(c->Model.PasswordConfirmed);
    EXPECT_EQ(c->activeControl(), c->edtPass1);
    // The first entry survives a mismatch. Tab passes over it unchanged, and retyping the second
    // field is enough to make the pair match.
    c->pressKey(vk::Tab);
    c->typeText("секрет");
    c->pressKey(vk::Tab);
    EXPECT_TRUE(c->Model.PasswordConfirmed);
    EXPECT_FALSE(c->edtPass1->visible());
    EXPECT_FALSE(c->edtPass2->visible());
    EXPECT_TRUE(c->BtnOk1->enabled());
    EXPECT_EQ(c->activeControl(), c->BtnOk1);
    EXPECT_EQ(c->NewPassword(), "секрет");
    // Still the one box from the mismatch: a successful confirmation is silent.
    EXPECT_EQ(log.texts().size(), 1u);
}

TEST_F(EditUserTest, ANewAccountAsksForItsPasswordAtOnceAndOkStaysUnderThePointer) {
    auto c = shown(0, "");
    EXPECT_TRUE(c->edtPass1->visible());
    c->edtCode->setFocus();
    c->typeText("VERA");
    c->pressKey(vk::Tab);
    EXPECT_TRUE(log.texts().empty());  // nothing to repeat: the password comes now
    c->edtPass1->setFocus();
    c->typeText("секрет");
    c->pressKey(vk::Tab);
    c->typeText("секрет");
    auto okPlace = [&] {
        const Point p = c->BtnOk1->clientToScreen({0, 0});
        return std::pair{p.x, p.y};
    };
    // Taken while the password row is still visible; the next Tab confirms the pair and hides it.
    // Screen coordinates reveal a shift of the form as well as of the button inside it.
    const auto ok = okPlace();
    c->pressKey(vk::Tab);
    EXPECT_TRUE(c->Model.PasswordConfirmed);
    EXPECT_FALSE(c->edtPass1->visible());
    EXPECT_EQ(okPlace(), ok);  // a click on OK that left the row lands on OK
}

TEST_F(EditUserTest, ChangingTheCodeAsksForTheNewPassword) {
    auto c = shown(10, "ANNA");
    c->edtCode->setFocus();
    // Typing after setFocus replaces the old text, so the field holds ANNA again and not ANNAANNA.
    c->typeText("ANNA");
    c->pressKey(vk::Tab);
    EXPECT_TRUE(log.texts().empty());  // the same code again: nothing to say
    EXPECT_FALSE(c->edtPass1->visible());
    c->edtCode->setFocus();
    c->typeText("ANNA2");
    c->pressKey(vk::Tab);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"После смены кода требуется повторить ввод пароля!"});
    EXPECT_TRUE(c->edtPass1->visible());
    EXPECT_EQ(c->activeControl(), c->edtPass1);
}

TEST_F(EditUserTest, TheDatabaseLoginPanel) {
    auto c = makeForm<TfrmEditUser>(nullptr);
    // The lists are filled before show, since that is when the stored names are looked up in them.
    // R_STOCK is found at index 1, while CLERK is missing and gets appended at index 2.
    c->edtBaseName->setItems({"SYSDBA", "OPER"});
    c->edtRoleName->setItems({"R_SALES", "R_STOCK"});
    c->Model.Params = {{"DB_USERNAME", "CLERK"}, {"DB_ROLENAME", "R_STOCK"}, {"DB_USERPASS", "dbpass"}};
    c->edtCode->setText("ANNA");
    c->show();
    // A name that is not offered is added and shown chosen.
    EXPECT_EQ(c->edtBaseName->items(), (std::vector<std::string>{"SYSDBA", "OPER", "CLERK"}));
    EXPECT_EQ(c->edtBaseName->itemIndex(), 2);
    EXPECT_EQ(c->edtRoleName->itemIndex(), 1);
    EXPECT_EQ(c->edtBasePass->text(), "dbpass");
    EXPECT_FALSE(c->edtBasePass->visible());

    // A different confirmation puts back the password of the showing.
    c->BitBtn2->click();
    // OK is blocked while a password entry is under way and comes back once the entry ends, even
    // by a mismatch.
    EXPECT_FALSE(c->BtnOk1->enabled());
    EXPECT_EQ(c->edtBasePass->text(), "");
    EXPECT_EQ(c->activeControl(), c->edtBasePass);
    c->typeText("new1");
    c->pressKey(vk::Tab);
    c->typeText("new2");
    c->pressKey(vk::Tab);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Ошибка при вводе пароля"});
    EXPECT_EQ(c->edtBasePass->text(), "dbpass");
    EXPECT_TRUE(c->BtnOk1->enabled());
    EXPECT_FALSE(c->edtBasePass->visible());

    // OK writes what differs from the showing, and only that.
    c->BtnOk1->click();
    // The failed entry restored "dbpass" and both names are untouched, so nothing differs from the
    // showing.
    EXPECT_FALSE(c->Model.ParamsChanged);
    c->BitBtn2->click();
    c->typeText("new1");
    c->pressKey(vk::Tab);
    c->typeText("new1");
    c->pressKey(vk::Tab);
    // Index 1 of SYSDBA, OPER, CLERK is OPER.
    c->edtBaseName->selectByUser(1);
    c->BtnOk1->click();
    EXPECT_TRUE(c->Model.ParamsChanged);
    EXPECT_EQ(c->Model.Params["DB_USERNAME"], "OPER");
    EXPECT_EQ(c->Model.Params["DB_USERPASS"], "new1");
    EXPECT_EQ(c->Model.Params["DB_ROLENAME"], "R_STOCK");
}

TEST_F(EditUserTest, OkDifferenceList) {
    struct Case {
        TDbLoginValues now;
        bool changed;
        std::map<std::string, std::string> params;
    };
    const TDbLoginValues shown{"CLERK", "R_STOCK", "p"};
    const Case cases[] = {
        {{"CLERK", "R_STOCK", "p"}, false, {}},
        {{"OPER", "R_STOCK", "p"}, true, {{"DB_USERNAME", "OPER"}}},
        {{"CLERK", "", "q"}, true, {{"DB_ROLENAME", ""}, {"DB_USERPASS", "q"}}},
    };
    for (const Case& c : cases) {
        // A new model starts with empty Params, so the map afterwards holds just the keys ApplyOk
        // wrote. In the last case the role was cleared, and that counts as a change: the key is
        // written with an empty value, not left out.
        TEditUserModel m;
        m.DbAtShow = shown;
        m.ApplyOk(c.now);
        EXPECT_EQ(m.ParamsChanged, c.changed);
        EXPECT_EQ(m.Params, c.params);
    }
}

TEST_F(EditUserTest, ADuplicateCodeKeepsTheCardOpen) {
    struct Case {
        int id;
        const char* code;
        bool group;
        const char* box;  // nullptr: the card closes
    };
    // Id 11 is BORIS and 12 is O'HARA, so the same code is refused for one and accepted for the
    // other. If "x' or '1'='1" were spliced into the query, its condition would match every row
    // and a box would appear.
    const Case cases[] = {
        {11, "ANNA", false, "Код ANNA уже используется"},
        {11, " BORIS ", false, nullptr},  // its own code
        {11, "O'HARA", false, "Код O'HARA уже используется"},
        {12, "O'HARA", false, nullptr},
        {11, "x' or '1'='1", false, nullptr},  // only text
        {0, "ANNA", true, nullptr},            // a group's code is not tested
        {0, "NEWCODE", false, nullptr},
    };
    for (const Case& c : cases) {
        log.shown.clear();
        bool stayed = false;
        // The script is set before showModal, which returns only when the card closes. The second
        // action runs only if the first OK left the card open, so the flag it sets tells the two
        // outcomes apart.
        app().responder()
            .whenShown("TfrmEditUser")
            .action([&](Form& f) {
                TfrmEditUser& e = card(f);
                e.chbIsGroup->setChecked(c.group);
                e.edtCode->setText(c.code);
                e.BtnOk1->click();
            })
            .action([&](Form& f) {
                // Still open: the code is corrected and OK pressed again.
                stayed = true;
                EXPECT_EQ(f.modalResult(), mr::None);
                card(f).edtCode->setText("FREE");
                card(f).BtnOk1->click();
            });
        auto form = makeForm<TfrmEditUser>(nullptr);
        form->Model.AccountId = c.id;
        EXPECT_EQ(form->showModal(), mr::Ok) << c.code;
        EXPECT_EQ(stayed, c.box != nullptr) << c.code;
        EXPECT_EQ(log.texts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.code;
        // When the card closed at the first OK, the second action is still waiting; without this
        // it could run in the next case.
        app().responder().clear();
    }
    // The last argument is the account to leave out of the search: 0 matches no seeded row, so
    // ANNA is found, while 10 is ANNA's own id.
    EXPECT_TRUE(UserCodeTaken(*conn, "ANNA", 0));
    EXPECT_FALSE(UserCodeTaken(*conn, "ANNA", 10));
}

TEST_F(EditUserTest, CancelChangesNothingTheCallerReads) {
    app().responder().whenShown("TfrmEditUser").action([](Form& f) {
        TfrmEditUser& e = card(f);
        e.BitBtn1->click();
        e.typeText("abc");
        e.pressKey(vk::Tab);
        e.typeText("abd");
        // Escape comes while the focus is still in the second field, with the differing pair abc
        // and abd typed but not yet left by Tab.
        e.pressKey(vk::Escape);
    });
    auto form = makeForm<TfrmEditUser>(nullptr);
    form->Model.Params = {{"DB_USERNAME", "CLERK"}};
    EXPECT_EQ(form->showModal(), mr::Cancel);
    EXPECT_FALSE(form->Model.PasswordConfirmed);
    EXPECT_FALSE(form->Model.ParamsChanged);
    EXPECT_EQ(form->Model.Params, (std::map<std::string, std::string>{{"DB_USERNAME", "CLERK"}}));
}

TEST_F(EditUserTest, OwnCodeAndPasswordThroughTheCard) {
    InstallOwnLoginCard();
    TUser user;
    user.DataBaseName = MainConnectionName;
    // The login comes first because it ties the user object to account 11, whose id, name and code
    // the card then shows.
    ASSERT_TRUE(user.CheckLogin("BORIS", "old"));
    // Leaving the changed code field opens the password row by itself, so the new password can be
    // typed next. The final Tab lands on OK, and Return presses it.
    app().responder()
        .whenShown("TfrmEditUser")
        .action([](Form& f) {
            TfrmEditUser& e = card(f);
            EXPECT_EQ(e.caption(), "Изменение регистрационной информации");
            EXPECT_FALSE(e.BtnOk1->enabled());
            EXPECT_FALSE(e.edtName->enabled());
            EXPECT_FALSE(e.chbIsGroup->enabled());
            EXPECT_FALSE(e.chbStatus->enabled());
            EXPECT_FALSE(e.pnlBase->visible());
            EXPECT_EQ(e.edtName->text(), "BORIS");
            EXPECT_EQ(e.edtCode->text(), "BORIS");
            EXPECT_EQ(e.Model.AccountId, 11);
            EXPECT_EQ(e.activeControl(), e.edtOldPass);
        })
        .type("old")
        .key(vk::Tab)
        .type("BORIS2")
        .key(vk::Tab)
        .type("новый")
        .key(vk::Tab)
        .type("новый")
        .key(vk::Tab)
        .key(vk::Return);
    EXPECT_TRUE(user.ChangeOwnLogin());
    EXPECT_EQ(user.UserCode, "BORIS2");
    EXPECT_EQ(log.texts(), std::vector<std::string>{"После смены кода требуется повторить ввод пароля!"});
    EXPECT_TRUE(user.CheckLogin("BORIS2", "новый"));

    // A wrong current password changes nothing.
    log.shown.clear();
    // Here the second Tab passes the code unchanged, so no row opens and Return on the button has
    // to open it.
    app().responder()
        .whenShown("TfrmEditUser")
        .type("wrong")
        .key(vk::Tab)
        .key(vk::Tab)
        .key(vk::Return)  // "Изменить пароль"
        .type("другой")
        .key(vk::Tab)
        .type("другой")
        .key(vk::Tab)
        .key(vk::Return);
    // The result is true here too, so it does not tell whether the password changed. The message
    // and the login that follows with the previous password show that it did not.
    EXPECT_TRUE(user.ChangeOwnLogin());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Неверный текущий пароль"});
    EXPECT_TRUE(user.CheckLogin("BORIS2", "новый"));
}

} // namespace
