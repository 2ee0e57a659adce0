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
    defineProperty("FocusControl", [this] { return Variant(focusControl_ ? focusControl_->name() : std::string()); },
                   [this](const Variant& v) {
                       Form* f = form();
                       setFocusControl(f && !v.asString().empty() ? f->findControl(v.asString()) : nullptr);
                   });
}

int Label::textWidth() const {
    int widest = 0;
    std::istringstream in(text());
    std::string line;
    while (std::getline(in, line))
        widest = std::max(widest, int(utf8Length(line)));
    return int(std::lround(widest * font().size * 0.75));
}

int Label::textHeight() const {
    int lines = 1 + int(std::count(text().begin(), text().end(), '\n'));
    return int(std::lround(lines * font().size * 1.6));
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
    v = std::clamp(v, min_, std::max(min_, max_));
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
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    setPictureData(ss.str());
    return true;
}

void Image::setBitmap(std::shared_ptr<const qx::image::Picture> picture) {
    bitmap_ = std::move(picture);
    changed(Change::Data);
}

void Image::setImage(ImageList* list, int index) {
    images_ = list;
    imageIndex_ = index;
    changed(Change::Data);
}

} // namespace qx::ui
