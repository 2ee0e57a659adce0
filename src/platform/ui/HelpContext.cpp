/*
 * Keeps help contexts in a map by form address and the help event in one slot, both shared by the
 * whole program; callHelpContext hands a context number to that event.
 */
#include "platform/ui/HelpContext.h"

#include "platform/ui/Form.h"

#include <map>
#include <memory>

namespace qx::ui {

namespace {

struct Entry {
    std::weak_ptr<void> alive;  // the form's life: a freed form's address may be reused
    int context = 0;
};

std::map<const Form*, Entry>& contexts() {
    static std::map<const Form*, Entry> m;
    return m;
}

HelpEvent& event() {
    static HelpEvent e;
    return e;
}

} // namespace

int helpContext(const Form& form) {
    auto& m = contexts();
    auto it = m.find(&form);
    if (it == m.end()) return 0;
    // The address alone proves nothing: an entry counts while its token is the one this form
    // holds. Otherwise it is erased and the form reads 0.
    if (it->second.alive.expired() || it->second.alive.lock() != form.lifeToken().lock()) {
        m.erase(it);
        return 0;
    }
    return it->second.context;
}

void setHelpContext(Form& form, int context) {
    auto& m = contexts();
    // Entries of freed forms go as new ones come.
    for (auto it = m.begin(); it != m.end();) it = it->second.alive.expired() ? m.erase(it) : std::next(it);
    m[&form] = {form.lifeToken(), context};
}

HelpEvent setHelpEvent(HelpEvent e) {
    HelpEvent was = std::move(event());
    event() = std::move(e);
    return was;
}

bool callHelpContext(int context) {
    // Runs a copy, so a handler that installs another event does not destroy the function it is
    // running in.
    HelpEvent e = event();
    if (!e) return false;
    bool callHelp = true;
    e(1, context, callHelp);
    return true;
}

} // namespace qx::ui
