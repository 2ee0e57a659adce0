/*
 * Ties the one-line edits, memos and rich edits of the model to Qt's text widgets, in both
 * directions. The model owns text and selection: what a person does in the widget goes to it
 * through acceptUserText or select, and sync writes the model's state back. Those writes can raise
 * the same Qt signals, so the handlers return early while the presenter is syncing; otherwise the
 * two sides would feed each other. Handlers reach their control through a Watch and call the model
 * inside guarded. The kinds of one-line edit differ by overriding the hooks of a common adapter.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/RichEdit.h"
#include "platform/ui/EditControls.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFormat>
#include <QTextList>
#include <QVBoxLayout>

#include <chrono>

// The edits: one line (with a spin's arrows, a date's calendar, a button
// edit's buttons), several lines, and rich text.

namespace qx::ui::qt {

namespace {

// Puts the model's text into a text document by replacing only what
// differs, so the caret, the scroll position and the undo of the rest stay.
void applyTextChange(QPlainTextEdit* pe, const QString& want) {
    QString have = pe->toPlainText();
    if (have == want) return;
    // The common start and end are measured and the middle between them is replaced. From "abcd"
    // to "abXd" the prefix is 2 and the suffix 1, so "c" is selected and "X" takes its place.
    int prefix = 0;
    while (prefix < have.size() && prefix < want.size() && have[prefix] == want[prefix]) ++prefix;
    // The suffix must not reach into the prefix, or repeated characters would count twice. From
    // "aa" to "aaa" the prefix is 2 and the suffix stays 0, so one "a" is inserted at position 2.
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
    // Default and None give an invalid colour; the foreground then stays unset and the widget's
    // own text colour applies.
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
        // The text indent counts from the left margin and is negative here, so the first line
        // hangs out to firstIndent and the wrapped lines start further in. With firstIndent 9 and
        // leftIndent 18, the margin is 36 pixels and the indent -24: the first line starts at 12,
        // the others at 36.
        bf.setLeftMargin((p.format.firstIndent + p.format.leftIndent) * pointsToPixels);
        bf.setTextIndent(-p.format.leftIndent * pointsToPixels);
        bf.setRightMargin(p.format.rightIndent * pointsToPixels);
        // The block's own character format follows its first run; a paragraph without runs has no
        // font to take and gets the default format.
        QTextCharFormat mark = p.runs.empty() ? QTextCharFormat() : richCharFormat(p.runs.front().font);
        // A cleared document still holds one empty block. The first paragraph formats that block
        // instead of inserting one, which would leave an empty line on top.
        if (i == 0) {
            cur.setBlockFormat(bf);
            cur.setBlockCharFormat(mark);
        } else {
            cur.insertBlock(bf, mark);
        }
        // Each bulleted paragraph becomes a list of its own; discs carry no numbers, so
        // neighbouring lists still read as one.
        if (p.format.bullet) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            cur.createList(lf);
        }
        for (const RichRun& r : p.runs) cur.insertText(qs(r.text), richCharFormat(r.font));
    }
}

// The buttons of a button edit as actions at the edit's right edge, made again when they change.
void syncEditButtons(QLineEdit* le, ButtonEdit& be) {
    // The property marks the actions made here, so that others on the same edit stay. actions()
    // returns a copy of the list, and removing inside the loop does not disturb it.
    for (QAction* a : le->actions())
        if (a->property("qxEditButton").isValid()) {
            le->removeAction(a);
            // The action may be the one whose click led to this sync, so it is not deleted in the
            // middle of its own signal.
            a->deleteLater();
        }
    Watch<ButtonEdit> wbe(&be);
    for (int i = 0; i < int(be.buttons().size()); ++i) {
        const EditButton& b = be.buttons()[i];
        // A trailing action shows as an icon, so there has to be one: the glyph first, then the
        // image list, and last the caption drawn as an icon.
        QIcon icon = glyphIcon(b.glyph);
        if (icon.isNull()) icon = iconOf(be.images(), b.imageIndex);
        if (icon.isNull()) icon = textIcon(qs(b.caption));
        QAction* a = le->addAction(icon, QLineEdit::TrailingPosition);
        a->setProperty("qxEditButton", i);
        a->setText(qs(b.caption));
        a->setToolTip(qs(b.hint.empty() ? b.caption : b.hint));
        a->setVisible(b.visible);
        a->setEnabled(b.enabled);
        // The handler keeps the button's index by value. It fits as long as the order of the
        // buttons stands, so a changed list needs the actions made again.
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
    // The counter is held by pointer, so that hideEvent reads its value at that moment; it must
    // outlive the popup. The popup starts without a parent and is given to its edit by syncParts.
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
            const bool today = b == DateTimeEdit::CalendarButton::Today, now = b == DateTimeEdit::CalendarButton::Now;
            auto* pb = new QPushButton(today ? QStringLiteral("Сегодня")
                                       : now ? QStringLiteral("Сейчас")
                                             : QStringLiteral("Очистить"),
                                       this);
            pb->setObjectName(today ? "btnToday" : now ? "btnNow" : "btnClear");
            // The handlers here and below capture this. Their senders are children of the popup,
            // so the connections end with it.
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
                // The day crosses as year, month and day and not as a moment in time, so no time
                // zone can shift it.
                if (DateTimeEdit* x = edit_.get())
                    x->pickDay(sys_days{year{d.year()} / month{unsigned(d.month())} / day{unsigned(d.day())}});
            });
        });
    }
    QCalendarWidget* calendar = nullptr;

protected:
    void hideEvent(QHideEvent* e) override {
        QFrame::hideEvent(e);
        // Qt hides a popup by itself on a click elsewhere, and the model has to learn of it. A
        // nonzero counter means that a sync is doing the hiding, and the model must not be called
        // back then; the calendarOpen test avoids closing twice.
        if (DateTimeEdit* x = edit_.get(); x && !*syncing_ && x->calendarOpen()) guarded([&] { x->closeCalendar(); });
    }

private:
    Watch<DateTimeEdit> edit_;
    const int* syncing_;
};

// The edit of a spin edit: two small arrows at its right edge step the value.
class SpinLineEdit : public QLineEdit {
public:
    // The arrows are painted on the edit and are no widgets of their own, so a right text margin
    // of the same width keeps text and caret clear of them.
    SpinLineEdit(QWidget* parent, SpinEdit* spin) : QLineEdit(parent), spin_(spin) { setTextMargins(0, 0, kArrows, 0); }
    static constexpr int kArrows = 14;

protected:
    void paintEvent(QPaintEvent* e) override {
        // The edit paints first, or its background would cover the arrows.
        QLineEdit::paintEvent(e);
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        int x = width() - kArrows - 2, h = height() / 2;
        for (int half = 0; half < 2; ++half) {
            // With a height of 22, h is 11: the upper arrow takes rows 1 to 10 and the lower one
            // rows 12 to 21.
            opt.rect = QRect(x, half * h + 1, kArrows, h - 1);
            style()->drawPrimitive(half == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &opt, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The hit area must start at the same x as in paintEvent: in an edit 100 wide, a press
        // from 84 on belongs to the arrows. Such a press does not reach QLineEdit, so it moves no
        // caret, even when the spin is disabled and no step is made.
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

// Shows a rich edit in a QTextEdit. The revision drawn last is kept in the widget's "qxRevision"
// property, and sync redraws the document when the model's revision differs, so that a mere move
// of the caret does not rebuild the text.
class RichEditAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new QTextEdit(parent);
        // The formatting is the model's, so pasted text comes in plain. As the whole document is
        // drawn anew, undo steps kept by the widget would record redraws and not a person's edits.
        q->setAcceptRichText(false);
        q->setUndoRedoEnabled(false);
        markNative(q);
        Watch<RichEdit> wr(static_cast<RichEdit*>(&c));
        // As in a memo: the caret is the person's, the text and its
        // formatting are the model's.
        auto caretToModel = [p, wr, q] {
            RichEdit* x = wr.get();
            if (!x || p->syncing()) return;
            QTextCursor cur = q->textCursor();
            QString t = q->toPlainText();
            // The positions are converted against the widget's text, because Qt counts UTF-16
            // units while the model's strings are UTF-8.
            guarded([&] { x->select(fromQtPos(t, cur.anchor()), fromQtPos(t, cur.position())); });
        };
        QObject::connect(q, &QTextEdit::cursorPositionChanged, caretToModel);
        QObject::connect(q, &QTextEdit::selectionChanged, caretToModel);
        QObject::connect(q, &QTextEdit::textChanged, [p, wr, q] {
            RichEdit* x = wr.get();
            if (!x || p->syncing()) return;
            guarded([&] { x->acceptUserText(us(q->toPlainText())); });
            // The Watch is asked again, since the model's code that just ran may have destroyed
            // the control.
            if (RichEdit* y = wr.get()) {
                // Dropping the revision forces the next sync to redraw. If the model refused the
                // text, its revision may not have moved, and the widget would go on showing what
                // was typed.
                q->setProperty("qxRevision", QVariant());
                p->sync(*y, Change::Text);
            }
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* te = static_cast<QTextEdit*>(w);
        auto* r = static_cast<RichEdit*>(&c);
        QVariant shown = te->property("qxRevision");
        // An invalid property means a widget not drawn yet, or one whose text a person has just
        // changed.
        if (!shown.isValid() || shown.toInt() != r->revision()) {
            showRichDocument(te, r->document());
            te->setProperty("qxRevision", r->revision());
        }
        QString t = te->toPlainText();
        QTextCursor cur = te->textCursor();
        int anchor = toQtPos(t, r->anchor()), caret = toQtPos(t, r->caret());
        if (cur.anchor() != anchor || cur.position() != caret) {
            // setPosition refuses a position beyond the end of the document, so both are capped at
            // the length of the shown text.
            cur.setPosition(std::min<int>(anchor, t.size()));
            cur.setPosition(std::min<int>(caret, t.size()), QTextCursor::KeepAnchor);
            te->setTextCursor(cur);
        }
        te->setReadOnly(r->readOnly());
        te->setLineWrapMode(r->wordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        return true;
    }
    bool followsLookAndFeel() const override { return true; }
};

// Shows a memo in a QPlainTextEdit. No revision is kept as for the rich edit: sync compares the
// texts themselves, and equal text leaves the widget's document untouched.
class MemoAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new QPlainTextEdit(parent);
        markNative(q);
        Watch<Memo> wm(static_cast<Memo*>(&c));
        // The caret and selection a person makes with the mouse or the
        // arrows become the model's; typing goes through the model's keys.
        auto caretToModel = [p, wm, q] {
            Memo* x = wm.get();
            if (!x || p->syncing()) return;
            QTextCursor cur = q->textCursor();
            QString t = q->toPlainText();
            guarded([&] { x->select(fromQtPos(t, cur.anchor()), fromQtPos(t, cur.position())); });
        };
        QObject::connect(q, &QPlainTextEdit::cursorPositionChanged, caretToModel);
        QObject::connect(q, &QPlainTextEdit::selectionChanged, caretToModel);
        QObject::connect(q, &QPlainTextEdit::textChanged, [p, wm, q] {
            // Text that reached the widget by itself (its own menu, a drop):
            // typed into the model by its rules, then shown as the model has it.
            Memo* x = wm.get();
            if (!x || p->syncing()) return;
            guarded([&] { x->acceptUserText(us(q->toPlainText())); });
            if (Memo* y = wm.get()) p->sync(*y, Change::Text);
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* pe = static_cast<QPlainTextEdit*>(w);
        auto* m = static_cast<Memo*>(&c);
        QString t = qs(c.text());
        // The text goes first, because the positions below are worked out against t and may not
        // exist in the old text.
        applyTextChange(pe, t);
        QTextCursor cur = pe->textCursor();
        int anchor = toQtPos(t, m->anchor()), caret = toQtPos(t, m->caret());
        if (cur.anchor() != anchor || cur.position() != caret) {
            // The first call moves both ends and the second just the caret, so a selection made
            // backwards keeps its direction.
            cur.setPosition(anchor);
            cur.setPosition(caret, QTextCursor::KeepAnchor);
            pe->setTextCursor(cur);
        }
        pe->setReadOnly(m->readOnly());
        pe->setLineWrapMode(m->wordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        return true;
    }
    bool followsLookAndFeel() const override { return true; }
};

// A one-line edit; the kinds of edit add their parts through the hooks.
class EditAdapter : public ControlAdapter {
public:
    // The order is fixed: makeLineEdit picks the widget's class, the handlers are connected to it,
    // and addParts then adds what a kind needs once for the widget's life.
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* e = static_cast<Edit*>(&c);
        QLineEdit* q = makeLineEdit(*e, parent);
        markNative(q);
        Watch<Edit> we(e);
        auto caretToModel = [p, we, q] {
            Edit* x = we.get();
            if (!x || p->syncing()) return;
            QString t = q->text();
            int caret = q->cursorPosition(), anchor = caret;
            // QLineEdit does not tell the anchor, so it is taken as the end of the selection away
            // from the caret. With 2 to 5 selected, a caret at 2 gives anchor 5, and a caret at 5
            // gives anchor 2.
            if (q->hasSelectedText()) {
                int start = q->selectionStart(), end = start + q->selectionLength();
                anchor = caret == start ? end : start;
            }
            guarded([&] { x->select(fromQtPos(t, anchor), fromQtPos(t, caret)); });
        };
        QObject::connect(q, &QLineEdit::cursorPositionChanged, caretToModel);
        QObject::connect(q, &QLineEdit::selectionChanged, caretToModel);
        // textEdited is raised by a person's edits and not by setText, so the text written in sync
        // does not come back here.
        QObject::connect(q, &QLineEdit::textEdited, [p, we](const QString& text) {
            Edit* x = we.get();
            if (!x || p->syncing()) return;
            guarded([&] { x->acceptUserText(us(text)); });
            if (Edit* y = we.get()) p->sync(*y, Change::Text);
        });
        addParts(*e, q, presenter);
        return q;
    }
    bool sync(Control& c, QWidget* w, Change what, QtPresenter& presenter) const override {
        auto* le = static_cast<QLineEdit*>(w);
        auto* e = static_cast<Edit*>(&c);
        QString t = qs(c.text());
        // setText moves the caret to the end and clears the undo history, so equal text is left
        // alone.
        if (le->text() != t) le->setText(t);
        le->setReadOnly(e->readOnly());
        le->setEchoMode(e->passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
        // The mask is the edit's own character, not the style's.
        QString mask = e->passwordChar() ? QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                               .arg(uint(e->passwordChar()))
                                         : QString();
        // A new style sheet makes Qt style the widget again, so it is set when the string differs.
        // The character goes in as its code: "*" is written as 42.
        if (le->styleSheet() != mask) le->setStyleSheet(mask);
        syncLookupItems(*e, le);
        syncParts(*e, le, what, presenter);
        int anchor = toQtPos(t, e->anchor()), caret = toQtPos(t, e->caret());
        // As the classic edits hide theirs, the selection shows only while the edit has the focus.
        if (anchor == caret || !e->focused()) le->setCursorPosition(caret);
        else le->setSelection(anchor, caret - anchor);
        return true;
    }

protected:
    // The lookup items as the widget's completer (none without items).
    static void syncLookupItems(const Edit& e, QLineEdit* le) {
        QStringList items;
        for (const std::string& i : e.lookupItems()) items << qs(i);
        auto* model = le->completer() ? qobject_cast<QStringListModel*>(le->completer()->model()) : nullptr;
        if (items.isEmpty()) {
            if (le->completer()) le->setCompleter(nullptr);
            return;
        }
        // With the same items the completer stays, so a list that is dropped down survives the
        // syncs that typing causes.
        if (model && model->stringList() == items) return;
        // The edit is the completer's parent, and in that case setCompleter deletes the old
        // completer when a new one or null is set.
        auto* completer = new QCompleter(items, le);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        le->setCompleter(completer);
    }
    virtual QLineEdit* makeLineEdit(Edit&, QWidget* parent) const { return new QLineEdit(parent); }
    // What a kind of edit adds to its widget once (a button, an action).
    virtual void addParts(Edit&, QLineEdit*, QtPresenter&) const {}
    // What a kind of edit shows besides the text, before the caret is placed.
    virtual void syncParts(Edit&, QLineEdit*, Change, QtPresenter&) const {}
};

class NumberEditAdapter : public EditAdapter {
protected:
    void syncParts(Edit&, QLineEdit* le, Change, QtPresenter&) const override {
        le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
};

class ButtonEditAdapter : public EditAdapter {
protected:
    void syncParts(Edit& e, QLineEdit* le, Change what, QtPresenter&) const override {
        // Making the actions again on a text change would rebuild them at each keystroke. It
        // follows that a new widget shows no buttons until a sync reports one of these two
        // changes.
        if (what == Change::Structure || what == Change::Enabled) syncEditButtons(le, static_cast<ButtonEdit&>(e));
    }
};

class SpinEditAdapter : public EditAdapter {
protected:
    QLineEdit* makeLineEdit(Edit& e, QWidget* parent) const override {
        return new SpinLineEdit(parent, static_cast<SpinEdit*>(&e));
    }
};

// The model decides whether the calendar is open. The button calls openCalendar, and a later sync
// sees calendarOpen and shows the popup; a picked day, a pressed button or a click elsewhere goes
// to the model, and the sync after it takes the popup down.
class DateTimeEditAdapter : public EditAdapter {
protected:
    void addParts(Edit& e, QLineEdit* q, QtPresenter&) const override {
        auto* de = static_cast<DateTimeEdit*>(&e);
        // The kind is read once, when the widget is made: an edit that starts as Time gets no
        // calendar button, even if its kind changes later.
        if (de->kind() == DateTimeEdit::Kind::Time) return;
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
    void syncParts(Edit& e, QLineEdit* le, Change, QtPresenter& presenter) const override {
        auto* de = static_cast<DateTimeEdit*>(&e);
        // The popup is looked up among the edit's direct children, where setParent below puts it,
        // so the adapter needs no pointer to it.
        auto* popup = le->findChild<CalendarPopup*>(QString(), Qt::FindDirectChildrenOnly);
        // A popup that is already showing is left alone. A hidden one left over is replaced, so
        // that the buttons and the day are read from the model afresh.
        if (de->calendarOpen() && le->isVisible() && !(popup && popup->isVisible())) {
            delete popup;
            popup = new CalendarPopup(de, presenter.syncingCounter());
            // The flag has to be given again, since setParent without it would turn the popup into
            // a plain child drawn inside the edit. As a child it is deleted along with the edit.
            popup->setParent(le, Qt::Popup);
            using namespace std::chrono;
            year_month_day ymd{de->calendarDay()};
            // setSelectedDate does not raise clicked, so showing the model's day is not taken for
            // a pick.
            popup->calendar->setSelectedDate(QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))));
            // The popup is a window and is placed in screen coordinates, its top left corner at
            // the edit's lower left.
            popup->move(le->mapToGlobal(QPoint(0, le->height())));
            popup->show();
        } else if (!de->calendarOpen() && popup) {
            // calendarOpen is already false here, so hideEvent does not call the model again.
            // Deletion waits for the event loop, because a click inside the popup may have led to
            // this sync.
            popup->hide();
            popup->deleteLater();
        }
    }
};

} // namespace

// The adapters have no fields; what belongs to one control lives in its widget, its handlers or
// the widget's properties. One instance can therefore serve many controls, and a new adapter
// should keep to that.
QX_QT_ADAPTERS(QtEditAdapters) {
    registry.add<Edit>("TEdit", std::make_unique<EditAdapter>());
    registry.add<NumberEdit>("TNumberEdit", std::make_unique<NumberEditAdapter>());
    registry.add<ButtonEdit>("TButtonEdit", std::make_unique<ButtonEditAdapter>());
    registry.add<SpinEdit>("TSpinEdit", std::make_unique<SpinEditAdapter>());
    registry.add<DateTimeEdit>("TDateTimeEdit", std::make_unique<DateTimeEditAdapter>());
    registry.add<Memo>("TMemo", std::make_unique<MemoAdapter>());
    registry.add<RichEdit>("TRichEdit", std::make_unique<RichEditAdapter>());
}

} // namespace qx::ui::qt
