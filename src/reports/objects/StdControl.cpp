/*
 * Ties a report object to the live control it owns. Properties, templates and scripts reach the
 * control by name: font and colour live in the control itself, while the other values are stored
 * by the base class first and a few are then passed on. Events travel the other way, from the
 * control's click or change to RunOwnScript. The control is moved between the hidden host form and
 * a running dialog's form, but control_ owns it throughout. Subclasses supply the control through
 * AttachControl and may supply a list of lines through Lines.
 */
#include "reports/objects/StdControl.h"

#include <algorithm>
#include <pugixml.hpp>

#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "platform/os/TextCase.h"
#include "platform/ui/ControlPicture.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "ui/base/EditCtrl.h"

using namespace qx::report;

namespace {

// Font.Style: 1 italic, 2 bold, 4 underline, 8 strike-out.
int styleBits(const qx::ui::Font& f) {
    // Bold and underlined text gives 2 + 4 = 6.
    return (f.italic ? 1 : 0) | (f.bold ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
}

// Sets all four styles, so a bit that is absent switches its style off: 10 turns on bold and
// strike-out and clears italic and underline. Higher bits are ignored.
void setStyleBits(qx::ui::Font& f, std::int64_t bits) {
    f.italic = bits & 1;
    f.bold = bits & 2;
    f.underline = bits & 4;
    f.strikeOut = bits & 8;
}

// Colours are the form model's values (0x00BBGGRR; system colours
// 0x800000nn), which scripts see as integers.
qx::ui::Color colorOf(const Variant& v) { return static_cast<qx::ui::Color>(v.toInt() & 0xFFFFFFFF); }
// The way back, colorOf, keeps the low 32 bits, so a script may also pass a system colour as a
// negative number: -2147483643 becomes 0x80000005.
Variant colorValue(qx::ui::Color c) { return Variant(static_cast<std::int64_t>(c)); }

} // namespace

TfrStdControl::TfrStdControl() = default;

// Defined here because the header only declares the control's class, and unique_ptr needs the
// complete type to delete it.
TfrStdControl::~TfrStdControl() = default;

// A control attached earlier is destroyed here, since the returned pointer is dropped.
void TfrStdControl::AttachControl(std::unique_ptr<qx::ui::Control> control) {
    (void)ReplaceControl(std::move(control));
}

// A null argument is allowed and leaves the object without a control, which is why most other
// methods test control_ first.
std::unique_ptr<qx::ui::Control> TfrStdControl::ReplaceControl(std::unique_ptr<qx::ui::Control> control) {
    std::unique_ptr<qx::ui::Control> old = std::move(control_);
    if (old) {
        // The handlers capture this object, and the control may outlive it once handed back.
        // Clearing both covers either way it was bound.
        old->OnClick = nullptr;
        old->OnChange = nullptr;
    }
    control_ = std::move(control);
    if (!control_) return old;
    control_->setParent(&DialogHostForm());
    auto run = [this](qx::ui::Component*) { RunOwnScript(); };
    // Lookup combo boxes and date or time edits run the script when their
    // value changes; every other control when it is clicked.
    if (dynamic_cast<TcsLookupCombobox*>(control_.get()) || dynamic_cast<qx::ui::DateTimeEdit*>(control_.get()))
        control_->OnChange = run;
    else
        control_->OnClick = run;
    return old;
}

// A script can set off its own control's event again; runningScript_ makes that inner call return
// at once instead of recursing.
void TfrStdControl::RunOwnScript() {
    TfrReport* report = Report();
    if (!report || !report->Running() || runningScript_) return;
    runningScript_ = true;
    // The destructor clears the flag even when the script throws; otherwise the object's script
    // would never run again. The object itself must still exist at that point.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{runningScript_};
    report->RunObjectScript(*this);
}

// Names match in any Latin case. A name not known here, including an unknown FONT. member, goes to
// the base class in its original spelling.
bool TfrStdControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = qx::os::upperLatin(name);
    if (control_) {
        const qx::ui::Font& f = control_->font();
        if (n == "FONT.NAME") value = Variant(f.name);
        else if (n == "FONT.SIZE") value = Variant(static_cast<std::int64_t>(f.size));
        else if (n == "FONT.STYLE") value = Variant(static_cast<std::int64_t>(styleBits(f)));
        else if (n == "FONT.COLOR") value = colorValue(f.color);
        else if (n == "COLOR") value = colorValue(control_->color());
        else return TfrControl::GetProperty(name, value);
        return true;
    }
    return TfrControl::GetProperty(name, value);
}

bool TfrStdControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    if (!control_) return TfrControl::SetProperty(name, value);
    if (n.rfind("FONT.", 0) == 0) {
        // The font is changed as a copy and set back whole, so the other font values stay as they
        // are.
        qx::ui::Font f = control_->font();
        if (n == "FONT.NAME") f.name = value.toString();
        else if (n == "FONT.SIZE") f.size = static_cast<int>(value.toInt());
        else if (n == "FONT.STYLE") setStyleBits(f, value.toInt());
        else if (n == "FONT.COLOR") f.color = colorOf(value);
        else return TfrControl::SetProperty(name, value);
        control_->setFont(f);
        return true;
    }
    // The control's colour, not the fill of a printed object.
    if (n == "COLOR") {
        control_->setColor(colorOf(value));
        return true;
    }
    // The engine keeps the object's own values first.
    if (!TfrControl::SetProperty(name, value)) return false;
    // From here on the base class has accepted the value, so the control is given the object's
    // fields and not the raw argument. Setting Left to 40 in a running dialog stores x first and
    // then moves the control to 40.
    TfrReport* report = Report();
    const bool running = report && report->Running();
    if (n == "ENABLED") control_->setEnabled(Enabled);
    else if (n == "VISIBLE") control_->setVisible(Visible);
    // In the designer these move the object alone; in a running dialog the
    // control moves at once.
    else if (running && (n == "LEFT" || n == "X")) control_->setLeft(static_cast<int>(x));
    else if (running && (n == "TOP" || n == "Y")) control_->setTop(static_cast<int>(y));
    else if (running && (n == "WIDTH" || n == "DX")) control_->setWidth(static_cast<int>(dx));
    else if (running && (n == "HEIGHT" || n == "DY")) control_->setHeight(static_cast<int>(dy));
    return true;
}

// The base owns no list, so list calls such as ITEMS.ADD fall through to TfrControl unless a
// subclass overrides this.
std::vector<std::string>* TfrStdControl::Lines(std::string_view) { return nullptr; }

void TfrStdControl::LinesChanged(std::string_view) {}

bool TfrStdControl::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    const std::string n = qx::os::upperLatin(name);
    // Counts as handled even when the control cannot take the focus.
    if (n == "SETFOCUS") {
        if (control_ && control_->canFocus()) control_->setFocus();
        return true;
    }
    // The methods of a list of lines: ITEMS.ADD, ITEMS.CLEAR, ITEMS.DELETE,
    // ITEMS.INDEXOF, the count, and the lines by number (ITEMS.GET, ITEMS.SET).
    const size_t dot = n.find('.');
    if (dot == std::string::npos) return TfrControl::CallMethod(name, args, result);
    // The name is split at the first dot: "Items.Add" becomes the list ITEMS and the operation
    // ADD.
    const std::string list = n.substr(0, dot), op = n.substr(dot + 1);
    std::vector<std::string>* lines = Lines(list);
    if (!lines) return TfrControl::CallMethod(name, args, result);
    // A missing argument reads as an empty Variant, so a short argument list never reads past its
    // end.
    auto arg = [&args](size_t i) { return i < args.size() ? args[i] : Variant(); };
    // Turns an argument into a valid line number or -1. With three lines, 0 to 2 pass, while 3 and
    // -5 both give -1.
    auto index = [&](size_t i) -> long {
        const std::int64_t k = arg(i).toInt();
        return k >= 0 && k < static_cast<std::int64_t>(lines->size()) ? static_cast<long>(k) : -1;
    };
    if (op == "ADD") {
        lines->push_back(arg(0).toString());
        // The result is the new line's number: adding to two lines returns 2.
        result = Variant(static_cast<std::int64_t>(lines->size() - 1));
    } else if (op == "CLEAR") {
        lines->clear();
    } else if (op == "DELETE") {
        // A number out of range deletes nothing and raises no error.
        if (const long k = index(0); k >= 0) lines->erase(lines->begin() + k);
    } else if (op == "INDEXOF") {
        // The comparison is exact, case included. The loop stops at the first match, so duplicates
        // give the lowest number; no match gives -1.
        std::int64_t found = -1;
        const std::string wanted = arg(0).toString();
        for (size_t i = 0; i < lines->size() && found < 0; ++i)
            if ((*lines)[i] == wanted) found = static_cast<std::int64_t>(i);
        result = Variant(found);
        // Operations that only read return before LinesChanged, so the control is not refreshed
        // for nothing.
        return true;
    } else if (op == "COUNT") {
        result = Variant(static_cast<std::int64_t>(lines->size()));
        return true;
    } else if (op == "GET") {
        const long k = index(0);
        result = Variant(k >= 0 ? (*lines)[static_cast<size_t>(k)] : std::string());
        return true;
    } else if (op == "SET") {
        const long k = index(0);
        if (k < 0) return true;
        (*lines)[static_cast<size_t>(k)] = arg(1).toString();
    } else {
        return TfrControl::CallMethod(name, args, result);
    }
    // Reached by ADD, CLEAR, DELETE and a SET within range, after the list has its new content.
    LinesChanged(list);
    return true;
}

void TfrStdControl::Save(pugi::xml_node& node) const {
    TfrControl::Save(node);
    if (!control_) return;
    const qx::ui::Font& f = control_->font();
    node.append_attribute("background") = control_->color();
    node.append_attribute("font") = f.name.c_str();
    node.append_attribute("fontSize") = f.size;
    // A plain font writes no style. Load reads the missing attribute as 0 and clears all four
    // styles, so the two must stay in step.
    if (const int bits = styleBits(f)) node.append_attribute("fontStyle") = bits;
    node.append_attribute("fontColor") = f.color;
}

void TfrStdControl::Load(const pugi::xml_node& node) {
    TfrControl::Load(node);
    if (!control_) return;
    qx::ui::Font f = control_->font();
    f.name = node.attribute("font").as_string(f.name.c_str());
    // Keeps a template's size within 1 and kMaxFontSize; a stored 0 becomes 1. A missing size
    // keeps the control's current one.
    f.size = std::clamp(node.attribute("fontSize").as_int(f.size), 1, static_cast<int>(kMaxFontSize));
    setStyleBits(f, node.attribute("fontStyle").as_int());
    f.color = node.attribute("fontColor").as_uint(f.color);
    control_->setFont(f);
    control_->setColor(node.attribute("background").as_uint(control_->color()));
    // The control does not follow the object's fields by itself, so they are passed on once the
    // base class has loaded.
    control_->setEnabled(Enabled);
    control_->setVisible(Visible);
}

// Copies by writing the object to XML and loading it into the target. Save and Load are virtual,
// so a subclass's values travel too, but a value that Save leaves out is not copied.
void TfrStdControl::CopyInto(TfrStdControl& target) const {
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Object");
    Save(node);
    target.Name = Name;
    target.Load(node);
}

void TfrStdControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrControl::DesignProperties(list);
    list.push_back({"Color", frdtColor, {}, {}});
    list.push_back({"Enabled", frdtBoolean, {}, {}});
    list.push_back({"Font", frdtHasEditor, {}, EditFont});
    for (const char* n : {"Font.Name", "Font.Size", "Font.Style", "Font.Color"}) list.push_back({n, frdtNone, {}, {}});
    list.push_back({"OnClick", frdtHasEditor | frdtOneObject, {}, [](TfrDesigner& d, TfrView& v) {
                        if (ObjectScriptEditor()) ObjectScriptEditor()(d, v);
                    }});
}

// The dialog starts from the given object's font, and cancelling returns before BeforeChange. The
// chosen font replaces the whole font of each selected control, and the given object changes only
// if it is in the selection.
void TfrStdControl::EditFont(TfrDesigner& designer, TfrView& object) {
    auto* self = dynamic_cast<TfrStdControl*>(&object);
    if (!self || !self->control_) return;
    qx::ui::FontDialogRequest request;
    request.font = self->control_->font();
    if (!qx::ui::runFontDialog(request)) return;
    designer.BeforeChange();
    for (TfrView* v : designer.Selection())
        if (auto* c = dynamic_cast<TfrStdControl*>(v); c && c->control_ && !(c->Restrictions & frrfDontModify))
            c->control_->setFont(request.font);
    designer.AfterChange();
}

// Needs an attached control. The pointer returned is borrowed: control_ stays the owner while the
// form is the parent.
qx::ui::Control* TfrStdControl::CreateControl(qx::ui::Form& form) {
    control_->setName(Name);
    control_->setParent(&form);
    return control_.get();
}

void TfrStdControl::ReleaseControl(qx::ui::Control& control) {
    // A control swapped out by ReplaceControl in the meantime is not the wrapped one any more, so
    // it is left alone.
    if (&control == control_.get()) control_->setParent(&DialogHostForm());
}

std::string TfrStdControl::DesignPicture() {
    if (!control_) return {};
    qx::ui::Form& host = DialogHostForm();
    if (control_->parent() != &host) control_->setParent(&host);
    // The control paints at the object's size in the off-screen host form.
    control_->setBounds(0, 0, static_cast<int>(dx), static_cast<int>(dy));
    if (!host.visible()) host.setVisible(true);
    return qx::ui::controlPicture(*control_);
}

// `lines` must not be the object's own Script, or restoring the saved script would overwrite the
// edit.
void TfrStdControl::EditEventLines(qx::report::TfrDesigner& designer, qx::report::TfrView& object,
                                   std::vector<std::string>& lines) {
    if (!qx::report::ObjectScriptEditor()) return;
    std::vector<std::string> own = object.Script;
    object.Script = lines;
    // Runs even if the editor throws. The edited lines are taken out before the object's own
    // script goes back; the other order would lose them.
    struct Back {
        qx::report::TfrView& object;
        std::vector<std::string>& lines;
        std::vector<std::string>& own;
        ~Back() {
            lines = object.Script;
            object.Script = std::move(own);
        }
    } back{object, lines, own};
    qx::report::ObjectScriptEditor()(designer, object);
}
