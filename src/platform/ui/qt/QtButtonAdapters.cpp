/*
 * Shows the model's buttons as Qt buttons and passes clicks back to the model. State flows two
 * ways: create() connects the signals once, and sync() copies caption, state and icon from the
 * model on later changes. The signal handlers hold the control through a Watch and test it for
 * null each time, since they live as long as the widget. The adapters keep nothing themselves; the
 * drop-down menu belongs to its widget.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ButtonControls.h"

#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

// The buttons: push buttons, check boxes and the tool buttons of a tool bar.

namespace qx::ui::qt {

namespace {

// A tool button; a separator draws a line in its middle.
class ToolButtonWidget : public QToolButton {
public:
    ToolButtonWidget(QWidget* parent, ToolButton* b) : QToolButton(parent), button_(b) {}
    // The menu of the arrow, shown only for a drop-down button with a menu.
    QMenu* arrowMenu = nullptr;

protected:
    // Without a control, or for any other style, Qt paints the button. A separator gets a dark and
    // a light line side by side: at 8 by 24 they stand at x 4 and 5 and run from y 2 to 21, two
    // pixels short of either end.
    void paintEvent(QPaintEvent* e) override {
        ToolButton* b = button_.get();
        if (!b || b->style() != ToolButton::Style::Separator) {
            QToolButton::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        int x = width() / 2;
        p.drawLine(x, 2, x, height() - 3);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 2, x + 1, height() - 3);
    }

private:
    Watch<ToolButton> button_;
};

class ButtonAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter&) const override {
        auto* q = new QPushButton(parent);
        markNative(q);
        Watch<Button> wb(static_cast<Button*>(&c));
        // Both signals are connected, and each asks actsOnPress() when it arrives, so one press
        // and release acts through one of them and a later change in the model needs no
        // reconnecting.
        QObject::connect(q, &QPushButton::clicked, [wb] {
            guarded([&] { if (Button* x = wb.get(); x && !x->actsOnPress()) x->click(); });
        });
        QObject::connect(q, &QPushButton::pressed, [wb] {
            guarded([&] { if (Button* x = wb.get(); x && x->actsOnPress()) x->mouseDown(); });
        });
        // Inside a dialog Qt would make the button auto-default, and Enter could go to whichever
        // has the focus. The default button is the one the model names, set in sync().
        q->setAutoDefault(false);
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(qs(c.caption()));
        b->setDefault(static_cast<Button*>(&c)->isDefault());
        QIcon icon = glyphIcon(static_cast<Button*>(&c)->glyph());
        b->setIcon(icon);
        return true;
    }
};

class CheckBoxAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new QCheckBox(parent);
        markNative(q);
        Watch<CheckBox> wc(static_cast<CheckBox*>(&c));
        // Qt sends clicked for the person's action but not for setCheckState(), so sync() does not
        // come back here. By now Qt has moved its own check mark; the sync after toggle() shows
        // the state the model really took.
        QObject::connect(q, &QCheckBox::clicked, [p, wc](bool) {
            if (CheckBox* x = wc.get(); x && !p->syncing()) {
                guarded([&] { x->toggle(); });
                p->sync(*x, Change::State);
            }
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* ch = static_cast<QCheckBox*>(w);
        auto* x = static_cast<CheckBox*>(&c);
        ch->setText(qs(c.caption()));
        ch->setTristate(x->allowGrayed());
        // A state other than Checked or Grayed shows as unchecked.
        ch->setCheckState(x->state() == CheckState::Checked  ? Qt::Checked
                          : x->state() == CheckState::Grayed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
        return true;
    }
};

class ToolButtonAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter&) const override {
        auto* tb = static_cast<ToolButton*>(&c);
        auto* q = new ToolButtonWidget(parent, tb);
        markNative(q);
        Watch<ToolButton> wt(tb);
        QObject::connect(q, &QToolButton::clicked, [wt] {
            guarded([&] { if (ToolButton* x = wt.get(); x && !x->actsWhileHeld()) x->click(); });
        });
        // The arrow of a drop-down button: the model's menu, made afresh each time.
        auto* menu = new QMenu(q);
        // Runs before each showing. The old items go first, so a button that has lost its menu
        // shows none of them. OnPopup may change the items, so they are read after it; it may also
        // do away with the menu, so the menu is watched across the call.
        QObject::connect(menu, &QMenu::aboutToShow, [wt, menu] {
            menu->clear();
            guarded([&] {
                ToolButton* x = wt.get();
                PopupMenu* pm = x ? x->dropdownMenu() : nullptr;
                if (!pm) return;
                Watch<PopupMenu> wpm(pm);
                if (pm->OnPopup) pm->OnPopup(pm);
                if (PopupMenu* m = wpm.get()) fillMenu(menu, m->items());
            });
        });
        q->arrowMenu = menu;
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* tbtn = static_cast<QToolButton*>(w);
        auto* x = static_cast<ToolButton*>(&c);
        tbtn->setText(qs(c.caption()));
        // Must come before setChecked(), which Qt ignores on a button that is not checkable. For
        // the same reason down() shows only in the Check style.
        tbtn->setCheckable(x->style() == ToolButton::Style::Check);
        tbtn->setChecked(x->down());
        tbtn->setToolTip(qs(c.hint()));
        tbtn->setAutoRaise(true);
        // The arrow needs both the style and a menu in the model. When either goes, the Qt menu is
        // taken off the button but kept in arrowMenu, ready for a later sync.
        bool arrow = x->style() == ToolButton::Style::DropDown && x->dropdownMenu();
        if (auto* tw = dynamic_cast<ToolButtonWidget*>(tbtn)) tbtn->setMenu(arrow ? tw->arrowMenu : nullptr);
        tbtn->setPopupMode(arrow ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
        if (x->style() == ToolButton::Style::Separator) tbtn->setEnabled(false);
        if (auto* bar = dynamic_cast<ToolBar*>(c.parent())) {
            tbtn->setIcon(iconOf(bar->images(), x->imageIndex()));
            tbtn->setToolButtonStyle(bar->showCaptions() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            // With no picture the text is shown even when the bar hides captions; otherwise the
            // button would be blank. This comes after the icon is set, as it overrides the style
            // chosen above.
            if (tbtn->icon().isNull()) tbtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        return true;
    }
};

} // namespace

// The type given here is what the static casts in the adapters rest on: find() picks an entry only
// if the control is of that type, not by its class name alone.
QX_QT_ADAPTERS(QtButtonAdapters) {
    registry.add<Button>("TButton", std::make_unique<ButtonAdapter>());
    registry.add<CheckBox>("TCheckBox", std::make_unique<CheckBoxAdapter>());
    registry.add<ToolButton>("TToolButton", std::make_unique<ToolButtonAdapter>());
}

} // namespace qx::ui::qt
