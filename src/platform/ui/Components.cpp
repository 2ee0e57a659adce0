/*
 * Holds a timer, an indexed picture list and two process-wide lookup tables, one for glyphs by
 * name and one for cursors by id. A timer does not count by itself: it registers with the
 * application and keeps the due time that fire() moves on. The tables are filled by the register
 * functions and read by the find functions, which hand out pointers into them.
 */
#include "platform/ui/Components.h"

#include <map>

#include "platform/ui/Application.h"
#include "platform/os/TextCase.h"

namespace qx::ui {

Timer::Timer(Component* owner) : Component(owner) {
    restart();
    // Announced after restart(), so the due time is already set.
    app().timerChanged(this);
    defineProperty("Interval", [this] { return Variant(interval_); },
                   [this](const Variant& v) { setInterval(int(v.asIntOr())); });
    defineProperty("Enabled", [this] { return Variant(enabled_); },
                   [this](const Variant& v) { setEnabled(v.asBoolOr()); });
}

Timer::~Timer() { app().timerDestroyed(this); }

void Timer::setInterval(int ms) {
    interval_ = ms;
    restart();
}

void Timer::setEnabled(bool v) {
    // Setting the same value leaves the running interval alone, while setInterval starts it again
    // each time.
    if (v == enabled_) return;
    enabled_ = v;
    restart();
}

void Timer::restart() { dueAt_ = app().nowMs() + interval_; }

void Timer::fire() {
    // Restarted before the handler, so the handler's running time does not delay the next due time
    // and an interval it sets stays in force.
    restart();
    if (OnTimer) OnTimer(this);
}

ImageList::ImageList(Component* owner, int width, int height) : Component(owner), width_(width), height_(height) {
    defineProperty("Width", [this] { return Variant(width_); }, [this](const Variant& v) { width_ = int(v.asIntOr()); });
    defineProperty("Height", [this] { return Variant(height_); }, [this](const Variant& v) { height_ = int(v.asIntOr()); });
    defineProperty("Count", [this] { return Variant(count()); });
}

int ImageList::add(std::string name, std::string bytes) {
    entries_.push_back({std::move(name), std::move(bytes)});
    return int(entries_.size()) - 1;
}

int ImageList::indexOf(std::string_view name) const {
    // Names may repeat, as add() does not check; the lowest index wins.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (sameName(entries_[i].name, name)) return int(i);
    return -1;
}

namespace {
std::map<std::string, std::string, std::less<>>& glyphTable() {
    // Built on first use, so registering works even during static initialisation.
    static std::map<std::string, std::string, std::less<>> table;
    return table;
}
} // namespace

void registerGlyph(std::string name, std::string bytes) { glyphTable()[qx::os::upperLatin(name)] = std::move(bytes); }

const std::string* findGlyph(std::string_view name) {
    auto& t = glyphTable();
    auto it = t.find(qx::os::upperLatin(name));
    return it == t.end() ? nullptr : &it->second;
}

} // namespace qx::ui

namespace qx::ui {

namespace {
std::map<Cursor, CursorPicture>& cursorTable() {
    static std::map<Cursor, CursorPicture> table;
    return table;
}
} // namespace

void registerCursor(Cursor id, std::string bytes, int hotX, int hotY) {
    cursorTable()[id] = CursorPicture{std::move(bytes), hotX, hotY};
}

const CursorPicture* findCursor(Cursor id) {
    auto& t = cursorTable();
    auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

} // namespace qx::ui
