/*
 * Holds the lines of two report objects in a string list of the script engine and gives that list
 * to report scripts, the template and the designer. A name from a script is put in upper case and
 * offered to the ReportLines member first; what that does not know goes on to the base class. The
 * second object switches on the list's settings with a flag and handles its file and sorting calls
 * itself. Lines, with an entry for each in a parallel objects vector, pass through setLines on
 * loading and after editing, so a sorted list takes them in its own order. Copying an object
 * copies the lines into a separate list.
 */
#include "reports/objects/csfrStringList.h"

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportRender.h"
#include "core/script/StdClasses.h"
#include "platform/os/TextCase.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "reports/objects/ReportFiles.h"
#include "ui/base/InfoMemo.h"

using namespace qx::report;

namespace qx::reports {

namespace {

// The list stays the object's: a script's Free on it does nothing.
class KeptStrings : public qx::script::StringsObject {
public:
    KeptStrings() : StringsObject("TStringList") {}
    bool free() override { return false; }
};

std::string upperName(std::string_view s) { return qx::os::upperLatin(s); }

// A missing argument reads as an empty Variant, so the calls below take their arguments without
// checking how many the script passed.
Variant argAt(const std::vector<Variant>& args, size_t i) { return i < args.size() ? args[i] : Variant(); }

// The first character of a written Delimiter or QuoteChar; an empty text
// keeps the character the list has.
void takeFirstChar(std::string& target, const Variant& value) {
    const std::string s = value.toString();
    if (s.empty()) return;
    // The text is UTF-8, so the lead byte tells how many bytes the first character takes. For 'Ж'
    // (D0 96) the lead byte is at least 0xC0 but below 0xE0, which gives 2; for ';' it stays 1.
    size_t len = 1;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    // The smaller of the two lengths keeps a sequence cut off at the end of the text within the
    // string.
    target = s.substr(0, std::min(len, s.size()));
}

char delimiterOf(const std::string& s, char fallback) { return s.empty() ? fallback : s[0]; }

// CommaText always quotes with '"', whatever QuoteChar the list has.
struct CommaQuotes {
    qx::script::StringsObject& list;
    std::string kept;
    // The list's own quote is copied before it is overwritten: members are initialized ahead of
    // the constructor body.
    explicit CommaQuotes(qx::script::StringsObject& l) : list(l), kept(l.quoteChar) { list.quoteChar = "\""; }
    // Restoring in the destructor covers an exception from reading or parsing the text as well.
    ~CommaQuotes() { list.quoteChar = kept; }
};

// Puts a sorted list back in order by adding its lines again one by one, so add decides the place
// and applies the duplicates rule. The list may come out shorter, and an index taken before the
// call may point to another line afterwards. The attached objects are dropped. An unsorted list is
// left as it is.
void resort(qx::script::StringsObject& l) {
    if (!l.sorted) return;
    // A copy is needed: lines() is the very vector that is cleared next and filled again by add.
    std::vector<std::string> all = l.lines();
    l.lines().clear();
    l.objects().clear();
    for (const std::string& s : all) l.add(s);
}

// Finds the first line whose part before the first '=' equals the name by the list's own compare;
// -1 when there is none. For "A=1=2" the name is "A". Lines without '=' are passed over and cannot
// be found by name.
int indexOfName(qx::script::StringsObject& l, const std::string& name) {
    const std::vector<std::string>& lines = l.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t eq = lines[i].find('=');
        if (eq != std::string::npos && l.compare(lines[i].substr(0, eq), name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Writes the lines as one text with '\n' between them and none at the end: "a", "" and "b" become
// "a\n\nb". An empty list writes no node, which keeps it apart from a list of one empty line.
void saveLines(pugi::xml_node& node, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    node.append_child("Strings").text().set(text.c_str());
}

// The reverse of saveLines: no node gives an empty list, while a node with empty text gives one
// empty line. The text after the last '\n' counts as a line too, so "a\n" is read as "a" and "".
std::vector<std::string> loadLines(const pugi::xml_node& node) {
    pugi::xml_node child = node.child("Strings");
    if (!child) return {};
    std::vector<std::string> lines;
    std::string_view text = child.text().get();
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Line ends stored as "\r\n" lose their '\r', so lines compare equal whichever way the
        // text was written.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace

// ---- ReportLines

ReportLines::ReportLines() : list_(std::make_shared<KeptStrings>()) {}

// The copy gets a list of its own before the contents are assigned; sharing the pointer would let
// a cloned object change the lines of its source.
ReportLines::ReportLines(const ReportLines& other) : list_(std::make_shared<KeptStrings>()) { *this = other; }

// Copies contents, not the pointer, so a script value handed out earlier still refers to this
// object's list. The lines are assigned directly rather than through add, which keeps their order
// and repeats exactly as in the source.
ReportLines& ReportLines::operator=(const ReportLines& other) {
    if (this == &other) return *this;
    qx::script::StringsObject& from = other.list();
    qx::script::StringsObject& to = list();
    to.sorted = from.sorted;
    to.duplicates = from.duplicates;
    to.caseSensitive = from.caseSensitive;
    to.delimiter = from.delimiter;
    to.quoteChar = from.quoteChar;
    to.lines() = from.lines();
    // Objects attached to the source lines are not carried over; each copied line gets a nil
    // entry, so both vectors have the same length.
    to.objects().assign(to.lines().size(), Variant::nil());
    return *this;
}

ReportLines::~ReportLines() = default;

// The script gets the list itself, not a copy: what it adds or deletes there is what the object
// saves.
Variant ReportLines::scriptValue() const { return Variant::object(list_); }

std::vector<std::string>& ReportLines::lines() const { return list_->lines(); }

// Replaces all lines. A sorted list takes them through add, so order and duplicates follow its
// settings; an unsorted one keeps them as given.
void ReportLines::setLines(std::vector<std::string> lines) {
    list_->lines().clear();
    list_->objects().clear();
    if (list_->sorted) {
        for (const std::string& s : lines) list_->add(s);
        return;
    }
    // The size is read before the move on the next line, which may leave the argument empty.
    list_->objects().assign(lines.size(), Variant::nil());
    list_->lines() = std::move(lines);
}

// Takes the name in upper case. With settings off just COUNT and TEXT are answered; false tells
// the caller to ask its base class.
bool ReportLines::get(const std::string& n, Variant& value, bool settings) const {
    qx::script::StringsObject& l = list();
    if (n == "COUNT") value = Variant(static_cast<std::int64_t>(l.lines().size()));
    else if (n == "TEXT") value = Variant(l.text());
    else if (!settings) return false;
    else if (n == "COMMATEXT") {
        // The quote is changed on the live list even though this is a read; it is put back when
        // the block ends, after the text has been built.
        CommaQuotes quotes(l);
        value = Variant(l.delimitedText(','));
    }
    else if (n == "DELIMITEDTEXT") value = Variant(l.delimitedText(delimiterOf(l.delimiter, ',')));
    else if (n == "DELIMITER") value = Variant(l.delimiter);
    else if (n == "QUOTECHAR") value = Variant(l.quoteChar);
    else if (n == "SORTED") value = Variant(l.sorted);
    else if (n == "CANDUPLICATES") value = Variant(l.duplicates == 0);
    else return false;
    return true;
}

// COUNT is not accepted here, so writing it falls to the base class. Changing CANDUPLICATES does
// not go over the lines already held; the rule counts from the next add.
bool ReportLines::set(const std::string& n, const Variant& value, bool settings) {
    qx::script::StringsObject& l = list();
    if (n == "TEXT") l.setText(value.toString());
    else if (!settings) return false;
    else if (n == "COMMATEXT") {
        CommaQuotes quotes(l);
        l.setDelimitedText(value.toString(), ',');
    }
    else if (n == "DELIMITEDTEXT") l.setDelimitedText(value.toString(), delimiterOf(l.delimiter, ','));
    else if (n == "DELIMITER") takeFirstChar(l.delimiter, value);
    else if (n == "QUOTECHAR") takeFirstChar(l.quoteChar, value);
    else if (n == "SORTED") {
        // The flag goes first because resort returns at once on an unsorted list. Switching it off
        // therefore leaves the lines in their present order.
        l.sorted = value.toBool();
        resort(l);
    } else if (n == "CANDUPLICATES") l.duplicates = value.toBool() ? 0 : 1;
    else return false;
    return true;
}

// Runs an indexed or named operation and returns false for an unknown name only. An index out of
// range still counts as handled: reads give an empty text, while deleting and setting change
// nothing.
bool ReportLines::call(const std::string& n, std::vector<Variant>& args, Variant& result) {
    qx::script::StringsObject& l = list();
    std::vector<std::string>& lines = l.lines();
    // Turns an argument into a valid position or -1. With 3 lines, 2 stays 2, while 3 and -1 both
    // give -1.
    const auto index = [&](const Variant& v) -> long {
        const std::int64_t k = v.toInt();
        return k >= 0 && k < static_cast<std::int64_t>(lines.size()) ? static_cast<long>(k) : -1;
    };
    if (n == "INDEXOF" || n == "STRINGS.INDEXOF") {
        result = Variant(static_cast<std::int64_t>(l.indexOf(argAt(args, 0).toString())));
    } else if (n == "INDEXOFNAME") {
        result = Variant(static_cast<std::int64_t>(indexOfName(l, argAt(args, 0).toString())));
    } else if (n == "STRINGS.ADD") {
        result = Variant(static_cast<std::int64_t>(l.add(argAt(args, 0).toString())));
    } else if (n == "STRINGS.CLEAR") {
        lines.clear();
        l.objects().clear();
    } else if (n == "STRINGS.DELETE") {
        if (const long k = index(argAt(args, 0)); k >= 0) {
            lines.erase(lines.begin() + k);
            l.objects().erase(l.objects().begin() + k);
        }
    } else if (n == "STRINGS.COUNT") {
        result = Variant(static_cast<std::int64_t>(lines.size()));
    } else if (n == "STRINGS.GET" || n == "STRINGS") {
        const long k = index(argAt(args, 0));
        result = Variant(k >= 0 ? lines[static_cast<size_t>(k)] : std::string());
    } else if (n == "STRINGS.SET") {
        if (const long k = index(argAt(args, 0)); k >= 0) {
            lines[static_cast<size_t>(k)] = argAt(args, 1).toString();
            // A changed line may belong elsewhere in a sorted list, so k must not be used after
            // this.
            resort(l);
        }
    } else if (n == "NAMES.GET" || n == "NAMES") {
        const long k = index(argAt(args, 0));
        const std::string line = k >= 0 ? lines[static_cast<size_t>(k)] : std::string();
        const size_t eq = line.find('=');
        result = Variant(eq == std::string::npos ? std::string() : line.substr(0, eq));
    } else if (n == "VALUES.GET" || n == "VALUES") {
        const int k = indexOfName(l, argAt(args, 0).toString());
        const std::string line = k >= 0 ? lines[static_cast<size_t>(k)] : std::string();
        const size_t eq = line.find('=');
        result = Variant(eq == std::string::npos ? std::string() : line.substr(eq + 1));
    } else if (n == "VALUES.SET") {
        // With no such name, VALUES.SET of "A" and "3" adds the line "A=3". A later "5" turns it
        // into "A=5", and an empty text deletes the line.
        const std::string name = argAt(args, 0).toString(), value = argAt(args, 1).toString();
        const int k = indexOfName(l, name);
        // An empty value takes the pair out, as the lists of the script engine do.
        if (value.empty()) {
            if (k >= 0) {
                lines.erase(lines.begin() + k);
                l.objects().erase(l.objects().begin() + k);
            }
        } else if (k >= 0) {
            lines[static_cast<size_t>(k)] = name + "=" + value;
            resort(l);
        } else {
            l.add(name + "=" + value);
        }
    } else {
        return false;
    }
    // Keeps one entry in objects for each line whatever the branch did. The deleting branches
    // erase at the same position in both vectors and depend on it.
    l.objects().resize(lines.size(), Variant::nil());
    return true;
}

// ---- TcsfrStringList

TcsfrStringList::TcsfrStringList() {
    auto label = std::make_unique<qx::ui::Label>();
    label->setText("StringList");
    label->setVisible(false);
    // The label is handed over here, so it has to be set up before this line; the local pointer is
    // empty afterwards.
    AttachControl(std::move(label));
    SetBounds(0, 0, 40, 17);
}

std::unique_ptr<TfrView> TcsfrStringList::Clone() const {
    auto copy = CloneAs<TcsfrStringList>();
    // The lines are copied separately, into the list the new object already has.
    static_cast<TcsfrStringList&>(*copy).Strings = Strings;
    return copy;
}

bool TcsfrStringList::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upperName(name);
    if (n == "STRINGS") {
        value = Strings.scriptValue();
        return true;
    }
    // The list is asked before the control, so Count and Text mean the lines and not anything of
    // the hidden label.
    return Strings.get(n, value, false) || TfrStdControl::GetProperty(name, value);
}

bool TcsfrStringList::SetProperty(std::string_view name, const Variant& value) {
    return Strings.set(upperName(name), value, false) || TfrStdControl::SetProperty(name, value);
}

bool TcsfrStringList::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    return Strings.call(upperName(name), args, result) || TfrStdControl::CallMethod(name, args, result);
}

void TcsfrStringList::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    saveLines(node, Strings.lines());
}

void TcsfrStringList::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    Strings.setLines(loadLines(node));
    // The label shows nothing, whatever the template says.
    if (Control()) Control()->setVisible(false);
}

void TcsfrStringList::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    // Only the list's own properties are offered.
    list.clear();
    list.push_back({"Strings", frdtHasEditor | frdtOneObject, {}, EditStringListLines});
    list.push_back({"Count", frdtNone, {}, {}});
    list.push_back({"Text", frdtNone, {}, {}});
    list.push_back({"Name", frdtString | frdtOneObject, {}, {}});
}

// ---- TcsFrStringList2

TcsFrStringList2::TcsFrStringList2() { SetBounds(0, 0, 40, 17); }

bool TcsFrStringList2::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = upperName(name);
    if (n == "STRINGS") {
        value = Strings.scriptValue();
        return true;
    }
    // The last argument opens the settings such as Sorted and CommaText, which the dialog control
    // does not offer.
    return Strings.get(n, value, true) || TfrNonVisualControl::GetProperty(name, value);
}

bool TcsFrStringList2::SetProperty(std::string_view name, const Variant& value) {
    return Strings.set(upperName(name), value, true) || TfrNonVisualControl::SetProperty(name, value);
}

bool TcsFrStringList2::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    const std::string n = upperName(name);
    qx::script::StringsObject& l = Strings.list();
    if (n == "LOADFROMFILE") {
        const std::string file = ReportObjectFile(*this, argAt(args, 0).toString());
        // Read in binary so that the conversion to UTF-8 gets the bytes exactly as they stand in
        // the file.
        std::ifstream in(file, std::ios::binary);
        // Raised before the list is touched: a file that cannot be opened leaves the lines as they
        // were.
        if (!in) throw ReportError("Не удается открыть файл \"" + file + "\"");
        std::ostringstream bytes;
        bytes << in.rdbuf();
        l.setText(TextFileAsUtf8(bytes.str()));
        result = Variant(true);
        return true;
    }
    if (n == "SAVETOFILE") {
        const std::string file = ReportObjectFile(*this, argAt(args, 0).toString());
        WriteWholeFile(file, l.text());
        result = Variant(true);
        return true;
    }
    if (n == "SORT") {
        std::vector<std::string>& lines = l.lines();
        // Orders the lines once, without setting Sorted. Lines that compare equal keep their order
        // among themselves.
        std::stable_sort(lines.begin(), lines.end(),
                         [&l](const std::string& a, const std::string& b) { return l.compare(a, b) < 0; });
        // The entries did not move with the lines, so they are reset to nil rather than left
        // beside the wrong ones.
        l.objects().assign(lines.size(), Variant::nil());
        result = Variant(true);
        return true;
    }
    return Strings.call(n, args, result) || TfrNonVisualControl::CallMethod(name, args, result);
}

void TcsFrStringList2::Save(pugi::xml_node& node) const {
    TfrNonVisualControl::Save(node);
    const qx::script::StringsObject& l = Strings.list();
    // Settings are written only when they differ from what Load assumes without the attribute:
    // unsorted, duplicates 0.
    if (l.sorted) node.append_attribute("sorted") = true;
    if (l.duplicates != 0) node.append_attribute("canDuplicates") = false;
    saveLines(node, Strings.lines());
}

void TcsFrStringList2::Load(const pugi::xml_node& node) {
    TfrNonVisualControl::Load(node);
    qx::script::StringsObject& l = Strings.list();
    // The lines first, then the settings: a sorted list is sorted as it loads.
    l.sorted = false;
    Strings.setLines(loadLines(node));
    // The duplicates rule has to be in place before resort, which adds the lines again under it.
    l.duplicates = node.attribute("canDuplicates").as_bool(true) ? 0 : 1;
    l.sorted = node.attribute("sorted").as_bool(false);
    resort(l);
}

void TcsFrStringList2::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    list.clear();
    list.push_back({"Strings", frdtHasEditor | frdtOneObject, {}, EditStringListLines});
    list.push_back({"Count", frdtNone, {}, {}});
    list.push_back({"Sorted", frdtBoolean, {}, {}});
    list.push_back({"CanDuplicates", frdtBoolean, {}, {}});
    list.push_back({"Text", frdtNone, {}, {}});
    list.push_back({"Name", frdtString | frdtOneObject, {}, {}});
    for (const char* n : {"DelimitedText", "CommaText", "Delimiter", "QuoteChar"}) list.push_back({n, frdtNone, {}, {}});
}

// ---- the lines editor

void EditStringListLines(TfrDesigner& designer, TfrView& object) {
    ReportLines* strings = nullptr;
    if (auto* a = dynamic_cast<TcsfrStringList*>(&object)) strings = &a->Strings;
    else if (auto* b = dynamic_cast<TcsFrStringList2*>(&object)) strings = &b->Strings;
    if (!strings) return;
    // The editor works on a copy, so closing it without OK leaves the object alone.
    std::vector<std::string> lines = strings->lines();
    if (EditInfoMemo(lines, "String list editor") != qx::ui::mr::Ok) return;
    if (object.Restrictions & frrfDontModify) return;
    // The change is bracketed for the designer: BeforeChange has to come while the old lines are
    // still in place.
    designer.BeforeChange();
    strings->setLines(std::move(lines));
    designer.AfterChange();
}

} // namespace qx::reports
