/*
 * Turns a DOCX file into a list of WordTable values holding cell texts, fonts, merges, borders and
 * sizes. ReadWordTables loads the file and hands its bytes to ReadWordTablesFromBytes, which
 * unpacks up to three XML parts and gives them to a one-use Reader. Reader first collects styles,
 * defaults and theme fonts in its Context, then walks the body, building a table at each w:tbl and
 * giving it the page setup once its section ends. Formatting is resolved by laying sources over
 * each other from the most general to the most specific. Lengths are in twips and font sizes in
 * half-points, and failures found here are raised as WordDocumentError.
 */
#include "reports/WordTables.h"

#include "core/data/XmlNesting.h"
#include "core/data/qxZip.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

// The reading of the document's XML (named, so that no other source of the
// library built with this one meets these helpers).
namespace wordxml {

using qx::report::Color;
using qx::report::HAlign;
using qx::report::VAlign;

// A document whose parts inflate to more than this is taken for a hostile one.
constexpr std::size_t kMaxPartBytes = 64u * 1024u * 1024u;
// Word's tables have at most 63 columns; a grid far wider is a hostile file
// (a span of 10^7 columns, a cell placed a million columns to the left).
constexpr int kMaxGridColumns = 4096;
// A length the document gives stays within what any page can hold, so that
// widths and heights added up cannot overflow.
constexpr int kMaxLengthTw = 10'000'000;

bool is(const pugi::xml_node& n, const char* name) { return std::string_view(n.name()) == name; }

// A missing attribute gives the fallback, but one that is present without a readable number gives
// 0, as strtod does. Fractions round half away from zero, so "1440.5" becomes 1441.
int intAttr(const pugi::xml_node& n, const char* attr, int fallback = 0) {
    const pugi::xml_attribute a = n.attribute(attr);
    if (!a) return fallback;
    // Lengths may come with a fraction ("1440.5"); nothing a page can
    // hold comes near the limits, which keep a hostile file's numbers sane.
    const double v = std::strtod(a.value(), nullptr);
    // strtod accepts "nan", which clamp would let through to lround with no defined result;
    // infinities need no such test, since clamp brings them to the limits.
    if (std::isnan(v)) return fallback;
    return static_cast<int>(std::lround(std::clamp(v, -double(kMaxLengthTw), double(kMaxLengthTw))));
}

// <w:b/>, <w:b w:val="1">, <w:b w:val="false"> ...
bool toggleOn(const pugi::xml_node& n) {
    // A missing w:val reads as an empty text and so counts as on, which is what a bare <w:b/>
    // means.
    const std::string v = n.attribute("w:val").value();
    return !(v == "0" || v == "false" || v == "off");
}

// The run properties that matter here; unset ones come from below.
struct RunProps {
    // At most one of font and fontTheme is set: whichever is written later clears the other, so
    // fontName can test them in turn. The optionals keep "not mentioned" apart from "switched
    // off", so a style's bold can be undone by an explicit false.
    std::optional<std::string> font, fontTheme;
    std::optional<int> halfPoints;
    std::optional<bool> bold, italic;
    std::optional<Color> color;
    std::optional<int> highlight;

    // Reads one w:rPr on top of what is already held; elements that are absent leave the earlier
    // values alone. Calling it for a base style and then for the style derived from it gives
    // inheritance.
    void apply(const pugi::xml_node& rPr) {
        if (!rPr) return;
        if (auto f = rPr.child("w:rFonts")) {
            const char* direct = f.attribute("w:ascii") ? f.attribute("w:ascii").value() : f.attribute("w:hAnsi").value();
            const char* theme = f.attribute("w:asciiTheme") ? f.attribute("w:asciiTheme").value()
                                                            : f.attribute("w:hAnsiTheme").value();
            // A theme font wins over a direct name in the same element. The pointers can be
            // dereferenced because pugixml gives an empty text, not null, for a missing attribute.
            if (*theme) {
                fontTheme = theme;
                font.reset();
            } else if (*direct) {
                font = direct;
                fontTheme.reset();
            }
        }
        // Word's sizes go from 1 to 1638 points.
        if (auto s = rPr.child("w:sz")) halfPoints = std::clamp(intAttr(s, "w:val", 20), 2, 3276);
        if (auto b = rPr.child("w:b")) bold = toggleOn(b);
        if (auto i = rPr.child("w:i")) italic = toggleOn(i);
        if (auto c = rPr.child("w:color")) {
            const std::string v = c.attribute("w:val").value();
            if (v.size() == 6 && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
                color = static_cast<Color>(std::strtoul(v.c_str(), nullptr, 16));
            else
                color = qx::report::kBlack;  // "auto"
        }
        // A name outside the table, "none" among them, stores 0 rather than leaving the value
        // unset, so it also removes a highlight inherited from a style.
        if (auto h = rPr.child("w:highlight")) highlight = WordHighlightIndex(h.attribute("w:val").value());
    }
    // Lays already parsed properties over these, the set ones replacing and the unset ones leaving
    // the value below. It has to clear the other font field as apply does, or an inherited direct
    // font would hide a theme font set closer to the run.
    void over(const RunProps& o) {
        if (o.font) {
            font = o.font;
            fontTheme.reset();
        }
        if (o.fontTheme) {
            fontTheme = o.fontTheme;
            font.reset();
        }
        if (o.halfPoints) halfPoints = o.halfPoints;
        if (o.bold) bold = o.bold;
        if (o.italic) italic = o.italic;
        if (o.color) color = o.color;
        if (o.highlight) highlight = o.highlight;
    }
};

// The nodes are handles into the parsed styles part, not copies, so a Style is usable only while
// that XML document lives.
struct Style {
    std::string basedOn;
    pugi::xml_node rPr, pPr, tblPr;
};

// What the parts around the body say: styles, defaults and theme fonts.
struct Context {
    std::map<std::string, Style> styles;
    std::string defaultParagraphStyle;
    pugi::xml_node defaultRPr, defaultPPr;
    std::string minorFont = "Times New Roman", majorFont = "Times New Roman";

    // The chain of a style, its farthest base first. Word's chains are a
    // few styles long; a file's chain of thousands, walked for every run,
    // is cut.
    std::vector<const Style*> chain(const std::string& id) const {
        // Inserting each found style at the front puts bases first: for A based on B based on C
        // the result is C, B, A, and applying them in that order lets A win. The seen set ends a
        // chain that loops back on itself, and an unknown id ends it quietly. When the length
        // limit cuts a chain, it is the farthest bases that are lost.
        constexpr std::size_t kMaxChain = 64;
        std::vector<const Style*> out;
        std::set<std::string> seen;
        for (std::string at = id; !at.empty() && out.size() < kMaxChain && seen.insert(at).second;) {
            auto it = styles.find(at);
            if (it == styles.end()) break;
            out.insert(out.begin(), &it->second);
            at = it->second.basedOn;
        }
        // The pointers lead into the styles map, so they hold as long as no style is removed or
        // the map destroyed.
        return out;
    }

    // Theme references are told apart by their beginning: "majorHAnsi" gives the heading font, any
    // other the body font, which also serves when no font is named at all.
    std::string fontName(const RunProps& p) const {
        if (p.font) return *p.font;
        if (p.fontTheme) return p.fontTheme->rfind("major", 0) == 0 ? majorFont : minorFont;
        return minorFont;
    }
};

// A table's borders by side as styles and the table itself give them:
// present (true) or switched off (false).
struct Borders {
    std::map<std::string, bool> side;
    // Can be called repeatedly, from the base style to the table itself; a side named again
    // replaces the earlier answer, and an unnamed one keeps it. The names start and end are folded
    // into left and right so that both spellings meet under one key.
    void apply(const pugi::xml_node& borders) {
        if (!borders) return;
        for (const pugi::xml_node b : borders.children()) {
            std::string name = b.name();
            if (name.rfind("w:", 0) == 0) name = name.substr(2);
            if (name == "start") name = "left";
            if (name == "end") name = "right";
            const std::string v = b.attribute("w:val").value();
            side[name] = !(v.empty() || v == "none" || v == "nil");
        }
    }
    // No value means that nobody mentioned the side, which lets the caller look further; false
    // means it was explicitly switched off and ends the search.
    std::optional<bool> get(const std::string& name) const {
        auto it = side.find(name);
        if (it == side.end()) return std::nullopt;
        return it->second;
    }
};

HAlign alignmentOf(const std::string& jc) {
    if (jc == "center") return HAlign::Center;
    if (jc == "right" || jc == "end") return HAlign::Right;
    if (jc == "both" || jc == "distribute") return HAlign::Justify;
    return HAlign::Left;
}

class Reader {
public:
    explicit Reader(std::map<std::string, std::string> parts) : parts_(std::move(parts)) {}

    // Gives the tables in document order. The context must be loaded first, because table()
    // resolves styles and fonts through it. The walk does not enter tables, so one nested in a
    // cell gets no entry of its own; its paragraphs become part of the outer cell's text.
    std::vector<WordTable> Read() {
        loadContext();
        const pugi::xml_node body = parse("word/document.xml", doc_).child("w:document").child("w:body");
        if (!body) throw WordDocumentError("в документе нет тела (w:body)");
        std::vector<WordTable> tables;
        // Positions are kept instead of pointers, because the vector moves its elements when it
        // grows.
        std::vector<size_t> waiting;  // tables whose section has not come yet
        std::function<void(const pugi::xml_node&)> walk = [&](const pugi::xml_node& parent) {
            for (const pugi::xml_node n : parent.children()) {
                if (is(n, "w:tbl")) {
                    waiting.push_back(tables.size());
                    tables.push_back(table(n));
                } else if (is(n, "w:p")) {
                    // Word stores a section's page setup at its end, in the last paragraph of the
                    // section, while the final section's stands directly in the body. Tables
                    // therefore wait: with two tables before such a paragraph and one after it,
                    // the first two get that paragraph's page and the third gets the body's.
                    if (auto sect = n.child("w:pPr").child("w:sectPr")) closeSection(sect, tables, waiting);
                } else if (is(n, "w:sdt")) {
                    walk(n.child("w:sdtContent"));
                } else if (is(n, "w:sectPr")) {
                    closeSection(n, tables, waiting);
                }
            }
        };
        walk(body);
        return tables;
    }

private:
    // A part that is not in the archive gives an empty node, and pugixml lookups on an empty node
    // give empty nodes again. Styles and theme are thus optional, and a missing body shows up as a
    // single check in Read. A part that is present but malformed raises.
    pugi::xml_node parse(const std::string& name, pugi::xml_document& into) {
        auto it = parts_.find(name);
        if (it == parts_.end()) return {};
        // The nodes handed out point into the document passed in, which is why callers pass
        // members of Reader and not locals.
        if (!into.load_buffer(it->second.data(), it->second.size())) throw WordDocumentError("часть " + name + " повреждена");
        // The walks below recurse into content controls and hyperlinks.
        if (XmlNestingDeeperThan(into, kMaxXmlNesting))
            throw WordDocumentError("в части " + name + " элементы вложены глубже " + std::to_string(kMaxXmlNesting) + " уровней");
        return into;
    }

    void loadContext() {
        if (const pugi::xml_node theme = parse("word/theme/theme1.xml", themeDoc_)) {
            const pugi::xml_node scheme = theme.child("a:theme").child("a:themeElements").child("a:fontScheme");
            // An empty typeface leaves the default font of the Context in place.
            if (const char* f = scheme.child("a:minorFont").child("a:latin").attribute("typeface").value(); *f) ctx_.minorFont = f;
            if (const char* f = scheme.child("a:majorFont").child("a:latin").attribute("typeface").value(); *f) ctx_.majorFont = f;
        }
        const pugi::xml_node styles = parse("word/styles.xml", stylesDoc_).child("w:styles");
        if (!styles) return;
        ctx_.defaultRPr = styles.child("w:docDefaults").child("w:rPrDefault").child("w:rPr");
        ctx_.defaultPPr = styles.child("w:docDefaults").child("w:pPrDefault").child("w:pPr");
        for (const pugi::xml_node s : styles.children("w:style")) {
            Style st;
            st.basedOn = s.child("w:basedOn").attribute("w:val").value();
            st.rPr = s.child("w:rPr");
            st.pPr = s.child("w:pPr");
            st.tblPr = s.child("w:tblPr");
            const std::string id = s.attribute("w:styleId").value();
            const std::string isDefault = s.attribute("w:default").value();
            if (std::string_view(s.attribute("w:type").value()) == "paragraph" && (isDefault == "1" || isDefault == "true"))
                ctx_.defaultParagraphStyle = id;
            // When an id occurs twice, the later style replaces the earlier one.
            ctx_.styles[id] = st;
        }
    }

    // Attributes that are absent keep the defaults of WordPageSetup. Clearing the list at the end
    // keeps a later section from overwriting the page of tables already settled.
    static void closeSection(const pugi::xml_node& sect, std::vector<WordTable>& tables, std::vector<size_t>& waiting) {
        WordPageSetup p;
        if (auto sz = sect.child("w:pgSz")) {
            p.WidthTw = intAttr(sz, "w:w", p.WidthTw);
            p.HeightTw = intAttr(sz, "w:h", p.HeightTw);
            p.Landscape = std::string_view(sz.attribute("w:orient").value()) == "landscape";
        }
        if (auto m = sect.child("w:pgMar")) {
            // The format allows negative margins; only their size is kept, so -1440 becomes 1440.
            p.LeftTw = std::abs(intAttr(m, "w:left", p.LeftTw));
            p.TopTw = std::abs(intAttr(m, "w:top", p.TopTw));
            p.RightTw = std::abs(intAttr(m, "w:right", p.RightTw));
            p.BottomTw = std::abs(intAttr(m, "w:bottom", p.BottomTw));
        }
        for (size_t i : waiting) tables[i].Page = p;
        waiting.clear();
    }

    // Builds what a run inherits before its own formatting counts: document defaults, then the
    // table style, then the paragraph style, each overriding the one before. A paragraph that
    // names no style takes the document's default paragraph style.
    RunProps runBase(const std::string& tableStyle, const pugi::xml_node& p) const {
        RunProps r;
        r.apply(ctx_.defaultRPr);
        for (const Style* s : ctx_.chain(tableStyle)) r.apply(s->rPr);
        const std::string pStyle = p.child("w:pPr").child("w:pStyle").attribute("w:val").value();
        for (const Style* s : ctx_.chain(pStyle.empty() ? ctx_.defaultParagraphStyle : pStyle)) r.apply(s->rPr);
        return r;
    }

    // The nearest source that mentions w:jc wins: the paragraph, then its style chain from the
    // style to its base, then the document default. An empty result means nobody did, and
    // alignmentOf turns it into Left.
    std::string paragraphJc(const pugi::xml_node& p) const {
        std::string jc = ctx_.defaultPPr.child("w:jc").attribute("w:val").value();
        const std::string pStyle = p.child("w:pPr").child("w:pStyle").attribute("w:val").value();
        for (const Style* s : ctx_.chain(pStyle.empty() ? ctx_.defaultParagraphStyle : pStyle))
            if (auto j = s->pPr.child("w:jc")) jc = j.attribute("w:val").value();
        if (auto j = p.child("w:pPr").child("w:jc")) jc = j.attribute("w:val").value();
        return jc;
    }

    // The text of a paragraph's runs, inserted and field results included, deleted text left out.
    static void paragraphText(const pugi::xml_node& n, std::string& out, std::vector<pugi::xml_node>& runs) {
        for (const pugi::xml_node c : n.children()) {
            if (is(c, "w:r")) {
                // The runs are collected beside the text, in the same order, so that cell() can
                // read fonts without walking the paragraph again.
                runs.push_back(c);
                for (const pugi::xml_node t : c.children()) {
                    if (is(t, "w:t")) out += t.text().get();
                    else if (is(t, "w:tab")) out += '\t';
                    else if (is(t, "w:br") || is(t, "w:cr")) out += '\n';
                    else if (is(t, "w:noBreakHyphen")) out += '-';
                }
            } else if (is(c, "w:del") || is(c, "w:pPr") || is(c, "w:rPr")) {
                continue;
            } else {
                paragraphText(c, out, runs);  // hyperlinks, insertions, fields, content controls
            }
        }
    }

    // Works in passes, because later ones need the whole table: first the cells with their grid
    // places, then the downward merges, then the borders, which depend on the row spans and the
    // final column count, and last the row heights, which skip merged cells.
    WordTable table(const pugi::xml_node& tbl) {
        WordTable t;
        for (const pugi::xml_node g : tbl.child("w:tblGrid").children("w:gridCol")) t.GridTw.push_back(std::max(0, intAttr(g, "w:w")));
        const pugi::xml_node tblPr = tbl.child("w:tblPr");
        const std::string tableStyle = tblPr.child("w:tblStyle").attribute("w:val").value();
        Borders tableBorders;
        // Style chain first, the table's own borders last, so that the table can override its
        // style side by side.
        for (const Style* s : ctx_.chain(tableStyle)) tableBorders.apply(s->tblPr.child("w:tblBorders"));
        tableBorders.apply(tblPr.child("w:tblBorders"));

        std::vector<pugi::xml_node> rows;
        for (const pugi::xml_node tr : tbl.children("w:tr")) rows.push_back(tr);
        if (t.GridTw.size() > static_cast<size_t>(kMaxGridColumns)) tooWide();
        // The cells of each row in order: a cell's own borders are looked up by its place.
        std::vector<std::vector<pugi::xml_node>> rowCells(rows.size());
        // Cells by grid column, to find what a cell merged down covers.
        std::vector<std::map<int, size_t>> byColumn(rows.size());
        int rowIndex = 0;
        for (const pugi::xml_node tr : rows) {
            WordRow row;
            const pugi::xml_node trPr = tr.child("w:trPr");
            if (auto h = trPr.child("w:trHeight")) {
                row.HeightTw = std::max(0, intAttr(h, "w:val"));
                row.Exact = std::string_view(h.attribute("w:hRule").value()) == "exact";
            }
            int grid = std::max(0, intAttr(trPr.child("w:gridBefore"), "w:val", 0));
            if (grid > kMaxGridColumns) tooWide();
            int columnIndex = 0;
            ++rowIndex;
            for (const pugi::xml_node tc : tr.children("w:tc")) {
                // Filled in step with row.Cells, so the node of a cell is found later at its
                // ColumnIndex minus one.
                rowCells[static_cast<size_t>(rowIndex - 1)].push_back(tc);
                WordCell c = cell(tc, tableStyle);
                c.RowIndex = rowIndex;
                c.ColumnIndex = ++columnIndex;
                c.GridColumn = grid;
                // grid is at most kMaxGridColumns here, so the subtraction cannot go below zero.
                // Testing before adding keeps that true for the next cell and bounds the width
                // loop below.
                if (c.GridSpan > kMaxGridColumns - grid) tooWide();
                grid += c.GridSpan;
                // A cell without a usable width of its own takes the sum of the grid columns it
                // spans: with a grid of 1000, 2000 and 3000, a cell at column 1 spanning two gets
                // 5000. Columns past the grid add nothing. The sum is 64-bit because thousands of
                // columns at the length limit would overflow an int.
                if (c.WidthTw == 0) {
                    long long width = 0;
                    for (int g = c.GridColumn; g < c.GridColumn + c.GridSpan && g < static_cast<int>(t.GridTw.size()); ++g)
                        width += t.GridTw[static_cast<size_t>(g)];
                    c.WidthTw = static_cast<int>(std::min<long long>(width, kMaxLengthTw));
                }
                byColumn[static_cast<size_t>(rowIndex - 1)][c.GridColumn] = row.Cells.size();
                row.Cells.push_back(std::move(c));
            }
            t.Rows.push_back(std::move(row));
        }
        // Merges down: a restarted cell covers the continued ones below it.
        for (size_t r = 0; r < t.Rows.size(); ++r)
            for (WordCell& c : t.Rows[r].Cells) {
                // Continued cells stay in the row, but only the cell that starts a merge counts
                // the rows.
                if (c.Continued) continue;
                for (size_t below = r + 1; below < t.Rows.size(); ++below) {
                    auto it = byColumn[below].find(c.GridColumn);
                    // The run ends at the first row with no cell starting at the same grid column,
                    // or with one that is not continued. If rows 2 and 3 continue a cell of row 1
                    // and row 4 does not, its RowSpan grows by two.
                    if (it == byColumn[below].end() || !t.Rows[below].Cells[it->second].Continued) break;
                    ++c.RowSpan;
                }
            }
        // Borders as the table gives them where the cell says nothing of its own.
        const int columns = t.ColumnCount();
        for (size_t r = 0; r < t.Rows.size(); ++r)
            for (WordCell& c : t.Rows[r].Cells) {
                // The lower edge is judged by where the cell ends, not where it starts: in a table
                // of three rows, a cell in the second with RowSpan 2 gives 1 + 2 >= 3 and takes
                // the table's bottom border rather than insideH.
                const bool firstRow = r == 0, lastRow = r + static_cast<size_t>(c.RowSpan) >= t.Rows.size();
                const bool firstCol = c.GridColumn == 0, lastCol = c.GridColumn + c.GridSpan >= columns;
                Borders own;
                own.apply(rowCells[r][static_cast<size_t>(c.ColumnIndex - 1)].child("w:tcPr").child("w:tcBorders"));
                auto side = [&](const char* name, const char* outer, const char* inner, bool edge) {
                    // A side the cell mentions is final even when switched off; otherwise the
                    // table's outer or inner border applies, and a side mentioned nowhere is not
                    // drawn.
                    if (auto o = own.get(name)) return *o;
                    return tableBorders.get(edge ? outer : inner).value_or(false);
                };
                c.BorderTop = side("top", "top", "insideH", firstRow);
                c.BorderBottom = side("bottom", "bottom", "insideH", lastRow);
                c.BorderLeft = side("left", "left", "insideV", firstCol);
                c.BorderRight = side("right", "right", "insideV", lastCol);
            }
        // The height rows take when laid out: lines of the tallest cell.
        for (WordRow& row : t.Rows) {
            double lines = 0;
            for (const WordCell& c : row.Cells) {
                // A merged cell's text spreads over several rows, so it must not stretch one of
                // them.
                if (c.Continued || c.RowSpan > 1) continue;
                const auto n = std::count(c.Text.begin(), c.Text.end(), '\r') + std::count(c.Text.begin(), c.Text.end(), '\n');
                // Single line spacing is about 1.15 of the font's size.
                lines = std::max(lines, static_cast<double>(std::max<decltype(n)>(1, n)) * c.FontHalfPoints * 10 * 1.15);
            }
            // Each paragraph ends in '\r' and each break adds '\n', so their count is the number
            // of lines; wrapping is not considered. Half-points times 10 are twips: two paragraphs
            // at 20 half-points need 2 * 20 * 10 * 1.15 = 460. The limit is applied before
            // rounding so that the result fits an int.
            const int laid = static_cast<int>(std::lround(std::min(lines, static_cast<double>(kMaxLengthTw))));
            // An exact height holds even if the text needs more; any other is a minimum.
            row.LaidHeightTw = row.Exact ? row.HeightTw : std::max(row.HeightTw, laid);
        }
        return t;
    }

    [[noreturn]] static void tooWide() {
        throw WordDocumentError("в таблице больше " + std::to_string(kMaxGridColumns) + " столбцов сетки");
    }

    // Reads everything a cell says by itself. Its place in the grid, its row span, its borders and
    // a width missing here are filled in by table().
    WordCell cell(const pugi::xml_node& tc, const std::string& tableStyle) const {
        WordCell c;
        const pugi::xml_node tcPr = tc.child("w:tcPr");
        c.GridSpan = std::max(1, intAttr(tcPr.child("w:gridSpan"), "w:val", 1));
        if (auto v = tcPr.child("w:vMerge")) {
            const std::string val = v.attribute("w:val").value();
            // A w:vMerge without a value means continuation, so everything but "restart" counts as
            // continued.
            c.Continued = val != "restart";
        }
        // Only widths in twips ("dxa") are taken; percentages and automatic widths leave WidthTw
        // as it was, for table() to work out from the grid.
        if (auto w = tcPr.child("w:tcW"); w && std::string_view(w.attribute("w:type").value()) == "dxa")
            c.WidthTw = std::max(0, intAttr(w, "w:w"));
        const std::string va = tcPr.child("w:vAlign").attribute("w:val").value();
        c.VAlignment = va == "center" ? VAlign::Center : va == "bottom" ? VAlign::Bottom : VAlign::Top;
        const std::string dir = tcPr.child("w:textDirection").attribute("w:val").value();
        if (dir == "btLr" || dir == "btlr") c.Orientation = 2;
        else if (dir == "tbRl" || dir == "tbrl" || dir == "tbRlV") c.Orientation = 3;

        bool firstRun = true, firstParagraph = true;
        std::optional<int> size;
        std::string jc;
        bool jcMixed = false;
        // Paragraphs of the cell in order, those of tables inside it too.
        std::vector<pugi::xml_node> paragraphs;
        // pugixml matches the prefixed name as plain text, so the query needs no namespace set up.
        for (const pugi::xpath_node& x : tc.select_nodes(".//w:p")) paragraphs.push_back(x.node());
        for (const pugi::xml_node& p : paragraphs) {
            std::vector<pugi::xml_node> runs;
            std::string text;
            paragraphText(p, text, runs);
            c.Text += text;
            c.Text += '\r';
            const std::string pjc = paragraphJc(p);
            if (firstParagraph) jc = pjc;
            else if (pjc != jc) jcMixed = true;
            firstParagraph = false;
            const RunProps base = runBase(tableStyle, p);
            for (const pugi::xml_node& r : runs) {
                // Nearest formatting last: the inherited base, then the character style's chain,
                // then the run's own properties.
                RunProps props = base;
                const std::string rStyle = r.child("w:rPr").child("w:rStyle").attribute("w:val").value();
                for (const Style* s : ctx_.chain(rStyle)) {
                    RunProps sp;
                    sp.apply(s->rPr);
                    props.over(sp);
                }
                RunProps direct;
                direct.apply(r.child("w:rPr"));
                props.over(direct);
                const int hp = props.halfPoints.value_or(20);
                // The first run speaks for the whole cell; later ones are only compared by size,
                // so 20, 20, 24 leaves the cell at 20 with MixedSizes set.
                if (firstRun) {
                    c.FontName = ctx_.fontName(props);
                    c.FontHalfPoints = hp;
                    c.Bold = props.bold.value_or(false);
                    c.Italic = props.italic.value_or(false);
                    c.FontColor = props.color.value_or(qx::report::kBlack);
                    c.Highlight = props.highlight.value_or(0);
                    size = hp;
                    firstRun = false;
                } else if (size && hp != *size) {
                    c.MixedSizes = true;
                }
            }
            // This font is provisional: firstRun stays true, so the first real run in a later
            // paragraph replaces it. Only the first empty paragraph sets it, because FontName is
            // filled from then on.
            if (firstRun && runs.empty()) {
                // An empty paragraph still has the font of its mark.
                RunProps mark = base;
                RunProps direct;
                direct.apply(p.child("w:pPr").child("w:rPr"));
                mark.over(direct);
                if (c.FontName.empty()) {
                    c.FontName = ctx_.fontName(mark);
                    c.FontHalfPoints = mark.halfPoints.value_or(20);
                }
            }
        }
        if (paragraphs.empty()) c.Text += '\r';
        // The text ends as Word ends a cell's: paragraphs "A" and "B" give "A\rB\r\a", and an
        // empty cell still gives "\r\a".
        c.Text += '\a';
        if (c.FontName.empty()) c.FontName = ctx_.minorFont;
        // A cell has a single alignment, so paragraphs that disagree fall back to Left.
        c.Alignment = jcMixed ? HAlign::Left : alignmentOf(jc);
        return c;
    }

    std::map<std::string, std::string> parts_;
    // These must live as long as ctx_ is used, since its nodes point into stylesDoc_.
    pugi::xml_document doc_, stylesDoc_, themeDoc_;
    Context ctx_;
};

} // namespace wordxml

// Names are compared exactly, with case; an unknown or empty one gives 0, meaning no highlight.
int WordHighlightIndex(std::string_view name) {
    static const std::map<std::string_view, int> indexes = {
        {"black", 1},      {"blue", 2},       {"cyan", 3},         {"green", 4},       {"magenta", 5},  {"red", 6},
        {"yellow", 7},     {"white", 8},      {"darkBlue", 9},     {"darkCyan", 10},   {"darkGreen", 11},
        {"darkMagenta", 12}, {"darkRed", 13}, {"darkYellow", 14},  {"darkGray", 15},   {"lightGray", 16},
    };
    auto it = indexes.find(name);
    return it == indexes.end() ? 0 : it->second;
}

// Colours are 0xRRGGBB, the same order in which w:color is read. Index 0 gives black here although
// it stands for no highlight above, so the two cases have to be told apart before the call;
// indexes outside the list give kNoColor.
qx::report::Color WordIndexColor(int index) {
    switch (index) {
    case -1:
    case 0:
    case 1: return 0x000000;
    case 2: return 0x0000FF;
    // Turquoise and violet: the colours Word shows for these indexes (a
    // template has no desktop colour to take).
    case 3: return 0x00FFFF;
    case 4: return 0x00FF00;
    case 5: return 0xFF00FF;
    case 6: return 0xFF0000;
    case 7: return 0xFFFF00;
    case 8: return 0xFFFFFF;
    case 9: return 0x000080;
    case 10: return 0x008080;
    case 11: return 0x008000;
    case 12: return 0x800080;
    case 13: return 0x800000;
    case 14: return 0xFFFF00;
    case 15: return 0x808080;
    case 16: return 0xC0C0C0;
    default: return qx::report::kNoColor;
    }
}

// Rows may reach past the declared grid: with three grid columns and a cell at column 2 spanning
// two, the count is 4. A table with neither grid nor cells gives 0.
int WordTable::ColumnCount() const {
    int n = static_cast<int>(GridTw.size());
    for (const WordRow& r : Rows)
        for (const WordCell& c : r.Cells) n = std::max(n, c.GridColumn + c.GridSpan);
    return n;
}

// Archive errors are turned into WordDocumentError, with a text of its own for contents that are
// too large, so that callers deal with one type of failure.
std::vector<WordTable> ReadWordTablesFromBytes(std::string_view docx) {
    std::map<std::string, std::string> parts;
    try {
        parts = ReadZipMembers(
            docx,
            [](const std::string& name) {
                return name == "word/document.xml" || name == "word/styles.xml" || name == "word/theme/theme1.xml";
            },
            std::size_t{512} << 20, wordxml::kMaxPartBytes);
    } catch (const EZipArchiveError& e) {
        if (e.Why == EZipArchiveError::Reason::TooLarge)
            throw WordDocumentError("части документа распаковываются больше чем в " + std::to_string(wordxml::kMaxPartBytes) + " байт");
        throw WordDocumentError(std::string("файл повреждён или не является документом DOCX (") + e.what() + ")");
    }
    if (!parts.count("word/document.xml")) throw WordDocumentError("в файле нет части word/document.xml");
    return wordxml::Reader(std::move(parts)).Read();
}

std::vector<WordTable> ReadWordTables(const std::string& fileName) {
    std::error_code ec;
    // The size is checked before reading so that a huge file is not loaded into memory. If the
    // size cannot be found, the check is skipped and the opening below reports the trouble.
    if (const auto size = std::filesystem::file_size(fileName, ec); !ec && size > wordxml::kMaxPartBytes)
        throw WordDocumentError(fileName + ": файл больше " + std::to_string(wordxml::kMaxPartBytes) + " байт");
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw WordDocumentError(fileName + ": файл не открывается");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw WordDocumentError(fileName + ": ошибка чтения");
    try {
        return ReadWordTablesFromBytes(s.str());
    } catch (const WordDocumentError& e) {
        // The inner messages do not know the file, so its name is put in front here.
        throw WordDocumentError(fileName + ": " + e.what());
    }
}
