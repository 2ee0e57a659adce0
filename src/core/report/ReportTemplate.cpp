// Templates in the program's own XML format (docs/report-format.md). Files
// keep the names and extensions the program has always used (.frf, .fr3);
// their content is this format, and anything else is refused by name.

#include <algorithm>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "core/report/Report.h"
#include "core/report/ReportRender.h"
#include "core/report/ReportQueryDataSet.h"
#include "platform/os/TextCase.h"
#include "platform/os/Base64.h"

namespace qx::report {

namespace {

constexpr char kRoot[] = "QuaxelReport";

std::string readFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw ReportError("Не удалось открыть файл \"" + fileName + "\"");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& fileName, const std::string& text) { WriteWholeFile(fileName, text); }

std::string notOurs(std::string_view source, std::string_view what) {
    return "Файл \"" + std::string(source.empty() ? "<без имени>" : source) + "\" не является " + std::string(what) +
           " в формате XML программы; другие форматы не читаются";
}

// Child bands follow each other by name; a chain that comes back to a band
// it passed would print forever. The first such chain of a page, as
// "A -> B -> A", or empty. Each band is walked once.
std::string childBandCycle(const TfrPage& page) {
    std::map<std::string, const TfrBandView*> byName;  // the first object of a name, as the page finds it
    std::map<std::string, bool> taken;
    for (const auto& o : page.Objects()) {
        const std::string key = qx::os::upperLatin(o->Name);
        if (taken[key]) continue;
        taken[key] = true;
        if (auto* b = dynamic_cast<const TfrBandView*>(o.get())) byName[key] = b;
    }
    std::map<const TfrBandView*, int> state;  // 1 on the chain walked now, 2 done
    for (const auto& [key, start] : byName) {
        std::vector<const TfrBandView*> path;
        for (const TfrBandView* band = start; band && state[band] == 0;) {
            state[band] = 1;
            path.push_back(band);
            auto it = band->ChildBand.empty() ? byName.end() : byName.find(qx::os::upperLatin(band->ChildBand));
            const TfrBandView* child = it == byName.end() ? nullptr : it->second;
            if (child && state[child] == 1) {
                std::string text;
                for (auto p = std::find(path.begin(), path.end(), child); p != path.end(); ++p) text += (*p)->Name + " -> ";
                return text + child->Name;
            }
            band = child;
        }
        for (const TfrBandView* b : path) state[b] = 2;
    }
    return {};
}

std::vector<std::string> scriptLines(const pugi::xml_node& page) {
    std::vector<std::string> lines;
    pugi::xml_node sn = page.child("Script");
    if (!sn) return lines;
    std::string_view text = sn.text().get();
    for (size_t start = 0;;) {
        const size_t nl = text.find('\n', start);
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Once every object exists: objects that name others find them now.
void afterLoad(TfrReport& report) {
    for (int i = 0; i < report.PageCount(); ++i)
        for (const auto& o : report.Page(i).Objects()) o->AfterLoad();
}

} // namespace

std::string TfrReport::SaveToString() const {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = 1;
    root.append_attribute("type") = ReportType;
    if (!Title.empty()) root.append_attribute("title") = Title.c_str();
    if (DoublePass) root.append_attribute("doublePass") = true;
    if (PreviewButtons != kDefaultPreviewButtons)
        root.append_attribute("previewButtons") = PreviewButtonsText(PreviewButtons).c_str();
    if (InitialZoom) root.append_attribute("initialZoom") = InitialZoom;
    if (!Dictionary.empty()) {
        pugi::xml_node dict = root.append_child("Dictionary");
        for (const auto& [name, expr] : Dictionary) {
            pugi::xml_node v = dict.append_child("Variable");
            v.append_attribute("name") = name.c_str();
            v.append_attribute("expression") = expr.c_str();
        }
    }
    // Queries the report holds itself travel with it; datasets the program
    // hands over at run time do not.
    pugi::xml_node stored;
    for (const TfrDataset* d : datasets_) {
        const auto* q = dynamic_cast<const TfrQueryDataSet*>(d);
        if (!q) continue;
        if (!stored) stored = root.append_child("Datasets");
        pugi::xml_node dn = stored.append_child("Dataset");
        dn.append_attribute("name") = q->Name.c_str();
        if (!q->DatabaseName().empty()) dn.append_attribute("database") = q->DatabaseName().c_str();
        dn.append_child("SQL").text().set(q->SqlText().c_str());
        for (const auto& [name, expr] : q->ParamExpressions) {
            pugi::xml_node pn = dn.append_child("Param");
            pn.append_attribute("name") = name.c_str();
            pn.append_attribute("expression") = expr.c_str();
        }
    }
    for (const auto& p : pages_) {
        pugi::xml_node pn = root.append_child("Page");
        pn.append_attribute("name") = p->Name.c_str();
        pn.append_attribute("type") = p->Type == PageType::Dialog ? "dialog" : "report";
        pn.append_attribute("width") = p->Width;
        pn.append_attribute("height") = p->Height;
        pn.append_attribute("left") = p->MarginLeft;
        pn.append_attribute("top") = p->MarginTop;
        pn.append_attribute("right") = p->MarginRight;
        pn.append_attribute("bottom") = p->MarginBottom;
        if (p->Landscape) pn.append_attribute("landscape") = true;
        if (!p->Caption.empty()) pn.append_attribute("caption") = p->Caption.c_str();
        if (!p->Visible) pn.append_attribute("visible") = false;
        if (!p->Script.empty()) {
            std::string text;
            for (size_t i = 0; i < p->Script.size(); ++i) text += (i ? "\n" : "") + p->Script[i];
            pn.append_child("Script").text().set(text.c_str());
        }
        if (p->Columns > 1) {
            pn.append_attribute("columns") = p->Columns;
            pn.append_attribute("columnGap") = p->ColumnGap;
        }
        for (const auto& o : p->Objects()) {
            pugi::xml_node on = pn.append_child("Object");
            on.append_attribute("class") = o->ClassName().c_str();
            on.append_attribute("name") = o->Name.c_str();
            o->Save(on);
        }
    }
    std::ostringstream s;
    doc.save(s, "  ", pugi::format_default, pugi::encoding_utf8);
    return s.str();
}

void TfrReport::LoadFromString(std::string_view text, std::string_view sourceName) {
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    pugi::xml_node root = doc.child(kRoot);
    if (!ok || !root) throw ReportError(notOurs(sourceName, "шаблоном отчета"));
    Clear();
    ReportType = root.attribute("type").as_int();
    Title = root.attribute("title").as_string();
    DoublePass = root.attribute("doublePass").as_bool();
    PreviewButtons = root.attribute("previewButtons") ? PreviewButtonsFromText(root.attribute("previewButtons").as_string())
                                                      : kDefaultPreviewButtons;
    InitialZoom = std::clamp(root.attribute("initialZoom").as_int(), 0, 3);
    for (pugi::xml_node v : root.child("Dictionary").children("Variable"))
        Dictionary.emplace_back(v.attribute("name").as_string(), v.attribute("expression").as_string());
    for (pugi::xml_node dn : root.child("Datasets").children("Dataset")) {
        const std::string name = dn.attribute("name").as_string();
        // A dataset of that name the program gave already takes its place.
        if (name.empty() || FindDataset(name)) continue;
        auto q = std::make_unique<TfrQueryDataSet>(name, dn.child("SQL").text().get(), dn.attribute("database").as_string());
        for (pugi::xml_node pn : dn.children("Param"))
            q->ParamExpressions.emplace_back(pn.attribute("name").as_string(), pn.attribute("expression").as_string());
        AddDataset(std::move(q));
    }
    for (pugi::xml_node pn : root.children("Page")) {
        TfrPage& p = AddPage();
        p.Name = pn.attribute("name").as_string(p.Name.c_str());
        p.Type = std::string_view(pn.attribute("type").as_string()) == "dialog" ? PageType::Dialog : PageType::Report;
        p.Width = fileMeasure(pn.attribute("width").as_double(p.Width), 1, kMaxPageSize);
        p.Height = fileMeasure(pn.attribute("height").as_double(p.Height), 1, kMaxPageSize);
        p.MarginLeft = fileMeasure(pn.attribute("left").as_double(p.MarginLeft), -kMaxPageSize, kMaxPageSize);
        p.MarginTop = fileMeasure(pn.attribute("top").as_double(p.MarginTop), -kMaxPageSize, kMaxPageSize);
        p.MarginRight = fileMeasure(pn.attribute("right").as_double(p.MarginRight), -kMaxPageSize, kMaxPageSize);
        p.MarginBottom = fileMeasure(pn.attribute("bottom").as_double(p.MarginBottom), -kMaxPageSize, kMaxPageSize);
        p.Landscape = pn.attribute("landscape").as_bool();
        p.Caption = pn.attribute("caption").as_string();
        p.Visible = pn.attribute("visible").as_bool(true);
        p.Script = scriptLines(pn);
        p.Columns = std::max(1, pn.attribute("columns").as_int(1));
        p.ColumnGap = fileMeasure(pn.attribute("columnGap").as_double(0), 0, kMaxPageSize);
        for (pugi::xml_node on : pn.children("Object")) {
            const std::string cls = on.attribute("class").as_string();
            std::unique_ptr<TfrView> v = ObjectRegistry::Instance().Create(cls);
            if (!v)
                throw ReportError("Шаблон \"" + std::string(sourceName) + "\": неизвестный класс объекта \"" + cls +
                                  "\"");
            v->Name = on.attribute("name").as_string();
            v->Load(on);
            p.Add(std::move(v));
        }
        if (const std::string cycle = childBandCycle(p); !cycle.empty())
            throw ReportError("Шаблон \"" + std::string(sourceName) + "\": дочерние полосы образуют цикл: " + cycle);
    }
    afterLoad(*this);
}

std::string TfrReport::designedState() const { return SaveToString(); }

void TfrReport::restoreDesignedState(const std::string& text) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return;
    // The same objects take their designed values back: whoever holds one
    // (the program, a designer) keeps a valid object.
    size_t pageIndex = 0;
    for (pugi::xml_node pn : doc.child(kRoot).children("Page")) {
        if (pageIndex >= pages_.size()) break;
        TfrPage& p = *pages_[pageIndex++];
        p.Caption = pn.attribute("caption").as_string();
        p.Visible = pn.attribute("visible").as_bool(true);
        p.Width = fileMeasure(pn.attribute("width").as_double(p.Width), 1, kMaxPageSize);
        p.Height = fileMeasure(pn.attribute("height").as_double(p.Height), 1, kMaxPageSize);
        p.Script = scriptLines(pn);
        p.ModalResult = 0;
        size_t objectIndex = 0;
        for (pugi::xml_node on : pn.children("Object")) {
            if (objectIndex >= p.Objects().size()) break;
            TfrView& v = *p.Objects()[objectIndex++];
            if (v.ClassName() != on.attribute("class").as_string()) continue;
            v.Name = on.attribute("name").as_string();
            v.Load(on);
        }
    }
    afterLoad(*this);
}

void TfrReport::LoadFromFile(const std::string& fileName) {
    LoadFromString(readFile(fileName), fileName);
    FileName = fileName;
}

void TfrReport::SaveToFile(const std::string& fileName) const { writeFile(fileName, SaveToString()); }

// ---- prepared reports

namespace {

const char* kindName(PreparedKind k) {
    switch (k) {
    case PreparedKind::Memo: return "memo";
    case PreparedKind::Picture: return "picture";
    case PreparedKind::Line: return "line";
    case PreparedKind::Shape: return "shape";
    case PreparedKind::BarCode: return "barcode";
    case PreparedKind::CheckBox: return "checkbox";
    case PreparedKind::RichText: return "rich";
    }
    return "memo";
}

PreparedKind kindFrom(std::string_view s) {
    for (PreparedKind k : {PreparedKind::Memo, PreparedKind::Picture, PreparedKind::Line, PreparedKind::Shape,
                           PreparedKind::BarCode, PreparedKind::CheckBox, PreparedKind::RichText})
        if (s == kindName(k)) return k;
    return PreparedKind::Memo;
}

} // namespace

std::string TfrPreparedReport::SaveToString() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("QuaxelPreparedReport");
    root.append_attribute("version") = 1;
    pugi::xml_node styles = root.append_child("Styles");
    for (const PreparedStyle& s : Styles) {
        pugi::xml_node n = styles.append_child("Style");
        n.append_attribute("font") = s.font.name.c_str();
        n.append_attribute("size") = s.font.size;
        n.append_attribute("bold") = s.font.bold;
        n.append_attribute("italic") = s.font.italic;
        n.append_attribute("underline") = s.font.underline;
        n.append_attribute("color") = s.font.color;
        n.append_attribute("frame") = s.frame.sides;
        n.append_attribute("frameWidth") = s.frame.width;
        n.append_attribute("frameColor") = s.frame.color;
        n.append_attribute("fill") = s.fill;
        n.append_attribute("align") = static_cast<int>(s.align);
        n.append_attribute("valign") = static_cast<int>(s.valign);
        n.append_attribute("vertical") = s.vertical;
        n.append_attribute("wordWrap") = s.wordWrap;
        n.append_attribute("gap") = s.gap;
        n.append_attribute("lineSpacing") = s.lineSpacing;
        if (s.pattern.style != PatternStyle::None) {
            n.append_attribute("pattern") = static_cast<int>(s.pattern.style);
            n.append_attribute("stepX") = s.pattern.stepX;
            n.append_attribute("stepY") = s.pattern.stepY;
            n.append_attribute("startX") = s.pattern.startX;
            n.append_attribute("startY") = s.pattern.startY;
            n.append_attribute("patternColor") = s.pattern.color;
            n.append_attribute("patternSize") = s.pattern.size;
            n.append_attribute("patternThick") = s.pattern.thick;
        }
    }
    pugi::xml_node pics = root.append_child("Pictures");
    for (const std::string& p : Pictures) pics.append_child("Picture").text().set(qx::os::EncodeBase64(p).c_str());
    for (const PreparedPage& page : Pages) {
        pugi::xml_node pn = root.append_child("Page");
        pn.append_attribute("width") = page.width;
        pn.append_attribute("height") = page.height;
        if (page.landscape) pn.append_attribute("landscape") = true;
        for (const PreparedObject& o : page.objects) {
            pugi::xml_node on = pn.append_child("O");
            on.append_attribute("k") = kindName(o.kind);
            if (o.subKind) on.append_attribute("sub") = o.subKind;
            if (o.checked) on.append_attribute("checked") = true;
            on.append_attribute("s") = o.style;
            on.append_attribute("x") = o.x;
            on.append_attribute("y") = o.y;
            on.append_attribute("w") = o.w;
            on.append_attribute("h") = o.h;
            if (!o.name.empty()) on.append_attribute("n") = o.name.c_str();
            if (o.picture >= 0) on.append_attribute("p") = o.picture;
            if (!o.text.empty()) on.text().set(o.text.c_str());
        }
    }
    if (!Outline.empty()) {
        pugi::xml_node outline = root.append_child("Outline");
        for (const OutlineEntry& e : Outline) {
            pugi::xml_node n = outline.append_child("Entry");
            n.append_attribute("level") = e.level;
            n.append_attribute("page") = e.page;
            n.append_attribute("y") = e.y;
            n.text().set(e.text.c_str());
        }
    }
    std::ostringstream s;
    doc.save(s, "", pugi::format_raw, pugi::encoding_utf8);
    return s.str();
}

void TfrPreparedReport::LoadFromString(std::string_view text, std::string_view sourceName) {
    pugi::xml_document doc;
    const pugi::xml_parse_result ok =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    pugi::xml_node root = doc.child("QuaxelPreparedReport");
    if (!ok || !root) throw ReportError(notOurs(sourceName, "готовым отчетом"));
    Clear();
    for (pugi::xml_node n : root.child("Styles").children("Style")) {
        PreparedStyle s;
        s.font.name = n.attribute("font").as_string();
        s.font.size = fileMeasure(n.attribute("size").as_double(10), 0, kMaxFontSize);
        s.font.bold = n.attribute("bold").as_bool();
        s.font.italic = n.attribute("italic").as_bool();
        s.font.underline = n.attribute("underline").as_bool();
        s.font.color = n.attribute("color").as_uint();
        s.frame.sides = n.attribute("frame").as_uint();
        s.frame.width = fileMeasure(n.attribute("frameWidth").as_double(1), 0, kMaxPosition);
        s.frame.color = n.attribute("frameColor").as_uint();
        s.fill = n.attribute("fill").as_uint(kNoColor);
        s.align = static_cast<HAlign>(n.attribute("align").as_int());
        s.valign = static_cast<VAlign>(n.attribute("valign").as_int());
        s.vertical = n.attribute("vertical").as_bool();
        s.wordWrap = n.attribute("wordWrap").as_bool(true);
        s.gap = fileMeasure(n.attribute("gap").as_double(2), -kMaxPosition, kMaxPosition);
        s.lineSpacing = fileMeasure(n.attribute("lineSpacing").as_double(2), -kMaxPosition, kMaxPosition);
        if (const int style = n.attribute("pattern").as_int(-1); style >= 0 && style < kPatternStyles) {
            s.pattern.style = static_cast<PatternStyle>(style);
            s.pattern.stepX = n.attribute("stepX").as_int(10);
            s.pattern.stepY = n.attribute("stepY").as_int(10);
            s.pattern.startX = n.attribute("startX").as_int(1);
            s.pattern.startY = n.attribute("startY").as_int(1);
            s.pattern.color = n.attribute("patternColor").as_uint();
            s.pattern.size = n.attribute("patternSize").as_int(5);
            s.pattern.thick = n.attribute("patternThick").as_int(1);
            KeepPatternDrawable(s.pattern);
        }
        Styles.push_back(s);
    }
    for (pugi::xml_node n : root.child("Pictures").children("Picture")) Pictures.push_back(qx::os::DecodeBase64Lenient(n.text().get()));
    for (pugi::xml_node pn : root.children("Page")) {
        PreparedPage& page = Pages.emplace_back();
        page.width = fileMeasure(pn.attribute("width").as_double(), 1, kMaxPageSize);
        page.height = fileMeasure(pn.attribute("height").as_double(), 1, kMaxPageSize);
        page.landscape = pn.attribute("landscape").as_bool();
        for (pugi::xml_node on : pn.children("O")) {
            PreparedObject& o = page.objects.emplace_back();
            o.kind = kindFrom(on.attribute("k").as_string());
            o.subKind = static_cast<std::uint8_t>(on.attribute("sub").as_uint());
            o.checked = on.attribute("checked").as_bool();
            o.style = on.attribute("s").as_uint();
            if (o.style >= Styles.size()) throw ReportError(notOurs(sourceName, "готовым отчетом"));
            o.x = static_cast<float>(fileMeasure(on.attribute("x").as_double(), -kMaxPosition, kMaxPosition));
            o.y = static_cast<float>(fileMeasure(on.attribute("y").as_double(), -kMaxPosition, kMaxPosition));
            o.w = static_cast<float>(fileMeasure(on.attribute("w").as_double(), -kMaxPosition, kMaxPosition));
            o.h = static_cast<float>(fileMeasure(on.attribute("h").as_double(), -kMaxPosition, kMaxPosition));
            o.name = on.attribute("n").as_string();
            o.picture = on.attribute("p").as_int(-1);
            o.text = on.text().get();
        }
    }
    for (pugi::xml_node n : root.child("Outline").children("Entry")) {
        OutlineEntry& e = Outline.emplace_back();
        e.level = std::max(0, n.attribute("level").as_int());
        e.page = n.attribute("page").as_int();
        e.y = static_cast<float>(fileMeasure(n.attribute("y").as_double(), -kMaxPosition, kMaxPosition));
        e.text = n.text().get();
        if (e.page < 0 || e.page >= PageCount()) throw ReportError(notOurs(sourceName, "готовым отчетом"));
    }
}

void TfrPreparedReport::SaveToFile(const std::string& fileName) const { writeFile(fileName, SaveToString()); }

void TfrPreparedReport::LoadFromFile(const std::string& fileName) { LoadFromString(readFile(fileName), fileName); }

std::uint32_t TfrPreparedReport::StyleIndex(const PreparedStyle& s) {
    // Reports use a handful of styles: a backward scan finds the usual one at once.
    for (size_t i = Styles.size(); i-- > 0;)
        if (Styles[i] == s) return static_cast<std::uint32_t>(i);
    Styles.push_back(s);
    return static_cast<std::uint32_t>(Styles.size() - 1);
}

void TfrPreparedReport::Clear() {
    Pages.clear();
    Styles.clear();
    Pictures.clear();
    Outline.clear();
}

void TfrPreparedReport::Append(const TfrPreparedReport& other, int times) {
    std::vector<std::uint32_t> styleMap;
    for (const auto& s : other.Styles) styleMap.push_back(StyleIndex(s));
    std::vector<std::int32_t> pictureMap;
    for (const auto& p : other.Pictures) {
        auto it = std::find(Pictures.begin(), Pictures.end(), p);
        pictureMap.push_back(static_cast<std::int32_t>(it - Pictures.begin()));
        if (it == Pictures.end()) Pictures.push_back(p);
    }
    const std::vector<PreparedPage> source = other.Pages;  // `other` may be this report
    const std::vector<OutlineEntry> outline = other.Outline;
    for (int t = 0; t < times; ++t) {
        // The headings of each copy point at the copy's pages.
        for (OutlineEntry e : outline) {
            e.page += PageCount();
            Outline.push_back(std::move(e));
        }
        for (const PreparedPage& p : source) {
            PreparedPage copy = p;
            for (auto& o : copy.objects) {
                o.style = styleMap.at(o.style);
                if (o.picture >= 0) o.picture = pictureMap.at(o.picture);
            }
            Pages.push_back(std::move(copy));
        }
    }
}

std::string TfrPreparedReport::PageText(int page) const {
    std::vector<const PreparedObject*> objs;
    for (const auto& o : Pages.at(page).objects)
        if (o.kind == PreparedKind::Memo || o.kind == PreparedKind::RichText) objs.push_back(&o);
    std::stable_sort(objs.begin(), objs.end(), [](auto* a, auto* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
    std::string r;
    for (auto* o : objs) r += o->text + "\n";
    return r;
}

namespace {
constexpr std::pair<PreviewButton, const char*> kPreviewButtonNames[] = {
    {pbZoom, "zoom"}, {pbLoad, "load"}, {pbSave, "save"},           {pbPrint, "print"}, {pbFind, "find"},
    {pbHelp, "help"}, {pbExit, "exit"}, {pbPageSetup, "pageSetup"}, {pbEdit, "edit"}};
}

unsigned PreviewButtonsFromText(std::string_view text) {
    unsigned buttons = 0;
    std::string word;
    auto take = [&] {
        for (const auto& [bit, name] : kPreviewButtonNames)
            if (qx::os::upperLatin(word) == qx::os::upperLatin(name)) buttons |= bit;
        word.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';' || c == ' ') take();
        else word += c;
    }
    take();
    return buttons;
}

std::string PreviewButtonsText(unsigned buttons) {
    std::string text;
    for (const auto& [bit, name] : kPreviewButtonNames)
        if (buttons & bit) text += (text.empty() ? "" : ",") + std::string(name);
    return text;
}

} // namespace qx::report
