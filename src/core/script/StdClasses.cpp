/*
 * Registers the standard classes of the script language in a Unit: string lists, lists, streams,
 * XML, datasets with their fields and parameters, and message dialogs. Each register function
 * pairs Pascal declarations with C++ handlers; a handler turns the script's Self into the C++
 * object through a small helper such as strs, strm or ds, converts the arguments with toText,
 * toInt and the like, and returns a Variant. String lists and streams keep their data in memory: a
 * list bound to a control re-reads its text in lines() and writes it back in store(), and a file
 * stream writes its file in flush(). Bad indexes, missing files and dead objects end in raiseError
 * with an exception class name. registerStdClasses runs all the groups, and a registrar given to
 * setFormClasses beforehand is called before and after them.
 */
#include "core/script/StdClasses.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <pugixml.hpp>

#include "core/data/CommonUtilDataSet.h"
#include "core/data/StrProc.h"
#include "core/data/XmlNesting.h"
#include "core/data/csDialog.h"
#include "core/script/Events.h"
#include "core/script/HostObjects.h"
#include "core/script/Lexer.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdLibrary.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/os/CodePage.h"
#include "core/script/ClassRegistration.h"

namespace qx::script {

// ---------------------------------------------------------------- string lists

namespace {
// Breaks text at CR, LF or the CRLF pair. A break ends a line rather than starting one, so
// "a\r\nb\r\n" gives two lines, "a\n\nb" gives "a", "" and "b", and empty text gives none.
std::vector<std::string> splitTextLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            // The LF of a CRLF pair is skipped here; otherwise each Windows line break would yield
            // an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // Only a last line without a break is still pending at this point. The test for empty keeps a
    // closing line break from adding a line.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Gives UTF-8 text for the bytes of a file. A UTF-8 byte order mark settles the question and is
// cut off; without one the encoding is found by a round trip through the code page.
std::string decodeFileText(std::string bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return bytes.substr(3);
    // Files of the single-byte world come in the Cyrillic code page.
    std::string back = qx::os::utf8ToCp1251(bytes);
    // Bytes that come back unchanged from the trip to the code page and back are taken as UTF-8
    // already. Plain ASCII passes this test too, and it reads the same in both encodings.
    if (qx::os::cp1251ToUtf8(back) == bytes) return bytes;
    return qx::os::cp1251ToUtf8(bytes);
}

} // namespace

namespace host {

// Reads the whole file as raw bytes. Binary mode matters: the callers look for the byte order
// mark, split the line breaks themselves or keep the bytes in a stream, so nothing may be
// translated on the way.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) raiseError("Не удается открыть файл \"" + name + "\"", "EFOpenError");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the file's whole content; empty bytes leave an empty file, which is how a new
// TFileStream creates its file. Binary mode keeps the CRLF breaks made by StringsObject::text()
// from being changed.
void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) raiseError("Не удается создать файл \"" + name + "\"", "EFCreateError");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Being noreturn, it lets range checks such as lineAt() go on to index the vector with no else
// branch. It takes the 64-bit index so the message shows the number the script passed, not a
// narrowed one.
[[noreturn]] void listIndexError(std::int64_t i) {
    raiseError("Индекс списка за границами (" + std::to_string(i) + ")", "EListError");
}

} // namespace host

namespace {
using namespace host;
} // namespace

StringsObject::StringsObject(std::string className) : class_(std::move(className)) {}

// A list over a control's text: bound_ brings the functions that read and write the text and a
// token that expires with the control.
StringsObject::StringsObject(BoundText bound) : class_("TStrings"), bound_(std::move(bound)), isBound_(true) {}

// Returning nullptr is what makes a reference read as nil in scripts. That happens after Free and,
// for a bound list, once the control is gone, even while Variants still hold this object.
void* StringsObject::address() const noexcept {
    if (freed_) return nullptr;
    if (isBound_ && bound_.alive.expired()) return nullptr;
    return const_cast<StringsObject*>(this);
}

// Free empties the list and marks it, but the C++ object stays until the last reference goes, so
// other variables of the script that point here see nil instead of freed memory.
bool StringsObject::free() {
    if (isBound_) return false;  // the control's lines go with the control
    freed_ = true;
    lines_.clear();
    objects_.clear();
    return true;
}

// For a bound list this reads the control's text again on every call. An edit must therefore reach
// store() before the next lines(), or it is overwritten, and references to single lines do not
// survive another call. The vector itself is always lines_, so a reference to the whole vector
// stays good. Once the control is gone the last lines read are returned.
std::vector<std::string>& StringsObject::lines() {
    if (isBound_ && !bound_.alive.expired()) {
        lines_ = splitTextLines(bound_.read());
        // Objects stay with their index, not with their text; only the length follows the new
        // number of lines.
        objects_.resize(lines_.size(), Variant::nil());
    }
    return lines_;
}

// Pads the objects with nil up to the number of lines, since add() leaves trailing nils out. It
// goes by lines_ as it stands and does not read a bound control, so call lines() first when the
// text may have changed.
std::vector<Variant>& StringsObject::objects() {
    if (objects_.size() < lines_.size()) objects_.resize(lines_.size(), Variant::nil());
    return objects_;
}

void StringsObject::store() {
    // Objects past the last one set are nil and not stored: objects() adds them when asked.
    if (objects_.size() > lines_.size()) objects_.resize(lines_.size());
    // A list of the script's own has nowhere else to write. A bound one is written only while its
    // control lives, because bound_.write reaches into it.
    if (!isBound_ || bound_.alive.expired()) return;
    std::string t;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The break goes between lines and not after the last one: "a" and "b" are written as
        // "a\nb", which splitTextLines() turns back into the same two lines.
        if (i) t += '\n';
        t += lines_[i];
    }
    bound_.write(t);
}

// The one order used by find(), Sort and name lookup, so that searching and sorting agree. The
// case-sensitive branch compares bytes and brings the result down to -1, 0 or 1.
int StringsObject::compare(const std::string& a, const std::string& b) const {
    if (caseSensitive) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareTextAnsi(a, b);
}

// Tells whether the text is in the list and sets index in both cases: to the match, or to the
// place where add() should insert. An unsorted list is scanned from the start; a sorted one is
// searched by halves, which relies on the lines being in compare() order.
bool StringsObject::find(const std::string& s, int& index) {
    std::vector<std::string>& l = lines();
    if (!sorted) {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (compare(l[i], s) == 0) {
                index = static_cast<int>(i);
                return true;
            }
        // In an unsorted list the place for a new line is the end.
        index = static_cast<int>(l.size());
        return false;
    }
    // The search closes in on the first line not less than s. For "b" in {"a", "c"}: mid 0 is
    // less, so lo becomes 1; mid 1 is greater, so hi becomes 0; the loop ends with index 1,
    // between the two.
    int lo = 0, hi = static_cast<int>(l.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare(l[mid], s);
        if (c < 0) lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // When equal lines are not accepted, one match is enough, and lo = mid with hi =
                // mid - 1 ends the loop. With duplicates 1 the search goes on to the first of the
                // equal lines: in {"a", "b", "b", "c"} it hits index 1, then compares "a" and
                // stops with lo = 1.
                if (duplicates != 1) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int StringsObject::indexOf(const std::string& s) {
    int i = 0;
    return find(s, i) ? i : -1;
}

// Adds at the end, or at the sorted place, and returns the index of the line. The duplicates
// setting is looked at only when the list is sorted; an unsorted list takes repeated lines.
int StringsObject::add(const std::string& s, Variant object) {
    std::vector<std::string>& l = lines();
    int at = static_cast<int>(l.size());
    if (sorted) {
        if (find(s, at)) {
            // The values follow the TDuplicates enum: 0 keeps the existing line and returns its
            // index, dropping the object passed in; 2 raises; 1 falls through and inserts before
            // the equal lines.
            if (duplicates == 0) return at;
            if (duplicates == 2) raiseError("Список не допускает повторяющихся значений", "EListError");
        }
    }
    // A nil object after the last one stored is not stored (see store()).
    const auto* ref = object.asObject();
    const bool keepObject = !ref || *ref || objects_.size() > static_cast<std::size_t>(at);
    // Padding has to come before the insert below, or begin() + at could lie past the end of
    // objects_. With three lines and no stored objects, adding an object at index 3 first makes
    // three nils and then inserts the fourth entry. An insert in the middle also needs it when
    // stored objects must shift along with their lines.
    if (keepObject) objects();
    l.insert(l.begin() + at, s);
    if (keepObject) objects_.insert(objects_.begin() + at, std::move(object));
    store();
    return at;
}

// The last line gets a break as well, so "a" and "b" give "a\r\nb\r\n"; setText() reads that back
// as the same two lines.
std::string StringsObject::text() {
    std::string t;
    for (const std::string& s : lines()) t += s + "\r\n";
    return t;
}

// Replaces all lines, and the objects of the old ones are let go. A sorted list takes the new
// lines one by one through add(), so they end up in order and the duplicates setting applies to
// them.
void StringsObject::setText(const std::string& text) {
    lines_ = splitTextLines(text);
    objects_.assign(lines_.size(), Variant::nil());
    if (sorted) {
        std::vector<std::string> all = std::move(lines_);
        // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly
        // before add() fills it.
        lines_.clear();
        objects_.clear();
        for (const std::string& s : all) add(s);
    }
    store();
}

// Joins the lines with the delimiter so that setDelimitedText() can split them again. The lines a,
// b c and say "x" with a comma give a,"b c","say ""x""".
std::string StringsObject::delimitedText(char delim) {
    std::string out;
    char q = quoteChar.empty() ? '"' : quoteChar[0];
    const std::vector<std::string>& l = lines();
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) out += delim;
        const std::string& s = l[i];
        // Whitespace, the delimiter and the quote would be taken for syntax on reading, so such
        // lines are quoted. An empty line is quoted too: a list of one empty line gives "" in
        // quotes, while an empty list gives no text at all.
        bool quote = s.empty() || s.find_first_of(std::string(" \t\r\n") + delim + q) != std::string::npos;
        if (!quote) {
            out += s;
            continue;
        }
        out += q;
        for (char c : s) {
            out += c;
            // A quote inside a quoted item is doubled; the reader takes the pair as one character
            // and a single quote as the end of the item.
            if (c == q) out += q;
        }
        out += q;
    }
    return out;
}

// Splits at the delimiter and also at blanks outside quotes, so with a comma both "a,b" and "a b"
// give two items. The items are collected first and put in the list at the end, and the old lines
// and objects are dropped.
void StringsObject::setDelimitedText(const std::string& text, char delim) {
    char q = quoteChar.empty() ? '"' : quoteChar[0];
    std::vector<std::string> items;
    std::size_t i = 0;
    // The test c > 0 matters where char is signed: the bytes of a multi-byte UTF-8 character are
    // negative there and would otherwise count as blanks. A delimiter that is itself a space or a
    // tab is not treated as a blank.
    auto blank = [&](char c) { return c > 0 && c <= ' ' && c != delim; };
    while (i < text.size() && blank(text[i])) ++i;
    while (i < text.size()) {
        std::string item;
        // Inside quotes blanks and delimiters are ordinary text. A missing closing quote lets the
        // item run to the end of the text.
        if (text[i] == q) {
            ++i;
            while (i < text.size()) {
                if (text[i] == q) {
                    if (i + 1 < text.size() && text[i + 1] == q) {
                        item += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != delim && !blank(text[i])) item += text[i++];
        }
        items.push_back(item);
        while (i < text.size() && blank(text[i])) ++i;
        // An item read at a delimiter is empty, so "a,,b" gives three items. Stepping over the
        // delimiter here is also what moves the outer loop on when the item itself took no
        // characters.
        if (i < text.size() && text[i] == delim) {
            ++i;
            while (i < text.size() && blank(text[i])) ++i;
            // A delimiter at the very end still has an item after it, though the outer loop will
            // not run again: "a," gives "a" and an empty item.
            if (i >= text.size()) items.emplace_back();
        }
    }
    lines_.clear();
    objects_.clear();
    for (const std::string& s : items) {
        if (sorted) add(s);
        else {
            lines_.push_back(s);
            objects_.push_back(Variant::nil());
        }
    }
    store();
}

Variant newStringList() { return Variant::object(std::make_shared<StringsObject>()); }
// Gives nullptr for a value that is not a live string list; dynamic_cast passes a null pointer
// through, so liveObject() needs no check of its own.
StringsObject* stringsOf(const Variant& v) { return dynamic_cast<StringsObject*>(v.liveObject()); }

// ---------------------------------------------------------------- streams

StreamObject::~StreamObject() {
    try {
        // Covers a file stream that the script dropped without calling Free: its pending bytes are
        // written when the last reference goes.
        flush();
    } catch (...) {
        // A destructor cannot raise; a script that wants its data written flushes it.
    }
}

// The order matters: flush() does nothing once freed_ is set, and clearing the bytes before it
// would write an empty file. If the write raises, the stream stays alive with its bytes and the
// script can try again.
bool StreamObject::free() {
    flush();
    freed_ = true;
    bytes.clear();
    return true;
}

// Writes the whole content, not just the changed part, and only when something changed since the
// last write. The flag is cleared after writeFile(), so a failed write stays pending.
void StreamObject::flush() {
    if (writeBack && !freed_) {
        writeFile(fileName, bytes);
        writeBack = false;
    }
}

// Overwrites from the current position and grows the stream as needed. Writing "XY" at position 2
// of "abcdef" gives "abXYef" and moves the position to 4.
void StreamObject::write(const std::string& data) {
    // The position may lie past the end after Seek or a set Position; the gap is filled with zero
    // bytes.
    if (position > bytes.size()) bytes.resize(position);
    if (position + data.size() > bytes.size()) bytes.resize(position + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position));
    position += data.size();
    // Only a stream with a file has anywhere to write back to; memory and string streams leave
    // fileName empty.
    if (!fileName.empty()) writeBack = true;
}

// Returns fewer bytes than asked for near the end and moves the position by what was really read.
// Callers pass bytes.size() as the count to get everything from the position on.
std::string StreamObject::read(std::size_t count) {
    // Needed because substr() throws when the start lies beyond the string, and the position is
    // allowed to be there.
    if (position >= bytes.size()) return {};
    std::string r = bytes.substr(position, count);
    position += r.size();
    return r;
}

Variant newMemoryStream() { return Variant::object(std::make_shared<StreamObject>()); }
StreamObject* streamOf(const Variant& v) { return dynamic_cast<StreamObject*>(v.liveObject()); }

namespace {

// ---------------------------------------------------------------- plain lists and XML

class ListObject : public ScriptObject {
public:
    explicit ListObject(std::string cls) : class_(std::move(cls)) {}
    void* address() const noexcept override { return freed_ ? nullptr : const_cast<ListObject*>(this); }
    std::string className() const override { return class_; }
    // Emptying items releases the references the list held, so objects owned only through it go
    // now and not when the last variable is dropped.
    bool free() override {
        freed_ = true;
        items.clear();
        return true;
    }
    std::vector<Variant> items;

private:
    std::string class_;
    bool freed_ = false;
};

// One element of the tree behind the script's XML objects. Text from the whole element is kept in
// a single string, apart from the child elements.
struct XmlNode {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> props;
    std::vector<std::shared_ptr<XmlNode>> children;
    // Does not own the parent. The children are held by shared pointers, and a shared pointer back
    // up would form a cycle that is never freed.
    XmlNode* parent = nullptr;
};

// What a script holds for an element. It shares the node and also the root of the node's tree, not
// the document object, so it goes on working after the document is freed or loads another file.
class XmlItemObject : public ScriptObject {
public:
    XmlItemObject(std::shared_ptr<XmlNode> node, std::shared_ptr<void> doc) : node(std::move(node)), doc(std::move(doc)) {}
    void* address() const noexcept override { return node.get(); }
    std::string className() const override { return "TfsXMLItem"; }
    std::shared_ptr<XmlNode> node;
    std::shared_ptr<void> doc;  // keeps the document's tree alive
};

// The document of a script: the root element and the settings used when it is written out.
class XmlDocumentObject : public ScriptObject {
public:
    XmlDocumentObject() : root(std::make_shared<XmlNode>()) {}
    void* address() const noexcept override { return freed_ ? nullptr : const_cast<XmlDocumentObject*>(this); }
    std::string className() const override { return "TfsXMLDocument"; }
    // Only the document's own reference goes dead; the tree stays as long as this object or an
    // item still holds the root.
    bool free() override {
        freed_ = true;
        return true;
    }
    std::shared_ptr<XmlNode> root;
    bool autoIndent = true;
    bool standAlone = false;
    std::string encoding = "UTF-8";

private:
    bool freed_ = false;
};

// Makes a new reference object on each call, so reading the same item twice gives two references
// with the same node address.
Variant itemRef(const std::shared_ptr<XmlNode>& n, std::shared_ptr<void> doc) {
    if (!n) return Variant::nil();
    return Variant::object(std::make_shared<XmlItemObject>(n, std::move(doc)));
}

// Copies an element into our own tree, recursing into child elements; the depth is bounded by the
// check in loadXml(). Text and CDATA pieces are joined and their places among the children are not
// kept: <a>x<b/>y</a> gives the text "xy" and the child b. Comments and other node kinds are left
// out.
void fromPugi(const pugi::xml_node& src, XmlNode& dst) {
    dst.name = src.name();
    for (const pugi::xml_attribute& a : src.attributes()) dst.props.emplace_back(a.name(), a.value());
    for (const pugi::xml_node& c : src.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            dst.text += c.value();
        } else if (c.type() == pugi::node_element) {
            auto n = std::make_shared<XmlNode>();
            n->parent = &dst;
            fromPugi(c, *n);
            dst.children.push_back(n);
        }
    }
}

// The reverse of fromPugi(): the joined text is written first and the child elements after it, so
// <a>x<b/>y</a> comes out as <a>xy<b/></a>.
void toPugi(const XmlNode& src, pugi::xml_node dst) {
    for (const auto& [k, v] : src.props) dst.append_attribute(k.c_str()).set_value(v.c_str());
    if (!src.text.empty()) dst.append_child(pugi::node_pcdata).set_value(src.text.c_str());
    // An element needs a name to be written, and one made by Add has none until the script sets
    // it, hence the fallback.
    for (const auto& c : src.children) toPugi(*c, dst.append_child(c->name.empty() ? "item" : c->name.c_str()));
}

// Builds a pugixml document from the tree and prints it. The declaration is added by hand to carry
// the script's encoding and standalone settings; pugixml puts in its own only when the document
// has none.
std::string xmlText(const XmlDocumentObject& d) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = d.encoding.c_str();
    if (d.standAlone) decl.append_attribute("standalone") = "yes";
    toPugi(*d.root, doc.append_child(d.root->name.empty() ? "root" : d.root->name.c_str()));
    std::ostringstream out;
    doc.save(out, "  ", d.autoIndent ? pugi::format_default : pugi::format_raw);
    return out.str();
}

// Parsing and the depth check both come before the tree is touched, so a text that is refused
// leaves the document as it was.
void loadXml(XmlDocumentObject& d, const std::string& text) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) raiseError(std::string("Ошибка в XML: ") + r.description(), "EXMLError");
    // The copy below recurses; a file nested deeper than any document is refused.
    if (XmlNestingDeeperThan(doc, kMaxXmlNesting))
        raiseError("Ошибка в XML: элементы вложены глубже " + std::to_string(kMaxXmlNesting) + " уровней", "EXMLError");
    // A new root node is made instead of refilling the old one, since items held by the script may
    // still point into the old tree.
    d.root = std::make_shared<XmlNode>();
    if (pugi::xml_node e = doc.document_element()) fromPugi(e, *d.root);
}

// ---------------------------------------------------------------- registration helpers

StringsObject& strs(Self v) { return self<StringsObject>(v, "TStrings"); }
StreamObject& strm(Self v) { return self<StreamObject>(v, "TStream"); }
ListObject& lst(Self v) { return self<ListObject>(v, "TList"); }

// Narrows to int. Where the result indexes a vector of objects, lineAt() has already checked the
// full 64-bit value; otherwise a huge index could wrap round to a valid one.
int idx(const Variant& v) { return static_cast<int>(toInt(v)); }

// The range check for line access; some callers use it only for that. The reference points into
// the list, so after assigning through it call store() to bring the change to a bound control.
std::string& lineAt(StringsObject& s, std::int64_t i) {
    std::vector<std::string>& l = s.lines();
    if (i < 0 || i >= static_cast<std::int64_t>(l.size())) listIndexError(i);
    return l[static_cast<std::size_t>(i)];
}

// The name is the part before the first separator: "a=b=c" has the name "a". A line without a
// separator has no name and gives an empty string.
std::string nameOf(const StringsObject& s, const std::string& line) {
    auto p = line.find(s.nameValueSeparator);
    return p == std::string::npos ? std::string() : line.substr(0, p);
}

// Returns the first line whose name matches under the list's own case setting, or -1. Lines
// without a separator are passed over, so a caller that gets an index can count on finding the
// separator in that line.
int indexOfName(StringsObject& s, const std::string& name) {
    std::vector<std::string>& l = s.lines();
    for (std::size_t i = 0; i < l.size(); ++i) {
        auto p = l[i].find(s.nameValueSeparator);
        if (p != std::string::npos && s.compare(l[i].substr(0, p), name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Members on TStrings serve both a control's lines and lists made by a script; those on
// TStringList, such as Sort and Sorted, belong to the latter. In a handler a[0], a[1] and so on
// are the arguments in declared order, and an indexed setter finds the new value after the index.
void registerStrings(Reg& r) {
    ClassInfo* ts = r.cls("TStrings", "TPersistent");
    ClassInfo* sl = r.cls("TStringList", "TStrings");
    r.ctor(sl, "constructor Create", [](const ClassInfo*, auto&) { return newStringList(); });
    r.method(ts, "function Add(const S: string): Integer", [](Self v, auto& a) { return Variant(std::int64_t{strs(v).add(toText(a[0]))}); });
    r.method(ts, "function AddObject(const S: string; AObject: TObject): Integer", [](Self v, auto& a) {
        return Variant(std::int64_t{strs(v).add(toText(a[0]), a[1])});
    });
    r.method(ts, "procedure Append(const S: string)", [](Self v, auto& a) {
        strs(v).add(toText(a[0]));
        return Variant();
    });
    r.method(ts, "procedure AddStrings(Strings: TStrings)", [](Self v, auto& a) {
        StringsObject& src = strs(a[0]);
        // Both vectors are copied first, because the source may be the target: adding {"a", "b"}
        // to itself must stop at four lines. objects() after lines() has one entry per line, so
        // o[i] always exists.
        std::vector<std::string> l = src.lines();
        std::vector<Variant> o = src.objects();
        for (std::size_t i = 0; i < l.size(); ++i) strs(v).add(l[i], o[i]);
        return Variant();
    });
    r.method(ts, "procedure Assign(Source: TPersistent)", [](Self v, auto& a) {
        StringsObject& d = strs(v);
        StringsObject& src = strs(a[0]);
        // Copies are taken here as well, so that assigning a list to itself or between two lists
        // on the same control does not read what is being overwritten.
        std::vector<std::string> l = src.lines();
        std::vector<Variant> o = src.objects();
        d.lines() = l;
        d.objects() = o;
        d.store();
        return Variant();
    });
    r.method(ts, "procedure Clear", [](Self v, auto&) {
        StringsObject& s = strs(v);
        s.lines().clear();
        s.objects().clear();
        s.store();
        return Variant();
    });
    r.method(ts, "procedure Delete(Index: Integer)", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        std::int64_t i = toInt(a[0]);
        lineAt(s, i);
        s.lines().erase(s.lines().begin() + i);
        s.objects().erase(s.objects().begin() + i);
        s.store();
        return Variant();
    });
    r.method(ts, "procedure Insert(Index: Integer; const S: string)", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        std::int64_t i = toInt(a[0]);
        std::vector<std::string>& l = s.lines();
        // An index equal to the number of lines is allowed and appends.
        if (i < 0 || i > static_cast<std::int64_t>(l.size())) listIndexError(i);
        s.objects();
        l.insert(l.begin() + i, toText(a[1]));
        // objects() has by now padded itself for the new line, so this insert makes one entry too
        // many, and store() cuts it off. With 3 lines: 4 after the padding, 5 after the insert, 4
        // again after store(); the entry dropped is a padding nil at the end.
        s.objects().insert(s.objects().begin() + i, Variant::nil());
        s.store();
        return Variant();
    });
    r.method(ts, "procedure Exchange(Index1, Index2: Integer)", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        std::swap(lineAt(s, toInt(a[0])), lineAt(s, toInt(a[1])));
        std::swap(s.objects()[idx(a[0])], s.objects()[idx(a[1])]);
        s.store();
        return Variant();
    });
    r.method(ts, "procedure Move(CurIndex, NewIndex: Integer)", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        std::int64_t from = toInt(a[0]), to = toInt(a[1]);
        std::string line = lineAt(s, from);
        Variant obj = s.objects()[from];
        s.lines().erase(s.lines().begin() + from);
        s.objects().erase(s.objects().begin() + from);
        if (to < 0 || to > static_cast<std::int64_t>(s.lines().size())) listIndexError(to);
        s.lines().insert(s.lines().begin() + to, line);
        s.objects().insert(s.objects().begin() + to, obj);
        s.store();
        return Variant();
    });
    r.method(ts, "function IndexOf(const S: string): Integer", [](Self v, auto& a) { return Variant(std::int64_t{strs(v).indexOf(toText(a[0]))}); });
    r.method(ts, "function IndexOfName(const Name: string): Integer", [](Self v, auto& a) {
        return Variant(std::int64_t{indexOfName(strs(v), toText(a[0]))});
    });
    r.method(ts, "function IndexOfObject(AObject: TObject): Integer", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        // Refreshes a bound list before its objects are looked at. objects() then covers every
        // line, so lines without an object are compared as nil.
        s.lines();
        for (std::size_t i = 0; i < s.objects().size(); ++i)
            if (valuesEqual(s.objects()[i], a[0])) return Variant(static_cast<std::int64_t>(i));
        return Variant(std::int64_t{-1});
    });
    r.method(sl, "function Find(const S: string; var Index: Integer): Boolean", [](Self v, auto& a) {
        int i = 0;
        bool f = strs(v).find(toText(a[0]), i);
        // Writing a[1] fills the var parameter. On a miss it gets the place where the text would
        // be inserted, as set by StringsObject::find().
        a[1] = Variant(std::int64_t{i});
        return Variant(f);
    });
    r.method(sl, "procedure Sort", [](Self v, auto&) {
        StringsObject& s = strs(v);
        std::vector<std::string>& l = s.lines();
        // Sorts the indexes and not the lines, so that the objects can be moved the same way:
        // lines c, a, b give the order 1, 2, 0, and both new vectors are filled from it. The
        // stable sort keeps equal lines in their old order. The Sorted property is not changed by
        // this.
        std::vector<std::size_t> order(l.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return s.compare(l[x], l[y]) < 0; });
        std::vector<std::string> nl;
        std::vector<Variant> no;
        for (std::size_t i : order) {
            nl.push_back(l[i]);
            no.push_back(s.objects()[i]);
        }
        l = std::move(nl);
        s.objects() = std::move(no);
        s.store();
        return Variant();
    });
    // Accepted so that scripts that call them compile; each change is stored at once with or
    // without them.
    r.method(ts, "procedure BeginUpdate", [](Self, auto&) { return Variant(); });
    r.method(ts, "procedure EndUpdate", [](Self, auto&) { return Variant(); });
    r.method(ts, "procedure LoadFromFile(const FileName: string)", [](Self v, auto& a) {
        strs(v).setText(decodeFileText(readFile(toText(a[0]))));
        return Variant();
    });
    r.method(ts, "procedure SaveToFile(const FileName: string)", [](Self v, auto& a) {
        writeFile(toText(a[0]), strs(v).text());
        return Variant();
    });
    r.method(ts, "procedure LoadFromStream(Stream: TStream)", [](Self v, auto& a) {
        StreamObject& st = strm(a[0]);
        // Reads from the stream's current position to its end, not from the start. The size serves
        // as a count that is surely large enough, and read() trims it.
        strs(v).setText(decodeFileText(st.read(st.bytes.size())));
        return Variant();
    });
    r.method(ts, "procedure SaveToStream(Stream: TStream)", [](Self v, auto& a) {
        strm(a[0]).write(strs(v).text());
        return Variant();
    });
    r.prop(ts, "Count", "Integer", [](Self v) { return Variant(static_cast<std::int64_t>(strs(v).lines().size())); });
    r.prop(ts, "Text", "String", [](Self v) { return Variant(strs(v).text()); },
           [](Self v, const Variant& x) { strs(v).setText(toText(x)); });
    r.prop(ts, "CommaText", "String", [](Self v) { return Variant(strs(v).delimitedText(',')); },
           [](Self v, const Variant& x) { strs(v).setDelimitedText(toText(x), ','); });
    r.prop(ts, "DelimitedText", "String", [](Self v) {
        StringsObject& s = strs(v);
        // Only the first character of Delimiter is used, and a comma stands in when it is empty.
        // CommaText differs in that it uses a comma whatever Delimiter holds.
        return Variant(s.delimitedText(s.delimiter.empty() ? ',' : s.delimiter[0]));
    }, [](Self v, const Variant& x) {
        StringsObject& s = strs(v);
        s.setDelimitedText(toText(x), s.delimiter.empty() ? ',' : s.delimiter[0]);
    });
    r.prop(ts, "Delimiter", "Char", [](Self v) { return Variant(strs(v).delimiter); }, [](Self v, const Variant& x) { strs(v).delimiter = toText(x); });
    r.prop(ts, "QuoteChar", "Char", [](Self v) { return Variant(strs(v).quoteChar); }, [](Self v, const Variant& x) { strs(v).quoteChar = toText(x); });
    // An empty separator falls back to "=". Searching for an empty string matches at position 0,
    // so every line would get an empty name.
    r.prop(ts, "NameValueSeparator", "Char", [](Self v) { return Variant(strs(v).nameValueSeparator); },
           [](Self v, const Variant& x) { strs(v).nameValueSeparator = toText(x).empty() ? "=" : toText(x); });
    r.prop(sl, "Sorted", "Boolean", [](Self v) { return Variant(strs(v).sorted); }, [](Self v, const Variant& x) {
        StringsObject& s = strs(v);
        s.sorted = toBool(x);
        // Turning the property on rebuilds the list through add(), which needs sorted to be set
        // already: {"b", "a"} puts "b" at 0 and then "a" before it. Repeated lines are treated as
        // Duplicates says. Turning it off leaves the lines in their present order.
        if (s.sorted) {
            std::vector<std::string> l = s.lines();
            std::vector<Variant> o = s.objects();
            s.lines().clear();
            s.objects().clear();
            for (std::size_t i = 0; i < l.size(); ++i) s.add(l[i], o[i]);
        }
    });
    r.prop(sl, "Duplicates", "TDuplicates", [](Self v) { return Variant(std::int64_t{strs(v).duplicates}); },
           [](Self v, const Variant& x) { strs(v).duplicates = idx(x); });
    r.prop(sl, "CaseSensitive", "Boolean", [](Self v) { return Variant(strs(v).caseSensitive); },
           [](Self v, const Variant& x) { strs(v).caseSensitive = toBool(x); });
    r.indexed(ts, "Strings", "Integer", "String", [](Self v, auto& a) { return Variant(lineAt(strs(v), toInt(a[0]))); },
              [](Self v, auto& a) {
                  StringsObject& s = strs(v);
                  lineAt(s, toInt(a[0])) = toText(a[1]);
                  s.store();
                  return Variant();
              }, true);
    r.indexed(ts, "Objects", "Integer", "TObject", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        lineAt(s, toInt(a[0]));
        return s.objects()[idx(a[0])];
    }, [](Self v, auto& a) {
        StringsObject& s = strs(v);
        lineAt(s, toInt(a[0]));
        // Needs no store(): a control's text has no room for objects, which live in this list
        // alone.
        s.objects()[idx(a[0])] = a[1];
        return Variant();
    });
    r.indexed(ts, "Names", "Integer", "String", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        return Variant(nameOf(s, lineAt(s, toInt(a[0]))));
    });
    r.indexed(ts, "ValueFromIndex", "Integer", "String", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        const std::string& line = lineAt(s, toInt(a[0]));
        auto p = line.find(s.nameValueSeparator);
        // Skips the full length of the separator, which may be longer than one character. Only the
        // first separator counts, so "a=b=c" gives "b=c".
        return Variant(p == std::string::npos ? std::string() : line.substr(p + s.nameValueSeparator.size()));
    });
    r.indexed(ts, "Values", "String", "String", [](Self v, auto& a) {
        StringsObject& s = strs(v);
        int i = indexOfName(s, toText(a[0]));
        // A name that is not there and a name with an empty value both read as an empty string;
        // IndexOfName tells them apart.
        if (i < 0) return Variant(std::string());
        const std::string& line = s.lines()[i];
        return Variant(line.substr(line.find(s.nameValueSeparator) + s.nameValueSeparator.size()));
    }, [](Self v, auto& a) {
        StringsObject& s = strs(v);
        std::string name = toText(a[0]), value = toText(a[1]);
        int i = indexOfName(s, name);
        if (value.empty()) {
            if (i >= 0) {
                s.lines().erase(s.lines().begin() + i);
                s.objects().erase(s.objects().begin() + i);
                s.store();
            }
        } else if (i >= 0) {
            // The line is written anew with the name as the script spelled it, and it keeps its
            // index and its object.
            s.lines()[i] = name + s.nameValueSeparator + value;
            s.store();
        } else {
            // A new pair goes through add(), so a sorted list puts it in its place.
            s.add(name + s.nameValueSeparator + value);
        }
        return Variant();
    });
    // The order gives the numbers 0, 1 and 2 that find() and add() test for; changing it here
    // means changing them there.
    r.u.addEnum("TDuplicates", "dupIgnore, dupAccept, dupError");
}

// TList keeps Variants, so it takes plain values as well as objects, and an object in it stays
// referenced while it is in the list.
void registerLists(Reg& r) {
    ClassInfo* l = r.cls("TList", "TObject");
    r.ctor(l, "constructor Create", [](const ClassInfo*, auto&) { return Variant::object(std::make_shared<ListObject>("TList")); });
    // Captured by value in the handlers, because they are kept by the registry and run after this
    // function has returned.
    auto at = [](ListObject& o, std::int64_t i) -> Variant& {
        if (i < 0 || i >= static_cast<std::int64_t>(o.items.size())) listIndexError(i);
        return o.items[static_cast<std::size_t>(i)];
    };
    r.method(l, "function Add(Item: Variant): Integer", [](Self v, auto& a) {
        lst(v).items.push_back(a[0]);
        return Variant(static_cast<std::int64_t>(lst(v).items.size()) - 1);
    });
    r.method(l, "procedure Clear", [](Self v, auto&) {
        lst(v).items.clear();
        return Variant();
    });
    r.method(l, "procedure Delete(Index: Integer)", [at](Self v, auto& a) {
        // Called for its range check: erasing with an iterator outside the vector is undefined, so
        // the error has to be raised first.
        at(lst(v), toInt(a[0]));
        lst(v).items.erase(lst(v).items.begin() + toInt(a[0]));
        return Variant();
    });
    r.method(l, "procedure Insert(Index: Integer; Item: Variant)", [](Self v, auto& a) {
        std::int64_t i = toInt(a[0]);
        // The index may equal the count, which appends.
        if (i < 0 || i > static_cast<std::int64_t>(lst(v).items.size())) listIndexError(i);
        lst(v).items.insert(lst(v).items.begin() + i, a[1]);
        return Variant();
    });
    r.method(l, "function IndexOf(Item: Variant): Integer", [](Self v, auto& a) {
        auto& it = lst(v).items;
        for (std::size_t i = 0; i < it.size(); ++i)
            if (valuesEqual(it[i], a[0])) return Variant(static_cast<std::int64_t>(i));
        return Variant(std::int64_t{-1});
    });
    // Takes out the first equal item only and returns the index it had, or -1 when there is none.
    r.method(l, "function Remove(Item: Variant): Integer", [](Self v, auto& a) {
        auto& it = lst(v).items;
        for (std::size_t i = 0; i < it.size(); ++i)
            if (valuesEqual(it[i], a[0])) {
                it.erase(it.begin() + static_cast<std::ptrdiff_t>(i));
                return Variant(static_cast<std::int64_t>(i));
            }
        return Variant(std::int64_t{-1});
    });
    r.method(l, "procedure Exchange(Index1, Index2: Integer)", [at](Self v, auto& a) {
        // Both indexes are checked before the swap starts, so a bad one leaves the list unchanged.
        std::swap(at(lst(v), toInt(a[0])), at(lst(v), toInt(a[1])));
        return Variant();
    });
    r.prop(l, "Count", "Integer", [](Self v) { return Variant(static_cast<std::int64_t>(lst(v).items.size())); });
    r.indexed(l, "Items", "Integer", "Variant", [at](Self v, auto& a) { return at(lst(v), toInt(a[0])); },
              [at](Self v, auto& a) {
                  at(lst(v), toInt(a[0])) = a[1];
                  return Variant();
              }, true);
    // Neither class has members of its own here; they are the parents named by TParams, TParam,
    // TFieldDefs and TFieldDef in registerData().
    ClassInfo* c = r.cls("TCollection", "TPersistent");
    r.cls("TCollectionItem", "TPersistent");
    (void)c;
}

// All stream classes share one C++ type, StreamObject; they differ in how they are created and in
// the members registered for them. Members on TStream work on any of them.
void registerStreams(Reg& r) {
    ClassInfo* s = r.cls("TStream", "TObject");
    ClassInfo* ms = r.cls("TMemoryStream", "TStream");
    ClassInfo* fs = r.cls("TFileStream", "TStream");
    ClassInfo* ss = r.cls("TStringStream", "TStream");
    r.u.addConst("fmCreate", "Integer", Variant(std::int64_t{0xFFFF}));
    r.u.addConst("fmOpenRead", "Integer", Variant(std::int64_t{0}));
    r.u.addConst("fmOpenWrite", "Integer", Variant(std::int64_t{1}));
    r.u.addConst("fmOpenReadWrite", "Integer", Variant(std::int64_t{2}));
    r.u.addConst("fmShareDenyWrite", "Integer", Variant(std::int64_t{0x20}));
    r.u.addConst("fmShareDenyNone", "Integer", Variant(std::int64_t{0x40}));
    r.u.addConst("soFromBeginning", "Integer", Variant(std::int64_t{0}));
    r.u.addConst("soFromCurrent", "Integer", Variant(std::int64_t{1}));
    r.u.addConst("soFromEnd", "Integer", Variant(std::int64_t{2}));
    r.ctor(ms, "constructor Create", [](const ClassInfo*, auto&) { return newMemoryStream(); });
    r.ctor(ss, "constructor Create(const AString: string = '')", [](const ClassInfo*, auto& a) {
        auto o = std::make_shared<StreamObject>("TStringStream");
        o->bytes = toText(a[0]);
        return Variant::object(o);
    });
    r.ctor(fs, "constructor Create(const FileName: string; Mode: Integer)", [](const ClassInfo*, auto& a) {
        auto o = std::make_shared<StreamObject>("TFileStream");
        o->fileName = toText(a[0]);
        std::int64_t mode = toInt(a[1]);
        // Tests whether all the low 16 bits are set, so share flags combined with fmCreate by "or"
        // do not hide it. The new file is created empty at once, and a bad path therefore raises
        // here and not at the first flush. Any other mode loads the existing file into memory.
        if ((mode & 0xFFFF) == 0xFFFF) {
            writeFile(o->fileName, {});
        } else {
            o->bytes = readFile(o->fileName);
        }
        return Variant::object(o);
    });
    r.prop(s, "Size", "Int64", [](Self v) { return Variant(static_cast<std::int64_t>(strm(v).bytes.size())); },
           [](Self v, const Variant& x) {
               StreamObject& o = strm(v);
               std::int64_t n = toInt(x);
               // The limit is checked before the cast to an unsigned size, where a negative number
               // would turn into an enormous one. The largest size accepted is 2147483648 bytes.
               if (n < 0 || n > (1LL << 31)) raiseError("Неверный размер потока", "EStreamError");
               o.bytes.resize(static_cast<std::size_t>(n));
               // Shrinking pulls the position back to the new end, so that the next write does not
               // fill the stream out to its old length with zeros.
               if (o.position > o.bytes.size()) o.position = o.bytes.size();
               if (!o.fileName.empty()) o.writeBack = true;
           });
    r.prop(s, "Position", "Int64", [](Self v) { return Variant(static_cast<std::int64_t>(strm(v).position)); },
           [](Self v, const Variant& x) { strm(v).position = static_cast<std::size_t>(std::max<std::int64_t>(0, toInt(x))); });
    r.method(s, "function Seek(Offset: Int64; Origin: Word): Int64", [](Self v, auto& a) {
        StreamObject& o = strm(v);
        // Origin 1 counts from the position, 2 from the end and any other value from the start. In
        // a stream of 10 bytes Seek(-3, 2) gives 7; a result below zero is raised to 0.
        std::int64_t base = toInt(a[1]) == 1 ? static_cast<std::int64_t>(o.position)
                            : toInt(a[1]) == 2 ? static_cast<std::int64_t>(o.bytes.size())
                                               : 0;
        o.position = static_cast<std::size_t>(std::max<std::int64_t>(0, base + toInt(a[0])));
        return Variant(static_cast<std::int64_t>(o.position));
    });
    r.method(s, "function CopyFrom(Source: TStream; Count: Int64): Int64", [](Self v, auto& a) {
        StreamObject& src = strm(a[0]);
        std::int64_t n = toInt(a[1]);
        // A count of 0 means the whole source from its start, whatever its position. A positive
        // count is taken from the source's current position.
        if (n == 0) {
            src.position = 0;
            n = static_cast<std::int64_t>(src.bytes.size());
        }
        // The data is read into a string of its own before writing, so a stream can be copied into
        // itself. The result is the number of bytes really copied: with 4 bytes left, a Count of
        // 10 returns 4.
        std::string data = src.read(static_cast<std::size_t>(n));
        strm(v).write(data);
        return Variant(static_cast<std::int64_t>(data.size()));
    });
    r.method(ms, "procedure Clear", [](Self v, auto&) {
        strm(v).bytes.clear();
        // Without this the next write would begin at the old position and pad the empty stream
        // with zeros up to it.
        strm(v).position = 0;
        return Variant();
    });
    r.method(ms, "procedure LoadFromFile(const FileName: string)", [](Self v, auto& a) {
        strm(v).bytes = readFile(toText(a[0]));
        strm(v).position = 0;
        return Variant();
    });
    r.method(ms, "procedure SaveToFile(const FileName: string)", [](Self v, auto& a) {
        writeFile(toText(a[0]), strm(v).bytes);
        return Variant();
    });
    r.method(ms, "procedure LoadFromStream(Stream: TStream)", [](Self v, auto& a) {
        StreamObject& src = strm(a[0]);
        // Takes all of the source's bytes whatever its position and leaves that position alone,
        // unlike TStrings.LoadFromStream, which reads on from it.
        strm(v).bytes = src.bytes;
        strm(v).position = 0;
        return Variant();
    });
    r.method(ms, "procedure SaveToStream(Stream: TStream)", [](Self v, auto& a) {
        strm(a[0]).write(strm(v).bytes);
        return Variant();
    });
    r.prop(ss, "DataString", "String", [](Self v) { return Variant(strm(v).bytes); });
}

// Scripts reach the document through Root and walk from item to item. Each item passes its root
// handle on to the items it returns, so the tree stays alive while any of them is held.
void registerXml(Reg& r) {
    ClassInfo* d = r.cls("TfsXMLDocument", "TPersistent");
    ClassInfo* i = r.cls("TfsXMLItem", "TPersistent");
    auto doc = [](Self v) -> XmlDocumentObject& { return self<XmlDocumentObject>(v, "TfsXMLDocument"); };
    auto item = [](Self v) -> XmlItemObject& { return self<XmlItemObject>(v, "TfsXMLItem"); };
    r.ctor(d, "constructor Create", [](const ClassInfo*, auto&) { return Variant::object(std::make_shared<XmlDocumentObject>()); });
    r.prop(d, "Root", "TfsXMLItem", [doc](Self v) {
        auto* o = dynamic_cast<XmlDocumentObject*>(v.liveObject());
        if (!o) raiseError("Объект TfsXMLDocument не существует", "EAccessViolation");
        (void)doc;
        // The root is passed twice: as the node itself and as the handle that keeps the tree
        // alive. Parent counts on that handle being the root node.
        return itemRef(o->root, o->root);
    });
    r.prop(d, "AutoIndent", "Boolean", [doc](Self v) { return Variant(doc(v).autoIndent); },
           [doc](Self v, const Variant& x) { doc(v).autoIndent = toBool(x); });
    r.prop(d, "StandAlone", "Boolean", [doc](Self v) { return Variant(doc(v).standAlone); },
           [doc](Self v, const Variant& x) { doc(v).standAlone = toBool(x); });
    r.prop(d, "Encoding", "String", [doc](Self v) { return Variant(doc(v).encoding); },
           [doc](Self v, const Variant& x) { doc(v).encoding = toText(x); });
    r.method(d, "procedure SaveToFile(const FileName: String)", [doc](Self v, auto& a) {
        writeFile(toText(a[0]), xmlText(doc(v)));
        return Variant();
    });
    r.method(d, "procedure LoadFromFile(const FileName: String)", [doc](Self v, auto& a) {
        loadXml(doc(v), readFile(toText(a[0])));
        return Variant();
    });
    r.method(d, "procedure SaveToStream(Stream: TStream)", [doc](Self v, auto& a) {
        strm(a[0]).write(xmlText(doc(v)));
        return Variant();
    });
    r.method(d, "procedure LoadFromStream(Stream: TStream)", [doc](Self v, auto& a) {
        StreamObject& s = strm(a[0]);
        loadXml(doc(v), s.read(s.bytes.size()));
        return Variant();
    });
    r.prop(d, "Text", "String", [doc](Self v) { return Variant(xmlText(doc(v))); },
           [doc](Self v, const Variant& x) { loadXml(doc(v), toText(x)); });
    auto child = [](XmlItemObject& o, std::int64_t k) -> std::shared_ptr<XmlNode>& {
        if (k < 0 || k >= static_cast<std::int64_t>(o.node->children.size())) listIndexError(k);
        return o.node->children[static_cast<std::size_t>(k)];
    };
    r.prop(i, "Name", "String", [item](Self v) { return Variant(item(v).node->name); },
           [item](Self v, const Variant& x) { item(v).node->name = toText(x); });
    r.prop(i, "Text", "String", [item](Self v) { return Variant(item(v).node->text); },
           [item](Self v, const Variant& x) { item(v).node->text = toText(x); });
    r.prop(i, "Count", "Integer", [item](Self v) { return Variant(static_cast<std::int64_t>(item(v).node->children.size())); });
    // A node knows its parent only as a raw pointer, but an item needs the shared one, so it is
    // looked up where it is owned. In root > a > b, the parent of b is found among root's
    // children; the parent of a has no parent itself and is matched with the root handle.
    r.prop(i, "Parent", "TfsXMLItem", [item](Self v) {
        XmlItemObject& o = item(v);
        XmlNode* p = o.node->parent;
        if (!p || !p->parent) {
            // The root's parent is none; other nodes are found among their parent's children.
        }
        if (!p) return Variant::nil();
        XmlNode* gp = p->parent;
        if (!gp) {
            // The cast back from void is valid because the handle was made from the root's
            // shared_ptr<XmlNode> in the Root property and only handed on since.
            auto root = std::static_pointer_cast<XmlNode>(o.doc);
            return root.get() == p ? itemRef(root, o.doc) : Variant::nil();
        }
        for (auto& c : gp->children)
            if (c.get() == p) return itemRef(c, o.doc);
        return Variant::nil();
    });
    r.indexed(i, "Items", "Integer", "TfsXMLItem", [item, child](Self v, auto& a) {
        XmlItemObject& o = item(v);
        return itemRef(child(o, toInt(a[0])), o.doc);
    }, {}, true);
    r.indexed(i, "Prop", "String", "String", [item](Self v, auto& a) {
        std::string k = toText(a[0]);
        // Attribute names are compared exactly, while Find and FindItem compare element names with
        // CompareTextAnsi. A missing attribute reads as an empty string; PropExists tells it from
        // an empty one.
        for (auto& [n, val] : item(v).node->props)
            if (n == k) return Variant(val);
        return Variant(std::string());
    }, [item](Self v, auto& a) {
        std::string k = toText(a[0]);
        auto& props = item(v).node->props;
        for (auto& [n, val] : props)
            if (n == k) {
                val = toText(a[1]);
                return Variant();
            }
        // A new attribute goes to the end, so attributes are written out in the order they were
        // first set.
        props.emplace_back(k, toText(a[1]));
        return Variant();
    });
    // The new element has no name yet; xmlText() writes it as "item" if the script never sets one.
    r.method(i, "function Add: TfsXMLItem", [item](Self v, auto&) {
        XmlItemObject& o = item(v);
        auto n = std::make_shared<XmlNode>();
        n->parent = o.node.get();
        o.node->children.push_back(n);
        return itemRef(n, o.doc);
    });
    r.method(i, "procedure Clear", [item](Self v, auto&) {
        // Only the child elements go; the node's own name, text and attributes stay.
        item(v).node->children.clear();
        return Variant();
    });
    r.method(i, "procedure Delete(Index: Integer)", [item, child](Self v, auto& a) {
        XmlItemObject& o = item(v);
        // The call is there for its range check, which must raise before erase() gets an iterator
        // outside the vector.
        child(o, toInt(a[0]));
        o.node->children.erase(o.node->children.begin() + toInt(a[0]));
        return Variant();
    });
    r.method(i, "function Find(const Name: String): Integer", [item](Self v, auto& a) {
        auto& c = item(v).node->children;
        std::string n = toText(a[0]);
        for (std::size_t k = 0; k < c.size(); ++k)
            if (CompareTextAnsi(c[k]->name, n) == 0) return Variant(static_cast<std::int64_t>(k));
        return Variant(std::int64_t{-1});
    });
    // Never returns nil: when no child has the name, one is added. Looking something up with it
    // can therefore change the document; use Find, which returns -1, to test only.
    r.method(i, "function FindItem(const Name: String): TfsXMLItem", [item](Self v, auto& a) {
        XmlItemObject& o = item(v);
        std::string n = toText(a[0]);
        for (auto& c : o.node->children)
            if (CompareTextAnsi(c->name, n) == 0) return itemRef(c, o.doc);
        auto c = std::make_shared<XmlNode>();
        c->name = n;
        c->parent = o.node.get();
        o.node->children.push_back(c);
        return itemRef(c, o.doc);
    });
    r.method(i, "function PropExists(const Name: String): Boolean", [item](Self v, auto& a) {
        std::string k = toText(a[0]);
        for (auto& [n, val] : item(v).node->props)
            if (n == k) return Variant(true);
        return Variant(false);
    });
}


// ---------------------------------------------------------------- data

qx::db::DataSet& ds(Self v) {
    // Only a reference made as a dataset is one: a statement query or a
    // component of the same script class is not.
    auto* p = dataSetOf(v);
    if (!p) raiseError("Набор данных не существует", "EAccessViolation");
    return *p;
}

// For scripts, a nil reference and a field whose reference has expired look alike: both raise here
// instead of giving handlers a null pointer.
qx::db::Field& fld(Self v) {
    auto* p = objectAs<qx::db::Field>(v);
    if (!p) raiseError("Поле не существует", "EAccessViolation");
    return *p;
}

qx::db::Params& prms(Self v) {
    auto* p = objectAs<qx::db::Params>(v);
    if (!p) raiseError("Параметры не существуют", "EAccessViolation");
    return *p;
}

Variant fieldValue(const qx::db::Field& f) {
    Variant v;
    FieldToVariant(f, v);
    return v;
}

// A parameter is reached by its list and name: lists move their items.
class ParamObject : public ScriptObject {
public:
    // The list is not owned, so it has to outlive the reference; only the name is copied.
    ParamObject(qx::db::Params* list, std::string name) : list_(list), name_(std::move(name)) {}
    // Looks the name up each time, so a parameter removed from the list makes the reference read
    // as nil, and one added again under the same name revives it.
    void* address() const noexcept override { return list_->find(name_); }
    std::string className() const override { return "TParam"; }
    qx::db::Param& param() const {
        qx::db::Param* p = list_->find(name_);
        if (!p) raiseError("Параметр " + name_ + " не найден", "EDatabaseError");
        return *p;
    }

private:
    qx::db::Params* list_;
    std::string name_;
};

// Finds the parameter afresh for each access; use the result at once and do not keep it, since the
// list may move its items.
qx::db::Param& prm(Self v) { return self<ParamObject>(v, "TParam").param(); }


// Many classes here get a name and a parent but no members, so that scripts can declare variables
// of those types. The working members sit on TDataSet, TField, TParams, TParam and TDataSource.
void registerData(Reg& r) {
    ClassInfo* dataset = r.cls("TDataSet", "TComponent");
    r.cls("TBDEDataSet", "TDataSet");
    r.cls("TDBDataSet", "TBDEDataSet");
    r.cls("TQuery", "TDBDataSet");
    r.cls("TTable", "TDBDataSet");
    r.cls("TDatabase", "TComponent");
    r.cls("TFieldDef", "TCollectionItem");
    r.cls("TFieldDefs", "TCollection");
    r.cls("TFields", "TObject");
    ClassInfo* field = r.cls("TField", "TComponent");
    for (const char* c : {"TStringField", "TIntegerField", "TFloatField", "TCurrencyField", "TDateTimeField", "TDateField",
                          "TBlobField", "TMemoField", "TBooleanField", "TLargeintField", "TSmallintField", "TBCDField"})
        r.cls(c, "TField");
    ClassInfo* param = r.cls("TParam", "TCollectionItem");
    ClassInfo* params = r.cls("TParams", "TCollection");
    ClassInfo* source = r.cls("TDataSource", "TComponent");
    r.u.addEnum("TDataSetState", "dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening");
    r.u.addSet("TLocateOptions", "loCaseInsensitive, loPartialKey");

    // For procedures without arguments or result. The lambdas passed in capture nothing and so
    // convert to plain function pointers, which the handler can copy and keep.
    auto act = [&](const char* decl, void (*f)(qx::db::DataSet&)) {
        r.method(dataset, decl, [f](Self v, auto&) {
            f(ds(v));
            return Variant();
        });
    };
    act("procedure Open", [](qx::db::DataSet& d) { d.open(); });
    act("procedure Close", [](qx::db::DataSet& d) { d.close(); });
    act("procedure First", [](qx::db::DataSet& d) { d.first(); });
    act("procedure Last", [](qx::db::DataSet& d) { d.last(); });
    act("procedure Next", [](qx::db::DataSet& d) { d.next(); });
    act("procedure Prior", [](qx::db::DataSet& d) { d.prior(); });
    act("procedure Edit", [](qx::db::DataSet& d) { d.edit(); });
    act("procedure Insert", [](qx::db::DataSet& d) { d.insert(); });
    act("procedure Append", [](qx::db::DataSet& d) { d.append(); });
    act("procedure Post", [](qx::db::DataSet& d) { d.post(); });
    act("procedure Cancel", [](qx::db::DataSet& d) { d.cancel(); });
    act("procedure Delete", [](qx::db::DataSet& d) { d.deleteRecord(); });
    act("procedure Refresh", [](qx::db::DataSet& d) { d.refresh(); });
    act("procedure DisableControls", [](qx::db::DataSet& d) { d.disableControls(); });
    act("procedure EnableControls", [](qx::db::DataSet& d) { d.enableControls(); });
    r.prop(dataset, "Active", "Boolean", [](Self v) { return Variant(ds(v).active()); },
           [](Self v, const Variant& x) { ds(v).setActive(toBool(x)); });
    r.prop(dataset, "Eof", "Boolean", [](Self v) { return Variant(ds(v).eof()); });
    r.prop(dataset, "Bof", "Boolean", [](Self v) { return Variant(ds(v).bof()); });
    r.prop(dataset, "RecordCount", "Integer", [](Self v) { return Variant(std::int64_t{ds(v).recordCount()}); });
    r.prop(dataset, "RecNo", "Integer", [](Self v) { return Variant(std::int64_t{ds(v).recNo()}); },
           [](Self v, const Variant& x) { ds(v).setRecNo(idx(x)); });
    r.prop(dataset, "FieldCount", "Integer", [](Self v) { return Variant(std::int64_t{ds(v).fieldCount()}); });
    r.prop(dataset, "Modified", "Boolean", [](Self v) { return Variant(ds(v).modified()); });
    r.prop(dataset, "Filter", "String", [](Self v) { return Variant(ds(v).filter()); },
           [](Self v, const Variant& x) { ds(v).setFilter(toText(x)); });
    r.prop(dataset, "Filtered", "Boolean", [](Self v) { return Variant(ds(v).filtered()); },
           [](Self v, const Variant& x) { ds(v).setFiltered(toBool(x)); });
    r.method(dataset, "function IsEmpty: Boolean", [](Self v, auto&) { return Variant(ds(v).isEmpty()); });
    r.method(dataset, "function FieldByName(const FieldName: string): TField", [](Self v, auto& a) {
        return fieldRef(&ds(v).fieldByName(toText(a[0])));
    });
    r.method(dataset, "function FindField(const FieldName: string): TField", [](Self v, auto& a) {
        return fieldRef(ds(v).findField(toText(a[0])));
    });
    r.method(dataset, "function Locate(const KeyFields: String; const KeyValues: Variant; Options: TLocateOptions): Boolean",
             [](Self v, auto& a) {
                 qx::db::LocateOptions o;
                 std::int64_t bits = toInt(a[2]);
                 // A set arrives as an integer with one bit per element in the order of
                 // TLocateOptions: loCaseInsensitive is 1, loPartialKey is 2 and both together are
                 // 3. The order of the addSet() call above must match.
                 o.caseInsensitive = bits & 1;
                 o.partialKey = bits & 2;
                 return Variant(ds(v).locate(toText(a[0]), qx::db::storedValue(a[1]), o));
             });
    r.indexed(dataset, "Fields", "Integer", "TField", [](Self v, auto& a) {
        qx::db::DataSet& d = ds(v);
        std::int64_t i = toInt(a[0]);
        // The check is made on the 64-bit index before it is cast to int; 4294967296 would
        // otherwise become 0 and return the first field.
        if (i < 0 || i >= d.fieldCount()) listIndexError(i);
        return fieldRef(&d.field(static_cast<int>(i)));
    });
    r.indexed(dataset, "FieldValues", "String", "Variant", [](Self v, auto& a) { return fieldValue(ds(v).fieldByName(toText(a[0]))); },
              [](Self v, auto& a) {
                  SetFieldFromVariant(ds(v).fieldByName(toText(a[0])), a[1]);
                  return Variant();
              }, true);

    r.prop(field, "FieldName", "String", [](Self v) { return Variant(fld(v).name()); });
    r.prop(field, "Value", "Variant", [](Self v) { return fieldValue(fld(v)); },
           [](Self v, const Variant& x) { SetFieldFromVariant(fld(v), x); });
    r.prop(field, "AsVariant", "Variant", [](Self v) { return fieldValue(fld(v)); },
           [](Self v, const Variant& x) { SetFieldFromVariant(fld(v), x); });
    r.prop(field, "AsString", "String", [](Self v) { return Variant(fld(v).asString()); },
           [](Self v, const Variant& x) { fld(v).setAsString(toText(x)); });
    // Reads through asLargeInt(), so a large value reaches the script at its full 64-bit width
    // although the property is declared Integer.
    r.prop(field, "AsInteger", "Integer", [](Self v) { return Variant(fld(v).asLargeInt()); },
           [](Self v, const Variant& x) { fld(v).setAsInteger(toInt(x)); });
    r.prop(field, "AsFloat", "Double", [](Self v) { return Variant(fld(v).asFloat()); },
           [](Self v, const Variant& x) { fld(v).setAsFloat(toFloat(x)); });
    // The amount passes as Currency's raw integer in both directions and never as a double, so no
    // fraction is lost to binary rounding.
    r.prop(field, "AsCurrency", "Currency", [](Self v) { return Variant(Currency::fromRaw(fld(v).asCurrency())); },
           [](Self v, const Variant& x) { fld(v).setAsCurrency(toMoney(x).raw()); });
    r.prop(field, "AsDateTime", "TDateTime", [](Self v) { return Variant(fld(v).asDateTime()); },
           [](Self v, const Variant& x) { fld(v).setAsDateTime(toDate(x)); });
    r.prop(field, "AsBoolean", "Boolean", [](Self v) { return Variant(fld(v).asBoolean()); },
           [](Self v, const Variant& x) { fld(v).setAsBoolean(toBool(x)); });
    r.prop(field, "IsNull", "Boolean", [](Self v) { return Variant(fld(v).isNull()); });
    // Reading uses the field's text(), but assigning goes the same way as AsString.
    r.prop(field, "Text", "String", [](Self v) { return Variant(fld(v).text()); },
           [](Self v, const Variant& x) { fld(v).setAsString(toText(x)); });
    r.prop(field, "DisplayText", "String", [](Self v) { return Variant(fld(v).displayText()); });
    r.prop(field, "DisplayLabel", "String", [](Self v) { return Variant(fld(v).displayLabel()); },
           [](Self v, const Variant& x) { fld(v).setDisplayLabel(toText(x)); });
    r.prop(field, "Visible", "Boolean", [](Self v) { return Variant(fld(v).visible()); },
           [](Self v, const Variant& x) { fld(v).setVisible(toBool(x)); });
    r.prop(field, "ReadOnly", "Boolean", [](Self v) { return Variant(fld(v).readOnly()); },
           [](Self v, const Variant& x) { fld(v).setReadOnly(toBool(x)); });
    r.prop(field, "Size", "Integer", [](Self v) { return Variant(std::int64_t{fld(v).size()}); });
    r.prop(field, "Index", "Integer", [](Self v) { return Variant(std::int64_t{fld(v).index()}); });
    r.prop(field, "DataSet", "TDataSet", [](Self v) { return dataSetRef(&fld(v).dataSet()); });
    r.method(field, "procedure Clear", [](Self v, auto&) {
        fld(v).clear();
        return Variant();
    });

    // Raises when the name is unknown, while FindParam returns nil. Either way the reference is
    // made only for a parameter that exists at that moment.
    r.method(params, "function ParamByName(const Value: string): TParam", [](Self v, auto& a) {
        qx::db::Params& p = prms(v);
        std::string n = toText(a[0]);
        if (!p.find(n)) raiseError("Параметр " + n + " не найден", "EDatabaseError");
        return Variant::object(std::make_shared<ParamObject>(&p, n));
    });
    r.method(params, "function FindParam(const Value: string): TParam", [](Self v, auto& a) {
        qx::db::Params& p = prms(v);
        std::string n = toText(a[0]);
        if (!p.find(n)) return Variant::nil();
        return Variant::object(std::make_shared<ParamObject>(&p, n));
    });
    r.prop(params, "Count", "Integer", [](Self v) { return Variant(std::int64_t{prms(v).count()}); });
    r.indexed(params, "Items", "Integer", "TParam", [](Self v, auto& a) {
        qx::db::Params& p = prms(v);
        std::int64_t i = toInt(a[0]);
        if (i < 0 || i >= p.count()) listIndexError(i);
        // The index is turned into a name at once, so the reference follows that parameter even if
        // its place in the list changes later.
        return Variant::object(std::make_shared<ParamObject>(&p, p.items()[static_cast<std::size_t>(i)].name));
    }, {}, true);
    r.prop(param, "Name", "String", [](Self v) { return Variant(prm(v).name); });
    r.prop(param, "Value", "Variant", [](Self v) { return prm(v).value; },
           [](Self v, const Variant& x) { prm(v).set(x); });
    r.prop(param, "IsNull", "Boolean", [](Self v) { return Variant(prm(v).value.isNull()); });
    r.method(param, "procedure Clear", [](Self v, auto&) {
        prm(v).clear();
        return Variant();
    });
    // Defines a typed view of one stored value: get converts it for the script, set converts the
    // script's value back. Both functions are copied into the handlers, because the parameters
    // here end with the call.
    auto asProp = [&](const char* name, const char* type, std::function<Variant(const qx::db::Value&)> get,
                      std::function<qx::db::Value(const Variant&)> set) {
        r.prop(param, name, type, [get](Self v) { return get(prm(v).value); }, [set](Self v, const Variant& x) { prm(v).set(set(x)); });
    };
    asProp("AsString", "String", [](const qx::db::Value& x) { return Variant(x.asString()); },
           [](const Variant& x) { return qx::db::Value(toText(x)); });
    asProp("AsInteger", "Integer", [](const qx::db::Value& x) { return Variant(x.asInt64()); },
           [](const Variant& x) { return qx::db::Value(static_cast<long long>(toInt(x))); });
    asProp("AsFloat", "Double", [](const qx::db::Value& x) { return Variant(x.asNumber()); },
           [](const Variant& x) { return qx::db::Value(toFloat(x)); });
    asProp("AsCurrency", "Currency", [](const qx::db::Value& x) { return Variant(Currency::fromRaw(x.asScaled4())); },
           [](const Variant& x) { return qx::db::Value(Currency::fromRaw(toMoney(x).raw())); });
    asProp("AsDateTime", "TDateTime", [](const qx::db::Value& x) { return Variant(x.asDateTime()); },
           [](const Variant& x) { return qx::db::Value(toDate(x)); });
    // The time of day is dropped both on reading and on writing, and the stored value is marked as
    // a date only. AsDateTime keeps the time.
    asProp("AsDate", "TDateTime", [](const qx::db::Value& x) { return Variant(x.asDateTime().datePart()); },
           [](const Variant& x) { return qx::db::Value::date(toDate(x).datePart(), DatePart::Date); });
    asProp("AsBoolean", "Boolean", [](const qx::db::Value& x) { return Variant(x.asFlag()); },
           [](const Variant& x) { return qx::db::Value(toBool(x)); });

    auto src = [](Self v) -> qx::db::DataSource& {
        auto* s = dataSourceOf(v);
        if (!s) raiseError("Источник данных не существует", "EAccessViolation");
        return *s;
    };
    r.prop(source, "DataSet", "TDataSet", [src](Self v) { return dataSetRef(src(v).dataSet()); },
           [src](Self v, const Variant& x) {
               qx::db::DataSet* d = dataSetOf(x);
               // dataSetOf() gives nullptr both for nil and for a value of another kind. Nil is
               // allowed and detaches the source; the second case raises.
               if (!d && !x.isNil()) raiseError("Значение не является набором данных", "EConvertError");
               src(v).setDataSet(d);
           });
}

// ---------------------------------------------------------------- messages and dialogs

int dialogResult(std::int64_t buttons, std::vector<DialogButton>& out) {
    // TMsgDlgBtn order: mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
    const std::pair<const char*, int> kinds[] = {{"Да", 6},  {"Нет", 7},         {"Ok", 1},          {"Отмена", 2},
                                                 {"Прервать", 3}, {"Повторить", 4}, {"Пропустить", 5}, {"Все", 8},
                                                 {"Нет для всех", 9}, {"Да для всех", 10}, {"Справка", 0}};
    // Bit i of the set stands for entry i of the table, so the table, the bound 11 and the
    // TMsgDlgButtons list in registerMessages() must stay in step. mbYesNo is 3, bits 0 and 1, and
    // gives "Да" with result 6 and "Нет" with 7. Buttons appear in table order.
    for (int i = 0; i < 11; ++i)
        if (buttons & (std::int64_t{1} << i)) out.push_back({kinds[i].first, {}, {}, kinds[i].second});
    // An empty set still needs a button to close the dialog with.
    if (out.empty()) out.push_back({"Ok", {}, {}, 1});
    return 0;
}

void registerMessages(Reg& r) {
    r.u.addEnum("TMsgDlgType", "mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");
    r.u.addSet("TMsgDlgButtons", "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");
    // These are the numbers held in the dialogResult() table, so a script can compare what
    // MessageDlg returns with mrYes and the others.
    const std::pair<const char*, int> results[] = {{"mrNone", 0}, {"mrOk", 1},  {"mrCancel", 2}, {"mrAbort", 3},
                                                   {"mrRetry", 4}, {"mrIgnore", 5}, {"mrYes", 6},  {"mrNo", 7},
                                                   {"mrAll", 8},  {"mrNoToAll", 9}, {"mrYesToAll", 10}};
    for (auto [n, v] : results) r.u.addConst(n, "Integer", Variant(std::int64_t{v}));
    // Built from the bit values of the set's elements: mbYes is 1, mbNo is 2, mbOK is 4 and
    // mbCancel is 8.
    r.u.addConst("mbYesNoCancel", "Integer", Variant(std::int64_t{1 | 2 | 8}));
    r.u.addConst("mbYesNo", "Integer", Variant(std::int64_t{1 | 2}));
    r.u.addConst("mbOKCancel", "Integer", Variant(std::int64_t{4 | 8}));
    const char* c = "ctOther";
    r.fn("procedure ShowMessage(Msg: Variant)", c, [](auto& a) {
        ShowInfo(toText(a[0]));
        return Variant();
    });
    r.fn("function MessageDlg(Msg: String; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer", c, [](auto& a) {
        std::int64_t type = toInt(a[1]);
        // The numbers follow the TMsgDlgType order; mtInformation (2) and mtCustom (4) share the
        // last caption.
        const char* caption = type == 0 ? "Предупреждение" : type == 1 ? "Ошибка" : type == 3 ? "Подтверждение" : "Информация";
        std::vector<DialogButton> buttons;
        dialogResult(toInt(a[2]), buttons);
        std::string text;
        // Puts the captions into one comma-separated string, with "!" before the first button and
        // "?" before the one whose result is 2. Yes, No and Cancel give "!Да,Нет,?Отмена"; a lone
        // Cancel gets both marks.
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (i) text += ",";
            if (i == 0) text += "!";
            if (buttons[i].result == 2) text += "?";
            text += buttons[i].caption;
        }
        int n = AnyDialog(caption, toText(a[0]), text);
        // AnyDialog's answer is used as a button number from 1. With Yes and No, 2 picks
        // buttons[1] and returns 7. A number that fits no button is reported as 2, the same as
        // mrCancel.
        if (n < 1 || n > static_cast<int>(buttons.size())) return Variant(std::int64_t{2});
        return Variant(std::int64_t{buttons[static_cast<std::size_t>(n - 1)].result});
    });
}

// A static inside the function is created on first use, so the hook can be set during the start-up
// of another source file without depending on initialization order. It is empty until then.
FormClasses& formClassesHook() {
    static FormClasses hook;
    return hook;
}

} // namespace

// Fills one unit with all the groups. The form registrar, when there is one, runs before them and
// again after them and learns from the step argument which call it is. TPersistent and TComponent
// are registered ahead of the groups that name them as parents.
void registerStdClasses(Unit& unit) {
    Reg r{unit};
    const FormClasses& forms = formClassesHook();
    if (forms) forms(unit, FormClassesStep::First);
    // The roots of the data classes, also without the form model.
    r.cls("TPersistent", "TObject");
    r.cls("TComponent", "TPersistent");
    registerStrings(r);
    registerLists(r);
    registerStreams(r);
    registerXml(r);
    registerData(r);
    registerMessages(r);
    if (forms) forms(unit, FormClassesStep::Last);
}

// Installs the registrar and returns the one that was there, so a caller can put it back later. It
// affects only units registered afterwards; an empty function turns the form classes off.
FormClasses setFormClasses(FormClasses registrar) {
    std::swap(formClassesHook(), registrar);
    return registrar;
}

} // namespace qx::script
