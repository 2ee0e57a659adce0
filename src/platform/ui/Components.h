#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Control.h"

#include <string>
#include <vector>

namespace qx::ui {

// Runs OnTimer every Interval milliseconds from the application's message
// loop (ProcessMessages, or the presenter's loop on screen).
class Timer : public Component {
public:
    explicit Timer(Component* owner = nullptr);
    ~Timer() override;
    std::string className() const override { return "TTimer"; }
    QX_ANCESTRY(Timer, Component)

    int interval() const { return interval_; }
    void setInterval(int ms);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    bool active() const { return enabled_ && interval_ > 0 && OnTimer != nullptr; }
    int64_t dueAt() const { return dueAt_; }
    // Starts the interval again from now.
    void restart();
    void fire();

    NotifyEvent OnTimer;

private:
    int interval_ = 1000;
    bool enabled_ = true;
    int64_t dueAt_ = 0;
};

// A list of small pictures that tool bars, menus, trees and grids pick by index.
class ImageList : public Component {
public:
    explicit ImageList(Component* owner = nullptr, int width = 16, int height = 16);
    std::string className() const override { return "TImageList"; }
    QX_ANCESTRY(ImageList, Component)
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int w, int h) { width_ = w; height_ = h; }
    // Adds encoded picture bytes (PNG, BMP) under a name; returns the index.
    int add(std::string name, std::string bytes);
    int count() const { return int(entries_.size()); }
    int indexOf(std::string_view name) const;  // -1 when missing
    const std::string& nameAt(int i) const { return entries_.at(i).name; }
    const std::string& dataAt(int i) const { return entries_.at(i).bytes; }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::string name, bytes;
    };
    int width_, height_;
    std::vector<Entry> entries_;
};

// Named pictures (encoded PNG or BMP bytes) that the program registers at
// start-up: button glyphs such as "CSBBOK", which the presenter draws for a
// button whose Glyph names them. A glyph twice as wide as it is high holds
// the normal and the disabled picture side by side.
void registerGlyph(std::string name, std::string bytes);
// Null when no glyph of that name was registered.
const std::string* findGlyph(std::string_view name);

// The program's own mouse pointers (positive numbers, as the picture viewer's
// open and closed hand and its magnifiers): a picture and its hot spot.
struct CursorPicture {
    std::string bytes;
    int hotX = 0, hotY = 0;
};
void registerCursor(Cursor id, std::string bytes, int hotX, int hotY);
// Null when no picture was registered under that number.
const CursorPicture* findCursor(Cursor id);

} // namespace qx::ui
