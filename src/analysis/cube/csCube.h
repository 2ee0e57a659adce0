#pragma once

// `TcsCube`: the program's analysis cube. A cube of the engine bound to a
// source dataset, with date-part fields made from the source's date fields,
// the dimension and summary schemas as texts, named lookup tables, cube
// files, and its viewer window "Просмотр куба".
//
// A cube and its viewer are one object shared by whoever holds the cube (a
// script, a report object, the program): closing a modeless viewer only
// hides it, and both go with the last holder. While the viewer is shown
// modeless it holds the cube itself, so a script may let go of a cube it
// has shown.

#include "analysis/olap/HierCube.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::db {
class DataSet;
class Field;
}

class TfrmCube;
class THierCubeGrid;
class TfrmCubeMapEditor;

// Display names of the aggregate functions (16) and of the derived values (14) by index.
extern const std::array<std::string, 16> CubeFunctionNames;
extern const std::array<std::string, 14> CubeSubFunctionNames;

// The cube's message boxes: "Ошибка" with the error icon, "Предупреждение"
// with the warning icon, and the question "Подтвердите" (Yes and No; true for Yes).
void ShowCubeErrorBox(std::string_view Text);
void ShowCubeWarningBox(std::string_view Text);
bool AskCubeQuestion(std::string_view Text);

// The component name of a dataset's field made for the cube: the dataset's
// name and the field's with everything but Latin letters, digits and "_"
// left out, "csCube" before it when it would start with a digit or be
// empty, and 2, 3 ... after it while `taken` says the name is in use.
std::string MakeFieldComponentName(const std::string& DataSetName, const std::string& FieldName,
                                   const std::function<bool(const std::string&)>& Taken);

// The date-part values of a date: "Year_", "Quarter_", "Month_", "Week_",
// "DayOfWeek_", "DayofMonth_", "DayAsString_" in that order.
struct CubeDateParts {
    int Year = 0;
    std::string Quarter;
    std::string Month;
    int Week = 0;  // ISO 8601
    std::string DayOfWeek;
    int DayOfMonth = 0;
    std::string DayAsString;
};
CubeDateParts CubeDatePartsOf(TDateTime Date);
// The prefixes of the date-part fields, in their order.
extern const std::array<const char*, 7> CubeDatePartPrefixes;

class TcsCube : public qx::olap::THierCube, public std::enable_shared_from_this<TcsCube> {
public:
    // A cube with its viewer, hidden.
    static std::shared_ptr<TcsCube> Create();
    ~TcsCube() override;

    // ---- members -----------------------------------------------------------
    qx::db::DataSet* SavedDataSet = nullptr;
    std::vector<std::string> DateFieldNames;
    bool AddCalcFields = false;
    const std::string& Map() const { return map_; }
    void SetMap(std::string Text) { map_ = std::move(Text); }
    std::string SummaryMap;
    std::string CubeDescription;
    // Supplies a lookup table by name when DimDataSetList has none.
    std::function<qx::db::DataSet*(const std::string& DataSetName)> OnGetDataSet;
    TfrmCube* CubeForm() const { return form_.get(); }
    THierCubeGrid* Grid() const;
    // Lookup tables by name, not owned.
    std::vector<std::pair<std::string, qx::db::DataSet*>> DimDataSetList;
    bool isShowInModal = false;
    // Item counts of closed groups in the viewer.
    bool ShowCountInLevel() const;
    void SetShowCountInLevel(bool On);
    // The map editor, made on first use and kept.
    TfrmCubeMapEditor* MapEditorForm() const { return mapEditor_.get(); }

    // The source the cube was last built from (the viewer builds from it again).
    qx::db::DataSet* LastSource() const { return lastSource_; }

    // A new source forgets the date fields found in the old one.
    void SetDataSet(qx::db::DataSet* Source) override;

    // ---- operations ----------------------------------------------------------
    bool EditDimensionsMap();
    bool EditSummarySetting();
    bool ShowCube();
    bool LoadCubeFromFile(const std::string& FileName);
    bool LoadCubeFromDatabase();
    void BuildDateField();
    // What a person reads for a field of the cube's source: the map's
    // display name, a date part's caption ("Месяц"), else the name.
    std::string FieldCaption(std::string_view FieldName) const;
    bool SaveCubeToFile(const std::string& FileName);
    bool LoadMapFromXML(const std::string& XMLString);
    bool LoadSummaryFromXML(const std::string& XMLString);

    qx::db::DataSet* GetDimDataSet(const std::string& Name) const;
    // The source's calculated-fields handler: the date parts of every date field.
    void CalcDateFields(qx::db::DataSet& Source);

private:
    TcsCube();
    void applyDateHandler(qx::db::DataSet& Source);
    // The source's date fields and their parts found by name once, not for
    // every record: found again when the source, its fields or the date
    // fields change.
    struct DatePlaces {
        const qx::db::DataSet* Source = nullptr;
        int FieldCount = -1;
        std::vector<std::string> Names;
        // Per date field: its own field, then its parts in the order of
        // CubeDatePartPrefixes (null where the source has none), with their
        // places.
        std::vector<std::array<qx::db::Field*, 8>> Fields;
        std::vector<std::array<int, 8>> Places;
    };
    const DatePlaces& datePlacesOf(qx::db::DataSet& Source);
    DatePlaces datePlaces_;
    // The parts of the dates met so far: a source of thousands of rows holds
    // a few hundred days.
    std::map<double, CubeDateParts> dateParts_;

    std::string map_;
    qx::db::DataSet* lastSource_ = nullptr;
    // Sources whose calculated-fields handler runs the date parts already.
    std::set<const qx::db::DataSet*> calcChained_;
    std::map<std::string, std::string> pendingCaptions_;
    std::unique_ptr<TfrmCube, void (*)(TfrmCube*)> form_;
    std::unique_ptr<TfrmCubeMapEditor, void (*)(TfrmCubeMapEditor*)> mapEditor_;
};
