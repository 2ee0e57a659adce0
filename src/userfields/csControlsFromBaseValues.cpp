// Reading values into a card, checking them and writing them back.

#include "userfields/csControlsFromBase.h"
#include "userfields/GoodsPickerHook.h"
#include "userfields/UserFieldFrames.h"
#include "userfields/CardDesignHook.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/base/csPanelEditMemo.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "users/User.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

using namespace qx::ui;
namespace fs = std::filesystem;

namespace {

constexpr int kUnixEpochDay = 25569;  // 01.01.1970 in days since 30.12.1899

// A stored value of exactly 0 stands for no date. Otherwise the day count is shifted to the 1970
// epoch and the ticks become whole seconds: day 25570 with ticks for 06:00 gives 25570 - 25569 = 1
// day after 01.01.1970, that is 02.01.1970 06:00. Parts of a second are dropped by the integer
// division.
std::optional<DateTimeEdit::Moment> momentOf(TDateTime moment) {
    if (moment.Value == 0) return std::nullopt;
    const qx::db::DayTicks dt = qx::db::toDayTicks(moment);
    return DateTimeEdit::Moment(std::chrono::sys_days(std::chrono::days(dt.days - kUnixEpochDay))) +
           std::chrono::seconds(dt.ticks / qx::db::DayTicks::kTicksPerSecond);
}
// The days since 30.12.1899 of a moment.
int dayOf(DateTimeEdit::Moment m) {
    // The floor matters for moments before 1970, where plain truncation would round towards the
    // later day: 31.12.1969 18:00 is a quarter of a day before the epoch, floors to -1 and gives
    // 25568, while truncation would give 25569.
    return int(std::chrono::floor<std::chrono::days>(m).time_since_epoch().count()) + kUnixEpochDay;
}

DateTimeEdit::Moment today() {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

// Reads a whole number and falls back to Default for empty text, text that is no number and
// numbers outside the range of int, so callers can pass -1 to tell "no number" from a real 0.
int toInt(std::string_view Text, int Default = 0) {
    const std::string t = Trim(Text);
    if (t.empty()) return Default;
    try {
        size_t used = 0;
        const int v = std::stoi(t, &used);
        // stoi stops at the first character it can't use, so the count of characters read is
        // compared with the length: "12" gives 12, but "12a" uses 2 of 3 characters and gives
        // Default.
        return used == t.size() ? v : Default;
    } catch (...) {
        return Default;
    }
}
// Accepts a decimal comma as well as a point, so "12,5" gives 12.5. Text that doesn't begin with a
// number, or a number too large for a double, makes stod throw and counts as 0. Unlike toInt, text
// after the number is ignored.
double toDouble(std::string_view Text) {
    try {
        return std::stod(ReplaceSubStr(",", Trim(Text), "."));
    } catch (...) {
        return 0;
    }
}
// to_string writes six decimals, and the useless ones are cut off: 12.5 becomes "12.500000" and
// then "12.5", while 3 becomes "3.000000", then "3." and "3". Anything beyond the sixth decimal is
// rounded away.
std::string numberText(double v) {
    std::string s = std::to_string(v);
    // Zeros may be cut only behind a point. Without this test a text such as "100" would shrink to
    // "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// Finds the first item that equals Text exactly, case and spaces included. The -1 for "not found"
// can be handed straight to setItemIndex, where it means no selection.
int indexOfItem(const ComboBox& Box, std::string_view Text) {
    const std::vector<std::string>& items = Box.items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == Text) return int(i);
    return -1;
}

// Tells whether the field's value lives in a table other than the one the definition names as its
// own. The comparison is exact, so names that differ only in case count as two tables.
bool storedApart(const TUserFieldDefinition& d) {
    return !d.AdditionTableName.empty() && d.AdditionTableName != Trim(d.TableName);
}

// Storing V under K: a line is kept also for an empty V, so that a cleared
// field clears its column.
void storeValue(TRecordStrings& List, const std::string& Key, const std::string& Value,
                std::shared_ptr<TRecordAttachment> Object = nullptr) {
    // The list is rebuilt and moved in at the end, which keeps the order of the lines. The first
    // line whose name matches, whatever its case, is replaced and takes the new spelling; its
    // attachment stays unless a new one is given. Lines "Name=a" and "Id=5" with NAME and an empty
    // value become "NAME=" and "Id=5". An unknown key is added at the end.
    TRecordStrings copy;
    bool found = false;
    for (const TRecordStrings::Line& l : List.Lines())
        if (!found && UpperCaseRus(TRecordStrings::NameOf(l.Text)) == UpperCaseRus(Key)) {
            copy.Add(Key + "=" + Value, Object ? Object : l.Object);
            found = true;
        } else {
            copy.Add(l.Text, l.Object);
        }
    if (!found) copy.Add(Key + "=" + Value, Object);
    List = std::move(copy);
}

} // namespace

// This is the one rule by which the reading, checking, writing and rights methods find a field's
// control in the container, so the controls must carry exactly these names. Filter mode changes
// some of them: a type 3 field PRICE is N_PRICE on a card and N_PRICE_1 in a filter. Types 20, 21
// and 22 get a P_ name here and reach the default branches of ReadData and WriteData, where a
// TcsUserFieldFrame is handled.
std::string TcsControlsFromBase::ControlName(const TUserFieldDefinition& d) const {
    switch (d.FieldType) {
    case 0: case 14: return "E_" + d.FieldName;
    case 1: case 2: case 6: case 7: case 8: case 12: case 15: case 20: case 21: case 22: return "P_" + d.FieldName;
    case 3: return "N_" + d.FieldName + (FilterMode ? "_1" : "");
    case 4: case 19: case 24: return "D_" + d.FieldName + (FilterMode ? "_1" : "");
    case 5: case 10: return (FilterMode ? "P_" : "B_") + d.FieldName;
    case 23: return "B_" + d.FieldName;
    case 9: return (FilterMode ? "BB_" : "CHB_") + d.FieldName;
    case 11: return "G_" + d.FieldName;
    case 13: return "btn_" + d.FieldName;
    default: return {};
    }
}

// Gives the column under which ReadData looks the field up in its record. With prefixed names a
// field stored apart is expected in the record itself as table_field, and other fields as prefix
// plus field. Both are cut to 25 characters, so the names in one record have to differ within that
// length.
std::string TcsControlsFromBase::RecordFieldName(const TUserFieldDefinition& d) const {
    if (!PrefixedFieldNames) return d.FieldName;
    if (storedApart(d)) return SubStr(d.AdditionTableName + "_" + d.FieldName, 1, 25);
    return SubStr(FieldNamePrefix + d.FieldName, 1, 25);
}

// Turns a stored picture name into a full path. The three outcomes differ for the caller: an empty
// string means the record has no picture, a path is a name inside the folder, and no value means
// the name was refused and the user has been warned.
std::optional<std::string> TcsControlsFromBase::PictureFile(std::string_view Name) const {
    // Stored names were written with "\" between folders.
    const std::string name = ReplaceAllText(Trim(Name), "\\", "/");
    if (name.empty()) return std::string();
    // Without a folder of its own the card reads the reports' picture folder
    // (the report variable IMAGE_PATH) that card scripts name the files by.
    std::string base = PictureFolder;
    if (base.empty() && ReportVariables().Exists("IMAGE_PATH"))
        base = ReplaceAllText(Trim(ReportVariables().Get("IMAGE_PATH").toString()), "\\", "/");
    std::error_code ec;
    // weakly_canonical resolves links and ".." but accepts a path whose last parts don't exist
    // yet. Folder and file both go through it before they are compared; otherwise a name like
    // "a/../../x.png" would look as if it began inside the folder.
    const fs::path folder = fs::weakly_canonical(fs::path(base.empty() ? "." : base), ec);
    // A full name counts only where it lies inside that folder.
    const bool absolute = fs::path(name).is_absolute();
    const fs::path file = fs::weakly_canonical(absolute ? fs::path(name) : folder / fs::path(name), ec);
    const fs::path rel = file.lexically_relative(folder);
    // With the folder /pics, "a/1.png" gives the relative path "a/1.png" and passes, while
    // "../x.png" resolves to /x.png, gives "../x.png" and is refused. A full name is refused too
    // when no folder is set, as there is nothing to measure it against. The test for an empty path
    // must come before *rel.begin(), which has no element to read in an empty path.
    if (ec || (absolute && base.empty()) || rel.empty() || *rel.begin() == "..") {
        ShowWarning("Файл " + name + " находится вне папки рисунков");
        return std::nullopt;
    }
    return file.string();
}

// A type 0 field is made secret by a line in its InterfaceValues: "SECRET=16" gives 16. Other
// types, a missing line and a negative number all give 0, which means an ordinary field.
int SecretFieldTypedLength(const TUserFieldDefinition& Field) {
    if (Field.FieldType != 0) return 0;
    const std::string n = Trim(qx::os::valueOfName(qx::os::splitLines(Field.InterfaceValues), "SECRET"));
    return n.empty() ? 0 : std::max(0, StrToIntSafe(n));
}

// ReadData and WriteData both ask this before they open or protect a value, so the two sides agree
// on which fields are kept in protected form.
bool IsSecretField(const TUserFieldDefinition& Field) { return SecretFieldTypedLength(Field) > 0; }

// Fills the controls from the record or, with UseDefaults, from the defaults in the definitions.
// For each definition with Status of 0 or more it finds the row that holds the value, puts the
// value into the control in the form its type needs, and notes its text in FormulaValues. The
// change handler runs once all fields are filled.
void TcsControlsFromBase::ReadData(const std::vector<TUserFieldDefinition>& Definitions, qx::db::DataSet* Record,
                                   bool UseDefaults, Control* Container) {
    FirstFocusControl = nullptr;
    // One query per addition table, keyed by the table's name in upper case. Three fields of the
    // same table thus share one SELECT and one row.
    std::map<std::string, std::unique_ptr<TcsViewQuery>> additions;
    // The destructor clears Loading on every way out, including the rethrow at the end, so a
    // failed load can't leave the card marked as loading.
    struct LoadingOff {
        bool& flag;
        ~LoadingOff() { flag = false; }
    } off{Loading};
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        // The id is 0 when there is no active record, no Id column, no row or a NULL in Id. The
        // tests run from left to right, so findField is reached only on an active record and its
        // result is read only if the column exists.
        const int recordId = Record && Record->active() && Record->findField("Id") && !Record->isEmpty()
                                 ? int(Record->findField("Id")->value().isNull() ? 0 : Record->findField("Id")->value().asInt64())
                                 : 0;
        for (const TUserFieldDefinition& d : Definitions) {
            if (d.Status < 0) continue;
            const std::string column = RecordFieldName(d);
            qx::db::DataSet* source = Record && Record->active() && !Record->isEmpty() ? Record : nullptr;
            // With prefixed names the record already carries the columns of the addition tables,
            // so no query is made. Virtual fields have no column to look for in either place.
            if (!PrefixedFieldNames && storedApart(d) && d.IsVirtual == 0) {
                const std::string key = UpperCaseRus(d.AdditionTableName);
                auto it = additions.find(key);
                if (it == additions.end() && Record) {
                    auto q = std::make_unique<TcsViewQuery>();
                    q->SetSQLConnection(&conn);
                    q->SetSQL("SELECT * FROM " + CheckedTableName(conn, d.AdditionTableName) + "\nWHERE Id = :Id");
                    q->ParamByName("Id") = qx::db::Value(recordId);
                    q->open();
                    it = additions.emplace(key, std::move(q)).first;
                }
                // If the addition table has no row for this record, the source becomes null
                // instead of falling back to Record. A column of the same name in the main record
                // is therefore never taken for this field's value.
                source = it != additions.end() && !it->second->isEmpty() ? it->second.get() : nullptr;
            }
            qx::db::Field* field = source && d.IsVirtual == 0 ? source->findField(column) : nullptr;
            // Keeps "no column or no row" apart from "the column is NULL". A type 5 list, for
            // example, searches for its empty text in the second case but goes straight to no
            // selection in the first.
            const bool read = field != nullptr;
            const qx::db::Value value = read ? field->value() : qx::db::Value::null();
            const std::string valueText = read && !value.isNull() ? value.asString() : std::string();
            // A default may name other fields and report variables; an
            // expression default (IsFormula 2) is computed.
            std::string defaultText = d.DefaultValue;
            // An expression default is put into braces before it is evaluated, so A+B is passed on
            // as {A+B}; other text is evaluated only if it contains "[". The result serves the
            // text, picker and id list types. Numbers, dates, lists, check boxes and colours take
            // d.DefaultValue as it stands.
            if (UseDefaults && (d.IsFormula == 2 || defaultText.find('[') != std::string::npos))
                defaultText = EvaluateFieldFormula(d.IsFormula == 2 ? "{" + defaultText + "}" : defaultText, d.FieldName);
            // A missing control gives null here and one of an unexpected class gives null in the
            // casts below, so such a field is passed over without an error.
            Control* control = dynamic_cast<Control*>(Container->findComponent(ControlName(d)));
            std::string formulaValue;
            try {
                switch (d.FieldType) {
                case 0: case 14:
                    if (auto* e = dynamic_cast<Edit*>(control)) {
                        // A secret that cannot be opened here (no key, another
                        // key) shows empty; typing a new one replaces it.
                        if (IsSecretField(d) && !UseDefaults)
                            e->setText(RevealSettingSecret(valueText, SecretFieldContext(d.FieldName)).value_or(""));
                        else
                            e->setText(UseDefaults ? defaultText : valueText);
                        // Texts go into FormulaValues in single quotes, while numbers and check
                        // boxes go in bare, so a formula can tell text from a number.
                        formulaValue = "'" + e->text() + "'";
                    }
                    break;
                case 1: case 2:
                    // In a filter a type 2 picker isn't filled from the record; a type 1 field
                    // still is.
                    if (FilterMode && d.FieldType == 2) break;
                    if (auto* p = dynamic_cast<TcsPanelCode*>(control)) {
                        int kind = 0, id = 0;
                        ParseFieldSprRef(d.FieldSpr, d.FieldName, kind, id, d.IdTypeSpr);
                        // A picker narrowed for the previous record starts over, then
                        // a dependent one is narrowed by its parent's value again.
                        const bool dependent = !Trim(d.ParentFieldSpr).empty() && !Trim(d.RelationFieldForParent).empty();
                        if (d.FieldType == 2) {
                            // Both hooks are optional, and an unset one leaves the filter alone.
                            // PrepareQueries follows only if SetExtraFilter returned true.
                            if (kind == fskAnalytic && UserFieldGoodsHooks().SetExtraFilter &&
                                UserFieldGoodsHooks().SetExtraFilter(*p, ""))
                                p->PrepareQueries();
                            else if (kind == fskAnyTable && UserFieldAnyTablePanelHooks().SetFilter)
                                UserFieldAnyTablePanelHooks().SetFilter(*p, "");
                            if ((kind == fskAnyTable || kind == fskGoods) && dependent && p->BeforeButtonClick)
                                p->BeforeButtonClick(p);
                        }
                        // Packet input hands the chosen record over in a script constant.
                        if (d.FieldType == 2 && IsNewRecord && PacketInputMode > 0 &&
                            UpperCaseRus(d.FieldName) == UpperCaseRus(PacketInputField)) {
                            // The id stays 0 when there is no shop, the constant is empty or its
                            // text is no number, and the picker is then cleared. This branch comes
                            // before the default and the record, so in packet input the chosen
                            // record wins over both.
                            int chosen = 0;
                            if (MainShop) {
                                const ::Variant v = MainShop->GetConst("PI_" + PacketInputField);
                                chosen = v.isEmpty() ? 0 : toInt(v.toString());
                            }
                            if (chosen > 0) p->SetIdValue(chosen);
                            else p->SetCodeText("");
                        } else if (UseDefaults) {
                            if (!defaultText.empty()) p->SetCodeText(defaultText);
                        } else if (d.FieldType == 1) {
                            p->SetCodeText(valueText);
                        } else if (read && !value.isNull() && value.asInt64() > 0) {
                            p->SetIdValue(int(value.asInt64()));
                        } else {
                            p->SetCodeText("");
                        }
                        // The record is looked up again under the narrowed filter.
                        if (d.FieldType == 2 && !UseDefaults && (kind == fskAnyTable || kind == fskGoods) && dependent &&
                            p->IdValue() > 0)
                            p->UserSetCode();
                        // A type 2 picker with nothing chosen gives a quoted space for an analytic
                        // and an empty text for the other kinds. Otherwise type 1 contributes its
                        // code and type 2 the name it shows, both quoted.
                        if (d.FieldType == 2 && p->IdValue() < 1) formulaValue = kind == fskAnalytic ? "' '" : "";
                        else formulaValue = "'" + (d.FieldType == 1 ? p->CodeText() : p->EditNameText()) + "'";
                    }
                    break;
                case 6:
                    if (auto* f = dynamic_cast<TcsPanelFewCode*>(control)) {
                        f->SetIdList(UseDefaults ? defaultText : valueText);
                        formulaValue = "'" + (f->Edit() ? f->Edit()->text() : std::string()) + "'";
                    }
                    break;
                case 11:
                    if (auto* g = dynamic_cast<TcsListIdGrid*>(control)) g->SetListId(UseDefaults ? defaultText : valueText);
                    break;
                case 12:
                    if (control && UserFieldDetailHooks().Read && !FilterMode) {
                        // The rows hang on the parent field's value, the record's id as a rule.
                        const std::string parent = UpperCaseRus(Trim(d.ParentFieldSpr));
                        qx::db::Field* key = Record && Record->active() && !Record->isEmpty()
                                                 ? Record->findField(parent.empty() ? std::string("ID") : parent)
                                                 : nullptr;
                        // The parent's value is the master key. If the record lacks that column or
                        // it is NULL, the record's own id serves, which is 0 when there is no
                        // record.
                        const int master = key && !key->isNull() ? int(key->asInteger()) : recordId;
                        UserFieldDetailHooks().Read(*control, master, IsNewRecord && CopySourceId > 0);
                    }
                    break;
                case 3:
                    if (auto* n = dynamic_cast<TEditNumber*>(control)) {
                        // NULL and a missing column both show as 0, so afterwards an empty number
                        // can't be told from a stored zero. CheckData follows the same rule and
                        // treats 0 as not filled in.
                        n->SetValue(UseDefaults ? toDouble(d.DefaultValue) : read && !value.isNull() ? value.asNumber() : 0);
                        formulaValue = numberText(n->GetValue());
                    }
                    break;
                case 4: case 19: case 24:
                    if (auto* e = dynamic_cast<DateTimeEdit*>(control)) {
                        // A required date is filled in for the user on a card, but not in a
                        // filter, where a date nobody chose would narrow the result. Type 24 is
                        // exempt as well.
                        const bool required = d.Is_Always == 1 && !FilterMode && d.FieldType != 24;
                        std::optional<DateTimeEdit::Moment> m;
                        if (UseDefaults) {
                            if (!Trim(d.DefaultValue).empty()) m = DateTimeEdit::parse(d.DefaultValue, e->kind());
                            if (!m && required) m = d.FieldType == 4 ? today() : std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
                        } else {
                            // The order of these steps counts: the value is read, the old "no
                            // date" days are dropped, and only then is a required field given
                            // today, so a required field holding such a day shows today. Type 24
                            // keeps day 0: a stored 0.5 is 30.12.1899 12:00, which is a time of
                            // day without a date. Type 4 finally loses its time.
                            if (read && !value.isNull()) m = momentOf(value.asDateTime());
                            // The two "no date" days of older databases show as empty.
                            if (m && d.FieldType != 24 && (dayOf(*m) == 0 || dayOf(*m) == 1)) m.reset();
                            if (!m && required) m = today();
                            if (m && d.FieldType == 4) m = std::chrono::floor<std::chrono::days>(*m);
                        }
                        e->setValue(m);
                        formulaValue = e->text();
                    }
                    break;
                case 5: case 10:
                    if (FilterMode) break;
                    if (auto* b = dynamic_cast<ComboBox*>(control)) {
                        if (UseDefaults) {
                            int i = indexOfItem(*b, d.DefaultValue);
                            // A position list stores the item's number: a default
                            // that is no item's text but a number names the item
                            // at that place ("0" the first).
                            if (i < 0 && d.FieldType == 10) {
                                const int at = toInt(d.DefaultValue, -1);
                                if (at >= 0 && at < int(b->items().size())) i = at;
                            }
                            b->setItemIndex(i);
                        } else if (d.FieldType == 5) b->setItemIndex(read ? indexOfItem(*b, valueText) : -1);
                        else {
                            // The record holds the item's place counted from 0. In a list of three
                            // items "2" selects the third, while "3", a negative number or text
                            // that is no number selects nothing.
                            const int i = read ? toInt(valueText, -1) : -1;
                            b->setItemIndex(i >= 0 && i < int(b->items().size()) ? i : -1);
                        }
                        formulaValue = "'" + b->text() + "'";
                    }
                    break;
                case 9:
                    if (auto* c = dynamic_cast<CheckBox*>(control)) {
                        const std::string v = UpperCaseRus(Trim(d.DefaultValue));
                        // A default may say 1, ДА or TRUE in either case of letters. A record's
                        // value counts as checked only if it is the number 1.
                        c->setChecked(UseDefaults ? (v == "1" || v == "ДА" || v == "TRUE") : read && toInt(valueText) == 1);
                        formulaValue = c->checked() ? "1" : "0";
                    } else if (auto* b = dynamic_cast<ComboBox*>(control)) {
                        if (read) b->setItemIndex(0);
                        formulaValue = "0";
                    }
                    break;
                case 7: case 8:
                    if (auto* m = dynamic_cast<TcsPanelEditMemo*>(control); m && !FilterMode && source) {
                        // LoadData takes no arguments, so the virtual flag, the data set and the
                        // column have to be in place before it is called.
                        m->IsVirtual = d.IsVirtual == 1;
                        m->DataSet = source;
                        m->FieldPrim = column;
                        m->LoadData();
                    }
                    break;
                case 15:
                    if (auto* m = dynamic_cast<TcsPanelEditMemo*>(control); m && !FilterMode && source && m->Viewer) {
                        if (std::optional<std::string> file = PictureFile(valueText)) {
                            m->Viewer->SetFileName(*file);
                            m->Viewer->KeepFileName = true;
                            // The name was already set above, so a picture missing from the disk
                            // keeps its name in the viewer. WriteData takes the name from there,
                            // and saving the card doesn't lose it.
                            if (!file->empty() && fs::exists(*file)) m->Viewer->LoadFromFile(*file);
                        }
                    }
                    break;
                case 23:
                    if (auto* c = dynamic_cast<ColorComboBox*>(control); c && !FilterMode) {
                        if (UseDefaults) c->setSelectedColor(Color(toInt(d.DefaultValue)));
                        else if (read && !value.isNull()) c->setSelectedColor(Color(uint32_t(value.asInt64())));
                        else c->setSelectedColor(std::nullopt);
                        formulaValue = c->selectedColor() ? "'" + std::to_string(uint32_t(*c->selectedColor())) + "'" : "''";
                    }
                    break;
                default:
                    // A frame keeps its rows apart: emptied for every record
                    // shown (the card is reused), filled from the record's own
                    // rows; a copy starts empty unless the frame copies.
                    if (auto* f = dynamic_cast<TcsUserFieldFrame*>(control); f && !FilterMode) {
                        // The card's own RecordId comes first. A new record without one gets 0, so
                        // that no rows of another record are loaded, and otherwise the id comes
                        // from the row being read.
                        const int id = RecordId > 0 ? RecordId : (IsNewRecord ? 0 : recordId);
                        f->ClearValues();
                        f->SetRecordId(id);
                        if (CopySourceId != 0) f->CopyValuesFrom(CopySourceId);
                        else if (source && id > 0) f->LoadValues();
                    }
                    break;
                }
            } catch (...) {
                // An error in one field is reported and the loop goes on to the next, so one bad
                // value doesn't keep the rest of the card from showing. Errors outside this inner
                // block, such as a failing query on an addition table, end the whole load.
                ReportError(className(), "ReadData", "Ошибка при загрузке формы", true);
            }
            // Set for every field that gets this far, even with an empty text after an error, so a
            // value from the record shown before can't linger in later formulas.
            FormulaValues.Set(d.FieldName, formulaValue);
            if (control) {
                // The packet input field and the locked field are disabled whatever their rights,
                // with names compared regardless of case. This comes before the choice of the
                // first focus, which goes to the first control in definition order that is visible
                // and can take it.
                if ((PacketInputMode > 0 && UpperCaseRus(d.FieldName) == UpperCaseRus(PacketInputField)) ||
                    (!LockedField.empty() && UpperCaseRus(d.FieldName) == UpperCaseRus(LockedField)))
                    control->setEnabled(false);
                if (!FirstFocusControl && control->visible() && control->canFocus()) FirstFocusControl = control;
            }
        }
        // This waits until the loop has ended, so that a change script which looks at other fields
        // finds them filled from the same record.
        passValuesToChangeHandler();
    } catch (...) {
        ShowError("Произошла ошибка при загрузке формы");
        throw;
    }
}

// Fills the controls from "name=value" lines instead of a record, in cards and filters alike. A
// field without a line is treated as empty. Memo, picture, detail and frame types have no case
// here and keep what they show.
void TcsControlsFromBase::ReadValues(const std::vector<TUserFieldDefinition>& Definitions, Control* Container,
                                     const std::vector<std::string>& Values) {
    LastValues.Clear();
    for (const TUserFieldDefinition& d : Definitions) {
        if (d.Status < 0) continue;
        const std::optional<std::string> v = qx::os::findValue(Values, d.FieldName);
        const std::string text = v.value_or("");
        Control* control = dynamic_cast<Control*>(Container->findComponent(ControlName(d)));
        switch (d.FieldType) {
        case 0: case 14:
            if (auto* e = dynamic_cast<Edit*>(control)) e->setText(text);
            break;
        case 1:
            if (auto* p = dynamic_cast<TcsPanelCode*>(control)) p->SetCodeText(text);
            break;
        case 2:
            if (auto* p = dynamic_cast<TcsPanelCode*>(control)) {
                // A line that is present but holds no number sets the id 0, whereas a missing line
                // clears the code text.
                if (v) p->SetIdValue(toInt(text));
                else p->SetCodeText("");
            }
            break;
        case 6:
            if (auto* f = dynamic_cast<TcsPanelFewCode*>(control)) f->SetIdList(text);
            break;
        case 11:
            if (auto* g = dynamic_cast<TcsListIdGrid*>(control)) g->SetListId(text);
            break;
        case 3:
            if (auto* n = dynamic_cast<TEditNumber*>(control)) n->SetValue(toDouble(text));
            break;
        case 4: case 19: case 24:
            if (auto* e = dynamic_cast<DateTimeEdit*>(control)) {
                std::optional<DateTimeEdit::Moment> m = v ? DateTimeEdit::parse(text, e->kind()) : std::nullopt;
                // A missing or unreadable date in a required field becomes today for type 4 and
                // the current moment, cut to whole seconds, for types 19 and 24.
                if (!m && d.Is_Always == 1) m = d.FieldType == 4 ? today() : std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
                e->setValue(m);
            }
            break;
        case 5:
            // The same name can belong to either of two classes: a combo box on a card or a panel
            // for several values in a filter. At most one of the casts succeeds, so both can be
            // tried in turn.
            if (auto* b = dynamic_cast<ComboBox*>(control); b && !FilterMode) b->setItemIndex(indexOfItem(*b, text));
            if (auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(control)) p->SetSelectedNumbers(text);
            break;
        case 10:
            if (auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(control)) p->SetSelectedNumbers(text);
            if (auto* b = dynamic_cast<ComboBox*>(control); b && !FilterMode) {
                // An absent or unreadable value counts as 0 and selects the first item; a number
                // outside the list selects none.
                const int i = toInt(text, 0);
                b->setItemIndex(i >= 0 && i < int(b->items().size()) ? i : -1);
            }
            break;
        case 9:
            if (auto* c = dynamic_cast<CheckBox*>(control)) c->setChecked(text == "1");
            else if (auto* b = dynamic_cast<ComboBox*>(control)) b->setItemIndex(toInt(text, 0));
            break;
        case 23:
            if (auto* c = dynamic_cast<ColorComboBox*>(control); c && !FilterMode) {
                const int n = toInt(text, 0);
                // A negative number stands for "no colour", since 0 is itself a valid colour
                // value.
                if (n < 0) c->setSelectedColor(std::nullopt);
                else c->setSelectedColor(Color(uint32_t(n)));
            }
            break;
        default: break;
        }
    }
    passValuesToChangeHandler();
    Loading = false;
}

// The last step of both ReadData and ReadValues. Loading is on while the handlers run, so they can
// tell values being loaded from a change made by the user.
void TcsControlsFromBase::passValuesToChangeHandler() {
    // Every field shown passes the change handler once, its change script
    // included, whatever the previous record held. A button's script is
    // what its click does: it runs when the user clicks, not on reading.
    Loading = true;
    for (const TFieldList::Entry& e : FieldControls.Entries())
        if (e.Control && !dynamic_cast<qx::ui::Button*>(e.Control)) try {
                FieldValueChanged(e.Control);
            } catch (...) {
                // Each control has its own try, so a change script that fails is reported and the
                // remaining fields still get their call.
                ReportError(className(), "ReadData", "", false);
            }
    Loading = false;
}

// Nothing is restricted unless the shop, its switch for field rights and the user are all present.
// The method only takes away: it hides or disables controls but never shows or enables one, so a
// control already disabled by ReadData stays so.
void TcsControlsFromBase::ApplyFieldRights(const std::vector<TUserFieldDefinition>& Definitions,
                                           Control* Container, bool NewRecord) {
    if (!MainShop || !MainShop->UseRightsOnFields || !MainShop->User) return;
    const TUser& user = *MainShop->User;
    for (const TUserFieldDefinition& d : Definitions) {
        if (d.Status < 0) continue;
        Control* control = dynamic_cast<Control*>(Container->findComponent(ControlName(d)));
        if (!control) continue;
        // Without right 14 the field disappears together with its label. CheckData passes over
        // hidden controls, so a required field the user can't see doesn't block saving, while
        // WriteData still writes the value it holds.
        if (!user.HasFieldRight(d.Id, 14)) {
            control->setVisible(false);
            if (auto* label = dynamic_cast<Control*>(Container->findComponent("L_" + d.FieldName)))
                label->setVisible(false);
        }
        // Entering a value in a new record needs right 2 and changing it in an existing one needs
        // right 1. Filter fields stay enabled, as they don't alter a record.
        if (!FilterMode && ((NewRecord && !user.HasFieldRight(d.Id, 2)) || (!NewRecord && !user.HasFieldRight(d.Id, 1))))
            control->setEnabled(false);
    }
}

// Counts the records other than RecordId that already hold Value in this field. A result above 0
// means that saving would break uniqueness.
int64_t TcsControlsFromBase::UniqueValueOthers(std::string_view HostTable, const TUserFieldDefinition& d,
                                               const qx::db::Value& Value, int RecordId) {
    const std::string host = UpperCaseRus(Trim(HostTable));
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    const bool apart = !d.AdditionTableName.empty() && UpperCaseRus(d.AdditionTableName) != host;
    const std::string table = CheckedTableName(conn, apart ? d.AdditionTableName : host);
    const std::string hostTable = CheckedTableName(conn, host);
    // Table and column names can't be bound as parameters, so they pass through the Checked
    // functions before they enter the SQL text. The value itself is bound as :Value.
    const std::string column = CheckedFieldName(conn, apart ? d.AdditionTableName : host, d.FieldName);
    std::string sql = "SELECT COUNT(*) AS Cnt \n";
    // For a field stored apart, the addition table is searched and the host table is joined by the
    // shared Id. The join is what makes host columns available to the condition on Id_Type below.
    if (apart)
        sql += "FROM " + table + "\nLEFT OUTER JOIN " + hostTable + " ON " + table + ".Id=" + hostTable +
               ".Id\nWHERE " + table + "." + column + " = :Value ";
    else
        sql += "FROM " + hostTable + "\nWHERE " + hostTable + "." + column + " = :Value ";
    TSqlParamValues params = {{"Value", Value}, {"Id", RecordId}};
    // Rows of several types share COMMONSPR, so a value has to be unique only within its own
    // Id_Type. The same code under two types is no conflict.
    if (host == "COMMONSPR") {
        sql += " AND COMMONSPR.Id_Type = :IdType";
        params.push_back({"IdType", d.IdTypeSpr});
    }
    // Leaves out the record being saved. Without this, an existing record saved unchanged would
    // find its own value and be refused.
    sql += " AND " + table + ".Id <> :Id";
    const TSelectedRows rows = SelectRows(MainConnectionName, sql, params);
    return rows.Empty() || rows.Rows[0][0].isNull() ? 0 : rows.Rows[0][0].asInt64();
}

std::string TcsControlsFromBase::UniqueRefusal(const TUserFieldDefinition& d) {
    return "Параметр <" + d.FieldNote + "> нарушает условие уникальности";
}

// Checks the visible fields in definition order and stops at the first that fails. The user is
// warned, the page with that field is opened and its control is returned; null means the card may
// be written. Required fields are tested first, then uniqueness, and the check script comes last.
Control* TcsControlsFromBase::CheckData(const std::vector<TUserFieldDefinition>& Definitions,
                                        std::string_view HostTable, Control* Container, int RecordId) {
    const std::string host = UpperCaseRus(Trim(HostTable));
    // Emptied first, so the list holds only values that passed the uniqueness query in this run.
    // After a failure it may be partly filled.
    CheckedUniqueValues.clear();
    Control* failed = nullptr;
    std::string failedField;
    for (const TUserFieldDefinition& d : Definitions) {
        if (failed) break;
        if (d.Status < 0) continue;
        Control* control = dynamic_cast<Control*>(Container->findComponent(ControlName(d)));
        if (!control || !control->visible()) continue;
        const std::string required = "Параметр <" + d.FieldNote + "> обязателен для заполнения";
        auto fail = [&](const std::string& Text) {
            ShowWarning(Text);
            failed = control;
            failedField = d.FieldName;
        };
        // Stays empty for a field without a value, and the uniqueness test below is then skipped.
        // Two records may therefore both leave a unique field blank.
        std::optional<qx::db::Value> v;
        switch (d.FieldType) {
        case 0: case 14:
            if (auto* e = dynamic_cast<Edit*>(control)) {
                if (d.Is_Always == 1 && Trim(e->text()).empty()) fail(required);
                if (!Trim(e->text()).empty()) v = qx::db::Value(e->text());
            }
            break;
        case 1: case 2:
            if (auto* p = dynamic_cast<TcsPanelCode*>(control)) {
                int kind = 0, id = 0;
                ParseFieldSprRef(d.FieldSpr, d.FieldName, kind, id, d.IdTypeSpr);
                // A negative id fails even in an optional field, whereas 0 means nothing was
                // chosen and is refused only if the field is required. The message depends on the
                // kind of directory behind the picker.
                if (d.FieldType == 2 && p->GetIdValue() < 0)
                    fail(kind <= fskAnalytic ? required
                                             : "Параметр <" + d.FieldNote + "> нужно выбирать из справочника");
                if (d.Is_Always == 1 && Trim(p->CodeText()).empty() && Trim(p->EditCodeText()).empty()) fail(required);
                if (d.FieldType == 2 && p->GetIdValue() > 0) v = qx::db::Value(p->GetIdValue());
                if (d.FieldType == 1 && !Trim(p->CodeText()).empty()) v = qx::db::Value(p->CodeText());
            }
            break;
        case 3:
            if (auto* n = dynamic_cast<TEditNumber*>(control)) {
                // Zero counts as not filled in, so a required number can't be saved as 0, and
                // several records may hold 0 in a unique number field.
                if (d.Is_Always == 1 && n->GetValue() == 0) fail(required);
                if (n->GetValue() != 0) v = qx::db::Value(n->GetValue());
            }
            break;
        case 4: case 19:
            if (auto* e = dynamic_cast<DateTimeEdit*>(control)) {
                const std::optional<DateTimeEdit::Moment> m = e->value();
                if (d.FieldType == 19 && d.Is_Always == 1 && !m) fail(required);
                // An empty date compares as no value, never as a date.
                if (m) {
                    // The moment is split into a day count and the seconds since midnight:
                    // 02.01.1970 06:00 gives 25570 and 21600. Type 4 is compared by day alone, so
                    // its ticks are 0; type 19 keeps the time, and two moments on the same day
                    // don't clash.
                    const int days = dayOf(*m);
                    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        *m - std::chrono::floor<std::chrono::days>(*m)).count();
                    v = d.FieldType == 4
                            ? qx::db::Value::date(qx::db::fromDayTicks(days, 0), DatePart::Date)
                            : qx::db::Value(qx::db::fromDayTicks(
                                  days, uint32_t(secs) * qx::db::DayTicks::kTicksPerSecond));
                }
            }
            break;
        case 5: case 10:
            if (auto* b = dynamic_cast<ComboBox*>(control); b && !FilterMode) {
                if (d.Is_Always == 1 && b->itemIndex() < 0) fail(required);
                if (b->itemIndex() >= 0)
                    v = d.FieldType == 5 ? qx::db::Value(Trim(b->text())) : qx::db::Value(b->itemIndex());
            }
            break;
        case 9:
            // Only a checked box counts as a value. If the field is unique, one record at most may
            // be checked, while any number may be unchecked.
            if (auto* c = dynamic_cast<CheckBox*>(control); c && c->checked()) v = qx::db::Value(1);
            break;
        default: break;
        }
        // The query is run only for a field that passed its own tests and has a column in the
        // database. Values that pass are kept with their definitions in CheckedUniqueValues.
        if (!failed && d.IsUnique == 1 && d.IsVirtual == 0 && v) {
            if (UniqueValueOthers(host, d, *v, RecordId) > 0) fail(UniqueRefusal(d));
            else CheckedUniqueValues.push_back({d, *v});
        }
    }
    if (!failed) {
        // The kind's check script has the last word.
        std::string name, message;
        // Runs only when no field has failed. The script can set the failing control, the field's
        // name and a message through its arguments.
        RunCheckErrorScript(failed, name, message);
        if (failed) {
            std::string caption;
            // Only the definition's side is put into upper case, so the script has to give the
            // name in upper case for the caption to be found. If none matches, the message is
            // shown alone.
            for (const TUserFieldDefinition& d : Definitions)
                if (UpperCaseRus(d.FieldName) == name) caption = d.FieldNote;
            ShowWarning(caption.empty() ? message : "Параметр <" + caption + ">: " + message);
            failedField = name;
        }
    }
    if (PageControl) {
        int page = 1;
        if (failed) {
            // Pages are numbered from 1 in FieldPages but from 0 in the page control, so "3" opens
            // index 2. A field without a page, or with a number below 1, falls back to the first
            // page, which is also opened after a successful check.
            const int n = toInt(FieldPages.Value(UpperCaseRus(failedField)), 0);
            if (n >= 1) page = n;
        }
        if (page - 1 < PageControl->pageCount()) PageControl->setActivePageIndex(page - 1);
    }
    return failed;
}

// Turns the controls back into text lines in Values, keyed by the field's name in upper case. The
// one exception is a frame, which saves its own rows. A field whose control is missing gives no
// line, which WriteAdditionTables takes as "leave the column alone", while an empty value means
// "clear it".
void TcsControlsFromBase::WriteData(const std::vector<TUserFieldDefinition>& Definitions, Control* Container,
                                    bool PicturesOnly, bool /*SaveDetailPanels*/, TRecordStrings& Values) {
    // Afterwards the card shows its first page again, unless the host is
    // still loading it (the goods card marks its loading done in the report
    // variable Form_IsLoaded).
    struct FirstPage {
        // The work sits in a destructor so that it is also done when a field throws and the loop
        // is cut short.
        TcsControlsFromBase& card;
        ~FirstPage() {
            const ::Variant loaded = ReportVariables().Get("Form_IsLoaded");
            if (card.PageControl && !card.PageControl->pages().empty() && !loaded.asBoolOr(false))
                card.PageControl->setActivePage(card.PageControl->pages().front());
        }
    } firstPage{*this};
    for (const TUserFieldDefinition& d : Definitions) {
        if (d.Status < 0) continue;
        if (PicturesOnly && (d.FieldType != 15 || FilterMode)) continue;
        const std::string key = UpperCaseRus(d.FieldName);
        Control* control = dynamic_cast<Control*>(Container->findComponent(ControlName(d)));
        switch (d.FieldType) {
        case 0: case 14:
            if (auto* e = dynamic_cast<Edit*>(control)) {
                // The context made from the field's name must be the same here as in ReadData, or
                // the value couldn't be opened again. An emptied secret takes the other branch and
                // is stored as empty text, which clears it. In a filter the text stays plain, as
                // it is a search value and not a secret to keep.
                if (IsSecretField(d) && !FilterMode && !e->text().empty()) {
                    try {
                        storeValue(Values, key, ProtectSettingSecret(e->text(), SecretFieldContext(d.FieldName)));
                    } catch (const std::runtime_error& x) {
                        // The failure is passed on with the field's caption and ends the whole
                        // write, so a secret is never stored in plain form instead. Lines already
                        // put into Values stay there.
                        throw EQxBsError("Поле <" + d.FieldNote + "> не сохранено: " + x.what());
                    }
                } else {
                    storeValue(Values, key, e->text());
                }
            }
            break;
        case 1:
            if (auto* p = dynamic_cast<TcsPanelCode*>(control)) storeValue(Values, key, p->CodeText());
            break;
        case 2:
            // An id below 1 means nothing is chosen and is written as empty text, which becomes
            // NULL in a numeric column.
            if (auto* p = dynamic_cast<TcsPanelCode*>(control))
                storeValue(Values, key, p->IdValue() >= 1 ? std::to_string(p->IdValue()) : std::string());
            break;
        case 6:
            if (auto* f = dynamic_cast<TcsPanelFewCode*>(control)) storeValue(Values, key, f->GetIdList());
            break;
        case 11:
            if (auto* g = dynamic_cast<TcsListIdGrid*>(control)) storeValue(Values, key, g->GetListId());
            break;
        case 3:
            if (auto* n = dynamic_cast<TEditNumber*>(control)) storeValue(Values, key, numberText(n->GetValue()));
            break;
        case 4: case 19: case 24:
            if (auto* e = dynamic_cast<DateTimeEdit*>(control))
                storeValue(Values, key, e->value() ? e->text() : std::string());
            break;
        case 5:
            if (auto* b = dynamic_cast<ComboBox*>(control); b && !FilterMode) storeValue(Values, key, Trim(b->text()));
            if (auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(control)) storeValue(Values, key, p->GetSelectedNumbers());
            break;
        case 10:
            if (auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(control)) storeValue(Values, key, p->GetSelectedNumbers());
            // Stores the item's place counted from 0, the form ReadData expects for this type. No
            // selection, index -1, becomes empty text.
            if (auto* b = dynamic_cast<ComboBox*>(control); b && !FilterMode)
                storeValue(Values, key, b->itemIndex() >= 0 ? std::to_string(b->itemIndex()) : std::string());
            break;
        case 9:
            if (auto* c = dynamic_cast<CheckBox*>(control)) storeValue(Values, key, c->checked() ? "1" : "0");
            else if (auto* b = dynamic_cast<ComboBox*>(control)) storeValue(Values, key, std::to_string(b->itemIndex()));
            break;
        case 7:
            if (auto* m = dynamic_cast<TcsPanelEditMemo*>(control); m && !FilterMode && m->Memo)
                storeValue(Values, key, qx::os::joinLines(m->Memo->lines()));
            break;
        case 15:
            // A virtual picture has no column: its file is only shown (a
            // card script names it), so there is nothing to keep.
            if (d.IsVirtual != 0) break;
            if (auto* m = dynamic_cast<TcsPanelEditMemo*>(control); m && !FilterMode && m->Viewer) {
                const std::string file = m->Viewer->FileName();
                std::string name;
                if (!file.empty()) {
                    // The record keeps the name inside the picture folder.
                    std::error_code ec;
                    const fs::path folder = fs::weakly_canonical(fs::path(PictureFolder.empty() ? "." : PictureFolder), ec);
                    const fs::path rel = fs::weakly_canonical(fs::path(file), ec).lexically_relative(folder);
                    // A picture outside the folder ends the write with an error, where PictureFile
                    // on reading only warns. With the folder /pics, the file /pics/a/1.png is kept
                    // as "a/1.png".
                    if (rel.empty() || *rel.begin() == "..") throw EQxBsError("Файл " + file + " находится вне папки рисунков");
                    // generic_string writes "/" between folders on every platform, the same form
                    // PictureFile turns older names into.
                    name = rel.generic_string();
                }
                storeValue(Values, key, name);
            }
            break;
        case 23:
            // No colour is no value: the integer column gets NULL.
            if (auto* c = dynamic_cast<ColorComboBox*>(control); c && !FilterMode)
                storeValue(Values, key, c->selectedColor() ? std::to_string(uint32_t(*c->selectedColor())) : std::string());
            break;
        default:
            // A frame writes its own rows; a new record's id comes only with
            // its write, so its host calls SaveFrameValues then.
            if (auto* f = dynamic_cast<TcsUserFieldFrame*>(control); f && !FilterMode && RecordId > 0) {
                // The frame needs the record's id before it saves, as its rows are stored under
                // that id.
                f->SetRecordId(RecordId);
                f->SaveValues();
            }
            break;
        }
    }
}

// Writes the fields stored apart, one statement per addition table, from the lines that WriteData
// prepared. RecordId must already be known, since it links each row to its main record. Failures
// come as exceptions.
bool TcsControlsFromBase::WriteAdditionTables(int RecordId, const std::vector<TUserFieldDefinition>& Definitions,
                                              std::string_view HostTable, const TRecordStrings& Values) {
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    // The caller's transaction is required and not opened here, so that the record and its rows in
    // the addition tables are committed or rolled back together.
    if (!conn.IsGlobalTransaction)
        throw std::logic_error("WriteAdditionTables: the record's write transaction is not open");
    const std::string host = UpperCaseRus(Trim(HostTable));
    std::vector<std::string> tables;
    // Collects each table once, in the order of first appearance. The names are compared as they
    // stand with the host's name in upper case, so they are expected in upper case too.
    for (const TUserFieldDefinition& d : Definitions)
        if (!d.AdditionTableName.empty() && d.AdditionTableName != host &&
            std::find(tables.begin(), tables.end(), d.AdditionTableName) == tables.end())
            tables.push_back(d.AdditionTableName);
    for (const std::string& t : tables) {
        const std::string table = CheckedTableName(conn, t);
        std::map<std::string, int> charLength;
        for (const TCatalogueField& f : CatalogueFields(conn, t)) charLength[f.Name] = f.CharLength;
        std::string columns = "Id", params = ":Id";
        TSqlParamValues values = {{"Id", RecordId}};
        for (const TUserFieldDefinition& d : Definitions) {
            if (d.AdditionTableName != t || d.IsVirtual != 0 || d.Status < 0) continue;
            const int line = Values.IndexOfName(d.FieldName);
            // No line means the field had no value to offer, so the column isn't mentioned and
            // keeps its content.
            if (line < 0) continue;
            const std::string column = CheckedFieldName(conn, t, d.FieldName);
            const std::string text = TRecordStrings::ValueOf(Values[line].Text);
            // The list starts with Id, so its size gives the numbers 1, 2 and so on. Fields A and
            // B produce the columns "Id, A, B" and the parameters ":Id, :P1, :P2".
            const std::string param = "P" + std::to_string(values.size());
            columns += ", " + column;
            params += ", :" + param;
            // An empty value clears the column: empty text, or NULL for numbers and dates.
            const bool isText = charLength[qx::os::upperLatin(d.FieldName)] > 0;
            values.push_back({param, text.empty() && !isText ? qx::db::Value::null() : qx::db::Value(text)});
        }
        // With Id alone there is nothing to save, and a statement would only create an empty row.
        if (values.size() == 1) continue;
        // Updates the row with this Id or inserts it if there is none yet, so new and existing
        // records take the same path. Columns that aren't named keep their values on an update.
        ExecStatement(MainConnectionName,
                      "UPDATE OR INSERT INTO " + table + " (" + columns + ") VALUES (" + params + ") MATCHING (Id)",
                      values);
    }
    return true;
}

// Passes the record's row from each addition table to the shop's file writer. A table counts only
// if at least one live, non-virtual field uses it, and the whole row is written, not just those
// fields.
void TcsControlsFromBase::WriteAdditionTablesToFile(int RecordId, const std::vector<TUserFieldDefinition>& Definitions,
                                                    std::string_view HostTable, int FileArgument) {
    if (!MainShop || RecordId <= 0) return;
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    const std::string host = UpperCaseRus(Trim(HostTable));
    std::vector<std::string> tables;
    for (const TUserFieldDefinition& d : Definitions)
        if (!d.AdditionTableName.empty() && d.AdditionTableName != host && d.IsVirtual == 0 && d.Status >= 0 &&
            std::find(tables.begin(), tables.end(), d.AdditionTableName) == tables.end())
            tables.push_back(d.AdditionTableName);
    for (const std::string& t : tables) {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT * FROM " + CheckedTableName(conn, t) + " WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(RecordId);
        q.open();
        // A record needn't have a row in every addition table, and such a table is left out.
        if (!q.isEmpty()) MainShop->WriteRecordToFile(&q, t, FileArgument);
    }
}

// Saves the rows of the frames once a new record has its id. WriteData skips frames while RecordId
// isn't above 0, so without this call after the record's write their rows would be lost. In a
// filter, or without a valid id, nothing is saved.
void TcsControlsFromBase::SaveFrameValues(int Id) {
    if (FilterMode || Id <= 0) return;
    for (const TFieldList::Entry& e : FieldControls.Entries())
        if (auto* f = dynamic_cast<TcsUserFieldFrame*>(e.Control)) {
            f->SetRecordId(Id);
            f->SaveValues();
        }
}
