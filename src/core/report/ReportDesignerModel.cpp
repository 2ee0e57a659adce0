#include "core/report/ReportDesignerModel.h"
#include "core/report/ReportDataTree.h"
#include "core/report/ReportScriptPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/report/ReportDialog.h"
#include "core/report/ReportQueryDataSet.h"
#include "platform/os/TextCase.h"

namespace qx::report {

namespace {

namespace shift = qx::ui::shift;
namespace vk = qx::ui::vk;

// What Copy put there: a template of one page holding the copied objects.
std::string& designerClipboard() {
    static std::string text;
    return text;
}

bool isBand(const TfrView* v) { return dynamic_cast<const TfrBandView*>(v) != nullptr; }

bool contains(const TfrView& v, double x, double y) {
    return x >= v.x && x <= v.x + std::max(v.dx, 3.0) && y >= v.y && y <= v.y + std::max(v.dy, 3.0);
}

bool intersects(const TfrView& v, double x, double y, double w, double h) {
    return v.x <= x + w && v.x + v.dx >= x && v.y <= y + h && v.y + v.dy >= y;
}

// The usual size of a newly placed object of a kind.
void defaultSize(const TfrView& v, double& w, double& h) {
    const std::string c = v.ClassName();
    if (c == "TfrLineView") w = 100, h = 0;
    else if (c == "TfrPictureView" || c == "TfrShapeView") w = 64, h = 64;
    else if (c == "TfrBarCodeView") w = 120, h = 48;
    else if (c == "TfrCheckBoxView") w = 16, h = 16;
    else if (c == "TfrRichView") w = 200, h = 60;
    else if (dynamic_cast<const TfrControl*>(&v)) w = 96, h = 22;
    else w = 96, h = 20;
}

// The name a new object of a class gets before its number: "TfrMemoView" -> "Memo".
std::string baseNameOf(std::string_view className) {
    std::string n(className);
    if (n.size() > 3 && (n.rfind("Tfr", 0) == 0 || n.rfind("Tcs", 0) == 0)) n = n.substr(3);
    else if (n.size() > 1 && n[0] == 'T') n = n.substr(1);
    for (const char* tail : {"View", "Control"})
        if (n.size() > std::string_view(tail).size() && n.ends_with(tail)) n.resize(n.size() - std::string_view(tail).size());
    return n.empty() ? "Object" : n;
}

std::string numberText(double v) {
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

std::string variantText(const Variant& v) {
    if (const bool* b = v.asBool()) return *b ? "1" : "0";
    if (v.kind() == Variant::Kind::Float) return numberText(v.toFloat());
    return v.toString();
}

struct BandCaptionEntry {
    BandType type;
    const char* caption;
};
constexpr BandCaptionEntry kBandCaptions[] = {
    {BandType::ReportTitle, "Заголовок отчета"},
    {BandType::ReportSummary, "Подвал отчета"},
    {BandType::PageHeader, "Заголовок страницы"},
    {BandType::PageFooter, "Подвал страницы"},
    {BandType::MasterHeader, "Заголовок данных 1 уровня"},
    {BandType::MasterData, "Данные 1 уровня"},
    {BandType::MasterFooter, "Подвал данных 1 уровня"},
    {BandType::DetailHeader, "Заголовок данных 2 уровня"},
    {BandType::DetailData, "Данные 2 уровня"},
    {BandType::DetailFooter, "Подвал данных 2 уровня"},
    {BandType::SubdetailHeader, "Заголовок данных 3 уровня"},
    {BandType::SubdetailData, "Данные 3 уровня"},
    {BandType::SubdetailFooter, "Подвал данных 3 уровня"},
    {BandType::Overlay, "Оверлей"},
    {BandType::ColumnHeader, "Заголовок колонки"},
    {BandType::ColumnFooter, "Подвал колонки"},
    {BandType::GroupHeader, "Заголовок группы"},
    {BandType::GroupFooter, "Подвал группы"},
    {BandType::Child, "Дочерний бэнд"},
};

} // namespace

std::string BandCaption(BandType type) {
    for (const auto& e : kBandCaptions)
        if (e.type == type) return e.caption;
    return std::string(bandTypeName(type));
}

const std::vector<BandType>& DesignBandTypes() {
    static const std::vector<BandType> types = [] {
        std::vector<BandType> r;
        for (const auto& e : kBandCaptions) r.push_back(e.type);
        return r;
    }();
    return types;
}

// ------------------------------------------------------------------ life

ReportDesignerModel::ReportDesignerModel(TfrReport& report) : report_(report) {
    designer_ = std::make_unique<TfrDesigner>(report_);
    // Object editors and tools announce their changes through the
    // designer; outside a change of the model each becomes an undo step.
    designer_->OnBeforeChange = [this] {
        if (changeDepth_ == 0) {
            externalChange_ = true;
            beginChange();
        }
    };
    designer_->OnAfterChange = [this] {
        if (externalChange_ && changeDepth_ == 1) {
            externalChange_ = false;
            endChange();
        }
    };
    designer_->NewReport = [this] { NewReport(); };
    designer_->NewPage = [this] { AddPage(PageType::Report); };
    designer_->Redraw = [this] { notify(); };
    if (report_.PageCount() == 0) report_.AddPage();
    syncDesigner();
}

ReportDesignerModel::~ReportDesignerModel() {
    for (int i = 0; i < report_.PageCount(); ++i)
        for (const auto& o : report_.Page(i).Objects()) o->Selected = false;
}

void ReportDesignerModel::syncDesigner() {
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, report_.PageCount() - 1));
    designer_->Page = report_.PageCount() ? &report_.Page(currentPage_) : nullptr;
    designer_->Modified = modified_;
}

void ReportDesignerModel::notify() {
    syncDesigner();
    if (OnChanged) OnChanged();
}

void ReportDesignerModel::beginChange() {
    if (changeDepth_++ == 0) changeStart_ = report_.SaveToString();
}

void ReportDesignerModel::endChange() {
    if (changeDepth_ == 0 || --changeDepth_ > 0) return;
    std::string now = report_.SaveToString();
    if (now != changeStart_) {
        undo_.push_back(std::move(changeStart_));
        if (undo_.size() > UndoLimit) undo_.erase(undo_.begin());
        redo_.clear();
        modified_ = true;
    }
    changeStart_.clear();
    notify();
}

void ReportDesignerModel::Change(const std::function<void()>& what) {
    beginChange();
    try {
        what();
    } catch (...) {
        endChange();
        throw;
    }
    endChange();
}

std::vector<std::string> ReportDesignerModel::selectedNames() const {
    std::vector<std::string> names;
    for (TfrView* v : Selection()) names.push_back(v->Name);
    return names;
}

void ReportDesignerModel::reselect(const std::vector<std::string>& names) {
    if (TfrPage* p = Page())
        for (const auto& o : p->Objects())
            o->Selected = std::find(names.begin(), names.end(), o->Name) != names.end();
}

void ReportDesignerModel::restore(const std::string& text) {
    const std::vector<std::string> names = selectedNames();
    const std::string fileName = report_.FileName;
    report_.LoadFromString(text, fileName);
    report_.FileName = fileName;
    syncDesigner();
    reselect(names);
}

void ReportDesignerModel::Undo() {
    if (undo_.empty() || changeDepth_) return;
    redo_.push_back(report_.SaveToString());
    std::string text = std::move(undo_.back());
    undo_.pop_back();
    restore(text);
    modified_ = true;
    notify();
}

void ReportDesignerModel::Redo() {
    if (redo_.empty() || changeDepth_) return;
    undo_.push_back(report_.SaveToString());
    std::string text = std::move(redo_.back());
    redo_.pop_back();
    restore(text);
    modified_ = true;
    notify();
}

void ReportDesignerModel::MarkSaved() {
    modified_ = false;
    notify();
}

std::string ReportDesignerModel::Title() const {
    std::string name = report_.FileName.empty() ? std::string("Без имени") : report_.FileName;
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    return "Дизайнер отчетов - " + name + (modified_ ? " *" : "");
}

void ReportDesignerModel::Load(std::string_view text, std::string_view sourceName) {
    // Read into a report of its own first: a text that cannot be read
    // leaves the one being designed untouched.
    {
        TfrReport probe;
        probe.LoadFromString(text, sourceName);
    }
    Change([&] {
        report_.LoadFromString(text, sourceName);
        if (report_.PageCount() == 0) report_.AddPage();
        currentPage_ = 0;
        syncDesigner();
    });
}

// ------------------------------------------------------------------ pages

TfrPage* ReportDesignerModel::Page() const {
    return currentPage_ < report_.PageCount() ? &report_.Page(currentPage_) : nullptr;
}

void ReportDesignerModel::SetCurrentPage(int index) {
    if (index < 0 || index >= report_.PageCount() || index == currentPage_) return;
    ClearSelection();
    currentPage_ = index;
    notify();
}

void ReportDesignerModel::NewReport() {
    Change([&] {
        report_.Clear();
        report_.Title.clear();
        report_.AddPage();
        currentPage_ = 0;
        syncDesigner();
    });
}

TfrPage& ReportDesignerModel::AddPage(PageType type) {
    TfrPage* added = nullptr;
    Change([&] {
        ClearSelection();
        added = &report_.AddPage();
        added->Type = type;
        if (type == PageType::Dialog) {
            added->Width = 400, added->Height = 300;
            added->MarginLeft = added->MarginTop = added->MarginRight = added->MarginBottom = 0;
        }
        currentPage_ = report_.PageCount() - 1;
        syncDesigner();
    });
    return *added;
}

bool ReportDesignerModel::DeletePage(int index) {
    if (report_.PageCount() <= 1 || index < 0 || index >= report_.PageCount()) return false;
    Change([&] {
        report_.RemovePage(index);
        if (currentPage_ >= index && currentPage_ > 0) --currentPage_;
        syncDesigner();
    });
    return true;
}

void ReportDesignerModel::MovePage(int from, int to) {
    const int n = report_.PageCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    // Pages have no move of their own in the report: the text is rebuilt
    // with the page elements in the new order.
    Change([&] {
        std::vector<std::string> pageTexts;
        TfrReport one;
        std::string text = report_.SaveToString();
        // Split at the page elements (they are the root's last children).
        const size_t first = text.find("  <Page ");
        const size_t end = text.rfind("</QuaxelReport>");
        if (first == std::string::npos || end == std::string::npos) return;
        std::vector<std::string> pages;
        for (size_t at = first; at < end;) {
            size_t next = text.find("\n  <Page ", at + 1);
            if (next == std::string::npos || next > end) next = end - 1;
            pages.push_back(text.substr(at, next + 1 - at));
            at = next + 1;
        }
        if (static_cast<int>(pages.size()) != n) return;
        std::string moved = pages[static_cast<size_t>(from)];
        pages.erase(pages.begin() + from);
        pages.insert(pages.begin() + to, moved);
        std::string rebuilt = text.substr(0, first);
        for (const auto& p : pages) rebuilt += p;
        rebuilt += text.substr(end);
        const std::string fileName = report_.FileName;
        report_.LoadFromString(rebuilt, fileName);
        report_.FileName = fileName;
        currentPage_ = to;
        syncDesigner();
    });
}

PageSettings ReportDesignerModel::CurrentPageSettings() const {
    PageSettings s;
    if (const TfrPage* p = Page()) {
        s.Width = p->Width, s.Height = p->Height, s.Landscape = p->Landscape;
        s.MarginLeft = p->MarginLeft, s.MarginTop = p->MarginTop, s.MarginRight = p->MarginRight,
        s.MarginBottom = p->MarginBottom;
        s.Columns = p->Columns, s.ColumnGap = p->ColumnGap;
    }
    return s;
}

void ReportDesignerModel::ApplyPageSettings(const PageSettings& s) {
    TfrPage* p = Page();
    if (!p) return;
    Change([&] {
        double w = fileMeasure(s.Width, 1, kMaxPageSize), h = fileMeasure(s.Height, 1, kMaxPageSize);
        if (s.Landscape != p->Landscape && w == p->Width && h == p->Height) std::swap(w, h);
        p->Width = w, p->Height = h, p->Landscape = s.Landscape;
        p->MarginLeft = fileMeasure(s.MarginLeft, 0, w / 2);
        p->MarginTop = fileMeasure(s.MarginTop, 0, h / 2);
        p->MarginRight = fileMeasure(s.MarginRight, 0, w / 2);
        p->MarginBottom = fileMeasure(s.MarginBottom, 0, h / 2);
        p->Columns = std::clamp(s.Columns, 1, 100);
        p->ColumnGap = fileMeasure(s.ColumnGap, 0, w);
    });
}

// ------------------------------------------------------------------ palette and placing

std::vector<PaletteItem> ReportDesignerModel::Palette() const {
    std::vector<PaletteItem> items;
    const TfrPage* p = Page();
    const bool dialog = p && p->Type == PageType::Dialog;
    if (!dialog) {
        items.push_back({"TfrBandView", "Вставить бэнд", "band"});
        for (auto [cls, hint, pic] : {std::tuple{"TfrMemoView", "Вставить прямоугольник с текстом", "memo"},
                                      std::tuple{"TfrPictureView", "Вставить рисунок", "picture"},
                                      std::tuple{"TfrLineView", "Вставить линию", "line"},
                                      std::tuple{"TfrShapeView", "Вставить фигуру", "shape"},
                                      std::tuple{"TfrBarCodeView", "Вставить штрихкод", "barcode"},
                                      std::tuple{"TfrCheckBoxView", "Вставить флажок", "checkbox"},
                                      std::tuple{"TfrRichView", "Вставить форматированный текст", "rich"}})
            items.push_back({cls, hint, pic});
    } else {
        for (auto [cls, hint] : {std::pair{"TfrLabelControl", "55450"}, std::pair{"TfrEditControl", "55451"},
                                 std::pair{"TfrMemoControl", "55452"}, std::pair{"TfrButtonControl", "55453"},
                                 std::pair{"TfrCheckBoxControl", "55454"}, std::pair{"TfrRadioButtonControl", "55455"},
                                 std::pair{"TfrListBoxControl", "55456"}, std::pair{"TfrComboBoxControl", "55457"},
                                 std::pair{"TfrDateEditControl", "55458"}})
            items.push_back({cls, frResourceText(hint), cls});
    }
    // The kinds the program registered: controls on dialog pages, the
    // others on report pages (non-visual data objects go on either).
    for (const TfrAddInObject& a : ObjectRegistry::Instance().AddIns()) {
        auto probe = ObjectRegistry::Instance().Create(a.ClassName);
        const bool nonVisual = probe && dynamic_cast<TfrNonVisualControl*>(probe.get());
        if (a.IsControl == dialog || nonVisual) items.push_back({a.ClassName, a.HintText(), a.Picture});
    }
    return items;
}

void ReportDesignerModel::ChooseTool(std::string className) {
    tool_ = std::move(className);
    notify();
}

std::string ReportDesignerModel::UniqueName(std::string_view base) const {
    for (int n = 1;; ++n) {
        const std::string name = std::string(base) + std::to_string(n);
        if (!report_.FindObject(name)) return name;
    }
}

double ReportDesignerModel::Snap(double v) const {
    if (!SnapToGrid || GridStep <= 0) return v;
    return std::round(v / GridStep) * GridStep;
}

TfrBandView* ReportDesignerModel::AddBand(BandType type) {
    TfrPage* p = Page();
    if (!p || p->Type == PageType::Dialog) return nullptr;
    TfrBandView* band = nullptr;
    Change([&] {
        double top = -1;
        for (const auto& o : p->Objects())
            if (isBand(o.get())) top = std::max(top, o->y + o->dy);
        const double step = GridStep > 0 ? GridStep : 1;
        top = top < 0 ? std::ceil(p->MarginTop / step) * step : std::ceil((top + 20) / step) * step;
        auto b = std::make_unique<TfrBandView>();
        b->Name = UniqueName(bandTypeName(type));
        b->Type = type;
        const double height = type == BandType::ReportTitle || type == BandType::ReportSummary ? 40 : 20;
        b->SetBounds(0, top, std::max(1.0, p->Width - p->MarginLeft - p->MarginRight), height);
        ClearSelection();
        band = static_cast<TfrBandView*>(p->Add(std::move(b)));
        band->Selected = true;
    });
    return band;
}

TfrView* ReportDesignerModel::AddObject(std::string_view className, double x, double y, double width, double height) {
    TfrPage* p = Page();
    if (!p) return nullptr;
    if (className == "TfrBandView") return AddBand(NextBandType);
    auto v = ObjectRegistry::Instance().Create(className);
    if (!v) return nullptr;
    TfrView* added = nullptr;
    const TfrAddInObject* kind = ObjectRegistry::Instance().FindAddIn(v->ClassName());
    Change([&] {
        double w = width, h = height;
        if (w <= 0 && h <= 0) {
            if (kind && kind->Width > 0 && kind->Height > 0) w = kind->Width, h = kind->Height;
            else if (!v->DesignSizeOn(*p, Snap(x), Snap(y), w, h)) defaultSize(*v, w, h);
        }
        v->Name = UniqueName(kind && !kind->BaseName.empty() ? kind->BaseName
                             : !v->NameBase().empty()       ? v->NameBase()
                                                            : baseNameOf(v->ClassName()));
        v->SetBounds(Snap(x), Snap(y), w, h);
        ClearSelection();
        added = p->Add(std::move(v));
        added->Selected = true;
    });
    return added;
}

// ------------------------------------------------------------------ selection

std::vector<TfrView*> ReportDesignerModel::Selection() const {
    std::vector<TfrView*> r;
    if (const TfrPage* p = Page())
        for (const auto& o : p->Objects())
            if (o->Selected) r.push_back(o.get());
    return r;
}

void ReportDesignerModel::Select(TfrView* object, bool add) {
    if (!add) ClearSelection();
    if (object) object->Selected = add ? !object->Selected : true;
    notify();
}

void ReportDesignerModel::SelectAll() {
    if (TfrPage* p = Page())
        for (const auto& o : p->Objects()) o->Selected = !isBand(o.get());
    notify();
}

void ReportDesignerModel::ClearSelection() {
    for (int i = 0; i < report_.PageCount(); ++i)
        for (const auto& o : report_.Page(i).Objects()) o->Selected = false;
}

TfrView* ReportDesignerModel::ObjectAt(double x, double y) const {
    const TfrPage* p = Page();
    if (!p) return nullptr;
    const auto& objects = p->Objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (!isBand(it->get()) && contains(**it, x, y)) return it->get();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (isBand(it->get()) && y >= (*it)->y && y <= (*it)->y + (*it)->dy) return it->get();
    return nullptr;
}

std::vector<TfrView*> ReportDesignerModel::objectsOfBand(const TfrBandView& band) const {
    std::vector<TfrView*> r;
    if (const TfrPage* p = Page())
        for (const auto& o : p->Objects())
            if (!isBand(o.get()) && o->y >= band.y && o->y < band.y + band.dy) r.push_back(o.get());
    return r;
}

void ReportDesignerModel::moveBy(const std::vector<TfrView*>& objects, double dx, double dy) {
    // A band takes the objects on it along.
    std::vector<TfrView*> all = objects;
    for (TfrView* v : objects)
        if (auto* b = dynamic_cast<TfrBandView*>(v))
            for (TfrView* o : objectsOfBand(*b))
                if (std::find(all.begin(), all.end(), o) == all.end()) all.push_back(o);
    for (TfrView* v : all) {
        if (v->Restrictions & frrfDontMove) continue;
        v->x = std::max(isBand(v) ? 0.0 : -kMaxPosition, v->x + dx);
        v->y = std::max(0.0, v->y + dy);
    }
}

// ------------------------------------------------------------------ mouse

void ReportDesignerModel::MouseDown(double x, double y, qx::ui::ShiftState state) {
    drag_ = Drag::None;
    dragged_ = false;
    downX_ = curX_ = x, downY_ = y;
    curY_ = y;
    if (!tool_.empty()) {
        const std::string tool = tool_;
        tool_.clear();
        AddObject(tool, x, y);
        return;
    }
    const bool add = shift::keys(state) & shift::Shift;
    auto sel = Selection();
    // A handle of the one selected object (a corner or the middle of an
    // edge) sizes it from that side; the lower edge of a band sizes the band.
    sizing_ = !add && sel.size() == 1 && !isBand(sel[0]) ? HandleAt(*sel[0], x, y) : 0;
    if (sizing_) {
        drag_ = Drag::Size;
    } else if (TfrPage* p = Page(); !add && p) {
        for (const auto& o : p->Objects())
            if (auto* b = dynamic_cast<TfrBandView*>(o.get()); b && std::fabs(y - (b->y + b->dy)) <= 2 && !ObjectAtNoBand(x, y)) {
                edgeBand_ = b;
                drag_ = Drag::BandEdge;
                break;
            }
    }
    if (drag_ == Drag::None) {
        TfrView* hit = ObjectAt(x, y);
        if (!hit) {
            if (!add) ClearSelection();
            drag_ = Drag::Rubber;
            notify();
            return;
        }
        if (add) {
            hit->Selected = !hit->Selected;
            notify();
            return;
        }
        if (!hit->Selected) {
            ClearSelection();
            hit->Selected = true;
        }
        drag_ = Drag::Move;
    }
    dragStart_ = report_.SaveToString();
    kept_.clear();
    std::vector<TfrView*> moving = drag_ == Drag::BandEdge ? std::vector<TfrView*>{} : Selection();
    if (drag_ == Drag::Move)
        for (TfrView* v : Selection())
            if (auto* b = dynamic_cast<TfrBandView*>(v))
                for (TfrView* o : objectsOfBand(*b))
                    if (std::find(moving.begin(), moving.end(), o) == moving.end()) moving.push_back(o);
    if (drag_ == Drag::BandEdge) {
        // The bands below and their objects follow the edge.
        for (const auto& o : Page()->Objects())
            if (o.get() == edgeBand_ || o->y >= edgeBand_->y + edgeBand_->dy) moving.push_back(o.get());
    }
    for (TfrView* v : moving) kept_.push_back({v, v->x, v->y, v->dx, v->dy});
    notify();
}

unsigned ReportDesignerModel::HandleAt(const TfrView& v, double x, double y) {
    // The handles are drawn 5 pixels square; a pixel more of slack, so that a
    // press just inside an object's corner still moves it.
    constexpr double near = 3;
    auto at = [](double p, double edge) { return std::fabs(p - edge) <= near; };
    const bool inX = x >= v.x - near && x <= v.x + v.dx + near, inY = y >= v.y - near && y <= v.y + v.dy + near;
    if (!inX || !inY) return 0;
    unsigned sides = 0;
    if (at(x, v.x)) sides |= SizeLeft;
    else if (at(x, v.x + v.dx)) sides |= SizeRight;
    if (at(y, v.y)) sides |= SizeTop;
    else if (at(y, v.y + v.dy)) sides |= SizeBottom;
    // Corners, and the middles of the edges.
    const bool cornerX = sides & (SizeLeft | SizeRight), cornerY = sides & (SizeTop | SizeBottom);
    if (cornerX && cornerY) return sides;
    if (cornerX && at(y, v.y + v.dy / 2)) return sides;
    if (cornerY && at(x, v.x + v.dx / 2)) return sides;
    return 0;
}

TfrView* ReportDesignerModel::ObjectAtNoBand(double x, double y) const {
    TfrView* v = ObjectAt(x, y);
    return v && !isBand(v) ? v : nullptr;
}

void ReportDesignerModel::MouseMove(double x, double y) {
    if (drag_ == Drag::None) return;
    curX_ = x, curY_ = y;
    const double dx = Snap(x - downX_), dy = Snap(y - downY_);
    if (drag_ == Drag::Rubber) {
        notify();
        return;
    }
    if (dx != 0 || dy != 0) dragged_ = true;
    for (const Kept& k : kept_) {
        TfrView* v = k.object;
        switch (drag_) {
        case Drag::Move:
            if (v->Restrictions & frrfDontMove) break;
            v->x = isBand(v) ? k.x : k.x + dx;
            v->y = std::max(0.0, k.y + dy);
            break;
        case Drag::Size: {
            if (v->Restrictions & frrfDontSize) break;
            // The opposite side stays where it was; an edge is not dragged past it.
            if (sizing_ & SizeLeft) {
                const double moved = std::min(dx, k.dx);
                v->x = k.x + moved, v->dx = k.dx - moved;
            }
            if (sizing_ & SizeRight) v->dx = std::max(0.0, k.dx + dx);
            if (sizing_ & SizeTop) {
                const double moved = std::min(dy, k.dy);
                v->y = k.y + moved, v->dy = k.dy - moved;
            }
            if (sizing_ & SizeBottom) v->dy = std::max(0.0, k.dy + dy);
            break;
        }
        case Drag::BandEdge:
            if (v == edgeBand_) v->dy = std::max(4.0, k.dy + dy);
            break;
        default: break;
        }
    }
    if (drag_ == Drag::BandEdge && edgeBand_) {
        // Everything below moves by what the band grew.
        double grown = 0;
        for (const Kept& k : kept_)
            if (k.object == edgeBand_) grown = edgeBand_->dy - k.dy;
        for (const Kept& k : kept_)
            if (k.object != edgeBand_) k.object->y = std::max(0.0, k.y + grown);
    }
    notify();
}

void ReportDesignerModel::MouseUp(double x, double y) {
    if (drag_ == Drag::None) return;
    MouseMove(x, y);
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was == Drag::Rubber) {
        const Area a{std::min(downX_, x), std::min(downY_, y), std::fabs(x - downX_), std::fabs(y - downY_)};
        if (a.w > 0 || a.h > 0)
            if (TfrPage* p = Page())
                for (const auto& o : p->Objects())
                    if (!isBand(o.get()) && intersects(*o, a.x, a.y, a.w, a.h)) o->Selected = true;
        notify();
        return;
    }
    if (dragged_ && report_.SaveToString() != dragStart_) {
        undo_.push_back(std::move(dragStart_));
        if (undo_.size() > UndoLimit) undo_.erase(undo_.begin());
        redo_.clear();
        modified_ = true;
    }
    dragStart_.clear();
    kept_.clear();
    edgeBand_ = nullptr;
    notify();
}

ReportDesignerModel::Area ReportDesignerModel::RubberBand() const {
    if (drag_ != Drag::Rubber) return {};
    return {std::min(downX_, curX_), std::min(downY_, curY_), std::fabs(curX_ - downX_), std::fabs(curY_ - downY_)};
}

// ------------------------------------------------------------------ keys

void ReportDesignerModel::Nudge(double dx, double dy, bool resize) {
    auto sel = Selection();
    if (sel.empty()) return;
    Change([&] {
        if (!resize) {
            moveBy(sel, dx, dy);
            return;
        }
        for (TfrView* v : sel) {
            if (v->Restrictions & frrfDontSize) continue;
            v->dx = std::max(0.0, v->dx + dx);
            v->dy = std::max(0.0, v->dy + dy);
        }
    });
}

bool ReportDesignerModel::KeyDown(qx::ui::KeyCode key, qx::ui::ShiftState state) {
    const qx::ui::ShiftState s = shift::keys(state);
    const bool ctrl = s & shift::Ctrl, sh = s & shift::Shift;
    if (key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down) {
        if (Selection().empty()) return false;
        const double step = ctrl ? 1 : (GridStep > 0 ? GridStep : 1);
        const double dx = key == vk::Left ? -step : key == vk::Right ? step : 0;
        const double dy = key == vk::Up ? -step : key == vk::Down ? step : 0;
        Nudge(dx, dy, sh);
        return true;
    }
    if (key == vk::Delete && s == shift::None) {
        DeleteSelection();
        return true;
    }
    if (key == vk::Escape && s == shift::None) {
        tool_.clear();
        ClearSelection();
        notify();
        return true;
    }
    if (key == vk::Insert && s == shift::Ctrl) key = 'C', state = shift::Ctrl;
    else if (key == vk::Insert && s == shift::Shift) key = 'V', state = shift::Ctrl;
    else if (key == vk::Delete && s == shift::Shift) key = 'X', state = shift::Ctrl;
    if (shift::keys(state) == shift::Ctrl) {
        switch (key) {
        case 'A': SelectAll(); return true;
        case 'C': Copy(); return true;
        case 'X': Cut(); return true;
        case 'V': Paste(); return true;
        case 'Z': Undo(); return true;
        case 'Y': Redo(); return true;
        default: break;
        }
    }
    if (shift::keys(state) == (shift::Ctrl | shift::Shift) && key == 'Z') {
        Redo();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ group work

void ReportDesignerModel::AlignSelection(GroupAlign how) {
    auto sel = Selection();
    if (sel.size() < 2 && how != GroupAlign::SameWidth && how != GroupAlign::SameHeight) return;
    if (sel.empty()) return;
    Change([&] {
        const TfrView& f = *sel.front();
        switch (how) {
        case GroupAlign::Lefts:
            for (TfrView* v : sel) v->x = f.x;
            break;
        case GroupAlign::Rights:
            for (TfrView* v : sel) v->x = f.x + f.dx - v->dx;
            break;
        case GroupAlign::HorizontalCenters:
            for (TfrView* v : sel) v->x = f.x + (f.dx - v->dx) / 2;
            break;
        case GroupAlign::Tops:
            for (TfrView* v : sel) v->y = f.y;
            break;
        case GroupAlign::Bottoms:
            for (TfrView* v : sel) v->y = f.y + f.dy - v->dy;
            break;
        case GroupAlign::VerticalCenters:
            for (TfrView* v : sel) v->y = f.y + (f.dy - v->dy) / 2;
            break;
        case GroupAlign::SameWidth:
            for (TfrView* v : sel) v->dx = f.dx;
            break;
        case GroupAlign::SameHeight:
            for (TfrView* v : sel) v->dy = f.dy;
            break;
        case GroupAlign::SpaceAcross:
        case GroupAlign::SpaceDown: {
            const bool across = how == GroupAlign::SpaceAcross;
            std::vector<TfrView*> order = sel;
            std::sort(order.begin(), order.end(),
                      [across](TfrView* a, TfrView* b) { return across ? a->x < b->x : a->y < b->y; });
            double total = 0;
            for (TfrView* v : order) total += across ? v->dx : v->dy;
            const TfrView& last = *order.back();
            const double span = across ? last.x + last.dx - order.front()->x : last.y + last.dy - order.front()->y;
            const double gap = (span - total) / static_cast<double>(order.size() - 1);
            double at = across ? order.front()->x : order.front()->y;
            for (TfrView* v : order) {
                (across ? v->x : v->y) = at;
                at += (across ? v->dx : v->dy) + gap;
            }
            break;
        }
        }
    });
}

void ReportDesignerModel::BringToFront() {
    TfrPage* p = Page();
    auto sel = Selection();
    if (!p || sel.empty()) return;
    Change([&] {
        for (TfrView* v : sel) p->Move(v, static_cast<int>(p->Objects().size()) - 1);
    });
}

void ReportDesignerModel::SendToBack() {
    TfrPage* p = Page();
    auto sel = Selection();
    if (!p || sel.empty()) return;
    Change([&] {
        for (auto it = sel.rbegin(); it != sel.rend(); ++it) p->Move(*it, 0);
    });
}

void ReportDesignerModel::DeleteSelection() {
    TfrPage* p = Page();
    auto sel = Selection();
    if (!p || sel.empty()) return;
    Change([&] {
        for (TfrView* v : sel)
            if (!(v->Restrictions & frrfDontDelete)) p->Remove(v);
    });
}

void ReportDesignerModel::Copy() {
    auto sel = Selection();
    if (sel.empty()) return;
    TfrReport clip;
    TfrPage& page = clip.AddPage();
    for (TfrView* v : sel) {
        auto c = v->Clone();
        c->Selected = false;
        page.Add(std::move(c));
    }
    designerClipboard() = clip.SaveToString();
    notify();
}

void ReportDesignerModel::Cut() {
    Copy();
    DeleteSelection();
}

bool ReportDesignerModel::ClipboardHasObjects() { return !designerClipboard().empty(); }

bool ReportDesignerModel::Paste() {
    TfrPage* p = Page();
    if (!p || designerClipboard().empty()) return false;
    TfrReport clip;
    try {
        clip.LoadFromString(designerClipboard(), "clipboard");
    } catch (const ReportError&) {
        return false;
    }
    if (clip.PageCount() == 0 || clip.Page(0).Objects().empty()) return false;
    Change([&] {
        ClearSelection();
        // Taken out one by one: the clipboard's page keeps its order.
        std::vector<TfrView*> order;
        for (const auto& o : clip.Page(0).Objects()) order.push_back(o.get());
        for (TfrView* o : order) {
            auto copy = o->Clone();
            copy->Parent = nullptr;
            // A name taken in this report gets the next free number.
            if (report_.FindObject(copy->Name)) {
                std::string base = copy->Name;
                while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
                copy->Name = UniqueName(!base.empty() ? base : !copy->NameBase().empty() ? copy->NameBase() : baseNameOf(copy->ClassName()));
            }
            TfrView* added = p->Add(std::move(copy));
            added->Selected = true;
            added->AfterLoad();
        }
    });
    return true;
}

// ------------------------------------------------------------------ inspector

std::vector<TfrPropertyInfo> ReportDesignerModel::Properties() const {
    auto sel = Selection();
    std::vector<TfrPropertyInfo> list;
    if (sel.empty()) {
        if (const TfrPage* p = Page()) {
            list.push_back({"Name", frdtString, {}, {}});
            if (p->Type == PageType::Dialog) {
                list.push_back({"Caption", frdtString, {}, {}});
                list.push_back({"Width", frdtSize, {}, {}});
                list.push_back({"Height", frdtSize, {}, {}});
            }
        }
        return list;
    }
    sel.front()->DesignProperties(list);
    for (size_t i = 1; i < sel.size(); ++i) {
        std::vector<TfrPropertyInfo> other;
        sel[i]->DesignProperties(other);
        std::erase_if(list, [&other](const TfrPropertyInfo& p) {
            return std::none_of(other.begin(), other.end(),
                                [&p](const TfrPropertyInfo& o) { return qx::os::upperLatin(o.Name) == qx::os::upperLatin(p.Name); });
        });
    }
    if (sel.size() > 1) std::erase_if(list, [](const TfrPropertyInfo& p) { return p.Kind & frdtOneObject; });
    // The event whose handler the script page shows.
    if (sel.size() == 1)
        if (const std::string event = ScriptEventOf(*sel.front()); !event.empty())
            list.push_back({event, frdtHasEditor | frdtOneObject, {},
                            [this](TfrDesigner&, TfrView& v) {
                                const int line = CreateScriptHandler(v);
                                if (OnEditEvent) OnEditEvent(v, line);
                            }});
    return list;
}

void ReportDesignerModel::EditEvent(TfrObject& object) {
    int line = 0;
    Change([&] { line = CreateScriptHandler(object); });
    if (OnEditEvent) OnEditEvent(object, line);
}

std::vector<std::string> ReportDesignerModel::ObjectsOutsideBands() const {
    std::vector<std::string> out;
    for (int i = 0; i < report_.PageCount(); ++i) {
        const TfrPage& p = report_.Page(i);
        if (p.Type == PageType::Dialog) continue;
        std::vector<const TfrBandView*> bands;
        for (const auto& o : p.Objects())
            if (auto* b = dynamic_cast<const TfrBandView*>(o.get())) bands.push_back(b);
        for (const auto& o : p.Objects()) {
            if (dynamic_cast<const TfrBandView*>(o.get())) continue;
            const bool inside = std::any_of(bands.begin(), bands.end(), [&](const TfrBandView* b) {
                return o->y >= b->y && o->y < b->y + b->dy;
            });
            if (!inside) out.push_back(o->Name);
        }
    }
    return out;
}

ReportDesignerModel::DropResult ReportDesignerModel::DropField(const std::string& dataset, const std::string& field,
                                                               double x, double y, bool addBand) {
    Dropped = nullptr;
    TfrPage* p = Page();
    if (!p || p->Type == PageType::Dialog || dataset.empty() || field.empty()) return DropResult::Refused;
    TfrBandView* band = nullptr;
    for (const auto& o : p->Objects())
        if (auto* b = dynamic_cast<TfrBandView*>(o.get()); b && y >= b->y && y < b->y + b->dy) band = b;
    if (!band && !addBand) return DropResult::NeedsBand;
    int width = 0;
    for (TfrDataset* d : ReportDatasetList(report_)) {
        const bool named = qx::os::upperRus(d->Name) == qx::os::upperRus(dataset) ||
                           qx::os::upperRus(d->Name) == qx::os::upperRus("_" + dataset);
        if (!named) continue;
        for (const DataTreeField& f : DatasetFields(*d))
            if (qx::os::upperRus(f.Name) == qx::os::upperRus(field)) width = f.Size;
    }
    Change([&] {
        if (!band) {
            auto b = std::make_unique<TfrBandView>();
            b->Name = UniqueName(bandTypeName(BandType::MasterData));
            b->Type = BandType::MasterData;
            b->DataSetName = dataset;
            b->SetBounds(0, Snap(y), std::max(1.0, p->Width - p->MarginLeft - p->MarginRight), 20);
            band = static_cast<TfrBandView*>(p->Add(std::move(b)));
        }
        // A character of the memo's font is about 7 pixels; a field that
        // does not say how wide it is gets an ordinary memo.
        const double w = std::clamp((width > 0 ? std::min(width, 60) : 14) * 7.0 + 4, 24.0, band->dx);
        auto m = ObjectRegistry::Instance().Create("TfrMemoView");
        m->Name = UniqueName(baseNameOf(m->ClassName()));
        m->Memo = {FieldExpression(dataset, field)};
        const double h = std::max(4.0, std::min(18.0, band->dy - 2));
        m->SetBounds(Snap(x), band->y + 1, w, h);
        ClearSelection();
        Dropped = p->Add(std::move(m));
        Dropped->Selected = true;
    });
    return DropResult::Placed;
}

std::string ReportDesignerModel::PropertyText(std::string_view name) const {
    auto sel = Selection();
    std::string text;
    bool first = true;
    auto read = [&](const TfrObject& o) -> bool {
        Variant v;
        if (!o.GetProperty(name, v)) return true;
        const std::string t = variantText(v);
        if (first) text = t, first = false;
        else if (t != text) return false;
        return true;
    };
    if (sel.empty()) {
        if (const TfrPage* p = Page()) read(*p);
        return text;
    }
    for (TfrView* v : sel)
        if (!read(*v)) return {};
    return text;
}

bool ReportDesignerModel::SetProperty(std::string_view name, const Variant& value, bool Typing) {
    auto sel = Selection();
    bool taken = false;
    std::string key = qx::os::upperLatin(name) + "|" + std::to_string(currentPage_);
    for (TfrView* v : sel) key += "|" + v->Name;
    // The step of the first keystroke keeps the state before typing began.
    const bool same = Typing && key == typingKey_ && undo_.size() == typingDepth_ && typingDepth_ > 0 && redo_.empty();
    const std::string before = same ? undo_.back() : std::string();
    Change([&] {
        if (sel.empty()) {
            if (TfrPage* p = Page()) taken = p->SetProperty(name, value);
            return;
        }
        for (TfrView* v : sel) {
            if (v->Restrictions & frrfDontModify) continue;
            taken = v->SetProperty(name, value) || taken;
        }
    });
    if (same && undo_.size() == typingDepth_ + 1) {
        undo_.pop_back();
        undo_.back() = before;
    }
    typingKey_ = Typing ? key : std::string();
    typingDepth_ = undo_.size();
    return taken;
}

bool ReportDesignerModel::RunPropertyEditor(std::string_view name) {
    auto sel = Selection();
    if (sel.empty()) return false;
    const std::vector<TfrPropertyInfo> list = Properties();
    for (const TfrPropertyInfo& p : list)
        if (qx::os::upperLatin(p.Name) == qx::os::upperLatin(name) && p.Editor) {
            Change([&] { p.Editor(*designer_, *sel.front()); });
            return true;
        }
    return false;
}

bool ReportDesignerModel::EditObject(TfrView& object) {
    const auto& editor = ObjectRegistry::Instance().DesignEditor(object.ClassName());
    const auto& fallback = ObjectScriptEditor();
    if (!editor && !fallback) return false;
    ClearSelection();
    object.Selected = true;
    Change([&] { (editor ? editor : fallback)(*designer_, object); });
    return true;
}

std::vector<ReportDesignerModel::TreeEntry> ReportDesignerModel::ObjectTree() const {
    std::vector<TreeEntry> tree;
    for (int i = 0; i < report_.PageCount(); ++i) {
        const TfrPage& p = report_.Page(i);
        tree.push_back({0, p.Name.empty() ? "Страница " + std::to_string(i + 1) : p.Name, i, nullptr});
        std::vector<const TfrView*> placed;
        for (const auto& o : p.Objects()) {
            auto* b = dynamic_cast<const TfrBandView*>(o.get());
            if (!b) continue;
            tree.push_back({1, b->Name + " (" + BandCaption(b->Type) + ")", i, o.get()});
            for (const auto& c : p.Objects())
                if (!isBand(c.get()) && c->y >= b->y && c->y < b->y + b->dy &&
                    std::find(placed.begin(), placed.end(), c.get()) == placed.end()) {
                    placed.push_back(c.get());
                    tree.push_back({2, c->Name, i, c.get()});
                }
        }
        for (const auto& o : p.Objects())
            if (!isBand(o.get()) && std::find(placed.begin(), placed.end(), o.get()) == placed.end())
                tree.push_back({1, o->Name, i, o.get()});
    }
    return tree;
}

// ------------------------------------------------------------------ design view

TfrPreparedReport ReportDesignerModel::RulerView(bool across, double zoom) const {
    TfrPreparedReport view;
    const TfrPage* p = Page();
    if (!p || zoom <= 0) return view;
    const double length = (across ? p->Width : p->Height) * zoom;
    PreparedPage& page = view.Pages.emplace_back();
    page.width = across ? length : RulerSize;
    page.height = across ? RulerSize : length;
    auto add = [&](PreparedKind kind, const PreparedStyle& style, double along, double aside, double alongSize,
                   double asideSize, std::string text = {}) {
        PreparedObject& o = page.objects.emplace_back();
        o.kind = kind;
        o.style = view.StyleIndex(style);
        o.x = static_cast<float>(across ? along : aside), o.y = static_cast<float>(across ? aside : along);
        o.w = static_cast<float>(across ? alongSize : asideSize), o.h = static_cast<float>(across ? asideSize : alongSize);
        o.text = std::move(text);
    };
    PreparedStyle paper;
    paper.fill = 0xFFFFFF;
    add(PreparedKind::Shape, paper, 0, 0, length, RulerSize);
    PreparedStyle margin;
    margin.fill = 0xD8D8D8;
    const double before = (across ? p->MarginLeft : p->MarginTop) * zoom;
    const double after = (across ? p->MarginRight : p->MarginBottom) * zoom;
    if (before > 0) add(PreparedKind::Shape, margin, 0, 0, before, RulerSize);
    if (after > 0) add(PreparedKind::Shape, margin, length - after, 0, after, RulerSize);
    PreparedStyle tick;
    tick.frame.color = 0x404040;
    tick.frame.width = 1;
    PreparedStyle label;
    label.font.size = 7;
    label.font.color = 0x404040;
    label.gap = 0;
    label.wordWrap = false;
    const double mm = mmToPixels(1) * zoom;
    const bool everyMm = mm >= 3;
    for (int n = 1; n * mm < length; ++n) {
        if (n % 10 == 0) {
            add(PreparedKind::Line, tick, n * mm, RulerSize - 10, 0, 10);
            add(PreparedKind::Memo, label, n * mm + 2, 0, 16, 10, std::to_string(n / 10));
        } else if (n % 5 == 0) {
            add(PreparedKind::Line, tick, n * mm, RulerSize - 6, 0, 6);
        } else if (everyMm) {
            add(PreparedKind::Line, tick, n * mm, RulerSize - 3, 0, 3);
        }
    }
    return view;
}

TfrPreparedReport ReportDesignerModel::DesignView() const {
    TfrPreparedReport view;
    const TfrPage* p = Page();
    if (!p) return view;
    PreparedPage& page = view.Pages.emplace_back();
    page.width = p->Width, page.height = p->Height, page.landscape = p->Landscape;
    auto add = [&](PreparedKind kind, const PreparedStyle& style, double x, double y, double w, double h,
                   std::string text = {}, std::string name = {}) -> PreparedObject& {
        PreparedObject& o = page.objects.emplace_back();
        o.kind = kind;
        o.style = view.StyleIndex(style);
        o.x = static_cast<float>(x), o.y = static_cast<float>(y), o.w = static_cast<float>(w), o.h = static_cast<float>(h);
        o.text = std::move(text);
        o.name = std::move(name);
        return o;
    };
    if (ShowGrid && GridStep >= 2) {
        PreparedStyle grid;
        grid.pattern.style = PatternStyle::Dot;
        grid.pattern.stepX = grid.pattern.stepY = static_cast<int>(GridStep * (GridStep < 8 ? 2 : 1));
        grid.pattern.startX = grid.pattern.startY = 0;
        grid.pattern.color = 0xC0C0C0;
        grid.pattern.size = 1;
        add(PreparedKind::Shape, grid, 0, 0, p->Width, p->Height);
    }
    {
        PreparedStyle margins;
        margins.frame.sides = FrameAll;
        margins.frame.color = 0xA0A0A0;
        add(PreparedKind::Shape, margins, p->MarginLeft, p->MarginTop, p->Width - p->MarginLeft - p->MarginRight,
            p->Height - p->MarginTop - p->MarginBottom);
    }
    for (const auto& o : p->Objects()) {
        if (auto* b = dynamic_cast<const TfrBandView*>(o.get())) {
            PreparedStyle band;
            band.fill = 0xF0F0F0;
            band.frame.sides = FrameAll;
            band.frame.color = 0x808080;
            band.font.size = 8;
            band.font.color = 0x606060;
            std::string caption = BandCaption(b->Type) + ": " + b->Name;
            if (b->RowsCount() > 0) caption += " [строк: " + std::to_string(b->RowsCount()) + "]";
            else if (!b->DataSetName.empty()) caption += " [" + b->DataSetName + "]";
            add(PreparedKind::Memo, band, b->x, b->y, b->dx, b->dy, caption, b->Name);
        }
    }
    for (const auto& o : p->Objects()) {
        const TfrView& v = *o;
        if (isBand(&v)) continue;
        PreparedStyle style;
        style.frame = v.FrameStyle;
        style.fill = v.FillColor;
        if (auto* m = dynamic_cast<const TfrMemoView*>(&v)) {
            style.font = m->FontStyle;
            style.align = m->Alignment;
            style.valign = m->VAlignment;
            style.wordWrap = m->WordWrap;
            style.gap = m->Gap;
        }
        const std::string cls = v.ClassName();
        if (cls == "TfrLineView") {
            add(PreparedKind::Line, style, v.x, v.y, v.dx, v.dy, {}, v.Name);
        } else if (auto* s = dynamic_cast<const TfrShapeView*>(&v)) {
            if (!style.frame.sides) style.frame.sides = FrameAll;
            add(PreparedKind::Shape, style, v.x, v.y, v.dx, v.dy, {}, v.Name).subKind = static_cast<std::uint8_t>(s->Shape);
        } else if (cls == "TfrCheckBoxView") {
            add(PreparedKind::CheckBox, style, v.x, v.y, v.dx, v.dy, {}, v.Name).checked = true;
        } else if (auto* pic = dynamic_cast<const TfrPictureView*>(&v); pic && !pic->Picture.empty()) {
            PreparedObject& po = add(PreparedKind::Picture, style, v.x, v.y, v.dx, v.dy, {}, v.Name);
            view.Pictures.push_back(pic->Picture);
            po.picture = static_cast<std::int32_t>(view.Pictures.size() - 1);
        } else {
            // Texts as written, expressions and all; kinds without a text
            // of their own show what they are.
            std::string text = v.MemoText();
            if (text.empty() && !dynamic_cast<const TfrMemoView*>(&v)) text = v.Name;
            if (!dynamic_cast<const TfrMemoView*>(&v) && !style.frame.sides) {
                style.frame.sides = FrameAll;
                style.frame.color = 0x808080;
            }
            add(PreparedKind::Memo, style, v.x, v.y, v.dx, v.dy, text, v.Name);
        }
    }
    // Handles of the selection: a small square at each corner and, for one
    // object, at the middle of each edge (each sizes it from its side).
    PreparedStyle handle;
    handle.fill = kBlack;
    const auto selected = Selection();
    for (const TfrView* v : selected)
        for (double hx : {v->x, v->x + v->dx / 2, v->x + v->dx})
            for (double hy : {v->y, v->y + v->dy / 2, v->y + v->dy}) {
                const bool middle = hx == v->x + v->dx / 2 || hy == v->y + v->dy / 2;
                if (middle && (selected.size() > 1 || isBand(v) || (hx == v->x + v->dx / 2 && hy == v->y + v->dy / 2))) continue;
                add(PreparedKind::Shape, handle, hx - 2, hy - 2, 5, 5);
            }
    if (const Area a = RubberBand(); a.w > 0 || a.h > 0) {
        PreparedStyle rubber;
        rubber.frame.sides = FrameAll;
        rubber.frame.color = 0x0000FF;
        add(PreparedKind::Shape, rubber, a.x, a.y, a.w, a.h);
    }
    return view;
}

std::unique_ptr<TfrReport> ReportDesignerModel::PreviewCopy(std::vector<std::string>* unbound) const {
    auto copy = std::make_unique<TfrReport>();
    // The program's datasets first: the template's own queries are made
    // again from its text, and a name the program gave keeps its place.
    for (TfrDataset* d : report_.Datasets())
        if (!dynamic_cast<TfrQueryDataSet*>(d)) copy->AddDataset(d);
    copy->LoadFromString(report_.SaveToString(), report_.FileName);
    copy->FileName = report_.FileName;
    copy->OnGetValue = report_.OnGetValue;
    copy->OnUserFunction = report_.OnUserFunction;
    copy->OnBeginBand = report_.OnBeginBand;
    copy->OnEndBand = report_.OnEndBand;
    copy->OnBeforePrint = report_.OnBeforePrint;
    copy->OnAfterPrint = report_.OnAfterPrint;
    for (const std::string& name : report_.ScriptVariables.Names())
        copy->ScriptVariables.Set(name, report_.ScriptVariables.Get(name));
    for (int i = 0; i < copy->PageCount(); ++i)
        for (const auto& o : copy->Page(i).Objects())
            if (auto* b = dynamic_cast<TfrBandView*>(o.get()); b && !b->DataSetName.empty() && b->RowsCount() == 0 &&
                                                            !copy->FindDataset(b->DataSetName)) {
                auto empty = std::make_unique<TfrUserDataset>(b->DataSetName);
                empty->RangeEndCount = 0;
                copy->AddDataset(std::move(empty));
                if (unbound) unbound->push_back(b->DataSetName);
            }
    return copy;
}

void ReportDesignerModel::RunTool(const TfrTool& tool) {
    if (!tool.Run) return;
    if (!tool.OwnSteps) {
        Change([&] { tool.Run(*designer_); });
        return;
    }
    tool.Run(*designer_);
    notify();
}

} // namespace qx::report
