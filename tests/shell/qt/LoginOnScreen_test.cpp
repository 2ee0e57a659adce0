// The login dialog on screen: typed into key by key through the Qt
// presenter (offscreen platform), with a picture of it saved.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/MessageLog.h"
#include "core/data/csDialog.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/EditUser.h"
#include "users/UserPassword.h"
#include "shell/UserPasswordDlg.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;
using qx::db::Value;

namespace {

class LoginOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Users WHERE Id > 1"));
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO Users (Id, UserCode, UserName, PassHash, Status) VALUES (10, 'ANNA', "
                                "'Анна Петрова', :H, 0)",
                                {{"H", Value(HashUserPassword("пароль", 2000))}}));
        user.DataBaseName = MainConnectionName;
        user.BaseCaption = "ООО «Ромашка», магазин №2";
        LocalProfilePaths paths;
        paths.ProfileFile = (dir / "Setting.ini").string();
        InstallLoginDialog(paths);
        // The flag follows the input method's locale, as the running program wires it.
        SetKeyboardLayoutSource([] {
            return KeyboardLayoutOfLocale(QGuiApplication::inputMethod()->locale().name().toStdString());
        });
    }
    void TearDown() override {
        SetLoginDialog(nullptr);
        SetKeyboardLayoutSource(nullptr);
        app().reset();
        presenter.reset();
    }

    // One key stroke on the widget that has the focus, as a keyboard gives it.
    static void key(QWidget* w, int qtKey, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
    void type(Control& c, const QString& text) {
        for (QChar ch : text) key(presenter->widgetOf(c), 0, QString(ch));
    }
    void save(Form& f, const char* name) {
        QPixmap shot = presenter->grab(f);
        ASSERT_FALSE(shot.isNull());
        const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / name;
        ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }

    qx::test::TempDir dir{"quaxel-login-screen"};
    std::unique_ptr<qt::QtPresenter> presenter;
    MessageLog log;
    TUser user;
};

TEST_F(LoginOnScreen, TypingKeyByKeyLogsInAndThePasswordIsMasked) {
    bool typed = false;
    app().post([&] {
        TUserPasswordDlg* d = nullptr;
        for (Form* f : app().openForms())
            if (auto* x = dynamic_cast<TUserPasswordDlg*>(f)) d = x;
        ASSERT_TRUE(d);
        auto* code = qobject_cast<QLineEdit*>(presenter->widgetOf(*d->Code));
        auto* password = qobject_cast<QLineEdit*>(presenter->widgetOf(*d->Password));
        ASSERT_TRUE(code && password);
        EXPECT_EQ(d->activeControl(), d->Code);
        type(*d->Code, "ANNA");
        EXPECT_EQ(d->Code->text(), "ANNA");
        EXPECT_EQ(code->text(), QString("ANNA"));
        key(code, Qt::Key_Return);
        EXPECT_EQ(d->activeControl(), d->Password);
        type(*d->Password, "пароль");
        EXPECT_EQ(d->Password->text(), "пароль");
        // The screen shows a mask, never the letters.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(password->displayText().size(), 6);
        EXPECT_FALSE(password->displayText().contains(QString("п")));
        EXPECT_EQ(d->lblBaseCaption->caption(), "ООО «Ромашка», магазин №2");
        // The flag shows the input method's language; a change of it is told
        // to the window by message and shows at once.
        const std::string locale = QGuiApplication::inputMethod()->locale().name().toStdString();
        EXPECT_EQ(d->imgLang->hint(), LayoutIndicator(KeyboardLayoutOfLocale(locale)).Hint);
        SetKeyboardLayoutSource([] { return std::string(RussianKeyboardLayout); });
        d->perform(WM_INPUTLANGCHANGE);
        EXPECT_EQ(d->imgLang->hint(), "Русский");
        save(*d, "login_dialog.png");
        // The picture opens the keypad; its keys type into the password.
        d->Image1->click();
        EXPECT_EQ(d->width(), 465);
        save(*d, "login_dialog_keypad.png");
        d->Image1->click();
        typed = true;
        key(password, Qt::Key_Return);
    });
    EXPECT_TRUE(user.Login());
    EXPECT_TRUE(typed);
    EXPECT_EQ(user.UserName, "Анна Петрова");
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(LoginOnScreen, EscapeOnScreenCancels) {
    app().post([&] {
        for (Form* f : app().openForms())
            if (auto* d = dynamic_cast<TUserPasswordDlg*>(f)) {
                type(*d->Code, "ANNA");
                key(presenter->widgetOf(*d->Code), Qt::Key_Escape);
            }
    });
    EXPECT_FALSE(user.Login());
    EXPECT_EQ(user.UserCode, "");
}

TEST_F(LoginOnScreen, TheAccountCardMasksBothNewPasswords) {
    auto card = makeForm<TfrmEditUser>(nullptr);
    card->edtName->setText("Анна Петрова");
    card->edtCode->setText("ANNA");
    card->edtBaseName->setItems({"SYSDBA", "OPER"});
    card->edtRoleName->setItems({"R_SALES", "R_STOCK"});
    card->Model.Params = {{"DB_USERNAME", "CLERK"}, {"DB_ROLENAME", "R_SALES"}};
    card->show();
    card->BitBtn1->click();
    ASSERT_EQ(card->activeControl(), card->edtPass1);
    type(*card->edtPass1, "секрет");
    key(presenter->widgetOf(*card->edtPass1), Qt::Key_Tab);
    EXPECT_EQ(card->activeControl(), card->edtPass2);
    type(*card->edtPass2, "секрет");
    for (Control* c : {static_cast<Control*>(card->edtPass1), static_cast<Control*>(card->edtPass2)}) {
        auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*c));
        ASSERT_TRUE(le);
        EXPECT_EQ(le->echoMode(), QLineEdit::Password);
    }
    EXPECT_EQ(card->edtPass2->text(), "секрет");
    save(*card, "account_card.png");
    key(presenter->widgetOf(*card->edtPass2), Qt::Key_Tab);
    EXPECT_TRUE(card->Model.PasswordConfirmed);
    EXPECT_FALSE(presenter->widgetOf(*card->edtPass1)->isVisible());
}

} // namespace
