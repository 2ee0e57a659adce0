/*
 * Drives the login dialog with scripted key strokes and clicks, then checks what it leaves in the
 * TUser, the message log, the profile file and the global skin settings. Tests that go through
 * Login() or ShowLoginDialog() queue a script with whenShown() first, because the call returns
 * only after the dialog has closed. Other tests build the form or its model directly and read
 * sizes and controls from it. The fixture resets the Users table, the skin globals, the
 * environment and the installed hooks around each test, since all of these outlive a single
 * dialog.
 */
#include "shell/UserPasswordDlg.h"
#include "ui/base/WindowHelpers.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/MessageLog.h"
#include "core/data/csDialog.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Application.h"
#include "users/UserPassword.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace qx::ui;
using qx::db::Value;

namespace {

// Offers two accounts with known passwords: Id 1 with "admin" and Id 10, code ANNA, with "пароль".
// Tests that need a first-password account clear the hash of Id 1 themselves.
class LoginDialogTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        user.DataBaseName = MainConnectionName;
        // Leaves Id 1 alone in the table, so the insert of Id 10 below cannot collide with a row
        // from an earlier test.
        exec("DELETE FROM Users WHERE Id > 1");
        // PassMustChange goes back to 0 together with the hash, because the first-password tests
        // set the flag and clear the hash on this same row.
        exec("UPDATE Users SET PassHash = :H, PassMustChange = 0 WHERE Id = 1",
             {{"H", Value(HashUserPassword("admin", 2000))}});
        // The rights text '304=,1,' holds kind 304 with the id 1, which is what HasRight(304, 1)
        // looks up after the login.
        exec("INSERT INTO Users (Id, UserCode, UserName, PassHash, Status, UserRight) VALUES (10, 'ANNA', "
             "'Анна', :H, 0, '304=,1,')",
             {{"H", Value(HashUserPassword("пароль", 2000))}});
        paths.ProfileFile = (dir / "Quaxel/Setting.ini").string();
        paths.SkinsFile = (dir / "Quaxel_Skins.skinres").string();
        // The skin in use is kept in globals, not in the dialog. Without this reset a skin chosen
        // in one test would be preselected in the next.
        CurrentSkinName.clear();
        SkinNames.clear();
        RootLookAndFeel.SkinName.clear();
        SkinController().UseSkins = false;
        InstallLoginDialog(paths);
        // The dollar signs belong to the variable names. A value inherited from the shell that
        // runs the tests would prefill the code, and the scripts that type "ANNA" expect an empty
        // edit.
        unsetenv("$QUAXELUSER$");
        unsetenv("$QUAXELPASSWORD$");
    }
    void TearDown() override {
        SetLoginDialog(nullptr);
        // One test installs a layout source that refers to a local of its own body, so the source
        // has to go before another form asks for the layout.
        SetKeyboardLayoutSource(nullptr);
        unsetenv("$QUAXELUSER$");
        unsetenv("$QUAXELPASSWORD$");
        app().reset();
    }
    // A failed ASSERT returns from exec only and the caller carries on, so the SQL is streamed to
    // tell which statement failed.
    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    // The cast to a reference throws std::bad_cast when the shown form is of another class,
    // instead of giving a null to check.
    static TUserPasswordDlg& dialog(Form& f) { return dynamic_cast<TUserPasswordDlg&>(f); }
    // One call scripts one showing of the dialog; a test that logs in twice queues a second script
    // before the second Login().
    Responder::Script& whenShown() { return app().responder().whenShown("TUserPasswordDlg"); }
    // Two sections make two skins. The combo puts "Отключено" before them, so "Синий" is item 1
    // and "Тёмный" item 2.
    void writeSkins() {
        std::ofstream(paths.SkinsFile) << "[Синий]\nWindow=#DDE8F5\n[Тёмный]\nWindow=#303030\n";
    }

    qx::test::TempDir dir{"quaxel-login"};
    LocalProfilePaths paths;
    // Tests compare texts() as a whole, so an unexpected extra message fails them as surely as a
    // missing one.
    MessageLog log;
    TUser user;
};

TEST_F(LoginDialogTest, TypingCodeEnterPasswordEnterLogsIn) {
    // Set inside the scripted action: if the script never ran, its expectations would be skipped
    // silently, and this flag turns that into a failure.
    bool checked = false;
    whenShown()
        .type("ANNA")
        .key(vk::Return)
        .action([&](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            // The first Return only confirmed the code and moved the focus on; the second one,
            // after the password, submits the dialog.
            EXPECT_EQ(d.activeControl(), d.Password);
            EXPECT_EQ(d.Password->passwordChar(), U'*');
            EXPECT_EQ(d.caption(), "Регистрация пользователя");
            checked = true;
        })
        .type("пароль")
        .key(vk::Return);
    EXPECT_TRUE(user.Login());
    EXPECT_TRUE(checked);
    EXPECT_EQ(user.UserId, 10);
    EXPECT_TRUE(user.HasRight(304, 1));
    EXPECT_TRUE(log.texts().empty());
    // A wrong password closes the dialog too: one dialog is one attempt.
    whenShown().type("ANNA").key(vk::Return).type("не тот").key(vk::Return);
    EXPECT_FALSE(user.Login());
    // The successful login before it logged nothing, so the refusal is the single entry.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Отказ в регистрации"});
    // Nothing left in the queue proves that both dialogs were really shown, one for each Login().
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(LoginDialogTest, TheCodeIsPrefilledFromTheEnvironmentButNeverThePassword) {
    // The spaces are deliberate input: the dialog has to show "ANNA" without them.
    setenv("$QUAXELUSER$", " ANNA ", 1);
    setenv("$QUAXELPASSWORD$", "пароль", 1);
    user.BaseCaption = "ООО «Ромашка»";
    whenShown()
        .action([](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            EXPECT_EQ(d.Code->text(), "ANNA");
            EXPECT_EQ(d.Password->text(), "");
            // A prefilled code still keeps the focus, which is why the script sends Return before
            // it types the password.
            EXPECT_EQ(d.activeControl(), d.Code);
            EXPECT_EQ(d.lblBaseCaption->caption(), "ООО «Ромашка»");
        })
        .key(vk::Return)
        .type("пароль")
        .key(vk::Return);
    EXPECT_TRUE(user.Login());
}

TEST_F(LoginDialogTest, CancelLeavesNobodyLoggedIn) {
    // Logs in without the dialog to fill the user's fields first; otherwise the checks for empty
    // values after Escape would prove nothing.
    ASSERT_TRUE(user.CheckLogin("ANNA", "пароль"));
    ASSERT_FALSE(user.Rights.Text().empty());
    // The dialog alone (no logout before it): showing it resets the owner.
    whenShown().type("ANNA").key(vk::Escape);
    EXPECT_FALSE(user.ShowLoginDialog());
    EXPECT_FALSE(user.IsLogged);
    EXPECT_EQ(user.UserId, 0);
    EXPECT_EQ(user.UserCode, "");
    EXPECT_EQ(user.UserName, "");
    EXPECT_TRUE(user.Rights.Text().empty());
    // With nobody logged in the menu page holds this text, not an empty string.
    EXPECT_EQ(user.UserPageMenu, "-200");
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(LoginDialogTest, KeypadDigitsGoToTheFocusedEdit) {
    // The password is made of digits so that the keypad alone can enter it: the keys 1, 2, 9, 0
    // clicked in turn give "1290".
    exec("UPDATE Users SET PassHash = :H WHERE Id = 10", {{"H", Value(HashUserPassword("1290", 2000))}});
    whenShown()
        .type("ANNA")
        .key(vk::Return)
        .action([](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            for (TNumKeyButton* b : {d.btn_1, d.btn_2, d.btn_9, d.btn_0}) {
                // A key that took the focus on a click would pull it away from the password edit,
                // and the digit would have no edit to go to.
                EXPECT_FALSE(b->canHaveFocus());
                b->click();
            }
            EXPECT_EQ(d.Password->text(), "1290");
            EXPECT_EQ(d.Code->text(), "ANNA");
            EXPECT_EQ(d.activeControl(), d.Password);
        })
        .key(vk::Return);
    EXPECT_TRUE(user.Login());
}

TEST_F(LoginDialogTest, TheFirstPasswordIsAskedTwice) {
    // Both stored forms of the password are cleared and the flag is set, which puts the account in
    // the state NeedsFirstPassword() reports.
    exec("UPDATE Users SET PassHash = NULL, UserPass = NULL, PassMustChange = 1 WHERE Id = 1");
    const std::string first = "Пароль учетной записи еще не задан. Введите новый пароль и повторите его в поле "
                              "«Подтверждение».";
    int narrowHeight = 0;
    whenShown()
        .action([&](Form& f) {
            // Taken before the code is entered, while the confirmation row is hidden, as the base
            // for the growth of 30 checked below.
            narrowHeight = f.height();
            EXPECT_FALSE(dialog(f).PasswordConfirm->visible());
        })
        .type("ADMIN")
        .key(vk::Return)
        .action([&](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            EXPECT_TRUE(d.PasswordConfirm->visible());
            EXPECT_EQ(d.PasswordConfirm->passwordChar(), U'*');
            EXPECT_EQ(d.height(), narrowHeight + 30);
            EXPECT_EQ(d.activeControl(), d.Password);
        })
        .type("начало")
        .key(vk::Return)
        .action([](Form& f) { EXPECT_EQ(f.activeControl(), dialog(f).PasswordConfirm); })
        .type("начал0")
        .key(vk::Return)
        .action([&](Form& f) {
            // Different entries: the dialog stays, both are typed again.
            TUserPasswordDlg& d = dialog(f);
            // mr::None means that the form has not been closed, so the script can go on typing
            // into it.
            EXPECT_EQ(f.modalResult(), mr::None);
            EXPECT_EQ(d.Password->text(), "");
            EXPECT_EQ(d.PasswordConfirm->text(), "");
            EXPECT_EQ(f.activeControl(), d.Password);
            EXPECT_FALSE(user.IsLogged);
        })
        .key(vk::Return)
        .key(vk::Return)
        .action([](Form& f) {
            // Two Returns on empty edits pass through both fields and submit them. The entries are
            // equal, yet an empty password is refused and the focus goes back to the first field.
            EXPECT_EQ(f.modalResult(), mr::None);
            EXPECT_EQ(f.activeControl(), dialog(f).Password);
        })
        .type("начало")
        .key(vk::Return)
        .type("начало")
        .key(vk::Return);
    EXPECT_TRUE(user.Login());
    EXPECT_EQ(user.UserName, "Администратор");
    // One entry for each event, in order: the prompt on leaving the code, the mismatch of "начало"
    // and "начал0", the empty pair. The prompt is not repeated when the focus returns to the
    // password.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{first, "Ошибка при вводе пароля",
                                               "Ошибка при вводе пароля - Пустой пароль"}));
    // The accepted login has stored the new password, so the account has left the first-password
    // state.
    EXPECT_FALSE(user.NeedsFirstPassword("ADMIN"));
    // From now on the password is an ordinary one: no confirmation row.
    whenShown()
        .type("ADMIN")
        .key(vk::Return)
        .action([](Form& f) { EXPECT_FALSE(dialog(f).PasswordConfirm->visible()); })
        .type("начало")
        .key(vk::Return);
    EXPECT_TRUE(user.Login());
}

TEST_F(LoginDialogTest, OkWithoutLeavingTheCodeStillAsksForTheConfirmation) {
    exec("UPDATE Users SET PassHash = NULL, UserPass = NULL, PassMustChange = 1 WHERE Id = 1");
    whenShown()
        .action([](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            // setText and click send no key strokes, so the code edit is never left by Return and
            // the button itself has to find out that a confirmation is needed.
            d.Code->setText("ADMIN");
            d.Password->setText("x1");
            d.BtnOk1->click();
            EXPECT_EQ(f.modalResult(), mr::None);
            EXPECT_EQ(f.activeControl(), d.PasswordConfirm);
        })
        .key(vk::Escape);
    EXPECT_FALSE(user.Login());
    // Escape stores nothing: "x1" was typed once and never confirmed, so the account still waits
    // for its first password.
    EXPECT_TRUE(user.NeedsFirstPassword("ADMIN"));
}

TEST_F(LoginDialogTest, TheFlagFollowsTheKeyboardLayout) {
    std::string layout = std::string(RussianKeyboardLayout);
    // The lambda holds a reference, so assigning to layout later changes what the dialog reads
    // without installing the source again.
    SetKeyboardLayoutSource([&] { return layout; });
    auto d = makeForm<TUserPasswordDlg>(user, paths);
    d->show();
    struct Case {
        std::string layout;
        int image;
        const char* hint;
    };
    // Image -1 stands for no picture: images() must then be null, while the hint still names the
    // language as unknown. An empty layout name is treated like an unlisted one.
    const Case cases[] = {{"00000419", 1, "Русский"},
                          {"00000409", 0, "Английский"},
                          {"00000407", -1, "Неизвестный язык"},
                          {"", -1, "Неизвестный язык"}};
    bool first = true;
    for (const Case& c : cases) {
        layout = c.layout;
        // The first case comes from the activation, then the change messages.
        if (!first) d->perform(WM_INPUTLANGCHANGE);
        first = false;
        EXPECT_EQ(d->imgLang->imageIndex(), c.image) << c.layout;
        EXPECT_EQ(d->imgLang->hint(), c.hint) << c.layout;
        EXPECT_EQ(d->imgLang->images() != nullptr, c.image >= 0) << c.layout;
    }
    // Every key release checks it again.
    layout = std::string(EnglishKeyboardLayout);
    // No WM_INPUTLANGCHANGE is sent here; the key alone has to refresh the flag.
    d->pressKey('A');
    EXPECT_EQ(d->imgLang->hint(), "Английский");
    // Both separators, "_" and "-", are accepted, and a locale without a flag of its own gives an
    // empty name.
    EXPECT_EQ(KeyboardLayoutOfLocale("ru_RU"), "00000419");
    EXPECT_EQ(KeyboardLayoutOfLocale("en-GB"), "00000409");
    EXPECT_EQ(KeyboardLayoutOfLocale("de_DE"), "");
}

TEST_F(LoginDialogTest, KeypadAndSkinPanelsResizeTheWindow) {
    struct Step {
        bool keypad;  // else the skin button
        int width, height;
        bool property, down;
    };
    // Without the skins file the skin panel has no height.
    for (bool skins : {true, false}) {
        // The pass without the file comes last, so the form built after the loop has no skins
        // either.
        if (skins) writeSkins();
        else std::filesystem::remove(paths.SkinsFile);
        const int panel = skins ? 70 : 0;
        // A fresh model in each pass, because it knows the height of the skin panel as soon as it
        // is constructed.
        TLoginDialogModel m(user, paths);
        EXPECT_EQ(m.SkinPanelHeight, panel);
        EXPECT_EQ(m.Width, 272);
        EXPECT_EQ(m.Height, 146);
        EXPECT_FALSE(m.PropertyVisible);
        // With skins, the skin button gives 146 + 70 = 216. The keypad pressed on top of it gives
        // 465 by 254 and leaves the button down, and the next press of the skin button closes both
        // at once. Without skins the panel counts as visible although the height stays 146.
        const Step steps[] = {{true, 465, 254, true, false},         {true, 272, 146, false, false},
                              {false, 272, 146 + panel, true, true}, {false, 272, 146, false, false},
                              {false, 272, 146 + panel, true, true}, {true, 465, 254, true, true},
                              {false, 272, 146, false, false}};
        int i = 0;
        for (const Step& s : steps) {
            if (s.keypad) m.ToggleKeypad();
            else m.ToggleSkinPanel();
            EXPECT_EQ(m.Width, s.width) << skins << " step " << i;
            EXPECT_EQ(m.Height, s.height) << skins << " step " << i;
            EXPECT_EQ(m.PropertyVisible, s.property) << skins << " step " << i;
            EXPECT_EQ(m.PropertyDown, s.down) << skins << " step " << i;
            ++i;
        }
    }
    // The form follows the model: the picture opens the keypad.
    // Narrow, it is as wide as its title needs (at least the model's
    // width), and the upper keys beyond the edits are hidden.
    auto d = makeForm<TUserPasswordDlg>(user, paths);
    d->show();
    const int narrow = d->width();
    EXPECT_EQ(narrow, std::max(272, TitleBarWidth(*d, d->caption())));
    EXPECT_FALSE(d->btn_7->showing());
    d->Image1->click();
    EXPECT_EQ(d->width(), 465);
    EXPECT_TRUE(d->pnlProperty->visible());
    EXPECT_TRUE(d->btn_0->showing());
    EXPECT_TRUE(d->btn_7->showing());
    d->Image1->click();
    EXPECT_EQ(d->width(), narrow);
    EXPECT_FALSE(d->btn_7->showing());
    EXPECT_FALSE(d->pnlProperty->visible());
}

TEST_F(LoginDialogTest, AChosenSkinIsSwitchedOnAndSavedWithTheProfile) {
    writeSkins();
    whenShown()
        .action([](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            EXPECT_EQ(d.cmbSkin->items(), (std::vector<std::string>{"Отключено", "Синий", "Тёмный"}));
            EXPECT_EQ(d.cmbSkin->itemIndex(), 0);
            d.btnProperty->click();
            EXPECT_TRUE(d.pnlProperty->visible());
            // Item 2 is "Тёмный". Its colours are loaded into the controller's UserSkin, so the
            // root refers to "UserSkin" while CurrentSkinName keeps the chosen name.
            d.cmbSkin->selectByUser(2);
            EXPECT_EQ(CurrentSkinName, "Тёмный");
            EXPECT_TRUE(SkinController().UseSkins);
            EXPECT_EQ(RootLookAndFeel.SkinName, "UserSkin");
            EXPECT_EQ(SkinController().UserSkin.at("Window"), "#303030");
        })
        .type("ANNA")
        .key(vk::Return)
        .type("пароль")
        .key(vk::Return);
    ASSERT_TRUE(user.Login());
    qx::os::IniFile ini(paths.ProfileFile);
    EXPECT_EQ(ini.ReadString("MAIN", "cxSkinName", ""), "Тёмный");
    std::ifstream in(paths.ProfileFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searches the raw text of the profile, not one key, so the password would be found under any
    // name.
    EXPECT_EQ(text.find("пароль"), std::string::npos);

    // The next dialog shows the skin in use; "Отключено" switches skins off.
    whenShown()
        .action([](Form& f) {
            TUserPasswordDlg& d = dialog(f);
            // The new dialog finds item 2 again from the skin left on by the first one.
            EXPECT_EQ(d.cmbSkin->itemIndex(), 2);
            d.cmbSkin->selectByUser(0);
            EXPECT_EQ(CurrentSkinName, "");
            EXPECT_FALSE(SkinController().UseSkins);
            EXPECT_EQ(RootLookAndFeel.SkinName, "");
        })
        .key(vk::Escape);
    EXPECT_FALSE(user.Login());
}

TEST_F(LoginDialogTest, WithoutTheSkinsFileOnlyOffIsOffered) {
    // Switched on beforehand to show that building the form without a skins file turns it off.
    SkinController().UseSkins = true;
    auto d = makeForm<TUserPasswordDlg>(user, paths);
    EXPECT_EQ(d->cmbSkin->items(), std::vector<std::string>{"Отключено"});
    EXPECT_FALSE(d->pnlProperty->visible());
    EXPECT_FALSE(SkinController().UseSkins);
    d->show();
    d->btnProperty->click();
    EXPECT_TRUE(d->pnlProperty->visible());
    // The panel is visible but adds no height, as in the model's pass without skins.
    EXPECT_EQ(d->height(), 146);
}

} // namespace
