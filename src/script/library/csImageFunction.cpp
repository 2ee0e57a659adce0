#include "script/library/csImageFunction.h"

#include <memory>

#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "core/script/ClassRegistration.h"
#include "core/script/Events.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "platform/image/Picture.h"
#include "ui/base/ScriptComponents.h"
#include "ui/base/UnitFrameViewer.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "ui/base/csCommonBitmap.h"

#include <filesystem>
#include <system_error>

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

TcsImageCtrl::TcsImageCtrl(qx::ui::Component* owner) : qx::ui::Image(owner) {
    // Scaled to fit: the whole picture in the control, proportions kept.
    setStretch(true);
    setProportional(true);
    setCenter(true);
}

int TcsImageCtrl::LoadFromFile(const std::string& FileName) {
    std::error_code ec;
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, ec)) {
        clearPicture();
        setBitmap(nullptr);
        return 1;
    }
    std::string bytes;
    try {
        bytes = qx::image::readFileBytes(FileName);
    } catch (const std::exception&) {
        clearPicture();
        setBitmap(nullptr);
        return 1;
    }
    return LoadFromBytes(bytes);
}

int TcsImageCtrl::LoadFromBytes(std::string_view Bytes) {
    try {
        auto p = std::make_shared<qx::image::Picture>(qx::image::decodePicture(Bytes));
        if (p->empty()) throw qx::image::ImageError("empty picture");
        setPictureData(std::string(Bytes));
        setBitmap(std::move(p));
        return 0;
    } catch (const std::exception&) {
        clearPicture();
        setBitmap(nullptr);
        return 1;
    }
}

namespace {

template <class T>
T& imagePart(Self v, const char* what) {
    T* c = componentAs<T>(v);
    if (!c) raiseError(std::string("Объект ") + what + " не существует", "EAccessViolation");
    return *c;
}

qx::script::StreamObject* imageStreamOf(const Variant& v) { return dynamic_cast<qx::script::StreamObject*>(v.liveObject()); }

qx::script::StreamObject& imageStream(const Variant& v) {
    auto* s = imageStreamOf(v);
    if (!s) raiseError("Объект TStream не существует", "EAccessViolation");
    return *s;
}

std::string imageStreamBytes(qx::script::StreamObject& s) {
    s.position = 0;
    return s.read(s.bytes.size());
}

// The viewer's key events and its print event, by the names scripts give them.
std::shared_ptr<const qx::script::EventAdapterClass> viewerEventAdapter(const char* name) {
    return std::make_shared<qx::script::FunctionEventAdapter>(
        name, [](const Variant& target, const qx::script::EventInfo& event, std::shared_ptr<qx::script::EventBinding> b) {
            auto* viewer = componentAs<TcsFrameImageViewer>(target);
            if (!viewer) raiseError("У объекта нет события " + event.name);
            qx::ui::Watch<TcsFrameImageViewer> watch(viewer);
            if (event.upper == "PRINTIMAGE") {
                viewer->OnPrintImage = nullptr;
                if (b) {
                    viewer->OnPrintImage = [b](qx::ui::Component* sender) {
                        std::vector<Variant> args{componentRef(sender)};
                        b->call(args);
                    };
                    b->onReset = [watch] {
                        if (auto* v = watch.get()) v->OnPrintImage = nullptr;
                    };
                }
                return;
            }
            qx::ui::KeyEvent qx::ui::Control::*field =
                event.upper == "FRAMEKEYUP" ? &qx::ui::Control::OnKeyUp : &qx::ui::Control::OnKeyDown;
            viewer->*field = nullptr;
            if (!b) return;
            viewer->*field = [b](qx::ui::Component* sender, qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
                std::vector<Variant> args{componentRef(sender), Variant(std::int64_t{key}), Variant(std::int64_t{shift})};
                if (b->call(args)) key = static_cast<qx::ui::KeyCode>(toInt(args[1]));
            };
            b->onReset = [watch, field] {
                if (auto* v = watch.get()) v->*field = nullptr;
            };
        });
}

class TcsImageFunction : public qx::script::Module {
public:
    explicit TcsImageFunction(Unit& u) {
        u.setOwnerMark(this);
        Reg r{u};
        // A bitmap of the program's own pictures by its resource name; the
        // program is one module, so the instance handle is not looked at.
        if (ClassInfo* bitmap = u.findClass("TBitmap")) {
            using MethodP = std::shared_ptr<qx::script::MethodInfo>;
            const qx::script::Member load = bitmap->findMember("LOADFROMSTREAM");
            if (const MethodP* m = std::get_if<MethodP>(&load))
                r.method(bitmap, "procedure LoadFromResourceName(Instance: THandle; const ResName: String)",
                         [handler = (*m)->handler, cls = (*m)->cls](Self v, auto& a) {
                             LoadCommonBitmaps();
                             const std::string name = toText(a.at(1));
                             const std::string& png = CommonBitmap(name);
                             if (png.empty()) raiseError("Resource " + name + " not found", "EResNotFound");
                             Variant stream = qx::script::newMemoryStream();
                             imageStream(stream).bytes = png;
                             std::vector<Variant> args{stream};
                             handler(v, cls, "LOADFROMSTREAM", args);
                             return Variant();
                         });
        }
        ClassInfo* base = r.cls("TmcmImageCtrl", "TControl");
        (void)base;
        ClassInfo* ctrl = r.cls("TcsImageCtrl", "TmcmImageCtrl");
        r.ctor(ctrl, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
            qx::ui::Component* owner = componentOf(a.at(0));
            return componentRef(new TcsImageCtrl(owner), owner == nullptr);
        });
        r.method(ctrl, "function LoadFromStream(Stream: TStream): word", [](Self v, auto& a) {
            TcsImageCtrl& c = imagePart<TcsImageCtrl>(v, "TcsImageCtrl");
            qx::script::StreamObject* s = imageStreamOf(a.at(0));
            if (!s) {
                c.clearPicture();
                c.setBitmap(nullptr);
                return Variant(std::int64_t{0});
            }
            return Variant(std::int64_t{c.LoadFromBytes(imageStreamBytes(*s))});
        });
        r.method(ctrl, "function LoadFromFile(FileName: string): word", [](Self v, auto& a) {
            return Variant(std::int64_t{imagePart<TcsImageCtrl>(v, "TcsImageCtrl").LoadFromFile(toText(a.at(0)))});
        });

        r.cls("TCustomFrame", "TScrollingWinControl");
        r.cls("TFrame", "TCustomFrame");
        ClassInfo* viewer = r.cls("TcsFrameImageViewer", "TFrame");
        r.ctor(viewer, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
            qx::ui::Component* owner = componentOf(a.at(0));
            return componentRef(new TcsFrameImageViewer(owner), owner == nullptr);
        });
        u.addEvent(viewer, "FrameKeyDown", viewerEventAdapter("TfsKeyEvent"));
        u.addEvent(viewer, "FrameKeyUp", viewerEventAdapter("TfsKeyEvent"));
        u.addEvent(viewer, "PrintImage", viewerEventAdapter("TfsNotifyEvent"));
        auto fv = [](Self v) -> TcsFrameImageViewer& { return imagePart<TcsFrameImageViewer>(v, "TcsFrameImageViewer"); };
        r.method(viewer, "Procedure LoadFromStream(Stream : TStream)", [fv](Self v, auto& a) {
            fv(v).LoadFromStream(imageStreamBytes(imageStream(a.at(0))));
            return Variant();
        });
        r.method(viewer, "Procedure LoadFromFile(FileName : String)", [fv](Self v, auto& a) {
            fv(v).LoadFromFile(toText(a.at(0)));
            return Variant();
        });
        r.method(viewer, "Procedure SaveToStream(Stream : TStream)", [fv](Self v, auto& a) {
            std::string bytes;
            fv(v).SaveToStream(bytes);
            imageStream(a.at(0)).write(bytes);
            return Variant();
        });
        r.method(viewer, "Procedure UpdateAll(Sender: TObject)", [fv](Self v, auto&) {
            fv(v).UpdateControls();
            return Variant();
        });
        // The save button never shows while saving is restricted, and always
        // shows otherwise.
        r.prop(viewer, "RestrictSave", "boolean", [fv](Self v) { return Variant(!fv(v).ToolButtonSave->visible()); },
               [fv](Self v, const Variant& x) {
                   TcsFrameImageViewer& f = fv(v);
                   f.ToolButtonSave->setVisible(!toBool(x));
                   f.NSave->setVisible(!toBool(x));
               });
        r.prop(viewer, "Modified", "boolean", [fv](Self v) { return Variant(fv(v).Changed); },
               [fv](Self v, const Variant& x) { fv(v).Changed = toBool(x); });
        r.prop(viewer, "Zoom", "double", [fv](Self v) { return Variant(fv(v).Zoom); },
               [fv](Self v, const Variant& x) { fv(v).Zoom = qx::script::toFloat(x); });
        r.prop(viewer, "IsZoomCursor", "boolean", [fv](Self v) { return Variant(fv(v).Magnifier); },
               [fv](Self v, const Variant& x) { fv(v).SetMagnifier(toBool(x)); });
        r.prop(viewer, "ImageCtrl", "TcsImageCtrl", [fv](Self v) { return componentRef(fv(v).mcmImageCtrl); });
        u.setOwnerMark(nullptr);
    }
};

} // namespace

void RunImageViewerScript(TcsFrameImageViewer& Viewer) {
    TShop* shop = MainShop;
    if (!shop) return;
    TcsScripter& runner = shop->scripter();
    // Read once a run: a changed setting takes effect after a restart.
    if (runner.ImageViewerScriptId == 0) {
        const int id = shop->csCommonSetting
                           ? shop->csCommonSetting->ReadTableValue(
                                 "ИНТЕРФЕЙС", "LABELIMAGEVIEVERSCRIPT",
                                 "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME <> ''", 0,
                                 "Скрипт для кнопки в форме просмотра изображений карточки товара")
                           : 0;
        runner.ImageViewerScriptId = id > 0 ? id : -1;
    }
    if (runner.ImageViewerScriptId <= 0) {
        ShowInfo("Не задан скрипт. Выполните настройку в режиме: Общие параметры системы - Интерфейс - Скрипт для кнопки в форме просмотра изображений карточки товара");
        return;
    }
    // The script reaches the viewer, and through it the picture, by the
    // viewer's name.
    const std::string name = Viewer.name().empty() ? std::string("csFrameImageViewer") : Viewer.name();
    auto before = runner.OnBeforeRun;
    runner.OnBeforeRun = [&](qx::script::Script& In) {
        if (before) before(In);
        In.setVariable(name, componentRef(&Viewer));
    };
    struct Restore {
        TcsScripter& r;
        std::function<void(qx::script::Script&)> f;
        ~Restore() { r.OnBeforeRun = std::move(f); }
    } restore{runner, std::move(before)};
    runner.RunScriptById(runner.ImageViewerScriptId);
}

void RegisterImageScriptFunctions() {
    qx::script::registerModuleClass("TcsImageFunction", [](Unit& u) { return std::make_unique<TcsImageFunction>(u); });
    ImageViewerScriptRunner() = RunImageViewerScript;
}
