/*
 * Passes each font or colour request to a replaceable runner, one per dialog kind for the whole
 * program. The components copy their fields into a request, run it and take the choice back only
 * on true, so a cancelled dialog leaves them unchanged. Their Execute method, reachable by name,
 * ends in the same execute().
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"

namespace qx::ui {

namespace {

// The two runner types differ in signature, so each instantiation has its own static, empty until
// a setter fills it.
template <class Runner>
Runner& slot() {
    static Runner r;
    return r;
}

template <class Runner, class Request>
bool run(Request& request, const char* what) {
    // An empty std::function tests false; calling it would throw.
    if (!slot<Runner>()) {
        app().writeProtocol(std::string(what) + " cancelled without a screen: " + request.title);
        return false;
    }
    Runner r = slot<Runner>();  // the runner may be replaced while the dialog is open
    return r(request);
}

} // namespace

FontDialogRunner setFontDialogRunner(FontDialogRunner r) {
    // Moving out leaves the slot unspecified, so the next line must assign it, even when r is
    // empty.
    FontDialogRunner old = std::move(slot<FontDialogRunner>());
    slot<FontDialogRunner>() = std::move(r);
    return old;
}

ColorDialogRunner setColorDialogRunner(ColorDialogRunner r) {
    ColorDialogRunner old = std::move(slot<ColorDialogRunner>());
    slot<ColorDialogRunner>() = std::move(r);
    return old;
}

bool runFontDialog(FontDialogRequest& request) { return run<FontDialogRunner>(request, "Font dialog"); }
bool runColorDialog(ColorDialogRequest& request) { return run<ColorDialogRunner>(request, "Colour dialog"); }

FontDialog::FontDialog(Component* owner) : Component(owner) {
    defineMethod("Execute", [this](const std::vector<Variant>&) { return Variant(execute()); });
}

bool FontDialog::execute() {
    // maxSize keeps its default 0, so no size limit is requested.
    FontDialogRequest r{title, font};
    if (!runFontDialog(r)) return false;
    font = r.font;
    return true;
}

ColorDialog::ColorDialog(Component* owner) : Component(owner) {
    defineProperty("Color", [this] { return Variant(int64_t(color)); },
                   [this](const Variant& v) { color = Color(v.asIntOr()); });
    defineMethod("Execute", [this](const std::vector<Variant>&) { return Variant(execute()); });
}

bool ColorDialog::execute() {
    ColorDialogRequest r{title, color};
    if (!runColorDialog(r)) return false;
    color = r.color;
    return true;
}

} // namespace qx::ui
