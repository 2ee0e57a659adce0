/*
 * Makes the cross table frame available to scripts as a class with methods, properties and events.
 * Constructing the module registers everything in one script unit, and destroying it takes those
 * entries out again. A property or method call turns the script value into a live frame and then
 * works directly on the frame's own fields, so no second copy of the settings is kept here. Events
 * run the other way: an adapter puts a closure into the frame or a data set, and that closure
 * calls the script procedure and may carry changed arguments back.
 */
#include "analysis/crosstable/csScriptCrossTableFunction.h"

#include "analysis/crosstable/UcsCrossTableFrame.h"
#include "core/data/StrProc.h"
#include "core/script/ClassRegistration.h"
#include "core/script/Events.h"
#include "core/script/HostObjects.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "platform/db/DataSet.h"
#include "ui/base/ScriptComponents.h"

#include <memory>
#include <string>
#include <vector>

using qx::script::ClassInfo;
using qx::script::componentAs;
using qx::script::componentOf;
using qx::script::componentRef;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;
using namespace qx::script::host;

namespace {

// Turns a script value into the frame behind it. A value with no living frame ends in a script
// error here, so the accessors that use this need no null check. The reference is meant for the
// current call; code that runs later holds a Watch instead, as linesOf does.
TcsCrossTableFrame& frameOf(Self v) {
    auto* f = componentAs<TcsCrossTableFrame>(v);
    if (!f) raiseError("Объект TcsCrossTableFrame не существует", "EAccessViolation");
    return *f;
}

// Ends every line with CR LF, the last one too. That lets an empty last line survive the way back
// through splitLines: the lines "A" and "" become "A\r\n\r\n", which splits into the same two
// lines.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Accepts CR, LF and CR LF as line ends. "A\r\nB" and "A\r\nB\r\n" both give A and B, and an empty
// text gives no lines at all. The last case matters for FieldsForTree, where an empty list selects
// the flat mode and a single empty line would select the tree mode.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(line);
            line.clear();
            // Takes CR LF as one break; without this step the LF would add an empty line after
            // each real one.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line without a line end still counts; an empty rest after a final line end does not.
    if (!line.empty()) out.push_back(line);
    return out;
}

// A string list of the frame (FieldsForTree and the like) as a TStrings
// that reads and writes the frame's own lines while the frame lives.
Variant linesOf(Self v, std::vector<std::string> TcsCrossTableFrame::*member) {
    // A missing frame raises an error at this point. Once the strings object exists it may outlive
    // the frame, so its callbacks ask the Watch each time: after the frame is gone, reading gives
    // an empty text and writing does nothing.
    TcsCrossTableFrame& f = frameOf(v);
    qx::ui::Watch<TcsCrossTableFrame> w(&f);
    qx::script::BoundText bound;
    bound.alive = f.lifeToken();
    bound.read = [w, member] {
        TcsCrossTableFrame* x = w.get();
        return x ? joinLines(x->*member) : std::string();
    };
    bound.write = [w, member](const std::string& text) {
        // Replaces the whole list with the lines of the new text, so one entry that contains a
        // line break comes back as two entries.
        if (TcsCrossTableFrame* x = w.get()) x->*member = splitLines(text);
    };
    return Variant::object(std::make_shared<qx::script::StringsObject>(std::move(bound)));
}

// The data set a script hands over, or nothing (nil, freed, no data set).
qx::db::DataSet* dataSetArg(const Variant& v) {
    if (qx::db::DataSet* d = qx::script::dataSetOf(v)) return d;
    return nullptr;
}

// A data set that is not assigned reads as nil. Otherwise the script gets a reference made with
// the frame's life token; the data set itself stays with its owner.
Variant dataSetValue(qx::db::DataSet* d, const TcsCrossTableFrame& f) {
    if (!d) return Variant::nil();
    return qx::script::trackedObject(d, "TDataSet", f.lifeToken(), "TDataSet");
}

// Binds the frame's event of that name to a script procedure.
std::shared_ptr<const qx::script::EventAdapterClass> frameEventAdapter(const char* adapterName) {
    // One adapter serves the three frame events and picks the handler by the upper-case event
    // name. Each branch keeps the same order: clear the old handler, stop if there is no new
    // binding (this is how a script detaches), install the closure, then set onReset. The closure
    // shares ownership of the binding, while the binding refers to the frame only through a Watch,
    // so neither keeps the other alive in a circle.
    return std::make_shared<qx::script::FunctionEventAdapter>(
        adapterName, [](const Variant& target, const qx::script::EventInfo& event, std::shared_ptr<qx::script::EventBinding> b) {
            auto* frame = componentAs<TcsCrossTableFrame>(target);
            if (!frame) raiseError("У объекта нет события " + event.name);
            qx::ui::Watch<TcsCrossTableFrame> watch(frame);
            if (event.upper == "ONSELECTCELL") {
                frame->OnSelectCell = nullptr;
                if (!b) return;
                frame->OnSelectCell = [b](qx::ui::Component* sender) {
                    std::vector<Variant> args{componentRef(sender)};
                    b->call(args);
                };
                // A reset may come after the frame has been freed, so it goes through the Watch
                // rather than the captured pointer.
                b->onReset = [watch] {
                    if (auto* f = watch.get()) f->OnSelectCell = nullptr;
                };
            } else if (event.upper == "ONPAINTCELL") {
                frame->OnPaintCell = nullptr;
                if (!b) return;
                frame->OnPaintCell = [b](qx::ui::Component* sender, int idRow, int idColumn, bool focused,
                                         qx::ui::Color& background, qx::ui::Color& font) {
                    // The colours travel as integers in places 4 and 5, and the script's changes
                    // are read back from the same places; a background of 0xF0CAA6 arrives as
                    // 15780518. A change in the order of these arguments must be repeated in the
                    // two lines that read them.
                    std::vector<Variant> args{componentRef(sender), Variant(std::int64_t{idRow}),
                                              Variant(std::int64_t{idColumn}), Variant(focused),
                                              Variant(std::int64_t{background}), Variant(std::int64_t{font})};
                    // When the call reports false, both colours stay as the frame passed them.
                    if (!b->call(args)) return;
                    background = qx::ui::Color(toInt(args[4]));
                    font = qx::ui::Color(toInt(args[5]));
                };
                b->onReset = [watch] {
                    if (auto* f = watch.get()) f->OnPaintCell = nullptr;
                };
            } else if (event.upper == "ONSETNEWVALUE") {
                frame->onSetNewValue = nullptr;
                if (!b) return;
                // The program's texts are UTF-8 throughout: the wide text and
                // the script's text are the same characters.
                frame->onSetNewValue = [b](qx::ui::Component* sender, int idRow, int idColumn, std::string& text) {
                    std::vector<Variant> args{componentRef(sender), Variant(std::int64_t{idRow}),
                                              Variant(std::int64_t{idColumn}), Variant(text)};
                    // Place 3 holds the entered text, which the script may replace; the frame then
                    // continues with the replacement. After a call that reports false the text is
                    // left as it was typed.
                    if (b->call(args)) text = toText(args[3]);
                };
                b->onReset = [watch] {
                    if (auto* f = watch.get()) f->onSetNewValue = nullptr;
                };
            } else {
                raiseError("У объекта нет события " + event.name);
            }
        });
}

// The cells' data set tells the script that a new cell's record was made,
// so that the script fills its other columns (the budget it belongs to).
std::shared_ptr<const qx::script::EventAdapterClass> newRecordEventAdapter() {
    // Works on the data set itself, not on the frame, and follows the same steps as
    // frameEventAdapter: clear, stop without a binding, install, set the reset.
    return std::make_shared<qx::script::FunctionEventAdapter>(
        "TfsNotifyEvent", [](const Variant& target, const qx::script::EventInfo& event, std::shared_ptr<qx::script::EventBinding> b) {
            qx::db::DataSet* d = qx::script::dataSetOf(target);
            if (!d) raiseError("У объекта нет события " + event.name);
            d->onNewRecord = nullptr;
            if (!b) return;
            // Captures the script's own reference to the data set, so the procedure receives as
            // its sender the same value the event was attached to.
            d->onNewRecord = [b, target](qx::db::DataSet&) {
                std::vector<Variant> args{target};
                b->call(args);
            };
            // Looks the data set up again from the reference at reset time and does nothing if
            // none is found.
            b->onReset = [target] {
                if (qx::db::DataSet* x = qx::script::dataSetOf(target)) x->onNewRecord = nullptr;
            };
        });
}

// The module keeps a plain reference to its unit and uses it again in the destructor, so the unit
// must outlive the module.
class TcsCrossTableFunction : public qx::script::Module {
public:
    explicit TcsCrossTableFunction(Unit& u) : unit_(u) {
        // Entries made from here until the mark is cleared at the end of the constructor belong to
        // this module, and the destructor removes them by that mark. A new registration must stay
        // between the two calls, or it would remain in the unit with lambdas of a module that is
        // gone.
        u.setOwnerMark(this);
        Reg r{u};
        ClassInfo* tree = r.cls("TVirtualStringTreeFreezeScroll", "TCustomControl");
        r.ctor(tree, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
            qx::ui::Component* owner = a.empty() ? nullptr : componentOf(a.at(0));
            // A call without an argument counts as having no owner. The flag is true exactly when
            // there is no owner that would free the component.
            return componentRef(new qx::ui::TVirtualStringTreeFreezeScroll(owner), owner == nullptr);
        });
        r.cls("TCustomFrame", "TScrollingWinControl");
        r.cls("TFrame", "TCustomFrame");
        ClassInfo* c = r.cls("TcsCrossTableFrame", "TFrame");
        r.ctor(c, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
            qx::ui::Component* owner = a.empty() ? nullptr : componentOf(a.at(0));
            return componentRef(new TcsCrossTableFrame(owner), owner == nullptr);
        });
        // The toolbar's checks are not made here: a script that calls these
        // has set what it needs.
        r.method(c, "procedure LoadData", [](Self v, auto&) {
            frameOf(v).LoadData();
            return Variant();
        });
        r.method(c, "procedure SaveData", [](Self v, auto&) {
            frameOf(v).SaveData();
            return Variant();
        });
        r.method(c, "procedure LoadGrid", [](Self v, auto&) {
            frameOf(v).LoadGrid();
            return Variant();
        });
        r.prop(c, "ToolBar", "TToolBar", [](Self v) { return componentRef(frameOf(v).ToolBar); });
        r.prop(c, "Modified", "Boolean", [](Self v) { return Variant(frameOf(v).Modified()); },
               [](Self v, const Variant& x) { frameOf(v).SetModified(toBool(x)); });
        r.prop(c, "StatusBar", "TStatusBar", [](Self v) { return componentRef(frameOf(v).StatusBar1); });
        r.prop(c, "VSTFS", "TVirtualStringTreeFreezeScroll", [](Self v) { return componentRef(frameOf(v).VSTFS); });
        // The three events share one adapter function; the name passed here differs because each
        // event has its own parameter list.
        u.addEvent(c, "onSelectCell", frameEventAdapter("TfsNotifyEvent"));
        u.addEvent(c, "onPaintCell", frameEventAdapter("TfsPaintCellEvent"));
        u.addEvent(c, "onSetNewValue", frameEventAdapter("TfsSetNewValueEvent"));

        // The frame's other published properties.
        r.prop(c, "ClientDataSet", "TcsQuery", [](Self v) {
            TcsCrossTableFrame& f = frameOf(v);
            // Makes the reference on the first read and keeps it in the frame, so later reads
            // return the same one. It is made again only when it is nil or no longer leads to a
            // live object.
            if (f.ScriptClientDataSet.isNil() || !f.ScriptClientDataSet.liveObject())
                f.ScriptClientDataSet = qx::script::trackedObject(static_cast<qx::db::DataSet*>(f.ClientDataSet()),
                                                                  "TcsQuery", f.lifeToken(), "TDataSet");
            return f.ScriptClientDataSet;
        });
        using DataSetGet = qx::db::DataSet* (TcsCrossTableFrame::*)() const;
        using DataSetSet = void (TcsCrossTableFrame::*)(qx::db::DataSet*);
        // Registers one data set property from its getter and setter pair. This helper may capture
        // by reference because it runs only inside the constructor; the accessors it creates are
        // called later and therefore hold the member pointers by value. Assigning nil, or a value
        // that is no data set, detaches the current one.
        auto dataSet = [&](const char* name, DataSetGet get, DataSetSet set) {
            r.prop(c, name, "TDataSet", [get](Self v) {
                TcsCrossTableFrame& f = frameOf(v);
                return dataSetValue((f.*get)(), f);
            },
                   [set](Self v, const Variant& x) { (frameOf(v).*set)(dataSetArg(x)); });
        };
        dataSet("DataSetRows", &TcsCrossTableFrame::DataSetRows, &TcsCrossTableFrame::SetDataSetRows);
        dataSet("DataSetColumns", &TcsCrossTableFrame::DataSetColumns, &TcsCrossTableFrame::SetDataSetColumns);
        dataSet("DataSetData", &TcsCrossTableFrame::DataSetData, &TcsCrossTableFrame::SetDataSetData);
        for (auto [name, member] : {std::pair{"FieldsForTree", &TcsCrossTableFrame::FieldsForTree},
                                    std::pair{"FieldNamesForRow", &TcsCrossTableFrame::FieldNamesForRow},
                                    std::pair{"FieldNamesForColumn", &TcsCrossTableFrame::FieldNamesForColumn}}) {
            // The accessors need a plain variable to capture, since lambdas cannot capture a
            // structured binding before C++20. The loops below do the same.
            auto m = member;
            r.prop(c, name, "TStrings", [m](Self v) { return linesOf(v, m); },
                   [m](Self v, const Variant& x) {
                       // Copies the lines out of the given list, so later changes to that list do
                       // not reach the frame. A value that is no string list leaves the property
                       // unchanged.
                       if (auto* s = qx::script::stringsOf(x)) frameOf(v).*m = s->lines();
                   });
        }
        for (auto [name, member] : {std::pair{"FieldIdForRow", &TcsCrossTableFrame::FieldIdForRow},
                                    std::pair{"FieldIdForColumn", &TcsCrossTableFrame::FieldIdForColumn},
                                    std::pair{"FieldNameForColumn", &TcsCrossTableFrame::FieldNameForColumn},
                                    std::pair{"FieldIdForRowInData", &TcsCrossTableFrame::FieldIdForRowInData},
                                    std::pair{"FieldIdForColumnInData", &TcsCrossTableFrame::FieldIdForColumnInData},
                                    std::pair{"FieldNameForData", &TcsCrossTableFrame::FieldNameForData},
                                    std::pair{"SumCaption", &TcsCrossTableFrame::SumCaption}}) {
            auto m = member;
            r.prop(c, name, "String", [m](Self v) { return Variant(frameOf(v).*m); },
                   [m](Self v, const Variant& x) { frameOf(v).*m = toText(x); });
        }
        // Short texts: at most 255 characters, as they are stored.
        for (auto [name, member] : {std::pair{"SumFormat", &TcsCrossTableFrame::SumFormat},
                                    std::pair{"DataFormat", &TcsCrossTableFrame::DataFormat}}) {
            auto m = member;
            // A longer text is cut without an error: of 300 characters the first 255 are kept.
            r.prop(c, name, "String", [m](Self v) { return Variant(frameOf(v).*m); },
                   [m](Self v, const Variant& x) { frameOf(v).*m = StrLeft(toText(x), 255); });
        }
        // Kept out of the text loop above because its setter also updates the caption of the
        // column on screen; storing the field alone would leave the old caption showing.
        r.prop(c, "CaptionOfTreeColumn", "String", [](Self v) { return Variant(frameOf(v).CaptionOfTreeColumn); },
               [](Self v, const Variant& x) { frameOf(v).SetCaptionOfTreeColumn(toText(x)); });
        for (auto [name, member] : {std::pair{"ShowSum", &TcsCrossTableFrame::ShowSum},
                                    std::pair{"ReadOnly", &TcsCrossTableFrame::ReadOnly},
                                    std::pair{"MultilineColumnTitle", &TcsCrossTableFrame::MultilineColumnTitle},
                                    std::pair{"MSExcelEditStyle", &TcsCrossTableFrame::MSExcelEditStyle}}) {
            auto m = member;
            r.prop(c, name, "Boolean", [m](Self v) { return Variant(frameOf(v).*m); },
                   [m](Self v, const Variant& x) { frameOf(v).*m = toBool(x); });
        }
        for (auto [name, member] : {std::pair{"DataColumnWidth", &TcsCrossTableFrame::DataColumnWidth},
                                    std::pair{"FirstColumnWidth", &TcsCrossTableFrame::FirstColumnWidth},
                                    std::pair{"SumColumnWidth", &TcsCrossTableFrame::SumColumnWidth}}) {
            auto m = member;
            // The value is narrowed to 16 bits, that is modulo 65536: 80 stays 80, and 65616 is
            // also stored as 80.
            r.prop(c, name, "Word", [m](Self v) { return Variant(std::int64_t{frameOf(v).*m}); },
                   [m](Self v, const Variant& x) { frameOf(v).*m = std::uint16_t(toInt(x)); });
        }
        // The event is added to the class, so it applies to any TcsQuery a script holds, not just
        // the frame's ClientDataSet. In a unit that does not know TcsQuery the event is left out
        // and the rest still registers.
        if (ClassInfo* q = u.findClass("TcsQuery")) u.addEvent(q, "OnNewRecord", newRecordEventAdapter());
        // The ids of the current cell have no setter: a script can read them but cannot move the
        // selection through them.
        r.prop(c, "IdValueCurrentRow", "Integer", [](Self v) { return Variant(std::int64_t{frameOf(v).IdValueCurrentRow()}); });
        r.prop(c, "IdValueCurrentColumn", "Integer",
               [](Self v) { return Variant(std::int64_t{frameOf(v).IdValueCurrentColumn()}); });
        u.setOwnerMark(nullptr);
    }
    ~TcsCrossTableFunction() override { unit_.removeByOwner(this); }

private:
    Unit& unit_;
};

} // namespace

std::unique_ptr<qx::script::Module> MakeCrossTableScriptModule(Unit& Unit) {
    return std::make_unique<TcsCrossTableFunction>(Unit);
}

void RegisterCrossTableScriptFunctions() {
    // Stores only a factory under the module's name; the classes enter a unit when the factory is
    // called for that unit, and each call makes a separate module.
    qx::script::registerModuleClass("TcsCrossTableFunction", [](Unit& u) { return MakeCrossTableScriptModule(u); });
}
