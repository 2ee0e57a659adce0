#include "core/data/CommonUtilDataSet.h"
#include "platform/os/TextCase.h"
#include "platform/os/NameValue.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csTable.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <type_traits>

using qx::db::DataSet;
using qx::db::Field;
using qx::db::FieldType;
using qx::db::Value;

namespace {



// Numeric in the sense of the classic field groups: the integers, floats and money.
bool isNumeric(FieldType t) {
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt ||
           t == FieldType::Float || t == FieldType::Currency;
}
// Date kinds: date, date-time (time stamp). A time alone is not one.
bool isDateKind(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

void assignAttachment(Field& f, const TRecordAttachment& a) {
    if (f.type() == FieldType::Blob) {
        f.setAsBlob(a.data);
    } else {
        f.setAsString(a.data);
    }
}

// The text a blob or memo field holds.
std::string blobText(const Field& f) { return f.isNull() ? std::string() : f.asBlob(); }

} // namespace

// ------------------------------------------------------------ TRecordStrings

std::string TRecordStrings::NameOf(const std::string& Text) { return qx::os::nameOf(Text); }

std::string TRecordStrings::ValueOf(const std::string& Text) { return qx::os::valueOf(Text); }

void ClearListObjects(TRecordStrings* List) noexcept {
    if (!List) return;
    try {
        List->Clear();
    } catch (...) {
        // The list is dropped by the caller whatever happens; nothing is left to undo.
    }
}

int TRecordStrings::IndexOfName(std::string_view Name) const {
    const std::string wanted = qx::os::upperRus(Name);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (const qx::os::NameValue nv = qx::os::splitNameValue(lines_[i].Text);
            nv.hasEquals && qx::os::upperRus(nv.name) == wanted)
            return static_cast<int>(i);
    return -1;
}

std::string TRecordStrings::Values(std::string_view Name) const {
    const int i = IndexOfName(Name);
    return i < 0 ? std::string() : ValueOf(lines_[static_cast<size_t>(i)].Text);
}

// ------------------------------------------------------- typed assignment

std::string FormatFloatTwoToSix(double X) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", X);
    std::string s = buf;
    if (s == "-0.000000") s = "0.000000";
    const size_t dot = s.find('.');
    while (s.size() > dot + 3 && s.back() == '0') s.pop_back();
    return s;
}

void SetFieldFromStr(Field& F, std::string_view Text) {
    const FieldType t = F.type();
    if (isNumeric(t)) {
        F.setAsFloat(StrToFloatSafe(Text));
    } else if (t == FieldType::String) {
        F.setAsString(Text);
    } else if (isDateKind(t)) {
        F.setAsDateTime(StrToDateTimeSafe(Text));
    } else if (t == FieldType::Blob) {
        F.setAsBlob(std::string(Text));
    } else {
        F.setAsString(Text);
    }
}

void SetFieldFromStrIfChanged(Field& F, std::string_view Text, bool& Changed) {
    const FieldType t = F.type();
    bool differs = true;
    if (isNumeric(t)) {
        differs = FormatFloatTwoToSix(StrToFloatSafe(Text)) != FormatFloatTwoToSix(F.asFloat());
    } else if (t == FieldType::String) {
        differs = std::string(Text) != Trim(F.text());
    } else if (isDateKind(t)) {
        differs = StrToDateTimeSafe(Text).Value != F.asDateTime().Value;
    }
    if (!differs) return;
    SetFieldFromStr(F, Text);
    Changed = true;
}

void SetFieldFromVariant(Field& F, const Variant& V) {
    const FieldType t = F.type();
    if (const Currency* m = V.asMoney(); m && t == FieldType::Currency) {
        F.setAsCurrency(m->raw());
    } else if (isNumeric(t)) {
        F.setAsFloat(VarToFloatSafe(V));
    } else if (t == FieldType::String) {
        F.setAsString(V.toString());
    } else if (isDateKind(t)) {
        F.setAsDateTime(VarToDateSafe(V));
    } else {
        F.setValue(qx::db::storedValue(V));
    }
}

void FieldToVariant(const Field& F, Variant& V) {
    const FieldType t = F.type();
    if (t == FieldType::Currency) {
        V = Variant(Currency::fromRaw(F.asCurrency()));
    } else if (isNumeric(t)) {
        V = Variant(F.asFloat());
    } else if (t == FieldType::String) {
        V = Variant(F.asString());
    } else if (isDateKind(t)) {
        V = Variant(F.asDateTime());
    } else {
        V = F.value();
    }
}

std::string FieldToDisplayStr(const Field& F) {
    const FieldType t = F.type();
    if (qx::db::isIntegerType(t)) return std::to_string(F.asLargeInt());
    if (isNumeric(t)) return FormatFloatTwoToSix(F.asFloat());
    if (t == FieldType::String) return F.asString();
    if (isDateKind(t)) return DateTimeToStrOrEmpty(F.asDateTime());
    return F.text();
}

bool FieldAsBool(const Field& F) {
    if (F.type() == FieldType::Boolean) return F.asBoolean();
    if (F.type() == FieldType::String) return UpperCaseRus(F.asString()) == "T";
    try {
        return F.asInteger() == 1;
    } catch (...) {
        return false;
    }
}

void WarnFieldTruncation(const Field& F, std::string_view Value, std::string_view Caption) {
    if (F.type() != FieldType::String || F.size() <= 0) return;
    if (Utf8Length(Trim(Value)) <= F.size()) return;
    ShowWarning("Длина поля <" + std::string(Caption) + "> (" + std::to_string(F.size()) +
                ") не позволяет сохранить полностью значение " + std::string(Value) + "\r" + "Будет записано " +
                SubStr(Value, 1, F.size()));
}

void NullNumericFieldsToZero(DataSet& D) {
    if (!D.editing()) return;
    for (int i = 0; i < D.fieldCount(); ++i) {
        Field& f = D.field(i);
        const FieldType t = f.type();
        if ((t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float ||
             t == FieldType::Currency) &&
            f.isNull())
            f.setAsInteger(0);
    }
}

void ClearEmptyStringFields(DataSet& D) {
    if (!D.editing()) return;
    for (int i = 0; i < D.fieldCount(); ++i) {
        Field& f = D.field(i);
        if (f.type() == FieldType::String && f.asString().empty()) f.setAsString("");
    }
}

// --------------------------------------------------------------- copying

void CopySameNamedFields(const DataSet& Source, DataSet& Dest) {
    for (int i = 0; i < Source.fieldCount(); ++i) {
        const Field& s = Source.field(i);
        if (Field* d = Dest.findField(s.name())) {
            try {
                d->setValue(s.value());
            } catch (...) {
                LogSwallowedError("CopySameNamedFields: " + s.name());
            }
        }
    }
}

void CopyRecordFields(const DataSet& Source, DataSet& Dest) {
    if (!Dest.editing()) return;
    for (int i = 0; i < Source.fieldCount(); ++i) {
        const Field& s = Source.field(i);
        Field* d = Dest.findField(s.name());
        if (!d) continue;
        switch (s.type()) {
            case FieldType::Blob: d->setAsBlob(blobText(s)); break;
            case FieldType::Memo:
            case FieldType::Unknown: break;
            default: d->setValue(s.value()); break;
        }
    }
}

std::vector<std::string> CommonFieldNames(const DataSet& Query1, const DataSet& Query2) {
    std::vector<std::string> out;
    auto listed = [&](const std::string& n) { return std::find(out.begin(), out.end(), n) != out.end(); };
    for (int i = 0; i < Query1.fieldCount(); ++i) {
        const std::string& n = Query1.field(i).name();
        if (Query2.findField(n) && !listed(UpperCaseRus(n))) out.push_back(UpperCaseRus(n));
    }
    for (int i = 0; i < Query2.fieldCount(); ++i) {
        const std::string& n = Query2.field(i).name();
        if (Query1.findField(n) && !listed(UpperCaseRus(n))) out.push_back(UpperCaseRus(n));
    }
    return out;
}

bool CopyFieldsByList(const DataSet& Source, TcsQuery& Dest, const std::vector<std::string>& Names) {
    if (!Dest.editing()) {
        ShowMessage(Dest.name() + " должен находиться в режиме редактирования");
        return false;
    }
    for (const std::string& n : Names) Dest.fieldByName(n).setValue(Source.fieldByName(n).value());
    return true;
}

// -------------------------------------------------------------- snapshots

void RecordToStrings(const DataSet& D, TRecordStrings& List) {
    List.Clear();
    for (int i = 0; i < D.fieldCount(); ++i) {
        const Field& f = D.field(i);
        const std::string name = UpperCaseRus(f.name());
        if (qx::db::isBlobType(f.type()))
            List.Add(name + "=", TRecordAttachment::strings(blobText(f)));
        else
            List.Add(name + "=" + f.text());
    }
}

void StringsToRecord(DataSet& D, const TRecordStrings& List) {
    for (const auto& line : List.Lines()) {
        Field* f = D.findField(TRecordStrings::NameOf(line.Text));
        if (!f) continue;
        if (line.Object) {
            assignAttachment(*f, *line.Object);
            continue;
        }
        try {
            f->setAsString(List.Values(f->name()));
        } catch (...) {
            LogSwallowedError("the field " + f->name() + " of a list");
        }
    }
}

bool StringsToRecordIfChanged(TcsQuery& Query, const TRecordStrings& List) {
    bool changed = false;
    for (const auto& line : List.Lines()) {
        Field* f = Query.findField(TRecordStrings::NameOf(line.Text));
        if (!f) continue;
        if (line.Object) {
            if (line.Object->kind == TRecordAttachment::Kind::Stream || blobText(*f) != line.Object->data) {
                assignAttachment(*f, *line.Object);
                changed = true;
            }
            continue;
        }
        try {
            const std::string value = List.Values(f->name());
            if (f->text() != value) {
                f->setAsString(value);
                changed = true;
            }
        } catch (...) {
            LogSwallowedError("the field " + f->name() + " of a list");
        }
    }
    return changed;
}

void ValuesToRecord(DataSet& D, const TRecordStrings& List) {
    if (!D.editing()) return;
    for (int i = 0; i < D.fieldCount(); ++i) {
        Field& f = D.field(i);
        if (f.name().empty()) continue;
        const int at = List.IndexOfName(f.name());
        if (at < 0) {
            if (f.type() == FieldType::String && f.isNull()) f.setAsString("");
            continue;
        }
        const TRecordStrings::Line& line = List[at];
        const std::string text = TRecordStrings::ValueOf(line.Text);
        switch (f.type()) {
            case FieldType::Date:
            case FieldType::DateTime: {
                const TDateTime d = StrToDateTimeSafe(text);
                if (d.Value == 0)
                    f.clear();
                else
                    f.setAsDateTime(d);
                break;
            }
            case FieldType::SmallInt:
            case FieldType::Integer:
                if (text == "NOTDEFINE")
                    f.clear();
                else
                    f.setAsInteger(StrToIntSafe(text));
                break;
            case FieldType::Float:
            case FieldType::Currency: f.setAsFloat(StrToFloatSafe(text)); break;
            case FieldType::String: f.setAsString(text); break;
            default:
                if (line.Object)
                    assignAttachment(f, *line.Object);
                else
                    f.setAsString(text);
                break;
        }
    }
}

void RecreateQueryFields(TcsQuery& Query) {
    Query.close();
    std::vector<qx::db::FieldDef> defs = Query.Provider().describe(Query.SqlText());
    std::vector<qx::db::FieldDef> kept;
    for (const auto& d : defs) {
        if (!IsHandledFieldType(d.type)) {
            Query.fieldDefs() = kept;
            ShowMessage("Тип поля '" + d.name + "' не найден");
            return;
        }
        kept.push_back(d);
    }
    Query.fieldDefs() = kept;
}

// ------------------------------------------------------------ cached changes

namespace {

bool reportApplyError(const std::exception& e, std::string* Error) {
    ShowMessage("Ошибка при записи данных: <" + std::string(e.what()) + ">");
    if (Error) *Error = e.what();
    return false;
}

} // namespace

bool ApplyQueryUpdates(TqxQuery& Query, bool Commit, std::string* Error) {
    try {
        Query.ApplyUpdates();
        if (Commit) Query.CommitUpdates();
        return true;
    } catch (const std::exception& e) {
        return reportApplyError(e, Error);
    }
}

bool ApplyBDEQueryUpdates(TcsBDEQuery& Query, bool Commit, std::string* Error) {
    try {
        if (Query.editing()) Query.post();
        Query.ApplyUpdates();
        if (Commit) Query.CommitUpdates();
        return true;
    } catch (const std::exception& e) {
        return reportApplyError(e, Error);
    }
}

// -------------------------------------------------------------- reopening

namespace {

// Closes and opens D with its controls off; `restore` then puts the cursor
// back from the bookmark taken before. Controls are enabled fully at the
// end, also when the reopening fails.
void reopenWithControlsOff(DataSet& D, const std::function<void(const qx::db::Bookmark&)>& restore) {
    const qx::db::Bookmark b = D.active() ? D.bookmark() : qx::db::Bookmark{};
    D.disableControls();
    try {
        D.close();
        D.open();
        restore(b);
    } catch (...) {
        D.enableControlsFully();
        throw;
    }
    D.enableControlsFully();
}

// Reopens and returns to the bookmark (tested first when `checkValid`),
// then, when the record there has another key, looks the key up (the first
// record when it is gone). Controls are enabled fully at the end.
template <class Key>
void reopenAtKey(DataSet& D, std::string_view keyField, bool checkValid,
                 const std::function<Key(const Field&)>& read, const std::function<bool(const Key&)>& wanted) {
    Key key{};
    try {
        if (D.active())
            if (Field* f = D.findField(keyField)) key = read(*f);
    } catch (...) {
        // No current key (an empty or unreadable row): the reopened set starts at its first row.
    }
    reopenWithControlsOff(D, [&](const qx::db::Bookmark& b) {
        try {
            if (!b.empty() && (!checkValid || D.bookmarkValid(b))) D.gotoBookmark(b);
        } catch (...) {
            // The row of the bookmark is gone: the set stays where the reopen put it.
        }
        if (wanted(key)) {
            try {
                Field* f = D.findField(keyField);
                if (f && read(*f) != key) {
                    Value v;
                    if constexpr (std::is_same_v<Key, std::string>)
                        v = Value(key);
                    else
                        v = Value(static_cast<long long>(key));
                    if (!D.locate(keyField, v)) D.first();
                }
            } catch (...) {
                LogSwallowedError("reopen at key " + std::string(keyField));
            }
        }
    });
}

void reopenById(DataSet& D, std::string_view keyField, bool checkValid) {
    reopenAtKey<int64_t>(
        D, keyField, checkValid, [](const Field& f) { return f.asLargeInt(); },
        [](const int64_t& id) { return id > 0; });
}

} // namespace

void RefreshQueryById(TcsQuery& Query) { reopenById(Query, "Id", true); }

void RefreshBDEQueryById(TcsBDEQuery& Query) { reopenById(Query, "Id", false); }

void RefreshDataSetByKey(DataSet& D, std::string_view KeyField) { reopenById(D, KeyField, false); }

void RefreshDataSetByStrKey(TcsQuery& Query, std::string_view KeyField) {
    reopenAtKey<std::string>(
        Query, KeyField, false, [](const Field& f) { return f.asString(); },
        [](const std::string& s) { return !s.empty(); });
}

void RefreshDataSet(DataSet& D) {
    reopenWithControlsOff(D, [&D](const qx::db::Bookmark& b) {
        if (!b.empty() && D.bookmarkValid(b)) D.gotoBookmark(b);
    });
}

void RefreshDataSetAtBookmark(DataSet& D) {
    reopenWithControlsOff(D, [&D](const qx::db::Bookmark& b) {
        try {
            if (!b.empty()) D.gotoBookmark(b);
        } catch (...) {
            // The row of the bookmark is gone: the set stays where the reopen put it.
        }
    });
}

void RefreshDataSetSafe(TcsTable& Table) {
    if (!Table.active()) {
        Table.open();
        return;
    }
    if (Table.bof() && Table.eof()) {
        Table.close();
        Table.open();
        return;
    }
    try {
        Table.refresh();
        return;
    } catch (...) {
        // A table that cannot refresh itself is moved on below instead.
    }
    try {
        Table.next();
        if (Table.eof()) {
            Table.last();
            Table.prior();
        }
        Table.refresh();
    } catch (...) {
        Table.close();
        Table.open();
    }
}
