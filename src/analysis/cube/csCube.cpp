/*
 * Builds a cube from a dataset, splits its date fields into year, quarter, month and similar
 * parts, and opens the windows that show and edit it. Data comes in through LoadCubeFromDatabase,
 * which adds the date parts, activates the cube and then lets the source go, or through
 * LoadCubeFromFile, which needs no source. Dimensions and totals are described by XML texts: one
 * goes into the dimension map, the other into the summary settings of the grid's layout. The grid
 * belongs to a form made in the constructor, so layout work goes through that form even before
 * anything is shown.
 */
#include "analysis/cube/csCube.h"

#include "analysis/cube/CubeMapEditor.h"
#include "analysis/cube/CubeSummarySetting.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/frmCube.h"
#include "analysis/olap/CubeSchema.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/os/TextCase.h"
#include "platform/value/FieldText.h"
#include "ui/base/csFileDialog.h"

#include <cctype>
#include <chrono>
#include <filesystem>

using namespace qx::olap;

// Slots from kStandardFunctionCount up to 15 all carry the same text, so there a caption does not
// identify a function, only its index does. The first loop relies on kStandardFunctionCount being
// no more than 16.
const std::array<std::string, 16> CubeFunctionNames = [] {
    std::array<std::string, 16> names;
    for (int i = 0; i < kStandardFunctionCount; ++i) names[static_cast<size_t>(i)] = kDefaultFunctionCaptions[static_cast<size_t>(i)];
    for (int i = kStandardFunctionCount; i < 16; ++i) names[static_cast<size_t>(i)] = "Пользовательская ф-я";
    return names;
}();

const std::array<std::string, 14> CubeSubFunctionNames = {"Функция",
                                                          "Ранг в строке",
                                                          "Ранг в колонке",
                                                          "% Строки",
                                                          "% Колонки",
                                                          "Сравнить с пред. строкой",
                                                          "Сравнить с пред. колонкой",
                                                          "Накоп. сумма по строке",
                                                          "Накоп. сумма по колонке",
                                                          "%  от предыдущей колонки",
                                                          "%  от предыдущей строки",
                                                          "Пользовательская подфункция",
                                                          "Пользовательская подфункция",
                                                          "Пользовательская подфункция"};

// The position is the meaning: kDatePartCaptions, the parts table in BuildDateField and the
// numbers passed to set() in CalcDateFields follow this order, so a change here has to be made in
// all of them. A part field is named prefix plus date field, as in Year_SaleDate.
const std::array<const char*, 7> CubeDatePartPrefixes = {"Year_",      "Quarter_",    "Month_",      "Week_",
                                                         "DayOfWeek_", "DayofMonth_", "DayAsString_"};

namespace {
// What a person reads for each date part, in the order of the prefixes.
const std::array<const char*, 7> kDatePartCaptions = {"Год", "Квартал", "Месяц", "Неделя", "День недели", "День месяца", "Дата"};
} // namespace

void ShowCubeErrorBox(std::string_view Text) { ShowMessageCaption(Text, "Ошибка", 1); }
void ShowCubeWarningBox(std::string_view Text) { ShowMessageCaption(Text, "Предупреждение", 2); }
// Only result 1, the first button, counts as consent; whatever else AnyDialog returns is taken as
// a no.
bool AskCubeQuestion(std::string_view Text) { return AnyDialog("Подтвердите", Text, "!Да(bkYes),Нет(bkNo)") == 1; }

// Joins both names, keeps letters, digits and underscores, then makes the result a valid and free
// identifier. "Sales 1" with "Sum" gives Sales1Sum, or Sales1Sum2 when that is taken. In the
// default C locale the bytes of Cyrillic letters are dropped, so a wholly Russian name comes down
// to csCube plus a number if needed.
std::string MakeFieldComponentName(const std::string& DataSetName, const std::string& FieldName,
                                   const std::function<bool(const std::string&)>& Taken) {
    std::string name;
    for (char c : DataSetName + FieldName)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') name += c;
    // An identifier may not be empty or start with a digit: "2Sales" with "Sum" becomes
    // csCube2SalesSum.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "csCube" + name;
    if (!Taken || !Taken(name)) return name;
    // Numbering starts at 2, the bare name being the first. The loop ends only when Taken answers
    // false for some number.
    for (int n = 2;; ++n) {
        const std::string numbered = name + std::to_string(n);
        if (!Taken(numbered)) return numbered;
    }
}

CubeDateParts CubeDatePartsOf(TDateTime Date) {
    using namespace std::chrono;
    CubeDateParts p;
    const sys_days day = Date.days();
    const year_month_day ymd(day);
    p.Year = static_cast<int>(ymd.year());
    const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    static const char* const quarters[] = {"I квартал", "II квартал", "III квартал", "IV квартал"};
    // Integer division maps months 1-3 to 0 and 10-12 to 3: May gives (5 - 1) / 3 = 1, the second
    // quarter.
    p.Quarter = quarters[(month - 1) / 3];
    p.Month = RusLongMonthNames[month - 1];
    const weekday wd(day);
    // c_encoding counts from Sunday as 0 to Saturday as 6, so the table of day names has to start
    // with Sunday. The week calculation below uses iso_encoding instead, where Sunday is 7.
    p.DayOfWeek = RusLongDayNames[wd.c_encoding()];
    p.DayOfMonth = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.DayAsString = qx::db::formatDateTime("dd.mm.yyyy", Date);
    // ISO 8601: the week of the Thursday of this date's week.
    const int isoDay = static_cast<int>(wd.iso_encoding());  // Monday 1 .. Sunday 7
    // The Thursday decides which year the week belongs to, and this may differ from p.Year. For a
    // 1 January that falls on a Friday, isoDay is 5 and the Thursday is 31 December, 364 or 365
    // days after its own 1 January; either divided by 7 is 52, so the week is 53 while p.Year is
    // already the new year.
    const sys_days thursday = day + days(4 - isoDay);
    const year thursdayYear = year_month_day(thursday).year();
    const sys_days firstDay = sys_days(thursdayYear / January / 1);
    p.Week = static_cast<int>((thursday - firstDay).count() / 7) + 1;
    return p;
}

// ---- TcsCube -------------------------------------------------------------------

namespace {
// Deleters for the two form pointers: forms are released through free(), not by a plain delete.
void freeForm(TfrmCube* f) {
    if (f) f->free();
}
void freeEditor(TfrmCubeMapEditor* f) {
    if (f) f->free();
}
} // namespace

// The form is made together with the cube and learns of it before created() runs. The other
// methods count on this: the summary methods use Grid() without testing it for null.
TcsCube::TcsCube() : form_(nullptr, freeForm), mapEditor_(nullptr, freeEditor) {
    form_.reset(new TfrmCube(nullptr));
    form_->SetCube(this);
    form_->created();
    // The layout's captions of the standard functions are the cube's.
    for (int i = 0; i < kStandardFunctionCount; ++i) Grid()->Layout().FunctionDefs().Items(i).DisplayName = CubeFunctionNames[static_cast<size_t>(i)];
}

// The cube has to be owned by a shared_ptr, because ShowCube calls shared_from_this, which throws
// on an object no shared_ptr owns.
std::shared_ptr<TcsCube> TcsCube::Create() { return std::shared_ptr<TcsCube>(new TcsCube()); }

// The form is told to forget the cube before it is freed, so that its own teardown does not reach
// into a cube already being destroyed.
TcsCube::~TcsCube() {
    mapEditor_.reset();
    if (form_) form_->SetCube(nullptr);
    form_.reset();
}

THierCubeGrid* TcsCube::Grid() const { return form_ ? form_->Grid : nullptr; }

bool TcsCube::ShowCountInLevel() const { return form_ && form_->ShowCount(); }

void TcsCube::SetShowCountInLevel(bool On) {
    if (form_) form_->SetShowCount(On);
}

// Date field names belong to one source and are dropped when another is set. Setting the same
// source again keeps them; after the cube has been detached, even the former source counts as a
// new one and BuildDateField has to find the names again.
void TcsCube::SetDataSet(qx::db::DataSet* Source) {
    if (Source != DataSet()) DateFieldNames.clear();
    THierCube::SetDataSet(Source);
}

// The cube's own list goes first and its first match wins; the hook is asked only for names not in
// it. On a null result LoadMapFromXML makes a plain dimension instead of a lookup.
qx::db::DataSet* TcsCube::GetDimDataSet(const std::string& Name) const {
    for (const auto& [name, ds] : DimDataSetList)
        if (qx::os::sameTextRus(name, Name)) return ds;
    if (OnGetDataSet) return OnGetDataSet(Name);
    return nullptr;
}

// Makes the source compute the date parts for its records. calcChained_ remembers sources already
// handled: without it each call would wrap the handler once more, and the parts would be computed
// several times per record.
void TcsCube::applyDateHandler(qx::db::DataSet& Source) {
    // The source's own calculated fields keep working: its handler runs first.
    if (Source.onCalcFields && !calcChained_.count(&Source)) {
        auto previous = Source.onCalcFields;
        Source.onCalcFields = [this, previous](qx::db::DataSet& ds) {
            previous(ds);
            CalcDateFields(ds);
        };
    } else if (!Source.onCalcFields) {
        Source.onCalcFields = [this](qx::db::DataSet& ds) { CalcDateFields(ds); };
    }
    calcChained_.insert(&Source);
}

// Finds the date fields of the source and adds seven calculated fields for each. It may be called
// repeatedly: parts that already exist are skipped, so a second call on the same source adds
// nothing.
void TcsCube::BuildDateField() {
    qx::db::DataSet* source = DataSet();
    if (!source) return;
    const bool wasOpen = source->active();
    if (source->fieldDefs().empty() && !wasOpen) {
        // The field definitions come with opening; the source is left closed
        // as it was.
        source->open();
        source->close();
    }
    DateFieldNames.clear();
    for (const auto& def : source->fieldDefs())
        if (qx::db::isDateType(def.type)) DateFieldNames.push_back(def.name);
    // Type and string length of each part, in the order of CubeDatePartPrefixes; the loop below
    // takes the caption by the same index. The types have to agree with the values CalcDateFields
    // sets.
    static const std::pair<const char*, std::pair<qx::db::FieldType, int>> parts[] = {
        {"Year_", {qx::db::FieldType::Integer, 0}},      {"Quarter_", {qx::db::FieldType::String, 20}},
        {"Month_", {qx::db::FieldType::String, 20}},     {"Week_", {qx::db::FieldType::Integer, 0}},
        {"DayOfWeek_", {qx::db::FieldType::String, 20}}, {"DayofMonth_", {qx::db::FieldType::Integer, 0}},
        {"DayAsString_", {qx::db::FieldType::String, 20}}};
    std::vector<qx::db::FieldDef> missing;
    std::vector<std::pair<std::string, const char*>> captions;
    for (const auto& n : DateFieldNames)
        for (size_t i = 0; i < std::size(parts); ++i) {
            const std::string name = parts[i].first + n;
            if (source->findField(name)) continue;
            missing.push_back({name, parts[i].second.first, parts[i].second.second, false});
            captions.emplace_back(name, kDatePartCaptions[i]);
        }
    // The handler has to be in place before the fields are added, since an open source computes
    // them for its records at once.
    if (!DateFieldNames.empty()) applyDateHandler(*source);
    // An open source takes the fields with the records it holds, computed
    // where they lie: it is not read again.
    if (!source->addCalculatedFieldsOpen(missing)) {
        source->close();
        source->addCalculatedFieldsOpen(missing);
        source->open();
    }
    // A field added by definition may not exist as an object yet. Its caption then waits in
    // pendingCaptions_ until a call finds the source open and the field present.
    for (const auto& [name, caption] : captions) {
        if (auto* f = source->findField(name)) f->setDisplayLabel(caption);
        else pendingCaptions_[name] = caption;
    }
    if (source->active())
        for (auto it = pendingCaptions_.begin(); it != pendingCaptions_.end();) {
            if (auto* f = source->findField(it->first)) {
                f->setDisplayLabel(it->second);
                it = pendingCaptions_.erase(it);
            } else {
                ++it;
            }
        }
}

// Tries the caption in the dimension map, then a date part prefix, then the date itself, and last
// gives the name back. Without a map caption Year_SaleDate reads "Год", and SaleDate reads "Дата"
// if the map holds any part of it.
std::string TcsCube::FieldCaption(std::string_view FieldName) const {
    if (const qx::olap::TDimSum* e = DimensionMap().FindField(FieldName); e && !e->DisplayName.empty()) return e->DisplayName;
    for (size_t i = 0; i < CubeDatePartPrefixes.size(); ++i) {
        const std::string_view p(CubeDatePartPrefixes[i]);
        // The name must be longer than the prefix, so a field called just Year_ is not taken for a
        // date part. Case of Latin letters does not matter.
        if (FieldName.size() > p.size() && qx::os::upperLatin(FieldName.substr(0, p.size())) == qx::os::upperLatin(p))
            return kDatePartCaptions[i];
    }
    // The date the parts are made of.
    for (const char* prefix : CubeDatePartPrefixes)
        if (DimensionMap().FindField(std::string(prefix) + std::string(FieldName))) return "Дата";
    return std::string(FieldName);
}

// Finds the fields of each date once and keeps them, as CalcDateFields runs for every record and a
// search by name each time would be slow. Slot 0 holds the date, slots 1 to 7 its parts.
const TcsCube::DatePlaces& TcsCube::datePlacesOf(qx::db::DataSet& Source) {
    DatePlaces& d = datePlaces_;
    // The equal field count is tested first, which keeps the stored places in range for
    // Source.field(). The loops then compare addresses only and never look inside a kept pointer,
    // so fields that were freed and made anew lead to a rebuild.
    bool valid = d.Source == &Source && d.FieldCount == Source.fieldCount() && d.Names == DateFieldNames;
    for (size_t n = 0; valid && n < d.Fields.size(); ++n)
        for (size_t k = 0; valid && k < d.Fields[n].size(); ++k)
            if (d.Fields[n][k] && &Source.field(d.Places[n][k]) != d.Fields[n][k]) valid = false;
    if (valid) return d;
    d = {&Source, Source.fieldCount(), DateFieldNames, {}, {}};
    // The order the parts are set in, as CubeDatePartPrefixes gives them.
    for (const auto& n : DateFieldNames) {
        std::array<qx::db::Field*, 8> fields{};
        std::array<int, 8> places{};
        places.fill(-1);
        fields[0] = Source.findField(n);
        for (size_t k = 0; k < CubeDatePartPrefixes.size(); ++k)
            fields[k + 1] = Source.findField(std::string(CubeDatePartPrefixes[k]) + n);
        for (size_t k = 0; k < fields.size(); ++k)
            if (fields[k]) places[k] = fields[k]->index();
        d.Fields.push_back(fields);
        d.Places.push_back(places);
    }
    return d;
}

void TcsCube::CalcDateFields(qx::db::DataSet& Source) {
    const DatePlaces& places = datePlacesOf(Source);
    for (const auto& fields : places.Fields) {
        qx::db::Field* date = fields[0];
        if (!date) continue;
        // An empty date is treated as a default TDateTime, so its part fields are filled from that
        // value rather than left empty.
        const TDateTime t = date->isNull() ? TDateTime() : date->asDateTime();
        // The store of computed parts is emptied whole once it passes 100000 dates. This comes
        // before the lookup because clearing later would invalidate the iterator and the reference
        // p taken from it.
        if (dateParts_.size() > 100000) dateParts_.clear();
        auto known = dateParts_.find(t.Value);
        if (known == dateParts_.end()) known = dateParts_.emplace(t.Value, CubeDatePartsOf(t)).first;
        const CubeDateParts& p = known->second;
        // The parts by their places: Year_, Quarter_, Month_, Week_,
        // DayOfWeek_, DayofMonth_, DayAsString_; set in the order below.
        auto set = [&](size_t Part, const qx::db::Value& V) {
            // Part counts from 0 as the prefixes do, while slot 0 is the date, hence the + 1. A
            // part the source lacks is null here and is skipped.
            if (qx::db::Field* f = fields[Part + 1]) f->setValue(V);
        };
        set(0, qx::db::Value(p.Year));
        set(4, qx::db::Value(p.DayOfWeek));
        set(3, qx::db::Value(p.Week));
        set(2, qx::db::Value(p.Month));
        set(6, qx::db::Value(p.DayAsString));
        set(5, qx::db::Value(p.DayOfMonth));
        set(1, qx::db::Value(p.Quarter));
    }
}

// Builds the cube from its source, falling back on the one LoadCubeFromFile put aside. Returns
// false only when there is neither.
bool TcsCube::LoadCubeFromDatabase() {
    if (!DataSet()) {
        if (SavedDataSet) {
            SetDataSet(SavedDataSet);
        } else {
            ShowCubeWarningBox("Определите источник данных!");
            return false;
        }
    }
    qx::db::DataSet* source = DataSet();
    // With the names known from an earlier build, the handler goes in before the source opens, so
    // the parts are computed as the records are read.
    if (!DateFieldNames.empty()) applyDateHandler(*source);
    if (!source->active()) source->open();
    // The cube is closed while fields are added to its source and activated afterwards, so that
    // the build sees the new date parts.
    SetActive(false);
    if (AddCalcFields) BuildDateField();
    SetActive(true);
    // Remembered because the cube is detached next. That call goes straight to THierCube, past
    // this class's SetDataSet, and so leaves DateFieldNames as they are.
    lastSource_ = source;
    // The built cube keeps its data; the source may go its own way.
    THierCube::SetDataSet(nullptr);
    return true;
}

// Rebuilds the dimension map and applies the schema to it. Fields the source lacks are collected,
// reported in one warning and skipped, and the result is still true; false means an empty text.
// The schema is read before the map is touched, so an exception there leaves the old map in place.
bool TcsCube::LoadMapFromXML(const std::string& XMLString) {
    if (XMLString.empty()) return false;
    const DimensionSchema schema = ReadDimensionSchema(XMLString);
    BuildDimensionMap();
    std::vector<std::string> missing;
    auto note = [&](const std::string& field) {
        for (const auto& m : missing)
            if (m == field) return;
        missing.push_back(field);
    };
    const std::pair<const std::vector<DimensionSchemaItem>*, TDimGroup> groups[] = {
        {&schema.ColItems, TDimGroup::dgCol}, {&schema.RowItems, TDimGroup::dgRow}, {&schema.PageItems, TDimGroup::dgPage}};
    for (const auto& [items, group] : groups)
        for (const auto& it : *items) {
            TDimSum* e = nullptr;
            // Ranges take precedence over a lookup table. A lookup whose table cannot be found
            // falls through to a plain dimension on the same field.
            if (it.EnableRangeTransformation) {
                e = DefineFieldAsDimensionRange(it.FieldName, group,
                                                it.TypeRangeTransformation == 0 ? TTransformMethod::tmEqualDensity
                                                                                : TTransformMethod::tmEqualRange,
                                                it.MemberCount);
                if (e) e->RangeFlag = true;
            } else if (qx::db::DataSet* table = it.DimensionTable.empty() ? nullptr : GetDimDataSet(it.DimensionTable)) {
                e = DefineFieldAsDimensionLookup(it.FieldName, group, it.IdField, it.ParentIdField, it.DefaultAttribute,
                                                 table, SchemaAttributeNames(it.Attributes));
            } else {
                e = DefineFieldAsDimension(it.FieldName, group);
            }
            if (!e) {
                note(it.FieldName);
                continue;
            }
            e->DisplayName = it.FieldDisplayName;
            // Numbers from the XML are checked before the cast to an enum; one out of range leaves
            // the setting the dimension already has.
            if (it.DefaultSorting >= 0 && it.DefaultSorting <= 3) e->SortType = static_cast<TDimSortType>(it.DefaultSorting);
            if (it.TotalAppearance >= 0 && it.TotalAppearance <= 2)
                e->TotalAppearance = static_cast<TTotalAppearance>(it.TotalAppearance);
        }
    for (const auto& it : schema.TotalItems) {
        TDimSum* e = DefineFieldAsSummary(it.FieldName);
        if (!e) {
            note(it.FieldName);
            continue;
        }
        e->DisplayName = it.FieldDisplayName;
    }
    // Key fields are only looked up in the map, not defined, and an empty caption does not
    // overwrite the one set above. A schema without keys leaves the key fields alone.
    if (!schema.KeyItems.empty()) {
        std::vector<std::string> keys;
        for (const auto& it : schema.KeyItems) {
            TDimSum* e = DimensionMap().FindField(it.FieldName);
            if (!e) {
                note(it.FieldName);
                continue;
            }
            if (!it.FieldDisplayName.empty()) e->DisplayName = it.FieldDisplayName;
            keys.push_back(it.FieldName);
        }
        DefineKeyFields(std::move(keys));
    }
    if (!missing.empty()) {
        std::string names;
        for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
        ShowCubeWarningBox("Поля не найдены в источнике данных: " + names);
    }
    DimensionMapChanged();
    // The text is kept as it was read, since both editors start from it.
    map_ = XMLString;
    return true;
}

// Replaces the totals of the grid's layout by those of the schema. Reading comes before Clear, so
// a broken schema empties SummaryMap but leaves the layout's totals standing.
bool TcsCube::LoadSummaryFromXML(const std::string& XMLString) {
    if (XMLString.empty()) return false;
    SummarySchema schema;
    try {
        schema = ReadSummarySchema(XMLString);
    } catch (const CubeError&) {
        ShowCubeErrorBox("Ошибка при загрузке схемы Summary");
        SummaryMap.clear();
        return false;
    }
    CubeLayout& layout = Grid()->Layout();
    TSummarySettings& settings = layout.SummarySettings();
    settings.Clear();
    for (const auto& item : schema.Items) {
        TSummaryInfo& s = settings.Add();
        s.FieldName = item.FieldName;
        // A calculated total without a formula gets "0", so it still counts as calculated.
        if (item.IsCalculated) s.SetFormula(item.Formula.empty() ? "0" : item.Formula);
        // What a new total shows is replaced by what the schema marks.
        s.Functions(0).Visible = false;
        s.Functions(0).SubFunctions(0).Visible = false;
        for (size_t j = 0; j < item.Functions.size(); ++j) {
            const auto& fn = item.Functions[j];
            // Marks of subfunctions under a hidden function are ignored. Functions and
            // subfunctions are matched by position, and positions beyond what the layout offers
            // are skipped.
            if (!fn.IsVisible) continue;
            if (static_cast<int>(j) >= s.FunctionCount()) continue;  // a position the layout lacks
            for (size_t k = 0; k < fn.SubFunctions.size(); ++k) {
                const auto& sub = fn.SubFunctions[k];
                if (!sub.IsVisible || k >= static_cast<size_t>(kSubFunctionCount)) continue;
                s.Functions(static_cast<int>(j)).SubFunctions(static_cast<int>(k)).FormatString = sub.FormatString;
                s.Functions(static_cast<int>(j)).SubFunctions(static_cast<int>(k)).Visible = true;
            }
            s.Functions(static_cast<int>(j)).Visible = true;
        }
        s.DisplayName = item.FieldDisplayName;
        s.Visible = item.IsVisible;
    }
    layout.Changed();
    Grid()->LayoutChanged();
    return true;
}

// True means the window was shown without an exception. In modal mode the call returns after the
// window closes, otherwise at once.
bool TcsCube::ShowCube() {
    try {
        form_->setCaption(CubeDescription.empty() ? "Режим просмотра Куба" : CubeDescription);
        if (isShowInModal) {
            form_->showModal();
        } else {
            // The form holds a shared pointer to the cube, so a window left open keeps working
            // after the caller has let its own pointer go.
            form_->KeepAlive(shared_from_this());
            form_->show();
        }
    } catch (const std::exception&) {
        ShowCubeErrorBox("Ошибка в процедуре показа куба");
        return false;
    }
    return true;
}

namespace {

void cubeFileDialog(TcsOpenDialog& d) {
    d.DefaultExt = "cub";
    d.FileName = "*.cub";
    d.Filter = "Сохраненные Кубы с данными|*.cub";
}

} // namespace

// False means that the cube is not active or the dialog was cancelled. An exception from
// SaveToFile is not caught here and reaches the caller.
bool TcsCube::SaveCubeToFile(const std::string& FileName) {
    if (!Active()) return false;
    std::string name = FileName;
    if (name.empty()) {
        TcsSaveDialog d;
        cubeFileDialog(d);
        if (!d.Execute()) return false;
        name = d.FileName;
    }
    SaveToFile(name, CubeDescription);
    return true;
}

bool TcsCube::LoadCubeFromFile(const std::string& FileName) {
    std::string name = FileName;
    if (name.empty()) {
        TcsOpenDialog d;
        cubeFileDialog(d);
        if (!d.Execute()) return false;
        name = d.FileName;
    }
    std::error_code ec;
    // The error_code form does not throw, so a bad path ends in the message below like a missing
    // file.
    if (!std::filesystem::is_regular_file(name, ec)) {
        ShowCubeErrorBox("Ошибка при попытке открыть файл " + name);
        return false;
    }
    try {
        // The cube is closed and its source put aside in SavedDataSet, from where
        // LoadCubeFromDatabase and EditDimensionsMap take it back. If reading then fails, the cube
        // stays closed and detached.
        SetActive(false);
        if (DataSet()) {
            SavedDataSet = DataSet();
            THierCube::SetDataSet(nullptr);
        }
        CubeDescription = LoadFromFile(name);
    } catch (const std::exception&) {
        ShowCubeErrorBox("Ошибка при попытке загрузить файл " + name);
        return false;
    }
    return true;
}

// Lets the user edit the map and applies the result. Cancelling leaves the map as it was, though
// date fields may already have been added to the source.
bool TcsCube::EditDimensionsMap() {
    if (!DataSet()) {
        if (SavedDataSet) {
            SetDataSet(SavedDataSet);
        } else {
            ShowCubeErrorBox("Определите источник данных!");
            return false;
        }
    }
    if (AddCalcFields) BuildDateField();
    // The editor is made on first use and kept, so its source, lookup tables and free fields are
    // set anew each time before the current map is loaded into it.
    if (!mapEditor_) {
        mapEditor_.reset(new TfrmCubeMapEditor(nullptr));
        mapEditor_->created();
    }
    TfrmCubeMapEditor& editor = *mapEditor_;
    editor.DataSet = DataSet();
    editor.LookupTables = DimDataSetList;
    editor.FillFreeFields();
    if (!map_.empty()) editor.LoadMapText(map_);
    if (editor.showModal() != qx::ui::mr::Ok) return false;
    std::string schema;
    editor.SaveMapText(schema);
    LoadMapFromXML(schema);
    // A changed map does not alter data already loaded; closing and activating the cube builds it
    // again.
    if (Active() && AskCubeQuestion("Загрузить данные повторно?")) {
        SetActive(false);
        SetActive(true);
    }
    return true;
}

// Unlike the map editor, this form is made for each call and freed on return. The function names
// come from the layout, in its order, because the schema refers to functions by position.
bool TcsCube::EditSummarySetting() {
    std::vector<std::string> functions;
    const auto& defs = Grid()->Layout().FunctionDefs();
    for (int i = 0; i < defs.Count(); ++i) functions.push_back(defs.Items(i).DisplayName);
    std::unique_ptr<TfrmCubeSummarySetting, qx::ui::FreeForm> form(new TfrmCubeSummarySetting(nullptr, functions));
    form->created();
    form->LoadFromMap(map_, &DimensionMap());
    if (form->showModal() != qx::ui::mr::Ok) return false;
    SummaryMap = form->GetSummaryXML();
    LoadSummaryFromXML(SummaryMap);
    return true;
}
