/*
 * Implements the data objects of a report: a common base that keeps the settings and wraps a
 * database dataset, and two kinds of it, a table and an SQL query. The settings live in the
 * object, while the dataset is disposable: Remake builds one that suits the database name, Rebind
 * hooks it to the object's data source, and DeclareFields adds the calculated and lookup fields.
 * Opening passes through the beforeOpen hook, where a table writes its select and a query
 * evaluates its parameters. Loading has two phases: Load reads the XML, and AfterLoad resolves
 * links by name and opens the data once the other objects exist. Scripts and the designer come in
 * by upper-cased names through GetProperty, SetProperty and CallMethod.
 */
#include "reports/objects/frBDEDataset.h"
#include "reports/objects/ReportObjectArgs.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csTable.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/Report.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/os/TextCase.h"
#include "reports/objects/frBDEEditors.h"

using namespace qx::report;
using qx::db::FieldType;

namespace qx::reports {

namespace {

std::string bdeUpper(std::string_view s) { return qx::os::upperLatin(s); }

// Names of objects, fields and parameters are compared through UpperCaseRus; bdeUpper serves the
// fixed words, such as property, method and type names.
bool bdeSameText(std::string_view a, std::string_view b) { return UpperCaseRus(a) == UpperCaseRus(b); }


// An argument of a method as the engine passes it: an expression text,
// evaluated in the report; one that fails to evaluate is used as written.
Variant evaluatedArg(TfrReport* report, const Variant& arg, bool& failed) {
    // The failed flag belongs to the caller and spans a whole argument list: after the first
    // argument that does not evaluate, the later ones are passed as written too. Values that are
    // not text go through untouched.
    if (failed || !report || !arg.isText()) return arg;
    try {
        return report->Calc(arg.toString());
    } catch (...) {
        failed = true;
        return arg;
    }
}

// A parameter expression as the designer writes it: "[edtCode.Text]" or the
// bare expression.
std::string bareExpression(const std::string& text) {
    const std::string t = TrimBlanks(text);
    // The brackets come off only when no second "[" follows: "[edtCode.Text]" gives
    // "edtCode.Text", but "[A]+[B]" stays whole, because cutting its ends would leave "A]+[B".
    // "[]" gives an empty expression.
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']' && t.find('[', 1) == std::string::npos) return t.substr(1, t.size() - 2);
    return t;
}

struct BdeTypeName {
    FieldType type;
    const char* name;
};
// Used in both directions, for writing a field type to the template and for reading it back, so
// changing a name here changes what stored templates mean. A type without an entry is written as
// "Unknown" and read back as FieldType::Unknown.
constexpr BdeTypeName kBdeFieldTypes[] = {
    {FieldType::String, "String"},   {FieldType::SmallInt, "SmallInt"}, {FieldType::Integer, "Integer"},
    {FieldType::LargeInt, "LargeInt"}, {FieldType::Float, "Float"},     {FieldType::Currency, "Currency"},
    {FieldType::Boolean, "Boolean"}, {FieldType::Date, "Date"},         {FieldType::Time, "Time"},
    {FieldType::DateTime, "DateTime"}, {FieldType::Memo, "Memo"},       {FieldType::Blob, "Blob"},
};

const char* bdeKindText(DataObjectField::Kind k) {
    switch (k) {
    case DataObjectField::Kind::Calculated: return "calculated";
    case DataObjectField::Kind::Lookup: return "lookup";
    default: return "data";
    }
}

} // namespace

const std::vector<std::string>& ParamTypeNames() {
    // The position of a name is the numeric value of its ParamType: Save indexes this list with
    // the type and Load casts the position found back to the type. The order must therefore match
    // the enumeration, and a new type needs its name at the same place.
    static const std::vector<std::string> names = {"BCD",     "Boolean", "Currency", "Date",   "DateTime", "Integer",
                                                   "Float",   "Smallint", "String",  "Time",   "Word"};
    return names;
}

const char* FieldTypeText(FieldType type) {
    for (const BdeTypeName& t : kBdeFieldTypes)
        if (t.type == type) return t.name;
    return "Unknown";
}

FieldType FieldTypeFromText(std::string_view text) {
    for (const BdeTypeName& t : kBdeFieldTypes)
        if (bdeUpper(t.name) == bdeUpper(text)) return t.type;
    return FieldType::Unknown;
}

std::vector<std::string> DatabaseNameChoices(const std::string& current) {
    std::vector<std::string> names{MainConnectionName};
    for (const std::string& alias : LocalDatabaseAliases()) names.push_back(alias);
    // The current name is added when neither the main connection nor an alias matches it, so the
    // designer's list still contains the value the object holds.
    if (!current.empty() &&
        std::none_of(names.begin(), names.end(), [&](const std::string& n) { return bdeSameText(n, current); }))
        names.push_back(current);
    return names;
}

Variant NeutralParamValue(ParamType type) {
    switch (type) {
    case ParamType::Date:
    case ParamType::DateTime: return Variant::date(TDateTime::fromDate(2000, 1, 1), DatePart::Date);
    case ParamType::Time: return Variant::date(TDateTime(0.0), DatePart::Time);
    default: return ParamValueOfType(type, Variant(std::string("0")));
    }
}

Variant ParamValueOfType(ParamType type, const Variant& value) {
    // An empty value becomes a database null for every type, before any conversion could turn it
    // into 0 or an empty text.
    if (value.isEmpty()) return Variant::null();
    switch (type) {
    case ParamType::Boolean: {
        // Text is true only as "TRUE", "1" or "-1", after trimming and without regard to case; any
        // other text, "yes" or "2" included, is false. Values that are not text go by toBool.
        if (const std::string* s = value.asText()) {
            const std::string u = bdeUpper(TrimBlanks(*s));
            return Variant(u == "TRUE" || u == "1" || u == "-1");
        }
        return Variant(value.toBool());
    }
    case ParamType::Integer:
    case ParamType::Smallint:
    case ParamType::Word: return Variant(value.toInt());
    case ParamType::Float: return Variant(value.toFloat());
    case ParamType::BCD:
    case ParamType::Currency: return Variant(value.toMoney());
    // A Date drops the time of day and a Time drops the day: from 18:00 on some day, Date keeps
    // the day alone and Time keeps 18:00 alone. DateTime keeps both.
    case ParamType::Date: return Variant::date(TDateTime(value.asDateTime().datePart()), DatePart::Date);
    case ParamType::Time: return Variant::date(TDateTime(value.asDateTime().timePart()), DatePart::Time);
    case ParamType::DateTime: return Variant::date(value.asDateTime(), DatePart::DateTime);
    case ParamType::String: return Variant(value.toString());
    default: return value;
    }
}

// Finds a data object by name on any page and returns null for a blank name or no match. With
// duplicates the first one in page order wins. The returned pointer is borrowed from the report.
TfrBDEDataset* FindDataObject(const TfrReport* report, std::string_view name) {
    std::string n = TrimBlanks(name);
    if (!report || n.empty()) return nullptr;
    // "Owner.Name": the dialog host's own objects are written bare.
    if (size_t dot = n.rfind('.'); dot != std::string::npos) n = n.substr(dot + 1);
    // The underscore form is the name ReportDataSet gives the object's rows, so "qRows" and
    // "_qRows" both lead to the object qRows.
    for (int i = 0; i < report->PageCount(); ++i)
        for (const auto& o : report->Page(i).Objects())
            if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && (bdeSameText(o->Name, n) || bdeSameText("_" + o->Name, n)))
                return d;
    // An object's own name goes first: "SOrders" may be an object as well.
    for (int i = 0; i < report->PageCount(); ++i)
        for (const auto& o : report->Page(i).Objects())
            if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && !d->SourceComponentName().empty() && bdeSameText(d->SourceComponentName(), n))
                return d;
    return nullptr;
}

// ---- TfrBDEDataset

class TfrBDEDataset::ReportRows : public TfrDataset {
public:
    explicit ReportRows(const TfrBDEDataset& owner) : owner_(owner) {}
    void First() override { rows().First(); }
    void Next() override { rows().Next(); }
    void Prior() override { rows().Prior(); }
    bool Eof() const override { return rows().Eof(); }
    int RecNo() const override { return rows().RecNo(); }
    bool FieldValue(const std::string& field, Variant& value) const override { return rows().FieldValue(field, value); }
    std::vector<std::string> FieldNames() const override { return rows().FieldNames(); }
    int FieldIndex(const std::string& field) const override { return rows().FieldIndex(field); }
    bool FieldValueAt(int index, Variant& value) const override { return rows().FieldValueAt(index, value); }
    const Variant* FieldAt(int index) const override { return rows().FieldAt(index); }
    bool FieldTextAt(int index, std::string_view& text) const override { return rows().FieldTextAt(index, text); }
    qx::db::DataSet* DataSet() const override { return owner_.Data(); }

private:
    // The wrapper is built anew for each call around whatever Data() returns at that moment.
    // Remake may replace the dataset at any time, and a wrapper kept here would go on pointing at
    // the old one. The row position is held by the dataset, so nothing is lost between calls.
    TfrDBDataSet rows() const { return TfrDBDataSet(Name, owner_.Data()); }
    // The owner holds this object in reportData_, so the reference lives as long as it is needed.
    const TfrBDEDataset& owner_;
};

// No dataset exists yet: a base constructor cannot reach the derived Remake, so the constructors
// of the table and the query call it themselves.
TfrBDEDataset::TfrBDEDataset()
    : source_(std::make_unique<qx::db::DataSource>()), reportData_(std::make_unique<ReportRows>(*this)) {
    SetBounds(0, 0, 28, 28);
}

TfrBDEDataset::~TfrBDEDataset() {
    // The rows adapter refers back to this object and goes first. The derived destructor has
    // already detached source_ and freed the dataset by now.
    reportData_.reset();
    foreignSources_.clear();
}

// Tells the other data objects that a dataset is about to be freed, so those with lookup fields on
// it rebuild themselves while the pointer is still valid. Remake calls it after the replacement is
// in place, which lets the rebuilt lookups find the new dataset.
void TfrBDEDataset::LeaveReport(const qx::db::DataSet* gone) {
    TfrReport* report = Report();
    if (!report || !gone) return;
    for (int i = 0; i < report->PageCount(); ++i)
        for (const auto& o : report->Page(i).Objects())
            if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && d != this) {
                // Caught for each object apart, so one that cannot reopen does not keep the rest
                // from letting go. The call also comes from the destructor of Release, where an
                // escaping exception would end the program.
                try {
                    d->ForgetLookups(gone);
                } catch (const std::exception& e) {
                    // The other object stays closed; its next open says why.
                    (void)e;
                }
            }
}

TfrDataset* TfrBDEDataset::ReportDataSet() const {
    // The name is written again at each call because Name is a plain member that can change
    // between calls. The object keeps ownership of what is returned.
    reportData_->Name = "_" + Name;
    return reportData_.get();
}

// Connects a dataset to the object's source, or detaches it with null. Other datasets link to
// source_ and not to the dataset, so the source stays the same while the dataset behind it
// changes. The hooks set below capture this, so a dataset must not outlive its object.
void TfrBDEDataset::Rebind(qx::db::DataSet* data) {
    source_->setDataSet(data);
    if (!data) return;
    data->setName(Name);
    // A dataset made again (another database, declared fields) keeps the filter.
    KeepFilter();
    data->beforeOpen = [this](qx::db::DataSet&) { BeforeOpen(); };
    // Lookup fields of the other objects that read this dataset take its
    // rows once it is open, whichever of the two opened first.
    data->afterOpen = [this](qx::db::DataSet& opened) {
        TfrReport* report = Report();
        if (!report) return;
        // Matching is by dataset address against the lookupTargets_ that DeclareFields filled.
        // Objects that are still closed are passed over.
        for (int i = 0; i < report->PageCount(); ++i)
            for (const auto& o : report->Page(i).Objects())
                if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && d != this && d->Active() &&
                    std::find(d->lookupTargets_.begin(), d->lookupTargets_.end(), &opened) != d->lookupTargets_.end())
                    d->Data()->recalculateFields();
    };
    SetFilter(filter_);
}

bool TfrBDEDataset::OnMainConnection() const {
    // An empty name counts as the main connection, so a new object starts there.
    return databaseName_.empty() || bdeUpper(databaseName_) == bdeUpper(MainConnectionName);
}

// Only stores the name. The table and the query call Remake after it, because another database may
// need another kind of dataset.
void TfrBDEDataset::SetDatabaseName(std::string name) { databaseName_ = std::move(name); }

void TfrBDEDataset::SetFilter(std::string text) {
    // The text is stored before the dataset sees it, so one that setFilter refuses is still there
    // to be shown, saved and corrected. A blank text does not reach setFilter; it just switches
    // filtering off. Without a dataset the text waits for the next Rebind.
    filter_ = std::move(text);
    qx::db::DataSet* data = Data();
    if (!data) return;
    const bool on = !TrimBlanks(filter_).empty();
    if (on) data->setFilter(filter_);
    data->setFiltered(on);
}

void TfrBDEDataset::KeepFilter() {
    try {
        SetFilter(filter_);
    } catch (const qx::db::DataSetError&) {
        // A stored text the filter cannot read stays as written, filtering
        // off: the template still loads and the text can be corrected.
        if (qx::db::DataSet* data = Data()) data->setFiltered(false);
    }
}

bool TfrBDEDataset::Active() const { return Data() && Data()->active(); }

void TfrBDEDataset::SetActive(bool on) {
    // RefreshFields may replace the dataset, so Data() is fetched after it. A pointer taken
    // earlier could be one that has been freed.
    if (on && !Active()) RefreshFields();
    qx::db::DataSet* data = Data();
    if (!data) {
        // Happens when a table names a local database that was not found, as Remake then builds
        // nothing. Closing in that state is simply accepted.
        if (on) throw qx::db::DataSetError("Набор данных " + Name + ": не задана база данных " + databaseName_);
        return;
    }
    on ? data->open() : data->close();
}

// The name is given to the dataset again at each open, since Name can be assigned without going
// through SetProperty, as CopySettings does.
void TfrBDEDataset::BeforeOpen() {
    if (qx::db::DataSet* data = Data()) data->setName(Name);
}

void TfrBDEDataset::RefreshFields() {
    qx::db::DataSet* data = Data();
    // An open dataset keeps its fields until it closes; one without
    // calculated or lookup fields has nothing to declare.
    const bool computed = std::any_of(Fields.begin(), Fields.end(), [](const DataObjectField& f) {
        return f.FieldKind != DataObjectField::Kind::Data;
    });
    // lookupTargets_ is tested as well as Fields: when the last lookup has been taken out of
    // Fields, the dataset still carries the old one and has to be remade to lose it.
    if (!data || data->active() || (!computed && lookupTargets_.empty())) return;
    // Forced, because an unforced Remake of a query may keep the dataset, whose declared fields
    // would then stay as they were.
    Remake(true);
}

// Rebuilds this object when one of its lookup fields reads the departing dataset, and reopens it
// if it was open. The rebuild releases this object's own old dataset too, so the notice travels on
// to objects that look up this one.
void TfrBDEDataset::ForgetLookups(const qx::db::DataSet* gone) {
    qx::db::DataSet* data = Data();
    if (!data || std::find(lookupTargets_.begin(), lookupTargets_.end(), gone) == lookupTargets_.end()) return;
    const bool wasOpen = data->active();
    data->close();
    Remake(true);
    if (wasOpen && Data()) Data()->open();
}

void TfrBDEDataset::DeclareFields() {
    // Cleared before the dataset is tested, so no address from a former dataset stays in the list.
    // The function expects a freshly made dataset, as both Remake methods provide; on a used one
    // the fields would be added a second time.
    lookupTargets_.clear();
    qx::db::DataSet* data = Data();
    if (!data) return;
    auto hasData = [this](const std::string& name) {
        return std::any_of(Fields.begin(), Fields.end(), [&](const DataObjectField& f) {
            return f.FieldKind == DataObjectField::Kind::Data && bdeSameText(f.Name, name);
        });
    };
    for (const DataObjectField& f : Fields) {
        if (f.FieldKind == DataObjectField::Kind::Calculated) {
            // Text and whole numbers only; the name of a data field stays the data field.
            const bool kept = f.Type == FieldType::String || f.Type == FieldType::SmallInt || f.Type == FieldType::Integer;
            if (kept && !hasData(f.Name)) data->addCalculatedField(f.Name, f.Type, f.Size);
        } else if (f.FieldKind == DataObjectField::Kind::Lookup) {
            // The lookup dataset is found by name at each open, so an
            // object deleted meanwhile is never reached.
            qx::db::DataSource* from = FindSource(f.LookupDataSet);
            qx::db::DataSet* other = from ? from->dataSet() : nullptr;
            // A lookup whose dataset is not found, or is this very dataset, is left out without an
            // error. While a template loads this is normal, since the other object may come later;
            // AfterLoad then declares the fields again through RefreshFields.
            if (other && other != data) {
                data->addLookupField(f.Name, f.Type, f.Size, {f.KeyFields, other, f.LookupKeyFields, f.LookupResultField});
                lookupTargets_.push_back(other);
            }
        }
    }
}

// Resolves a name to a data source, taking the report's own objects before the datasets handed in
// by the program. An object that matches but has no dataset gives null at once, and the search
// does not go on to a program dataset of the same name. The caller borrows the pointer.
qx::db::DataSource* TfrBDEDataset::FindSource(std::string_view name) const {
    std::string n = TrimBlanks(name);
    if (n.empty()) return nullptr;
    TfrReport* report = Report();
    if (!report) return nullptr;
    if (TfrBDEDataset* d = FindDataObject(report, n)) return d->Data() ? &d->Source() : nullptr;
    if (size_t dot = n.rfind('.'); dot != std::string::npos) n = n.substr(dot + 1);
    // A dataset the program handed the report.
    for (TfrDataset* ds : report->Datasets())
        if (bdeSameText(ds->Name, n) && ds->DataSet()) {
            // One source is kept for each program dataset and reused. Master links hold its
            // address, which stays valid as the vector grows because the vector stores pointers to
            // the sources, not the sources themselves.
            for (const auto& s : foreignSources_)
                if (s->dataSet() == ds->DataSet()) return s.get();
            foreignSources_.push_back(std::make_unique<qx::db::DataSource>(ds->DataSet()));
            return foreignSources_.back().get();
        }
    return nullptr;
}

// Compares datasets and not sources, because each object makes its own source for a program
// dataset and the addresses would differ. The dataset's own name is the last resort.
std::string TfrBDEDataset::SourceName(const qx::db::DataSource* source) const {
    if (!source || !source->dataSet()) return {};
    TfrReport* report = Report();
    if (report) {
        for (int i = 0; i < report->PageCount(); ++i)
            for (const auto& o : report->Page(i).Objects())
                if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && d->Data() == source->dataSet()) return o->Name;
        for (TfrDataset* ds : report->Datasets())
            if (ds->DataSet() == source->dataSet()) return ds->Name;
    }
    return source->dataSet()->name();
}

// Lists the names that can serve as a master or lookup dataset, sorted for the designer. The
// except argument takes out the asking object, so it is not offered as its own master.
std::vector<std::string> TfrBDEDataset::DatasetNames(const TfrReport* report, const TfrView* except) {
    std::vector<std::string> names;
    if (!report) return names;
    for (int i = 0; i < report->PageCount(); ++i)
        for (const auto& o : report->Page(i).Objects())
            if (o.get() != except && dynamic_cast<TfrBDEDataset*>(o.get())) names.push_back(o->Name);
    for (TfrDataset* ds : report->Datasets())
        if (ds->DataSet()) names.push_back(ds->Name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string TfrBDEDataset::MissingFieldText(const std::string& field) const {
    return "Поле <" + Name + "." + field + "> не найдено";
}

bool TfrBDEDataset::GetProperty(std::string_view name, Variant& value) const {
    if (TfrNonVisualControl::GetProperty(name, value)) return true;
    const std::string n = bdeUpper(name);
    qx::db::DataSet* data = Data();
    // A closed or absent dataset answers EOF, BOF and ISEMPTY with true and RECORDCOUNT with 0, so
    // a script loop that runs until EOF ends at once. FIELDCOUNT needs a dataset, but not an open
    // one.
    const bool open = data && data->active();
    if (n == "ACTIVE") value = Variant(open);
    else if (n == "DATABASENAME") value = Variant(databaseName_);
    else if (n == "FILTER") value = Variant(filter_);
    else if (n == "FIELDCOUNT") value = Variant(static_cast<std::int64_t>(data ? data->fieldCount() : 0));
    else if (n == "EOF") value = Variant(!open || data->eof());
    else if (n == "BOF") value = Variant(!open || data->bof());
    else if (n == "RECORDCOUNT") value = Variant(static_cast<std::int64_t>(open ? data->recordCount() : 0));
    else if (n == "ISEMPTY") value = Variant(!open || data->isEmpty());
    else return false;
    return true;
}

bool TfrBDEDataset::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = bdeUpper(name);
    if (n == "ACTIVE") SetActive(value.toBool());
    else if (n == "DATABASENAME") SetDatabaseName(value.toString());
    else if (n == "FILTER") SetFilter(value.toString());
    else if (n == "NAME") {
        // Handled here and not left to the base class, so that the dataset is renamed along with
        // the object.
        Name = value.toString();
        if (qx::db::DataSet* data = Data()) data->setName(Name);
    } else return TfrNonVisualControl::SetProperty(name, value);
    return true;
}

bool TfrBDEDataset::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    if (TfrNonVisualControl::CallMethod(name, args, result)) return true;
    const std::string n = bdeUpper(name);
    // Reading and writing differ when something is not found. A read from an unknown field, or
    // without a dataset, shows a message and counts as handled, with result left as it was. A
    // write without a dataset throws.
    if (n == "FIELDS.GET" || n == "FIELDS.SET") {
        qx::db::DataSet* data = Data();
        const std::string field = ObjectArg(args, 0).toString();
        if (n == "FIELDS.SET") {
            if (!data) throw qx::db::DataSetError("Набор данных " + Name + " не существует");
            data->fieldByName(field).setValue(qx::db::storedValue(ObjectArg(args, 1)));
            return true;
        }
        qx::db::Field* f = data ? data->findField(field) : nullptr;
        if (!f) {
            ShowError(MissingFieldText(field));
            return true;
        }
        const Variant v = f->value();
        // Text loses its surrounding blanks and an empty text field becomes "", so scripts can
        // compare it with plain strings. Numbers are converted but an empty one stays empty and
        // does not turn into 0. Currency, dates and the remaining types pass through as stored.
        switch (f->type()) {
        case FieldType::String:
        case FieldType::Memo: result = v.isEmpty() ? Variant(std::string()) : Variant(TrimBlanks(v.toString())); break;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt: result = v.isEmpty() ? v : Variant(v.toInt()); break;
        // Money stays exact; scripts use it as a number.
        case FieldType::Float: result = v.isEmpty() ? v : Variant(v.toFloat()); break;
        default: result = v;
        }
        return true;
    }
    // A name outside this list returns false before the dataset is asked for, which lets the query
    // go on to its SQL.* methods. A name added here needs a branch below as well; without one the
    // call would count as done and do nothing.
    static const char* const kOps[] = {"OPEN", "CLOSE", "NEXT", "PRIOR", "FIRST", "LAST", "APPEND", "EDIT", "POST",
                                       "DELETE", "CANCEL", "DISABLECONTROLS", "ENABLECONTROLS"};
    if (std::find(std::begin(kOps), std::end(kOps), n) == std::end(kOps)) return false;
    // Opening goes through SetActive, which declares the fields again where needed and can report
    // a database that was not found. The other operations work on the dataset as it stands.
    if (n == "OPEN") {
        SetActive(true);
        return true;
    }
    qx::db::DataSet* data = Data();
    if (!data) throw qx::db::DataSetError("Набор данных " + Name + " не существует");
    if (n == "CLOSE") data->close();
    else if (n == "NEXT") data->next();
    else if (n == "PRIOR") data->prior();
    else if (n == "FIRST") data->first();
    else if (n == "LAST") data->last();
    else if (n == "APPEND") data->append();
    else if (n == "EDIT") data->edit();
    else if (n == "POST") data->post();
    else if (n == "DELETE") data->deleteRecord();
    else if (n == "CANCEL") data->cancel();
    else if (n == "DISABLECONTROLS") data->disableControls();
    else if (n == "ENABLECONTROLS") data->enableControls();
    return true;
}

void TfrBDEDataset::SaveFields(pugi::xml_node& node) const {
    if (Fields.empty()) return;
    pugi::xml_node list = node.append_child("Fields");
    for (const DataObjectField& f : Fields) {
        pugi::xml_node fn = list.append_child("Field");
        fn.append_attribute("name") = f.Name.c_str();
        fn.append_attribute("type") = FieldTypeText(f.Type);
        // A size of 0 is not written, and LoadFields reads an absent size as 0 again.
        if (f.Size) fn.append_attribute("size") = f.Size;
        fn.append_attribute("kind") = bdeKindText(f.FieldKind);
        if (f.FieldKind == DataObjectField::Kind::Lookup) {
            fn.append_attribute("keyFields") = f.KeyFields.c_str();
            fn.append_attribute("lookupDataSet") = f.LookupDataSet.c_str();
            fn.append_attribute("lookupKeyFields") = f.LookupKeyFields.c_str();
            fn.append_attribute("lookupResultField") = f.LookupResultField.c_str();
        }
    }
}

// Replaces the field list with the one in the template. Entries without a name are skipped, and an
// unknown or absent kind counts as a data field.
void TfrBDEDataset::LoadFields(const pugi::xml_node& node) {
    Fields.clear();
    for (pugi::xml_node fn : node.child("Fields").children("Field")) {
        DataObjectField f;
        f.Name = fn.attribute("name").as_string();
        if (f.Name.empty()) continue;
        f.Type = FieldTypeFromText(fn.attribute("type").as_string());
        // Keeps a damaged template from declaring an impossible size: -5 becomes 0 and 40000
        // becomes 32765.
        f.Size = std::clamp(fn.attribute("size").as_int(), 0, 32765);
        const std::string kind = fn.attribute("kind").as_string();
        f.FieldKind = kind == "calculated" ? DataObjectField::Kind::Calculated
                      : kind == "lookup"   ? DataObjectField::Kind::Lookup
                                           : DataObjectField::Kind::Data;
        if (f.FieldKind == DataObjectField::Kind::Lookup) {
            f.KeyFields = fn.attribute("keyFields").as_string();
            f.LookupDataSet = fn.attribute("lookupDataSet").as_string();
            f.LookupKeyFields = fn.attribute("lookupKeyFields").as_string();
            f.LookupResultField = fn.attribute("lookupResultField").as_string();
        }
        Fields.push_back(std::move(f));
    }
}

void TfrBDEDataset::Save(pugi::xml_node& node) const {
    TfrNonVisualControl::Save(node);
    if (!databaseName_.empty()) node.append_attribute("databaseName") = databaseName_.c_str();
    if (!filter_.empty()) node.append_attribute("filter") = filter_.c_str();
    // Written from the state at the moment of saving, so a dataset that is open now will be opened
    // again by AfterLoad.
    if (Active()) node.append_attribute("active") = true;
    SaveFields(node);
}

void TfrBDEDataset::Load(const pugi::xml_node& node) {
    TfrNonVisualControl::Load(node);
    // The object is read again after every run: it starts closed.
    if (qx::db::DataSet* data = Data()) data->close();
    // An absent attribute reads as an empty string, so settings from an earlier load do not
    // remain. The dataset may still belong to the former database here; the derived Load calls
    // Remake once this part is done.
    databaseName_ = node.attribute("databaseName").as_string();
    filter_ = node.attribute("filter").as_string();
    KeepFilter();
    // Only remembered at this point. Opening waits for AfterLoad, when masters and lookup datasets
    // can be found.
    loadedActive_ = node.attribute("active").as_bool(false);
    LoadFields(node);
}

void TfrBDEDataset::AfterLoad() {
    // Links, lookup datasets and the open state wait for every object of the
    // template, so their order on the page does not matter. A dataset that
    // cannot open stays closed: the template still loads.
    try {
        // The order matters: the master link is set and the computed fields are declared while the
        // dataset is closed, and opening comes last.
        ApplyLinks();
        RefreshFields();
        if (loadedActive_) SetActive(true);
    } catch (...) {
        // Opening again (Active, OPEN, a band) reports the reason to the user.
        try {
            if (qx::db::DataSet* data = Data()) data->close();
        } catch (...) {
            // Closing a dataset that failed to open leaves nothing to tidy.
        }
    }
}

// Copies by writing the settings to XML and reading them back, so a setting that Save or Load
// leaves out is lost in Clone. AfterLoad is not called here: the copy of an open object starts
// closed, with the wish to open kept in loadedActive_.
void TfrBDEDataset::CopySettings(TfrBDEDataset& target) const {
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("Object");
    Save(node);
    target.Name = Name;
    target.Load(node);
}

void TfrBDEDataset::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrNonVisualControl::DesignProperties(list);
    list.push_back({"Active", frdtBoolean, {}, {}});
    TfrPropertyInfo db{"DatabaseName", frdtEnum, {}, {}};
    const std::vector<std::string> names = DatabaseNameChoices(databaseName_);
    // The number beside each choice is its position in the list just built, so it has meaning only
    // together with this list.
    for (size_t i = 0; i < names.size(); ++i) db.Choices.emplace_back(names[i], static_cast<int>(i));
    list.push_back(std::move(db));
    list.push_back({"Fields", frdtHasEditor | frdtOneObject, {}, EditDataObjectFields});
    list.push_back({"FieldCount", frdtNone, {}, {}});
    list.push_back({"Filter", frdtString, {}, {}});
    for (const char* n : {"EOF", "BOF", "RecordCount", "IsEmpty"}) list.push_back({n, frdtNone, {}, {}});
}

// ---- TfrBDETable

TfrBDETable::TfrBDETable() { Remake(); }

TfrBDETable::~TfrBDETable() {
    // The source belongs to the base class and outlives data_, so it has to let go of the dataset
    // before the dataset is freed.
    Rebind(nullptr);
    data_.reset();
}

std::unique_ptr<TfrView> TfrBDETable::Clone() const {
    auto copy = std::make_unique<TfrBDETable>();
    CopySettings(*copy);
    return copy;
}

// Builds a new dataset from the stored settings each time; the force flag makes no difference for
// a table. An unknown local database leaves data_ null, and the other methods have to allow for
// that.
void TfrBDETable::Remake(bool) {
    if (data_) data_->close();
    // The old dataset lives until the other objects have let go of it.
    std::unique_ptr<qx::db::DataSet> old = std::move(data_);
    Rebind(nullptr);
    // A guard, so the old dataset is released on every way out, including the early return and an
    // exception. It is declared after old and therefore destroyed before it, which keeps its
    // reference valid. By then data_ holds the new dataset, if one was made.
    struct Release {
        TfrBDETable& self;
        std::unique_ptr<qx::db::DataSet>& old;
        ~Release() {
            self.LeaveReport(old.get());
            old.reset();
        }
    } release{*this, old};
    if (OnMainConnection()) {
        // A table of the enterprise database is read whole, its name checked
        // against the catalogue when it opens.
        auto q = std::make_unique<TcsQuery>();
        q->SetDatabaseName(MainConnectionName);
        data_ = std::move(q);
    } else if (qx::db::LocalDatabase* local = FindLocalDatabase(databaseName_)) {
        data_ = std::make_unique<TcsTable>(*local, tableName_);
    }
    if (!data_) return;
    Rebind(data_.get());
    DeclareFields();
    // On the main connection the dataset is a query, and the index name is kept in the object
    // without being applied.
    if (!indexName_.empty() && !OnMainConnection()) data_->setIndexName(indexName_);
    data_->setMasterFields(masterFields_);
    // The name may find nothing while the template is still loading. ApplyLinks tries again from
    // AfterLoad.
    if (!masterName_.empty()) data_->setMasterSource(FindSource(masterName_));
}

void TfrBDETable::SetTableName(std::string name) {
    tableName_ = std::move(name);
    // A local table takes the new name as it is. In the other cases Remake runs: for the main
    // connection it gives a new query whose text is written at opening, and where no dataset
    // existed it looks for the database once more.
    if (auto* local = dynamic_cast<TcsTable*>(data_.get())) {
        local->setTableName(tableName_);
        return;
    }
    Remake();
}

void TfrBDETable::SetTableType(std::string_view type) {
    const std::string u = bdeUpper(type);
    // Unknown types, the empty text of an absent attribute included, become DEFAULT, which Save
    // does not write.
    tableType_ = (u == "PARADOX" || u == "DBASE" || u == "FOXPRO" || u == "ASCII") ? u : "DEFAULT";
}

void TfrBDETable::SetIndexName(std::string name) {
    indexName_ = std::move(name);
    if (data_ && !OnMainConnection()) data_->setIndexName(indexName_);
}

void TfrBDETable::SetMasterFields(std::string fields) {
    masterFields_ = std::move(fields);
    if (data_) data_->setMasterFields(masterFields_);
}

// Gives the current name of the linked dataset, not the stored text, so it follows a master that
// has been renamed. It is empty while nothing is linked.
std::string TfrBDETable::MasterSource() const {
    return data_ && data_->masterSource() ? SourceName(data_->masterSource()) : std::string();
}

void TfrBDETable::SetMasterSource(std::string_view name) {
    // Kept even when the name finds nothing, so that ApplyLinks can try it later and Save can
    // write it back.
    masterName_ = TrimBlanks(name);
    if (!data_) return;
    qx::db::DataSource* source = FindSource(masterName_);
    // A name that finds no dataset (or one that would make the table its own master) leaves no master.
    if (source && source->dataSet() == data_.get()) source = nullptr;
    data_->setMasterSource(source);
}

void TfrBDETable::ApplyLinks() { SetMasterSource(masterName_); }

// Serves the designer's list, so any failure to reach the database gives an empty list and no
// error. Clearing in the handler drops names gathered before the failure.
std::vector<std::string> TfrBDETable::IndexNames() const {
    std::vector<std::string> out;
    if (tableName_.empty()) return out;
    try {
        if (qx::db::LocalDatabase* local = FindLocalDatabase(databaseName_))
            for (const qx::db::IndexDef& d : local->tableIndexes(tableName_)) out.push_back(d.name);
    } catch (...) {
        out.clear();
    }
    return out;
}

std::vector<std::string> TfrBDETable::TableNames() const {
    std::vector<std::string> out;
    try {
        if (OnMainConnection()) {
            // Without a connection the list stays empty, which lets the designer show the object
            // offline.
            if (MainConnection) out = CatalogueTableNames(*MainConnection, false);
        } else if (qx::db::LocalDatabase* local = FindLocalDatabase(databaseName_)) {
            out = local->tableNames();
        }
    } catch (...) {
        out.clear();
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Creates an index on the local table and makes it the current one. A request for a secondary
// index on a table without any shows a message and returns false, with nothing changed; other
// failures throw.
bool TfrBDETable::AddIndex(const std::string& name, const std::string& fields, const std::string& options) {
    auto* table = dynamic_cast<TcsTable*>(data_.get());
    const bool wasOpen = data_ && data_->active();
    if (!table) throw qx::db::DataSetError("Таблица " + Name + ": индекс добавляется только в локальную таблицу");
    const bool primary = options.find("IXPRIMARY") != std::string::npos;
    const bool descending = options.find("IXDESCENDING") != std::string::npos;
    qx::db::LocalDatabase& local = table->database();
    // A secondary index needs one the table has already: its primary key,
    // or the unique index an earlier ADDINDEX made in place of one.
    const std::vector<qx::db::IndexDef> defs = local.tableIndexes(tableName_);
    if (!primary && defs.empty()) {
        ShowError("Первым, должен быть создан первичный ключ (Option=[ixPrimary])");
        return false;
    }
    // Names stand in the statement only as plain names, quoted.
    std::string columns;
    for (const std::string& f : qx::db::splitFieldNames(fields)) {
        (void)local.tableFile(f);
        // DESC applies to a single column in SQL, so it is repeated: the fields A and B in
        // descending order give "A DESC, B DESC", with each name passed through sqlIdentifier.
        columns += (columns.empty() ? "" : ", ") + local.sqlIdentifier(f) + (descending ? " DESC" : "");
    }
    (void)local.tableFile(name);
    if (columns.empty()) throw qx::db::DataSetError("Таблица " + Name + ": не заданы поля индекса");
    // Closed before the statement changes the table. If the statement throws, indexName_ keeps its
    // old value and the table stays closed.
    table->close();
    // The local tables cannot take a primary key afterwards: the primary
    // index asked of a table that has none is a unique index. Text keys
    // always sort without case there.
    local.execSql(std::string(primary ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + local.sqlIdentifier(name) + " ON " +
                  local.sqlIdentifier(tableName_) + " (" + columns + ")");
    // Stored in the object too, so the new index is saved with the template and survives a Remake.
    // The table is reopened only if it was open at the start.
    indexName_ = name;
    table->setIndexName(indexName_);
    if (wasOpen) table->open();
    return true;
}

std::string TfrBDETable::MissingFieldText(const std::string& field) const { return TfrBDEDataset::MissingFieldText(field); }

void TfrBDETable::BeforeOpen() {
    // The cast succeeds for the main connection only. The text is written at every open, so it
    // follows a changed table name, and the name is checked at a time when the connection is
    // there.
    if (auto* q = dynamic_cast<TcsQuery*>(data_.get())) {
        if (!MainConnection) throw qx::db::DataSetError("Нет соединения с базой данных");
        q->SetSqlText("select * from " + CheckedTableName(*MainConnection, tableName_));
    }
    TfrBDEDataset::BeforeOpen();
}

bool TfrBDETable::GetProperty(std::string_view name, Variant& value) const {
    if (TfrBDEDataset::GetProperty(name, value)) return true;
    const std::string n = bdeUpper(name);
    if (n == "TABLENAME") value = Variant(tableName_);
    else if (n == "TABLETYPE") value = Variant(tableType_);
    else if (n == "INDEXNAME") value = Variant(indexName_);
    else if (n == "MASTERFIELDS") value = Variant(masterFields_);
    else if (n == "MASTERSOURCE") value = Variant(MasterSource());
    else return false;
    return true;
}

bool TfrBDETable::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = bdeUpper(name);
    // Caught ahead of the base class, which would store the name and leave the old dataset in
    // place.
    if (n == "DATABASENAME") {
        if (data_) data_->close();
        SetDatabaseName(value.toString());
        Remake();
    } else if (n == "TABLENAME") SetTableName(value.toString());
    else if (n == "TABLETYPE") SetTableType(value.toString());
    else if (n == "INDEXNAME") SetIndexName(value.toString());
    else if (n == "MASTERFIELDS") SetMasterFields(value.toString());
    else if (n == "MASTERSOURCE") SetMasterSource(value.toString());
    else return TfrBDEDataset::SetProperty(name, value);
    return true;
}

bool TfrBDETable::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    if (bdeUpper(name) == "ADDINDEX") {
        // One flag for all three arguments: if the second does not evaluate, the first is used as
        // a value while the second and third are used as written.
        bool failed = false;
        std::vector<std::string> a;
        for (size_t i = 0; i < 3; ++i) a.push_back(evaluatedArg(Report(), ObjectArg(args, i), failed).toString());
        result = Variant(AddIndex(a[0], a[1], a[2]));
        return true;
    }
    return TfrBDEDataset::CallMethod(name, args, result);
}

void TfrBDETable::Save(pugi::xml_node& node) const {
    TfrBDEDataset::Save(node);
    if (!tableName_.empty()) node.append_attribute("tableName") = tableName_.c_str();
    if (tableType_ != "DEFAULT") node.append_attribute("tableType") = tableType_.c_str();
    if (!indexName_.empty()) node.append_attribute("indexName") = indexName_.c_str();
    if (!masterFields_.empty()) node.append_attribute("masterFields") = masterFields_.c_str();
    // The live name goes first, so a master renamed from qA to qB is saved as qB. A link that is
    // not resolved at present is saved under the name it was given, and so is not lost.
    const std::string master = MasterSource().empty() ? masterName_ : MasterSource();
    if (!master.empty()) node.append_attribute("masterSource") = master.c_str();
}

void TfrBDETable::Load(const pugi::xml_node& node) {
    // The base part comes first because it reads the database name, and Remake comes last because
    // it builds the dataset from all the settings read here.
    TfrBDEDataset::Load(node);
    tableName_ = node.attribute("tableName").as_string();
    SetTableType(node.attribute("tableType").as_string());
    indexName_ = node.attribute("indexName").as_string();
    masterFields_ = node.attribute("masterFields").as_string();
    masterName_ = node.attribute("masterSource").as_string();
    Remake();
}

void TfrBDETable::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrBDEDataset::DesignProperties(list);
    auto choices = [](const char* name, const std::vector<std::string>& values) {
        TfrPropertyInfo p{name, frdtEnum, {}, {}};
        for (size_t i = 0; i < values.size(); ++i) p.Choices.emplace_back(values[i], static_cast<int>(i));
        return p;
    };
    list.push_back(choices("IndexName", IndexNames()));
    list.push_back({"MasterFields", frdtHasEditor | frdtOneObject, {}, EditMasterFieldsLink});
    // Passing this leaves the table out of its own list of masters.
    list.push_back(choices("MasterSource", DatasetNames(Report(), this)));
    list.push_back(choices("TableName", TableNames()));
    list.push_back({"TableType", frdtString, {}, {}});
}

// ---- TfrBDEQuery

TfrBDEQuery::TfrBDEQuery() { Remake(); }

TfrBDEQuery::~TfrBDEQuery() {
    // As with the table, the base's source must let go of the query before the query is freed.
    Rebind(nullptr);
    query_.reset();
}

std::unique_ptr<TfrView> TfrBDEQuery::Clone() const {
    auto copy = std::make_unique<TfrBDEQuery>();
    CopySettings(*copy);
    return copy;
}

// Not null once the constructor has run, since Remake makes one of two kinds in every case. The
// methods below use query_ without a test for that reason.
qx::db::DataSet* TfrBDEQuery::Data() const { return query_.get(); }

// Fits the query to the database name. If the kind of connection is unchanged and force is not
// set, the same query is kept and just given the new name, so its text, links and declared fields
// remain. Otherwise a new one is built and the old one released.
void TfrBDEQuery::Remake(bool force) {
    const bool server = OnServerConnection();
    const std::string serverName = OnMainConnection() ? std::string(MainConnectionName) : databaseName_;
    if (query_ && server == onServer_ && !force) {
        if (auto* local = dynamic_cast<TcsBDEQuery*>(query_.get())) {
            local->close();
            local->SetDatabaseName(databaseName_);
        } else if (auto* remote = dynamic_cast<TcsQuery*>(query_.get())) {
            remote->SetDatabaseName(serverName);
        }
        return;
    }
    // The link is carried over as a pointer. The source it points to belongs to another object or
    // to foreignSources_, not to the old query, so it survives the exchange.
    qx::db::DataSource* master = query_ ? query_->masterSource() : nullptr;
    if (query_) query_->close();
    // The old query lives until the other objects have let go of it.
    std::unique_ptr<qx::db::ClientDataSet> old = std::move(query_);
    Rebind(nullptr);
    // Runs when the function is left, with query_ already replaced, so lookups rebuilt by
    // LeaveReport find the new query. Being declared after old, the guard is destroyed while old
    // still exists.
    struct Release {
        TfrBDEQuery& self;
        std::unique_ptr<qx::db::ClientDataSet>& old;
        ~Release() {
            self.LeaveReport(old.get());
            old.reset();
        }
    } release{*this, old};
    if (server) {
        auto q = std::make_unique<TcsQuery>();
        q->SetDatabaseName(serverName);
        query_ = std::move(q);
    } else {
        auto q = std::make_unique<TcsBDEQuery>();
        q->SetDatabaseName(databaseName_);
        query_ = std::move(q);
    }
    onServer_ = server;
    query_->setSql(sql_);
    query_->setMasterSource(master);
    Rebind(query_.get());
    DeclareFields();
}

// Sets the text and derives the parameter list from it, closing the query first. Parameters that
// occur in both the former and the new text keep their type, binding and expression; the rest are
// dropped or start unbound.
void TfrBDEQuery::SetSqlText(std::string text) {
    query_->close();
    sql_ = std::move(text);
    query_->setSql(sql_);
    std::vector<Param> next;
    for (const std::string& n : qx::db::sqlParamNames(sql_)) {
        // A name used several times gives one parameter: A, B and a make two entries, A and B.
        if (std::any_of(next.begin(), next.end(), [&](const Param& p) { return bdeSameText(p.Name, n); })) continue;
        auto was = std::find_if(params_.begin(), params_.end(), [&](const Param& p) { return bdeSameText(p.Name, n); });
        next.push_back(was != params_.end() ? *was : Param{n, ParamType::Unknown, false, {}});
        // The spelling follows the new text, as the match above ignores case.
        next.back().Name = n;
    }
    params_ = std::move(next);
}

// An empty text is no lines at all, so SQL.COUNT is 0 and the first SQL.ADD returns 0.
std::vector<std::string> TfrBDEQuery::SqlLines() const { return sql_.empty() ? std::vector<std::string>{} : SplitTextLines(sql_); }

void TfrBDEQuery::SetParams(std::vector<Param> params) {
    // Matched by position to the text's parameters; entries beyond them are left out.
    for (size_t i = 0; i < params_.size() && i < params.size(); ++i) {
        params_[i].Type = params[i].Type;
        params_[i].Bound = params[i].Bound;
        // An unbound parameter holds no expression; SetParamBound and Load keep the same rule.
        params_[i].Expression = params[i].Bound ? params[i].Expression : std::string();
    }
}

// An index out of range counts as not bound, which is also the range check that GetParamExpr and
// SetParamExpr rely on.
bool TfrBDEQuery::IsParamBound(int index) const {
    return index >= 0 && index < ParamCount() && params_[static_cast<size_t>(index)].Bound;
}

void TfrBDEQuery::SetParamBound(int index, bool bound) {
    if (index < 0 || index >= ParamCount()) return;
    Param& p = params_[static_cast<size_t>(index)];
    p.Bound = bound;
    // The expression goes whichever way the flag is set, even when it does not change, so it has
    // to be set after the binding. Binding also clears the value held by the query, which
    // AssignParams fills in again before the next open.
    p.Expression.clear();
    if (bound)
        if (qx::db::Param* qp = query_->paramByName(p.Name)) qp->clear();
}

std::string TfrBDEQuery::GetParamExpr(int index) const {
    return IsParamBound(index) ? params_[static_cast<size_t>(index)].Expression : std::string();
}

void TfrBDEQuery::SetParamExpr(int index, const std::string& text) {
    if (IsParamBound(index)) params_[static_cast<size_t>(index)].Expression = text;
}

ParamType TfrBDEQuery::GetParamType(int index) const {
    return index >= 0 && index < ParamCount() ? params_[static_cast<size_t>(index)].Type : ParamType::Unknown;
}

void TfrBDEQuery::SetParamType(int index, ParamType type) {
    if (index >= 0 && index < ParamCount()) params_[static_cast<size_t>(index)].Type = type;
}

// Gives each bound parameter its value, from its expression in a running report and from
// NeutralParamValue otherwise, as in the designer. Expressions are evaluated in the context of
// this object's page, and the report's current view, band and page are put back afterwards.
void TfrBDEQuery::AssignParams() {
    TfrReport* report = Report();
    const bool running = report && report->Running();
    TfrView* savedView = report ? report->CurView : nullptr;
    TfrBandView* savedBand = report ? report->CurBand : nullptr;
    TfrPage* savedPage = report ? report->CurPage : nullptr;
    // Restores the context on every way out, including an exception from Calc. With keepView set,
    // the view is left as the error handler put it, while band and page are still restored.
    struct Back {
        TfrReport* r;
        TfrView* v;
        TfrBandView* b;
        TfrPage* p;
        bool keepView = false;
        ~Back() {
            if (!r) return;
            if (!keepView) r->CurView = v;
            r->CurBand = b;
            r->CurPage = p;
        }
    } back{report, savedView, savedBand, savedPage};
    if (report) {
        // Opening can be set off in the middle of a band. With view and band cleared and the page
        // set to the object's own, an expression does not depend on what was being printed.
        report->CurView = nullptr;
        report->CurBand = nullptr;
        report->CurPage = Parent;
    }
    for (const Param& p : params_) {
        // Unbound parameters keep the value they already have in the query.
        if (!p.Bound) continue;
        Variant value;
        if (running) {
            try {
                value = ParamValueOfType(p.Type, report->Calc(bareExpression(p.Expression)));
            } catch (...) {
                // Without the mark the error goes on with nothing changed. With it, Memo is
                // replaced by the failed expression and this object becomes the current view, and
                // keepView stops the guard from undoing that.
                if (!markFailedExpression_) throw;
                // The designer shows the object and the expression that failed.
                Memo = {p.Expression};
                report->CurView = this;
                back.keepView = true;
                throw;
            }
        } else {
            value = NeutralParamValue(p.Type);
        }
        query_->params().set(p.Name, qx::db::storedValue(value));
    }
}

void TfrBDEQuery::BeforeOpen() {
    // The name is set by the base before the expressions are evaluated, since their evaluation may
    // throw.
    TfrBDEDataset::BeforeOpen();
    AssignParams();
}

void TfrBDEQuery::ExecSQL() {
    // Parameters are assigned here too, because a statement that returns no rows is executed and
    // not opened through SetActive.
    AssignParams();
    query_->execSql();
}

std::string TfrBDEQuery::DataSourceName() const {
    return query_->masterSource() ? SourceName(query_->masterSource()) : std::string();
}

void TfrBDEQuery::SetDataSourceName(std::string_view name) {
    // The name is kept although it may find nothing yet, for ApplyLinks and Save. A query naming
    // itself gets no master.
    sourceName_ = TrimBlanks(name);
    qx::db::DataSource* source = FindSource(sourceName_);
    if (source && source->dataSet() == query_.get()) source = nullptr;
    query_->setMasterSource(source);
}

void TfrBDEQuery::ApplyLinks() { SetDataSourceName(sourceName_); }

// Called by the base class when FIELDS.GET finds no field; for a query the SQL text is added so
// the user can see where the field was expected.
std::string TfrBDEQuery::MissingFieldText(const std::string& field) const {
    return "Поле <" + Name + "." + field + "> не найдено.\rЗапрос: \r" + sql_;
}

bool TfrBDEQuery::GetProperty(std::string_view name, Variant& value) const {
    if (TfrBDEDataset::GetProperty(name, value)) return true;
    const std::string n = bdeUpper(name);
    if (n == "DATASOURCE") value = Variant(DataSourceName());
    else if (n == "UNIDIRECTIONAL") value = Variant(uniDirectional_);
    else if (n == "SQL") value = Variant(sql_);
    else if (n == "SQL.COUNT") value = Variant(static_cast<std::int64_t>(SqlLines().size()));
    else return false;
    return true;
}

bool TfrBDEQuery::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = bdeUpper(name);
    if (n == "DATABASENAME") {
        // Closed before the name changes, because the path of Remake that keeps a server query
        // does not close it.
        query_->close();
        SetDatabaseName(value.toString());
        Remake();
    } else if (n == "DATASOURCE") SetDataSourceName(value.toString());
    else if (n == "UNIDIRECTIONAL") uniDirectional_ = value.toBool();
    else if (n == "SQL") SetSqlText(value.toString());
    else return TfrBDEDataset::SetProperty(name, value);
    return true;
}

bool TfrBDEQuery::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    const std::string n = bdeUpper(name);
    if (n == "EXECSQL") {
        ExecSQL();
        return true;
    }
    if (TfrBDEDataset::CallMethod(name, args, result)) return true;
    // The SQL text as a list of lines.
    std::vector<std::string> lines = SqlLines();
    // A negative index turns into a very large unsigned number, so the single comparison with
    // lines.size() below refuses both -1 and an index past the end.
    auto index = [&](size_t i) { return static_cast<size_t>(ObjectArg(args, i).toInt()); };
    if (n == "SQL.ADD") {
        lines.push_back(ObjectArg(args, 0).toString());
        // The result is the position of the added line, counted from 0.
        result = Variant(static_cast<std::int64_t>(lines.size() - 1));
    } else if (n == "SQL.CLEAR") {
        lines.clear();
    } else if (n == "SQL.DELETE") {
        if (index(0) >= lines.size()) throw std::out_of_range("Индекс строки SQL вне границ: " + ObjectArg(args, 0).toString());
        lines.erase(lines.begin() + static_cast<long>(index(0)));
    } else if (n == "SQL.INDEXOF") {
        auto it = std::find(lines.begin(), lines.end(), ObjectArg(args, 0).toString());
        result = Variant(static_cast<std::int64_t>(it == lines.end() ? -1 : it - lines.begin()));
        // Reading methods return here and do not reach SetSqlText, so they leave an open query
        // open.
        return true;
    } else if (n == "SQL.GET") {
        if (index(0) >= lines.size()) throw std::out_of_range("Индекс строки SQL вне границ: " + ObjectArg(args, 0).toString());
        result = Variant(lines[index(0)]);
        return true;
    } else if (n == "SQL.SET") {
        if (index(0) >= lines.size()) throw std::out_of_range("Индекс строки SQL вне границ: " + ObjectArg(args, 0).toString());
        lines[index(0)] = ObjectArg(args, 1).toString();
    } else {
        // An unknown name leaves before the text is written back, so the query is not closed for a
        // call it does not handle.
        return false;
    }
    // The changing methods meet here: the edited lines become the whole text again, which closes
    // the query and rebuilds the parameters. A parameter that disappears with SQL.CLEAR therefore
    // comes back unbound when later lines name it again.
    SetSqlText(JoinTextLines(lines));
    return true;
}

void TfrBDEQuery::Save(pugi::xml_node& node) const {
    TfrBDEDataset::Save(node);
    // As for the table's master: the current name of the linked dataset first, then the stored
    // name if there is no link.
    const std::string source = DataSourceName().empty() ? sourceName_ : DataSourceName();
    if (!source.empty()) node.append_attribute("dataSource") = source.c_str();
    if (uniDirectional_) node.append_attribute("uniDirectional") = true;
    node.append_child("SQL").text().set(sql_.c_str());
    if (params_.empty()) return;
    pugi::xml_node list = node.append_child("Params");
    for (const Param& p : params_) {
        pugi::xml_node pn = list.append_child("Param");
        pn.append_attribute("name") = p.Name.c_str();
        // Unknown has no entry in the list of names and is not written; the absent attribute is
        // read back as Unknown.
        if (p.Type != ParamType::Unknown)
            pn.append_attribute("type") = ParamTypeNames()[static_cast<size_t>(p.Type)].c_str();
        if (p.Bound) {
            pn.append_attribute("bound") = true;
            pn.append_attribute("expression") = p.Expression.c_str();
        }
    }
}

void TfrBDEQuery::Load(const pugi::xml_node& node) {
    TfrBDEDataset::Load(node);
    // Runs after the base has read the database name, so the text below goes to a query of the
    // right kind.
    Remake();
    sourceName_ = node.attribute("dataSource").as_string();
    uniDirectional_ = node.attribute("uniDirectional").as_bool(false);
    // Emptied first, or SetSqlText would carry the settings of the previous text over to
    // parameters of the same name.
    params_.clear();
    SetSqlText(node.child("SQL").text().get());
    std::vector<Param> stored;
    for (pugi::xml_node pn : node.child("Params").children("Param")) {
        Param p;
        p.Name = pn.attribute("name").as_string();
        const std::string type = pn.attribute("type").as_string();
        const auto& names = ParamTypeNames();
        auto it = std::find_if(names.begin(), names.end(), [&](const std::string& t) { return bdeUpper(t) == bdeUpper(type); });
        // The position in ParamTypeNames is the value of the type, the reverse of what Save does.
        p.Type = it == names.end() ? ParamType::Unknown : static_cast<ParamType>(it - names.begin());
        p.Bound = pn.attribute("bound").as_bool(false);
        p.Expression = pn.attribute("expression").as_string();
        stored.push_back(std::move(p));
    }
    // By name; a stored parameter the text no longer has is left out.
    for (Param& p : params_)
        for (const Param& s : stored)
            if (bdeSameText(s.Name, p.Name)) {
                p.Type = s.Type;
                p.Bound = s.Bound;
                p.Expression = s.Bound ? s.Expression : std::string();
                break;
            }
    // A first attempt at the link; objects further on in the template may not exist yet, and
    // AfterLoad repeats it through ApplyLinks.
    SetDataSourceName(sourceName_);
}

void TfrBDEQuery::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrBDEDataset::DesignProperties(list);
    TfrPropertyInfo source{"DataSource", frdtEnum, {}, {}};
    // The query itself is left out, so the designer does not offer it as its own master.
    const std::vector<std::string> names = DatasetNames(Report(), this);
    for (size_t i = 0; i < names.size(); ++i) source.Choices.emplace_back(names[i], static_cast<int>(i));
    list.push_back(std::move(source));
    list.push_back({"Params", frdtHasEditor, {}, EditQueryParams});
    list.push_back({"UniDirectional", frdtBoolean, {}, {}});
    list.push_back({"SQL", frdtHasEditor, {}, EditQuerySql});
    list.push_back({"SQL.Count", frdtNone, {}, {}});
}

} // namespace qx::reports
