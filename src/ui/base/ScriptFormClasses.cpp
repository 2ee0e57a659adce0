/*
 * Publishes the application's forms, controls, menus, trees, dialogs, pictures, screen and data
 * sources to scripts as Delphi-style classes. Installing it only hands over a callback; the
 * callback then runs in two steps, the first registering the component classes and the second the
 * data source and the input boxes. Each registered accessor takes the script value, resolves it to
 * a C++ object on every call, and turns the result back into a Variant. Things that are not
 * components themselves, such as tree nodes, fonts and pictures, get small wrapper objects that
 * hold a raw pointer with a life token. A wrapper whose address() is null stands for something
 * already gone, so pointers are tested before use.
 */
#include "ui/base/ScriptComponents.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "core/script/ClassRegistration.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"

namespace qx::script {

namespace {

using namespace host;

// Turns a value that refers to no component into a script error instead of a null pointer. The
// dereference that follows depends on raiseError not returning.
qx::ui::Component& comp(Self v) {
    qx::ui::Component* c = componentOf(v);
    if (!c) raiseError("Компонент не существует", "EAccessViolation");
    return *c;
}

// Serves both as a presence test and as a type test: dynamic_cast of a null pointer is null, so a
// component that no longer exists is reported as a cast error here, not as the access violation
// comp() raises. The cls argument only supplies the name for the message and takes no part in the
// check, so it has to be kept in step with T by hand.
template <class T>
T& ctl(Self v, const char* cls) {
    auto* c = dynamic_cast<T*>(componentOf(v));
    if (!c) raiseError(std::string("Объект не является ") + cls, "EInvalidCast");
    return *c;
}

// Narrows to int without a range check: 4294967296 would become 0. That is why the indexed
// properties below compare the 64-bit value with their bounds first and narrow only after that.
int idx(const Variant& v) { return static_cast<int>(toInt(v)); }

StreamObject& strm(Self v) { return self<StreamObject>(v, "TStream"); }

// A control's multi-line property as the text of a string list.
BoundText boundLines(qx::ui::Component& c, std::string property) {
    // Both lambdas keep the component by reference and so must not run once it is destroyed; the
    // life token passed first lets the holder find that out. The property name is copied into each
    // lambda, because the parameter ends with this call.
    return {c.lifeToken(), [&c, property] { return toText(c.property(property)); },
            [&c, property](const std::string& text) { c.setProperty(property, qx::ui::Variant(text)); }};
}

using Factory = std::function<qx::ui::Component*(qx::ui::Component* owner)>;

// Wraps "new T(owner)" for one component type, so that constructors of many types can be kept in a
// table and called alike. The result is a plain owning pointer; construct() settles who is
// responsible for it.
template <class T>
Factory make() {
    return [](qx::ui::Component* owner) -> qx::ui::Component* { return new T(owner); };
}

// The common path of the component constructors. The flag given to componentRef is true just when
// there is no owner, the case where no other component answers for the new object's lifetime.
Variant construct(const Factory& f, const Variant& ownerArg) {
    qx::ui::Component* owner = componentOf(ownerArg);
    qx::ui::Component* c = f(owner);
    // A form gets created() once it is fully constructed and before the script sees it. The
    // factory returns a base pointer, so the cast is what tells forms from other components.
    if (auto* form = dynamic_cast<qx::ui::Form*>(c)) form->created();
    return componentRef(c, owner == nullptr);
}

// A script's handle to a tree node. Nodes carry no life token of their own, so the handle keeps
// the token of the tree and looks its node up again whenever it is used.
class TreeNodeObject : public ScriptObject {
public:
    TreeNodeObject(qx::ui::TreeView* tree, qx::ui::TreeNode* node) : tree_(tree), alive_(tree->lifeToken()), node_(node) {}
    void* address() const noexcept override {
        // This test has to come first: tree_ may be touched only while the token shows that the
        // tree still exists. The loop after it compares pointers and never reads through node_, so
        // a node that was deleted does no harm there.
        if (alive_.expired()) return nullptr;
        // A node the tree has removed reads as nil.
        for (qx::ui::TreeNode* n : tree_->allNodes())
            if (n == node_) return node_;
        return nullptr;
    }
    std::string className() const override { return "TTreeNode"; }
    // Goes through address(), so the caller gets null for a removed node or a destroyed tree,
    // never the stored pointer unchecked.
    qx::ui::TreeNode* node() const { return static_cast<qx::ui::TreeNode*>(address()); }
    qx::ui::TreeView* tree() const { return alive_.expired() ? nullptr : tree_; }

private:
    qx::ui::TreeView* tree_;
    std::weak_ptr<void> alive_;
    qx::ui::TreeNode* node_;
};

// Makes a new wrapper on each call. Two reads of the same node therefore give different objects,
// which agree only in address().
Variant nodeRef(qx::ui::TreeView* tree, qx::ui::TreeNode* n) {
    if (!n) return Variant::nil();
    return Variant::object(std::make_shared<TreeNodeObject>(tree, n));
}

} // namespace

// Sits between two unnamed namespaces to have external linkage; inside either of them it could not
// be called from other source files.
Variant treeNodeRef(qx::ui::TreeView* tree, qx::ui::TreeNode* n) { return nodeRef(tree, n); }

namespace {

qx::ui::TreeNode& node(Self v) {
    auto* o = dynamic_cast<TreeNodeObject*>(v.liveObject());
    if (!o) raiseError("Узел дерева не существует", "EAccessViolation");
    return *o->node();
}

// The font of a control as an object: Edit1.Font.Size := 10.
class FontObject : public ScriptObject {
public:
    // Holds no font data. Reads and writes go to the "Font." properties of the component, so
    // several font objects of one control always agree. The address is that of the component,
    // stored as a Component pointer, which is the type component() casts it back to.
    explicit FontObject(qx::ui::Component* c) : c_(c), alive_(c->lifeToken()) {}
    void* address() const noexcept override { return alive_.expired() ? nullptr : c_; }
    std::string className() const override { return "TFont"; }
    qx::ui::Component* component() const { return static_cast<qx::ui::Component*>(address()); }

private:
    qx::ui::Component* c_;
    std::weak_ptr<void> alive_;
};

// Checks the component as well as the wrapper, since a script can keep a font object longer than
// the control it came from.
qx::ui::Component& fontOwner(Self v) {
    auto* f = dynamic_cast<FontObject*>(v.liveObject());
    if (!f || !f->component()) raiseError("Шрифт не существует", "EAccessViolation");
    return *f->component();
}

// One type for TPicture and its graphic classes, with two ways of working. With an image, the
// picture bytes live in that image control; without one, they live in the Store. The JPEG options
// are in the Store in both cases.
class PictureObject : public ScriptObject {
public:
    // What a picture made by a script holds; its graphic views share it.
    struct Store {
        std::string data;
        bool grayscale = false;
        int scale = 0, performance = 0;  // TJPEGScale, TJPEGPerformance
    };
    // store_ is never null after construction, which store() relies on. A wrapper made without a
    // given Store gets one of its own.
    explicit PictureObject(std::string cls, qx::ui::Image* image = nullptr, std::shared_ptr<Store> store = nullptr)
        : class_(std::move(cls)), image_(image), alive_(image ? image->lifeToken() : std::weak_ptr<void>()),
          store_(store ? std::move(store) : std::make_shared<Store>()) {}
    void* address() const noexcept override {
        // The token is tested only when there is an image: a picture made by a script has an empty
        // weak_ptr, and an empty weak_ptr also counts as expired, so without the image_ test such
        // a picture would read as nil from the start.
        if (freed_ || (image_ && alive_.expired())) return nullptr;
        return const_cast<PictureObject*>(this);
    }
    std::string className() const override { return class_; }
    // Refuses for a picture that belongs to an image control and for a view, as neither is the
    // script's to end. Otherwise it only marks this wrapper; the Store itself goes when the last
    // wrapper sharing it does.
    bool free() override {
        if (image_ || view_) return false;
        freed_ = true;
        return true;
    }
    std::string data() const { return image_ ? image_->pictureData() : store_->data; }
    void setData(std::string d) {
        if (image_) image_->setPictureData(std::move(d));
        else store_->data = std::move(d);
    }
    Store& store() const { return *store_; }
    // The same picture seen as one of its graphic classes (Picture.Bitmap);
    // the picture keeps it, so a script does not free it.
    Variant view(std::string cls) const {
        // The new wrapper shares both the image and the Store, so bytes loaded through
        // Picture.Bitmap are seen through Picture too. freed_ is not shared: a view of a
        // script-made picture stays usable after that picture is freed, because it holds the Store
        // as well.
        auto v = std::make_shared<PictureObject>(std::move(cls), image_, store_);
        v->alive_ = alive_;
        v->view_ = true;
        return Variant::object(v);
    }

private:
    std::string class_;
    qx::ui::Image* image_;
    std::weak_ptr<void> alive_;
    std::shared_ptr<Store> store_;
    bool freed_ = false;
    bool view_ = false;
};

// Serves bitmaps, icons and JPEG images as well as TPicture, since all of them are the same C++
// type and differ only in the class name they report.
PictureObject& pic(Self v) { return self<PictureObject>(v, "TPicture"); }

// Runs in the first step. An ancestor is registered before its descendants, and later blocks call
// r.cls again with a known name to reach a class and add members to it. Lambdas registered here
// outlive this function, so they capture what they need by value and never hold r.
void registerComponents(Reg& r) {
    installComponentReflector();
    ClassInfo* persistent = r.cls("TPersistent", "TObject");
    r.method(persistent, "procedure Assign(Source: TPersistent)", [](Self v, auto& a) {
        auto* d = componentOf(v);
        auto* s = componentOf(a[0]);
        if (!d || !s) raiseError("Нельзя присвоить объект", "EConvertError");
        // Copies property by property. The name is left out because it identifies one component
        // and the copy must keep its own. Whether trySetProperty took a value is not looked at, so
        // one that is not taken does not end the copy.
        for (const std::string& n : s->propertyNames())
            if (n != "NAME") d->trySetProperty(n, s->property(n));
        return Variant();
    });
    ClassInfo* component = r.cls("TComponent", "TPersistent");
    r.ctor(component, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        return construct(make<qx::ui::Component>(), a[0]);
    });
    r.prop(component, "Owner", "TComponent", [](Self v) { return componentRef(comp(v).owner()); });
    r.prop(component, "ComponentCount", "Integer", [](Self v) { return Variant(static_cast<std::int64_t>(comp(v).components().size())); });
    r.indexed(component, "Components", "Integer", "TComponent", [](Self v, auto& a) {
        const auto& cs = comp(v).components();
        std::int64_t i = toInt(a[0]);
        // The range is checked on the 64-bit value before the cast to size_t; with three
        // components, 0 to 2 pass, while -1 and 3 go to listIndexError. Cast first, -1 would turn
        // into a huge index.
        if (i < 0 || i >= static_cast<std::int64_t>(cs.size())) listIndexError(i);
        return componentRef(cs[static_cast<std::size_t>(i)]);
    });
    r.method(component, "function FindComponent(const AName: String): TComponent", [](Self v, auto& a) {
        return componentRef(comp(v).findComponent(toText(a[0])));
    });

    ClassInfo* control = r.cls("TControl", "TComponent");
    ClassInfo* win = r.cls("TWinControl", "TControl");
    r.cls("TGraphicControl", "TControl");
    r.cls("TCustomControl", "TWinControl");
    r.cls("TScrollingWinControl", "TWinControl");
    ClassInfo* customForm = r.cls("TCustomForm", "TScrollingWinControl");
    ClassInfo* form = r.cls("TForm", "TCustomForm");
    r.prop(control, "Parent", "TWinControl", [](Self v) { return componentRef(ctl<qx::ui::Control>(v, "TControl").parent()); },
           [](Self v, const Variant& p) { ctl<qx::ui::Control>(v, "TControl").setParent(componentAs<qx::ui::Control>(p)); });
    r.method(control, "procedure Show", [](Self v, auto&) {
        auto& c = ctl<qx::ui::Control>(v, "TControl");
        // A form is shown through its own show() and not just by the visible flag. Since the
        // method is registered on TControl, the distinction has to be made at run time.
        if (auto* f = dynamic_cast<qx::ui::Form*>(&c)) f->show();
        else c.setVisible(true);
        return Variant();
    });
    r.method(control, "procedure Hide", [](Self v, auto&) {
        ctl<qx::ui::Control>(v, "TControl").setVisible(false);
        return Variant();
    });
    r.method(control, "procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)", [](Self v, auto& a) {
        ctl<qx::ui::Control>(v, "TControl").setBounds(idx(a[0]), idx(a[1]), idx(a[2]), idx(a[3]));
        return Variant();
    });
    for (const char* e : {"OnClick", "OnDblClick", "OnEnter", "OnExit", "OnChange", "OnResize"})
        r.u.addEvent(control, e, notifyEventAdapter());
    // Key events are declared from TWinControl down, so the TGraphicControl branch, with labels,
    // images and splitters, does not get them.
    r.u.addEvent(win, "OnKeyDown", keyEventAdapter());
    r.u.addEvent(win, "OnKeyUp", keyEventAdapter());
    r.u.addEvent(win, "OnKeyPress", keyPressEventAdapter());
    r.prop(control, "Font", "TFont", [](Self v) { return Variant::object(std::make_shared<FontObject>(&comp(v))); });
    r.prop(win, "ControlCount", "Integer", [](Self v) {
        return Variant(static_cast<std::int64_t>(ctl<qx::ui::Control>(v, "TWinControl").children().size()));
    });
    r.indexed(win, "Controls", "Integer", "TControl", [](Self v, auto& a) {
        const auto& cs = ctl<qx::ui::Control>(v, "TWinControl").children();
        std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= static_cast<std::int64_t>(cs.size())) listIndexError(i);
        return componentRef(cs[static_cast<std::size_t>(i)]);
    });

    ClassInfo* font = r.cls("TFont", "TPersistent");
    for (auto [name, type] : {std::pair{"Name", "String"}, {"Size", "Integer"}, {"Color", "Integer"}}) {
        // The full property name, such as "Font.Size", is built once per pass and copied into both
        // lambdas, which are called long after the loop has ended.
        std::string key = std::string("Font.") + name;
        r.prop(font, name, type, [key](Self v) { return fontOwner(v).property(key); },
               [key](Self v, const Variant& x) { fontOwner(v).setProperty(key, x); });
    }
    r.u.addSet("TFontStyles", "fsBold, fsItalic, fsUnderline, fsStrikeOut");
    // A set travels as an integer with one bit per element in the declared order, so fsBold, the
    // first, is bit 0. The getter yields 1 or 0, and the setter masks with 1: a value of 5 gives 5
    // & 1 = 1 and turns bold on, while 4 turns it off.
    r.prop(font, "Style", "TFontStyles", [](Self v) {
        return Variant(std::int64_t{fontOwner(v).property("Font.Bold").asBoolOr(false) ? 1 : 0});
    }, [](Self v, const Variant& x) { fontOwner(v).setProperty("Font.Bold", qx::ui::Variant((toInt(x) & 1) != 0)); });

    r.ctor(form, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) { return construct(make<qx::ui::Form>(), a[0]); });
    r.ctor(form, "constructor CreateNew(AOwner: TComponent)", [](const ClassInfo*, auto& a) { return construct(make<qx::ui::Form>(), a[0]); });
    r.method(customForm, "function ShowModal: Integer", [](Self v, auto&) {
        return Variant(static_cast<std::int64_t>(ctl<qx::ui::Form>(v, "TForm").showModal()));
    });
    r.method(customForm, "procedure Close", [](Self v, auto&) {
        ctl<qx::ui::Form>(v, "TForm").close();
        return Variant();
    });
    r.method(customForm, "procedure Release", [](Self v, auto&) {
        auto& f = ctl<qx::ui::Form>(v, "TForm");
        // The form is freed from the message queue and not here, so a handler of that very form
        // can call Release and still return into a living object. The watch covers a form
        // destroyed before the posted call runs. A form without an owner is left alone, since its
        // lifetime is tied to the script's reference.
        qx::ui::app().post([w = qx::ui::Watch<qx::ui::Form>(&f)] {
            if (auto* p = w.get(); p && p->owner()) p->free();
        });
        return Variant();
    });

    // One row per class a script can create with nothing but an owner. Rows are registered from
    // top to bottom, so an ancestor from this table has to stand above its descendants, as TEdit
    // does above TMaskEdit.
    struct Simple {
        const char* name;
        const char* ancestor;
        Factory factory;
    };
    const Simple simple[] = {
        {"TButton", "TWinControl", make<qx::ui::Button>()},
        {"TEdit", "TWinControl", make<qx::ui::Edit>()},
        {"TMaskEdit", "TEdit", make<qx::ui::MaskEdit>()},
        {"TMemo", "TWinControl", make<qx::ui::Memo>()},
        {"TLabel", "TGraphicControl", make<qx::ui::Label>()},
        {"TPanel", "TCustomControl", make<qx::ui::Panel>()},
        {"TGroupBox", "TCustomControl", make<qx::ui::GroupBox>()},
        {"TScrollBox", "TScrollingWinControl", make<qx::ui::ScrollBox>()},
        {"TCheckBox", "TWinControl", make<qx::ui::CheckBox>()},
        {"TRadioGroup", "TCustomControl", make<qx::ui::RadioGroup>()},
        {"TComboBox", "TWinControl", make<qx::ui::ComboBox>()},
        {"TListBox", "TWinControl", make<qx::ui::ListBox>()},
        {"TTreeView", "TWinControl", make<qx::ui::TreeView>()},
        {"TToolBar", "TWinControl", make<qx::ui::ToolBar>()},
        {"TToolButton", "TGraphicControl", make<qx::ui::ToolButton>()},
        {"TStatusBar", "TWinControl", make<qx::ui::StatusBar>()},
        {"TPageControl", "TWinControl", make<qx::ui::PageControl>()},
        {"TTabSheet", "TWinControl", make<qx::ui::TabSheet>()},
        {"TSplitter", "TGraphicControl", make<qx::ui::Splitter>()},
        {"TProgressBar", "TWinControl", make<qx::ui::ProgressBar>()},
        {"TImage", "TGraphicControl", make<qx::ui::Image>()},
        {"TTimer", "TComponent", make<qx::ui::Timer>()},
        {"TImageList", "TComponent", make<qx::ui::ImageList>()},
        {"TMainMenu", "TMenu", make<qx::ui::MainMenu>()},
        {"TPopupMenu", "TMenu", make<qx::ui::PopupMenu>()},
        {"TMenuItem", "TComponent", make<qx::ui::MenuItem>()},
        {"TDBCtrlGrid", "TWinControl", make<qx::ui::DBCtrlGrid>()},
    };
    // Has to come before the loop, because TMainMenu and TPopupMenu name it as their ancestor. It
    // has no factory and gets no constructor.
    r.cls("TMenu", "TComponent");
    for (const Simple& sc : simple) {
        ClassInfo* c = r.cls(sc.name, sc.ancestor);
        // The table is local to this function, so the constructor lambda keeps its own copy of the
        // factory, not a reference to the row.
        Factory f = sc.factory;
        r.ctor(c, "constructor Create(AOwner: TComponent)", [f](const ClassInfo*, auto& a) { return construct(f, a[0]); });
    }
    // These calls give a name and an ancestor and nothing more, which lets the type be named and
    // placed in the class tree. TApplication gets its members further down.
    r.cls("TListView", "TWinControl");
    r.cls("TListItem", "TPersistent");
    r.cls("TListItems", "TPersistent");
    r.cls("TListColumn", "TCollectionItem");
    r.cls("TRadioButton", "TWinControl");
    r.cls("TSpeedButton", "TGraphicControl");
    r.cls("TBitBtn", "TButton");
    r.cls("TDBGrid", "TWinControl");
    r.cls("TDBGridColumns", "TCollection");
    r.cls("TColumn", "TCollectionItem");
    r.cls("TDBEdit", "TEdit");
    r.cls("TDBMemo", "TMemo");
    r.cls("TDBCheckBox", "TCheckBox");
    r.cls("TDBComboBox", "TComboBox");
    r.cls("TDBText", "TLabel");
    r.cls("TDBNavigator", "TCustomControl");
    r.cls("TApplication", "TComponent");

    // Lines and items of controls are string lists bound to the control.
    auto linesOf = [](const char* property) {
        // Only the pointer to the property name is captured, so linesOf and setLines must be given
        // string literals or other text that lasts as long as the registration.
        return [property](Self v) { return Variant::object(std::make_shared<StringsObject>(boundLines(comp(v), property))); };
    };
    auto setLines = [](const char* property) {
        return [property](Self v, const Variant& x) {
            // Accepts a string list or a plain value, which is taken as text. The source is read
            // in full into a local string before the target is written, so assigning a control's
            // own list back to it does not lose the text.
            std::string text = stringsOf(x) ? stringsOf(x)->text() : toText(x);
            // The temporary list is bound to the control, so setting its text writes the control's
            // property; nothing needs to be kept afterwards.
            StringsObject(boundLines(comp(v), property)).setText(text);
        };
    };
    r.prop(r.cls("TMemo", "TWinControl"), "Lines", "TStrings", linesOf("Lines"), setLines("Lines"));
    for (const char* c : {"TComboBox", "TListBox", "TRadioGroup"})
        r.prop(r.cls(c, "TWinControl"), "Items", "TStrings", linesOf("Items"), setLines("Items"));

    ClassInfo* menuItem = r.cls("TMenuItem", "TComponent");
    r.u.addEvent(menuItem, "OnClick", notifyEventAdapter());
    r.u.addEvent(r.cls("TTimer", "TComponent"), "OnTimer", notifyEventAdapter());
    r.prop(menuItem, "Count", "Integer", [](Self v) { return Variant(std::int64_t{ctl<qx::ui::MenuItem>(v, "TMenuItem").count()}); });
    r.indexed(menuItem, "Items", "Integer", "TMenuItem", [](Self v, auto& a) {
        auto& m = ctl<qx::ui::MenuItem>(v, "TMenuItem");
        std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= m.count()) listIndexError(i);
        return componentRef(m.items()[static_cast<std::size_t>(i)]);
    }, {}, true);

    ClassInfo* tree = r.cls("TTreeView", "TWinControl");
    ClassInfo* tnode = r.cls("TTreeNode", "TPersistent");
    r.cls("TTreeNodes", "TPersistent");
    r.prop(tree, "Selected", "TTreeNode", [](Self v) {
        auto& t = ctl<qx::ui::TreeView>(v, "TTreeView");
        return nodeRef(&t, t.selected());
    }, [](Self v, const Variant& n) {
        auto& t = ctl<qx::ui::TreeView>(v, "TTreeView");
        // Assigning nil, a value of another kind or a node that is gone gives a null pointer here,
        // so no error is raised and setSelected gets null.
        auto* o = dynamic_cast<TreeNodeObject*>(n.liveObject());
        t.setSelected(o ? o->node() : nullptr);
    });
    r.method(tree, "function AddNode(Parent: TTreeNode; const S: String): TTreeNode", [](Self v, auto& a) {
        auto& t = ctl<qx::ui::TreeView>(v, "TTreeView");
        // A nil parent is legal and reaches add() as null, unlike in the node properties below,
        // where node() raises an error for a value that is no node.
        auto* p = dynamic_cast<TreeNodeObject*>(a[0].liveObject());
        return nodeRef(&t, t.add(p ? p->node() : nullptr, toText(a[1])));
    });
    r.method(tree, "procedure ClearNodes", [](Self v, auto&) {
        ctl<qx::ui::TreeView>(v, "TTreeView").clear();
        return Variant();
    });
    r.prop(tree, "RootCount", "Integer", [](Self v) { return Variant(std::int64_t{ctl<qx::ui::TreeView>(v, "TTreeView").rootCount()}); });
    r.indexed(tree, "Roots", "Integer", "TTreeNode", [](Self v, auto& a) {
        auto& t = ctl<qx::ui::TreeView>(v, "TTreeView");
        std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= t.rootCount()) listIndexError(i);
        return nodeRef(&t, t.root(static_cast<int>(i)));
    });
    // Each access to a node goes through node(v), which searches the tree's whole node list for
    // it. On a large tree, a script loop over node properties pays for that search at every read.
    r.prop(tnode, "Text", "String", [](Self v) { return Variant(node(v).text()); }, [](Self v, const Variant& x) { node(v).setText(toText(x)); });
    r.prop(tnode, "ImageIndex", "Integer", [](Self v) { return Variant(std::int64_t{node(v).imageIndex()}); },
           [](Self v, const Variant& x) { node(v).setImageIndex(idx(x)); });
    r.prop(tnode, "Count", "Integer", [](Self v) { return Variant(std::int64_t{node(v).count()}); });
    r.prop(tnode, "Level", "Integer", [](Self v) { return Variant(std::int64_t{node(v).level()}); });
    r.prop(tnode, "Index", "Integer", [](Self v) { return Variant(std::int64_t{node(v).index()}); });
    r.prop(tnode, "Expanded", "Boolean", [](Self v) { return Variant(node(v).expanded()); }, [](Self v, const Variant& x) {
        if (toBool(x)) node(v).expand();
        else node(v).collapse();
    });
    // The tree is taken from the node itself, and nodeRef turns a null parent into nil, so a
    // script can climb until it meets nil.
    r.prop(tnode, "Parent", "TTreeNode", [](Self v) { return nodeRef(node(v).tree(), node(v).parent()); });
    r.prop(tnode, "Data", "Variant", [](Self v) { return node(v).data(); }, [](Self v, const Variant& x) { node(v).setData(x); });
    r.indexed(tnode, "Item", "Integer", "TTreeNode", [](Self v, auto& a) {
        qx::ui::TreeNode& n = node(v);
        std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= n.count()) listIndexError(i);
        return nodeRef(n.tree(), n.child(static_cast<int>(i)));
    }, {}, true);

    // Open and save dialogs: the form model's file dialogs (cancelled when
    // there is no screen, so unattended runs go on).
    struct DialogState {
        std::string fileName, filter, initialDir, title, defaultExt;
    };
    ClassInfo* common = r.cls("TCommonDialog", "TComponent");
    (void)common;
    ClassInfo* open = r.cls("TOpenDialog", "TCommonDialog");
    ClassInfo* save = r.cls("TSaveDialog", "TOpenDialog");
    // A dialog is a plain script object and not a component: the AOwner argument of its
    // constructors is ignored, and the object lives by the script's references until it is freed.
    // The request keeps the settings between runs, while files holds the outcome of the last
    // Execute.
    class DialogObject : public ScriptObject {
    public:
        explicit DialogObject(std::string cls) : class_(std::move(cls)) {}
        void* address() const noexcept override { return freed_ ? nullptr : const_cast<DialogObject*>(this); }
        std::string className() const override { return class_; }
        bool free() override {
            freed_ = true;
            return true;
        }
        qx::ui::FileDialogRequest req;
        std::vector<std::string> files;

    private:
        std::string class_;
        bool freed_ = false;
    };
    auto dlg = [](Self v) -> DialogObject& { return self<DialogObject>(v, "TOpenDialog"); };
    r.ctor(open, "constructor Create(AOwner: TComponent)", [](const ClassInfo* cls, auto&) {
        // The class passed in may be null or a descendant, so the object takes the name from it
        // when it can. The kind is chosen by the upper-case name, which makes the choice
        // independent of how the name was written.
        auto d = std::make_shared<DialogObject>(cls ? cls->name : "TOpenDialog");
        d->req.kind = cls && cls->upper == "TSAVEDIALOG" ? qx::ui::FileDialogRequest::Kind::Save : qx::ui::FileDialogRequest::Kind::Open;
        return Variant::object(d);
    });
    r.ctor(save, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto&) {
        auto d = std::make_shared<DialogObject>("TSaveDialog");
        d->req.kind = qx::ui::FileDialogRequest::Kind::Save;
        return Variant::object(d);
    });
    r.method(open, "function Execute: Boolean", [dlg](Self v, auto&) {
        DialogObject& d = dlg(v);
        bool ok = qx::ui::runFileDialog(d.req);
        // Cleared before the result is looked at, so Files is empty after a cancelled run and does
        // not show an earlier choice. On success, a request without a fileNames list gives a list
        // of the one fileName; with two names in fileNames, both are taken.
        d.files.clear();
        if (ok) d.files = d.req.fileNames.empty() ? std::vector<std::string>{d.req.fileName} : d.req.fileNames;
        return Variant(ok);
    });
    // Ties a script property to one string member of the request. The outer lambda may capture by
    // reference because it is used only within this function; the two it registers copy dlg and
    // the member pointer. Registered on TOpenDialog, the properties serve its descendant
    // TSaveDialog as well.
    auto field = [&](const char* name, std::string qx::ui::FileDialogRequest::*member) {
        r.prop(open, name, "String", [dlg, member](Self v) { return Variant(dlg(v).req.*member); },
               [dlg, member](Self v, const Variant& x) { dlg(v).req.*member = toText(x); });
    };
    field("FileName", &qx::ui::FileDialogRequest::fileName);
    field("Filter", &qx::ui::FileDialogRequest::filter);
    field("InitialDir", &qx::ui::FileDialogRequest::initialDir);
    field("Title", &qx::ui::FileDialogRequest::title);
    field("DefaultExt", &qx::ui::FileDialogRequest::defaultExt);
    r.prop(open, "Files", "TStringList", [dlg](Self v) {
        auto list = std::make_shared<StringsObject>();
        // The list is a copy, so a script that edits it leaves the dialog's own result unchanged.
        list->lines() = dlg(v).files;
        return Variant::object(list);
    });

    // Pictures.
    ClassInfo* graphic = r.cls("TGraphic", "TPersistent");
    ClassInfo* picture = r.cls("TPicture", "TPersistent");
    ClassInfo* bitmap = r.cls("TBitmap", "TGraphic");
    r.ctor(picture, "constructor Create", [](const ClassInfo*, auto&) { return Variant::object(std::make_shared<PictureObject>("TPicture")); });
    r.ctor(bitmap, "constructor Create", [](const ClassInfo*, auto&) { return Variant::object(std::make_shared<PictureObject>("TBitmap")); });
    // TPicture does not descend from TGraphic, so both need these methods. They move the raw bytes
    // and decode nothing here.
    for (ClassInfo* c : {graphic, picture}) {
        r.method(c, "procedure LoadFromFile(const FileName: String)", [](Self v, auto& a) {
            // The file is read before setData is entered, so if reading raises an error the
            // picture keeps its old contents.
            pic(v).setData(readFile(toText(a[0])));
            return Variant();
        });
        r.method(c, "procedure SaveToFile(const FileName: String)", [](Self v, auto& a) {
            writeFile(toText(a[0]), pic(v).data());
            return Variant();
        });
    }
    r.method(graphic, "procedure LoadFromStream(Stream: TStream)", [](Self v, auto& a) {
        StreamObject& s = strm(a[0]);
        pic(v).setData(s.read(s.bytes.size()));
        return Variant();
    });
    r.method(graphic, "procedure SaveToStream(Stream: TStream)", [](Self v, auto& a) {
        strm(a[0]).write(pic(v).data());
        return Variant();
    });
    // Pictures are not components, so the property copy of TPersistent.Assign cannot serve them.
    // Only the bytes are copied: later changes on one side do not reach the other, and the JPEG
    // options of the target stay as they were.
    r.method(picture, "procedure Assign(Source: TPersistent)", [](Self v, auto& a) {
        pic(v).setData(pic(a[0]).data());
        return Variant();
    });
    r.cls("TIcon", "TGraphic");
    r.cls("TMetaFile", "TGraphic");
    // The four properties show the same bytes under different class names; nothing is converted or
    // checked against the class asked for.
    for (auto [name, cls] : {std::pair{"Graphic", "TGraphic"}, {"Bitmap", "TBitmap"}, {"Icon", "TIcon"}, {"MetaFile", "TMetaFile"}})
        r.prop(picture, name, cls, [cls = std::string(cls)](Self v) { return pic(v).view(cls); });
    // A JPEG picture with its decoding options; its size is that of the
    // picture as decoded at the chosen scale (1/1, 1/2, 1/4, 1/8).
    ClassInfo* jpeg = r.cls("TJPEGImage", "TGraphic");
    r.ctor(jpeg, "constructor Create", [](const ClassInfo*, auto&) { return Variant::object(std::make_shared<PictureObject>("TJPEGImage")); });
    r.prop(jpeg, "Grayscale", "Boolean", [](Self v) { return Variant(pic(v).store().grayscale); },
           [](Self v, const Variant& x) { pic(v).store().grayscale = toBool(x); });
    // The limits matter beyond tidiness: the value is used as a shift count for the size, so 0 to
    // 3 gives divisors 1, 2, 4 and 8. A script that sets 7 gets 3.
    r.prop(jpeg, "Scale", "Integer", [](Self v) { return Variant(std::int64_t{pic(v).store().scale}); },
           [](Self v, const Variant& x) { pic(v).store().scale = std::clamp(idx(x), 0, 3); });
    r.prop(jpeg, "Performance", "Integer", [](Self v) { return Variant(std::int64_t{pic(v).store().performance}); },
           [](Self v, const Variant& x) { pic(v).store().performance = std::clamp(idx(x), 0, 1); });
    r.prop(jpeg, "Empty", "Boolean", [](Self v) { return Variant(pic(v).data().empty()); });
    // Decodes the whole picture on each call, so reading Width and then Height decodes it twice.
    // Empty or undecodable data gives 0 instead of an error.
    auto scaledSize = [](Self v, bool width) -> Variant {
        PictureObject& p = pic(v);
        std::string bytes = p.data();
        if (bytes.empty()) return Variant(std::int64_t{0});
        int n = 0;
        try {
            qx::image::Picture decoded = qx::image::decodePicture(bytes);
            n = width ? decoded.width : decoded.height;
        } catch (const std::exception&) {
            return Variant(std::int64_t{0});
        }
        // The division rounds up, so a partly covered last pixel counts. For a width of 101 at
        // scale 2, div is 4 and (101 + 3) / 4 = 26; at scale 3, (101 + 7) / 8 = 13.
        const int div = 1 << p.store().scale;
        return Variant(std::int64_t{(n + div - 1) / div});
    };
    r.prop(jpeg, "Width", "Integer", [scaledSize](Self v) { return scaledSize(v, true); });
    r.prop(jpeg, "Height", "Integer", [scaledSize](Self v) { return scaledSize(v, false); });
    // Each read makes a new wrapper around the image control. Bytes loaded through it stay with
    // the control, whereas the wrapper's Store lasts only as long as the wrapper and its views.
    r.prop(r.cls("TImage", "TGraphicControl"), "Picture", "TPicture", [](Self v) {
        return Variant::object(std::make_shared<PictureObject>("TPicture", &ctl<qx::ui::Image>(v, "TImage")));
    });

    // The screen and the application.
    ClassInfo* screen = r.u.addClass("TScreen", "TComponent");
    // If addClass yields no class, the properties and the Screen object are both left out
    // together.
    if (screen) {
        class ScreenObject : public ScriptObject {
        public:
            // The screen has no object of its own, so the application's address stands in; it is
            // never null and the object never reads as nil. The getters below ignore their Self
            // for the same reason and ask the application directly.
            void* address() const noexcept override { return &qx::ui::app(); }
            std::string className() const override { return "TScreen"; }
        };
        r.prop(screen, "Width", "Integer", [](Self) { return Variant(std::int64_t{qx::ui::app().screen().width}); });
        r.prop(screen, "Height", "Integer", [](Self) { return Variant(std::int64_t{qx::ui::app().screen().height}); });
        r.prop(screen, "PixelsPerInch", "Integer", [](Self) { return Variant(std::int64_t{qx::ui::app().screen().pixelsPerInch}); });
        r.prop(screen, "ActiveForm", "TForm", [](Self) { return componentRef(qx::ui::app().activeForm()); });
        r.prop(screen, "FormCount", "Integer", [](Self) { return Variant(static_cast<std::int64_t>(qx::ui::app().forms().size())); });
        r.indexed(screen, "Forms", "Integer", "TForm", [](Self, auto& a) {
            const auto& fs = qx::ui::app().forms();
            std::int64_t i = toInt(a[0]);
            if (i < 0 || i >= static_cast<std::int64_t>(fs.size())) listIndexError(i);
            return componentRef(fs[static_cast<std::size_t>(i)]);
        });
        r.u.addObject("Screen", Variant::object(std::make_shared<ScreenObject>()));
    }
    ClassInfo* application = r.cls("TApplication", "TComponent");
    r.method(application, "procedure ProcessMessages", [](Self, auto&) {
        qx::ui::app().processMessages();
        return Variant();
    });
    r.method(application, "procedure Terminate", [](Self, auto&) {
        qx::ui::app().terminate();
        return Variant();
    });
    r.prop(application, "MainForm", "TForm", [](Self) { return componentRef(qx::ui::app().mainForm()); });
    r.u.addObject("Application", componentRef(&qx::ui::app()));
}

// A data source a script makes: it lives as long as its owner, or as long as
// the script holds it when made without one.
class DataSourceHolder : public qx::ui::Component {
public:
    using Component::Component;
    std::string className() const override { return "TDataSourceHolder"; }
    qx::db::DataSource source;
};

class DataSourceObject : public ScriptObject {
public:
    DataSourceObject(DataSourceHolder* h, bool owned) : holder_(h) {
        // Exactly one side may delete the holder. With a component owner only the watch is set,
        // and taking ownership here as well would delete the holder twice.
        if (owned) owned_.reset(h);
    }
    // Yields the address of the data source inside the holder, not of the holder, and null once
    // the owner has destroyed it.
    void* address() const noexcept override {
        DataSourceHolder* h = holder_.get();
        return h ? &h->source : nullptr;
    }
    std::string className() const override { return "TDataSource"; }
    std::string baseClassName() const override { return "TComponent"; }
    // Succeeds only for a source made without an owner, and only once, as owned_ is empty
    // afterwards. A source with an owner stays until the owner goes.
    bool free() override {
        if (!owned_) return false;
        owned_.reset();
        return true;
    }

private:
    qx::ui::Watch<DataSourceHolder> holder_;
    std::unique_ptr<DataSourceHolder> owned_;
};

Variant scriptDataSource(qx::ui::Component* owner) {
    auto* h = new DataSourceHolder(owner);
    return Variant::object(std::make_shared<DataSourceObject>(h, owner == nullptr));
}

// What needs the engine's other classes first: a data source made with an
// owner, and the input boxes.
void registerLast(Reg& r) {
    r.ctor(r.cls("TDataSource", "TComponent"), "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        return scriptDataSource(componentOf(a[0]));
    });
    const char* c = "ctOther";
    // The input box: a form of the model, so tests and unattended runs answer it.
    auto ask = [](const std::string& caption, const std::string& prompt, std::string& value) {
        // The form is on the stack and its controls are added to it, so the pointers below are
        // valid only inside this function; the text has to be fetched before returning.
        qx::ui::Form form;
        // The form, the input field and the buttons have fixed names, which give code that answers
        // the box unattended something to find them by. Renaming one can break such code.
        form.setName("frmInputQuery");
        form.setCaption(caption);
        form.setBounds(0, 0, 340, 130);
        auto* label = form.add<qx::ui::Label>("lblPrompt");
        label->setCaption(prompt);
        label->setBounds(8, 8, 320, 16);
        auto* edit = form.add<qx::ui::Edit>("edtValue");
        edit->setText(value);
        edit->setBounds(8, 28, 320, 21);
        auto* ok = form.add<qx::ui::Button>("btnOk");
        ok->setCaption("Ok");
        ok->setModalResult(qx::ui::mr::Ok);
        ok->setDefault(true);
        ok->setBounds(168, 64, 75, 25);
        auto* cancel = form.add<qx::ui::Button>("btnCancel");
        cancel->setCaption("Отмена");
        cancel->setModalResult(qx::ui::mr::Cancel);
        cancel->setCancel(true);
        cancel->setBounds(252, 64, 75, 25);
        // Called after the controls are in place and before the form is shown, the same step
        // construct() performs for forms made by scripts.
        form.created();
        form.setActiveControl(edit);
        // Any result other than Ok counts as cancelled, and value is then left untouched.
        if (form.showModal() != qx::ui::mr::Ok) return false;
        value = edit->text();
        return true;
    };
    r.fn("function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean", c, [ask](auto& a) {
        std::string v = toText(a[2]);
        bool ok = ask(toText(a[0]), toText(a[1]), v);
        // Value is a var parameter: writing to a[2] is what hands the text back to the caller's
        // variable. It happens only on Ok, so after a cancel the variable keeps its old value and
        // type.
        if (ok) a[2] = Variant(v);
        return Variant(ok);
    });
    r.fn("function InputBox(const ACaption, APrompt, ADefault: string): string", c, [ask](auto& a) {
        std::string v = toText(a[2]);
        // Cancelling returns the default, so the caller cannot tell a cancel from an Ok with
        // unchanged text; InputQuery is the one that reports the difference.
        if (!ask(toText(a[0]), toText(a[1]), v)) v = toText(a[2]);
        return Variant(v);
    });
}

} // namespace

void installScriptFormClasses() {
    setFormClasses([](Unit& unit, FormClassesStep step) {
        // Reg is a local that ends with the step, so nothing registered through it may keep a
        // reference to it.
        Reg r{unit};
        if (step == FormClassesStep::First) registerComponents(r);
        else registerLast(r);
    });
}

} // namespace qx::script
