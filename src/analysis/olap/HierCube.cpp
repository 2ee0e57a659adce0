/*
 * Holds a cube's dimension map, key fields and built data, and tells listeners when the map or the
 * data changes. The usual path is to build the map from the source, define fields as dimensions or
 * totals, then activate, which builds the data from all of these. The Define methods only edit the
 * map: they neither rebuild nor notify, so a caller follows them with DimensionMapChanged() or
 * UpdateFactTable(). Loading a cube file replaces map, key fields and data together without
 * needing the source.
 */
#include "analysis/olap/HierCube.h"

#include "analysis/olap/CubeFile.h"
#include "platform/db/DataSet.h"
#include "platform/os/FileReplace.h"
#include "platform/os/TextCase.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace qx::olap {

THierCube::THierCube() = default;
THierCube::~THierCube() = default;

void THierCube::SetActive(bool on) {
    if (!on) {
        if (!data_) return;
        data_.reset();
        Notify(CubeChange::Data);
        return;
    }
    if (!source_) throw CubeError("Не задан источник данных куба");
    CubeBuildOptions options;
    options.LookupHasntTheValue = LookupHasntTheValue;
    options.Progress = OnProgress;
    // The old data is replaced only once the build returns. If it throws, as on cancellation, the
    // previous cube stays and no listener is told.
    data_ = BuildCubeData(*source_, map_, keyFields_, options);
    Notify(CubeChange::Data);
}

// Rebuilds the map in source field order, carrying over definitions by field name and dropping
// entries whose field is gone. All entries are new objects, so pointers from earlier Define calls
// must not be used afterwards.
bool THierCube::BuildDimensionMap() {
    if (!source_) return false;
    std::vector<db::FieldDef> defs;
    if (source_->fieldCount() > 0)
        for (int i = 0; i < source_->fieldCount(); ++i) defs.push_back(source_->field(i).def());
    else
        defs = source_->fieldDefs();
    TDimSums rebuilt;
    for (const auto& def : defs) {
        TDimSum& e = rebuilt.Add();
        if (const TDimSum* old = map_.FindField(def.name)) e = *old;
        else e.FieldName = def.name;
        // Set for carried-over entries too, because the source may now deliver another type under
        // the same name.
        e.FieldType = def.type;
    }
    // Composites match no source field, so the loop above cannot carry them; they are copied last
    // to stay behind the plain entries.
    for (const auto& e : map_)
        if (e->Kind == DimensionKind::Composite) rebuilt.Add() = *e;
    map_ = std::move(rebuilt);
    return true;
}

TDimSum* THierCube::definable(std::string_view fieldName, TDimGroup group) {
    TDimSum* e = map_.FindField(fieldName);
    if (!e) return nullptr;
    // Clears what an earlier definition left, such as a lookup table or a caption. The new order
    // number also moves a redefined field to the end of its group: with A at 0 and B at 1,
    // defining A again gives it 2, and the axis reads B, A.
    e->Undefine();
    e->DimSumType = TDimSumType::dsDimension;
    e->DimGroup = group;
    e->TotalAppearance = TTotalAppearance::taLast;
    e->GroupOrder = nextOrder_++;
    return e;
}

TDimSum* THierCube::DefineFieldAsDimension(std::string_view fieldName, TDimGroup group) {
    return definable(fieldName, group);
}

TDimSum* THierCube::DefineFieldAsDimensionLookup(std::string_view fieldName, TDimGroup group,
                                                 const std::string& idField, const std::string& parentIdField,
                                                 const std::string& nameField, db::DataSet* table,
                                                 std::vector<std::string> attributeFields) {
    TDimSum* e = definable(fieldName, group);
    if (!e) return nullptr;
    e->Kind = DimensionKind::Lookup;
    e->LookupTable = table;
    e->IdField = idField;
    e->ParentIdField = parentIdField;
    e->NameField = nameField;
    e->AttributeFields = std::move(attributeFields);
    return e;
}

TDimSum* THierCube::DefineFieldAsDimensionRange(std::string_view fieldName, TDimGroup group, TTransformMethod method,
                                                int intervalCount) {
    TDimSum* found = map_.FindField(fieldName);
    if (!found) return nullptr;
    // Checked before definable(), which wipes the entry, so a refused field keeps its former
    // definition.
    if (!db::isNumericType(found->FieldType))
        throw CubeError("Поле " + found->FieldName + " не числовое: интервалы не строятся");
    TDimSum* e = definable(fieldName, group);
    e->Kind = DimensionKind::Range;
    e->TransformMethod = method;
    e->IntervalCount = intervalCount;
    return e;
}

TDimSum* THierCube::DefineCompositeDimension(const std::string& displayName, TDimGroup group) {
    TDimSum& e = map_.Add();
    e.FieldName = displayName;
    e.DisplayName = displayName;
    e.Kind = DimensionKind::Composite;
    e.DimSumType = TDimSumType::dsDimension;
    e.DimGroup = group;
    e.GroupOrder = nextOrder_++;
    return &e;
}

TDimCollectionItem* THierCube::DefineCompositeMember(TDimSum* composite, const std::string& fieldName) {
    return DefineCompositeMemberLookup(composite, fieldName, nullptr, {}, {});
}

TDimCollectionItem* THierCube::DefineCompositeMemberLookup(TDimSum* composite, const std::string& fieldName,
                                                           db::DataSet* table, const std::string& idField,
                                                           const std::string& nameField) {
    // The composite must be an entry of this very map, compared by address; one from another cube
    // gives nullptr.
    if (!composite || composite->Kind != DimensionKind::Composite || map_.IndexOf(composite) < 0) return nullptr;
    const TDimSum* field = map_.FindField(fieldName);
    if (!field) return nullptr;
    // Stores the map's spelling of the name, as the caller's may differ in letter case.
    composite->Members.push_back({field->FieldName, table, idField, nameField});
    // Points into a vector, so adding another member to this composite may invalidate it.
    return &composite->Members.back();
}

void THierCube::DefineKeyFields(std::vector<std::string> keyFields) { keyFields_ = std::move(keyFields); }

TDimSum* THierCube::DefineFieldAsSummary(std::string_view fieldName) {
    TDimSum* e = map_.FindField(fieldName);
    if (!e) return nullptr;
    e->Undefine();
    e->DimSumType = TDimSumType::dsSummary;
    e->GroupOrder = nextOrder_++;
    return e;
}

// Unlike DefineFieldAsDimensionLookup, this does not reset the entry: group, order, caption and
// attribute fields stay.
void THierCube::SetDimensionLookup(TDimSum* dimension, db::DataSet* table, const std::string& idField,
                                   const std::string& nameField, const std::string& parentIdField) {
    if (!dimension || map_.IndexOf(dimension) < 0) return;
    dimension->Kind = DimensionKind::Lookup;
    dimension->LookupTable = table;
    dimension->IdField = idField;
    dimension->NameField = nameField;
    dimension->ParentIdField = parentIdField;
}

void THierCube::UndefineField(std::string_view fieldName) {
    if (TDimSum* e = map_.FindField(fieldName)) e->Undefine();
}

void THierCube::DimensionMapChanged() { Notify(CubeChange::Map); }

// An inactive cube is left alone; its map edits take effect at the next activation.
void THierCube::UpdateFactTable() {
    if (Active()) SetActive(true);
}

// Map and key fields stay as they are, and SaveToBytes writes them beside this data, so the data
// has to match them.
void THierCube::SetData(std::shared_ptr<const CubeData> data) {
    data_ = std::move(data);
    Notify(CubeChange::Data);
}

std::string THierCube::SaveToBytes(const std::string& description) const {
    if (!data_) throw CubeError("Куб не построен: сохранять нечего");
    CubeFileContents c;
    c.Description = description;
    c.Map = &map_;
    c.KeyFields = keyFields_;
    c.Data = data_;
    return WriteCubeFile(c);
}

void THierCube::SaveToFile(const std::filesystem::path& path, const std::string& description) const {
    // The bytes are complete before the file is touched, so a cube without data throws and leaves
    // an existing file as it was.
    os::replaceFile(path, SaveToBytes(description));
}

std::string THierCube::LoadFromBytes(std::string_view bytes, const qx::os::ReadLimits& limits) {
    // Reading finishes before any member changes; a refused file leaves the current cube intact.
    CubeFileRead read = ReadCubeFile(bytes, limits);
    map_ = std::move(read.Map);
    keyFields_ = std::move(read.KeyFields);
    // Keeps later definitions behind the loaded ones: with loaded orders 0, 4 and 7 and a counter
    // at 3, the next number is 8.
    for (const auto& e : map_) nextOrder_ = std::max(nextOrder_, e->GroupOrder + 1);
    data_ = std::move(read.Data);
    // Sent after map, key fields and data are all in place, so a listener told of the map already
    // sees the new data.
    Notify(CubeChange::Map);
    Notify(CubeChange::Data);
    return read.Description;
}

std::string THierCube::LoadFromFile(const std::filesystem::path& path, const qx::os::ReadLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CubeError("Не удалось открыть файл куба " + path.string());
    // A cube file is read whole; one past the reader's limit is refused there.
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(in.tellg());
    // Tested before the buffer is allocated. A failed tellg gives -1, which must be caught ahead
    // of the unsigned cast.
    if (size < 0 || static_cast<uint64_t>(size) > limits.MaxFileBytes) throw CubeError(kCubeFileFormatError);
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), size);
    // A read that comes up short sets the fail state, so a partly filled buffer is not parsed.
    if (!in) throw CubeError(kCubeFileFormatError);
    return LoadFromBytes(bytes, limits);
}

int THierCube::Subscribe(Listener listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void THierCube::Unsubscribe(int id) { listeners_.erase(id); }

void THierCube::Notify(CubeChange change) {
    // A listener may unsubscribe while it is told.
    std::vector<int> ids;
    // The ids are copied because erasing from listeners_ during the loop could invalidate its
    // iterator. Each is looked up again before the call, so a listener removed earlier in the
    // round is skipped, and one added during it waits for the next change.
    for (const auto& [id, l] : listeners_) ids.push_back(id);
    for (int id : ids) {
        auto it = listeners_.find(id);
        if (it != listeners_.end()) it->second(change);
    }
}

} // namespace qx::olap
