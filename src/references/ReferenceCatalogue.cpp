/*
 * Turns catalogue text into the key, table, field, row and object structures that the writer works
 * from, reporting malformed lines as errors that name the part and the line. Add merges a part's
 * hooks and queues its text; Build then parses the queued parts, so the hooks a part names must be
 * added before that Build. Parsing goes line by line and hangs each record on the latest key,
 * table, field or script, which makes line order significant. Reader checks names against the
 * merged hooks without calling them. The flag helpers are shared with the writer.
 */
#include "references/ReferenceCatalogue.h"

#include "core/data/StrProc.h"
#include "platform/os/TextCase.h"

#include <algorithm>

namespace {

// Drops one trailing carriage return per line, so text with either kind of line ending parses
// alike. Blank lines stay in the result, because parse counts every element to report line
// numbers.
std::vector<std::string> lines(std::string_view Text) {
    std::vector<std::string> out = SplitText(Text, '\n');
    for (std::string& l : out)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return out;
}

// The first Count columns of a line, the last holding the rest.
std::vector<std::string> head(const std::string& Line, size_t Count) {
    // Splitting stops once Count - 1 columns are out, so script text may itself hold bars: with
    // Count 3, "X|OnDeleteScript|a|b" gives "X", "OnDeleteScript" and "a|b". Too few bars yield
    // fewer columns, which parse detects by the size.
    std::vector<std::string> out;
    size_t from = 0;
    while (out.size() + 1 < Count) {
        const size_t bar = Line.find('|', from);
        if (bar == std::string::npos) break;
        out.push_back(Line.substr(from, bar - from));
        from = bar + 1;
    }
    out.push_back(Line.substr(from));
    return out;
}

// Each backslash consumes the character after it, so two backslashes and an n give a backslash and
// an n, not a line feed. Any other escaped character stands for itself, and a lone backslash at
// the end is kept.
std::string unescape(const std::string& S) {
    if (S.find('\\') == std::string::npos) return S;
    std::string out;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '\\' && i + 1 < S.size()) {
            const char c = S[++i];
            out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        } else {
            out += S[i];
        }
    }
    return out;
}

// Admits only upper-case Latin letters, digits and underscores, and refuses the empty name.
// Besides hook names, parse applies it to keys, columns and schema object names, some of which the
// writer joins into SQL text.
bool isHookName(std::string_view Name) {
    return !Name.empty() && std::all_of(Name.begin(), Name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A blank cell counts as 0, which lets numeric columns stay empty. Where is the caller's position
// in the part, put in front of the error text.
int number(const std::string& S, const std::string& Where) {
    const std::string t = Trim(S);
    if (t.empty()) return 0;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
        throw TReferenceCatalogueError(Where + ": не число <" + S + ">");
    return std::stoi(t);
}

// Reads one part against the hooks it may name.
class Reader {
public:
    // Keeps references only, so the origin text and the hooks must outlive the reader; parse makes
    // one per part as a local, which satisfies that.
    Reader(const std::string& Origin, const TReferenceCatalogueHooks& Hooks) : origin_(Origin), hooks_(Hooks) {}

    std::string where() const { return origin_ + ", строка " + std::to_string(line_); }
    [[noreturn]] void fail(const std::string& Why) const { throw TReferenceCatalogueError(where() + ": " + Why); }

    void value(std::string_view Name) const {
        // TITLE is answered by the writer from the current key, so it is accepted without a hook
        // of that name.
        if (Name != "TITLE" && !hooks_.Values.count(Name)) fail("неизвестное значение <" + std::string(Name) + ">");
    }
    // Every "{@NAME}" of a text (and "{@@NAME}" of a script line).
    void texts(const std::string& Text, bool Script) const {
        for (size_t at = Text.find("{@"); at != std::string::npos; at = Text.find("{@", at + 2)) {
            const bool many = at + 2 < Text.size() && Text[at + 2] == '@';
            const size_t from = at + (many ? 3 : 2);
            // Without a closing brace the name becomes empty, which isHookName refuses, so an
            // unclosed placeholder is reported like a badly named one.
            const size_t end = Text.find('}', from);
            const std::string name = end == std::string::npos ? std::string() : Text.substr(from, end - from);
            if (!isHookName(name)) fail("неверное имя значения в <" + Text + ">");
            if (many) {
                // A lines hook may yield several lines or none, so its placeholder has to be the
                // whole script line: "x {@@ROWS}" is refused, while spaces around the placeholder
                // are allowed.
                if (!Script || Trim(Text) != "{@@" + name + "}") fail("строки <" + name + "> не в отдельной строке скрипта");
                if (!hooks_.Lines.count(name)) fail("неизвестные строки <" + name + ">");
            } else {
                value(name);
            }
        }
    }
    void condition(const std::string& Cond) const {
        std::string c = Cond;
        // One leading "!" is dropped, since a negated condition asks the same hook. An "exists:"
        // test needs no hook, only a table name after the 7 characters of its prefix.
        if (!c.empty() && c[0] == '!') c.erase(0, 1);
        if (c.starts_with("exists:")) {
            if (c.size() == 7) fail("не указана таблица условия");
            return;
        }
        if (!hooks_.Conditions.count(c)) fail("неизвестное условие <" + Cond + ">");
    }
    void conditions(const std::string& Flags) const {
        const std::string c = CatalogueFlagValue(Flags, "if");
        if (!c.empty()) condition(c);
    }
    // Checks the form only; whether the target exists is decided when the field is written. In
    // "2,~Goods?" the kind is 2, the mark at the end is cut, and "~Goods" passes because kinds 0
    // and 2 may search by name. The minimum of 3 characters leaves the target nonempty, which
    // back() below relies on.
    void reference(const std::string& Ref) const {
        if (Ref.empty()) return;
        if (Ref.size() < 3 || Ref[0] < '0' || Ref[0] > '4' || (Ref[1] != ',' && Ref[1] != ';'))
            fail("неверная ссылка <" + Ref + ">");
        std::string target = Ref.substr(2);
        if (target.back() == '?') target.pop_back();
        if (target.starts_with("@")) value(target.substr(1));
        else if (target.starts_with("~") && Ref[0] != '0' && Ref[0] != '2') fail("ссылка по имени только на представления и атрибуты <" + Ref + ">");
        texts(target, false);
    }
    void step(const std::string& Name) const {
        if (!hooks_.Steps.count(Name)) fail("неизвестный шаг <" + Name + ">");
    }

    // Raised by parse before each line is looked at, comments and blank lines included, so errors
    // count from 1 within the part's text.
    int line_ = 0;

private:
    const std::string& origin_;
    const TReferenceCatalogueHooks& hooks_;
};

const char* const kScriptColumns[] = {"OnActivateScript", "OnChangeFocusScript", "OnCheckErrorScript",
                                      "OnWriteDataScript", "OnDeleteScript", "OnShowReestrScript", "FilterText"};

} // namespace

namespace {

// Calls Test on every word of a flags text split at single spaces (empty words included, as
// SplitText gives them) until it returns true; no word is copied.
template <typename Test>
bool anyFlagWord(std::string_view Flags, Test&& T) {
    // Even an empty text gets one call, with an empty word. The word passed to T is a view into
    // Flags and must not be kept longer than that text.
    for (size_t from = 0;;) {
        const size_t p = Flags.find(' ', from);
        if (T(Flags.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from))) return true;
        if (p == std::string_view::npos) return false;
        from = p + 1;
    }
}

} // namespace

bool CatalogueHasFlag(std::string_view Flags, std::string_view Flag) {
    return anyFlagWord(Flags, [&](std::string_view f) { return f == Flag; });
}

// With Head "S|", an Indent of two spaces and the lines "a" and "b", the result is "S|  a" and "S|
// b", each ended by a line feed; no lines give an empty text.
std::string CatalogueLines(std::string_view Head, const std::vector<std::string>& Lines, std::string_view Indent) {
    std::string out;
    for (const std::string& l : Lines) {
        out += Head;
        out += Indent;
        out += l;
        out += '\n';
    }
    return out;
}

std::string CatalogueFlagValue(std::string_view Flags, std::string_view Name) {
    std::string_view value;
    const bool found = anyFlagWord(Flags, [&](std::string_view f) {
        // The size test comes first, so that reading the character after the name stays in range.
        // Requiring "=" there keeps longer flags from matching: for "pi", the word "pi=CODE:10"
        // gives "CODE:10" and "pick=1" is passed over. The first match wins, and "pi=" reads the
        // same as an absent flag.
        if (f.size() <= Name.size() || f[Name.size()] != '=' || !f.starts_with(Name)) return false;
        value = f.substr(Name.size() + 1);
        return true;
    });
    return found ? std::string(value) : std::string();
}

void TReferenceCatalogueHooks::Merge(const TReferenceCatalogueHooks& Other, std::string_view Origin) {
    // One generic lambda serves all four maps, whose hook types differ. Duplicates are looked for
    // per map, so a value and a condition may share a name.
    auto add = [&](auto& Into, const auto& From) {
        for (const auto& [name, hook] : From) {
            if (!isHookName(name)) throw TReferenceCatalogueError(std::string(Origin) + ": неверное имя <" + name + ">");
            if (!Into.emplace(name, hook).second)
                throw TReferenceCatalogueError(std::string(Origin) + ": имя <" + name + "> задано дважды");
        }
    };
    add(Values, Other.Values);
    add(Conditions, Other.Conditions);
    add(Lines, Other.Lines);
    add(Steps, Other.Steps);
}

void TReferenceCatalogue::Add(std::string Origin, std::string_view Text, TReferenceCatalogueHooks Hooks) {
    // Merged before the text is queued: when a name is bad or given twice, the throw keeps the
    // part out of the queue.
    hooks_.Merge(Hooks, Origin);
    pending_.push_back({std::move(Origin), std::string(Text)});
}

void TReferenceCatalogue::AddHooks(const TReferenceCatalogueHooks& Hooks, std::string_view Origin) {
    hooks_.Merge(Hooks, Origin);
}

void TReferenceCatalogue::Build() {
    // Every part is read against every hook, so parts may share them.
    std::vector<Part> parts = std::move(pending_);
    // A moved-from vector has no promised content, so it is cleared explicitly; the next Build
    // then reads only parts added after this one.
    pending_.clear();
    for (const Part& p : parts) parse(p);
    // Stable, so keys with equal numbers keep the order in which they were read. Sorting moves the
    // keys, so it waits until parse holds no more pointers into the list.
    std::stable_sort(keys_.begin(), keys_.end(), [](const TRefSetKey& a, const TRefSetKey& b) { return a.No < b.No; });
    // Runs over the full list, so a clash between two parts is found as well as one inside a part.
    for (size_t i = 1; i < keys_.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (qx::os::upperLatin(keys_[i].Key) == qx::os::upperLatin(keys_[j].Key))
                throw TReferenceCatalogueError(keys_[i].Origin + ": ключ <" + keys_[i].Key + "> уже есть в " + keys_[j].Origin);
}

const TRefSetKey* TReferenceCatalogue::FindKey(std::string_view Key) const {
    // Folds case exactly as the duplicate test in Build does, so after a successful Build at most
    // one key can match.
    const std::string k = qx::os::upperLatin(Trim(Key));
    for (const TRefSetKey& c : keys_)
        if (qx::os::upperLatin(c.Key) == k) return &c;
    return nullptr;
}

// Searches only the tables read before any key; those of a key are reached through its Tables. The
// first match is returned, and the pointer holds until a later Build adds to the list.
const TRefSetTable* TReferenceCatalogue::FindTable(std::string_view TableName) const {
    const std::string_view n = TrimmedView(TableName);
    for (const TRefSetTable& t : tables_)
        if (qx::os::sameTextRus(t.Table, n)) return &t;
    return nullptr;
}

void TReferenceCatalogue::parse(const Part& P) {
    Reader r(P.Origin, hooks_);
    // Every part starts without a key, so lines before its own first K belong to none, even when
    // the part read before it ended inside one.
    TRefSetKey* key = nullptr;
    // Points at the keyless list until a K line redirects it. lastTable looks through it afresh on
    // each call, because a push may move the stored tables.
    std::vector<TRefSetTable>* tables = &tables_;
    TRefSetRow* script = nullptr;  // the stored script the L lines belong to
    auto lastTable = [&]() -> TRefSetTable* { return tables->empty() ? nullptr : &tables->back(); };
    for (const std::string& raw : lines(P.Text)) {
        ++r.line_;
        if (Trim(raw).empty() || raw[0] == '#') continue;
        const std::string kind = raw.substr(0, raw.find('|'));
        // Any record other than L ends the stored script. Comments and blank lines were skipped
        // above, so they may stand between its L lines.
        if (kind != "L") script = nullptr;
        if (kind == "X" || kind == "S" || kind == "L") {
            const std::vector<std::string> c = head(raw, kind == "X" ? 3 : 2);
            if (c.size() != (kind == "X" ? 3u : 2u)) r.fail("неверная строка <" + raw + ">");
            r.texts(c.back(), true);
            if (kind == "L") {
                if (!script) r.fail("строка скрипта без скрипта");
                script->Lines.push_back(c[1]);
                continue;
            }
            TRefSetTable* t = lastTable();
            if (!t) r.fail("строка скрипта без таблицы");
            if (kind == "S") {
                if (t->Fields.empty()) r.fail("скрипт изменения без поля");
                t->Fields.back().Script.push_back(c[1]);
                continue;
            }
            if (std::find(std::begin(kScriptColumns), std::end(kScriptColumns), c[1]) == std::end(kScriptColumns))
                r.fail("нет скрипта " + c[1]);
            // Lines of one column gather under one entry even when other columns come between
            // them, and the entries keep the order of first appearance.
            auto it = std::find_if(t->Scripts.begin(), t->Scripts.end(), [&](const auto& s) { return s.first == c[1]; });
            if (it == t->Scripts.end()) it = t->Scripts.insert(t->Scripts.end(), {c[1], {}});
            it->second.push_back(c[2]);
            continue;
        }
        std::vector<std::string> c = SplitText(raw, '|');
        // Cells are unescaped after the split, so a backslash cannot protect a bar: these columns
        // have no way to hold one.
        for (std::string& cell : c) cell = unescape(cell);
        for (size_t i = 1; i < c.size(); ++i) r.texts(c[i], false);
        if (kind == "K" && (c.size() == 4 || c.size() == 5)) {
            TRefSetKey k;
            k.No = number(c[1], r.where());
            k.Key = Trim(c[2]);
            k.Title = c[3];
            const std::string rule = c.size() == 5 ? c[4] : std::string();
            for (const std::string& w : SplitText(rule, ' ')) {
                if (w == "both") k.BothMarks = true;
                else if (w.starts_with("if=")) k.Condition = w.substr(3);
                else if (!w.empty() && w != "marks") r.fail("неизвестное правило <" + w + ">");
            }
            if (!isHookName(qx::os::upperLatin(k.Key))) r.fail("неверный ключ <" + k.Key + ">");
            if (!k.Condition.empty()) r.condition(k.Condition);
            k.Origin = P.Origin;
            keys_.push_back(std::move(k));
            // The push may have moved the older keys, so both pointers are taken again from the
            // stored element; the records that follow are added through them.
            key = &keys_.back();
            tables = &key->Tables;
        } else if (kind == "T" && (c.size() == 9 || c.size() == 10)) {
            if (c[8] != "builder" && c[8] != "reg") r.fail("неизвестный способ записи <" + c[8] + ">");
            TRefSetTable t{c[1], c[2], c[3], c[4], Trim(c[5]), c[6], number(c[7], r.where()), c[8] == "builder",
                              c.size() == 10 ? c[9] : std::string(), {}, {}, {}};
            r.conditions(t.Options);
            tables->push_back(std::move(t));
        } else if ((kind == "F" || kind == "B") && c.size() == 15) {
            TRefSetTable* t = lastTable();
            if (!t) r.fail("поле без таблицы");
            TRefSetField f{kind == "B", number(c[1], r.where()), c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9],
                              c[10], c[11], c[12], c[13], {}};
            // The result is dropped: the call reports a bad type together with its line, while the
            // field keeps the text for the writer to convert.
            number(f.Type, r.where());
            r.conditions(f.Flags);
            r.reference(f.Ref);
            if (f.Items.starts_with("@")) {
                if (!hooks_.Lines.count(f.Items.substr(1))) r.fail("неизвестные строки <" + f.Items + ">");
            }
            t->Fields.push_back(std::move(f));
        } else if (kind == "R" && c.size() >= 2) {
            TRefSetRow row;
            const std::string& what = c[1];
            size_t want = 0;
            if (what == "setting") row.What = TRefSetRow::Kind::Setting, want = 8;
            else if (what == "picklist") row.What = TRefSetRow::Kind::PickList, want = 12;
            else if (what == "attribute") row.What = TRefSetRow::Kind::Attribute, want = 3;
            else if (what == "script") row.What = TRefSetRow::Kind::Script, want = 5;
            else r.fail("неизвестная строка данных <" + what + ">");
            if (c.size() != want) r.fail("неверное число колонок <" + raw + ">");
            if (row.What == TRefSetRow::Kind::Setting) {
                static const char* const kinds[] = {"bool", "string", "integer", "date", "choice", "table", "set"};
                if (std::find(std::begin(kinds), std::end(kinds), c[2]) == std::end(kinds))
                    r.fail("неизвестный вид настройки <" + c[2] + ">");
            }
            if (row.What == TRefSetRow::Kind::PickList && c[2] != "name" && c[2] != "table" && c[2] != "tablenofilter")
                r.fail("неизвестный способ поиска представления <" + c[2] + ">");
            if (!key) r.fail("строка данных без справочника");
            // The first two cells are cut off, so the writer's column 0 is the cell after the row
            // kind; a setting's 8 cells leave 6 columns.
            row.Columns.assign(c.begin() + 2, c.end());
            key->Rows.push_back(std::move(row));
            // The pointer into Rows holds while L lines follow, since they add only to Lines; the
            // next R line resets script before it pushes.
            if (key->Rows.back().What == TRefSetRow::Kind::Script) script = &key->Rows.back();
        } else if (kind == "P" && c.size() == 3) {
            r.step(c[2]);
            if (c[1] == "run") runSteps_.push_back(c[2]);
            else if (!key) r.fail("шаг без справочника");
            else if (c[1] == "before") key->StepsBefore.push_back(c[2]);
            else if (c[1] == "after") key->StepsAfter.push_back(c[2]);
            else r.fail("неизвестное место шага <" + c[1] + ">");
        } else if (kind == "M" && (c.size() == 3 || c.size() == 4)) {
            TRefSetStatement s;
            const std::string& what = c[1];
            if (what == "alias" && c.size() == 3) s.What = TRefSetStatement::Kind::Alias;
            else if (what == "obsolete" && c.size() == 3) s.What = TRefSetStatement::Kind::Obsolete;
            else if (what == "flag" && c.size() == 3) s.What = TRefSetStatement::Kind::Flag;
            else if (what == "setting" && c.size() == 4) s.What = TRefSetStatement::Kind::Setting;
            else r.fail("неизвестная завершающая запись <" + raw + ">");
            s.A = Trim(c[2]);
            s.B = c.size() == 4 ? Trim(c[3]) : std::string();
            // A flag's column is later joined into SQL text, so other characters stop here. The
            // section and name of a setting are passed as parameters and may be free text.
            if (s.What != TRefSetStatement::Kind::Setting && !isHookName(UpperCaseRus(s.A)))
                r.fail("неверное имя <" + s.A + ">");
            TRefSetTable* t = lastTable();
            if (t) t->Statements.push_back(std::move(s));
            else if (key && s.What == TRefSetStatement::Kind::Setting) key->Statements.push_back(std::move(s));
            else r.fail("завершающая запись без таблицы");
        } else if (kind == "O" && c.size() >= 3) {
            TRefSetObject o;
            const std::string& what = c[1];
            if (what == "generator" && c.size() == 3) o.What = TRefSetObject::Kind::Generator;
            else if (what == "index" && c.size() == 5) o.What = TRefSetObject::Kind::Index;
            else if (what == "exception" && c.size() == 4) o.What = TRefSetObject::Kind::Exception;
            else r.fail("неизвестный объект базы <" + raw + ">");
            // Upper-cased because the writer compares the name with the database's system tables,
            // where unquoted names are kept in upper case.
            o.Name = UpperCaseRus(Trim(c[2]));
            if (!isHookName(o.Name)) r.fail("неверное имя объекта <" + c[2] + ">");
            if (o.What == TRefSetObject::Kind::Index) {
                o.Table = UpperCaseRus(Trim(c[3]));
                o.Columns = UpperCaseRus(Trim(c[4]));
                if (!isHookName(o.Table)) r.fail("неверное имя таблицы <" + c[3] + ">");
                // "CODE, NAME" passes, as each name is trimmed first; "CODE DESC" is refused for
                // the space inside it.
                for (const std::string& col : SplitText(o.Columns, ','))
                    if (!isHookName(Trim(col))) r.fail("неверное имя поля <" + col + ">");
            }
            if (o.What == TRefSetObject::Kind::Exception) o.Text = c[3];
            (key ? key->Objects : objects_).push_back(std::move(o));
        } else {
            r.fail("неверная строка <" + raw + ">");
        }
    }
}
