#include "core/report/Report.h"
#include "core/report/ReportValueFormat.h"
#include "core/report/CallingReport.h"
#include "core/report/ReportDialog.h"
#include "core/report/ReportFunctions.h"
#include "core/report/ReportQueryDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <sstream>
#include <unordered_map>

#include "core/data/AppExceptionHandler.h"
#include "platform/value/FieldText.h"
#include "core/report/ReportScript.h"
#include "core/script/Expression.h"
#include "core/script/Registry.h"
#include "core/script/ScriptError.h"
#include "platform/os/TextCase.h"

namespace qx::report {

namespace {


bool sameName(std::string_view a, std::string_view b) { return a.size() == b.size() && qx::os::upperLatin(a) == qx::os::upperLatin(b); }

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::vector<TfrFunctionLibrary*>& libraries() {
    static std::vector<TfrFunctionLibrary*> list;
    return list;
}

// The report requests the modules register, unless the program sets another.
ProgramFunctionHandler& programHandler() {
    static ProgramFunctionHandler h = [](const std::string& name, std::vector<Variant>& args, Variant& value) {
        return CallReportFunction(name, args, value);
    };
    return h;
}

std::shared_ptr<TextMeasurer>& measurerSlot() {
    static std::shared_ptr<TextMeasurer> m = std::make_shared<TextMeasurer>();
    return m;
}

constexpr char kAggregatePrefix[] = "QXAGGR_";

// Dataset."Field name": a name, a dot and a field in double quotes.
bool isQuotedFieldName(std::string_view t) {
    const size_t dot = t.find(".\"");
    if (dot == std::string_view::npos || dot == 0 || t.size() < dot + 3 || t.back() != '"') return false;
    if (t.substr(dot + 2, t.size() - dot - 3).find('"') != std::string_view::npos) return false;
    for (char c : t.substr(0, dot))
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80)) return false;
    return true;
}

} // namespace

TfrVariables& frVariables() { return GlobalVariables(); }

bool TfrFunctionLibrary::Answers(std::string_view name) const {
    const std::string n = qx::os::upperLatin(name);
    return std::find(List.begin(), List.end(), n) != List.end();
}

void frRegisterFunctionLibrary(TfrFunctionLibrary* library) {
    auto& l = libraries();
    if (std::find(l.begin(), l.end(), library) == l.end()) l.push_back(library);
}

void frUnRegisterFunctionLibrary(TfrFunctionLibrary* library) { std::erase(libraries(), library); }

void frSetProgramFunctionHandler(ProgramFunctionHandler handler) { programHandler() = std::move(handler); }

// Fixed metrics: an average glyph is about half the font's height wide; a
// UTF-8 continuation byte adds nothing.
double TextMeasurer::TextWidth(std::string_view text, const Font& font) const {
    double chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) chars += 1;
    return chars * pointsToPixels(font.size) * (font.bold ? 0.58 : 0.52);
}

double TextMeasurer::LineHeight(const Font& font) const { return std::ceil(pointsToPixels(font.size) * 1.15); }

void SetTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
    measurerSlot() = measurer ? std::move(measurer) : std::make_shared<TextMeasurer>();
}

const TextMeasurer& CurrentTextMeasurer() { return *measurerSlot(); }

// ---- the state of one preparation

namespace prepare {

// A name found as a dataset's field, with where it was found.
struct FieldBinding {
    TfrDataset* dataset = nullptr;
    int field = -1;
    bool fromStack = false;
};

struct Segment {
    bool expression = false;
    std::string text;    // literal text, or the expression as written
    std::string format;  // after " #"
    enum class System { None, Page, TotalPages, Line } system = System::None;
    qx::script::Expression* compiled = nullptr;
    // Once the expression was found as a field (a memo's parts are kept by its text).
    mutable const FieldBinding* field = nullptr;
    // The field's value was last no text: it is not asked for as one first
    // (either way gives the same text).
    mutable bool notText = false;
    int aggregate = -1;  // the expression is one total: which
    // The number pattern last shown by, read once.
    mutable std::optional<qx::db::NumberPattern> number{};
};

struct ParsedMemo {
    std::vector<Segment> segments;
};

struct Aggregate {
    enum class Kind { Sum, Avg, Min, Max, Count } kind = Kind::Sum;
    std::string expression;  // empty for COUNT
    qx::script::Expression* compiled = nullptr;
    const FieldBinding* field = nullptr;
    TfrBandView* dataBand = nullptr;
    TfrBandView* resetBand = nullptr;  // the band whose printing ends the total
    double sum = 0;
    int count = 0;
    Variant min, max;
    bool moneyOnly = true;
    Currency money;
    void reset() {
        sum = 0;
        count = 0;
        min = max = Variant();
        money = Currency();
        moneyOnly = true;
    }
};

struct ViewCache;

struct BandLayout {
    std::vector<TfrView*> views;  // objects inside the band, top to bottom
    std::vector<ViewCache*> caches;  // of each of them
};

// Per object: the memo lines its parse was made for, and the style index.
struct ViewCache {
    TfrMemoView* memoView = nullptr;  // the object as a memo, when it is one
    bool ownText = false;             // the object makes its printed text itself
    std::vector<std::string> memo;
    const ParsedMemo* parsed = nullptr;
    std::string text;
    bool hasExpressions = false;
    bool seen = false;
    std::uint32_t style = 0;
    bool styled = false;
    // A memo's highlight with a condition, and its style once made.
    const TfrHighlight* highlight = nullptr;
    std::uint32_t highlightStyle = 0;
    bool highlightStyled = false;
    bool kindKnown = false;
    PreparedKind kind = PreparedKind::Memo;
    std::uint8_t subKind = 0;
};

struct PendingView {
    TfrView* view = nullptr;
    ViewCache* cache = nullptr;
    double relY = 0;
    std::vector<std::string> lines;  // memo lines still to place
};

} // namespace prepare

using namespace prepare;

struct PrepareState {
    TfrReport& report;
    explicit PrepareState(TfrReport& r) : report(r) {}

    std::unordered_map<std::string, std::unique_ptr<qx::script::Expression>> expressions;
    std::unordered_map<std::string, ParsedMemo> memos;
    std::vector<Aggregate> aggregates;
    std::map<TfrBandView*, BandLayout> layouts;
    std::vector<TfrDataset*> datasetStack;
    std::vector<int> lineStack;
    std::unique_ptr<ReportScriptHost> scripts;
    std::deque<std::vector<PendingView>> partsPool;  // a deque: growing keeps the outer lists in place
    int bandDepth = 0;
    bool hasScripts = false;
    // Names that were found as a dataset's field. The expressions that are
    // such a name keep where their entry lies: entries are only ever added
    // or changed in place, and all forgotten at once (forgetFields).
    std::unordered_map<std::string, FieldBinding> fieldBindings;
    std::unordered_map<const TfrView*, ViewCache> viewCache;
    struct BoundCondition {
        std::string text;
        qx::script::Expression* compiled = nullptr;
        const FieldBinding* field = nullptr;
    };
    std::unordered_map<const TfrBandView*, BoundCondition> boundConditions;
    // The lowest place of data on the page; kept per page unless scripts
    // may hide the footers.
    double pageBottom = 0;
    size_t mostObjects = 0;

    // pages
    TfrPage* page = nullptr;
    PreparedPage* out = nullptr;
    double curY = 0;
    int pageNo = 0;
    int totalPages = 0;
    bool usedTotalPages = false;
    bool pageHasData = false;
    // A band asked for a new page after itself.
    bool breakPending = false;
    // Columns of the page: the one being filled, where columns start, and
    // how far the current one stands right of the first.
    int column = 0;
    double columnTop = 0, columnHeaderTop = 0;
    double columnShift = 0;
    bool columnBand = false;  // a column header or footer: it stands in its column
    bool inPageBands = false;
    int dictionaryDepth = 0;
    TfrView* evaluating = nullptr;
    std::string evaluatingText;

    std::map<BandType, std::vector<TfrBandView*>> bandLists;  // of the page, top to bottom
    const std::vector<TfrBandView*>& bandsOf(BandType t) const {
        static const std::vector<TfrBandView*> none;
        auto it = bandLists.find(t);
        return it == bandLists.end() ? none : it->second;
    }
    TfrBandView* bandOf(BandType t) const {
        const auto& r = bandsOf(t);
        return r.empty() ? nullptr : r.front();
    }
    TfrBandView* bandByName(std::string_view name) const {
        return dynamic_cast<TfrBandView*>(page->FindObject(name));
    }

    void layoutBands() {
        layouts.clear();
        std::vector<TfrBandView*> bands;
        for (const auto& o : page->Objects())
            if (auto* b = dynamic_cast<TfrBandView*>(o.get())) bands.push_back(b);
        bandLists.clear();
        for (auto* b : bands) {
            layouts[b];
            bandLists[b->Type].push_back(b);
        }
        for (auto& [t, list] : bandLists)
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* c) { return a->y < c->y; });
        hasScripts = false;
        for (const auto& o : page->Objects())
            if (!o->Script.empty()) hasScripts = true;
        for (const auto& o : page->Objects()) {
            if (dynamic_cast<TfrBandView*>(o.get()) || dynamic_cast<TfrNonVisualControl*>(o.get())) continue;
            for (auto* b : bands)
                if (o->y >= b->y && o->y < b->y + b->dy) {
                    layouts[b].views.push_back(o.get());
                    break;
                }
        }
        for (auto& [b, l] : layouts) {
            std::stable_sort(l.views.begin(), l.views.end(), [](auto* a, auto* c) { return a->y < c->y; });
            for (TfrView* v : l.views) l.caches.push_back(&viewCache[v]);
        }
    }

    // ---- expressions

    qx::script::Expression& compiled(const std::string& text) {
        auto it = expressions.find(text);
        if (it != expressions.end()) return *it->second;
        auto e = std::make_unique<qx::script::Expression>();
        const std::string source = frQuoteNameArguments(bracketSystemNames(text));
        qx::script::Resolver r;
        r.claims = [](const std::string& name) { return frFunctionClaimed(name); };
        r.value = [this](const std::string& name, Variant& v) { return report.ResolveName(name, v); };
        r.function = [this](const std::string& name, std::vector<Variant>& args, Variant& v) {
            if (report.CallFunction(name, args, v)) return true;
            // A memo of a running report shows nothing for a function nobody
            // knows; a formula evaluated on its own reports it.
            if (!report.Running()) return false;
            v = Variant::null();
            return true;
        };
        if (!e->compile(source, std::move(r), true)) fail(text, e->errorMessage());
        return *expressions.emplace(text, std::move(e)).first->second;
    }

    // PAGE# and LINE# are names with a character no identifier has: inside
    // an expression they become bracketed names.
    static std::string bracketSystemNames(const std::string& text) {
        if (text.find('#') == std::string::npos) return text;
        std::string out;
        char quote = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
                out += c;
                continue;
            }
            if (c == '\'' || c == '"') quote = c;
            for (const char* name : {"PAGE#", "LINE#"}) {
                const size_t n = std::strlen(name);
                if (qx::os::upperLatin(std::string_view(text).substr(i, n)) == name &&
                    (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_' ||
                                 text[i - 1] == '['))) {
                    out += '[' + text.substr(i, n) + ']';
                    i += n;
                    break;
                }
            }
            if (i < text.size()) out += text[i];
        }
        return out;
    }

    [[noreturn]] void fail(const std::string& text, const std::string& message) const {
        std::string where = evaluating ? "объекта " + evaluating->Name : "отчета";
        throw ReportError("Ошибка в выражении \"" + text + "\" " + where + ": " + message);
    }

    // The value of a compiled expression. One that is a single name asks the
    // report for it directly (what its evaluation would do, without setting
    // up a run) while no owner's callback could be asked along the way.
    Variant valueOf(qx::script::Expression& e) {
        if (!report.OnGetValue)
            if (const std::string* name = e.resolverName()) {
                Variant v;
                if (report.ResolveName(*name, v)) return v;
            }
        return e.evaluate();
    }

    // The field a compiled expression that is one name was found as before,
    // to be read where it lies: under the same conditions as the report's own
    // look-up of a field found before, so the value is what valueOf would copy
    // out. nullptr when the expression has to be worked out (valueOf).
    // `field` keeps the expression's entry between calls.
    const FieldBinding* boundField(qx::script::Expression& e, const FieldBinding*& field) {
        if (report.OnGetValue || !report.ScriptVariables.Empty()) return nullptr;
        if (!field) {
            const std::string* name = e.resolverName();
            if (!name) return nullptr;
            auto it = fieldBindings.find(*name);
            if (it == fieldBindings.end()) return nullptr;
            field = &it->second;
        }
        if (field->fromStack && (datasetStack.empty() || datasetStack.back() != field->dataset)) return nullptr;
        return field;
    }

    // Such a field's value where it lies (nullptr: valueOf).
    const Variant* fieldInPlace(qx::script::Expression& e, const FieldBinding*& field) {
        const FieldBinding* b = boundField(e, field);
        return b ? b->dataset->FieldAt(b->field) : nullptr;
    }

    // Such a field's text where it lies; false when it is no text held so.
    bool fieldText(qx::script::Expression& e, const FieldBinding*& field, std::string_view& text) {
        const FieldBinding* b = boundField(e, field);
        return b && b->dataset->FieldTextAt(b->field, text);
    }

    // Forgets the fields found, and every expression's entry of them.
    void forgetFields() {
        fieldBindings.clear();
        for (auto& [text, m] : memos)
            for (Segment& s : m.segments) s.field = nullptr;
        for (Aggregate& a : aggregates) a.field = nullptr;
        for (auto& [band, c] : boundConditions) c.field = nullptr;
    }

    Variant evaluate(const std::string& text) {
        qx::script::Expression& e = compiled(text);
        try {
            return valueOf(e);
        } catch (const ReportError&) {
            throw;
        } catch (const std::exception& ex) {
            fail(text, ex.what());
        }
    }

    // Replaces the aggregate calls of an expression by names of totals kept
    // here; the totals are bound to the band the object lies in.
    std::string bindAggregates(const std::string& text, TfrBandView* band) {
        static const std::pair<const char*, Aggregate::Kind> kinds[] = {{"SUM", Aggregate::Kind::Sum},
                                                                         {"AVG", Aggregate::Kind::Avg},
                                                                         {"MIN", Aggregate::Kind::Min},
                                                                         {"MAX", Aggregate::Kind::Max},
                                                                         {"COUNT", Aggregate::Kind::Count}};
        std::string out;
        size_t i = 0;
        const size_t n = text.size();
        while (i < n) {
            char c = text[i];
            if (c == '\'' || c == '"') {
                size_t j = text.find(c, i + 1);
                j = j == std::string::npos ? n : j + 1;
                out.append(text, i, j - i);
                i = j;
                continue;
            }
            auto identChar = [](char ch) {
                return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.';
            };
            if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || !identChar(text[i - 1]))) {
                size_t j = i;
                while (j < n && identChar(text[j])) ++j;
                std::string word = qx::os::upperLatin(std::string_view(text).substr(i, j - i));
                size_t k = j;
                while (k < n && text[k] == ' ') ++k;
                const Aggregate::Kind* kind = nullptr;
                for (const auto& [w, kd] : kinds)
                    if (word == w) kind = &kd;
                if (kind && k < n && text[k] == '(') {
                    int depth = 0;
                    size_t close = k;
                    std::vector<size_t> commas;
                    for (; close < n; ++close) {
                        if (text[close] == '(') ++depth;
                        else if (text[close] == ')' && --depth == 0) break;
                        else if (text[close] == ',' && depth == 1) commas.push_back(close);
                        else if (text[close] == '\'') close = std::min(text.find('\'', close + 1), n - 1);
                    }
                    std::string args = text.substr(k + 1, close - k - 1);
                    std::string first = commas.empty() ? args : text.substr(k + 1, commas[0] - k - 1);
                    std::string bandName = commas.empty() ? "" : trim(text.substr(commas[0] + 1, close - commas[0] - 1));
                    Aggregate a;
                    a.kind = *kind;
                    a.expression = trim(first);
                    if (a.kind == Aggregate::Kind::Count && bandByName(a.expression)) {
                        bandName = a.expression;
                        a.expression.clear();
                    }
                    a.dataBand = bandName.empty() ? dataBandFor(band) : bandByName(bandName);
                    a.resetBand = band;
                    aggregates.push_back(a);
                    out += kAggregatePrefix + std::to_string(aggregates.size() - 1);
                    i = close < n ? close + 1 : n;
                    continue;
                }
                out.append(text, i, j - i);
                i = j;
                continue;
            }
            out += c;
            ++i;
        }
        return out;
    }

    // The data band whose rows a total in `band` counts.
    TfrBandView* dataBandFor(TfrBandView* band) const {
        if (!band) return bandOf(BandType::MasterData);
        switch (band->Type) {
        case BandType::DetailFooter:
        case BandType::DetailHeader:
        case BandType::DetailData: return bandOf(BandType::DetailData);
        case BandType::SubdetailFooter:
        case BandType::SubdetailHeader:
        case BandType::SubdetailData: return bandOf(BandType::SubdetailData);
        default: return bandOf(BandType::MasterData);
        }
    }

    // The total a name made by bindAggregates stands for, or -1.
    int aggregateIndex(const std::string& name) const {
        if (name.size() <= sizeof(kAggregatePrefix) - 1 || name.compare(0, sizeof(kAggregatePrefix) - 1, kAggregatePrefix) != 0)
            return -1;
        const size_t index = std::strtoul(name.c_str() + sizeof(kAggregatePrefix) - 1, nullptr, 10);
        return index < aggregates.size() ? static_cast<int>(index) : -1;
    }

    bool aggregateValue(const std::string& name, Variant& v) const {
        const int index = aggregateIndex(name);
        if (index < 0) return false;
        v = aggregateAt(static_cast<size_t>(index));
        return true;
    }

    Variant aggregateAt(size_t index) const {
        const Aggregate& a = aggregates[index];
        switch (a.kind) {
        case Aggregate::Kind::Sum: return a.moneyOnly ? Variant(a.money) : Variant(a.sum);
        case Aggregate::Kind::Avg: return a.count ? Variant(a.sum / a.count) : Variant(0.0);
        case Aggregate::Kind::Min: return a.min;
        case Aggregate::Kind::Max: return a.max;
        case Aggregate::Kind::Count: return Variant(static_cast<std::int64_t>(a.count));
        }
        return Variant();
    }

    void accumulate(TfrBandView* dataBand) {
        for (auto& a : aggregates) {
            if (a.dataBand != dataBand) continue;
            ++a.count;
            if (a.kind == Aggregate::Kind::Count) continue;
            if (!a.compiled) a.compiled = &compiled(a.expression);
            Variant worked;
            const Variant* in = fieldInPlace(*a.compiled, a.field);
            if (!in) {
                try {
                    worked = valueOf(*a.compiled);
                } catch (const std::exception& ex) {
                    fail(a.expression, ex.what());
                }
                in = &worked;
            }
            const Variant& v = *in;
            if (v.isEmpty()) continue;
            if (const Currency* m = v.asMoney(); m && a.moneyOnly) a.money = a.money + *m;
            else if (const std::int64_t* iv = v.asInt(); iv && a.moneyOnly) a.money = a.money + Currency(*iv);
            else if (a.moneyOnly) {
                a.moneyOnly = false;
                a.sum = a.money.toDouble();
            }
            a.sum += v.toFloat();
            if (a.min.isEmpty() || v.toFloat() < a.min.toFloat()) a.min = v;
            if (a.max.isEmpty() || v.toFloat() > a.max.toFloat()) a.max = v;
        }
    }

    void resetAggregates(TfrBandView* band) {
        for (auto& a : aggregates)
            if (a.resetBand == band) a.reset();
    }

    // ---- memo text

    const ParsedMemo& parse(const std::string& text, TfrBandView* band) {
        auto it = memos.find(text);
        if (it != memos.end()) return it->second;
        ParsedMemo m;
        size_t i = 0;
        std::string literal;
        while (i < text.size()) {
            if (text[i] != '[') {
                literal += text[i++];
                continue;
            }
            int depth = 0;
            size_t j = i;
            for (; j < text.size(); ++j) {
                if (text[j] == '[') ++depth;
                else if (text[j] == ']' && --depth == 0) break;
            }
            if (j >= text.size()) {  // no closing bracket: plain text
                literal += text.substr(i);
                break;
            }
            if (!literal.empty()) m.segments.push_back(Segment{false, literal, {}, Segment::System::None, nullptr});
            literal.clear();
            Segment s;
            s.expression = true;
            std::string inner = text.substr(i + 1, j - i - 1);
            if (size_t hash = inner.find(" #"); hash != std::string::npos) {
                s.format = inner.substr(hash + 2);
                inner = inner.substr(0, hash);
            }
            s.text = trim(inner);
            // A field written Dataset."Field name" is one name.
            if (isQuotedFieldName(s.text)) s.text = "[" + s.text + "]";
            const std::string u = qx::os::upperLatin(s.text);
            if (u == "PAGE#" || u == "PAGE") s.system = Segment::System::Page;
            else if (u == "TOTALPAGES") s.system = Segment::System::TotalPages;
            else if (u == "LINE#" || u == "LINE") s.system = Segment::System::Line;
            else {
                s.compiled = &compiled(bindAggregates(s.text, band));
                if (const std::string* name = s.compiled->resolverName()) s.aggregate = aggregateIndex(*name);
            }
            m.segments.push_back(std::move(s));
            i = j + 1;
        }
        if (!literal.empty()) m.segments.push_back(Segment{false, literal, {}, Segment::System::None, nullptr});
        return memos.emplace(text, std::move(m)).first->second;
    }

    // `kept`, when given, keeps the number pattern read for the next call.
    static std::string formatValue(const Variant& v, std::string_view format,
                                   std::optional<qx::db::NumberPattern>* kept = nullptr) {
        if (format.empty() || v.isEmpty()) return v.toString();
        char kind = format[0];
        std::string_view pattern = format.substr(1);
        if (kind != 'N' && kind != 'D' && kind != 'T' && kind != 'B') {
            kind = v.asDate() ? 'D' : 'N';
            pattern = format;
        }
        switch (kind) {
        case 'N': {
            const Currency* m = v.asMoney();
            if (!m && !v.asInt() && !v.asFloat()) return v.toString();
            if (kept) {
                if (!*kept || (*kept)->text() != pattern) kept->emplace(pattern);
                return m ? (*kept)->formatScaled4(m->raw()) : (*kept)->format(v.toFloat());
            }
            return m ? qx::db::formatScaled4(pattern, m->raw()) : qx::db::formatNumber(pattern, v.toFloat());
        }
        case 'D':
        case 'T':
            if (const TDateTime* d = v.asDate()) return FormatDateTime(pattern, *d);
            return v.toString();
        case 'B': {
            const size_t semi = pattern.find(';');
            if (semi == std::string_view::npos) return v.toString();
            return std::string(v.toBool() ? pattern.substr(0, semi) : pattern.substr(semi + 1));
        }
        }
        return v.toString();
    }

    // Whether formatValue gives a text value back as it is with this format
    // (all but a yes/no format "B...;...").
    static bool showsTextAsIs(std::string_view format) {
        return format.empty() || format[0] != 'B' || format.find(';', 1) == std::string_view::npos;
    }

    static bool isZero(const Variant& v) {
        if (const Currency* m = v.asMoney()) return m->raw() == 0;
        if (const std::int64_t* i = v.asInt()) return *i == 0;
        if (const double* d = v.asFloat()) return *d == 0;
        return false;
    }

    std::string memoText(TfrView& view, TfrBandView* band, ViewCache& c) {
        if (!c.seen) {
            c.memoView = dynamic_cast<TfrMemoView*>(&view);
            c.ownText = view.MakesOwnText();
        }
        TfrMemoView* memo = c.memoView;
        if (c.ownText) {
            c.seen = true;
            evaluating = &view;
            std::string out = view.OwnText([this, band, memo](const std::string& line) {
                return line.find('[') == std::string::npos ? line : expand(parse(line, band), memo);
            });
            evaluating = nullptr;
            return out;
        }
        // Only scripts and the print events change a memo while the report is built.
        const bool mayChange = hasScripts || report.OnBeforePrint || report.OnBeginBand;
        if (!c.seen || (mayChange && c.memo != view.Memo)) {
            c.seen = true;
            c.memo = view.Memo;
            c.text = view.MemoText();
            c.hasExpressions = c.text.find('[') != std::string::npos;
            c.parsed = nullptr;
            if (c.hasExpressions) {
                evaluating = &view;
                c.parsed = &parse(c.text, band);
            }
        }
        if (!c.hasExpressions) return c.text;
        evaluating = &view;
        std::string out = expand(*c.parsed, memo);
        evaluating = nullptr;
        return out;
    }

    // The text of parsed "[expression]" parts, each formatted by its own
    // " #" format or the memo's.
    std::string expand(const ParsedMemo& m, const TfrMemoView* memo) {
        std::string out;
        const bool alone = m.segments.size() == 1;  // the formatted value is the whole text
        for (const Segment& s : m.segments) {
            if (!s.expression) {
                out += s.text;
                continue;
            }
            Variant v;
            const Variant* in = &v;
            switch (s.system) {
            case Segment::System::Page: v = Variant(static_cast<std::int64_t>(pageNo)); break;
            case Segment::System::TotalPages:
                usedTotalPages = true;
                v = Variant(static_cast<std::int64_t>(totalPages));
                break;
            case Segment::System::Line:
                v = Variant(static_cast<std::int64_t>(lineStack.empty() ? 0 : lineStack.back()));
                break;
            case Segment::System::None: {
                // A text field shown as it is goes into the text from where it lies.
                const std::string& format = s.format.empty() && memo ? memo->Format : s.format;
                if (std::string_view text;
                    !s.notText && showsTextAsIs(format) && fieldText(*s.compiled, s.field, text)) {
                    if (alone) return std::string(text);
                    out += text;
                    continue;
                }
                if (const Variant* field = fieldInPlace(*s.compiled, s.field)) {
                    s.notText = !field->isEmpty() && !field->isText();
                    in = field;
                    break;
                }
                // A total alone: what the report's look-up of its name gives.
                if (s.aggregate >= 0 && !report.OnGetValue && report.ScriptVariables.Empty()) {
                    v = aggregateAt(static_cast<size_t>(s.aggregate));
                    break;
                }
                try {
                    v = valueOf(*s.compiled);
                } catch (const std::exception& ex) {
                    fail(s.text, ex.what());
                }
                break;
            }
            }
            if (memo && memo->HideZeros && isZero(*in)) continue;
            if (alone) return formatValue(*in, s.format.empty() && memo ? memo->Format : s.format, &s.number);
            out += formatValue(*in, s.format.empty() && memo ? memo->Format : s.format, &s.number);
        }
        return out;
    }

    // ---- outline

    // Group headers nest in their order; data bands sit below the groups
    // and each detail level one further in.
    int outlineLevel(const TfrBandView& band) const {
        int groups = 0;
        for (auto* g : bandsOf(BandType::GroupHeader)) {
            if (g == &band) return groups;
            if (!g->OutlineText.empty()) ++groups;
        }
        const bool data = band.Type == BandType::MasterData || band.Type == BandType::DetailData ||
                          band.Type == BandType::SubdetailData;
        return data ? groups + std::max(0, static_cast<int>(datasetStack.size()) - 1) : 0;
    }

    void addOutline(TfrBandView& band) {
        std::string text = band.OutlineText;
        if (text.find('[') != std::string::npos) {
            evaluating = &band;
            text = expand(parse(band.OutlineText, &band), nullptr);
            evaluating = nullptr;
        }
        report.Prepared.Outline.push_back(
            {outlineLevel(band), std::move(text), static_cast<int>(report.Prepared.Pages.size()) - 1, static_cast<float>(curY)});
    }

    // Text lines as drawn: split at line breaks and, with word wrap, at the width.
    static std::vector<std::string> wrap(const std::string& text, const TfrMemoView* memo, double width) {
        std::vector<std::string> lines;
        const TextMeasurer& m = CurrentTextMeasurer();
        size_t start = 0;
        while (true) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!memo || !memo->WordWrap || memo->Vertical || m.TextWidth(line, memo->FontStyle) <= width) {
                lines.push_back(line);
            } else {
                std::string cur;
                size_t p = 0;
                while (p < line.size()) {
                    size_t sp = line.find(' ', p);
                    std::string word = line.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                    std::string tryLine = cur.empty() ? word : cur + " " + word;
                    if (!cur.empty() && m.TextWidth(tryLine, memo->FontStyle) > width) {
                        lines.push_back(cur);
                        cur = word;
                    } else {
                        cur = tryLine;
                    }
                    if (sp == std::string::npos) break;
                    p = sp + 1;
                }
                lines.push_back(cur);
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return lines;
    }

    static double lineStep(const TfrMemoView& memo) {
        return CurrentTextMeasurer().LineHeight(memo.FontStyle) + memo.LineSpacing;
    }

    // ---- output

    PreparedStyle styleOf(const TfrView& v) const {
        PreparedStyle s;
        s.frame = v.FrameStyle;
        s.fill = v.FillColor;
        if (auto* m = dynamic_cast<const TfrMemoView*>(&v)) {
            s.font = m->FontStyle;
            s.align = m->Alignment;
            s.valign = m->VAlignment;
            s.vertical = m->Vertical;
            s.wordWrap = m->WordWrap;
            s.gap = m->Gap;
            s.lineSpacing = m->LineSpacing;
        }
        v.AdjustStyle(s);
        return s;
    }

    // Whether the highlight's condition holds on the row being printed.
    bool highlighted(TfrView& v, const TfrHighlight& h) {
        TfrView* was = evaluating;
        evaluating = &v;
        const bool on = evaluate(h.Condition).toBool();
        evaluating = was;
        return on;
    }

    void emit(TfrView& v, double y, double h, std::string text, ViewCache* cache = nullptr) {
        // Made in place: a prepared report holds one object per printed
        // memo, and moving them is most of what building pages costs.
        PreparedObject& o = out->objects.emplace_back();
        o.name = v.Name;
        o.x = static_cast<float>(inPageBands && !columnBand ? v.x : v.x + columnShift);
        o.y = static_cast<float>(y);
        o.w = static_cast<float>(v.dx);
        o.h = static_cast<float>(h);
        ViewCache& c = cache ? *cache : viewCache[&v];
        if (!c.styled || hasScripts) {
            c.style = report.Prepared.StyleIndex(styleOf(v));
            c.styled = true;
            auto* memo = dynamic_cast<const TfrMemoView*>(&v);
            c.highlight = memo && !memo->Highlight.Condition.empty() ? &memo->Highlight : nullptr;
            c.highlightStyled = false;
        }
        o.style = c.style;
        if (c.highlight && highlighted(v, *c.highlight)) {
            if (!c.highlightStyled) {
                PreparedStyle s = styleOf(v);
                c.highlight->ApplyTo(s.font, s.fill);
                c.highlightStyle = report.Prepared.StyleIndex(s);
                c.highlightStyled = true;
            }
            o.style = c.highlightStyle;
        }
        if (c.kindKnown) {
            o.kind = c.kind;
            o.subKind = c.subKind;
            if (o.kind == PreparedKind::Memo || o.kind == PreparedKind::RichText) {
                o.text = std::move(text);
                return;
            }
        }
        if (dynamic_cast<TfrRichView*>(&v)) o.kind = PreparedKind::RichText;
        else if (dynamic_cast<TfrMemoView*>(&v)) o.kind = PreparedKind::Memo;
        else if (auto* p = dynamic_cast<TfrPictureView*>(&v)) {
            o.kind = PreparedKind::Picture;
            // The memo's value is the picture's bytes, not a text to show.
            std::string picture = p->PrintedPicture(text);
            text.clear();
            if (!picture.empty()) {
                auto& pics = report.Prepared.Pictures;
                auto it = std::find(pics.begin(), pics.end(), picture);
                o.picture = static_cast<std::int32_t>(it - pics.begin());
                if (it == pics.end()) pics.push_back(std::move(picture));
            }
        } else if (dynamic_cast<TfrLineView*>(&v)) o.kind = PreparedKind::Line;
        else if (auto* s = dynamic_cast<TfrShapeView*>(&v)) {
            o.kind = PreparedKind::Shape;
            o.subKind = static_cast<std::uint8_t>(s->Shape);
        } else if (auto* b = dynamic_cast<TfrBarCodeView*>(&v)) {
            o.kind = PreparedKind::BarCode;
            o.subKind = static_cast<std::uint8_t>(b->Kind);
        } else if (dynamic_cast<TfrCheckBoxView*>(&v)) {
            o.kind = PreparedKind::CheckBox;
            const std::string t = trim(text);
            o.checked = !t.empty() && t != "0" && qx::os::upperLatin(t) != "FALSE";
        }
        if (!hasScripts) {
            c.kind = o.kind;
            c.subKind = o.subKind;
            c.kindKnown = true;
        }
        o.text = std::move(text);
    }

    double bottom() const {
        if (!hasScripts && !report.OnBeginBand && !report.OnBeforePrint && pageBottom > 0) return pageBottom;
        return pageBottomNow();
    }
    double pageBottomNow() const {
        double h = page->Height - page->MarginBottom;
        for (BandType t : {BandType::PageFooter, BandType::ColumnFooter})
            if (auto* b = bandOf(t); b && b->Visible) h -= b->dy;
        return h;
    }

    void startPage() {
        if (!report.Prepared.Pages.empty())
            mostObjects = std::max(mostObjects, report.Prepared.Pages.back().objects.size());
        report.Prepared.Pages.emplace_back();
        out = &report.Prepared.Pages.back();
        // Pages of a report hold about as many objects as the fullest one so far.
        out->objects.reserve(mostObjects + mostObjects / 8);
        out->width = page->Width;
        out->height = page->Height;
        out->landscape = page->Landscape;
        ++pageNo;
        pageBottom = pageBottomNow();
        curY = page->MarginTop;
        pageHasData = false;
        breakPending = false;
        inPageBands = true;
        if (auto* b = bandOf(BandType::PageHeader); b && (pageNo > 1 || b->PrintOnFirstPage)) showBand(*b);
        column = 0;
        columnShift = 0;
        columnHeaderTop = curY;
        if (auto* b = bandOf(BandType::ColumnHeader)) showColumnBand(*b);
        inPageBands = false;
        columnTop = curY;
    }

    void endPage(bool last) {
        inPageBands = true;
        double footerTop = page->Height - page->MarginBottom;
        auto* footer = bandOf(BandType::PageFooter);
        if (footer) footerTop -= footer->dy;
        if (auto* b = bandOf(BandType::ColumnFooter)) {
            curY = footerTop - b->dy;
            showColumnBand(*b);
        }
        if (footer && (!last || footer->PrintOnLastPage)) {
            curY = footerTop;
            showBand(*footer);
        }
        if (auto* b = bandOf(BandType::Overlay)) {
            curY = b->y;
            showBand(*b);
        }
        inPageBands = false;
        if (report.ShowProgress && report.OnProgress) report.OnProgress(pageNo);
    }

    void newPage() {
        endPage(false);
        startPage();
    }

    // Where a band that does not fit goes on: the next column of the page,
    // else a new page.
    void nextColumnOrPage() {
        if (column + 1 < std::max(1, page->Columns)) {
            inPageBands = true;
            if (auto* b = bandOf(BandType::ColumnFooter)) {
                double footerTop = page->Height - page->MarginBottom;
                if (auto* f = bandOf(BandType::PageFooter)) footerTop -= f->dy;
                curY = footerTop - b->dy;
                showColumnBand(*b);
            }
            ++column;
            columnShift = column * (page->ColumnWidth() + page->ColumnGap);
            curY = columnHeaderTop;
            if (auto* b = bandOf(BandType::ColumnHeader)) showColumnBand(*b);
            inPageBands = false;
            pageHasData = false;
            return;
        }
        newPage();
    }

    void showColumnBand(TfrBandView& band) {
        columnBand = true;
        struct Off {
            bool& f;
            ~Off() { f = false; }
        } off{columnBand};
        showBand(band);
    }

    void runScript(TfrView& v) {
        if (v.Script.empty()) return;
        if (!scripts) scripts = std::make_unique<ReportScriptHost>(report);
        scripts->Run(v);
    }

    // The bands a child band was reached through, nearest first.
    struct ChildLink {
        const TfrBandView* band;
        const ChildLink* up;
    };

    // Prints one band at the current position (a new page first when it does
    // not fit), with its child band after it.
    void showBand(TfrBandView& band, const ChildLink* from = nullptr) {
        if (breakPending && !inPageBands) {
            breakPending = false;
            newPage();
        }
        TfrBandView* outerBand = report.CurBand;
        report.CurBand = &band;
        if (report.OnBeginBand) report.OnBeginBand(band);
        runScript(band);
        if (!band.Visible) {
            report.CurBand = outerBand;
            return;
        }
        // Content of each object: texts evaluated, memo lines measured.
        // Bands nest (a page header inside a new page, child bands): each
        // depth keeps its own list, reused from row to row.
        if (partsPool.size() <= static_cast<size_t>(bandDepth)) partsPool.resize(bandDepth + 1);
        std::vector<PendingView>& parts = partsPool[bandDepth];
        size_t used = 0;
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(x) { ++d; }
            ~Depth() { --d; }
        } depth(bandDepth);
        double height = band.dy;
        const BandLayout& layout = layouts[&band];
        for (size_t k = 0; k < layout.views.size(); ++k) {
            TfrView* v = layout.views[k];
            report.CurView = v;
            if (report.OnBeforePrint) report.OnBeforePrint(*v);
            runScript(*v);
            if (!v->Visible) continue;
            const double relY = v->y - band.y;
            if (used == parts.size()) parts.emplace_back();
            PendingView& p = parts[used++];
            p.view = v;
            p.relY = relY;
            p.lines.clear();
            p.cache = layout.caches[k];
            std::string text = memoText(*v, &band, *p.cache);
            TfrMemoView* memo = p.cache->memoView;
            // Lines are only counted where they decide a height.
            if (memo && (v->Stretched || band.Stretched)) {
                p.lines = wrap(text, memo, v->dx - 2 * memo->Gap);
                if (v->Stretched && !memo->Vertical) {
                    const double need = p.lines.size() * lineStep(*memo) + 2 * memo->Gap;
                    height = std::max(height, relY + std::max(v->dy, need));
                }
            } else {
                p.lines.push_back(std::move(text));
            }
        }
        // The list keeps its entries past the ones used (and their lines' room)
        // for the next band of this depth.
        const std::span<PendingView> shown(parts.data(), used);
        if (!band.Stretched) height = band.dy;
        const bool pageBand = inPageBands;
        const bool splits = band.Stretched && !band.KeepTogether;
        if (!pageBand && !splits && curY + height > bottom() && pageHasData) nextColumnOrPage();
        if (!pageBand && !band.OutlineText.empty()) addOutline(band);
        if (!pageBand && splits && curY + height > bottom()) {
            placeSplit(band, shown);
        } else {
            for (auto& p : shown) {
                double h = p.view->dy;
                TfrMemoView* memo = p.cache ? p.cache->memoView : dynamic_cast<TfrMemoView*>(p.view);
                if (memo && p.view->Stretched && !memo->Vertical)
                    h = std::max(h, p.lines.size() * lineStep(*memo) + 2 * memo->Gap);
                if (band.Stretched && memo && p.view->Stretched) h = std::max(h, height - p.relY);
                emit(*p.view, curY + p.relY, h, p.lines.size() == 1 ? std::move(p.lines.front()) : joined(p.lines),
                     p.cache);
                if (report.OnAfterPrint) report.OnAfterPrint(*p.view);
            }
            curY += height;
        }
        if (!pageBand) pageHasData = true;
        report.CurView = nullptr;
        if (report.OnEndBand) report.OnEndBand(band);
        resetAggregates(&band);
        report.CurBand = outerBand;
        if (auto* child = band.ChildBand.empty() ? nullptr : bandByName(band.ChildBand)) {
            // Loading refuses a chain that comes back; a script may still link
            // one at run time.
            const ChildLink here{&band, from};
            for (const ChildLink* l = &here; l; l = l->up)
                if (l->band == child) {
                    std::string chain = child->Name;
                    for (const ChildLink* k = &here; k != l->up; k = k->up) chain = k->band->Name + " -> " + chain;
                    throw ReportError("Дочерние полосы образуют цикл: " + chain);
                }
            showBand(*child, &here);
        }
        // The page breaks when the next band comes: after the last one
        // no empty page is left.
        if (band.NewPageAfter && !pageBand) breakPending = true;
    }

    static std::string joined(const std::vector<std::string>& lines) {
        std::string r;
        for (size_t i = 0; i < lines.size(); ++i) r += (i ? "\n" : "") + lines[i];
        return r;
    }

    // A band taller than what is left of the page: the memos give the lines
    // that fit here and go on at the top of the next page.
    void placeSplit(TfrBandView& band, std::span<PendingView> parts) {
        bool first = true;
        while (true) {
            const double room = bottom() - curY;
            double used = 0;
            bool more = false;
            for (auto& p : parts) {
                auto* memo = dynamic_cast<TfrMemoView*>(p.view);
                if (!memo) {
                    if (first) emit(*p.view, curY + p.relY, p.view->dy, p.lines.front());
                    continue;
                }
                if (p.lines.empty()) continue;
                const double step = lineStep(*memo);
                const double avail = room - p.relY - 2 * memo->Gap;
                size_t fit = avail > 0 ? static_cast<size_t>(avail / step) : 0;
                fit = std::min(fit, p.lines.size());
                if (fit == 0 && !pageHasData && p.relY == 0) fit = 1;  // never loop on a line taller than a page
                std::vector<std::string> here(p.lines.begin(), p.lines.begin() + static_cast<long>(fit));
                p.lines.erase(p.lines.begin(), p.lines.begin() + static_cast<long>(fit));
                double h = p.lines.empty() ? std::max(p.view->dy, here.size() * step + 2 * memo->Gap) : room - p.relY;
                if (!here.empty()) emit(*p.view, curY + p.relY, h, joined(here));
                used = std::max(used, p.relY + h);
                if (!p.lines.empty()) more = true;
            }
            if (!more) {
                curY += std::max(used, first ? band.dy : 0.0);
                // Each object is printed once, however many pages it took.
                if (report.OnAfterPrint)
                    for (auto& p : parts) report.OnAfterPrint(*p.view);
                return;
            }
            pageHasData = true;
            nextColumnOrPage();
            first = false;
            for (auto& p : parts) p.relY = 0;
        }
    }

    // ---- data bands

    std::vector<std::pair<std::string, Variant>> paramsOf(TfrDataset& ds) {
        std::vector<std::pair<std::string, Variant>> values;
        for (const auto& [name, expr] : ds.ParamExpressions) values.emplace_back(name, evaluate(expr));
        return values;
    }

    TfrBandView* nearest(BandType type, const TfrBandView& data, bool above) const {
        TfrBandView* best = nullptr;
        for (auto* b : bandsOf(type)) {
            if (above ? b->y < data.y : b->y > data.y) {
                if (!best || (above ? b->y > best->y : b->y < best->y)) best = b;
            }
        }
        return best;
    }

    TfrDataset* datasetOf(const TfrBandView& band) {
        if (band.DataSetName.empty()) return nullptr;
        TfrDataset* ds = report.FindDataset(band.DataSetName);
        if (!ds && band.RowsCount() > 0) return nullptr;  // a rows count: walk() counts
        if (!ds) throw ReportError("Набор данных \"" + band.DataSetName + "\" полосы " + band.Name + " не найден");
        return ds;
    }

    void printRow(TfrBandView& data) {
        accumulate(&data);
        showBand(data);
        BandType next = data.Type == BandType::MasterData   ? BandType::DetailData
                        : data.Type == BandType::DetailData ? BandType::SubdetailData
                                                            : BandType::None;
        if (next != BandType::None)
            for (auto* detail : bandsOf(next)) walk(*detail);
    }

    // The value of a group's condition on the current record: where it lies
    // when the condition is a field, else worked out into `worked`. Read it
    // before the next one is asked for.
    BoundCondition& condition(TfrBandView& header) {
        auto it = boundConditions.find(&header);
        if (it == boundConditions.end()) {
            BoundCondition c;
            c.text = bindAggregates(header.GroupCondition, &header);
            c.compiled = &compiled(c.text);
            it = boundConditions.emplace(&header, std::move(c)).first;
        }
        return it->second;
    }

    // The condition's value as a text where it lies, when it is a text field.
    bool groupText(TfrBandView& header, std::string_view& text) {
        evaluating = &header;
        BoundCondition& c = condition(header);
        evaluating = nullptr;
        return fieldText(*c.compiled, c.field, text);
    }

    const Variant& groupValue(TfrBandView& header, Variant& worked) {
        evaluating = &header;
        BoundCondition& c = condition(header);
        if (const Variant* field = fieldInPlace(*c.compiled, c.field)) {
            evaluating = nullptr;
            return *field;
        }
        try {
            worked = valueOf(*c.compiled);
        } catch (const ReportError&) {
            throw;
        } catch (const std::exception& ex) {
            fail(c.text, ex.what());
        }
        evaluating = nullptr;
        return worked;
    }

    static bool sameValue(const Variant& a, const Variant& b) {
        if (a.isEmpty() || b.isEmpty()) return a.isEmpty() == b.isEmpty();
        if (const std::string *x = a.asText(), *y = b.asText(); x && y) return *x == *y;
        if (const std::int64_t *x = a.asInt(), *y = b.asInt(); x && y) return *x == *y;
        return a.toString() == b.toString();
    }

    // Walks a data band over its dataset with its header, footer and (for
    // master bands) the group bands.
    void walk(TfrBandView& data) {
        BandType headerType = BandType::MasterHeader, footerType = BandType::MasterFooter;
        if (data.Type == BandType::DetailData) headerType = BandType::DetailHeader, footerType = BandType::DetailFooter;
        if (data.Type == BandType::SubdetailData)
            headerType = BandType::SubdetailHeader, footerType = BandType::SubdetailFooter;
        TfrBandView* header = nearest(headerType, data, true);
        TfrBandView* footer = nearest(footerType, data, false);
        std::vector<TfrBandView*> groups, groupFooters;
        if (data.Type == BandType::MasterData) {
            groups = bandsOf(BandType::GroupHeader);
            groupFooters = bandsOf(BandType::GroupFooter);  // innermost first
        }
        auto footerOf = [&](size_t level) -> TfrBandView* {
            const size_t n = groups.size();
            const size_t k = n - 1 - level;
            return k < groupFooters.size() ? groupFooters[k] : nullptr;
        };

        TfrDataset* ds = datasetOf(data);
        // No dataset: the band prints once, or as many times as its rows count says.
        TfrUserDataset single("");
        if (!ds) {
            single.RangeEndCount = std::max(1, data.RowsCount());
            ds = &single;
        }
        if (!ds->ParamExpressions.empty()) ds->SetParams(paramsOf(*ds));
        ds->First();
        if (ds->Eof()) return;
        datasetStack.push_back(ds);
        lineStack.push_back(1);
        if (header) showBand(*header);
        // Each group's value on the record before; a record's values are
        // compared where they lie and taken from the first that differs on.
        std::vector<Variant> values(groups.size()), now(groups.size());
        Variant worked;
        for (size_t i = 0; i < groups.size(); ++i) values[i] = groupValue(*groups[i], worked);
        for (auto* g : groups) showBand(*g);
        while (true) {
            printRow(data);
            ds->Next();
            if (ds->Eof()) break;
            ++lineStack.back();
            if (!groups.empty()) {
                size_t changed = groups.size();
                for (size_t i = 0; i < groups.size(); ++i) {
                    std::string_view text;
                    if (const std::string* was = values[i].asText(); was && groupText(*groups[i], text)) {
                        if (changed == groups.size() && *was != text) changed = i;
                        if (changed > i) continue;
                        if (std::string* t = now[i].asText()) t->assign(text);  // its room used again
                        else now[i] = Variant(std::string(text));
                        continue;
                    }
                    const Variant& v = groupValue(*groups[i], worked);
                    if (changed == groups.size() && !sameValue(values[i], v)) changed = i;
                    if (changed <= i) now[i] = &v == &worked ? std::move(worked) : v;
                }
                if (changed < groups.size()) {
                    ds->Prior();  // footers show the last record of their group
                    for (size_t i = groups.size(); i-- > changed;)
                        if (auto* f = footerOf(i)) showBand(*f);
                    ds->Next();
                    for (size_t i = changed; i < groups.size(); ++i) std::swap(values[i], now[i]);
                    for (size_t i = changed; i < groups.size(); ++i) showBand(*groups[i]);
                }
            }
        }
        for (size_t i = groups.size(); i-- > 0;)
            if (auto* f = footerOf(i)) showBand(*f);
        if (footer) showBand(*footer);
        lineStack.pop_back();
        datasetStack.pop_back();
    }

    void preparePage(TfrPage& p) {
        page = &p;
        pageBottom = 0;
        report.CurPage = &p;
        layoutBands();
        // Totals are bound to their bands before any row is printed.
        for (auto& [b, l] : layouts)
            for (TfrView* v : l.views)
                if (v->MemoText().find('[') != std::string::npos) {
                    evaluating = v;
                    parse(v->MemoText(), b);
                }
        evaluating = nullptr;
        startPage();
        if (auto* t = bandOf(BandType::ReportTitle)) showBand(*t);
        for (auto* m : bandsOf(BandType::MasterData)) walk(*m);
        if (auto* s = bandOf(BandType::ReportSummary)) showBand(*s);
        endPage(true);
    }
};

// ---- TfrReport

TfrReport::TfrReport() = default;
TfrReport::~TfrReport() = default;

TfrPage& TfrReport::AddPage() {
    pages_.push_back(std::make_unique<TfrPage>());
    pages_.back()->Report = this;
    pages_.back()->Name = "Page" + std::to_string(pages_.size());
    return *pages_.back();
}

void TfrReport::RemovePage(int index) { pages_.erase(pages_.begin() + index); }

void TfrReport::Clear() {
    ClearRunTimeObjects();
    pages_.clear();
    Dictionary.clear();
    // The template's own queries go with it.
    for (auto it = ownedDatasets_.begin(); it != ownedDatasets_.end();) {
        if (dynamic_cast<TfrQueryDataSet*>(it->get())) {
            datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), it->get()), datasets_.end());
            it = ownedDatasets_.erase(it);
        } else {
            ++it;
        }
    }
    Prepared.Clear();
    CurPage = nullptr;
    CurBand = nullptr;
    CurView = nullptr;
}

TfrView* TfrReport::FindObject(std::string_view name) const {
    const std::string upper = qx::os::upperLatin(name);
    for (const auto& v : runTimeObjects_)
        if (qx::os::upperLatin(v->Name) == upper) return v.get();
    for (const auto& p : pages_)
        if (TfrView* v = p->FindObject(name)) return v;
    return nullptr;
}

TfrView* TfrReport::AddRunTimeObject(std::unique_ptr<TfrView> view) {
    runTimeObjects_.push_back(std::move(view));
    return runTimeObjects_.back().get();
}

void TfrReport::ClearRunTimeObjects() {
    while (!runTimeObjects_.empty()) runTimeObjects_.pop_back();
}

void TfrReport::AddDataset(TfrDataset* dataset) { datasets_.push_back(dataset); }

TfrDataset* TfrReport::AddDataset(std::unique_ptr<TfrDataset> dataset) {
    datasets_.push_back(dataset.get());
    ownedDatasets_.push_back(std::move(dataset));
    return datasets_.back();
}

TfrDataset* TfrReport::FindDataset(std::string_view name) const {
    for (auto* d : datasets_)
        if (sameName(d->Name, name)) return d;
    // The data objects a template places on its pages.
    for (const auto& p : pages_)
        for (const auto& o : p->Objects())
            if (const auto* c = dynamic_cast<const TfrDataComponent*>(o.get()))
                if (TfrDataset* d = c->ReportDataSet(); d && (sameName(o->Name, name) || sameName(d->Name, name)))
                    return d;
    return nullptr;
}

namespace {
TfrReport* callingReport = nullptr;
} // namespace

TfrReport* frCallingReport() { return callingReport; }

bool frFunctionKnown(std::string_view name) {
    for (TfrFunctionLibrary* lib : libraries())
        if (lib->Answers(name)) return true;
    return false;
}

std::vector<std::string> frFunctionNames() {
    std::vector<std::string> names;
    for (const TfrFunctionLibrary* lib : libraries()) names.insert(names.end(), lib->List.begin(), lib->List.end());
    return names;
}

namespace {
TfrFunctionLibrary* firstLibraryOf(std::string_view name) {
    for (TfrFunctionLibrary* lib : libraries())
        if (lib->Answers(name)) return lib;
    return nullptr;
}
} // namespace

bool frFunctionClaimed(std::string_view name) {
    const TfrFunctionLibrary* lib = firstLibraryOf(name);
    if (lib && lib->BeforeEngineFunctions) return true;
    // The modules' script functions of a report's names take other arguments
    // or give other answers (IncDateWithHoliday takes the days first, the
    // procedure SetConst gives nothing): templates are written for the report's.
    return (lib || HasReportFunction(name)) && !qx::script::isEngineFunction(name);
}

bool frNameArgument(std::string_view name, int index) {
    const TfrFunctionLibrary* lib = firstLibraryOf(name);
    return lib && lib->NameArgument(qx::os::upperLatin(name), index);
}

bool TfrReport::CallFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    // A function of a library may look at the objects of the report that calls it.
    struct Calling {
        TfrReport* outer = callingReport;
        ~Calling() { callingReport = outer; }
    } calling;
    callingReport = this;
    for (TfrFunctionLibrary* lib : libraries())
        if (lib->Answers(name)) {
            lib->DoFunction(qx::os::upperLatin(name), args, value);
            return true;
        }
    if (OnUserFunction && OnUserFunction(name, args, value)) return true;
    if (programHandler() && programHandler()(name, args, value)) return true;
    return false;
}

bool TfrReport::ResolveName(const std::string& name, Variant& value) {
    // A name found as a field before is that field again while nothing that
    // comes first in the order can have taken it (script variables and the
    // owner's values change while the report is built, the dictionary does not).
    if (PrepareState* s = state_.get(); s && ScriptVariables.Empty() && !OnGetValue && !s->fieldBindings.empty()) {
        auto hit = s->fieldBindings.find(name);
        if (hit != s->fieldBindings.end()) {
            const auto& b = hit->second;
            const bool current = !b.fromStack || (!s->datasetStack.empty() && s->datasetStack.back() == b.dataset);
            if (current && b.dataset->FieldValueAt(b.field, value)) return true;
        }
    }
    if (!ScriptVariables.Empty() && ScriptVariables.Exists(name)) {
        value = ScriptVariables.Get(name);
        return true;
    }
    if (name.size() > 3 && name.compare(0, 3, "FR.") == 0) {
        const std::string rest = name.substr(3);
        value = ReportVariables().Exists(rest) ? ReportVariables().Get(rest) : Variant::null();
        return true;
    }
    if (OnGetValue) {
        Variant v;
        OnGetValue(name, v);
        if (!v.isEmpty()) {
            value = std::move(v);
            return true;
        }
    }
    PrepareState* s = state_.get();
    if (s && s->aggregateValue(name, value)) return true;
    for (const auto& [varName, expr] : Dictionary)
        if (sameName(varName, name)) {
            if (!s || s->dictionaryDepth > 16) return false;
            ++s->dictionaryDepth;
            try {
                value = s->evaluate(expr);
            } catch (...) {
                --s->dictionaryDepth;
                throw;
            }
            --s->dictionaryDepth;
            return true;
        }
    if (s) {
        // Fields found once are read by position after that.
        auto hit = s->fieldBindings.find(name);
        if (hit != s->fieldBindings.end()) {
            const auto& b = hit->second;
            const bool current = !b.fromStack || (!s->datasetStack.empty() && s->datasetStack.back() == b.dataset);
            if (current && b.dataset->FieldValueAt(b.field, value)) return true;
        }
    }
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        if (TfrDataset* ds = FindDataset(name.substr(0, dot))) {
            std::string field = name.substr(dot + 1);
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
            if (ds->FieldValue(field, value)) {
                if (s)
                    if (int i = ds->FieldIndex(field); i >= 0) s->fieldBindings[name] = {ds, i, false};
                return true;
            }
        }
        // A property of an object of the report: what a dialog page took
        // ("edtFrom.Text", "chkAll.Checked").
        if (TfrView* v = FindObject(name.substr(0, dot)); v && v->GetProperty(name.substr(dot + 1), value)) return true;
    }
    if (s)
        for (auto it = s->datasetStack.rbegin(); it != s->datasetStack.rend(); ++it)
            if ((*it)->FieldValue(name, value)) {
                if (int i = (*it)->FieldIndex(name); i >= 0 && it == s->datasetStack.rbegin())
                    s->fieldBindings[name] = {*it, i, true};
                return true;
            }
    if (frVariables().Exists(name)) {
        value = frVariables().Get(name);
        return true;
    }
    const std::string u = qx::os::upperLatin(name);
    if (s && (u == "PAGE#" || u == "PAGE")) {
        value = Variant(static_cast<std::int64_t>(s->pageNo));
        return true;
    }
    if (s && u == "TOTALPAGES") {
        s->usedTotalPages = true;
        value = Variant(static_cast<std::int64_t>(s->totalPages));
        return true;
    }
    if (s && (u == "LINE#" || u == "LINE")) {
        value = Variant(static_cast<std::int64_t>(s->lineStack.empty() ? 0 : s->lineStack.back()));
        return true;
    }
    if (u == "DATE") {
        value = Variant::date(TDateTime::today(), DatePart::Date);
        return true;
    }
    if (u == "TIME") {
        value = Variant::date(TDateTime(TDateTime::now().timePart()), DatePart::Time);
        return true;
    }
    return false;
}

Variant TfrReport::Calc(const std::string& expression) {
    if (state_ && !keptCalcState_) return state_->evaluate(expression);
    if (state_ && KeepCalcState) {
        // Fields found by an earlier call may be gone: only the compiled
        // expressions carry over.
        state_->forgetFields();
        return state_->evaluate(expression);
    }
    // Outside a preparation: a state of its own for this one evaluation.
    state_ = std::make_unique<PrepareState>(*this);
    keptCalcState_ = KeepCalcState;
    if (keptCalcState_) return state_->evaluate(expression);
    struct Drop {
        std::unique_ptr<PrepareState>& s;
        ~Drop() { s.reset(); }
    } drop{state_};
    return state_->evaluate(expression);
}

std::string frFormatValue(const Variant& value, std::string_view format) {
    return PrepareState::formatValue(value, format);
}

void TfrReport::RunObjectScript(TfrView& view) { RunObjectLines(view, &view, view.Script); }

void TfrReport::RunObjectLines(TfrView& view, const void* key, const std::vector<std::string>& lines) {
    if (!Running() || !DialogScriptRunner || lines.empty()) return;
    TfrView* before = CurView;
    CurView = &view;
    struct Back {
        TfrReport& r;
        TfrView* v;
        ~Back() { r.CurView = v; }
    } back{*this, before};
    DialogScriptRunner(view, key, lines);
}

bool TfrReport::PrepareReport() {
    for (auto& p : pages_)
        for (const auto& o : p->Objects()) o->BeforeRun();
    const std::string designed = designedState();
    running_ = true;
    struct Restore {
        TfrReport& r;
        const std::string& text;
        ~Restore() {
            r.running_ = false;
            try {
                r.restoreDesignedState(text);
            } catch (...) {
                // The text was written by this report a moment ago; an
                // object that cannot read it back keeps what the run left.
                LogSwallowedError("the restore of a report after its run");
            }
        }
    } restore{*this, designed};
    for (auto& p : pages_)
        if (p->Type == PageType::Dialog && !(OnDialog ? OnDialog(*p) : ShowDialogPage(*p))) return false;
    int knownTotal = 0;
    for (int pass = 0; pass < 2; ++pass) {
        Prepared.Clear();
        state_ = std::make_unique<PrepareState>(*this);
        keptCalcState_ = false;
        state_->totalPages = knownTotal;
        struct Reset {
            TfrReport& r;
            ~Reset() {
                r.CurBand = nullptr;
                r.CurView = nullptr;
            }
        } reset{*this};
        try {
            for (auto& p : pages_)
                if (p->Type == PageType::Report) state_->preparePage(*p);
        } catch (...) {
            state_.reset();
            throw;
        }
        const bool again = (DoublePass || state_->usedTotalPages) && pass == 0;
        knownTotal = Prepared.PageCount();
        state_.reset();
        if (!again) break;
    }
    return true;
}

} // namespace qx::report
