#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/qt/QtCanvas.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtPrinting.h"

#include "platform/ui/Components.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPicture.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ImageComboBox.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QStyleFactory>
#include <QWheelEvent>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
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
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qx::ui::qt {

namespace {

// The model counts characters, Qt counts UTF-16 units.
int toQtPos(const QString& s, int chars) {
    int i = 0;
    for (int n = 0; i < s.size() && n < chars; ++n) i += s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    return i;
}

int fromQtPos(const QString& s, int units) {
    int n = 0;
    for (int i = 0; i < units && i < s.size(); ++n) i += s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    return n;
}

// Puts the model's text into a text document by replacing only what
// differs, so the caret, the scroll position and the undo of the rest stay.
void applyTextChange(QPlainTextEdit* pe, const QString& want) {
    QString have = pe->toPlainText();
    if (have == want) return;
    int prefix = 0;
    while (prefix < have.size() && prefix < want.size() && have[prefix] == want[prefix]) ++prefix;
    int suffix = 0;
    while (suffix < have.size() - prefix && suffix < want.size() - prefix &&
           have[have.size() - 1 - suffix] == want[want.size() - 1 - suffix])
        ++suffix;
    QTextCursor cur(pe->document());
    cur.setPosition(prefix);
    cur.setPosition(have.size() - suffix, QTextCursor::KeepAnchor);
    cur.insertText(want.mid(prefix, want.size() - prefix - suffix));
}

QTextCharFormat richCharFormat(const Font& f) {
    QTextCharFormat cf;
    cf.setFont(toQFont(f));
    QColor c = toQColor(f.color);
    if (c.isValid()) cf.setForeground(c);
    return cf;
}

// Shows a rich edit's text and formatting. The widget's document is only a
// picture of the model's: it is drawn anew after each change.
void showRichDocument(QTextEdit* te, const RichDocument& d) {
    QTextDocument* doc = te->document();
    doc->clear();
    QTextCursor cur(doc);
    const double pointsToPixels = 4.0 / 3.0;
    for (size_t i = 0; i < d.paragraphs.size(); ++i) {
        const RichParagraph& p = d.paragraphs[i];
        QTextBlockFormat bf;
        bf.setAlignment(p.format.alignment == Alignment::Center ? Qt::AlignHCenter
                        : p.format.alignment == Alignment::Right ? Qt::AlignRight
                                                                 : Qt::AlignLeft);
        bf.setLeftMargin((p.format.firstIndent + p.format.leftIndent) * pointsToPixels);
        bf.setTextIndent(-p.format.leftIndent * pointsToPixels);
        bf.setRightMargin(p.format.rightIndent * pointsToPixels);
        QTextCharFormat mark = p.runs.empty() ? QTextCharFormat() : richCharFormat(p.runs.front().font);
        if (i == 0) {
            cur.setBlockFormat(bf);
            cur.setBlockCharFormat(mark);
        } else {
            cur.insertBlock(bf, mark);
        }
        if (p.format.bullet) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            cur.createList(lf);
        }
        for (const RichRun& r : p.runs) cur.insertText(qs(r.text), richCharFormat(r.font));
    }
}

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

std::optional<MouseButton> fromQtButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
    }
}

ShiftState buttonsOf(Qt::MouseButtons b) {
    ShiftState s = shift::None;
    if (b & Qt::LeftButton) s |= shift::LeftButton;
    if (b & Qt::RightButton) s |= shift::RightButton;
    if (b & Qt::MiddleButton) s |= shift::MiddleButton;
    return s;
}

QCursor toQCursor(Cursor c) {
    if (c > 0) {
        if (const CursorPicture* p = findCursor(c)) {
            QPixmap pm;
            pm.loadFromData(reinterpret_cast<const uchar*>(p->bytes.data()), uint(p->bytes.size()));
            if (!pm.isNull()) return QCursor(pm, p->hotX, p->hotY);
        }
        return QCursor(Qt::ArrowCursor);
    }
    switch (c) {
    case cursor::Cross: return Qt::CrossCursor;
    case cursor::IBeam: return Qt::IBeamCursor;
    case cursor::SizeNESW: return Qt::SizeBDiagCursor;
    case cursor::SizeNS: return Qt::SizeVerCursor;
    case cursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case cursor::SizeWE: return Qt::SizeHorCursor;
    case cursor::UpArrow: return Qt::UpArrowCursor;
    case cursor::HourGlass:
    case cursor::SqlWait: return Qt::WaitCursor;
    case cursor::Drag:
    case cursor::MultiDrag: return Qt::DragMoveCursor;
    case cursor::NoDrop:
    case cursor::No: return Qt::ForbiddenCursor;
    case cursor::HSplit: return Qt::SplitHCursor;
    case cursor::VSplit: return Qt::SplitVCursor;
    case cursor::AppStart: return Qt::BusyCursor;
    case cursor::Help: return Qt::WhatsThisCursor;
    case cursor::HandPoint: return Qt::PointingHandCursor;
    case cursor::SizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// A widget that acts on the mouse itself (a real button, an edit, a list):
// the model's own mouse behaviour is skipped for it.
void markNative(QWidget* w) { w->setProperty("qxNative", true); }

bool isNative(QWidget* from, QWidget* upTo) {
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (w->property("qxNative").toBool()) return true;
        if (w == upTo) break;
    }
    return false;
}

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
    // The person moved or resized the window: the model's form follows.
    std::function<void()> onGeometry;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        guarded([&] { if (Form* f = form_.get()) f->close(); });
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (onGeometry) onGeometry();
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (onGeometry) onGeometry();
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

// A small picture of a text (a button of an edit that has no picture).
QIcon textIcon(const QString& text) {
    QFont f = QApplication::font();
    QFontMetrics fm(f);
    int w = std::max(16, fm.horizontalAdvance(text) + 4), h = 16;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(f);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    p.end();
    return QIcon(pm);
}

// A registered glyph; a double-width one holds the normal and the disabled picture.
QIcon glyphIcon(const std::string& name) {
    QIcon icon;
    if (const std::string* g = name.empty() ? nullptr : findGlyph(name)) {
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
    return icon;
}

// The buttons of a button edit as actions at the edit's right edge, made again when they change.
void syncEditButtons(QLineEdit* le, ButtonEdit& be) {
    for (QAction* a : le->actions())
        if (a->property("qxEditButton").isValid()) {
            le->removeAction(a);
            a->deleteLater();
        }
    Watch<ButtonEdit> wbe(&be);
    for (int i = 0; i < int(be.buttons().size()); ++i) {
        const EditButton& b = be.buttons()[i];
        QIcon icon = glyphIcon(b.glyph);
        if (icon.isNull()) icon = iconOf(be.images(), b.imageIndex);
        if (icon.isNull()) icon = textIcon(qs(b.caption));
        QAction* a = le->addAction(icon, QLineEdit::TrailingPosition);
        a->setProperty("qxEditButton", i);
        a->setText(qs(b.caption));
        a->setToolTip(qs(b.hint.empty() ? b.caption : b.hint));
        a->setVisible(b.visible);
        a->setEnabled(b.enabled);
        QObject::connect(a, &QAction::triggered, [wbe, i] {
            guarded([&] { if (ButtonEdit* x = wbe.get()) x->clickButton(i); });
        });
    }
}

// The calendar that drops down under a date edit: a month to pick a day
// from and the edit's buttons (today, clear). Closing it by a click
// elsewhere closes the model's calendar.
class CalendarPopup : public QFrame {
public:
    CalendarPopup(DateTimeEdit* edit, const int* syncing) : QFrame(nullptr, Qt::Popup), edit_(edit), syncing_(syncing) {
        setFrameShape(QFrame::StyledPanel);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(2, 2, 2, 2);
        calendar = new QCalendarWidget(this);
        calendar->setGridVisible(true);
        calendar->setFirstDayOfWeek(Qt::Monday);
        lay->addWidget(calendar);
        auto* row = new QHBoxLayout;
        for (DateTimeEdit::CalendarButton b : edit->calendarButtons()) {
            auto* pb = new QPushButton(b == DateTimeEdit::CalendarButton::Today ? QStringLiteral("Сегодня")
                                                                                : QStringLiteral("Очистить"),
                                       this);
            pb->setObjectName(b == DateTimeEdit::CalendarButton::Today ? "btnToday" : "btnClear");
            QObject::connect(pb, &QPushButton::clicked, [this, b] {
                guarded([&] { if (DateTimeEdit* x = edit_.get()) x->pressCalendarButton(b); });
            });
            row->addWidget(pb);
        }
        row->addStretch(1);
        lay->addLayout(row);
        QObject::connect(calendar, &QCalendarWidget::clicked, [this](QDate d) {
            using namespace std::chrono;
            guarded([&] {
                if (DateTimeEdit* x = edit_.get())
                    x->pickDay(sys_days{year{d.year()} / month{unsigned(d.month())} / day{unsigned(d.day())}});
            });
        });
    }
    QCalendarWidget* calendar = nullptr;

protected:
    void hideEvent(QHideEvent* e) override {
        QFrame::hideEvent(e);
        if (DateTimeEdit* x = edit_.get(); x && !*syncing_ && x->calendarOpen()) guarded([&] { x->closeCalendar(); });
    }

private:
    Watch<DateTimeEdit> edit_;
    const int* syncing_;
};

// A tree whose items stand for the model's nodes; each item carries its node.
class TreeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::unordered_map<TreeNode*, QTreeWidgetItem*> items;
    static TreeNode* nodeOf(QTreeWidgetItem* item) {
        return item ? static_cast<TreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    }
};

// The picture of a node: its state picture and its picture side by side.
QIcon nodeIcon(const TreeView& tv, const TreeNode& n) {
    int index = &n == tv.selected() && n.selectedIndex() >= 0 ? n.selectedIndex() : n.imageIndex();
    QPixmap state, image;
    auto load = [](ImageList* list, int i, QPixmap& pm) {
        if (!list || i < 0 || i >= list->count()) return;
        const std::string& d = list->dataAt(i);
        pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
    };
    load(tv.stateImages(), n.stateIndex(), state);
    load(tv.images(), index, image);
    if (state.isNull()) return image.isNull() ? QIcon() : QIcon(image);
    if (image.isNull()) return QIcon(state);
    QPixmap both(state.width() + image.width(), std::max(state.height(), image.height()));
    both.fill(Qt::transparent);
    QPainter p(&both);
    p.drawPixmap(0, 0, state);
    p.drawPixmap(state.width(), 0, image);
    p.end();
    return QIcon(both);
}

// Rows that the model paints (an owner-drawn list or combo): each row's
// face is drawn on a canvas over Qt's painter.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // False when the model leaves the row to Qt (a list that is not owner-drawn).
    using Paint = std::function<bool(int row, Canvas& canvas, const Rect& rect, bool selected, bool disabled)>;
    OwnerDrawDelegate(QObject* parent, Paint paint, std::function<int()> rowHeight)
        : QStyledItemDelegate(parent), paint_(std::move(paint)), rowHeight_(std::move(rowHeight)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        QtCanvas canvas(*p, {option.rect.width(), option.rect.height()});
        const QRect& r = option.rect;
        bool disabled = !(index.flags() & Qt::ItemIsEnabled);
        bool painted = false;
        guarded([&] {
            painted = paint_(index.row(), canvas, {r.left(), r.top(), r.width(), r.height()},
                             option.state & QStyle::State_Selected, disabled);
        });
        p->restore();
        if (!painted) QStyledItemDelegate::paint(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (rowHeight_) s.setHeight(rowHeight_());
        return s;
    }

private:
    Paint paint_;
    std::function<int()> rowHeight_;
};

// A colour as a small picture (the face of a colour box).
QIcon swatch(Color c) {
    QPixmap pm(24, 14);
    pm.fill(toQColor(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 23, 13);
    p.end();
    return QIcon(pm);
}

// The edit of a spin edit: two small arrows at its right edge step the value.
class SpinLineEdit : public QLineEdit {
public:
    SpinLineEdit(QWidget* parent, SpinEdit* spin) : QLineEdit(parent), spin_(spin) { setTextMargins(0, 0, kArrows, 0); }
    static constexpr int kArrows = 14;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLineEdit::paintEvent(e);
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        int x = width() - kArrows - 2, h = height() / 2;
        for (int half = 0; half < 2; ++half) {
            opt.rect = QRect(x, half * h + 1, kArrows, h - 1);
            style()->drawPrimitive(half == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &opt, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && e->position().x() >= width() - kArrows - 2) {
            int steps = e->position().y() < height() / 2 ? 1 : -1;
            guarded([&] { if (SpinEdit* s = spin_.get(); s && s->enabledChain()) s->stepBy(steps); });
            e->accept();
            return;
        }
        QLineEdit::mousePressEvent(e);
    }

private:
    Watch<SpinEdit> spin_;
};

// A tool button; a separator draws a line in its middle.
class ToolButtonWidget : public QToolButton {
public:
    ToolButtonWidget(QWidget* parent, ToolButton* b) : QToolButton(parent), button_(b) {}
    // The menu of the arrow, shown only for a drop-down button with a menu.
    QMenu* arrowMenu = nullptr;

protected:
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
        Menu* owner = i->menu();
        QIcon icon = iconOf(owner ? owner->images() : nullptr, i->imageIndex());
        if (i->count() > 0) {
            QMenu* sub = qm->addMenu(icon, qs(i->caption()));
            sub->setEnabled(i->enabled());
            fillMenu(sub, *i);
            continue;
        }
        QAction* a = qm->addAction(icon, qs(i->caption()));
        a->setEnabled(i->enabled());
        a->setCheckable(i->checked() || i->autoCheck());
        a->setChecked(i->checked());
        a->setToolTip(qs(i->hint()));
        if (i->isDefault()) qm->setDefaultAction(a);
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
    nativeStyle_ = QApplication::style()->name();
    app().setPresenter(this);
    setFileDialogRunner(&showQtFileDialog);
    installDialogs();
    installPrinting(true);
    applyLookAndFeel();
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
    if (overrideCursor_) QApplication::restoreOverrideCursor();
    if (app().presenter() == this) app().setPresenter(nullptr);
    setFileDialogRunner({});
    uninstallDialogs();
    uninstallPrinting();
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
    if (auto* sa = dynamic_cast<QScrollArea*>(w)) return sa->widget();
    return w;
}

QWidget* QtPresenter::build(Control& c, QWidget* parentWidget) {
    if (QWidget* existing = widgetOf(c)) return existing;
    QWidget* w = nullptr;
    Control* cp = &c;
    if (auto* f = dynamic_cast<Form*>(cp)) {
        auto* fw = new FormWidget(f);
        Watch<Form> wf(f);
        fw->onGeometry = [this, wf] {
            if (Form* x = wf.get(); x && !syncing_) guarded([&] { formGeometryChanged(*x); });
        };
        w = fw;
    } else if (auto* b = dynamic_cast<Button*>(cp)) {
        auto* q = new QPushButton(parentWidget);
        markNative(q);
        Watch<Button> wb(b);
        QObject::connect(q, &QPushButton::clicked, [wb] {
            guarded([&] { if (Button* x = wb.get(); x && !x->actsOnPress()) x->click(); });
        });
        QObject::connect(q, &QPushButton::pressed, [wb] {
            guarded([&] { if (Button* x = wb.get(); x && x->actsOnPress()) x->mouseDown(); });
        });
        q->setAutoDefault(false);
        w = q;
    } else if (auto* r = dynamic_cast<RichEdit*>(cp)) {
        auto* q = new QTextEdit(parentWidget);
        q->setAcceptRichText(false);
        q->setUndoRedoEnabled(false);
        markNative(q);
        Watch<RichEdit> wr(r);
        // As in a memo: the caret is the person's, the text and its
        // formatting are the model's.
        auto caretToModel = [this, wr, q] {
            RichEdit* x = wr.get();
            if (!x || syncing_) return;
            QTextCursor cur = q->textCursor();
            QString t = q->toPlainText();
            guarded([&] { x->select(fromQtPos(t, cur.anchor()), fromQtPos(t, cur.position())); });
        };
        QObject::connect(q, &QTextEdit::cursorPositionChanged, caretToModel);
        QObject::connect(q, &QTextEdit::selectionChanged, caretToModel);
        QObject::connect(q, &QTextEdit::textChanged, [this, wr, q] {
            RichEdit* x = wr.get();
            if (!x || syncing_) return;
            guarded([&] { x->acceptUserText(us(q->toPlainText())); });
            if (RichEdit* y = wr.get()) {
                q->setProperty("qxRevision", QVariant());
                sync(*y, Change::Text);
            }
        });
        w = q;
    } else if (auto* m = dynamic_cast<Memo*>(cp)) {
        auto* q = new QPlainTextEdit(parentWidget);
        markNative(q);
        Watch<Memo> wm(m);
        // The caret and selection a person makes with the mouse or the
        // arrows become the model's; typing goes through the model's keys.
        auto caretToModel = [this, wm, q] {
            Memo* x = wm.get();
            if (!x || syncing_) return;
            QTextCursor cur = q->textCursor();
            QString t = q->toPlainText();
            guarded([&] { x->select(fromQtPos(t, cur.anchor()), fromQtPos(t, cur.position())); });
        };
        QObject::connect(q, &QPlainTextEdit::cursorPositionChanged, caretToModel);
        QObject::connect(q, &QPlainTextEdit::selectionChanged, caretToModel);
        QObject::connect(q, &QPlainTextEdit::textChanged, [this, wm, q] {
            // Text that reached the widget by itself (its own menu, a drop):
            // typed into the model by its rules, then shown as the model has it.
            Memo* x = wm.get();
            if (!x || syncing_) return;
            guarded([&] { x->acceptUserText(us(q->toPlainText())); });
            if (Memo* y = wm.get()) sync(*y, Change::Text);
        });
        w = q;
    } else if (auto* e = dynamic_cast<Edit*>(cp)) {
        auto* se = dynamic_cast<SpinEdit*>(e);
        QLineEdit* q = se ? new SpinLineEdit(parentWidget, se) : new QLineEdit(parentWidget);
        markNative(q);
        Watch<Edit> we(e);
        auto caretToModel = [this, we, q] {
            Edit* x = we.get();
            if (!x || syncing_) return;
            QString t = q->text();
            int caret = q->cursorPosition(), anchor = caret;
            if (q->hasSelectedText()) {
                int start = q->selectionStart(), end = start + q->selectionLength();
                anchor = caret == start ? end : start;
            }
            guarded([&] { x->select(fromQtPos(t, anchor), fromQtPos(t, caret)); });
        };
        QObject::connect(q, &QLineEdit::cursorPositionChanged, caretToModel);
        QObject::connect(q, &QLineEdit::selectionChanged, caretToModel);
        QObject::connect(q, &QLineEdit::textEdited, [this, we](const QString& text) {
            Edit* x = we.get();
            if (!x || syncing_) return;
            guarded([&] { x->acceptUserText(us(text)); });
            if (Edit* y = we.get()) sync(*y, Change::Text);
        });
        if (auto* de = dynamic_cast<DateTimeEdit*>(e); de && de->kind() != DateTimeEdit::Kind::Time) {
            Watch<DateTimeEdit> wd(de);
            QAction* a = q->addAction(textIcon(QStringLiteral("▼")), QLineEdit::TrailingPosition);
            a->setObjectName("calendarButton");
            QObject::connect(a, &QAction::triggered, [wd] {
                guarded([&] {
                    if (DateTimeEdit* x = wd.get(); x && x->enabledChain()) {
                        if (x->canFocus() && !x->focused()) x->setFocus();
                        x->openCalendar();
                    }
                });
            });
        }
        w = q;
    } else if (dynamic_cast<Label*>(cp)) {
        w = new QLabel(parentWidget);
    } else if (auto* cb = dynamic_cast<CheckBox*>(cp)) {
        auto* q = new QCheckBox(parentWidget);
        markNative(q);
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
        markNative(q);
        new QVBoxLayout(q);
        (void)rg;
        w = q;
    } else if (auto* co = dynamic_cast<ComboBox*>(cp)) {
        auto* q = new ComboWidget(parentWidget, co, &syncing_);
        markNative(q);
        Watch<ComboBox> wc(co);
        q->view()->setItemDelegate(new OwnerDrawDelegate(
            q,
            [wc](int row, Canvas& canvas, const Rect& r, bool selected, bool disabled) {
                ComboBox* x = wc.get();
                if (!x || !x->ownerDraw()) return false;
                x->drawItem(row, canvas, r, {selected, disabled});
                return true;
            },
            {}));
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
        markNative(q);
        Watch<ListBox> wl(lb);
        q->setUniformItemSizes(true);
        q->setItemDelegate(new OwnerDrawDelegate(
            q,
            [wl](int row, Canvas& canvas, const Rect& r, bool selected, bool) {
                ListBox* x = wl.get();
                if (!x || x->style() != ListBox::Style::OwnerDrawFixed) return false;
                x->drawItem(row, canvas, r, {selected, false, !x->enabledChain()});
                return true;
            },
            [wl] { return wl.get() ? wl->itemHeight() : 16; }));
        QObject::connect(q, &QListWidget::currentRowChanged, [this, wl](int r) {
            guarded([&] { if (ListBox* x = wl.get(); x && !syncing_) x->setItemIndex(r); });
        });
        w = q;
    } else if (auto* pc = dynamic_cast<PageControl*>(cp)) {
        auto* q = new QTabWidget(parentWidget);
        markNative(q);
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
    } else if (auto* sb = dynamic_cast<ScrollBox*>(cp)) {
        // The content is a widget of the scroll range's size; the bars move
        // the model's scroll position, which places the content.
        auto* q = new QScrollArea(parentWidget);
        q->setWidgetResizable(false);
        q->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        q->setWidget(content);
        Watch<ScrollBox> ws(sb);
        for (bool horizontal : {true, false}) {
            QScrollBar* bar = horizontal ? q->horizontalScrollBar() : q->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::valueChanged, [this, ws, horizontal](int v) {
                if (ScrollBox* x = ws.get(); x && !syncing_) guarded([&] { x->userScroll(horizontal, v); });
            });
        }
        w = q;
    } else if (dynamic_cast<Panel*>(cp) || dynamic_cast<ToolBar*>(cp)) {
        auto* q = new QFrame(parentWidget);
        q->setAutoFillBackground(true);
        w = q;
    } else if (auto* sp = dynamic_cast<Splitter*>(cp)) {
        w = new SplitterWidget(parentWidget, sp);
        markNative(w);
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
        auto* q = new ToolButtonWidget(parentWidget, tb);
        markNative(q);
        Watch<ToolButton> wt(tb);
        QObject::connect(q, &QToolButton::clicked, [wt] {
            guarded([&] { if (ToolButton* x = wt.get(); x && !x->actsWhileHeld()) x->click(); });
        });
        // The arrow of a drop-down button: the model's menu, made afresh each time.
        auto* menu = new QMenu(q);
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
        w = q;
    } else if (auto* tv = dynamic_cast<TreeView*>(cp)) {
        auto* q = new TreeWidget(parentWidget);
        markNative(q);
        q->setHeaderHidden(true);
        q->setUniformRowHeights(true);
        q->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        Watch<TreeView> wt(tv);
        QObject::connect(q, &QTreeWidget::currentItemChanged, [this, wt](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            if (TreeView* x = wt.get(); x && !syncing_) guarded([&] { x->setSelected(TreeWidget::nodeOf(cur)); });
        });
        QObject::connect(q, &QTreeWidget::itemChanged, [this, wt](QTreeWidgetItem* item, int) {
            TreeNode* n = TreeWidget::nodeOf(item);
            if (!wt.get() || syncing_ || !n) return;
            CheckState s = item->checkState(0) == Qt::Checked          ? CheckState::Checked
                           : item->checkState(0) == Qt::PartiallyChecked ? CheckState::Grayed
                                                                         : CheckState::Unchecked;
            guarded([&] { n->setCheckState(s); });
        });
        QObject::connect(q, &QTreeWidget::itemExpanded, [this, wt](QTreeWidgetItem* item) {
            if (TreeNode* n = TreeWidget::nodeOf(item); wt.get() && !syncing_ && n) guarded([&] { n->expand(); });
        });
        QObject::connect(q, &QTreeWidget::itemCollapsed, [this, wt](QTreeWidgetItem* item) {
            if (TreeNode* n = TreeWidget::nodeOf(item); wt.get() && !syncing_ && n) guarded([&] { n->collapse(); });
        });
        QObject::connect(q->verticalScrollBar(), &QScrollBar::valueChanged, [this, wt](int v) {
            if (TreeView* x = wt.get(); x && !syncing_) guarded([&] { x->setTopIndex(v); });
        });
        w = q;
    } else if (auto* g = dynamic_cast<DataGrid*>(cp)) {
        w = buildGridWidget(*g, parentWidget, &syncing_);
        markNative(w);
    } else {
        w = new QWidget(parentWidget);
    }
    widgets_[&c] = w;
    controls_[w] = &c;
    // A control that never takes the focus (a keypad's key) leaves it where it is when clicked.
    if (!c.canHaveFocus() && !dynamic_cast<Form*>(&c)) w->setFocusPolicy(Qt::NoFocus);
    // A picture that takes the focus (a data-aware one) takes keys.
    else if (c.canHaveFocus() && dynamic_cast<Image*>(&c)) w->setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button reach the model too (hover, the pointer over a picture).
    w->setMouseTracking(true);
    if (auto* fw = dynamic_cast<FormWidget*>(w)) fw->client->setMouseTracking(true);
    if (auto* sa = dynamic_cast<QScrollArea*>(w)) sa->widget()->setMouseTracking(true);
    if (c.popupMenu()) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        Watch<Control> wc(&c);
        QObject::connect(w, &QWidget::customContextMenuRequested, [wc, w](const QPoint& p) {
            if (Control* x = wc.get(); x && x->popupMenu()) {
                QPoint g = w->mapToGlobal(p);
                guarded([&] { x->popupMenu()->popup(g.x(), g.y()); });
            }
        });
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
    if (what == Change::Bounds && !dynamic_cast<ScrollBox*>(cp)) {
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
        QIcon icon = glyphIcon(static_cast<Button*>(cp)->glyph());
        b->setIcon(icon);
    } else if (auto* te = dynamic_cast<QTextEdit*>(w)) {
        auto* r = static_cast<RichEdit*>(cp);
        QVariant shown = te->property("qxRevision");
        if (!shown.isValid() || shown.toInt() != r->revision()) {
            showRichDocument(te, r->document());
            te->setProperty("qxRevision", r->revision());
        }
        QString t = te->toPlainText();
        QTextCursor cur = te->textCursor();
        int anchor = toQtPos(t, r->anchor()), caret = toQtPos(t, r->caret());
        if (cur.anchor() != anchor || cur.position() != caret) {
            cur.setPosition(std::min<int>(anchor, t.size()));
            cur.setPosition(std::min<int>(caret, t.size()), QTextCursor::KeepAnchor);
            te->setTextCursor(cur);
        }
        te->setReadOnly(r->readOnly());
        te->setLineWrapMode(r->wordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    } else if (auto* pe = dynamic_cast<QPlainTextEdit*>(w)) {
        auto* m = static_cast<Memo*>(cp);
        QString t = qs(c.text());
        applyTextChange(pe, t);
        QTextCursor cur = pe->textCursor();
        int anchor = toQtPos(t, m->anchor()), caret = toQtPos(t, m->caret());
        if (cur.anchor() != anchor || cur.position() != caret) {
            cur.setPosition(anchor);
            cur.setPosition(caret, QTextCursor::KeepAnchor);
            pe->setTextCursor(cur);
        }
        pe->setReadOnly(m->readOnly());
        pe->setLineWrapMode(m->wordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    } else if (auto* le = dynamic_cast<QLineEdit*>(w)) {
        auto* e = static_cast<Edit*>(cp);
        QString t = qs(c.text());
        if (le->text() != t) le->setText(t);
        le->setReadOnly(e->readOnly());
        le->setEchoMode(e->passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
        // The mask is the edit's own character, not the style's.
        QString mask = e->passwordChar() ? QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                               .arg(uint(e->passwordChar()))
                                         : QString();
        if (le->styleSheet() != mask) le->setStyleSheet(mask);
        if (dynamic_cast<NumberEdit*>(cp)) le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (auto* be = dynamic_cast<ButtonEdit*>(cp); be && (what == Change::Structure || what == Change::Enabled))
            syncEditButtons(le, *be);
        if (auto* de = dynamic_cast<DateTimeEdit*>(cp)) {
            auto* popup = le->findChild<CalendarPopup*>(QString(), Qt::FindDirectChildrenOnly);
            if (de->calendarOpen() && le->isVisible() && !(popup && popup->isVisible())) {
                delete popup;
                popup = new CalendarPopup(de, &syncing_);
                popup->setParent(le, Qt::Popup);
                using namespace std::chrono;
                year_month_day ymd{de->calendarDay()};
                popup->calendar->setSelectedDate(QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))));
                popup->move(le->mapToGlobal(QPoint(0, le->height())));
                popup->show();
            } else if (!de->calendarOpen() && popup) {
                popup->hide();
                popup->deleteLater();
            }
        }
        int anchor = toQtPos(t, e->anchor()), caret = toQtPos(t, e->caret());
        // As the classic edits hide theirs, the selection shows only while the edit has the focus.
        if (anchor == caret || !e->focused()) le->setCursorPosition(caret);
        else le->setSelection(anchor, caret - anchor);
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
        if (auto* cc = dynamic_cast<ColorComboBox*>(cp))
            for (int i = 0; i < co->count(); ++i)
                if (auto c = cc->colorAt(i)) co->setItemIcon(i, swatch(*c));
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
        tbtn->setAutoRaise(true);
        bool arrow = x->style() == ToolButton::Style::DropDown && x->dropdownMenu();
        if (auto* tw = dynamic_cast<ToolButtonWidget*>(tbtn)) tbtn->setMenu(arrow ? tw->arrowMenu : nullptr);
        tbtn->setPopupMode(arrow ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
        if (x->style() == ToolButton::Style::Separator) tbtn->setEnabled(false);
        if (auto* bar = dynamic_cast<ToolBar*>(c.parent())) {
            tbtn->setIcon(iconOf(bar->images(), x->imageIndex()));
            tbtn->setToolButtonStyle(bar->showCaptions() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            if (tbtn->icon().isNull()) tbtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    } else if (auto* tree = dynamic_cast<TreeWidget*>(w)) {
        auto* tv = static_cast<TreeView*>(cp);
        if (what == Change::Items || what == Change::Structure || tree->items.empty()) {
            tree->clear();
            tree->items.clear();
            tree->setIndentation(tv->indent());
            if (ImageList* im = tv->images()) {
                int stateWidth = tv->stateImages() ? tv->stateImages()->width() : 0;
                tree->setIconSize(QSize(im->width() + stateWidth, im->height()));
            }
            for (TreeNode* n : tv->allNodes()) {
                QTreeWidgetItem* item = n->parent() ? new QTreeWidgetItem(tree->items[n->parent()])
                                                    : new QTreeWidgetItem(tree);
                item->setText(0, qs(n->text()));
                item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(n)));
                item->setSizeHint(0, QSize(-1, tv->rowHeight()));
                if (n->hasChildren() && n->count() == 0)
                    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                if (tv->checkBoxes())
                    item->setCheckState(0, n->checkState() == CheckState::Checked  ? Qt::Checked
                                           : n->checkState() == CheckState::Grayed ? Qt::PartiallyChecked
                                                                                   : Qt::Unchecked);
                tree->items[n] = item;
            }
            for (auto& [n, item] : tree->items) item->setExpanded(n->expanded());
        }
        // The pictures (the selected node may show another) and the node a drag is over.
        for (auto& [n, item] : tree->items) {
            item->setIcon(0, nodeIcon(*tv, *n));
            item->setBackground(0, n == tv->dropTarget() ? QBrush(QApplication::palette().color(QPalette::Highlight).lighter(160))
                                                         : QBrush());
        }
        auto sel = tree->items.find(tv->selected());
        tree->setCurrentItem(sel == tree->items.end() ? nullptr : sel->second);
        tree->verticalScrollBar()->setValue(tv->topIndex());
    } else if (auto* sa = dynamic_cast<QScrollArea*>(w)) {
        auto* x = static_cast<ScrollBox*>(cp);
        Point range = x->scrollRange();
        const Rect& r = c.bounds();
        // A content that fits leaves the bars away; one that does not gets them.
        sa->setHorizontalScrollBarPolicy(range.x > r.width ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        sa->setVerticalScrollBarPolicy(range.y > r.height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        sa->widget()->resize(std::max(range.x, sa->viewport()->width()), std::max(range.y, sa->viewport()->height()));
        sa->horizontalScrollBar()->setValue(x->scrollX());
        sa->verticalScrollBar()->setValue(x->scrollY());
    } else if (auto* fr = dynamic_cast<QFrame*>(w); fr && dynamic_cast<Panel*>(cp)) {
        auto* p = static_cast<Panel*>(cp);
        fr->setFrameShape(p->bevelOuter() == Bevel::None ? QFrame::NoFrame : QFrame::Panel);
        fr->setFrameShadow(p->bevelOuter() == Bevel::Lowered ? QFrame::Sunken : QFrame::Raised);
    }
    // Common to every widget.
    w->setToolTip(qs(c.hint()));
    w->setEnabled(c.enabled());
    w->setFont(toQFont(c.displayFont()));
    if (c.cursor() != cursor::Default) w->setCursor(toQCursor(c.cursor()));
    else if (!dynamic_cast<Splitter*>(cp)) w->unsetCursor();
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
    // The model's form stands where the window's client area is.
    Watch<Form> self(&form);
    ++syncing_;
    guarded([&] { formGeometryChanged(form); });
    --syncing_;
    if (!self) return;
    if (Control* a = form.activeControl()) focusChanged(form, a);
}

void QtPresenter::formGeometryChanged(Form& form) {
    auto* fw = dynamic_cast<FormWidget*>(widgetOf(form));
    if (!fw || !fw->isVisible()) return;
    QPoint origin = fw->client->mapToGlobal(QPoint(0, 0));
    QSize size = fw->client->size();
    if (fw->bar && fw->bar->isVisible()) size = QSize(fw->width(), fw->height() - fw->barHeight());
    else size = fw->size();
    Rect r{origin.x(), origin.y(), size.width(), size.height()};
    if (r == form.bounds()) return;
    // A move only tells the model where the form is; a resize lays its controls out again.
    bool wasSyncing = syncing_ > 0;
    ++syncing_;
    form.setBounds(r);
    --syncing_;
    (void)wasSyncing;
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
    // Nothing the widgets do while they go (a list closing as it hides)
    // reaches the model any more.
    ++syncing_;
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
    if (lastFocused_.get() == &c) lastFocused_ = nullptr;
    forgetGridWidget(w);
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
    --syncing_;
}

void QtPresenter::focusChanged(Form&, Control* c) {
    // An edit left shows no selection (the model keeps it).
    if (Control* last = lastFocused_.get(); last && last != c) sync(*last, Change::State);
    lastFocused_ = c;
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

std::optional<std::string> QtPresenter::clipboardText() {
    if (QClipboard* cb = QGuiApplication::clipboard()) return us(cb->text());
    return std::nullopt;
}

bool QtPresenter::setClipboardText(const std::string& text) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return false;
    cb->setText(qs(text));
    return true;
}

void QtPresenter::lookAndFeelChanged() { applyLookAndFeel(); }

namespace {

// The look of each control style, as colours over the Fusion style: the
// classic styles are greyer and squarer, the office style is light blue.
struct StyleLook {
    const char* window;
    const char* button;
    const char* highlight;
    const char* sheet;
};

StyleLook styleLook(const std::string& style) {
    if (style == "flat")
        return {"#ECE9D8", "#ECE9D8", "#316AC5",
                "QPushButton, QToolButton { border: 1px solid #808080; border-radius: 0; padding: 3px 8px; "
                "background: #ECE9D8; } QPushButton:pressed { background: #D4D0C8; }"};
    if (style == "ultraflat")
        return {"#F0F0F0", "#F0F0F0", "#316AC5",
                "QPushButton, QToolButton { border: 1px solid #A0A0A0; border-radius: 0; padding: 3px 8px; "
                "background: #F7F7F7; } QLineEdit, QComboBox, QPlainTextEdit { border: 1px solid #A0A0A0; "
                "border-radius: 0; }"};
    if (style == "office") return {"#E3EFFF", "#D5E5FA", "#316AC5", ""};
    return {"#D4D0C8", "#D4D0C8", "#0A246A", ""};  // standard
}

} // namespace

void QtPresenter::applyLookAndFeel() {
    const LookAndFeel& look = app().lookAndFeel();
    QString sheet;
    if (look.style == "native") {
        if (QStyle* st = QStyleFactory::create(nativeStyle_)) QApplication::setStyle(st);
        QApplication::setPalette(QApplication::style()->standardPalette());
    } else {
        if (QStyle* st = QStyleFactory::create("Fusion")) QApplication::setStyle(st);
        StyleLook sl = styleLook(look.style);
        QPalette pal = QApplication::style()->standardPalette();
        pal.setColor(QPalette::Window, QColor(sl.window));
        pal.setColor(QPalette::Button, QColor(sl.button));
        pal.setColor(QPalette::Highlight, QColor(sl.highlight));
        pal.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(pal);
        sheet = sl.sheet;
    }
    if (!look.skin.empty()) {
        // The skin's colours over the style's.
        QPalette pal = QApplication::palette();
        const std::pair<const char*, QPalette::ColorRole> roles[] = {
            {"Window", QPalette::Window},       {"WindowText", QPalette::WindowText},
            {"Base", QPalette::Base},           {"Text", QPalette::Text},
            {"Button", QPalette::Button},       {"ButtonText", QPalette::ButtonText},
            {"Highlight", QPalette::Highlight}, {"HighlightedText", QPalette::HighlightedText}};
        for (const auto& [key, role] : roles)
            if (auto it = look.skin.find(key); it != look.skin.end()) {
                QColor c(qs(it->second));
                if (c.isValid()) pal.setColor(role, c);
            }
        QApplication::setPalette(pal);
        if (auto it = look.skin.find("StyleSheet"); it != look.skin.end()) sheet += " " + qs(it->second);
    }
    qApp->setStyleSheet(sheet);
    // Memos follow the profile's memo font.
    std::vector<Watch<Control>> memos;
    for (auto& [c, w] : widgets_)
        if (dynamic_cast<const Memo*>(c)) memos.emplace_back(const_cast<Control*>(c));
    for (auto& m : memos)
        if (Control* c = m.get()) sync(*c, Change::Font);
}

void QtPresenter::screenCursorChanged() {
    Cursor c = app().effectiveScreenCursor();
    if (c == cursor::Default) {
        if (overrideCursor_) QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
        return;
    }
    if (overrideCursor_) QApplication::changeOverrideCursor(toQCursor(c));
    else QApplication::setOverrideCursor(toQCursor(c));
    overrideCursor_ = true;
}

Control* QtPresenter::controlAtScreen(Point screen, Point& local) {
    QPoint g(screen.x, screen.y);
    QWidget* w = QApplication::widgetAt(g);
    Control* c = controlOf(w);
    if (!c) return nullptr;
    QWidget* cw = widgetOf(*c);
    if (auto* fw = dynamic_cast<FormWidget*>(cw)) cw = fw->client;
    if (auto* sa = dynamic_cast<QScrollArea*>(cw)) cw = sa->widget();
    if (!cw) return nullptr;
    QPoint p = cw->mapFromGlobal(g);
    if (auto* sa = dynamic_cast<QScrollArea*>(widgetOf(*c))) p = sa->mapFromGlobal(g);
    local = {p.x(), p.y()};
    return c;
}

void QtPresenter::popupMenu(PopupMenu& menu, int x, int y) {
    QMenu qm;
    fillMenu(&qm, menu.items());
    qm.exec(QPoint(x, y));
}

QPixmap QtPresenter::grab(Form& form) {
    QWidget* w = widgetOf(form);
    if (!w) return {};
    QCoreApplication::processEvents();
    return w->grab();
}

bool QtPresenter::mouseEvent(QWidget* widget, QEvent* event) {
    Control* c = controlOf(widget);
    if (!c) return false;
    QWidget* cw = widgetOf(*c);
    if (auto* fw = dynamic_cast<FormWidget*>(cw)) cw = fw->client;
    if (!cw) return false;
    auto type = event->type();
    bool native = isNative(widget, widgetOf(*c));
    try {
        if (type == QEvent::Wheel) {
            auto* we = static_cast<QWheelEvent*>(event);
            QPointF gp = we->globalPosition();
            QPoint local = cw->mapFromGlobal(gp.toPoint());
            // Every widget that scrolls does so by itself; the model's
            // handlers run and may use the wheel up.
            NativeInputScope scope;
            return app().mouseWheel(c, toShift(we->modifiers(), 0), we->angleDelta().y(), {local.x(), local.y()},
                                    {int(gp.x()), int(gp.y())});
        }
        auto* me = static_cast<QMouseEvent*>(event);
        QPointF gp = me->globalPosition();
        QPoint local = cw->mapFromGlobal(gp.toPoint());
        Point screen{int(gp.x()), int(gp.y())};
        ShiftState s = toShift(me->modifiers(), 0);
        std::optional<NativeInputScope> scope;
        if (native) scope.emplace();
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (auto b = fromQtButton(me->button()))
                app().mouseDown(c, *b, s, {local.x(), local.y()}, screen, type == QEvent::MouseButtonDblClick);
            return false;
        case QEvent::MouseMove: {
            bool dragging = app().dragging();
            app().mouseMove(c, s | buttonsOf(me->buttons()), {local.x(), local.y()}, screen);
            // While the model drags, the widget under the button does not select or scroll.
            return dragging || app().dragging();
        }
        case QEvent::MouseButtonRelease:
            if (auto b = fromQtButton(me->button()))
                app().mouseUp(c, *b, s, {local.x(), local.y()}, screen,
                              qobject_cast<QAbstractButton*>(widgetOf(*c)) != nullptr);
            return false;
        default: return false;
        }
    } catch (...) {
        app().handleException(std::current_exception());
        return false;
    }
}

bool QtPresenter::eventFilter(QObject* watched, QEvent* event) {
    auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget->isWindow() && !dynamic_cast<FormWidget*>(widget))) return false;
        // An event a child left unused travels on to its parents: the model hears it once.
        auto* in = static_cast<QInputEvent*>(event);
        QPointF gp = type == QEvent::Wheel ? static_cast<QWheelEvent*>(event)->globalPosition()
                                           : static_cast<QMouseEvent*>(event)->globalPosition();
        // (Qt hands the parents a copy: the same moment, kind and place.)
        if (in->timestamp() == lastMouse_.timestamp && type == lastMouse_.type && gp == lastMouse_.global)
            return false;
        lastMouse_ = {in->timestamp(), type, gp};
        return mouseEvent(widget, event);
    }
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
    // Edits decide every change of their text themselves: characters and
    // the keys they act on go to the model alone (its rules for case,
    // length, digits, masks and steps), and the widget only shows the
    // outcome. Keys an edit leaves alone (moving between the lines of a
    // memo) stay the widget's.
    auto* edit = dynamic_cast<Edit*>(active);
    bool modelEdits = edit && (ch != 0 || edit->editsWithKey(key, shift));
    bool textWidget = edit != nullptr;
    if (auto* combo = dynamic_cast<ComboBox*>(active); combo && combo->style() == ComboBox::Style::DropDown)
        textWidget = ch >= 32 || key == vk::Back || key == vk::Delete || key == vk::Left || key == vk::Right ||
                     key == vk::Home || key == vk::End;
    try {
        if (type == QEvent::KeyRelease) {
            if (ke->isAutoRepeat() || key == 0) return false;
            NativeInputScope scope;
            form->dispatchKeyUp(key, shift);
            return !textWidget || modelEdits;
        }
        bool used = false;
        if (modelEdits) {
            Watch<Control> target(active);
            if (key) used = form->dispatchKeyDown(key, shift);
            // The character goes to the control the key went down in.
            if (!used && ch && wf && target && form->activeControl() == target.get()) form->dispatchKeyPress(ch);
            if (auto* pe = qobject_cast<QPlainTextEdit*>(widgetOf(*active)); pe && target) pe->ensureCursorVisible();
            if (auto* te = qobject_cast<QTextEdit*>(widgetOf(*active)); te && target) te->ensureCursorVisible();
            return true;
        }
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
