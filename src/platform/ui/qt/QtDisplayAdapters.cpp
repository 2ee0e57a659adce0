/*
 * Shows labels, progress bars and pictures by copying the model's state into Qt widgets. The
 * adapters make a bare widget in create and fill it in sync, which rewrites the properties
 * whatever change was reported. Nothing flows back from these widgets to the model. The adapters
 * have no fields, so one registered instance can serve many controls.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPicture.h"
#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/Components.h"
#include "platform/ui/DisplayControls.h"

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

// What only shows: labels, progress bars and pictures.

namespace qx::ui::qt {

namespace {

class LabelAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override { return new QLabel(parent); }
    bool sync(Control& c, QWidget* w, Change, QtPresenter& p) const override {
        auto* lb = static_cast<QLabel*>(w);
        auto* l = static_cast<Label*>(&c);
        // A single "&" marks the key that focuses the label's control (it is
        // drawn underlined, never as a character); "&&" shows one ampersand.
        // Without a control to focus, Qt would draw the mark as it is.
        QWidget* buddy = l->focusControl() ? p.widgetOf(*l->focusControl()) : nullptr;
        QString text = qs(c.caption());
        if (!buddy && text.contains(QLatin1Char('&'))) {
            // Doubled ampersands are parked as the character 0x1 while the single ones are
            // removed, then come back as one: "Save && &Close" ends as "Save & Close". Removing
            // first would lose both kinds.
            text.replace(QLatin1String("&&"), QString(QChar(0x1)));
            text.remove(QLatin1Char('&'));
            text.replace(QChar(0x1), QLatin1Char('&'));
        }
        lb->setBuddy(buddy);
        lb->setText(text);
        lb->setWordWrap(l->wordWrap());
        lb->setAlignment(toQAlign(l->alignment()) | (l->wordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
        return true;
    }
};

class ProgressBarAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override { return new QProgressBar(parent); }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* pb = static_cast<QProgressBar*>(w);
        auto* x = static_cast<ProgressBar*>(&c);
        // The range goes first, because QProgressBar ignores a value that lies outside the range
        // it has at that moment.
        pb->setRange(int(x->min()), int(x->max()));
        pb->setValue(int(x->position()));
        return true;
    }
};

class ImageAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter&) const override {
        auto* w = new PictureWidget(parent);
        // A picture that takes the focus (a data-aware one) takes keys.
        if (c.canHaveFocus()) w->setFocusPolicy(Qt::StrongFocus);
        return w;
    }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        auto* lbi = static_cast<PictureWidget*>(w);
        auto* im = static_cast<Image*>(&c);
        QPixmap pm;
        // The picture's own data wins over the image list, whose index is checked because -1 or a
        // stale index may be set. With neither source, pm stays null and still replaces the pixmap
        // shown before.
        if (!im->pictureData().empty())
            pm.loadFromData(reinterpret_cast<const uchar*>(im->pictureData().data()), uint(im->pictureData().size()));
        else if (im->images() && im->imageIndex() >= 0 && im->imageIndex() < im->images()->count()) {
            const std::string& d = im->images()->dataAt(im->imageIndex());
            pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
        }
        lbi->setPixmap(pm);
        lbi->setBitmap(im->bitmap());
        lbi->setScaledContents(im->stretch() && !im->proportional());
        lbi->setAlignment(im->center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        return true;
    }
};

} // namespace

QX_QT_ADAPTERS(QtDisplayAdapters) {
    registry.add<Label>("TLabel", std::make_unique<LabelAdapter>());
    registry.add<ProgressBar>("TProgressBar", std::make_unique<ProgressBarAdapter>());
    registry.add<Image>("TImage", std::make_unique<ImageAdapter>());
}

} // namespace qx::ui::qt
