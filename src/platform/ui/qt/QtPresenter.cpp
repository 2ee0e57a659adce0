#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/Components.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPicture.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ImageComboBox.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QStandardItemModel>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qx::ui::qt {

namespace {

KeyCode toKeyCode(int qtKey, Qt::KeyboardModifiers m) {
    if (m & Qt::KeypadModifier) {
        // The keypad's own codes, which picture zoom and number entry tell apart.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return KeyCode(vk::Numpad0 + (qtKey - Qt::Key_0));
        switch (qtKey) {
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Slash: return vk::Divide;
        case Qt::Key_Period: case Qt::Key_Comma: return vk::Decimal;
        default: break;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return KeyCode('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return KeyCode('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return KeyCode(vk::F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    default: return 0;
    }
}

ShiftState toShift(Qt::KeyboardModifiers m, int qtKey) {
    ShiftState s = shift::None;
    if (m & Qt::ShiftModifier || qtKey == Qt::Key_Backtab) s |= shift::Shift;
    if (m & Qt::ControlModifier) s |= shift::Ctrl;
    if (m & Qt::AltModifier) s |= shift::Alt;
    return s;
}

// The window of a form: the close box asks the model.
// The window of a form: a menu bar (when the form has a main menu) over
// the client area where the controls sit; the close box asks the model.
class FormWidget : public QWidget {
public:
    explicit FormWidget(Form* form) : form_(form) {
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        client = new QWidget(this);
        lay->addWidget(client, 1);
    }
    void setMenu(MainMenu* menu) {
        if (!menu) {
            if (bar) bar->hide();
            return;
        }
        if (!bar) {
            bar = new QMenuBar(this);
            static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
        }
        bar->clear();
        for (MenuItem* top : menu->items().items()) {
            if (!top->visible()) continue;
            if (top->count() == 0) {
                QAction* a = bar->addAction(qs(top->caption()));
                Watch<MenuItem> w(top);
                QObject::connect(a, &QAction::triggered, [w] {
                    guarded([&] { if (MenuItem* m = w.get()) m->click(); });
                });
            } else {
                QMenu* m = bar->addMenu(qs(top->caption()));
                m->setEnabled(top->enabled());
                fillMenuOf(m, *top);
            }
        }
        bar->show();
    }
    int barHeight() const { return bar && bar->isVisible() ? bar->sizeHint().height() : 0; }

    Watch<Form> form_;
    QWidget* client = nullptr;
    QMenuBar* bar = nullptr;
    static void (*fillMenuOf)(QMenu*, MenuItem&);

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        guarded([&] { if (Form* f = form_.get()) f->close(); });
    }
};

void (*FormWidget::fillMenuOf)(QMenu*, MenuItem&) = nullptr;

// A combo box whose list opening and closing reach the model.
class ComboWidget : public QComboBox {
public:
    ComboWidget(QWidget* parent, ComboBox* c, const int* syncing) : QComboBox(parent), combo_(c), syncing_(syncing) {}
    void showPopup() override {
        if (ComboBox* c = combo_.get(); c && !*syncing_ && !c->droppedDown()) guarded([&] { c->dropDown(); });
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (ComboBox* c = combo_.get(); c && !*syncing_ && c->droppedDown()) guarded([&] { c->closeUp(true); });
    }

private:
    Watch<ComboBox> combo_;
    const int* syncing_;
};

QIcon iconOf(ImageList* list, int index) {
    if (!list || index < 0 || index >= list->count()) return {};
    QPixmap pm;
    const std::string& d = list->dataAt(index);
    pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
    return QIcon(pm);
}

// The bar between aligned controls: dragging it moves the model's splitter.
class SplitterWidget : public QFrame {
public:
    SplitterWidget(QWidget* parent, Splitter* s) : QFrame(parent), splitter_(s) {
        setCursor(s->align() == Align::Top || s->align() == Align::Bottom ? Qt::SplitVCursor : Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { last_ = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        Splitter* s = splitter_.get();
        if (!s || !(e->buttons() & Qt::LeftButton)) return;
        QPoint p = e->globalPosition().toPoint();
        bool vertical = s->align() == Align::Top || s->align() == Align::Bottom;
        int delta = vertical ? p.y() - last_.y() : p.x() - last_.x();
        last_ = p;
        if (delta) guarded([&] { s->moveBy(delta); });
    }

private:
    Watch<Splitter> splitter_;
    QPoint last_;
};

void fillMenu(QMenu* qm, MenuItem& item) {
    for (MenuItem* i : item.items()) {
        if (!i->visible()) continue;
        if (i->isSeparator()) {
            qm->addSeparator();
            continue;
        }
        if (i->count() > 0) {
            fillMenu(qm->addMenu(qs(i->caption())), *i);
            continue;
        }
        QAction* a = qm->addAction(qs(i->caption()));
        a->setEnabled(i->enabled());
        a->setCheckable(i->checked() || i->autoCheck());
        a->setChecked(i->checked());
        if (i->shortCut()) a->setShortcut(QKeySequence(qs(shortCutToText(i->shortCut()))));
        Watch<MenuItem> w(i);
        QObject::connect(a, &QAction::triggered, [w] {
            guarded([&] { if (MenuItem* m = w.get()) m->click(); });
        });
    }
}

} // namespace

QtPresenter::QtPresenter() {
    FormWidget::fillMenuOf = &fillMenu;
    pump_ = new QTimer(this);
    pump_->setInterval(10);
    QObject::connect(pump_, &QTimer::timeout, [] { guarded([] { app().dispatchPosted(); }); });
    pump_->start();
    qApp->installEventFilter(this);
    app().setPresenter(this);
    setFileDialogRunner(&showQtFileDialog);
    installQtClipboard();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        ScreenInfo info;
        info.width = s->geometry().width();
        info.height = s->geometry().height();
        info.pixelsPerInch = int(s->logicalDotsPerInch() + 0.5);
        app().setScreen(info);
    }
}

QtPresenter::~QtPresenter() {
    qApp->removeEventFilter(this);
    if (app().presenter() == this) app().setPresenter(nullptr);
    setFileDialogRunner({});
    uninstallQtClipboard();
    for (auto& [c, w] : widgets_)
        if (!w->parentWidget()) delete w;
    widgets_.clear();
    controls_.clear();
}

QWidget* QtPresenter::widgetOf(const Control& c) const {
    auto it = widgets_.find(&c);
    return it == widgets_.end() ? nullptr : it->second;
}

Control* QtPresenter::controlOf(const QWidget* w) const {
    for (; w; w = w->parentWidget()) {
        auto it = controls_.find(w);
        if (it != controls_.end()) return it->second;
    }
    return nullptr;
}

QWidget* QtPresenter::containerFor(Control& c) {
    QWidget* w = widgetOf(c);
    if (auto* fw = dynamic_cast<FormWidget*>(w)) return fw->client;
    return w;
}

QWidget* QtPresenter::build(Control& c, QWidget* parentWidget) {
    if (QWidget* existing = widgetOf(c)) return existing;
    QWidget* w = nullptr;
    Control* cp = &c;
    if (auto* f = dynamic_cast<Form*>(cp)) {
        w = new FormWidget(f);
    } else if (auto* b = dynamic_cast<Button*>(cp)) {
        auto* q = new QPushButton(parentWidget);
        Watch<Button> wb(b);
        QObject::connect(q, &QPushButton::clicked, [wb] {
            guarded([&] { if (Button* x = wb.get(); x && !x->actsOnPress()) x->click(); });
        });
        QObject::connect(q, &QPushButton::pressed, [wb] {
            guarded([&] { if (Button* x = wb.get(); x && x->actsOnPress()) x->mouseDown(); });
        });
        q->setAutoDefault(false);
        w = q;
    } else if (auto* m = dynamic_cast<Memo*>(cp)) {
        auto* q = new QPlainTextEdit(parentWidget);
        Watch<Memo> wm(m);
        QObject::connect(q, &QPlainTextEdit::cursorPositionChanged, [this, wm, q] {
            QTextCursor cur = q->textCursor();
            if (Memo* x = wm.get(); x && !syncing_) x->setCaret(cur.positionInBlock(), cur.blockNumber());
        });
        QObject::connect(q, &QPlainTextEdit::textChanged, [this, wm, q] {
            Memo* x = wm.get();
            if (!x || syncing_) return;
            bool ok = false;
            guarded([&] { ok = x->acceptUserText(us(q->toPlainText())); });
            if (!ok) {
                ++syncing_;
                q->setPlainText(qs(x->text()));
                --syncing_;
            }
        });
        w = q;
    } else if (auto* e = dynamic_cast<Edit*>(cp)) {
        auto* q = new QLineEdit(parentWidget);
        Watch<Edit> we(e);
        QObject::connect(q, &QLineEdit::textEdited, [this, we, q](const QString& text) {
            Edit* x = we.get();
            if (!x || syncing_) return;
            bool ok = false;
            guarded([&] { ok = x->acceptUserText(us(text)); });
            if (!ok || qs(x->text()) != text) {
                ++syncing_;
                q->setText(qs(x->text()));
                --syncing_;
            }
        });
        if (auto* be = dynamic_cast<ButtonEdit*>(e)) {
            int i = 0;
            for (const auto& cap : be->buttons()) {
                QAction* a = q->addAction(QIcon(), QLineEdit::TrailingPosition);
                a->setText(qs(cap));
                a->setToolTip(qs(cap));
                Watch<ButtonEdit> wbe(be);
                QObject::connect(a, &QAction::triggered, [wbe, i] {
                    guarded([&] { if (ButtonEdit* x = wbe.get()) x->clickButton(i); });
                });
                ++i;
            }
        }
        w = q;
    } else if (dynamic_cast<Label*>(cp)) {
        w = new QLabel(parentWidget);
    } else if (auto* cb = dynamic_cast<CheckBox*>(cp)) {
        auto* q = new QCheckBox(parentWidget);
        Watch<CheckBox> wc(cb);
        QObject::connect(q, &QCheckBox::clicked, [this, wc](bool) {
            if (CheckBox* x = wc.get(); x && !syncing_) {
                guarded([&] { x->toggle(); });
                sync(*x, Change::State);
            }
        });
        w = q;
    } else if (auto* rg = dynamic_cast<RadioGroup*>(cp)) {
        auto* q = new QGroupBox(parentWidget);
        new QVBoxLayout(q);
        (void)rg;
        w = q;
    } else if (auto* co = dynamic_cast<ComboBox*>(cp)) {
        auto* q = new ComboWidget(parentWidget, co, &syncing_);
        Watch<ComboBox> wc(co);
        QObject::connect(q, QOverload<int>::of(&QComboBox::activated), [this, wc](int i) {
            guarded([&] { if (ComboBox* x = wc.get(); x && !syncing_) x->selectByUser(i); });
        });
        QObject::connect(q, &QComboBox::editTextChanged, [this, wc](const QString& t) {
            ComboBox* x = wc.get();
            if (!x || syncing_ || x->style() != ComboBox::Style::DropDown) return;
            if (qs(x->text()) != t) {
                int i = x->indexOf(us(t));
                if (i >= 0) x->selectByUser(i);
                else x->Control::setText(us(t));
            }
        });
        w = q;
    } else if (auto* lb = dynamic_cast<ListBox*>(cp)) {
        auto* q = new QListWidget(parentWidget);
        Watch<ListBox> wl(lb);
        QObject::connect(q, &QListWidget::currentRowChanged, [this, wl](int r) {
            guarded([&] { if (ListBox* x = wl.get(); x && !syncing_) x->setItemIndex(r); });
        });
        w = q;
    } else if (auto* pc = dynamic_cast<PageControl*>(cp)) {
        auto* q = new QTabWidget(parentWidget);
        Watch<PageControl> wp(pc);
        QObject::connect(q, &QTabWidget::currentChanged, [this, wp, q](int i) {
            PageControl* x = wp.get();
            if (!x || syncing_) return;
            if (Control* page = controlOf(q->widget(i))) x->setActivePage(dynamic_cast<TabSheet*>(page));
            sync(*x, Change::ItemIndex);
        });
        w = q;
    } else if (dynamic_cast<TabSheet*>(cp)) {
        w = new QWidget(parentWidget);
    } else if (dynamic_cast<GroupBox*>(cp)) {
        w = new QGroupBox(parentWidget);
    } else if (dynamic_cast<Panel*>(cp) || dynamic_cast<ScrollBox*>(cp) || dynamic_cast<ToolBar*>(cp)) {
        auto* q = new QFrame(parentWidget);
        q->setAutoFillBackground(true);
        w = q;
    } else if (auto* sp = dynamic_cast<Splitter*>(cp)) {
        w = new SplitterWidget(parentWidget, sp);
    } else if (dynamic_cast<StatusBar*>(cp)) {
        auto* q = new QFrame(parentWidget);
        q->setFrameShape(QFrame::StyledPanel);
        auto* lay = new QHBoxLayout(q);
        lay->setContentsMargins(2, 0, 2, 0);
        lay->setSpacing(2);
        w = q;
    } else if (dynamic_cast<ProgressBar*>(cp)) {
        w = new QProgressBar(parentWidget);
    } else if (dynamic_cast<Image*>(cp)) {
        w = new PictureWidget(parentWidget);
    } else if (auto* tb = dynamic_cast<ToolButton*>(cp)) {
        auto* q = new QToolButton(parentWidget);
        Watch<ToolButton> wt(tb);
        QObject::connect(q, &QToolButton::clicked, [wt] {
            guarded([&] { if (ToolButton* x = wt.get(); x && !x->actsWhileHeld()) x->click(); });
        });
        QObject::connect(q, &QToolButton::pressed, [wt] {
            guarded([&] { if (ToolButton* x = wt.get(); x && x->actsWhileHeld()) x->mouseDown(); });
        });
        QObject::connect(q, &QToolButton::released, [wt] {
            guarded([&] { if (ToolButton* x = wt.get(); x && x->actsWhileHeld()) x->mouseUp(); });
        });
        w = q;
    } else if (auto* tv = dynamic_cast<TreeView*>(cp)) {
        auto* q = new QTreeWidget(parentWidget);
        q->setHeaderHidden(true);
        Watch<TreeView> wt(tv);
        // Each item carries its node; the model's nodes live as long as the items show them.
        auto nodeOf = [](QTreeWidgetItem* item) {
            return item ? static_cast<TreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
        };
        QObject::connect(q, &QTreeWidget::currentItemChanged, [this, wt, nodeOf](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            if (TreeView* x = wt.get(); x && !syncing_) guarded([&] { x->setSelected(nodeOf(cur)); });
        });
        QObject::connect(q, &QTreeWidget::itemChanged, [this, wt, nodeOf](QTreeWidgetItem* item, int) {
            TreeNode* n = nodeOf(item);
            if (!wt.get() || syncing_ || !n) return;
            CheckState s = item->checkState(0) == Qt::Checked          ? CheckState::Checked
                           : item->checkState(0) == Qt::PartiallyChecked ? CheckState::Grayed
                                                                         : CheckState::Unchecked;
            guarded([&] { n->setCheckState(s); });
        });
        QObject::connect(q, &QTreeWidget::itemExpanded, [this, wt, nodeOf](QTreeWidgetItem* item) {
            if (TreeNode* n = nodeOf(item); wt.get() && !syncing_ && n) guarded([&] { n->expand(); });
        });
        QObject::connect(q, &QTreeWidget::itemCollapsed, [this, wt, nodeOf](QTreeWidgetItem* item) {
            if (TreeNode* n = nodeOf(item); wt.get() && !syncing_ && n) guarded([&] { n->collapse(); });
        });
        w = q;
    } else if (auto* g = dynamic_cast<DataGrid*>(cp)) {
        w = buildGridWidget(*g, parentWidget, &syncing_);
    } else {
        w = new QWidget(parentWidget);
    }
    widgets_[&c] = w;
    controls_[w] = &c;
    if (PopupMenu* pm = c.popupMenu()) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        Watch<Control> wc(&c);
        QObject::connect(w, &QWidget::customContextMenuRequested, [wc, w](const QPoint& p) {
            if (Control* x = wc.get(); x && x->popupMenu()) {
                QPoint g = w->mapToGlobal(p);
                x->popupMenu()->popup(g.x(), g.y());
            }
        });
        pm->showHook = [](PopupMenu& menu, int x, int y) {
            QMenu qm;
            fillMenu(&qm, menu.items());
            qm.exec(QPoint(x, y));
        };
    }
    buildChildren(c);
    syncAll(c);
    return w;
}

void QtPresenter::buildChildren(Control& c) {
    QWidget* w = containerFor(c);
    if (!w) return;
    for (Control* child : c.children()) {
        QWidget* cw = widgetOf(*child);
        if (auto* tabs = dynamic_cast<QTabWidget*>(w)) {
            if (!cw) cw = build(*child, nullptr);
            if (tabs->indexOf(cw) < 0) {
                ++syncing_;
                tabs->addTab(cw, qs(child->caption()));
                --syncing_;
            }
            continue;
        }
        if (auto* bar = dynamic_cast<QFrame*>(w); bar && dynamic_cast<StatusBar*>(&c)) continue;
        if (!cw) {
            build(*child, w);
        } else if (cw->parentWidget() != w) {
            cw->setParent(w);
            syncAll(*child);
        }
    }
}

void QtPresenter::syncGeometry(Control& c) {
    QWidget* w = widgetOf(c);
    if (!w || dynamic_cast<TabSheet*>(&c)) return;
    const Rect& r = c.bounds();
    if (auto* fw = dynamic_cast<FormWidget*>(w)) {
        fw->resize(r.width, r.height + fw->barHeight());
        return;
    }
    w->setGeometry(r.left, r.top, r.width, r.height);
}

void QtPresenter::syncAll(Control& c) {
    sync(c, Change::Structure);
}

void QtPresenter::sync(Control& c, Change what) {
    QWidget* w = widgetOf(c);
    if (!w) return;
    ++syncing_;
    Control* cp = &c;
    if (what == Change::Bounds) {
        syncGeometry(c);
        --syncing_;
        return;
    }
    if (what == Change::Children) {
        buildChildren(c);
        --syncing_;
        return;
    }
    if (auto* grid = dynamic_cast<DataGrid*>(cp); grid && !syncGridWidget(*grid, w, what)) {
        --syncing_;
        return;
    }
    if (auto* f = dynamic_cast<Form*>(cp)) {
        w->setWindowTitle(qs(c.caption()));
        Qt::WindowFlags flags = f->borderStyle() == BorderStyle::Dialog ? Qt::Dialog : Qt::Window;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (f->borderIcons() & border_icon::SystemMenu) flags |= Qt::WindowSystemMenuHint;
        if (f->borderIcons() & border_icon::CloseBox) flags |= Qt::WindowCloseButtonHint;
        if (f->borderStyle() != BorderStyle::Dialog) {
            if (f->borderIcons() & border_icon::Minimize) flags |= Qt::WindowMinimizeButtonHint;
            if (f->borderIcons() & border_icon::Maximize) flags |= Qt::WindowMaximizeButtonHint;
        }
        if (f->formStyle() == FormStyle::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
        static_cast<FormWidget*>(w)->setMenu(f->menu());
        if (w->windowFlags() != flags) {
            bool wasVisible = w->isVisible();
            w->setWindowFlags(flags);
            if (wasVisible) w->show();
        }
        if (w->isVisible()) {
            Qt::WindowStates st = f->windowState() == WindowState::Minimized   ? Qt::WindowMinimized
                                  : f->windowState() == WindowState::Maximized ? Qt::WindowMaximized
                                                                               : Qt::WindowNoState;
            if (w->windowState() != st) w->setWindowState(st);
        }
    } else if (auto* b = dynamic_cast<QPushButton*>(w)) {
        b->setText(qs(c.caption()));
        b->setDefault(static_cast<Button*>(cp)->isDefault());
        // A registered glyph; a double-width one holds the normal and the disabled picture.
        QIcon icon;
        const std::string& glyphName = static_cast<Button*>(cp)->glyph();
        if (const std::string* g = glyphName.empty() ? nullptr : findGlyph(glyphName)) {
            QPixmap pm;
            pm.loadFromData(reinterpret_cast<const uchar*>(g->data()), uint(g->size()));
            int h = pm.height();
            if (h > 0 && pm.width() == 2 * h) {
                icon.addPixmap(pm.copy(0, 0, h, h), QIcon::Normal);
                icon.addPixmap(pm.copy(h, 0, h, h), QIcon::Disabled);
            } else if (!pm.isNull()) {
                icon = QIcon(pm);
            }
        }
        b->setIcon(icon);
    } else if (auto* pe = dynamic_cast<QPlainTextEdit*>(w)) {
        if (pe->toPlainText() != qs(c.text())) pe->setPlainText(qs(c.text()));
        auto* m = static_cast<Memo*>(cp);
        pe->setReadOnly(m->readOnly());
        pe->setLineWrapMode(m->wordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    } else if (auto* le = dynamic_cast<QLineEdit*>(w)) {
        if (le->text() != qs(c.text())) le->setText(qs(c.text()));
        auto* e = static_cast<Edit*>(cp);
        le->setReadOnly(e->readOnly());
        le->setEchoMode(e->passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
        if (dynamic_cast<NumberEdit*>(cp)) le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (e->selLength() > 0) le->setSelection(e->selStart(), e->selLength());
    } else if (auto* lb = dynamic_cast<QLabel*>(w); lb && dynamic_cast<Label*>(cp)) {
        auto* l = static_cast<Label*>(cp);
        lb->setText(qs(c.caption()));
        lb->setWordWrap(l->wordWrap());
        lb->setAlignment(toQAlign(l->alignment()) | (l->wordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
    } else if (auto* lbi = dynamic_cast<QLabel*>(w); lbi && dynamic_cast<Image*>(cp)) {
        auto* im = static_cast<Image*>(cp);
        QPixmap pm;
        if (!im->pictureData().empty())
            pm.loadFromData(reinterpret_cast<const uchar*>(im->pictureData().data()), uint(im->pictureData().size()));
        else if (im->images() && im->imageIndex() >= 0 && im->imageIndex() < im->images()->count()) {
            const std::string& d = im->images()->dataAt(im->imageIndex());
            pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
        }
        lbi->setPixmap(pm);
        if (auto* pw = dynamic_cast<PictureWidget*>(lbi)) pw->setBitmap(im->bitmap());
        lbi->setScaledContents(im->stretch() && !im->proportional());
        lbi->setAlignment(im->center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    } else if (auto* ch = dynamic_cast<QCheckBox*>(w)) {
        auto* x = static_cast<CheckBox*>(cp);
        ch->setText(qs(c.caption()));
        ch->setTristate(x->allowGrayed());
        ch->setCheckState(x->state() == CheckState::Checked  ? Qt::Checked
                          : x->state() == CheckState::Grayed ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
    } else if (auto* rg = dynamic_cast<RadioGroup*>(cp)) {
        auto* box = static_cast<QGroupBox*>(w);
        box->setTitle(qs(c.caption()));
        auto* lay = box->layout();
        while (QLayoutItem* it = lay->takeAt(0)) {
            delete it->widget();
            delete it;
        }
        Watch<RadioGroup> wr(rg);
        for (int i = 0; i < int(rg->items().size()); ++i) {
            auto* r = new QRadioButton(qs(rg->items()[i]), box);
            r->setChecked(i == rg->itemIndex());
            r->setFocusPolicy(Qt::NoFocus);
            QObject::connect(r, &QRadioButton::clicked, [wr, i] {
                guarded([&] { if (RadioGroup* x = wr.get()) x->setItemIndex(i); });
            });
            lay->addWidget(r);
        }
    } else if (auto* co = dynamic_cast<QComboBox*>(w)) {
        auto* x = static_cast<ComboBox*>(cp);
        co->setEditable(x->style() == ComboBox::Style::DropDown);
        QStringList items;
        for (const auto& i : x->items()) items << qs(i);
        QStringList current;
        for (int i = 0; i < co->count(); ++i) current << co->itemText(i);
        if (current != items) {
            co->clear();
            co->addItems(items);
        }
        if (auto* m = qobject_cast<QStandardItemModel*>(co->model()))
            for (int i = 0; i < m->rowCount(); ++i)
                if (QStandardItem* it = m->item(i); it && it->isEnabled() != x->itemEnabled(i))
                    it->setEnabled(x->itemEnabled(i));
        if (auto* ic = dynamic_cast<ImageComboBox*>(cp))
            for (int i = 0; i < co->count(); ++i) co->setItemIcon(i, iconOf(ic->images(), ic->imageIndexAt(i)));
        co->setCurrentIndex(x->itemIndex());
        if (co->isEditable() && co->currentText() != qs(x->text())) co->setEditText(qs(x->text()));
        co->setMaxVisibleItems(std::max(1, x->dropDownRows()));
        if (x->droppedDown() && !co->view()->isVisible() && co->isVisible()) co->showPopup();
        if (!x->droppedDown() && co->view()->isVisible()) co->hidePopup();
    } else if (auto* lw = dynamic_cast<QListWidget*>(w)) {
        auto* x = static_cast<ListBox*>(cp);
        QStringList items;
        for (const auto& i : x->items()) items << qs(i);
        if (lw->count() != items.size()) {
            lw->clear();
            lw->addItems(items);
        } else {
            for (int i = 0; i < items.size(); ++i)
                if (lw->item(i)->text() != items[i]) lw->item(i)->setText(items[i]);
        }
        lw->setCurrentRow(x->itemIndex());
    } else if (auto* tabs = dynamic_cast<QTabWidget*>(w)) {
        auto* pc = static_cast<PageControl*>(cp);
        for (TabSheet* page : pc->pages())
            if (QWidget* pw = widgetOf(*page)) {
                int i = tabs->indexOf(pw);
                if (i >= 0) {
                    tabs->setTabText(i, qs(page->caption()));
                    tabs->setTabVisible(i, page->tabVisible());
                }
            }
        if (TabSheet* a = pc->activePage())
            if (QWidget* pw = widgetOf(*a)) tabs->setCurrentWidget(pw);
    } else if (auto* gb = dynamic_cast<QGroupBox*>(w)) {
        gb->setTitle(qs(c.caption()));
    } else if (auto* pb = dynamic_cast<QProgressBar*>(w)) {
        auto* x = static_cast<ProgressBar*>(cp);
        pb->setRange(int(x->min()), int(x->max()));
        pb->setValue(int(x->position()));
    } else if (auto* sb = dynamic_cast<StatusBar*>(cp)) {
        auto* lay = w->layout();
        while (QLayoutItem* it = lay->takeAt(0)) {
            delete it->widget();
            delete it;
        }
        if (sb->simplePanel()) {
            lay->addWidget(new QLabel(qs(sb->simpleText()), w));
        } else {
            for (const auto& p : sb->panels()) {
                auto* l = new QLabel(qs(p.text), w);
                l->setFrameShape(QFrame::Panel);
                l->setFrameShadow(QFrame::Sunken);
                l->setFixedWidth(p.width);
                l->setAlignment(toQAlign(p.alignment));
                lay->addWidget(l);
            }
            static_cast<QHBoxLayout*>(lay)->addStretch(1);
        }
    } else if (auto* tbtn = dynamic_cast<QToolButton*>(w)) {
        auto* x = static_cast<ToolButton*>(cp);
        tbtn->setText(qs(c.caption()));
        tbtn->setCheckable(x->style() == ToolButton::Style::Check);
        tbtn->setChecked(x->down());
        tbtn->setToolTip(qs(c.hint()));
        if (auto* bar = dynamic_cast<ToolBar*>(c.parent())) {
            tbtn->setIcon(iconOf(bar->images(), x->imageIndex()));
            tbtn->setToolButtonStyle(bar->showCaptions() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            if (tbtn->icon().isNull()) tbtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    } else if (auto* tree = dynamic_cast<QTreeWidget*>(w)) {
        auto* tv = static_cast<TreeView*>(cp);
        tree->clear();
        std::unordered_map<TreeNode*, QTreeWidgetItem*> items;
        for (TreeNode* n : tv->allNodes()) {
            QTreeWidgetItem* item = n->parent() ? new QTreeWidgetItem(items[n->parent()])
                                                : new QTreeWidgetItem(tree);
            item->setText(0, qs(n->text()));
            QIcon icon = iconOf(tv->images(), n->imageIndex());
            if (!icon.isNull()) item->setIcon(0, icon);
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(n)));
            if (n->hasChildren() && n->count() == 0)
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            if (tv->checkBoxes())
                item->setCheckState(0, n->checkState() == CheckState::Checked  ? Qt::Checked
                                       : n->checkState() == CheckState::Grayed ? Qt::PartiallyChecked
                                                                               : Qt::Unchecked);
            items[n] = item;
        }
        for (auto& [n, item] : items) item->setExpanded(n->expanded());
        if (tv->selected()) tree->setCurrentItem(items[tv->selected()]);
    } else if (auto* fr = dynamic_cast<QFrame*>(w); fr && dynamic_cast<Panel*>(cp)) {
        auto* p = static_cast<Panel*>(cp);
        fr->setFrameShape(p->bevelOuter() == Bevel::None ? QFrame::NoFrame : QFrame::Panel);
        fr->setFrameShadow(p->bevelOuter() == Bevel::Lowered ? QFrame::Sunken : QFrame::Raised);
    }
    // Common to every widget.
    w->setToolTip(qs(c.hint()));
    w->setEnabled(c.enabled());
    w->setFont(toQFont(c.font()));
    if (!dynamic_cast<Form*>(cp) && !color::isSystem(c.color())) {
        QPalette pal = w->palette();
        QColor col = toQColor(c.color());
        if (col.isValid()) {
            pal.setColor(QPalette::Window, col);
            pal.setColor(QPalette::Base, col);
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
    }
    if (!color::isSystem(c.font().color)) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, toQColor(c.font().color));
        pal.setColor(QPalette::Text, toQColor(c.font().color));
        w->setPalette(pal);
    }
    syncGeometry(c);
    if (!dynamic_cast<Form*>(cp) && !dynamic_cast<TabSheet*>(cp)) w->setVisible(c.visible());
    --syncing_;
}

void QtPresenter::formShown(Form& form) {
    QWidget* w = build(form, nullptr);
    if (form.position() == FormPosition::ScreenCenter || form.position() == FormPosition::MainFormCenter ||
        form.position() == FormPosition::OwnerFormCenter) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            QRect g = s->availableGeometry();
            w->move(g.center() - QPoint(form.width() / 2, form.height() / 2));
        }
    } else {
        w->move(form.left(), form.top());
    }
    w->setWindowModality(form.isModal() ? Qt::ApplicationModal : Qt::NonModal);
    w->show();
    w->raise();
    w->activateWindow();
    if (Control* a = form.activeControl()) focusChanged(form, a);
}

void QtPresenter::formHidden(Form& form) {
    if (QWidget* w = widgetOf(form)) w->hide();
}

void QtPresenter::runModal(Form& form) {
    Watch<Form> self(&form);
    QEventLoop loop;
    while (Form* f = self.get()) {
        if (f->modalResult() != mr::None && f->closeModal()) break;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        guarded([] { app().dispatchPosted(); });
    }
}

void QtPresenter::processEvents() { QCoreApplication::processEvents(); }

void QtPresenter::controlChanged(Control& c, Change what) {
    if (!widgetOf(c)) {
        // A control placed into a shown parent gets its widget now.
        if (what == Change::Children) return;
        return;
    }
    sync(c, what);
}

void QtPresenter::controlDestroyed(Control& c) {
    QWidget* w = widgetOf(c);
    if (!w) return;
    // Widgets inside this one go with it; forget the controls they showed.
    for (auto it = controls_.begin(); it != controls_.end();) {
        if (it->first != w && w->isAncestorOf(it->first)) {
            widgets_.erase(it->second);
            it = controls_.erase(it);
        } else {
            ++it;
        }
    }
    widgets_.erase(&c);
    controls_.erase(w);
    forgetGridWidget(w);
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

void QtPresenter::focusChanged(Form&, Control* c) {
    if (!c) return;
    QWidget* w = widgetOf(*c);
    if (!w || !w->isVisible()) return;
    ++syncing_;
    w->setFocus(Qt::OtherFocusReason);
    --syncing_;
}

void QtPresenter::runMainLoop() {
    if (!app().terminated()) QApplication::exec();
}

void QtPresenter::quitMainLoop() { QCoreApplication::quit(); }

void QtPresenter::repaint(Control& c) {
    if (QWidget* w = widgetOf(c); w && w->isVisible()) w->repaint();
}

QPixmap QtPresenter::grab(Form& form) {
    QWidget* w = widgetOf(form);
    if (!w) return {};
    QCoreApplication::processEvents();
    return w->grab();
}

bool QtPresenter::eventFilter(QObject* watched, QEvent* event) {
    auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusIn &&
        type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    Control* c = controlOf(widget);
    if (!c) return false;
    Form* form = c->form();
    if (!form) return false;
    Watch<Form> wf(form);

    if (type == QEvent::FocusIn) {
        auto* fe = static_cast<QFocusEvent*>(event);
        if (syncing_ || fe->reason() == Qt::TabFocusReason || fe->reason() == Qt::BacktabFocusReason) return false;
        Control* target = c;
        while (target && target != form && !target->canFocus()) target = target->parent();
        if (target && target != form && target != form->activeControl()) {
            try {
                form->setActiveControl(target);
            } catch (...) {
                if (Control* a = form->activeControl()) focusChanged(*form, a);
            }
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Keys go to the model first; Qt's own shortcuts never take them.
        event->accept();
        return false;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    KeyCode key = toKeyCode(ke->key(), ke->modifiers());
    ShiftState shift = toShift(ke->modifiers(), ke->key());
    QString text = ke->text();
    char32_t ch = 0;
    if (!text.isEmpty() && !(shift & (shift::Ctrl | shift::Alt))) ch = text.toUcs4().value(0);
    if (key == vk::Return) ch = 13;
    if (key == vk::Escape) ch = 27;
    if (key == vk::Back) ch = 8;
    if (key == vk::Tab) ch = 0;

    Control* active = form->activeControl() ? form->activeControl() : c;
    bool textWidget = dynamic_cast<Edit*>(active) != nullptr;
    if (auto* combo = dynamic_cast<ComboBox*>(active); combo && combo->style() == ComboBox::Style::DropDown)
        textWidget = ch >= 32 || key == vk::Back || key == vk::Delete || key == vk::Left || key == vk::Right ||
                     key == vk::Home || key == vk::End;
    try {
        if (type == QEvent::KeyRelease) {
            if (ke->isAutoRepeat() || key == 0) return false;
            NativeInputScope scope;
            form->dispatchKeyUp(key, shift);
            return !textWidget;
        }
        bool used = false;
        if (textWidget) {
            NativeInputScope scope;
            if (key) used = form->dispatchKeyDown(key, shift);
            if (!used && ch && wf) used = form->dispatchKeyPress(ch);
            // Tab and the keys that left the field never reach the widget.
            if (wf && form->activeControl() != active) used = true;
            if (key == vk::Tab) used = true;
        } else {
            if (key) used = form->dispatchKeyDown(key, shift);
            if (!used && ch && wf) form->dispatchKeyPress(ch);
            used = true;
        }
        return used;
    } catch (...) {
        // The key is spent; the error reaches the person through the
        // application's exception handler.
        app().handleException(std::current_exception());
        return true;
    }
}

} // namespace qx::ui::qt
