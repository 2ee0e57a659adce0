#pragma once

// What shows without being edited: labels, progress bars and pictures.

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::image {
struct Picture;
}

namespace qx::ui {

class ImageList;

class Label : public Control {
public:
    explicit Label(Component* owner = nullptr);
    std::string className() const override { return "TLabel"; }
    QX_ANCESTRY(Label, Control)
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v) { wordWrap_ = v; changed(Change::Text); adjustToText(); }
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v) { autoSize_ = v; adjustToText(); }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; changed(Change::Text); }
    void setText(std::string_view t) override;
    bool transparent() const { return transparent_; }
    void setTransparent(bool v) { transparent_ = v; }
    Control* focusControl() const { return focusControl_.get(); }
    void setFocusControl(Control* c) { focusControl_ = c; }
    // The room the text takes at the label's font (measureText). Layout
    // code that sizes boxes by their text uses it.
    int textWidth() const;
    int textHeight() const;

protected:
    void textMetricsChanged() override;

private:
    // An auto-sized label on one line grows to its text: wider (to the
    // right, to the left when right-aligned, both ways when centred) and
    // taller. It never shrinks, so a label laid out wider keeps its place.
    void adjustToText();

    bool wordWrap_ = false, autoSize_ = true, transparent_ = false;
    Alignment alignment_ = Alignment::Left;
    Watch<Control> focusControl_;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Component* owner = nullptr);
    std::string className() const override { return "TProgressBar"; }
    QX_ANCESTRY(ProgressBar, Control)
    int64_t min() const { return min_; }
    int64_t max() const { return max_; }
    int64_t position() const { return position_; }
    void setMin(int64_t v) { min_ = v; changed(Change::Value); }
    void setMax(int64_t v) { max_ = v; changed(Change::Value); }
    void setPosition(int64_t v);
    void stepIt() { setPosition(position_ + step_); }
    void setStep(int64_t s) { step_ = s; }

private:
    int64_t min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

// A picture: encoded image bytes (PNG, JPEG, BMP), an image of an image
// list, or a decoded picture (Bitmap) drawn scaled to the control's bounds,
// which is how the picture viewer shows a zoomed picture.
class Image : public Control {
public:
    explicit Image(Component* owner = nullptr);
    std::string className() const override { return "TImage"; }
    QX_ANCESTRY(Image, Control)
    const std::string& pictureData() const { return data_; }
    void setPictureData(std::string bytes) { data_ = std::move(bytes); changed(Change::Data); }
    bool loadFromFile(const std::string& path);
    void clearPicture() { setPictureData({}); }
    bool stretch() const { return stretch_; }
    void setStretch(bool v) { stretch_ = v; changed(Change::State); }
    bool center() const { return center_; }
    void setCenter(bool v) { center_ = v; changed(Change::State); }
    bool proportional() const { return proportional_; }
    void setProportional(bool v) { proportional_ = v; changed(Change::State); }
    ImageList* images() const { return images_.get(); }
    int imageIndex() const { return imageIndex_; }
    void setImage(ImageList* list, int index);
    // Shared with its owner, never changed in place: a new picture is a new
    // pointer. Drawn instead of PictureData while set.
    const std::shared_ptr<const qx::image::Picture>& bitmap() const { return bitmap_; }
    void setBitmap(std::shared_ptr<const qx::image::Picture> picture);

private:
    std::string data_;
    std::shared_ptr<const qx::image::Picture> bitmap_;
    bool stretch_ = false, center_ = false, proportional_ = false;
    Watch<ImageList> images_;
    int imageIndex_ = -1;
};

} // namespace qx::ui
