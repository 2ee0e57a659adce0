// Every window the program shows, on screen through the Qt presenter: the
// message boxes, the start-up (the enterprise's first login with its
// confirmation row) and each window of the main menu. A caption, label or
// button whose text does not fit its control (or is cut by the control's
// parents) fails the test with the window, the control and the text.

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/MainForm.h"
#include "shell/UserPasswordDlg.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/base/MsgInfo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

// The text as drawn: "&&" shows one ampersand, a single one marks the key.
QString shownText(QString text) {
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

class FitChecker {
public:
    explicit FitChecker(qt::QtPresenter& presenter) : presenter_(presenter) {}

    // Checks the window of a form as it stands; notes each text that does not fit.
    void check(Form& form) {
        QApplication::processEvents();
        QWidget* window = presenter_.widgetOf(form);
        if (!window || !window->isVisible()) return;
        ++windows_;
        checked_.push_back(form.name().empty() ? form.className() : form.name());
        // A picture of each window, to look at when a text is reported.
        window->grab().save(QString::fromStdString(std::string(QX_SCREENSHOT_DIR) + "/fits-" +
                                                   std::to_string(windows_) + "-" + form.className() + ".png"));
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->window() == window) checkWidget(form, window, w);
    }

    const std::vector<std::string>& misfits() const { return misfits_; }
    const std::vector<std::string>& checked() const { return checked_; }
    int windows() const { return windows_; }

private:
    void note(Form& form, QWidget* w, const QString& text, const std::string& why) {
        const Control* c = presenter_.controlOf(w);
        misfits_.push_back(form.className() + " " + (c ? c->name() : std::string("<") + w->metaObject()->className() + ">") +
                           " \"" + text.toStdString() + "\": " + why);
    }

    // Whether the rectangle (in the widget's coordinates) shows whole
    // inside every parent up to the window, or not at all (a control
    // placed beyond its panel's edge until the window widens); a scrolled
    // area may hide part.
    static bool shownWhole(QWidget* w, QRect r) {
        for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
            if (!p->rect().intersects(r)) return true;
            if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) return false;
            if (qobject_cast<QAbstractScrollArea*>(p->parentWidget())) return true;
            r.translate(p->pos());
        }
        return true;
    }

    void checkText(Form& form, QWidget* w, const QString& text, int room, int extra, Qt::Alignment align) {
        const QFontMetrics fm(w->font());
        int need = 0, lines = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            need = std::max(need, fm.horizontalAdvance(line));
            ++lines;
        }
        need += extra;
        if (need > room) {
            note(form, w, text, "needs " + std::to_string(need) + " pixels, has " + std::to_string(room));
            return;
        }
        const int height = std::min(w->height(), lines * fm.height());
        int left = 0;
        if (align & Qt::AlignRight) left = w->width() - need;
        else if (align & Qt::AlignHCenter) left = (w->width() - need) / 2;
        const int top = (align & Qt::AlignTop) ? 0 : (w->height() - height) / 2;
        if (!shownWhole(w, QRect(left, top, need, height)))
            note(form, w, text, "cut by its parent");
        else if (lines * fm.height() > w->height() + 2)
            note(form, w, text, "needs " + std::to_string(lines * fm.height()) + " pixels high, has " +
                                    std::to_string(w->height()));
    }

    void checkWidget(Form& form, QWidget*, QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || l->wordWrap() || !l->pixmap().isNull()) return;
            checkText(form, w, l->text(), l->contentsRect().width(), 0, l->alignment());
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty()) return;
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            checkText(form, w, shownText(b->text()), b->width(), icon + 6, Qt::AlignCenter);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            if (b->text().isEmpty()) return;
            const int mark = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                             w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            checkText(form, w, shownText(b->text()), b->width(), mark, Qt::AlignLeft | Qt::AlignVCenter);
        } else if (auto* t = qobject_cast<QToolButton*>(w)) {
            if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
            int extra = 4;
            if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) extra += t->iconSize().width() + 4;
            checkText(form, w, shownText(t->text()), t->width(), extra, Qt::AlignCenter);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) return;
            checkText(form, w, shownText(g->title()), g->width(), 12, Qt::AlignLeft | Qt::AlignTop);
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            const QFontMetrics fm(bar->font());
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i)) continue;
                // Tabs beyond the bar's end are reached with its arrows; a
                // tab narrower than its caption shows it cut.
                const QRect r = bar->tabRect(i);
                const int need = fm.horizontalAdvance(shownText(bar->tabText(i))) + 8;
                if ((r.right() >= bar->width() && !bar->usesScrollButtons()) || r.width() < need)
                    note(form, w, bar->tabText(i), "tab " + std::to_string(r.width()) + " pixels at " +
                                                       std::to_string(r.left()) + " in a bar of " +
                                                       std::to_string(bar->width()));
            }
        } else if (auto* menu = qobject_cast<QMenuBar*>(w)) {
            if (menu->sizeHint().width() > menu->width())
                note(form, w, "menu bar", "needs " + std::to_string(menu->sizeHint().width()) + " pixels, has " +
                                              std::to_string(menu->width()));
        }
    }

    qt::QtPresenter& presenter_;
    std::vector<std::string> misfits_, checked_;
    int windows_ = 0;
};

// Answers every modal window as it comes (after checking it): Cancel, or
// what the test asks for a window of its own (the login dialog).
class ModalAnswerer {
public:
    ModalAnswerer(FitChecker& checker) : checker_(checker) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(15);
    }
    std::function<bool(Form&)> special;

private:
    void tick() {
        for (Form* f : app().openForms()) {
            if (!f->isModal() || !f->visible()) continue;
            const bool known = std::any_of(seen_.begin(), seen_.end(), [f](const Watch<Form>& w) { return w.get() == f; });
            if (!known) {
                seen_.emplace_back(f);
                checker_.check(*f);
                if (special && special(*f)) continue;
            } else if (special && dynamic_cast<TUserPasswordDlg*>(f)) {
                continue;
            }
            if (f->modalResult() == mr::None) f->setModalResult(mr::Cancel);
        }
    }
    FitChecker& checker_;
    QTimer timer_;
    // Watched: a form freed and another made at its address is new.
    std::vector<Watch<Form>> seen_;
};

void key(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

class TextsFitOnScreen : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        qx::modules::InstallModuleWindows(true);
    }
    void TearDown() override {
        app().reset();
        UninstallMessageBoxForms();
        SetLoginDialog(nullptr);
        presenter.reset();
        SetErrorLogNames("", "");
        SetErrorLogWriter({});
        unsetenv("XDG_CONFIG_HOME");
    }
    qx::test::TempDir dir{"quaxel-texts-fit"};
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(TextsFitOnScreen, MessageBoxesFitTheirTextsAndShowTheirPictures) {
    FitChecker checker(*presenter);
    std::vector<std::string> blankPictures;
    ModalAnswerer answerer(checker);
    answerer.special = [&](Form& f) {
        // The picture of the box's kind is drawn (not an empty square).
        for (const char* name : {"Image1", "Image2"})
            if (Control* c = f.findControl(name); c && c->visible())
                if (QWidget* w = presenter->widgetOf(*c)) {
                    const QImage shot = w->grab().toImage();
                    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2 - 2);
                    const QColor corner = shot.pixelColor(1, 1);
                    if (middle == corner) blankPictures.push_back(f.className() + " " + name);
                }
        return false;
    };
    const std::string longLine =
        "Отказ в регистрации: учетная запись заблокирована администратором, обратитесь к нему за новым паролем";
    ShowInfo("Отказ в регистрации");
    ShowInfo("Ошибка при вводе пароля - Пустой пароль");
    ShowInfo(longLine);
    ShowError("Потеряна связь с сервером БД");
    ShowWarning("Документ уже проведен\rПовторное проведение невозможно");
    ShowInfo(longLine + longLine + longLine);
    ShowQuest("Удалить выбранную запись?");
    ShowQuestOneAllCancel("Удалить отмеченные записи справочника товаров?");
    ShowQuest("Сохранить изменения в документе перед закрытием окна?\rИзменения будут потеряны");
    AnyDialog("Внимание!", "Выберите действие для всех отмеченных строк документа", "Провести;!Отложить;Отмена");
    EXPECT_GE(checker.windows(), 10);
    EXPECT_TRUE(checker.misfits().empty()) << joined(checker.misfits());
    EXPECT_TRUE(blankPictures.empty()) << joined(blankPictures);
}

// The first start makes the demo, as the check run does; Anna, who has
// every section of the menu and no password yet, is added, and the main
// window shows the menu bar of all sections.
void makeDemoWithAnna(const fs::path& home) {
    SetLoginDialog(nullptr);
    app().setMode(InteractionMode::Unattended);
    HomeDir = home.string();
    Watch<TfrmMain> first(app().createForm<TfrmMain>("frmMain"));
    first->RunMode = TRunMode::Check;
    app().setMainForm(first.get());
    first->show();
    QApplication::processEvents();
    ASSERT_EQ(first->StartResult, TStartResult::Started) << first->FailureText;
    std::string rights = "3=,";
    for (auto [module, section] : qx::modules::ModuleSections()) rights += std::to_string(section->Code) + ",";
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Users (Id, UserCode, UserName, Status, PassMustChange, UserRight) VALUES (5, "
                            "'ANNA', 'Анна Петрова', 0, 1, :R)",
                            {{"R", qx::db::Value(rights + "\r\n")}}));
    // The menu bar that lists every section (not the pages of a user's own menu).
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE CommonSetting SET VarValue = 'Нет' WHERE Section = "
                                                "'ИНТЕРФЕЙС' AND VarName = 'USEANYMENUSET'"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Setting SET DateActual = '01.01.2024', DateFiltrDoc = "
                                                "'01.01.2024', MinDate = '01.01.2023'"));
    first->close();
    if (TfrmMain* f = first.get()) f->free();
}

// The menu items whose work is the session itself (logging in again,
// another enterprise, leaving the program): they open no window of their own.
bool leavesTheSession(const MenuItem& item) {
    static const std::set<std::string> names = {"itemRegistr", "itemSelectBase", "itemExit"};
    return names.count(item.name()) > 0;
}

void leaves(const MenuItem& item, std::vector<MenuItem*>& out) {
    for (MenuItem* i : item.items()) {
        if (!i->visible() || !i->enabled() || i->isSeparator() || leavesTheSession(*i)) continue;
        if (i->count() > 0) leaves(*i, out);
        else out.push_back(i);
    }
}

TEST_F(TextsFitOnScreen, TheStartAndEveryWindowOfTheMainMenuFitTheirTexts) {
    const fs::path home = dir / "home";
    makeDemoWithAnna(home);
    ASSERT_FALSE(HasFatalFailure());
    app().reset();
    qx::modules::InstallModuleWindows(true);

    FitChecker checker(*presenter);
    ModalAnswerer answerer(checker);
    // The login dialog: Anna's code, then (the confirmation row shown) her
    // first password twice, key by key.
    bool confirmShown = false;
    answerer.special = [&](Form& f) {
        auto* d = dynamic_cast<TUserPasswordDlg*>(&f);
        if (!d) return false;
        Watch<TUserPasswordDlg> dlg(d);
        QTimer::singleShot(0, [&, dlg] {
            auto typeInto = [&](Control* c, const QString& text) {
                QWidget* w = presenter->widgetOf(*c);
                for (QChar ch : text) key(w, 0, QString(ch));
                key(w, Qt::Key_Return);
            };
            if (!dlg) return;
            typeInto(dlg->Code, "ANNA");
            if (!dlg) return;
            confirmShown = dlg->PasswordConfirm->visible();
            checker.check(*dlg.get());
            typeInto(dlg->Password, "пароль");
            if (dlg) typeInto(dlg->PasswordConfirm, "пароль");
        });
        return true;
    };
    HomeDir = home.string();
    Watch<TfrmMain> form(app().createForm<TfrmMain>("frmMain"));
    app().setMainForm(form.get());
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(form->StartResult, TStartResult::Started) << form->FailureText;
    ASSERT_TRUE(form->User.IsLogged);
    EXPECT_TRUE(confirmShown);
    // A first start places the window off the screen's corner (the menu bar
    // is checked below with the other texts).
    EXPECT_GT(form->top(), 0);
    EXPECT_GE(form->width(), std::min(1024, app().screen().width));
    checker.check(*form.get());

    std::vector<MenuItem*> items;
    for (MenuItem* top : form->mainMenu->items().items()) {
        if (!top->visible() || !top->enabled() || leavesTheSession(*top)) continue;
        if (top->count() > 0) leaves(*top, items);
        else items.push_back(top);
    }
    // Each window the action opened (the modal ones are checked as they come).
    auto checkOpened = [&] {
        QApplication::processEvents();
        for (Form* f : app().openForms())
            if (f != form.get() && !f->isModal() && f->visible()) {
                checker.check(*f);
                Watch<Form> wf(f);
                f->close();
                QApplication::processEvents();
                if (Form* still = wf.get(); still && still->visible()) still->free();
            }
    };
    std::vector<std::string> failures;
    for (MenuItem* item : items) {
        const std::string caption = item->caption();
        try {
            item->click();
        } catch (const std::exception& e) {
            failures.push_back(caption + ": " + e.what());
        }
        checkOpened();
        if (!form) break;
    }
    ASSERT_TRUE(form);
    // F1 in the main window: the help window.
    key(presenter->widgetOf(*form.get()), Qt::Key_F1);
    checkOpened();
    SCOPED_TRACE(joined(checker.checked()));
    EXPECT_GE(checker.windows(), 10);
    EXPECT_TRUE(failures.empty()) << joined(failures);
    EXPECT_TRUE(checker.misfits().empty()) << joined(checker.misfits());
    form->close();
    if (TfrmMain* f = form.get()) f->free();
}

} // namespace
