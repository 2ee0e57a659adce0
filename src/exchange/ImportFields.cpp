// The common writer of an imported record's fields and the importers of the
// smaller references: analytic records, attribute values, user-defined
// tables, goods suppliers, contract specifications and cost items.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csControlsFromBase.h"
#include "exchange/ImportSettings.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "trade/core/ContractLocks.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

// Cuts at any one character of Separators and keeps empty parts, so "a,,b" gives "a", "" and "b".
// An empty S still gives one empty part; callers that want no blanks must skip them themselves.
std::vector<std::string> splitList(const std::string& S, const std::string& Separators) {
    std::vector<std::string> out;
    std::string part;
    for (char c : S) {
        if (Separators.find(c) != std::string::npos) {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    out.push_back(part);
    return out;
}

// substr clamps the length, so an S shorter than P compares unequal instead of throwing.
bool fieldBegins(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }

// The statement's items as written: "TABLE.FIELD=value", blanks trimmed.
std::vector<std::string> statementPairs(const std::string& Line) {
    // A semicolon ends an item wherever it stands, so a value taken from these pairs cannot
    // contain one. Trimming touches the ends of the whole item, and blanks next to the equals sign
    // survive.
    std::vector<std::string> out;
    for (const std::string& p : splitList(Line, ";"))
        if (!Trim(p).empty()) out.push_back(Trim(p));
    return out;
}

// The value of the item NAME (upper case) of the pairs; found tells whether it is there.
std::string pairValue(const std::vector<std::string>& Pairs, const std::string& Name, bool* Found = nullptr) {
    // The first item of that name wins when it is repeated. The value comes back untrimmed and
    // with later equals signs intact: "A=b=c" gives "b=c". Without Found a caller cannot tell "A="
    // from a missing item, since both give an empty string.
    for (const std::string& p : Pairs) {
        const size_t eq = p.find('=');
        if (eq != std::string::npos && UpperCaseRus(Trim(p.substr(0, eq))) == Name) {
            if (Found) *Found = true;
            return p.substr(eq + 1);
        }
    }
    if (Found) *Found = false;
    return {};
}

// Upper-cases names and values alike, so the result suits matching and not storing. The importers
// hand it to CheckConditions and keep the original pairs for writing.
std::vector<std::string> upperPairs(const std::vector<std::string>& Pairs) {
    std::vector<std::string> out;
    for (const std::string& p : Pairs) out.push_back(UpperCaseRus(p));
    return out;
}

// Rebuilds the statement with semicolons for the protocol lines of the field writer, which
// receives the pairs and not the original text.
std::string joined(const std::vector<std::string>& Pairs) {
    std::string s;
    for (const std::string& p : Pairs) s += (s.empty() ? "" : ";") + p;
    return s;
}

bool strictInteger(const std::string& Text, int64_t& Value) {
    // The digits must fill the trimmed text: " 12 " and "-5" pass, while "12a", "+5", an empty
    // text and a number beyond 64 bits do not. Value may already hold the leading digits when the
    // result is false, so it is to be read on true alone.
    const std::string t = Trim(Text);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), Value);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// "Upper(K) = :Kn" for a text column, "K = :Kn" otherwise: the condition of
// a key of checked field names.
bool keyCondition(const TImportRecord& Probe, const std::vector<std::string>& Keys, std::string& Where) {
    // Keys CODE and KIND, the first a text column, give a condition of the shape Upper(CODE) = :K0
    // AND KIND = :K1. The caller binds K0, K1 and so on in the order of Keys, upper-casing the
    // values of text columns.
    for (size_t i = 0; i < Keys.size(); ++i) {
        // Key names come from the import text, so a name enters the SQL only after it is known to
        // be a column. On false, Where may hold a half-built condition and must be dropped.
        if (!Probe.HasColumn(Keys[i])) return false;
        const std::string name = qx::db::sqlIdentifier(Keys[i]);
        const bool text = Probe.TypeOf(Keys[i]) == qx::db::FieldType::String;
        Where += (i ? " AND " : "") + (text ? "Upper(" + name + ")" : name) + " = :K" + std::to_string(i);
    }
    return true;
}

} // namespace

void TcsImportFromTextFile::ShowProgressTable(const std::string& Text) {
    // Only the second line of the progress window belongs to this method; the first is left to
    // others. An unchanged text returns early, which spares a redraw for each statement of a long
    // run over one table.
    if (!Progress) return;
    std::vector<std::string> lines = Progress->Lines();
    if (lines.size() < 2) lines.resize(2);
    if (lines[1] == Text) return;
    lines[1] = Text;
    Progress->SetLines(lines);
    Progress->UpdateText();
}

std::string TcsImportFromTextFile::GetAnyTableUniqueKey(const std::string& TableName) const {
    // Map keys are upper-case table names, as ImportAdditionalSpr stores them. A missing or blank
    // entry means that records are matched by "ID", that is by their origin.
    const auto it = AnyTableUniqueKeys.find(UpperCaseRus(TableName));
    return it == AnyTableUniqueKeys.end() || Trim(it->second).empty() ? std::string("ID") : UpperCaseRus(Trim(it->second));
}

// ---------------------------------------------------------------------------
// The field writer

void TcsImportFromTextFile::WriteRecordFields(TImportRecord& Record, const std::string& TableName, int IdTypeSpr,
                                              const std::vector<std::string>& Pairs, bool WriteUndescribed,
                                              bool& Changed, bool& HasError, std::string& WrittenFields) {
    // The queue is a member shared with PostAdditions. A record that failed before its additions
    // were posted may have left entries here, and they would otherwise be written under the id of
    // this record.
    additions_.clear();
    const std::string table = UpperCaseRus(TableName);
    // User-defined tables share the field descriptions kept under ANYTABLE and are told apart by
    // IdTypeSpr. LABEL keeps its own descriptions even when it is listed among those tables.
    const std::string kind = AnyTables.count(table) && table != "LABEL" ? std::string("ANYTABLE") : table;
    const std::vector<TSprField>* fields = nullptr;
    try {
        fields = GetSprFields(kind, IdTypeSpr);
    } catch (const std::exception&) {
        // Failing to load the descriptions does not stop the record: HasError is raised below, and
        // the fields can still go in by column type when WriteUndescribed is set.
        fields = nullptr;
    }
    if (!fields) HasError = true;
    const std::string prefix = table + ".";
    // Keeps the items of this table alone; a statement may carry items of others. The name is
    // upper-cased for matching and the value stays exactly as written.
    std::vector<std::pair<std::string, std::string>> own;  // upper name, value as written
    for (const std::string& p : Pairs) {
        const size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = UpperCaseRus(Trim(p.substr(0, eq)));
        if (!fieldBegins(name, prefix)) continue;
        own.push_back({name, p.substr(eq + 1)});
    }
    // Finds the companion item "TABLE.FIELD.ID_TYPE", which names the reference type for FIELD
    // within this one statement.
    auto idType = [&](const std::string& Field) -> std::string {
        for (const auto& [n, v] : own)
            if (n == prefix + Field + ".ID_TYPE") return Trim(v);
        return {};
    };
    const std::string line = joined(Pairs);
    try {
        for (const auto& [name, value] : own) {
            // Companion items are read through idType and are not fields themselves. The test also
            // catches the table's own ID_TYPE, such as COMMONSPR.ID_TYPE, so an importer has to
            // set that column itself.
            if (name.size() >= 8 && name.compare(name.size() - 8, 8, ".ID_TYPE") == 0) continue;
            // What follows the prefix may carry a key name after a dot: "IDX.CODE" is field IDX,
            // whose value is looked up by CODE. Without a dot the sub-key is empty and the
            // referenced table's usual key applies.
            const std::string rest = ReplaceAllText(name, prefix, "");
            const size_t dot = rest.find('.');
            const std::string field = dot == std::string::npos || dot == 0 ? rest : rest.substr(0, dot);
            const std::string subKey = dot == std::string::npos || dot == 0 ? std::string() : rest.substr(dot + 1);
            const TSprField* def = nullptr;
            if (fields)
                for (const TSprField& f : *fields)
                    if (f.Name == field) def = &f;
            if (!def) {
                // A field without a description is written by the type of its column, with no
                // reference lookup. It joins WrittenFields even when the value was already the
                // same, so that list means "handled" and not "changed".
                if (WriteUndescribed && Record.HasColumn(field)) {
                    const qx::db::FieldType type = Record.TypeOf(field);
                    if (ImportValueChanges(type, Record.Get(field), value)) {
                        Record.Set(field, ImportValueOfType(type, value));
                        Changed = true;
                    }
                    WrittenFields += field + ";";
                }
                continue;
            }
            const std::string addition = UpperCaseRus(def->AdditionTableName);
            // A description may place the field in another table. Such a value is still converted
            // here, but it is queued for PostAdditions instead of being set on Record.
            const bool inRecord = addition.empty() || addition == table;
            if (inRecord && !Record.HasColumn(field)) continue;
            std::string fieldSpr = def->FieldSpr;
            // Only a field that names records has a reference to read: a
            // text or number field has none and asks nobody for one.
            const bool reference = def->FieldType == 2 || def->FieldType == 6 || def->FieldType == 11;
            int kindOfRef = 0, refId = 0;
            if (reference) ParseFieldSprRef(fieldSpr, field, kindOfRef, refId, IdTypeSpr);
            // The companion type replaces the described one: with FIELD.ID_TYPE=7 the reference
            // becomes "1;7", and the code is searched among records of type 7.
            if (kindOfRef == 1 && !idType(field).empty()) fieldSpr = "1;" + idType(field);
            // The parent is read from the record as it stands at this moment, so the order of
            // items in the statement matters when a field and its parent field arrive together.
            // Zero means no parent.
            const int parentId =
                def->ParentFieldSpr.empty() || !Record.HasColumn(def->ParentFieldSpr)
                    ? 0
                    : int(Record.Get(def->ParentFieldSpr).isEmpty() ? 0 : Record.Get(def->ParentFieldSpr).asInt64());
            // Reports one value that could not be resolved and lets the loop go on, so the
            // remaining fields are still written. HasError then keeps the importers from issuing a
            // receipt.
            auto recodeFailed = [&](const std::string& Given) {
                Protocol.push_back("***** Не удается завершить процедуру перекодировки: '" + name + "=" + Given);
                Protocol.push_back("      строка: " + line);
                HasError = true;
            };
            qx::db::Value converted;
            // Text runs parallel to converted: it serves the comparison of text fields and is the
            // form in which a value is queued for an addition table. Reference cases replace it by
            // the ids found.
            std::string text = value;
            bool write = true;
            switch (def->FieldType) {
            case 0:
            case 1:
            case 5:
            case 14: converted = qx::db::Value(value); break;
            case 2: {
                // A blank reference leaves the stored one untouched; it does not clear it.
                if (Trim(value).empty()) {
                    write = false;
                    break;
                }
                const int id = RecodeRefValue(fieldSpr, field, value, parentId, subKey);
                if (id < 1) {
                    recodeFailed(value);
                    write = false;
                    break;
                }
                converted = qx::db::Value(int64_t(id));
                text = std::to_string(id);
                break;
            }
            // A whole number that a double would change is refused, not
            // written changed.
            case 3: converted = ImportValueOfType(qx::db::FieldType::Float, value); break;
            case 4: converted = qx::db::Value::date(StrToDateSafe(value), DatePart::Date); break;
            case 6:
            case 11: {
                // Ids are stored with a comma on both sides, so entries resolved to 5 and 12
                // become ",5,12,". An entry that cannot be resolved is reported and left out while
                // the others stay. An empty list clears the field, unlike the single reference
                // above.
                std::string list;
                for (const std::string& entry : splitList(value, ",")) {
                    if (Trim(entry).empty()) continue;
                    const int id = RecodeRefValue(fieldSpr, field, Trim(entry), parentId, subKey);
                    if (id < 1) recodeFailed(Trim(entry));
                    else list += "," + std::to_string(id);
                }
                text = list.empty() ? std::string() : list + ",";
                converted = qx::db::Value(text);
                break;
            }
            case 9: converted = qx::db::Value(int64_t(StrToIntSafe(value))); break;
            case 10: {
                int64_t v = 0;
                // Text that is not a whole number throws to the handler at the end of this method,
                // which ends the loop: later items of the statement are not written, while fields
                // set before it stay set in the record.
                if (!strictInteger(value, v)) throw std::runtime_error("'" + value + "' не является целым числом");
                converted = qx::db::Value(v);
                break;
            }
            case 19:
            case 24: converted = qx::db::Value(StrToDateTimeSafe(value)); break;
            // A field type not listed above is skipped without a message.
            default: write = false;
            }
            if (!write) continue;
            if (!inRecord) {
                // A blank value is not queued, so a statement cannot empty a field of an addition
                // table this way.
                if (!Trim(text).empty()) additions_.push_back({addition + "." + field, text});
                continue;
            }
            // Comparing before Set keeps Changed false for a statement that repeats stored values,
            // which lets the importers skip the write and the action record.
            const qx::db::Value stored = Record.Get(field);
            bool differs = true;
            if (def->FieldType == 3)
                differs = stored.isEmpty() || FormatFloatTwoToSix(stored.asDouble()) != FormatFloatTwoToSix(converted.asDouble());
            else if (def->FieldType == 2 || def->FieldType == 9 || def->FieldType == 10)
                differs = stored.isEmpty() || stored.asInt64() != converted.asInt64();
            else if (def->FieldType == 4 || def->FieldType == 19 || def->FieldType == 24)
                differs = stored.isEmpty() || stored.asDateTime() != converted.asDateTime();
            else
                differs = stored.isEmpty() ? !text.empty() : Trim(stored.asString()) != text;
            if (differs) {
                Record.Set(field, converted);
                Changed = true;
            }
            WrittenFields += field + ";";
        }
    } catch (const TImportValueRefused&) {
        // A refused value belongs to the calling importer, which can then refuse the whole
        // statement. The general handler below would reduce it to a protocol line and let the
        // record be posted.
        throw;
    } catch (const std::exception& e) {
        Protocol.push_back("***** Ошибка при записи значений в БД " + std::string(e.what()));
        Protocol.push_back("      строка: " + line);
        HasError = true;
    }
}

void TcsImportFromTextFile::PostAdditions(int64_t RecordId) {
    // Takes the table of the first entry and gathers all its fields into one row, then starts
    // again with what is left. For A.X, B.Y, A.Z the first pass writes X and Z to A and the second
    // writes Y to B. The importers call it after posting the main record, whose id the rows share.
    while (!additions_.empty()) {
        const std::string table = additions_.front().first.substr(0, additions_.front().first.find('.'));
        TImportRecord row;
        const bool found = row.Open(shop_, table, "Id = :IdSpr", {{"IdSpr", RecordId}});
        // A row that had to be appended is posted even if none of its queued fields turns out to
        // be a column.
        bool changed = !found;
        if (!found) {
            row.Append();
            row.Set("ID", qx::db::Value(RecordId));
        }
        for (auto it = additions_.begin(); it != additions_.end();) {
            // Entries of other tables wait for their own pass. The name is compared up to its dot,
            // so a table whose name merely begins the same way is not mixed in.
            if (it->first.substr(0, it->first.find('.')) != table) {
                ++it;
                continue;
            }
            const std::string field = it->first.substr(table.size() + 1);
            if (row.HasColumn(field) && ImportValueChanges(row.TypeOf(field), row.Get(field), it->second)) {
                row.Set(field, ImportValueOfType(row.TypeOf(field), it->second));
                changed = true;
            }
            // The entry leaves the queue whether it was written, equal or without a column; the
            // outer loop ends because each pass removes at least the entry it started from.
            it = additions_.erase(it);
        }
        if (changed) row.Post();
    }
}

// Turns the text of a reference into a record id according to the kind held in FieldSpr. A failure
// gives -1 and a blank value may give 0, so callers test for an id below 1. Exceptions do not
// leave the method: they go to the protocol and become -1.
int TcsImportFromTextFile::RecodeRefValue(const std::string& FieldSpr, const std::string& FieldName,
                                          const std::string& Value, int ParentId, const std::string& SubKey) {
    int kind = -1, id = 0;
    ParseFieldSprRef(FieldSpr, FieldName, kind, id, 0);
    // Kind 4 is searched through FindLabelId and needs no id; the other kinds cannot be resolved
    // without one.
    if (kind < 0 || (id <= 0 && kind != 4)) return -1;
    try {
        switch (kind) {
        case 0: return FindOrAddSprAttr(id, Value, ParentId);
        case 1: {
            // The value is upper-cased to match Upper(Code). The search is held to one type, so an
            // equal code under another type is not taken.
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT Id FROM CommonSpr WHERE Id_Type = :IdTypeSpr AND Upper(Code) = :Code",
                                               {{"IdTypeSpr", id}, {"Code", qx::db::Value(UpperCaseRus(Trim(Value)))}});
            return r.Empty() ? -1 : int(r.Rows[0][0].asInt64());
        }
        case 4: return FindLabelId(Value);
        case 2: {
            const std::string v = Trim(Value);
            // Without square brackets the value is taken as the id itself, and no query checks
            // that such a record exists.
            if (v.size() < 2 || v.front() != '[' || v.back() != ']') return StrToIntSafe(v);
            const TSelectedRows def = SelectRows(MainConnectionName, "SELECT id, FieldId,TableName FROM DefineAnySpr WHERE Id = :Id",
                                                 {{"Id", id}});
            if (def.Empty()) return -1;
            TImportRecord probe;
            const std::string table = Trim(def.Rows[0][2].asString());
            std::string where;
            TSqlParamValues params;
            // A condition that matches no row opens the table just to learn its columns, against
            // which the names from the value are checked.
            probe.Open(shop_, table, "1 = 0", {});
            int n = 0;
            // Inside the brackets both comma and dot separate conditions: "[CODE=7.KIND=2]" asks
            // for CODE = :P0 AND KIND = :P1 with "7" and "2". A value therefore cannot contain a
            // dot or a comma. Unlike the other key lookups, this one does not ignore case.
            for (const std::string& c : splitList(ReplaceAllText(v.substr(1, v.size() - 2), ".", ","), ",")) {
                const size_t eq = c.find('=');
                const std::string name = UpperCaseRus(Trim(c.substr(0, eq)));
                // Names go into the SQL text while values are bound as parameters, so a name that
                // is not a column stops the lookup. Without an equals sign, name holds the whole
                // piece and is refused here as well.
                if (eq == std::string::npos || !probe.HasColumn(name)) throw std::runtime_error("недопустимое условие " + v);
                where += (n ? " AND " : "") + qx::db::sqlIdentifier(name) + " = :P" + std::to_string(n);
                params.push_back({"P" + std::to_string(n++), qx::db::Value(Trim(c.substr(eq + 1)))});
            }
            TImportRecord found;
            if (!found.Open(shop_, table, where, params)) return -1;
            // The result is read from the column that the definition names in FieldId, which need
            // not be ID.
            const qx::db::Value r = found.Get(Trim(def.Rows[0][1].asString()));
            return r.isEmpty() ? -1 : int(r.asInt64());
        }
        case 3: {
            // The table is sought in three steps, each tried only when the one before found
            // nothing: entries without a comma, where the map key is the table; entries with one,
            // where the table follows the comma; then SystemTables. For id 25, "11_25" yields its
            // key and "11_25,GOODS" yields GOODS.
            std::string table;
            bool system = false;
            for (const auto& [name, entry] : AnyTables)
                if (entry.size() > 3 && entry.find(',') == std::string::npos && StrToIntSafe(entry.substr(3)) == id) table = name;
            if (table.empty())
                for (const auto& [name, entry] : AnyTables)
                    if (const size_t c = entry.find("_" + std::to_string(id) + ","); c != std::string::npos)
                        table = entry.substr(entry.find(',') + 1);
            if (table.empty())
                for (const auto& [name, entry] : SystemTables)
                    if (entry.size() > 3 && StrToIntSafe(entry.substr(3)) == id) {
                        table = name;
                        system = true;
                    }
            if (table.empty()) return -1;
            TImportRecord found;
            if (system) {
                // For system tables a plain positive local id is accepted; a key with an
                // underscore, which names an owner base, is not.
                if (Value.find('_') != std::string::npos || StrToIntSafe(Value) < 1) return -1;
                return found.Open(shop_, table, "Id = :IdInOwner", {{"IdInOwner", StrToIntSafe(Value)}})
                           ? int(found.Id())
                           : -1;
            }
            // A key named in the field itself, after the dot, takes precedence over the key set
            // for the table.
            const std::string key = SubKey.empty() ? GetAnyTableUniqueKey(table) : UpperCaseRus(SubKey);
            if (key != "ID") {
                std::vector<std::string> keys;
                for (const std::string& k : splitList(key, ","))
                    if (!Trim(k).empty()) keys.push_back(Trim(k));
                // With a single key field the whole value belongs to it, dots and commas included.
                // With several it is cut at both: for the key CODE,YEAR the value "A1.2020" gives
                // "A1" and "2020", and the counts must agree.
                std::vector<std::string> values =
                    keys.size() == 1 ? std::vector<std::string>{Value} : splitList(Value, ",.");
                if (Trim(Value).empty()) return 0;
                if (values.size() != keys.size()) throw std::runtime_error("ключ " + key + " не соответствует значению");
                TImportRecord probe;
                probe.Open(shop_, table, "1 = 0", {});
                std::string where;
                TSqlParamValues params;
                if (!keyCondition(probe, keys, where)) throw std::runtime_error("в таблице " + table + " нет поля ключа " + key);
                // Upper-cased because keyCondition wraps text columns in Upper().
                for (size_t i = 0; i < keys.size(); ++i)
                    params.push_back({"K" + std::to_string(i), qx::db::Value(UpperCaseRus(Trim(values[i])))});
                return found.Open(shop_, table, where, params) ? int(found.Id()) : -1;
            }
            int64_t owner = 0, inOwner = 0;
            if (!ReadCrossBaseKey(Value, owner, inOwner)) return -1;
            // A record that originated in this base is found by its own Id. One from another base
            // has a different local Id and is found by the pair of owner and id in that owner; in
            // MAIN the owner stands in IdOwnerDoc.
            if (owner == shop_.IdOwnerBase) return found.Open(shop_, table, "Id = :IdInOwner", {{"IdInOwner", inOwner}}) ? int(found.Id()) : -1;
            return found.Open(shop_, table,
                              table == "MAIN" ? "IdInOwner = :IdInOwner AND IdOwnerDoc = :IdOwner"
                                              : "IdInOwner = :IdInOwner AND IdOwner = :IdOwner",
                              {{"IdInOwner", inOwner}, {"IdOwner", owner}})
                       ? int(found.Id())
                       : -1;
        }
        default: return -1;
        }
    } catch (const std::exception& e) {
        Protocol.push_back("***** Ошибка при получении ID записи: " + std::string(e.what()));
        Protocol.push_back("      строка: " + Value);
        // The failure is returned as an unresolved reference, so the field writer reports that
        // field and goes on with the next.
        return -1;
    }
}

void TcsImportFromTextFile::ApplyBlobFields(TImportRecord& Record, const std::string& Text, const std::string& TableName,
                                            bool& Changed) {
    // The bodies are read from the full statement text and not from the split pairs, which a
    // semicolon in the contents would break.
    std::vector<TExchangeBody> bodies;
    ReadBodies(Text, TableName, bodies, Protocol);
    for (const TExchangeBody& b : bodies) {
        const std::string field = UpperCaseRus(b.Column);
        if (Record.HasColumn(field)) {
            // Binary columns take the bytes untouched; the line-end changes below are for text
            // columns.
            if (Record.TypeOf(field) == qx::db::FieldType::Blob) Record.Set(field, qx::db::Value::blob(b.Bytes));
            else {
                // Goes through plain "\n" first so that an existing "\r\n" does not become
                // "\r\r\n". Line breaks at the end are then cut: "a\r\nb\n" is stored as "a\r\nb".
                std::string text = ReplaceAllText(ReplaceAllText(b.Bytes, "\r\n", "\n"), "\n", "\r\n");
                while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
                Record.Set(field, qx::db::Value(text));
            }
        }
        // Contents are not compared with what is stored, so a statement with a body leads to a
        // write even when nothing differs.
        Changed = true;
    }
}

// ---------------------------------------------------------------------------
// Analytic references

int TcsImportFromTextFile::ImportCommonSpr(const std::string& Given) {
    // Gives the id of the record, -1 when the reference type is missing or unknown, and 0 when the
    // statement was refused or its conditions did not hold. Work goes in the order find, check
    // conditions, check permissions, fill, post, so nothing is set before the statement is known
    // to be allowed.
    ShowProgressTable("Аналитический справочник (COMMONSPR)");
    ++HandledCount;
    const TImportSettings& s = shop_.Service<TImportSettings>();
    std::vector<std::string> pairs = statementPairs(Given);
    const std::string line = Trim(Given);
    const int kind = StrToIntSafe(pairValue(pairs, "COMMONSPR.ID_TYPE"));
    // When adding is switched off, a statement without a type is passed over silently and not
    // counted as refused.
    if (kind < 1) {
        if (s.DoInsertCommonSpr)
            RefuseStatement("***** Невозможно импортировать запись в аналитический справочник. Не определен тип справочника "
                            "(COMMONSPR.ID_TYPE)");
        return -1;
    }
    // Checked before the name is used further down: reading SprNames with an unknown key would add
    // an empty entry to the map.
    if (!SprNames.count(kind)) {
        Protocol.push_back("***** Невозможно импортировать запись в аналитический справочник. ");
        Protocol.push_back("      Не найден тип справочника в таблице DefineSpr. ID = " + std::to_string(kind));
        Protocol.push_back(StatementPlace() + line);
        CountRefused();
        return -1;
    }
    // CODE is the key unless the statement brings its own as "<COMMONSPR.UNIQUEKEY=CODE,NAME>".
    // The opening bracket is part of the item's name and the closing one must end its value;
    // without it the default stays.
    std::string keyList = "CODE";
    {
        bool found = false;
        const std::string k = Trim(pairValue(pairs, "<COMMONSPR.UNIQUEKEY", &found));
        if (found && !k.empty() && k.back() == '>') keyList = UpperCaseRus(Trim(k.substr(0, k.size() - 1)));
    }
    std::vector<std::string> keys;
    for (const std::string& k : splitList(keyList, ","))
        if (!Trim(k).empty()) keys.push_back(Trim(k));
    try {
        TImportRecord record;
        // Opened without rows so that the column types are known before the condition and its
        // parameters are built.
        record.Open(shop_, "CommonSpr", "1 = 0", {});
        std::string where;
        if (keys.empty() || !keyCondition(record, keys, where)) {
            RefuseStatement("***** Не удается вычислить обязательный параметр <" + keyList + ">");
            return 0;
        }
        TSqlParamValues params;
        std::string keyText;
        for (size_t i = 0; i < keys.size(); ++i) {
            // Each key field has to be present in the statement, though its value may be blank;
            // Found is what tells the two apart.
            bool found = false;
            const std::string v = UpperCaseRus(Trim(pairValue(pairs, "COMMONSPR." + keys[i], &found)));
            if (!found) {
                RefuseStatement("***** Не удается вычислить обязательный параметр <" + keyList + ">");
                return 0;
            }
            // Text is bound in upper case to match Upper() in the condition, other columns in
            // their own type.
            params.push_back({"K" + std::to_string(i), record.TypeOf(keys[i]) == qx::db::FieldType::String
                                                           ? qx::db::Value(v)
                                                           : ImportValueOfType(record.TypeOf(keys[i]), v)});
            keyText += (i ? "," : "") + v;
        }
        // The type is added to whatever key was chosen, so a record of another type with the same
        // code is not updated by mistake.
        params.push_back({"IdTypeSpr", kind});
        const bool found = record.Open(shop_, "CommonSpr", where + " AND Id_Type = :IdTypeSpr", params);
        if (!CheckConditions("CommonSpr", record.Query(), upperPairs(pairs))) return 0;
        if (!found) {
            if (!s.DoInsertCommonSpr) {
                RefuseStatement("***** В аналитическом справочнике <" + SprNames[kind] + ">" + " не найден код:" + keyText +
                                " (добавление записей при импорте в справочник запрещено)");
                return 0;
            }
            record.Append();
            record.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("CommonSpr"))));
            // Set here because the field writer skips the ID_TYPE item.
            record.Set("ID_TYPE", qx::db::Value(kind));
            record.Set("STATUS", qx::db::Value(0));
            bool hasCode = false;
            // The code is stored as written, although it is matched in upper case. Without one,
            // the next number of this type's own generator is padded to six places: 42 becomes
            // "000042".
            const std::string code = Trim(pairValue(pairs, "COMMONSPR.CODE", &hasCode));
            record.Set("CODE", qx::db::Value(hasCode && !code.empty()
                                                 ? code
                                                 : PadLeftStr(std::to_string(shop_.GenId->NextId("SPR_" + std::to_string(kind))),
                                                              6, "0")));
        } else if (!s.DoUpdateCommonSpr) {
            // With updating switched off the existing record is left alone, but its id is still
            // returned so that the caller can refer to it.
            return int(record.Id());
        }
        // The id was settled above and the key item is a directive, so neither may reach the
        // writer. CURRENTSALDO is dropped as well: the import does not overwrite it. The writer
        // would otherwise set these by column type, being called with WriteUndescribed on.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [](const std::string& p) {
                                       const std::string n = UpperCaseRus(Trim(p.substr(0, p.find('='))));
                                       return n == "COMMONSPR.ID" || n == "COMMONSPR.CURRENTSALDO" ||
                                              n == "<COMMONSPR.UNIQUEKEY";
                                   }),
                    pairs.end());
        bool changed = false, error = false;
        std::string written;
        // Read before Post and used after it, where it selects the action code and the counter.
        const bool isNew = record.IsNew();
        WriteRecordFields(record, "CommonSpr", kind, pairs, true, changed, error, written);
        ApplyBlobFields(record, Given, "CommonSpr", changed);
        const int64_t id = record.Id();
        try {
            // A new record is posted even when the statement added nothing beyond its key.
            // Additions follow the main record because their rows carry its id.
            if (changed || isNew) {
                record.Post();
                PostAdditions(id);
                WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, "CommonSpr", isNew ? 2 : 1);
                AddCounter(isNew ? "INSERT_COMMONSPR" : "UPDATE_COMMONSPR");
            }
            // The receipt does not depend on a change: a statement that found everything already
            // in place is confirmed too. One with a failed field is not, although its other fields
            // may have been written.
            if (!error) {
                std::string receipt = "CommonSpr.Id_Type=" + std::to_string(kind);
                for (const std::string& k : keys) receipt += ";CommonSpr." + k + "=" + Trim(record.Get(k).toString());
                AddReceiptLine("CommonSpr", std::to_string(id), receipt);
            }
        } catch (const std::exception& e) {
            // Handled apart from the outer errors because the record's id is known here, so the
            // failure can also be noted in the action log, with code 0.
            RefuseStatement("***** Ошибка при записи строки в аналитический справочник: " + std::string(e.what()));
            WriteAction(0, int(id), 0, "Ошибка при импорте из TXT файла: " + FileName, "CommonSpr", 0);
            return 0;
        }
        return int(id);
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при импорте строки аналитического справочника " + std::string(e.what()));
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Attributes, user-defined tables, suppliers, contracts

void TcsImportFromTextFile::ImportSprAttr(const std::string& Given) {
    ShowProgressTable("Справочник атрибутов (SPRATTR)");
    const std::vector<std::string> pairs = statementPairs(Given);
    bool hasType = false, hasName = false;
    const std::string type = pairValue(pairs, "SPRATTR.IDTYPESPR", &hasType);
    const std::string name = Trim(pairValue(pairs, "SPRATTR.NAME", &hasName));
    // A statement without both type and name is left out altogether: it is neither counted as
    // handled nor refused.
    if (!hasType || !hasName) return;
    ++HandledCount;
    int parent = 0;
    const std::string p = Trim(pairValue(pairs, "SPRATTR.IDPARENT"));
    // The parent is written as type, underscore, name: "3_COLOUR" means COLOUR among the
    // attributes of type 3. Without an underscore, or with nothing before it, the attribute has no
    // parent.
    if (const size_t under = p.find('_'); under != std::string::npos && under > 0) {
        int64_t parentKind = 0;
        if (!strictInteger(p.substr(0, under), parentKind)) {
            // A broken parent refuses this statement alone.
            RefuseStatement("***** Ошибка при чтении строки справочника атрибутов: '" + p.substr(0, under) +
                            "' не является номером справочника атрибутов");
            return;
        }
        // A parent that does not exist yet is created here, at the top level. If that fails, the
        // attribute itself goes to the top level instead of being refused.
        parent = FindOrAddSprAttr(int(parentKind), UpperCaseRus(p.substr(under + 1)), 0);
        if (parent < 0) parent = 0;
    }
    if (FindOrAddSprAttr(StrToIntSafe(type), name, parent) < 0) CountRefused();
}

int TcsImportFromTextFile::ImportAdditionalSpr(const std::string& Given, const std::string& TableName) {
    ShowProgressTable("Дополнительный справочник (" + TableName + ")");
    ++HandledCount;
    const std::string prefix = UpperCaseRus(TableName);
    const auto entry = AnyTables.find(prefix);
    if (entry == AnyTables.end()) return 0;
    // An entry such as "10_25,GOODS" holds the permission to add, the permission to update, the
    // definition number 25 and the real table GOODS. Without a comma the name used in the
    // statement is the table itself.
    const std::string permissions = entry->second.substr(0, 2);
    const size_t comma = entry->second.find(',');
    const std::string table = comma == std::string::npos ? prefix : entry->second.substr(comma + 1);
    const int definition = StrToIntSafe(entry->second.substr(3, comma == std::string::npos ? std::string::npos : comma - 3));
    std::vector<std::string> pairs = statementPairs(Given);
    const std::string line = Trim(Given);
    bool hasKey = false;
    const std::string given = Trim(pairValue(pairs, prefix + ".UNIQUEKEY", &hasKey));
    if (hasKey) {
        // The key stays in force for later statements on this table and for references to it,
        // which RecodeRefValue resolves through GetAnyTableUniqueKey. A blank key brings back
        // matching by ID.
        AnyTableUniqueKeys[prefix] = UpperCaseRus(given);
        ++HandledCount;
        // A statement may set the key alone or together with a record. When no other field of the
        // table follows, the work ends here.
        const bool more = std::any_of(pairs.begin(), pairs.end(), [&](const std::string& p) {
            const std::string n = UpperCaseRus(Trim(p.substr(0, p.find('='))));
            return fieldBegins(n, prefix + ".") && n != prefix + ".UNIQUEKEY";
        });
        if (!more) return 0;
    }
    try {
        const std::string key = GetAnyTableUniqueKey(prefix);
        TImportRecord record;
        record.Open(shop_, table, "1 = 0", {});
        std::string where, receipt;
        TSqlParamValues params;
        int64_t owner = 0, inOwner = 0;
        // With a key of fields the record is matched by their values and owner stays 0. With ID it
        // is matched by its origin, which must then be known.
        if (key != "ID") {
            std::vector<std::string> keys;
            for (const std::string& k : splitList(key, ","))
                if (!Trim(k).empty()) keys.push_back(Trim(k));
            if (keys.empty() || !keyCondition(record, keys, where)) {
                RefuseStatement("***** Ошибка при чтении записи справочника пользователя. Недопустимый ключ " + key);
                return 0;
            }
            receipt = prefix + ".UniqueKey=" + key + ";";
            for (size_t i = 0; i < keys.size(); ++i) {
                const std::string v = UpperCaseRus(Trim(pairValue(pairs, prefix + "." + keys[i])));
                params.push_back({"K" + std::to_string(i), record.TypeOf(keys[i]) == qx::db::FieldType::String
                                                               ? qx::db::Value(v)
                                                               : ImportValueOfType(record.TypeOf(keys[i]), v)});
                receipt += prefix + "." + keys[i] + "=" + v + ";";
            }
        } else {
            const std::string id = Trim(pairValue(pairs, prefix + ".ID"));
            // The origin is given either as one item, where "5_120" means record 120 of base 5, or
            // as separate IDOWNER and IDINOWNER items, tried when the first form cannot be read.
            if (!ReadCrossBaseKey(id, owner, inOwner)) {
                owner = StrToIntSafe(pairValue(pairs, prefix + ".IDOWNER"));
                inOwner = StrToIntSafe(pairValue(pairs, prefix + ".IDINOWNER"));
            }
            // Both numbers must be positive, and CanRewriteLocal must allow this owner; otherwise
            // the statement ends without a message.
            if (owner <= 0 || inOwner <= 0 || !CanRewriteLocal(owner)) return 0;
            // Records of this base are known by their own Id, those of other bases by the origin
            // stored with them.
            if (owner == shop_.IdOwnerBase) {
                where = "Id = :IdInOwner";
                params = {{"IdInOwner", inOwner}};
            } else {
                where = std::string(table == "MAIN" ? "IdOwnerDoc" : "IdOwner") + " = :IdOwner AND IdInOwner = :IdInOwner";
                params = {{"IdOwner", owner}, {"IdInOwner", inOwner}};
            }
            receipt = prefix + ".UniqueKey=ID;" + prefix + ".ID=" + std::to_string(owner) + "_" + std::to_string(inOwner);
        }
        const bool found = record.Open(shop_, table, where, params);
        if (!CheckConditions(prefix, record.Query(), upperPairs(pairs))) return 0;
        bool changed = false;
        if (!found) {
            // The first permission character governs adding and the second updating.
            if (permissions[0] != '1') {
                RefuseStatement("***** В справочнике " + table + " не найдена запись с идентификатором: '" + std::to_string(owner) +
                                "-" + std::to_string(inOwner) + "' (добавление записей при импорте запрещено в настройках)");
                return 0;
            }
            record.Append();
            // Makes sure that a new record is posted even if no field of the statement is written.
            changed = true;
            record.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId(table))));
        } else if (permissions.size() < 2 || permissions[1] != '1') {
            // Updating is not permitted, so the record stays as it is and only its id is handed
            // back.
            return int(record.Id());
        }
        // These items identify the record and have been used already. Left in, they would be
        // written as ordinary columns, and ID would replace the local id.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [&](const std::string& p) {
                                       const std::string n = UpperCaseRus(Trim(p.substr(0, p.find('='))));
                                       return n == prefix + ".ID" || n == prefix + ".UNIQUEKEY" ||
                                              n == prefix + ".IDOWNER" || n == prefix + ".IDINOWNER";
                                   }),
                    pairs.end());
        // The origin stays as it is when the record was matched by its fields.
        if (key == "ID") {
            // Compared first so that a repeated import of the same record is not posted for its
            // origin alone.
            if (record.Get("IDOWNER").isEmpty() || record.Get("IDOWNER").asInt64() != owner) {
                record.Set("IDOWNER", qx::db::Value(owner));
                changed = true;
            }
            if (record.Get("IDINOWNER").isEmpty() || record.Get("IDINOWNER").asInt64() != inOwner) {
                record.Set("IDINOWNER", qx::db::Value(inOwner));
                changed = true;
            }
        }
        bool error = false;
        std::string written;
        const bool isNew = record.IsNew();
        // The pairs name the table by its prefix; the writer reads them so.
        WriteRecordFields(record, prefix, definition, pairs, true, changed, error, written);
        ApplyBlobFields(record, Given, prefix, changed);
        const int64_t id = record.Id();
        try {
            if (changed) {
                // The counter and the action log go by the real table, the receipt by the name
                // used in the statement, so that the receipt matches what was sent.
                record.Post();
                PostAdditions(id);
                WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, table, isNew ? 2 : 1);
                AddCounter((isNew ? "INSERT_" : "UPDATE_") + table);
            }
            if (!error) AddReceiptLine(prefix, std::to_string(id), receipt);
        } catch (const std::exception& e) {
            RefuseStatement("***** Ошибка при добавлении/ обновлении записи в справочник пользователя. " + std::string(e.what()));
            return 0;
        }
        return int(id);
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении записи справочника пользователя. " + std::string(e.what()));
        return 0;
    }
}

int TcsImportFromTextFile::FindIdByOwnerKey(const std::string& Key, const std::string& TableName) {
    int64_t owner = 0, inOwner = 0;
    // Zero stands for a key that cannot be read, a record that is not there and a failed query
    // alike; the last also leaves a protocol entry. Callers accept positive ids.
    if (!ReadCrossBaseKey(Key, owner, inOwner)) return 0;
    try {
        TImportRecord r;
        const bool found = owner == shop_.IdOwnerBase
                               ? r.Open(shop_, TableName, "Id = :IdInOwner", {{"IdInOwner", inOwner}})
                               : r.Open(shop_, TableName, "IdOwner = :IdOwner and IdInOwner = :IdInOwner",
                                        {{"IdOwner", owner}, {"IdInOwner", inOwner}});
        return found ? int(r.Id()) : 0;
    } catch (const std::exception& e) {
        Protocol.push_back("***** Ошибка при получении ID записи в таблице " + TableName + " из строки " + Key +
                           "\n. Текст ошибки: " + e.what());
        Protocol.push_back("      строка: " + Line);
        return 0;
    }
}

void TcsImportFromTextFile::ImportContractRows(const std::string& Given) {
    ++HandledCount;
    const std::string S = UpperCaseRus(Trim(Given));
    if (!shop_.UseContracts) {
        // Said in the protocol, not refused: the contract's rows are made all the same.
        Protocol.push_back("***** Работа с договорами не подключена в системе");
        Protocol.push_back(StatementPlace() + Line);
    }
    // Takes the text between the first opening bracket and the next closing one:
    // "CONTRACTSAPPMAKEROW(3_15)" gives "3_15". A missing bracket gives an empty key, which is
    // then refused as not found.
    const size_t open = S.find('('), close = S.find(')', open == std::string::npos ? 0 : open);
    const std::string arg = open == std::string::npos || close == std::string::npos ? std::string()
                                                                                     : S.substr(open + 1, close - open - 1);
    // The command name decides between one appendix and a whole contract, and with it the table
    // searched, the lock taken and the mode of the procedure.
    const bool app = fieldBegins(S, "CONTRACTSAPPMAKEROW(");
    const int id = FindIdByOwnerKey(arg, app ? "ContractsApp" : "Contracts");
    if (id <= 0) {
        RefuseStatement("***** Не найдено приложение к договору из строки " + arg);
        return;
    }
    try {
        // Under the locks every writer of a contract's appendices takes, in
        // their order: an appendix deleted or activated on another
        // workstation meanwhile is met as that one left it, and the goods
        // of the contract keep one row each.
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        OwnGlobalTransaction tx(conn);
        int contract = id, appendix = 0;
        if (app) {
            appendix = id;
            // The id was found before the transaction began, so the appendix may have gone since;
            // an empty result under the lock means just that. The contract number is taken from
            // the held row for the same reason.
            const TSelectedRows held = HoldContractApp(conn, id);
            if (held.Empty()) {
                RefuseStatement("***** Не найдено приложение к договору из строки " + arg);
                return;
            }
            contract = qx::db::intOf(held.Field(0, "IDCONTRACT"));
        } else if (HoldContract(conn, contract).Empty()) {
            RefuseStatement("***** Не найден договор из строки " + arg);
            return;
        }
        // Mode 1 handles the single appendix; mode 0, with appendix 0, handles the contract as a
        // whole.
        ExecStatement(MainConnectionName, "execute procedure CHANGESTATUSCONTRACTSAPP(:IdContract, :IdApp, :Mode)",
                      {{"IdContract", contract}, {"IdApp", appendix}, {"Mode", appendix > 0 ? 1 : 0}});
        // Reached only after the procedure has succeeded; the refusals above return without
        // committing.
        tx.commit();
    } catch (const std::exception& e) {
        RefuseStatement(std::string(app ? "***** Ошибка при формировании спецификации по приложению к договору. Текст ошибки: "
                                        : "***** Ошибка при формировании спецификации по договору. Текст ошибки: ") +
                        e.what());
    }
}

void TcsImportFromTextFile::ImportLabelIn(const std::string& Given) {
    ShowProgressTable("Таблица (LABELIN)");
    // Names and values are both upper-cased, so the supplier's code can be compared directly with
    // Upper(Code).
    const std::vector<std::string> pairs = upperPairs(statementPairs(Given));
    const std::string spr = pairValue(pairs, "LABELIN.IDSPR");
    int supplier = 0;
    // The supplier is written as type, underscore, code: "7_AB12" means code AB12 in type 7. Any
    // other form leaves supplier at 0, which is refused below.
    if (const size_t under = spr.find('_'); under != std::string::npos && under > 0) {
        const int kind = StrToIntSafe(spr.substr(0, under));
        const std::string code = TrimRight(spr.substr(under + 1));
        if (kind > 0 && !code.empty()) {
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT Id FROM CommonSpr WHERE Id_Type = :Kind AND Upper(Code) = :Code",
                                               {{"Kind", kind}, {"Code", qx::db::Value(code)}});
            supplier = r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
        }
    }
    const int label = FindLabelId(TrimRight(pairValue(pairs, "LABELIN.IDLABEL")));
    const std::string line = Trim(Given);
    // Used for links whose supplier or goods cannot be found. It counts the statement as handled
    // as well as refused, since this importer does not count it at the start.
    auto refuse = [&](const std::string& Message) {
        Protocol.push_back("***** " + Message);
        Protocol.push_back("      Строка = " + line);
        CountRefused();
        ++HandledCount;
    };
    if (supplier <= 0) return refuse("Импорт LABELIN. Не удается определить ID поставщика");
    if (label <= 0) return refuse("Импорт LABELIN. Не удается определить ID товара");
    try {
        // Looking first keeps a repeated import from inserting the same pair twice.
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT COUNT(*) FROM LabelIn WHERE IdSpr = :S and IdLabel = :L",
                                           {{"S", supplier}, {"L", label}});
        // An existing link is left as it is, and said so by the driver.
        if (r.Rows[0][0].asInt64() > 0) return;
        try {
            ExecStatement(MainConnectionName, "INSERT INTO LabelIn (IdSpr, IdLabel) VALUES (:S, :L)",
                          {{"S", supplier}, {"L", label}});
            ++HandledCount;
        } catch (const std::exception& e) {
            RefuseStatement("***** Ошибка при записи строки в таблицу <LABELIN>. " + std::string(e.what()));
            // A failed insert counts as handled too, so HandledCount covers refused links and not
            // just the ones added.
            ++HandledCount;
        }
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при импорте строки в таблицу <LABELIN>. " + std::string(e.what()));
        ++HandledCount;
    }
}

// ---------------------------------------------------------------------------
// Cost items

int TcsImportFromTextFile::ImportZatrat(const std::string& Given) {
    ShowProgressTable("Справочник затрат (ZATRAT)");
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const std::vector<std::string> pairs = statementPairs(Given);
    const std::string code = Trim(pairValue(pairs, "ZATRAT.CODE"));
    try {
        TImportRecord record;
        // Codes are kept as written and matched without regard to case.
        const bool found = record.Open(shop_, "Zatrat", "Upper(Code) = :Code", {{"Code", qx::db::Value(UpperCaseRus(code))}});
        if (!CheckConditions("Zatrat", record.Query(), upperPairs(pairs))) return 0;
        // Cost items have no switches of their own in this method: they follow the settings for
        // adding and updating LABEL records.
        if (!found && !s.DoInsertLabel) {
            RefuseStatement("***** В справочнике затрат по документу не найден код: '" + code +
                            "' (Добавление записей при импорте запрещенол в настройках)");
            return 0;
        }
        ++HandledCount;
        // The existing item is returned untouched when updating is off; it has been counted as
        // handled but gets no receipt.
        if (found && !s.DoUpdateLabel) return int(record.Id());
        const bool isNew = !found;
        if (isNew) {
            record.Append();
            record.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("Zatrat"))));
            record.Set("CODE", qx::db::Value(code));
        }
        // Fields go in by column type alone, without field descriptions, reference lookups or a
        // comparison with the stored value. An existing item is therefore posted, counted and
        // logged even when nothing differs.
        for (const std::string& p : pairs) {
            const size_t eq = p.find('=');
            const std::string name = UpperCaseRus(Trim(p.substr(0, eq)));
            // For an item without an equals sign, name holds the whole text, and this test drops
            // it before a value is read.
            if (!fieldBegins(name, "ZATRAT.") || eq == std::string::npos) continue;
            // Seven is the length of "ZATRAT.", which the test above has just confirmed.
            const std::string field = name.substr(7);
            if (field == "ID" || field == "CODE" || !record.HasColumn(field)) continue;
            record.Set(field, ImportValueOfType(record.TypeOf(field), p.substr(eq + 1)));
        }
        try {
            record.Post();
        } catch (const std::exception& e) {
            RefuseStatement("***** Ошибка при записи строки затрат:  " + std::string(e.what()));
            // A failed update still returns the id, because the item exists and can be referred
            // to. A new item that was not stored gives 0.
            return isNew ? 0 : int(record.Id());
        }
        // Receipt, counter and action log come after Post, so a record that was not written leaves
        // none of them.
        AddReceiptLine("Zatrat", std::to_string(record.Id()), "Zatrat.Code=" + code);
        AddCounter(isNew ? "INSERT_ZATRAT" : "UPDATE_ZATRAT");
        WriteAction(0, int(record.Id()), 0, "Импорт из TXT файла: " + FileName, "Zatrat", isNew ? 2 : 1);
        return int(record.Id());
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки затрат:  " + std::string(e.what()));
        return 0;
    }
}
