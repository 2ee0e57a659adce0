/*
 * Makes the Qt widgets for combo boxes, list boxes and radio groups and carries changes both ways.
 * Each adapter's create builds the widget, and sync later rewrites it from the model. The combo
 * and list handlers do nothing while the presenter is syncing, so what sync writes does not come
 * back as a person's choice. Handlers and row painters hold the control through a Watch and test
 * it before use, since a widget can outlive its control. Radio buttons are made anew at each sync.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtCanvas.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/ImageComboBox.h"
#include "platform/ui/ListControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// The lists: combo boxes (colour and picture ones too), list boxes and radio groups.

namespace qx::ui::qt {

namespace {

// A combo box whose list opening and closing reach the model.
class ComboWidget : public QComboBox {
public:
    ComboWidget(QWidget* parent, ComboBox* c, const int* syncing) : QComboBox(parent), combo_(c), syncing_(syncing) {}
    void showPopup() override {
        // The model hears of the opening before the list shows. If the model opened it,
        // droppedDown is already true and dropDown is not called a second time.
        if (ComboBox* c = combo_.get(); c && !*syncing_ && !c->droppedDown()) guarded([&] { c->dropDown(); });
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // The list is hidden before the model is told. A hide while the model already counts the
        // list as closed is not reported.
        if (ComboBox* c = combo_.get(); c && !*syncing_ && c->droppedDown()) guarded([&] { c->closeUp(true); });
    }

private:
    Watch<ComboBox> combo_;
    // Points at the presenter's live counter, not a copy, so the counter must outlive the widget.
    // Non-zero means the presenter is writing to widgets.
    const int* syncing_;
};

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
        // The row's rectangle is in the view's coordinates: with rows 16 high and no scrolling,
        // the third row starts at top 32, and the model must draw from there.
        const QRect& r = option.rect;
        bool disabled = !(index.flags() & Qt::ItemIsEnabled);
        bool painted = false;
        guarded([&] {
            painted = paint_(index.row(), canvas, {r.left(), r.top(), r.width(), r.height()},
                             option.state & QStyle::State_Selected, disabled);
        });
        // The painter gets its state back before Qt may draw the row itself, so a pen or font set
        // by the model does not leak into this row or the next.
        p->restore();
        if (!painted) QStyledItemDelegate::paint(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Combo boxes pass an empty function and keep Qt's height; list boxes pass the model's.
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
    // A one-pixel pen draws one pixel beyond the given width and height, so 23 by 13 outlines the
    // full 24 by 14 picture.
    p.drawRect(0, 0, 23, 13);
    p.end();
    return QIcon(pm);
}

class ComboBoxAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* co = static_cast<ComboBox*>(&c);
        auto* q = new ComboWidget(parent, co, presenter.syncingCounter());
        markNative(q);
        Watch<ComboBox> wc(co);
        // A view does not own its delegate; making the combo its parent gets it deleted with the
        // combo.
        q->view()->setItemDelegate(new OwnerDrawDelegate(
            q,
            [wc](int row, Canvas& canvas, const Rect& r, bool selected, bool disabled) {
                ComboBox* x = wc.get();
                if (!x || !x->ownerDraw()) return false;
                x->drawItem(row, canvas, r, {selected, disabled});
                return true;
            },
            {}));
        // Qt sends activated for a person's choice only, and also when the current item is picked
        // again.
        QObject::connect(q, QOverload<int>::of(&QComboBox::activated), [p, wc](int i) {
            guarded([&] { if (ComboBox* x = wc.get(); x && !p->syncing()) x->selectByUser(i); });
        });
        QObject::connect(q, &QComboBox::editTextChanged, [p, wc](const QString& t) {
            ComboBox* x = wc.get();
            if (!x || p->syncing() || x->style() != ComboBox::Style::DropDown) return;
            // Text the model already holds is not sent back to it.
            if (qs(x->text()) != t) {
                int i = x->indexOf(us(t));
                // Typed text that indexOf finds counts as choosing that item. Any other text is
                // kept as free text through Control's own setText, past any override in ComboBox.
                if (i >= 0) x->selectByUser(i);
                else x->Control::setText(us(t));
            }
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* co = static_cast<QComboBox*>(w);
        auto* x = static_cast<ComboBox*>(&c);
        co->setEditable(x->style() == ComboBox::Style::DropDown);
        QStringList items;
        for (const auto& i : x->items()) items << qs(i);
        QStringList current;
        for (int i = 0; i < co->count(); ++i) current << co->itemText(i);
        // Refilling drops the current index, icons and enabled states, so it happens only when the
        // texts differ, and all three are set after it.
        if (current != items) {
            co->clear();
            co->addItems(items);
        }
        syncIcons(c, co);
        // The enabled state belongs to the items of the combo's standard model; with another kind
        // of model this step is skipped.
        if (auto* m = qobject_cast<QStandardItemModel*>(co->model()))
            for (int i = 0; i < m->rowCount(); ++i)
                if (QStandardItem* it = m->item(i); it && it->isEnabled() != x->itemEnabled(i))
                    it->setEnabled(x->itemEnabled(i));
        syncImages(c, co);
        co->setCurrentIndex(x->itemIndex());
        // Choosing an index writes that item's text into the edit, so the model's text, which may
        // match no item, goes in afterwards. Equal text is left alone because setting it would
        // move the caret.
        if (co->isEditable() && co->currentText() != qs(x->text())) co->setEditText(qs(x->text()));
        co->setMaxVisibleItems(std::max(1, x->dropDownRows()));
        // Opening comes last, when rows and selection are in place, and waits until the combo
        // itself is visible.
        if (x->droppedDown() && !co->view()->isVisible() && co->isVisible()) co->showPopup();
        if (!x->droppedDown() && co->view()->isVisible()) co->hidePopup();
        return true;
    }

protected:
    // The pictures of the items: a colour's swatch (before the items'
    // enabled states are shown), a picture combo's images (after).
    virtual void syncIcons(Control&, QComboBox*) const {}
    virtual void syncImages(Control&, QComboBox*) const {}
};

class ColorComboBoxAdapter : public ComboBoxAdapter {
protected:
    void syncIcons(Control& c, QComboBox* co) const override {
        auto* cc = static_cast<ColorComboBox*>(&c);
        // An item for which colorAt gives nothing keeps the icon it has.
        for (int i = 0; i < co->count(); ++i)
            if (auto col = cc->colorAt(i)) co->setItemIcon(i, swatch(*col));
    }
};

class ImageComboBoxAdapter : public ComboBoxAdapter {
protected:
    void syncImages(Control& c, QComboBox* co) const override {
        auto* ic = static_cast<ImageComboBox*>(&c);
        // Runs at every sync, so a changed picture shows even when the item texts are the same.
        for (int i = 0; i < co->count(); ++i) co->setItemIcon(i, iconOf(ic->images(), ic->imageIndexAt(i)));
    }
};

class ListBoxAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QtPresenter* p = &presenter;
        auto* q = new QListWidget(parent);
        markNative(q);
        Watch<ListBox> wl(static_cast<ListBox*>(&c));
        // Lets Qt measure one row and use its height for all, which fits a model that gives one
        // height per list.
        q->setUniformItemSizes(true);
        q->setItemDelegate(new OwnerDrawDelegate(
            q,
            [wl](int row, Canvas& canvas, const Rect& r, bool selected, bool) {
                ListBox* x = wl.get();
                if (!x || x->style() != ListBox::Style::OwnerDrawFixed) return false;
                // Whether the row looks disabled is asked of the model, not taken from the view's
                // item flag as for a combo.
                x->drawItem(row, canvas, r, {selected, false, !x->enabledChain()});
                return true;
            },
            [wl] { return wl.get() ? wl->itemHeight() : 16; }));
        // Unlike activated, this signal also comes when sync clears the list or sets the row, so
        // the syncing test is needed here. Row -1 means that no row is current.
        QObject::connect(q, &QListWidget::currentRowChanged, [p, wl](int r) {
            guarded([&] { if (ListBox* x = wl.get(); x && !p->syncing()) x->setItemIndex(r); });
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* lw = static_cast<QListWidget*>(w);
        auto* x = static_cast<ListBox*>(&c);
        QStringList items;
        for (const auto& i : x->items()) items << qs(i);
        // With the same number of rows only changed texts are rewritten, so the list is not
        // cleared and keeps its scroll position.
        if (lw->count() != items.size()) {
            lw->clear();
            lw->addItems(items);
        } else {
            for (int i = 0; i < items.size(); ++i)
                if (lw->item(i)->text() != items[i]) lw->item(i)->setText(items[i]);
        }
        lw->setCurrentRow(x->itemIndex());
        return true;
    }
};

class RadioGroupAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override {
        auto* q = new QGroupBox(parent);
        markNative(q);
        new QVBoxLayout(q);
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* rg = static_cast<RadioGroup*>(&c);
        auto* box = static_cast<QGroupBox*>(w);
        box->setTitle(qs(c.caption()));
        auto* lay = box->layout();
        // takeAt hands over the layout item but does not delete its button, so both are deleted
        // here.
        while (QLayoutItem* it = lay->takeAt(0)) {
            delete it->widget();
            delete it;
        }
        Watch<RadioGroup> wr(rg);
        for (int i = 0; i < int(rg->items().size()); ++i) {
            auto* r = new QRadioButton(qs(rg->items()[i]), box);
            // Qt sends clicked for a click, not for setChecked, so the handler below needs no
            // syncing test.
            r->setChecked(i == rg->itemIndex());
            r->setFocusPolicy(Qt::NoFocus);
            QObject::connect(r, &QRadioButton::clicked, [wr, i] {
                guarded([&] { if (RadioGroup* x = wr.get()) x->setItemIndex(i); });
            });
            lay->addWidget(r);
        }
        return true;
    }
};

} // namespace

// Each cast in the adapters relies on the type named here. Colour and picture boxes need entries
// of their own, as the plain combo adapter sets no icons.
QX_QT_ADAPTERS(QtListAdapters) {
    registry.add<ComboBox>("TComboBox", std::make_unique<ComboBoxAdapter>());
    registry.add<ColorComboBox>("TColorComboBox", std::make_unique<ColorComboBoxAdapter>());
    registry.add<ImageComboBox>("TImageComboBox", std::make_unique<ImageComboBoxAdapter>());
    registry.add<ListBox>("TListBox", std::make_unique<ListBoxAdapter>());
    registry.add<RadioGroup>("TRadioGroup", std::make_unique<RadioGroupAdapter>());
}

} // namespace qx::ui::qt
