#pragma once

// The analysis cube: a source dataset, a dimension map that says what each
// of its fields is in the cube, key fields, and the data built from them
// (CubeData). Activating the cube reads the source once; layouts then lay
// the data out as often as their user rearranges it. The cube tells the
// layouts that follow it when its data or its map changed.

#include "analysis/olap/CubeData.h"
#include "analysis/olap/CubeFile.h"
#include "analysis/olap/DimensionMap.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class DataSet;
}

namespace qx::olap {

enum class CubeChange { Data, Map };

class THierCube {
public:
    THierCube();
    virtual ~THierCube();
    THierCube(const THierCube&) = delete;
    THierCube& operator=(const THierCube&) = delete;

    // The source; not owned.
    db::DataSet* DataSet() const { return source_; }
    virtual void SetDataSet(db::DataSet* source) { source_ = source; }

    // Active: built and holding its data. Activating builds from the source
    // (CubeError without one); a failed or cancelled build keeps the data the
    // cube had. Deactivating drops the data.
    bool Active() const { return data_ != nullptr; }
    void SetActive(bool on);

    TDimSums& DimensionMap() { return map_; }
    const TDimSums& DimensionMap() const { return map_; }

    // Whether a caller shows building in a progress window; the engine only
    // calls OnProgress.
    bool ShowProgressBar = false;
    TLookupHasntTheValue LookupHasntTheValue = TLookupHasntTheValue::lvIgnoreSumValue;
    CubeProgress OnProgress;

    // The map follows the source's fields: entries of fields that are gone
    // go, new fields get undefined entries, the others keep their
    // definitions. False without a source.
    bool BuildDimensionMap();
    // Each definition returns the entry, or nullptr when the map has no
    // entry for the field.
    TDimSum* DefineFieldAsDimension(std::string_view fieldName, TDimGroup group);
    TDimSum* DefineFieldAsDimensionLookup(std::string_view fieldName, TDimGroup group, const std::string& idField,
                                          const std::string& parentIdField, const std::string& nameField,
                                          db::DataSet* table, std::vector<std::string> attributeFields);
    // Raises CubeError for a field that is not numeric.
    TDimSum* DefineFieldAsDimensionRange(std::string_view fieldName, TDimGroup group, TTransformMethod method,
                                         int intervalCount);
    TDimSum* DefineCompositeDimension(const std::string& displayName, TDimGroup group);
    TDimCollectionItem* DefineCompositeMember(TDimSum* composite, const std::string& fieldName);
    TDimCollectionItem* DefineCompositeMemberLookup(TDimSum* composite, const std::string& fieldName, db::DataSet* table,
                                                    const std::string& idField, const std::string& nameField);
    void DefineKeyFields(std::vector<std::string> keyFields);
    const std::vector<std::string>& KeyFields() const { return keyFields_; }
    TDimSum* DefineFieldAsSummary(std::string_view fieldName);
    void SetDimensionLookup(TDimSum* dimension, db::DataSet* table, const std::string& idField,
                            const std::string& nameField, const std::string& parentIdField);
    void UndefineField(std::string_view fieldName);
    // The map was changed: the layouts take it up.
    void DimensionMapChanged();
    // Reads the source again when active.
    void UpdateFactTable();

    std::shared_ptr<const CubeData> Data() const { return data_; }
    // Takes built data (a cube file's), active from then on.
    void SetData(std::shared_ptr<const CubeData> data);

    // Cube files: the map, the key fields and the built data with a
    // description. Saving an inactive cube raises CubeError; loading a file
    // that is not a whole cube file raises "Неверный формат файла куба" and
    // keeps the cube as it was, and so does a file past the limits.
    // LoadFromFile returns the description.
    void SaveToFile(const std::filesystem::path& path, const std::string& description) const;
    std::string LoadFromFile(const std::filesystem::path& path, const qx::os::ReadLimits& limits = CubeFileLimits());
    // The same through memory.
    std::string SaveToBytes(const std::string& description) const;
    std::string LoadFromBytes(std::string_view bytes, const qx::os::ReadLimits& limits = CubeFileLimits());

    using Listener = std::function<void(CubeChange)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);

protected:
    void Notify(CubeChange change);

private:
    TDimSum* definable(std::string_view fieldName, TDimGroup group);

    db::DataSet* source_ = nullptr;
    TDimSums map_;
    std::vector<std::string> keyFields_;
    std::shared_ptr<const CubeData> data_;
    int nextOrder_ = 1;
    int nextListener_ = 1;
    std::map<int, Listener> listeners_;
};

} // namespace qx::olap
