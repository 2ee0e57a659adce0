#pragma once

// What the text-fits tests share: the checker that finds the texts of a
// window that do not fit their controls, the answerer that checks and
// closes each modal window as it comes, and the start of the program on a
// fresh home (the demo enterprise, then Anna's first login on screen).

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtPresenter.h"
#include "shell/MainForm.h"
#include "shell/UserPasswordDlg.h"
#include "support/TempDir.h"
#include "ui/base/MessageBoxForms.h"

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

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace qx::test::fits {

using namespace qx::ui;

// The open and save dialogs are the desktop's own windows, not ours: while
// the menu is walked, an item that asks for a file gets a cancelled dialog.
struct FileDialogsCancelled {
    FileDialogRunner previous = setFileDialogRunner([](FileDialogRequest&) { return false; });
    FileDialogsCancelled() = default;
    FileDialogsCancelled(const FileDialogsCancelled&) = delete;
    FileDialogsCancelled& operator=(const FileDialogsCancelled&) = delete;
    ~FileDialogsCancelled() { setFileDialogRunner(previous); }
};

// The text as drawn: "&&" shows one ampersand, a single one marks the key.
inline QString shownText(QString text) {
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
        checkTitle(form, window);
        checkScreenWidth(form, window);
        gridsSeen_.clear();
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->window() == window) checkWidget(form, window, w);
        checkOverlaps(form, form);
    }

    const std::vector<std::string>& misfits() const { return misfits_; }
    // The texts a person cannot read as words: a field's own name as a
    // column's title, a window titled with nothing, a dash or the program's
    // name instead of what it shows.
    const std::vector<std::string>& unreadable() const { return unreadable_; }
    static constexpr int kSmallestScreenWidth = 800;
    // The classes of the windows wider than the smallest screen, with the
    // width each needs.
    const std::map<std::string, int>& wideWindows() const { return wide_; }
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
            // The viewport of a scrolled area: the rest is scrolled to.
            if (qobject_cast<QAbstractScrollArea*>(p->parentWidget())) return true;
            if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) return false;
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

    // The title bar: the window manager draws the title in a bold face
    // beside the window's icon and its buttons (about 28 pixels each). A
    // window manager may draw the minimize and maximize buttons on a window
    // that asks for none (Openbox keeps them on dialogs): all three count.
    void checkTitle(Form& form, QWidget* window) {
        const QString title = window->windowTitle();
        const QString bare = title.trimmed();
        // (A window without a title bar, as the splash, shows none.)
        if (form.borderStyle() != BorderStyle::None &&
            (bare.isEmpty() || bare == QLatin1String("-") ||
             bare.compare(QLatin1String("Quaxel"), Qt::CaseInsensitive) == 0))
            unreadable_.push_back(form.className() + " " + form.name() + " title \"" + title.toStdString() + "\"");
        if (title.trimmed().isEmpty()) return;
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int buttons = 3;
        const int need = QFontMetrics(bold).horizontalAdvance(title) + 24 + 28 * buttons + 16;
        if (need > window->width())
            note(form, window, title, "title needs " + std::to_string(need) + " pixels, the window has " +
                                          std::to_string(window->width()));
    }

    // The smallest screen the program is used on is 800 pixels wide: a
    // window wider than that (with its frame, 4 pixels each side) cannot
    // be seen whole on it. Noted apart from the texts: the walks name the
    // windows still known to be wider.
    void checkScreenWidth(Form& form, QWidget* window) {
        if (window->width() + 8 > kSmallestScreenWidth)
            wide_[form.className()] = window->width() + 8;
    }

    // The titles of a grid's columns: the title is drawn inside the column
    // (3 pixels each side, and the sort mark beside it); a wrapped title
    // needs room for its widest word.
    void checkGridTitles(Form& form, DataGrid& grid) {
        if (!grid.showTitles() || !gridsSeen_.insert(&grid).second) return;
        for (GridColumn* c : grid.visibleColumns()) {
            if (c->width() <= 0) continue;
            const std::string title = c->title();
            if (title.empty()) continue;
            if (looksLikeAFieldName(title))
                unreadable_.push_back(form.className() + " " + grid.name() + " column \"" + title + "\"");
            int need = 0;
            if (grid.titleWordWrap()) {
                for (const QString& word : QString::fromStdString(title).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    need = std::max(need, measureGridTextWidth(c->titleFont(), word.toStdString()));
            } else {
                need = measureGridTextWidth(c->titleFont(), title);
            }
            need += 6 + (c->sortOrder() != SortOrder::None ? 16 : 0);
            if (need > c->width())
                misfits_.push_back(form.className() + " " + grid.name() + " column \"" + title + "\": needs " +
                                   std::to_string(need) + " pixels, has " + std::to_string(c->width()));
        }
    }

    // NAMESPR1, CENAPRICE1, LABELCENA_NAME: Latin capitals, digits and
    // underscores only, as the database names its fields.
    static bool looksLikeAFieldName(const std::string& text) {
        if (text.size() < 2) return false;
        bool letter = false;
        for (char c : text) {
            if (c >= 'A' && c <= 'Z') letter = true;
            else if (!(c >= '0' && c <= '9') && c != '_') return false;
        }
        return letter;
    }

    void checkWidget(Form& form, QWidget*, QWidget* w) {
        if (auto* grid = dynamic_cast<DataGrid*>(presenter_.controlOf(w))) checkGridTitles(form, *grid);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || l->wordWrap() || !l->pixmap().isNull()) return;
            // With a control to focus, the key's mark is drawn as an underline.
            checkText(form, w, l->buddy() ? shownText(l->text()) : l->text(), l->contentsRect().width(), 0,
                      l->alignment());
            // A label laid over by the next one (the panels of a status bar
            // squeezed into a bar too narrow for them) shows its text cut.
            if (l->parentWidget())
                for (QLabel* other : l->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                    if (other != l && other->isVisible() && !other->text().isEmpty() &&
                        other->x() > l->x() && other->x() < l->geometry().right() - 1 &&
                        other->geometry().intersects(l->geometry()))
                        note(form, w, l->text(), "covered by \"" + other->text().toStdString() + "\"");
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

    // Two controls side by side in one parent that lie over each other (an
    // edit running under the next one's label) at the window's size. A
    // control wholly inside a sibling is a frame drawn around a group of
    // controls (a bevel, a box behind them), not an overlap.
    void checkOverlaps(Form& form, Control& parent) {
        std::vector<Control*> shown;
        for (Control* c : parent.children())
            if (c->visible() && c->width() > 0 && c->height() > 0) shown.push_back(c);
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Rect a = shown[i]->bounds(), b = shown[j]->bounds();
                const int w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
                const int h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
                if (w <= 2 || h <= 2) continue;
                auto inside = [](const Rect& x, const Rect& y) {
                    return x.left >= y.left && x.top >= y.top && x.left + x.width <= y.left + y.width &&
                           x.top + x.height <= y.top + y.height;
                };
                if (inside(a, b) || inside(b, a)) continue;
                misfits_.push_back(form.className() + " " + shown[i]->name() + " and " + shown[j]->name() +
                                   ": overlap by " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
            }
            checkOverlaps(form, *shown[i]);
        }
    }

    qt::QtPresenter& presenter_;
    std::vector<std::string> misfits_, checked_, unreadable_;
    std::set<const DataGrid*> gridsSeen_;
    std::map<std::string, int> wide_;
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
    // What is done inside a modal window of a class (by className, or by
    // the form's name for a window made in code) before
    // it is closed: the window it opens in turn is answered the same way.
    // The window is closed with Cancel afterwards unless the step gave it a
    // result of its own.
    std::map<std::string, std::function<void(Form&)>> inside;

private:
    static bool among(const std::vector<Watch<Form>>& list, const Form* f) {
        return std::any_of(list.begin(), list.end(), [f](const Watch<Form>& w) { return w.get() == f; });
    }
    void tick() {
        // A window shown again (a shared form) is new again.
        std::erase_if(seen_, [](const Watch<Form>& w) { return !w || !w->visible(); });
        for (Form* f : app().openForms()) {
            if (!f->isModal() || !f->visible()) continue;
            if (!among(seen_, f)) {
                seen_.emplace_back(f);
                checker_.check(*f);
                if (special && special(*f)) continue;
                auto step = inside.find(f->className());
                if (step == inside.end()) step = inside.find(f->name());
                if (step != inside.end()) {
                    busy_.emplace_back(f);
                    QTimer::singleShot(0, [this, w = Watch<Form>(f), run = step->second] {
                        if (w) run(*w.get());
                        if (Form* still = w.get(); still && still->modalResult() == mr::None)
                            still->setModalResult(mr::Cancel);
                        std::erase_if(busy_, [&](const Watch<Form>& b) { return !b || b.get() == w.get(); });
                    });
                    continue;
                }
            } else if ((special && dynamic_cast<TUserPasswordDlg*>(f)) || among(busy_, f)) {
                continue;
            }
            if (f->modalResult() == mr::None) f->setModalResult(mr::Cancel);
        }
    }
    FitChecker& checker_;
    QTimer timer_;
    // Watched: a form freed and another made at its address is new.
    std::vector<Watch<Form>> seen_, busy_;
};

inline void key(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

// The first start makes the demo, as the check run does; Anna, who has
// every section of the menu and no password yet, is added, and the main
// window shows the menu bar of all sections. Data, when given, goes into
// the enterprise's own tables before the program is closed.
inline void makeDemoWithAnna(const std::filesystem::path& home, const std::vector<std::string>& data = {}) {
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
    for (const std::string& sql : data) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    first->close();
    if (TfrmMain* f = first.get()) f->free();
}

// The menu items whose work is the session itself (logging in again,
// another enterprise, leaving the program): they open no window of their own.
inline bool leavesTheSession(const MenuItem& item) {
    static const std::set<std::string> names = {"itemRegistr", "itemSelectBase", "itemExit"};
    return names.count(item.name()) > 0;
}

inline void leaves(const MenuItem& item, std::vector<MenuItem*>& out) {
    for (MenuItem* i : item.items()) {
        if (!i->visible() || !i->enabled() || i->isSeparator() || leavesTheSession(*i)) continue;
        if (i->count() > 0) leaves(*i, out);
        else out.push_back(i);
    }
}


// The items of the main window's menu bar a person can click (shown,
// enabled, not leaving the session): the items of its submenus, or the top
// item itself when it has none.
inline std::vector<MenuItem*> menuBarLeaves(TfrmMain& main) {
    std::vector<MenuItem*> items;
    for (MenuItem* top : main.mainMenu->items().items()) {
        if (!top->visible() || !top->enabled() || leavesTheSession(*top)) continue;
        if (top->count() > 0) leaves(*top, items);
        else items.push_back(top);
    }
    return items;
}

// A first login on screen (Anna's unless told another user): the code, then
// (the confirmation row shown) the first password twice, key by key. The
// answerer's special hook is taken for the login dialog; ConfirmShown tells
// whether the confirmation row was there.
inline void answerAnnasLogin(qt::QtPresenter& presenter, FitChecker& checker, ModalAnswerer& answerer,
                             bool& confirmShown, const QString& code = "ANNA", const QString& password = "пароль") {
    answerer.special = [&presenter, &checker, &confirmShown, code, password](Form& f) {
        auto* d = dynamic_cast<TUserPasswordDlg*>(&f);
        if (!d) return false;
        Watch<TUserPasswordDlg> dlg(d);
        QTimer::singleShot(0, [&presenter, &checker, &confirmShown, code, password, dlg] {
            auto typeInto = [&](Control* c, const QString& text) {
                QWidget* w = presenter.widgetOf(*c);
                for (QChar ch : text) key(w, 0, QString(ch));
                key(w, Qt::Key_Return);
            };
            if (!dlg) return;
            typeInto(dlg->Code, code);
            if (!dlg) return;
            confirmShown = dlg->PasswordConfirm->visible();
            checker.check(*dlg.get());
            typeInto(dlg->Password, password);
            if (dlg && dlg->PasswordConfirm->visible()) typeInto(dlg->PasswordConfirm, password);
        });
        return true;
    };
}

// Checks each window opened beside the main window and closes it (the modal
// ones are checked by the answerer as they come).
inline void checkAndCloseOpened(FitChecker& checker, Form* mainForm) {
    QApplication::processEvents();
    for (Form* f : app().openForms())
        if (f != mainForm && !f->isModal() && f->visible()) {
            checker.check(*f);
            Watch<Form> wf(f);
            f->close();
            QApplication::processEvents();
            if (Form* still = wf.get(); still && still->visible()) still->free();
        }
}

// Each test on a fresh presenter with the program's windows installed, its
// files in a folder of its own; everything undone afterwards.
class FitTest : public testing::Test {
protected:
    explicit FitTest(const std::string& folder) : dir(folder) {}
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        qx::modules::InstallModuleWindowHooks(true);
    }
    void TearDown() override {
        app().reset();
        afterFormsFreed();
        UninstallMessageBoxForms();
        SetLoginDialog(nullptr);
        presenter.reset();
        SetErrorLogNames("", "");
        SetErrorLogWriter({});
        unsetenv("XDG_CONFIG_HOME");
    }
    // Drops what a test keeps until the forms left over are freed.
    virtual void afterFormsFreed() {}

    qx::test::TempDir dir;
    std::unique_ptr<qt::QtPresenter> presenter;
};

} // namespace qx::test::fits
