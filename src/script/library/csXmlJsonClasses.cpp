/*
 * Gives stored scripts their XML and JSON objects by binding the members of TNativeXml, TXmlNode
 * and the TJSON classes to C++ handlers. On the XML side a document object owns one shared state
 * holding a pugixml tree, while node objects hold a weak link to that state plus a node handle, so
 * a node reference goes dead with its document or when its node is freed. Changes to the tree
 * therefore pass through the state's bookkeeping, which tracks freed addresses and cached child
 * lists. On the JSON side each reference holds a shared tree record and a raw item pointer; a
 * removal counter tells it when to search for its item again, and a forwarding link follows a tree
 * that was added into another. Text is UTF-8 inside; conversion to and from windows-1251 happens
 * at the file and stream boundary. The classes must be known to the unit before the two functions
 * at the end are called.
 */
#include "script/library/csXmlJsonClasses.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "core/data/CommonUtil.h"
#include "core/data/JSON.h"
#include "core/data/StrProc.h"
#include "core/data/XmlNesting.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "platform/os/CodePage.h"
#include "platform/os/XmlText.h"

using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace {

using Args = std::vector<Variant>;

// ================================================================ XML

// A file read into a document whole: larger ones are refused.
constexpr std::uintmax_t kMaxXmlFileBytes = std::uintmax_t{256} << 20;

// Calls f for every node below root in document order, without recursion
// (a script may build a tree of any depth); f returns false to stop.
template <class F>
void forEachBelow(const pugi::xml_node& root, F f) {
    // The root itself is not visited. For a root holding a(b) and c the order is a, b, c: b has
    // neither child nor sibling, so the walk climbs to a and steps to c. The step is taken from n
    // after f returns, so f may change values and attributes but must not free n.
    pugi::xml_node n = root.first_child();
    while (n) {
        if (!f(n)) return;
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        // Climbing has reached the root again, so the subtree is done. Without this test the walk
        // would go on into the root's own siblings.
        if (!n || n == root) return;
        n = n.next_sibling();
    }
}

// Children that are nodes of their own: elements, comments and the like;
// the text and CDATA children are the node's value.
bool isNodeChild(const pugi::xml_node& c) { return c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata; }

// What a document object and its node objects work on together. The dead, elementTypes and
// children containers are keyed by node address, so code that adds or frees nodes here must go
// through appended, remove or resetTree; otherwise a cached list or a dead mark would describe a
// node that no longer fits it.
struct XmlDocState {
    pugi::xml_document doc;
    // Nodes a script made for the document that are not in its tree yet.
    pugi::xml_document spare;
    // The settings from here to the format are used when the document is written. They live beside
    // the tree, so resetTree leaves them as they are.
    std::string indent = "  ";
    std::string comment;
    std::string encoding = "UTF-8";
    std::string version = "1.0";
    bool utf8Encoded = false;
    bool writeOnDefault = true;
    bool useFullNodes = false;
    int format = 1;  // xfReadable 0, xfCompact 1
    // Nodes that left the tree (freed): a script's reference to one of them
    // reaches nothing. An address the tree takes again for a new node is
    // taken out.
    std::unordered_set<const void*> dead;
    // Element types a script wrote (the tree keeps its own kinds).
    std::map<const void*, int> elementTypes;
    // The node children of the nodes a script indexed, so that reading
    // Nodes[i] in a loop does not walk the list each time.
    // A deque: a loop that deletes the first child again and again stays linear.
    std::unordered_map<const void*, std::deque<pugi::xml_node>> children;

    // A new document starts with one unnamed element, so that Root has something to return and
    // CreateName something to name. isEmpty counts this bare element as no content.
    XmlDocState() { doc.append_child(pugi::node_element); }

    // A node and its subtree are about to be freed.
    void forget(const pugi::xml_node& n) {
        // Must run while the nodes are still in the tree, as the walk reads their addresses and
        // links. Dropping the cached list and written type as well keeps a later node at the same
        // address from inheriting them.
        auto one = [this](const pugi::xml_node& x) {
            dead.insert(x.internal_object());
            elementTypes.erase(x.internal_object());
            children.erase(x.internal_object());
            return true;
        };
        // The walk skips its starting node, so that one is handled by itself.
        one(n);
        forEachBelow(n, one);
    }
    // A node (and its subtree) was made: its addresses are alive.
    void born(const pugi::xml_node& n) {
        // pugixml may hand out memory of a freed node again. If its address stayed in the dead
        // set, a reference to the new node would look freed from the start. Copied nodes arrive
        // with a whole subtree, hence the walk below.
        dead.erase(n.internal_object());
        forEachBelow(n, [this](const pugi::xml_node& x) {
            dead.erase(x.internal_object());
            return true;
        });
    }
    // A child was appended to `parent` (the tree's own append).
    pugi::xml_node appended(const pugi::xml_node& parent, pugi::xml_node child) {
        // pugixml returns an empty node when the parent cannot take children; nothing is recorded
        // then, and the caller sees the empty node.
        if (!child) return child;
        born(child);
        // Only a list that exists already is extended. Without one, childrenOf builds it from the
        // tree on the first read and finds the new child there; creating an entry here with just
        // this child would hide the earlier ones.
        if (auto it = children.find(parent.internal_object()); it != children.end() && isNodeChild(child))
            it->second.push_back(child);
        return child;
    }
    // Takes a child out of `parent`, freeing it.
    void remove(pugi::xml_node parent, const pugi::xml_node& child) {
        // Runs before remove_child below, which frees the memory that the subtree walk reads. It
        // drops the child's own cache entries; the parent's list is adjusted next.
        forget(child);
        if (auto it = children.find(parent.internal_object()); it != children.end()) {
            // The two ends are tried first, so deleting children from the front or from the back
            // costs the same for each one. A child in the middle needs a linear search.
            std::deque<pugi::xml_node>& kids = it->second;
            if (!kids.empty() && kids.front() == child) kids.pop_front();
            else if (!kids.empty() && kids.back() == child) kids.pop_back();
            else if (auto at = std::find(kids.begin(), kids.end(), child); at != kids.end()) kids.erase(at);
        }
        parent.remove_child(child);
    }
    // The whole tree goes (Clear, a new text read).
    void resetTree() {
        // Marks the nodes of the main tree as dead before reset frees them. Nodes in the spare
        // document are not touched, so references to nodes not yet added stay alive.
        forEachBelow(doc, [this](const pugi::xml_node& x) {
            dead.insert(x.internal_object());
            return true;
        });
        // Leaves the document with no root element at all. Both callers append one afterwards, or
        // copy one in, through appended.
        doc.reset();
        elementTypes.clear();
        children.clear();
    }
    // Builds the list on the first request and returns the stored one afterwards. For a node with
    // a text, an element b and a comment it holds two entries, b and the comment. The reference
    // stays valid while other nodes are added to the map, but not after this node is forgotten or
    // the tree is reset, so a caller that removes children must copy the list first.
    const std::deque<pugi::xml_node>& childrenOf(const pugi::xml_node& n) {
        auto [it, added] = children.try_emplace(n.internal_object());
        if (added)
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                if (isNodeChild(c)) it->second.push_back(c);
        return it->second;
    }
};

// Holds the strong link to the document state. Node objects have only weak links, so dropping this
// one in free makes them unusable too, and address() returns null from then on.
class XmlDocObject : public qx::script::ScriptObject {
public:
    XmlDocObject() : state(std::make_shared<XmlDocState>()) {}
    void* address() const noexcept override { return state.get(); }
    std::string className() const override { return "TNativeXml"; }
    std::string baseClassName() const override { return "TPersistent"; }
    bool free() override {
        state.reset();
        return true;
    }
    std::shared_ptr<XmlDocState> state;
};

// A reference to one node, which does not keep the document alive. Several such objects may stand
// for the same node; they report the same address.
class XmlNodeObject : public qx::script::ScriptObject {
public:
    XmlNodeObject(std::weak_ptr<XmlDocState> d, pugi::xml_node n) : doc(std::move(d)), node(n) {}
    void* address() const noexcept override {
        // The state has to be locked before the dead set can be read, because the set lives inside
        // it. A lost document, an empty handle and a freed node all give a null address.
        auto d = doc.lock();
        if (!d || !node || d->dead.count(node.internal_object())) return nullptr;
        return node.internal_object();
    }
    std::string className() const override { return "TXmlNode"; }
    std::string baseClassName() const override { return "TPersistent"; }
    std::weak_ptr<XmlDocState> doc;
    pugi::xml_node node;
};

// An empty pugixml node becomes nil, so search handlers can pass their result straight on without
// a test of their own.
Variant nodeRef(const std::shared_ptr<XmlDocState>& d, pugi::xml_node n) {
    if (!n) return Variant::nil();
    return Variant::object(std::make_shared<XmlNodeObject>(d, n));
}

// For handlers that need the state just during the call. Those that hand out node references use
// docShared, since nodeRef needs the shared pointer to make its weak link from.
XmlDocState& docOf(const Variant& v) {
    auto* o = dynamic_cast<XmlDocObject*>(v.liveObject());
    if (!o) raiseError("Объект TNativeXml не существует", "EAccessViolation");
    return *o->state;
}
std::shared_ptr<XmlDocState> docShared(const Variant& v) {
    auto* o = dynamic_cast<XmlDocObject*>(v.liveObject());
    if (!o) raiseError("Объект TNativeXml не существует", "EAccessViolation");
    return o->state;
}

// What a node handler works with. The shared pointer keeps the document alive until the handler
// ends, and ref is the script's own object, which adopt redirects when a node moves.
struct NodeAt {
    std::shared_ptr<XmlDocState> doc;
    pugi::xml_node node;
    XmlNodeObject* ref;
};
NodeAt nodeOf(const Variant& v) {
    auto* o = dynamic_cast<XmlNodeObject*>(v.liveObject());
    if (!o) raiseError("Объект TXmlNode не существует", "EAccessViolation");
    return {o->doc.lock(), o->node, o};
}

// Indexes count the node children only, as NodeCount does, so the valid range is 0 to NodeCount -
// 1. With a text in front of element b, index 0 is b.
pugi::xml_node childAt(XmlDocState& d, const pugi::xml_node& n, std::int64_t i) {
    const std::deque<pugi::xml_node>& c = d.childrenOf(n);
    if (i < 0 || i >= static_cast<std::int64_t>(c.size()))
        raiseError("Индекс списка вне границ (" + std::to_string(i) + ")", "EListError");
    return c[static_cast<std::size_t>(i)];
}

// Attributes are walked from the first one on each call and not cached, so the cost grows with the
// index. A negative index matches no position and ends in the same error as one that is too large.
pugi::xml_attribute attributeAt(const pugi::xml_node& n, std::int64_t i) {
    std::int64_t k = 0;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute(), ++k)
        if (k == i) return a;
    raiseError("Индекс списка вне границ (" + std::to_string(i) + ")", "EListError");
}

std::string escaped(std::string_view s) { return qx::os::XmlEscape(s); }

// Entity and character references of a text replaced by their characters
// (the five predefined names and &#n; / &#xh;); anything else stays.
std::string resolved(std::string_view s) {
    // One pass, and what was replaced is not read again: in "&amp;lt;" the first five characters
    // give "&", i moves to 5, and "lt;" is copied, so the result is "&lt;" and not "<".
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
        // No semicolon, or one more than 12 characters away, means that this "&" is plain text. It
        // is copied alone and reading goes on right behind it.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += s[i++];
            continue;
        }
        const std::string_view ref = s.substr(i + 1, semi - i - 1);
        std::string rep;
        if (ref == "lt") rep = "<";
        else if (ref == "gt") rep = ">";
        else if (ref == "amp") rep = "&";
        else if (ref == "quot") rep = "\"";
        else if (ref == "apos") rep = "'";
        else if (ref.size() > 1 && ref[0] == '#') {
            // For "&#x41;" ref is "#x41", the digits are "41" and the code is 65, which gives "A".
            // The whole digit text must be consumed, so "&#12z;" is not a reference. With no
            // digits end stays null and the test below fails, and code 0 or one above 0x10FFFF is
            // left as text as well.
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const std::string digits(ref.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (end && *end == '\0' && code > 0 && code <= 0x10FFFF) rep = EncodeUtf8(std::u32string(1, static_cast<char32_t>(code)));
        }
        // An empty replacement means that the name or number was not recognised. Just the "&" is
        // copied, so a real reference that begins before the same semicolon is still found.
        if (rep.empty()) {
            out += s[i++];
            continue;
        }
        out += rep;
        i = semi + 1;
    }
    return out;
}

// An element's value is the text and CDATA directly inside it, joined in order; text of nested
// elements is left out. An element with "x", then b holding "y", then "z" reads as "xz". Comments
// and other kinds return their own value.
std::string valueOf(const pugi::xml_node& n) {
    if (n.type() != pugi::node_element) return n.value();
    std::string v;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (!isNodeChild(c)) v += c.value();
    return v;
}

// Replaces the text of an element and keeps its node children. Since cached child lists hold no
// text nodes, they stay right without an update here.
void setValueOf(pugi::xml_node n, const std::string& v) {
    if (n.type() != pugi::node_element) {
        n.set_value(v.c_str());
        return;
    }
    for (pugi::xml_node c = n.first_child(); c;) {
        // The sibling is fetched first, because removing c frees the link to it.
        pugi::xml_node next = c.next_sibling();
        if (!isNodeChild(c)) n.remove_child(c);
        c = next;
    }
    // The new text goes in front of the remaining children as one plain text node, even if the old
    // text was CDATA or stood between elements. An empty value leaves no text node.
    if (!v.empty()) n.prepend_child(pugi::node_pcdata).set_value(v.c_str());
}

// "1,5" reads as 1.5. The whole trimmed text must be a number: "5 kg" gives 0, and so does
// "1.234,5", which becomes "1.234.5" and stops at the second point.
double floatOf(std::string_view s) {
    const std::string t = ReplaceAllText(Trim(s), ",", ".");
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    return t.empty() || *end != '\0' ? 0.0 : d;
}

// Fifteen significant digits hide the binary rounding tail: 0.1 + 0.2 is written as 0.3, where
// seventeen digits would show 0.30000000000000004.
std::string floatText(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// A text that is no whole number, or one beyond the integers, reads as 0
// (as any other text that is no number), never as the nearest limit.
std::int64_t intOf(std::string_view s) {
    const std::string t = Trim(s);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would turn
    // a good number into 0.
    errno = 0;
    const long long i = std::strtoll(t.c_str(), &end, 10);
    return t.empty() || *end != '\0' || errno == ERANGE ? 0 : i;
}

// Case and surrounding spaces do not matter. Any text outside these four, the empty one included,
// is false. ValueAsBoolean writes "True", which reads back as true.
bool boolOf(std::string_view s) {
    const std::string t = UpperCaseAnsi(Trim(s));
    return t == "TRUE" || t == "1" || t == "YES" || t == "Y";
}

TDateTime dateOf(std::string_view s) {
    const std::string t = Trim(s);
    // sscanf fills as many fields as it can and returns how many; the rest keep these zeros.
    // "2024-03-05" fills three and means midnight, "2024-03-05T10:20:30" fills all six.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &se) >= 3 ||
        std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &se) >= 3) {
        try {
            return TDateTime::fromDateTime(y, mo, d, h, mi, se);
        } catch (...) {
            // If the numbers make no date and the conversion throws, the script gets a default
            // date and not an error.
            return TDateTime();
        }
    }
    // A text that does not begin with year, month and day in the forms above is left to the
    // general date reader.
    return StrToDateTimeSafe(t);
}

// A date at midnight is written without a time, as "2024-03-05"; any other gets one, as
// "2024-03-05T10:20:30". dateOf reads both forms. In the format strings "mm" is the month and "nn"
// the minutes.
std::string dateText(TDateTime d) {
    return d.timePart() == 0 ? FormatDateTime("yyyy-mm-dd", d) : FormatDateTime("yyyy-mm-dd", d) + "T" + FormatDateTime("hh:nn:ss", d);
}

// A type the script wrote wins over the kind of the tree node. The override affects just this
// answer: the node keeps its pugixml kind and is written out by it.
int elementTypeOf(const XmlDocState& d, const pugi::xml_node& n) {
    if (auto it = d.elementTypes.find(n.internal_object()); it != d.elementTypes.end()) return it->second;
    switch (n.type()) {
    case pugi::node_element: return 0;
    case pugi::node_comment: return 1;
    case pugi::node_cdata: return 2;
    case pugi::node_declaration: return 3;
    case pugi::node_doctype: return 5;
    case pugi::node_pi: return 11;
    case pugi::node_pcdata: return 12;
    default: return 13;
    }
}

// The element names from the root down to the node.
std::vector<std::string> namesFromRoot(pugi::xml_node n) {
    // Collected while climbing and then reversed. The document node above the root is left out, so
    // for a node b in a in the root there are three names, and TreeDepth, one less, is 2. A node
    // still in the spare document counts as a root of its own.
    std::vector<std::string> names;
    for (; n && n.type() != pugi::node_document; n = n.parent()) names.push_back(n.name());
    std::reverse(names.begin(), names.end());
    return names;
}

std::string lineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    int line = 1, col = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            col = 1;
        } else if ((static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) {
            ++col;
        }
    }
    return "строка " + std::to_string(line) + ", позиция " + std::to_string(col);
}

bool isCp1251(std::string_view encoding) {
    const std::string e = UpperCaseAnsi(Trim(encoding));
    return e == "WINDOWS-1251" || e == "CP1251";
}

// The encoding a declaration at the start of the bytes names ("" for none).
std::string declaredEncoding(std::string_view bytes) {
    // The bytes are examined before any conversion, which works because a declaration is plain
    // ASCII in both UTF-8 and windows-1251. It must stand at the very first byte. The closing
    // quote has to be of the same kind as the opening one, and a missing one gives "".
    if (bytes.substr(0, 5) != "<?xml") return {};
    const std::size_t end = bytes.find("?>");
    const std::string_view decl = bytes.substr(0, end);
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    const std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    const std::size_t q2 = decl.find(decl[q], q + 1);
    return q2 == std::string_view::npos ? std::string() : std::string(decl.substr(q + 1, q2 - q - 1));
}

// `source` names where the text came from in a refusal ("" for a string).
void parseInto(XmlDocState& d, std::string text, bool fromBytes, const std::string& source = {}) {
    // Only bytes from a file or stream are converted. A script's string is UTF-8 already, whatever
    // its declaration says, and converting it again would garble the letters.
    if (fromBytes && isCp1251(declaredEncoding(text))) text = qx::os::cp1251ToUtf8(text);
    // Parsing goes into a separate document first, so an error leaves the script's tree and the
    // references into it untouched.
    pugi::xml_document fresh;
    // By default pugixml drops declarations, comments, processing instructions and the doctype.
    // The added flags keep them, so that they survive loading and saving.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_doctype;
    // The encoding is fixed to UTF-8 because the text has been converted by now; the parser is not
    // to choose one by itself.
    const pugi::xml_parse_result r = fresh.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    const std::string where = source.empty() ? std::string() : " в файле " + source;
    if (!r)
        raiseError(std::string("Ошибка XML") + where + " (" + lineAndColumn(text, r.offset) + "): " + r.description(), "EXmlError");
    // The document stays as it was when the new one is refused.
    if (XmlNestingDeeperThan(fresh, kMaxXmlNesting))
        raiseError("Ошибка XML" + where + ": элементы вложены глубже " + std::to_string(kMaxXmlNesting) + " уровней", "EXmlError");
    // From here on the old content is gone, so every check that can refuse the new text must come
    // before this line.
    d.resetTree();
    for (pugi::xml_node c = fresh.first_child(); c; c = c.next_sibling()) {
        // The declaration is taken into the version and encoding fields and not into the tree,
        // since documentText writes its own and a copy would appear twice. An attribute that is
        // missing or empty leaves the former setting in place.
        if (c.type() == pugi::node_declaration) {
            if (const char* v = c.attribute("version").value(); *v) d.version = v;
            if (const char* e = c.attribute("encoding").value(); *e) d.encoding = e;
            continue;
        }
        d.appended(d.doc, d.doc.append_copy(c));
    }
    if (!d.doc.document_element()) d.appended(d.doc, d.doc.append_child(pugi::node_element));
}

// Empty means no root element, or one without name, attributes and children. Comments or a doctype
// beside the root do not count.
bool isEmpty(const XmlDocState& d) {
    const pugi::xml_node root = d.doc.document_element();
    return !root || (!*root.name() && !root.first_attribute() && !root.first_child());
}

// The document as text (UTF-8; the caller converts for the file's encoding).
std::string documentText(XmlDocState& d) {
    // The declaration is built from the fields and names the encoding chosen for the file,
    // although the text returned here is still UTF-8.
    std::string out = "<?xml version=\"" + escaped(d.version) + "\" encoding=\"" + escaped(d.encoding) + "\"?>";
    const bool readable = d.format == 0;
    if (readable) out += "\n";
    if (!d.comment.empty()) {
        out += "<!--" + d.comment + "-->";
        if (readable) out += "\n";
    }
    // An empty document yields just the declaration and the comment, if one is set, not a nameless
    // element.
    if (isEmpty(d)) return out;
    // Raw output puts no white space between nodes, so the indent string matters just in the
    // readable format.
    unsigned flags = readable ? pugi::format_indent : pugi::format_raw;
    // With this flag an element without content is written with separate opening and closing tags,
    // not as one self-closing tag.
    if (d.useFullNodes) flags |= pugi::format_no_empty_element_tags;
    std::ostringstream s;
    // Each top-level node is printed by itself, so comments and a doctype beside the root are
    // kept, and pugixml adds no declaration of its own.
    for (pugi::xml_node c = d.doc.first_child(); c; c = c.next_sibling()) c.print(s, d.indent.c_str(), flags, pugi::encoding_utf8);
    return out + s.str();
}

// Files and streams get their bytes from here. WriteToString takes documentText directly and stays
// UTF-8 even if the declaration names windows-1251; ReadFromString ignores that name too, so the
// two fit together.
std::string bytesToWrite(XmlDocState& d) {
    const std::string text = documentText(d);
    return isCp1251(d.encoding) ? qx::os::utf8ToCp1251(text) : text;
}

// True when `node` is `ancestor` or lies below it (walked up from the node).
bool within(pugi::xml_node node, const pugi::xml_node& ancestor) {
    for (; node; node = node.parent())
        if (node == ancestor) return true;
    return false;
}

// Moves a node into `parent` as its last child; the reference follows it.
int adopt(NodeAt& parent, const Variant& child) {
    NodeAt c = nodeOf(child);
    // Checked before anything changes: copying a node into its own subtree and then freeing the
    // original would lose both.
    if (within(parent.node, c.node)) raiseError("Узел нельзя добавить в самого себя", "EXmlError");
    // The node is copied and then removed, as it may come from the spare document or from another
    // one, and pugixml cannot move nodes between documents. Making the copy first keeps its
    // addresses apart from those about to be marked dead. If the copy fails, the original stays
    // where it was.
    pugi::xml_node copy = parent.doc->appended(parent.node, parent.node.append_copy(c.node));
    if (!copy) raiseError("Узел не добавлен", "EXmlError");
    if (c.doc) c.doc->remove(c.node.parent(), c.node);
    else c.node.parent().remove_child(c.node);
    // Only the object passed in is pointed at the copy. Other references to the node, or to nodes
    // below it, belong to the freed original and go dead.
    c.ref->doc = parent.doc;
    c.ref->node = copy;
    // Counted after the original is gone, so it holds within one parent too: with children a, b,
    // c, adding a again makes four for a moment, then three, and the index is 2.
    return static_cast<int>(parent.doc->childrenOf(parent.node).size()) - 1;
}

// Calls a member of a script's TList (Clear, Add).
void listCall(Unit& u, const Variant& list, const char* member, Args args) {
    // The call goes through the handler registered for TList, so the list's own code does the
    // work. The class is looked up at each call.
    const ClassInfo* c = u.findClass("TList");
    if (!c || !list.liveObject()) raiseError("Список не существует", "EAccessViolation");
    const qx::script::Member found = c->findMember(member);
    const auto* m = std::get_if<std::shared_ptr<qx::script::MethodInfo>>(&found);
    if (!m || !*m) raiseError(std::string("TList.") + member + " недоступен", "EAccessViolation");
    (*m)->handler(list, c, member, args);
}

// Elements below n of that name in document order: its children only, or
// (deep) the whole subtree.
void collectNamed(const pugi::xml_node& n, const std::string& name, bool deep, std::vector<pugi::xml_node>& out) {
    // Names are compared exactly, including case, and the node n itself is not among the results
    // in either mode.
    if (!deep) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && name == c.name()) out.push_back(c);
        return;
    }
    forEachBelow(n, [&](const pugi::xml_node& c) {
        if (c.type() == pugi::node_element && name == c.name()) out.push_back(c);
        return true;
    });
}

// The first match in document order ends the walk. Without a match the node stays empty, and
// nodeRef turns that into nil.
pugi::xml_node findDeep(const pugi::xml_node& n, const std::string& name) {
    pugi::xml_node found;
    forEachBelow(n, [&](const pugi::xml_node& c) {
        if (c.type() == pugi::node_element && name == c.name()) found = c;
        return !found;
    });
    return found;
}

template <class Get>
qx::script::GetHandler getter(Get g) {
    // These adapters keep the registered lambdas short: they take the full handler signature and
    // pass on just the object and its values or arguments.
    return [g = std::move(g)](const Variant& v, const ClassInfo*, const std::string&) -> Variant { return g(v); };
}
template <class Set>
qx::script::SetHandler setter(Set s) {
    return [s = std::move(s)](const Variant& v, const ClassInfo*, const std::string&, const Variant& x) { s(v, x); };
}
template <class F>
qx::script::CallHandler method(F f) {
    return [f = std::move(f)](const Variant& v, const ClassInfo*, const std::string&, Args& a) -> Variant { return f(v, a); };
}
// An indexed property: reading calls get(node, index), writing set(node, index, value).
template <class Get, class Set>
qx::script::CallHandler indexed(Get get, Set set) {
    return [get = std::move(get), set = std::move(set)](const Variant& v, const ClassInfo*, const std::string& name, Args& a) -> Variant {
        NodeAt n = nodeOf(v);
        // Reading and writing arrive at the same handler; a write is known by the ".SET" at the
        // end of the member name and carries the value as its second argument. The size test keeps
        // the subtraction from wrapping around on short names.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".SET") == 0) {
            set(n, a.at(0), a.at(1));
            return Variant();
        }
        return get(n, a.at(0));
    };
}

void registerDocument(Unit& u, ClassInfo* c) {
    u.addConstructor(c, "constructor Create", method([](const Variant&, Args&) {
        return Variant::object(std::make_shared<XmlDocObject>());
    }));
    u.addConstructor(c, "constructor CreateName(const ARootName: string)", method([](const Variant&, Args& a) {
        auto o = std::make_shared<XmlDocObject>();
        // Names the element the state's constructor made; adding another would give the document
        // two roots.
        o->state->doc.document_element().set_name(toText(a[0]).c_str());
        return Variant::object(o);
    }));
    u.addMethod(c, "function IsEmpty: boolean", method([](const Variant& v, Args&) { return Variant(isEmpty(docOf(v))); }));
    u.addMethod(c, "procedure Clear", method([](const Variant& v, Args&) {
        XmlDocState& d = docOf(v);
        // The tree is emptied and gets a fresh unnamed root. Indent, encoding, version, comment
        // and format keep their values.
        d.resetTree();
        d.appended(d.doc, d.doc.append_child(pugi::node_element));
        return Variant();
    }));
    u.addMethod(c, "procedure LoadFromFile(const FileName: string)", method([](const Variant& v, Args& a) {
        const std::string name = toText(a[0]);
        std::error_code ec;
        // If the size cannot be read, for example because the file is missing, this check is
        // passed over and the failed open below raises the error.
        if (const auto size = std::filesystem::file_size(name, ec); !ec && size > kMaxXmlFileBytes)
            raiseError("Файл " + name + " больше " + std::to_string(kMaxXmlFileBytes) + " байт", "EXmlError");
        std::ifstream in(name, std::ios::binary);
        if (!in) raiseError("Не удалось открыть файл " + name, "EFOpenError");
        parseInto(docOf(v), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), true, name);
        return Variant();
    }));
    u.addMethod(c, "procedure SaveToFile(const FileName: string)", method([](const Variant& v, Args& a) {
        const std::string name = toText(a[0]);
        // The output is built before the file is opened, because opening truncates it: an error
        // while building leaves the old file whole.
        const std::string bytes = bytesToWrite(docOf(v));
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        // The flush belongs to the test, as a full disk may show up only when buffered bytes are
        // written out.
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            raiseError("Не удалось записать файл " + name, "EFCreateError");
        return Variant();
    }));
    u.addMethod(c, "procedure LoadFromStream(Stream: TStream)", method([](const Variant& v, Args& a) {
        qx::script::StreamObject* s = qx::script::streamOf(a[0]);
        if (!s) raiseError("Поток не существует", "EAccessViolation");
        parseInto(docOf(v), s->read(s->bytes.size()), true);
        return Variant();
    }));
    u.addMethod(c, "procedure SaveToStream(Stream: TStream)", method([](const Variant& v, Args& a) {
        qx::script::StreamObject* s = qx::script::streamOf(a[0]);
        if (!s) raiseError("Поток не существует", "EAccessViolation");
        s->write(bytesToWrite(docOf(v)));
        return Variant();
    }));
    u.addMethod(c, "procedure ReadFromString(const AValue: string)", method([](const Variant& v, Args& a) {
        parseInto(docOf(v), toText(a[0]), false);
        return Variant();
    }));
    u.addMethod(c, "function WriteToString: string", method([](const Variant& v, Args&) { return Variant(documentText(docOf(v))); }));
    u.addMethod(c, "procedure ResolveEntityReferences", method([](const Variant& v, Args&) {
        XmlDocState& d = docOf(v);
        // The parser has already resolved references once, so this works on what was escaped
        // twice: a file's "&amp;lt;" is held as "&lt;" and becomes "<" here. Plain text and
        // attributes are changed; CDATA and comments are not.
        forEachBelow(d.doc, [](pugi::xml_node n) {
            if (n.type() == pugi::node_pcdata) n.set_value(resolved(n.value()).c_str());
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) a.set_value(resolved(a.value()).c_str());
            return true;
        });
        return Variant();
    }));
    u.addProperty(c, "Root", "TXmlNode", getter([](const Variant& v) {
        std::shared_ptr<XmlDocState> d = docShared(v);
        return nodeRef(d, d->doc.document_element());
    }));
    // One getter and one setter serve each table entry. The pointer to the member is copied into
    // the lambdas, because the table ends with this function.
    const std::pair<const char*, std::string XmlDocState::*> texts[] = {
        {"IndentString", &XmlDocState::indent}, {"CommentString", &XmlDocState::comment},
        {"EncodingString", &XmlDocState::encoding}, {"VersionString", &XmlDocState::version}};
    for (auto [name, member] : texts)
        u.addProperty(c, name, "String", getter([member](const Variant& v) { return Variant(docOf(v).*member); }),
                      setter([member](const Variant& v, const Variant& x) { docOf(v).*member = toText(x); }));
    const std::pair<const char*, bool XmlDocState::*> flags[] = {
        {"Utf8Encoded", &XmlDocState::utf8Encoded}, {"WriteOnDefault", &XmlDocState::writeOnDefault},
        {"UseFullNodes", &XmlDocState::useFullNodes}};
    for (auto [name, member] : flags)
        u.addProperty(c, name, "Boolean", getter([member](const Variant& v) { return Variant(docOf(v).*member); }),
                      setter([member](const Variant& v, const Variant& x) { docOf(v).*member = toBool(x); }));
    // Every value but 0 is stored as 1, so the format has two states and documentText needs to
    // test for 0 alone.
    u.addProperty(c, "XmlFormat", "TXmlFormatType", getter([](const Variant& v) { return Variant(std::int64_t{docOf(v).format}); }),
                  setter([](const Variant& v, const Variant& x) { docOf(v).format = toInt(x) == 0 ? 0 : 1; }));
}

void registerNode(Unit& u, ClassInfo* c) {
    // Kept for the list methods below, which look up TList when they run; the unit must outlive
    // these handlers.
    Unit* unit = &u;
    u.addConstructor(c, "constructor Create(ADocument: TNativeXml)", method([](const Variant&, Args& a) {
        std::shared_ptr<XmlDocState> d = docShared(a[0]);
        // The new element goes into the spare document, where it has storage but does not appear
        // in the saved text. NodeAdd later moves it into the tree.
        return nodeRef(d, d->appended(d->spare, d->spare.append_child(pugi::node_element)));
    }));
    u.addMethod(c, "function Add : TXmlNode", method([](const Variant& v, Args&) {
        NodeAt n = nodeOf(v);
        return nodeRef(n.doc, n.doc->appended(n.node, n.node.append_child(pugi::node_element)));
    }));
    u.addMethod(c, "function NodeNew(const AName: string): TXmlNode", method([](const Variant& v, Args& a) {
        NodeAt n = nodeOf(v);
        return nodeRef(n.doc, n.doc->appended(n.node, n.node.append_child(toText(a[0]).c_str())));
    }));
    u.addMethod(c, "function NodeAdd(ANode: TXmlNode): Integer", method([](const Variant& v, Args& a) {
        NodeAt n = nodeOf(v);
        return Variant(std::int64_t{adopt(n, a[0])});
    }));
    u.addMethod(c, "procedure NodesClear", method([](const Variant& v, Args&) {
        NodeAt n = nodeOf(v);
        // A copy, because remove takes entries out of the cached list itself and would break the
        // loop over it. The text of the node is not in that list and stays.
        const std::deque<pugi::xml_node> kids = n.doc->childrenOf(n.node);
        for (const pugi::xml_node& ch : kids) n.doc->remove(n.node, ch);
        return Variant();
    }));
    u.addMethod(c, "procedure Delete", method([](const Variant& v, Args&) {
        NodeAt n = nodeOf(v);
        // A node directly under the document, such as the root, is left alone. For others the
        // script's reference is dead after this call.
        if (pugi::xml_node p = n.node.parent(); p && p.type() != pugi::node_document) n.doc->remove(p, n.node);
        return Variant();
    }));
    u.addMethod(c, "function NextSibling(ANode: TXmlNode): TXmlNode", method([](const Variant& v, Args& a) {
        NodeAt n = nodeOf(v);
        // Walked from the node given, not from the first child: a loop over
        // all children stays linear.
        pugi::xml_node next;
        // Nil asks for the first child, and the last child gives nil, so a loop can start and end
        // with nil. A node whose parent is another one also gives nil. Text between children is
        // skipped.
        if (a[0].liveObject() == nullptr) next = n.node.first_child();
        else if (const pugi::xml_node after = nodeOf(a[0]).node; after.parent() == n.node) next = after.next_sibling();
        while (next && !isNodeChild(next)) next = next.next_sibling();
        return next ? nodeRef(n.doc, next) : Variant::nil();
    }));
    u.addMethod(c, "function FindNode(const NodeName: string): TXmlNode", method([](const Variant& v, Args& a) {
        NodeAt n = nodeOf(v);
        return nodeRef(n.doc, findDeep(n.node, toText(a[0])));
    }));
    u.addMethod(c, "function NodeByName(const AName: string): TXmlNode", method([](const Variant& v, Args& a) {
        NodeAt n = nodeOf(v);
        // Looks at direct children and takes the first match, while FindNode searches the whole
        // subtree.
        return nodeRef(n.doc, n.node.child(toText(a[0]).c_str()));
    }));
    for (auto [decl, deep] : {std::pair{"procedure NodesByName(const AName: string; const AList: TList)", false},
                              std::pair{"procedure FindNodes(const NodeName: string; const AList: TList)", true}})
        u.addMethod(c, decl, method([unit, deep](const Variant& v, Args& a) {
            NodeAt n = nodeOf(v);
            std::vector<pugi::xml_node> found;
            collectNamed(n.node, toText(a[0]), deep, found);
            // The list is emptied before it is filled, so after a search without matches it is
            // empty and holds nothing from an earlier one.
            listCall(*unit, a[1], "CLEAR", {});
            for (const pugi::xml_node& f : found) listCall(*unit, a[1], "ADD", {nodeRef(n.doc, f)});
            return Variant();
        }));
    u.addMethod(c, "function TreeDepth: integer", method([](const Variant& v, Args&) {
        return Variant(static_cast<std::int64_t>(namesFromRoot(nodeOf(v).node).size()) - 1);
    }));
    // Scripts hold every text as UTF-8: both conversions keep the characters.
    u.addMethod(c, "function ToAnsiString(const s: string): string", method([](const Variant&, Args& a) { return Variant(toText(a[0])); }));
    u.addMethod(c, "function ToWidestring(const s: string): string", method([](const Variant&, Args& a) { return Variant(toText(a[0])); }));

    // Serves Nodes and Items alike. Their write handlers do nothing; children change through Add,
    // NodeNew, NodeAdd, NodesClear and Delete.
    auto child = [](NodeAt& n, const Variant& i) { return nodeRef(n.doc, childAt(*n.doc, n.node, toInt(i))); };
    u.addIndexProperty(c, "Nodes", "Integer", "TXmlNode", indexed(child, [](NodeAt&, const Variant&, const Variant&) {}), true);
    u.addDefaultProperty(c, "Items", "Integer", "TXmlNode", indexed(child, [](NodeAt&, const Variant&, const Variant&) {}), true);

    // An attribute that does not exist reads as "", the same as an empty one. Writing creates it
    // when it is missing, unlike the properties by index, which raise an error beyond the last
    // attribute.
    auto byName = indexed([](NodeAt& n, const Variant& k) { return Variant(std::string(n.node.attribute(toText(k).c_str()).value())); },
                          [](NodeAt& n, const Variant& k, const Variant& x) {
                              const std::string key = toText(k);
                              pugi::xml_attribute a = n.node.attribute(key.c_str());
                              if (!a) a = n.node.append_attribute(key.c_str());
                              a.set_value(toText(x).c_str());
                          });
    for (const char* name : {"AttributeByName", "Prop", "AttributeByNameWide"}) u.addIndexProperty(c, name, "String", "String", byName);

    u.addIndexProperty(c, "AttributeName", "Integer", "String",
                       indexed([](NodeAt& n, const Variant& i) { return Variant(std::string(attributeAt(n.node, toInt(i)).name())); },
                               [](NodeAt& n, const Variant& i, const Variant& x) { attributeAt(n.node, toInt(i)).set_name(toText(x).c_str()); }));
    auto attrValue = indexed([](NodeAt& n, const Variant& i) { return Variant(std::string(attributeAt(n.node, toInt(i)).value())); },
                             [](NodeAt& n, const Variant& i, const Variant& x) { attributeAt(n.node, toInt(i)).set_value(toText(x).c_str()); });
    u.addIndexProperty(c, "AttributeValue", "Integer", "String", attrValue);
    u.addIndexProperty(c, "AttributeValueAsWidestring", "Integer", "String", attrValue);
    u.addIndexProperty(c, "AttributeValueDirect", "Integer", "String",
                       indexed([](NodeAt& n, const Variant& i) { return Variant(escaped(attributeAt(n.node, toInt(i)).value())); },
                               [](NodeAt& n, const Variant& i, const Variant& x) {
                                   // The direct form is the escaped one: writing "1 &lt; 2" stores
                                   // "1 < 2", and reading escapes the stored value again.
                                   // AttributeValue passes the characters unchanged.
                                   attributeAt(n.node, toInt(i)).set_value(resolved(toText(x)).c_str());
                               }));
    u.addIndexProperty(c, "AttributeValueAsInteger", "Integer", "Integer",
                       indexed([](NodeAt& n, const Variant& i) { return Variant(intOf(attributeAt(n.node, toInt(i)).value())); },
                               [](NodeAt& n, const Variant& i, const Variant& x) {
                                   attributeAt(n.node, toInt(i)).set_value(std::to_string(toInt(x)).c_str());
                               }));
    u.addIndexProperty(c, "AttributePair", "Integer", "String",
                       indexed([](NodeAt& n, const Variant& i) {
                           const pugi::xml_attribute a = attributeAt(n.node, toInt(i));
                           return Variant(std::string(a.name()) + "=" + a.value());
                       }, [](NodeAt&, const Variant&, const Variant&) {}),
                       true);
    u.addProperty(c, "AttributeCount", "Integer", getter([](const Variant& v) {
        std::int64_t k = 0;
        for (pugi::xml_attribute a = nodeOf(v).node.first_attribute(); a; a = a.next_attribute()) ++k;
        return Variant(k);
    }));
    for (const char* name : {"NodeCount", "Count"})
        u.addProperty(c, name, "Integer", getter([](const Variant& v) {
            NodeAt n = nodeOf(v);
            return Variant(static_cast<std::int64_t>(n.doc->childrenOf(n.node).size()));
        }));
    u.addProperty(c, "Name", "String", getter([](const Variant& v) { return Variant(std::string(nodeOf(v).node.name())); }),
                  setter([](const Variant& v, const Variant& x) { nodeOf(v).node.set_name(toText(x).c_str()); }));
    u.addProperty(c, "ElementType", "TXmlElementType", getter([](const Variant& v) {
        NodeAt n = nodeOf(v);
        return Variant(std::int64_t{elementTypeOf(*n.doc, n.node)});
    }), setter([](const Variant& v, const Variant& x) {
        NodeAt n = nodeOf(v);
        n.doc->elementTypes[n.node.internal_object()] = static_cast<int>(toInt(x));
    }));
    u.addProperty(c, "CascadedName", "String", getter([](const Variant& v) {
        std::string out;
        // The separator depends on what is collected so far, so an unnamed root adds nothing: the
        // names "" and "a" give "a" here, while FullPath gives "//a". With the names root, a, b
        // the results are "root_a_b" and "/root/a/b".
        for (const std::string& s : namesFromRoot(nodeOf(v).node)) out += (out.empty() ? "" : "_") + s;
        return Variant(out);
    }));
    u.addProperty(c, "FullPath", "String", getter([](const Variant& v) {
        std::string out;
        for (const std::string& s : namesFromRoot(nodeOf(v).node)) out += "/" + s;
        return Variant(out);
    }));
    u.addProperty(c, "Parent", "TXmlNode", getter([](const Variant& v) {
        NodeAt n = nodeOf(v);
        pugi::xml_node p = n.node.parent();
        // The document node is not shown to scripts, so the root's parent is nil, as is that of a
        // node made by Create and not yet added.
        return p && p.type() != pugi::node_document ? nodeRef(n.doc, p) : Variant::nil();
    }));
    for (const char* name : {"ValueAsString", "ValueAswideString"})
        u.addProperty(c, name, "String", getter([](const Variant& v) { return Variant(valueOf(nodeOf(v).node)); }),
                      setter([](const Variant& v, const Variant& x) { setValueOf(nodeOf(v).node, toText(x)); }));
    u.addProperty(c, "ValueDirect", "String", getter([](const Variant& v) { return Variant(escaped(valueOf(nodeOf(v).node))); }),
                  setter([](const Variant& v, const Variant& x) { setValueOf(nodeOf(v).node, resolved(toText(x))); }));
    u.addProperty(c, "ValueAsInteger", "Integer", getter([](const Variant& v) { return Variant(intOf(valueOf(nodeOf(v).node))); }),
                  setter([](const Variant& v, const Variant& x) { setValueOf(nodeOf(v).node, std::to_string(toInt(x))); }));
    // Written from any value: a text with "," is read with ".", no number is 0.
    u.addProperty(c, "ValueAsFloat", "Variant", getter([](const Variant& v) { return Variant(floatOf(valueOf(nodeOf(v).node))); }),
                  setter([](const Variant& v, const Variant& x) { setValueOf(nodeOf(v).node, floatText(VarToFloatSafe(x))); }));
    u.addProperty(c, "ValueAsBoolean", "Boolean", getter([](const Variant& v) { return Variant(boolOf(valueOf(nodeOf(v).node))); }),
                  setter([](const Variant& v, const Variant& x) { setValueOf(nodeOf(v).node, toBool(x) ? "True" : "False"); }));
    u.addProperty(c, "ValueAsDateTime", "TDateTime", getter([](const Variant& v) { return Variant(dateOf(valueOf(nodeOf(v).node))); }),
                  setter([](const Variant& v, const Variant& x) { setValueOf(nodeOf(v).node, dateText(qx::script::toDate(x))); }));
}

// ================================================================ JSON

// A tree of JSON items a script holds: its top item, until the tree is
// added into another one (then `movedTo` leads to that tree).
struct JsonTree {
    std::unique_ptr<TJSONbase> top;
    std::shared_ptr<JsonTree> movedTo;
    // Goes up when items may have left the tree. A reference compares it with the count it saw
    // last and searches the tree only if they differ.
    std::uint64_t removals = 0;
    // Follows the links to the end: with A added into B and B into C, a reference made for A
    // arrives at C.
    JsonTree* current() {
        JsonTree* t = this;
        while (t->movedTo) t = t->movedTo.get();
        return t;
    }
};

// Compares addresses and does not look inside item, which may be freed already. This order
// matters: the answer decides whether the pointer may be used at all.
bool jsonReachable(const TJSONbase* from, const TJSONbase* item) {
    if (from == item) return true;
    if (from->SelfType() != jsList && from->SelfType() != jsObject) {
        // A plain item may hold a container as its value.
        const TJSONvalue v = from->Value();
        if (auto* const* c = std::get_if<TJSONarray*>(&v)) return *c && jsonReachable(*c, item);
        return false;
    }
    for (int i = 0; i < from->Count(); ++i)
        if (const TJSONbase* c = from->Child(i); c && jsonReachable(c, item)) return true;
    return false;
}

// A script's reference to an item inside a tree. The tree record is shared and the item pointer is
// not owned, so address() has to confirm the item before it is used.
class JsonObject : public qx::script::ScriptObject {
public:
    JsonObject(std::shared_ptr<JsonTree> t, TJSONbase* i) : tree(std::move(t)), item(i), seen_(tree->current()->removals) {}
    void* address() const noexcept override {
        if (!item || !tree) return nullptr;
        JsonTree* t = tree->current();
        if (!t->top) return nullptr;
        // After a Delete the counter goes from 0 to 1. The next call searches from the top, and if
        // the item is found it stores 1, so later calls skip the search until something else is
        // removed. An item not found leaves the old count, and the reference keeps answering null.
        if (t->removals != seen_) {
            // The function is noexcept, so an exception from reading a value would end the
            // program; it counts as not found.
            try {
                if (!jsonReachable(t->top.get(), item)) return nullptr;
            } catch (...) {
                return nullptr;
            }
            seen_ = t->removals;
        }
        return item;
    }
    std::string className() const override {
        switch (item ? item->SelfType() : jsNull) {
        case jsList: return "TJSONlist";
        case jsObject: return "TJSONobject";
        default: return "TJSONbase";
        }
    }
    bool free() override {
        // Only the top of a tree of its own is the script's to free.
        JsonTree* t = tree ? tree->current() : nullptr;
        // An item inside a container is owned by that container, so the call returns false and
        // changes nothing. Freeing the top empties the tree record, which makes the other
        // references into it dead as well.
        if (t && t->top.get() == item) {
            t->top.reset();
            return true;
        }
        return false;
    }
    std::shared_ptr<JsonTree> tree;
    TJSONbase* item;

private:
    mutable std::uint64_t seen_;
};

// The same walk as current(), but returning the shared pointer, for code that stores the tree or
// links to it.
std::shared_ptr<JsonTree> treeOf(const std::shared_ptr<JsonTree>& t) {
    std::shared_ptr<JsonTree> cur = t;
    while (cur->movedTo) cur = cur->movedTo;
    return cur;
}

Variant jsonRef(const std::shared_ptr<JsonTree>& t, TJSONbase* item) {
    if (!item) return Variant::nil();
    return Variant::object(std::make_shared<JsonObject>(treeOf(t), item));
}

Variant newTree(std::unique_ptr<TJSONbase> top) {
    if (!top) return Variant::nil();
    auto t = std::make_shared<JsonTree>();
    // The raw pointer is read before the move, which leaves top empty. A null item, as from a
    // removal that yields nothing, gives nil.
    TJSONbase* item = top.get();
    t->top = std::move(top);
    return Variant::object(std::make_shared<JsonObject>(t, item));
}

JsonObject& jsonOf(const Variant& v) {
    auto* o = dynamic_cast<JsonObject*>(v.liveObject());
    if (!o) raiseError("Объект TJSONbase не существует", "EAccessViolation");
    return *o;
}

// Takes an item a script holds out of its own tree to put it into another;
// the script's reference follows it. An item that is inside a container
// already must be removed from it first.
std::unique_ptr<TJSONbase> takeTop(const Variant& v, const std::shared_ptr<JsonTree>& into) {
    JsonObject& o = jsonOf(v);
    std::shared_ptr<JsonTree> t = treeOf(o.tree);
    // Only a whole tree can change its owner, as its record holds the owning pointer; an item
    // deeper inside is owned by its container.
    if (t->top.get() != o.item) throw TJSONError("The item belongs to a container already - remove it first");
    // Stops a container from being put inside itself. It also keeps the forwarding links free of
    // loops, on which current() and treeOf depend to end.
    if (t == treeOf(into)) throw TJSONError("An item cannot be added into itself");
    std::unique_ptr<TJSONbase> top = std::move(t->top);
    // References into the old tree find their items through the new one from now on. The caller
    // has to place the returned item there in the same call, or they would find nothing.
    t->movedTo = treeOf(into);
    return top;
}

// Errors of the JSON library become script errors of class EJSONError here. Errors raised as
// script errors already pass through unchanged.
template <class F>
Variant jsonCall(F f) {
    try {
        return f();
    } catch (const TJSONError& e) {
        raiseError(e.what(), "EJSONError");
    }
}

template <class F>
qx::script::CallHandler jsonMethod(F f) {
    return [f = std::move(f)](const Variant& v, const ClassInfo*, const std::string&, Args& a) -> Variant {
        return jsonCall([&] { return f(v, a); });
    };
}

// The check is on the item's real C++ type, so a list method called on an object ends in a script
// error and not in a bad cast.
template <class T>
T& containerOf(const Variant& v, const char* cls) {
    auto* t = dynamic_cast<T*>(jsonOf(v).item);
    if (!t) raiseError(std::string("Объект не является ") + cls, "EJSONError");
    return *t;
}

// List methods take their key as text, so the number is parsed here: " 3 " gives 3, while "3a" and
// "" are refused. A number too long for strtoll comes back as its limit, which lies outside the
// int range and is refused too.
int listIndex(const Variant& key) {
    const std::string s = Trim(toText(key));
    char* end = nullptr;
    const long long i = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || i < INT32_MIN || i > INT32_MAX)
        raiseError("'" + toText(key) + "' is not a valid integer value", "EConvertError");
    return static_cast<int>(i);
}

// A container held as a value is returned as a reference into the same tree, not as a copy, so
// changes made through it show in the original.
Variant valueToVariant(const JsonObject& o, const TJSONvalue& v) {
    return std::visit(
        [&](const auto& x) -> Variant {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) return Variant::null();
            else if constexpr (std::is_same_v<X, TJSONarray*>) return jsonRef(o.tree, x);
            else return Variant(x);
        },
        v);
}

// A script's value for a container: moved in when it is a list or object a
// script holds, plain values as JSON items.
void setItemValue(JsonObject& o, const Variant& x) {
    if (x.kind() == Variant::Kind::Object) {
        // Nil, or an object that is gone, is stored as null.
        if (!x.liveObject()) {
            o.item->SetValue(Variant::null());
            return;
        }
        auto* other = dynamic_cast<JsonObject*>(x.liveObject());
        // Only containers can be moved in as a value. This test also makes the static_cast below
        // valid, and it comes before takeTop so that a refused object keeps its tree.
        if (!other || !dynamic_cast<TJSONarray*>(other->item))
            throw TJSONError("Only TJSONlist or TJSONobject object can be assigned to TJSONbase");
        std::unique_ptr<TJSONbase> top = takeTop(x, o.tree);
        std::unique_ptr<TJSONarray> c(static_cast<TJSONarray*>(top.release()));
        o.item->SetValue(std::move(c));
        return;
    }
    o.item->SetValue(x);
}

void registerJson(Unit& u) {
    ClassInfo* base = u.findClass("TJSONbase");
    ClassInfo* array = u.findClass("TJSONarray");
    ClassInfo* list = u.findClass("TJSONlist");
    ClassInfo* object = u.findClass("TJSONobject");
    // If one of the four classes is unknown to the unit, no JSON member is registered at all.
    if (!base || !array || !list || !object) return;

    u.addConstructor(base, "constructor Create(AParent : TJSONarray)", jsonMethod([](const Variant&, Args& a) {
        // The given parent is handed to the item's constructor, but the item starts in a tree of
        // its own; Add, Child or Field moves it into a container.
        TJSONarray* parent = a[0].liveObject() ? dynamic_cast<TJSONarray*>(jsonOf(a[0]).item) : nullptr;
        return newTree(std::make_unique<TJSONbase>(parent));
    }));
    u.addProperty(base, "Value", "Variant",
                  getter([](const Variant& v) { return jsonCall([&] { return valueToVariant(jsonOf(v), jsonOf(v).item->Value()); }); }),
                  setter([](const Variant& v, const Variant& x) { jsonCall([&] { setItemValue(jsonOf(v), x); return Variant(); }); }));
    u.addProperty(base, "SelfType", "TJSONtype", getter([](const Variant& v) { return Variant(std::int64_t{jsonOf(v).item->SelfType()}); }));
    u.addProperty(base, "Parent", "TJSONarray", getter([](const Variant& v) {
        JsonObject& o = jsonOf(v);
        // An item without a parent gives nil.
        return jsonRef(o.tree, o.item->Parent());
    }));
    u.addProperty(base, "JSONText", "String", getter([](const Variant& v) { return jsonCall([&] { return Variant(jsonOf(v).item->JSONText()); }); }));
    u.addProperty(base, "Count", "Integer", getter([](const Variant& v) {
        return jsonCall([&] { return Variant(std::int64_t{jsonOf(v).item->Count()}); });
    }));
    u.addIndexProperty(base, "Child", "Integer", "TJSONbase", jsonMethod([](const Variant& v, Args& a) -> Variant {
        JsonObject& o = jsonOf(v);
        // The index of an object's member may be given by its name.
        const int i = a.at(0).isText() ? -1 : static_cast<int>(toInt(a.at(0)));
        // A second argument means a write. It needs an integer index, and nil as the value passes
        // an empty pointer on.
        if (a.size() > 1) {
            if (i < 0) throw TJSONError("TJSONlist use only Integer indexes - not String");
            o.item->SetChild(i, a[1].liveObject() ? takeTop(a[1], o.tree) : nullptr);
            // The former child may be gone after the write, so references into this tree must
            // check their items again.
            ++treeOf(o.tree)->removals;
            return Variant();
        }
        if (i < 0) return jsonRef(o.tree, o.item->Field(toText(a[0])));
        const int count = o.item->Count();
        if (i >= count)
            throw TJSONError("Index (" + std::to_string(i) + ") is outside the array (" + std::to_string(count) + ")");
        return jsonRef(o.tree, o.item->Child(i));
    }));
    u.addIndexProperty(base, "Field", "String", "TJSONbase", jsonMethod([](const Variant& v, Args& a) -> Variant {
        JsonObject& o = jsonOf(v);
        if (a.size() > 1) {
            o.item->SetField(toText(a[0]), a[1].liveObject() ? takeTop(a[1], o.tree) : nullptr);
            ++treeOf(o.tree)->removals;
            return Variant();
        }
        return jsonRef(o.tree, o.item->Field(toText(a[0])));
    }));
    u.addIndexProperty(base, "NameOf", "Integer", "String", jsonMethod([](const Variant& v, Args& a) {
        return Variant(jsonOf(v).item->NameOf(static_cast<int>(toInt(a.at(0)))));
    }), true);

    u.addConstructor(array, "constructor Create(AParent : TJSONarray)", jsonMethod([](const Variant&, Args& a) {
        TJSONarray* parent = a[0].liveObject() ? dynamic_cast<TJSONarray*>(jsonOf(a[0]).item) : nullptr;
        // The script's TJSONarray constructor makes a list, the container whose keys are indexes.
        return newTree(std::make_unique<TJSONlist>(parent));
    }));
    u.addConstructor(array, "constructor CreateFromString(s : string)", jsonMethod([](const Variant&, Args& a) {
        return newTree(TJSONarray::CreateFromString(toText(a[0])));
    }));

    // The object constructor has a default parameter, so the argument list may be empty; the test
    // for that must come before a[0] is read.
    auto parentArg = [](const Args& a) -> TJSONarray* {
        return !a.empty() && a[0].liveObject() ? dynamic_cast<TJSONarray*>(jsonOf(a[0]).item) : nullptr;
    };
    u.addConstructor(list, "constructor Create(AParent : TJSONarray)", jsonMethod([parentArg](const Variant&, Args& a) {
        return newTree(std::make_unique<TJSONlist>(parentArg(a)));
    }));
    u.addConstructor(object, "constructor  Create(AParent : TJSONarray = Nil)", jsonMethod([parentArg](const Variant&, Args& a) {
        return newTree(std::make_unique<TJSONobject>(parentArg(a)));
    }));
    for (ClassInfo* c : {list, object})
        u.addMethod(c, "procedure Clear", jsonMethod([](const Variant& v, Args&) {
            JsonObject& o = jsonOf(v);
            containerOf<TJSONarray>(v, "TJSONarray").Clear();
            // Counted after the items are gone: references to them become dead, while one to the
            // container itself is found again and stays alive.
            ++treeOf(o.tree)->removals;
            return Variant();
        }));

    // Lists: keys are indexes.
    u.addMethod(list, "procedure Delete(const Key:String)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONlist>(v, "TJSONlist").Delete(listIndex(a[0]));
        ++treeOf(jsonOf(v).tree)->removals;
        return Variant();
    }));
    u.addMethod(list, "function Remove(const Key:String):TJSONbase", jsonMethod([](const Variant& v, Args& a) {
        std::unique_ptr<TJSONbase> taken = containerOf<TJSONlist>(v, "TJSONlist").Remove(listIndex(a[0]));
        ++treeOf(jsonOf(v).tree)->removals;
        // The removed item becomes the top of a new tree, so it can be freed or added elsewhere.
        // References taken to it earlier still search the old tree and go dead; the one returned
        // here is to be used.
        return newTree(std::move(taken));
    }));
    u.addMethod(list, "procedure AddBoolean(B:Boolean)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONlist>(v, "TJSONlist").AddBoolean(toBool(a[0]));
        return Variant();
    }));
    u.addMethod(list, "procedure AddInteger(I:Int64)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONlist>(v, "TJSONlist").AddInteger(toInt(a[0]));
        return Variant();
    }));
    u.addMethod(list, "procedure AddDouble(D:Double)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONlist>(v, "TJSONlist").AddDouble(qx::script::toFloat(a[0]));
        return Variant();
    }));
    u.addMethod(list, "procedure AddString(S:String)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONlist>(v, "TJSONlist").AddString(toText(a[0]));
        return Variant();
    }));
    u.addMethod(list, "procedure Add(A:TJSONbase)", jsonMethod([](const Variant& v, Args& a) {
        TJSONlist& l = containerOf<TJSONlist>(v, "TJSONlist");
        // A live object is moved with its whole tree: the script's reference stays valid but now
        // points into this list, so adding the same object again raises an error.
        l.Add(a[0].liveObject() ? takeTop(a[0], jsonOf(v).tree) : nullptr);
        return Variant();
    }));

    // Objects: keys are member names.
    u.addMethod(object, "procedure Delete(const Key:String)", jsonMethod([](const Variant& v, Args& a) {
        // The key is used as the member's name as it stands, without the trimming and number check
        // that list keys get.
        containerOf<TJSONobject>(v, "TJSONobject").Delete(toText(a[0]));
        ++treeOf(jsonOf(v).tree)->removals;
        return Variant();
    }));
    u.addMethod(object, "function Remove(const Key:String):TJSONbase", jsonMethod([](const Variant& v, Args& a) {
        std::unique_ptr<TJSONbase> taken = containerOf<TJSONobject>(v, "TJSONobject").Remove(toText(a[0]));
        ++treeOf(jsonOf(v).tree)->removals;
        return newTree(std::move(taken));
    }));
    u.addMethod(object, "procedure AddBoolean(Key:String;B:Boolean)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONobject>(v, "TJSONobject").AddBoolean(toText(a[0]), toBool(a[1]));
        return Variant();
    }));
    u.addMethod(object, "procedure AddInteger(Key:String;I:Int64)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONobject>(v, "TJSONobject").AddInteger(toText(a[0]), toInt(a[1]));
        return Variant();
    }));
    u.addMethod(object, "procedure AddDouble(Key:String;D:Double)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONobject>(v, "TJSONobject").AddDouble(toText(a[0]), qx::script::toFloat(a[1]));
        return Variant();
    }));
    u.addMethod(object, "procedure AddString(Key:String;S:String)", jsonMethod([](const Variant& v, Args& a) {
        containerOf<TJSONobject>(v, "TJSONobject").AddString(toText(a[0]), toText(a[1]));
        return Variant();
    }));
    u.addMethod(object, "procedure Add(Key:String;A:TJSONbase)", jsonMethod([](const Variant& v, Args& a) {
        TJSONobject& o = containerOf<TJSONobject>(v, "TJSONobject");
        // The same move as for a list. The item must be the top of its own tree, so one taken from
        // another container has to go through Remove first.
        o.Add(toText(a[0]), a[1].liveObject() ? takeTop(a[1], jsonOf(v).tree) : nullptr);
        return Variant();
    }));
}

} // namespace

// The class must already be declared in the unit, as only members are added here. Each class is
// handled by itself, and one that is not found is passed over.
void RegisterXmlClassMembers(Unit& u) {
    if (ClassInfo* d = u.findClass("TNativeXml")) registerDocument(u, d);
    if (ClassInfo* n = u.findClass("TXmlNode")) registerNode(u, n);
}

void RegisterJsonClassMembers(Unit& u) { registerJson(u); }
