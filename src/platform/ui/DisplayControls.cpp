/*
 * Implements three display controls that start out of the tab order: a label that can grow to fit
 * its text, a progress bar and an image. Their named properties write through the same setters
 * that code calls, so both routes get the same clamping and notifications. Label changes lead to
 * adjustToText(), while the bar and the image report theirs through changed().
 */
#include "platform/ui/DisplayControls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace qx::ui {

// --- Label -------------------------------------------------------------------

Label::Label(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 65, 17);
    defineProperty("WordWrap", [this] { return Variant(wordWrap_); },
                   [this](const Variant& v) { setWordWrap(v.asBoolOr()); });
    defineProperty("Alignment", [this] { return Variant(int(alignment_)); },
                   [this](const Variant& v) { setAlignment(Alignment(v.asIntOr())); });
    defineProperty("AutoSize", [this] { return Variant(autoSize_); }, [this](const Variant& v) { setAutoSize(v.asBoolOr()); });
    defineProperty("Transparent", [this] { return Variant(transparent_); },
                   [this](const Variant& v) { setTransparent(v.asBoolOr()); });
    // Read and written as a control name, although a pointer is stored; no target reads as an
    // empty string.
    defineProperty("FocusControl", [this] { return Variant(focusControl_ ? focusControl_->name() : std::string()); },
                   [this](const Variant& v) {
                       // The name is looked up on the label's current form, so without a form, or
                       // with an empty name, the link is cleared.
                       Form* f = form();
                       setFocusControl(f && !v.asString().empty() ? f->findControl(v.asString()) : nullptr);
                   });
}

int Label::textWidth() const { return measureText(font(), text()).width; }

int Label::textHeight() const { return measureText(font(), text()).height; }

void Label::setText(std::string_view t) {
    // The base must store the text first, since adjustToText() measures what text() returns.
    Control::setText(t);
    adjustToText();
}

void Label::textMetricsChanged() {
    Control::textMetricsChanged();
    adjustToText();
}

// Only ever enlarges the label: shorter text leaves the bounds as they are. Wrapped labels keep
// their set width, and empty text changes nothing.
void Label::adjustToText() {
    if (!autoSize_ || wordWrap_ || text().empty()) return;
    const TextExtent need = measureText(font(), text());
    Rect r = bounds();
    if (need.width > r.width) {
        const int grow = need.width - r.width;
        // Keeps the aligned edge or centre in place. With left 100, width 65 and a needed width of
        // 90, grow is 25: right alignment moves left to 75, so the right edge stays at 165;
        // centring moves it by 12 to 88, the odd pixel going to the right.
        if (alignment_ == Alignment::Right) r.left -= grow;
        else if (alignment_ == Alignment::Center) r.left -= grow / 2;
        r.width = need.width;
    }
    r.height = std::max(r.height, need.height);
    if (r != bounds()) setBounds(r.left, r.top, r.width, r.height);
}

// --- ProgressBar, Image ------------------------------------------------------

ProgressBar::ProgressBar(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 150, 17);
    defineProperty("Position", [this] { return Variant(position_); },
                   [this](const Variant& v) { setPosition(v.asIntOr()); });
    defineProperty("Max", [this] { return Variant(max_); }, [this](const Variant& v) { setMax(v.asIntOr()); });
    defineProperty("Min", [this] { return Variant(min_); }, [this](const Variant& v) { setMin(v.asIntOr()); });
    defineProperty("Step", [this] { return Variant(step_); }, [this](const Variant& v) { setStep(v.asIntOr()); });
}

void ProgressBar::setPosition(int64_t v) {
    // std::clamp requires low <= high, which the inner max guarantees even while Min exceeds Max;
    // with Min 10 and Max 5 every position becomes 10.
    v = std::clamp(v, min_, std::max(min_, max_));
    // Compared after clamping, so pushing past the end of the range again sends no further
    // notification.
    if (v == position_) return;
    position_ = v;
    changed(Change::Value);
}

Image::Image(Component* owner) : Control(owner) {
    setTabStop(false);
    setBounds(0, 0, 105, 105);
    defineProperty("Stretch", [this] { return Variant(stretch_); }, [this](const Variant& v) { setStretch(v.asBoolOr()); });
    defineProperty("Center", [this] { return Variant(center_); }, [this](const Variant& v) { setCenter(v.asBoolOr()); });
    defineProperty("Proportional", [this] { return Variant(proportional_); },
                   [this](const Variant& v) { setProportional(v.asBoolOr()); });
}

bool Image::loadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened leaves the current picture in place.
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    setPictureData(ss.str());
    return true;
}

// Shares ownership of the picture, which is const here, and notifies even if the same one is set
// again.
void Image::setBitmap(std::shared_ptr<const qx::image::Picture> picture) {
    bitmap_ = std::move(picture);
    changed(Change::Data);
}

void Image::setImage(ImageList* list, int index) {
    // Stores the pointer and the index as given; the index is not checked against the list here.
    images_ = list;
    imageIndex_ = index;
    changed(Change::Data);
}

} // namespace qx::ui
