/*
 * Gives scripts the analysis cube, its dimension map and summary settings, its grid and in-memory
 * datasets as script classes with properties, methods and one event. Calls arrive as Variants;
 * small helpers turn them into C++ objects, or raise a script error when the object is gone, and
 * wrap the results again. A script holds a share of the cube through a holder, while references to
 * the cube's parts carry a weak token that expires with it. The Functions constructor does the
 * whole registration on a unit, and its destructor takes the entries out by the same owner mark.
 */
#include "analysis/cube/csCubeFunctions.h"

#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"
#include "core/script/ClassRegistration.h"
#include "core/script/Events.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "platform/db/ClientDataSet.h"
#include "ui/base/ScriptComponents.h"

using namespace qx::olap;
using qx::script::raiseError;
using qx::script::toInt;
using qx::script::toText;
using Args = std::vector<Variant>;
using qx::script::ClassInfo;

namespace {

// A reference to a part of a cube (its map, an entry, its totals): valid
// while the cube lives, and handing the cube's life on to the parts it gives.
class CubePart : public qx::script::ScriptObject {
public:
    // The address is stored untyped and the class name beside it is the only record of its type. A
    // caller has to pass the name that agrees with the type later asked of objectOf, such as a
    // TDimSum address with "TDimSum".
    CubePart(void* object, std::string cls, std::weak_ptr<void> token)
        : object_(object), class_(std::move(cls)), token_(std::move(token)) {}
    // Tested at each request, so a script may keep a part in a variable after the cube has gone:
    // the address then reads as null instead of pointing at freed memory. The test takes no share
    // in the cube, so a kept part does not prolong the cube's life.
    void* address() const noexcept override { return token_.expired() ? nullptr : object_; }
    std::string className() const override { return class_; }
    const std::weak_ptr<void>& token() const { return token_; }

private:
    // Not owned. It points at something that belongs to the cube, so this class neither deletes it
    // nor hands it out without asking the token first.
    void* object_;
    std::string class_;
    std::weak_ptr<void> token_;
};

// A null object becomes nil, which a script can compare against, and not a reference that fails on
// first use. An empty token counts as expired, so a reference made with one reads as dead from the
// start.
Variant partRef(void* object, const char* cls, std::weak_ptr<void> token) {
    if (!object) return Variant::nil();
    return Variant::object(std::make_shared<CubePart>(object, cls, std::move(token)));
}

// The script's reference owns this small object and not the cube itself, because the cube is
// shared. Destroying the holder gives up one share; the cube goes only if no other share is left.
struct CubeHolder {
    std::shared_ptr<TcsCube> cube;
};

// Covers both a value that is no cube reference and a holder without a cube. The result is
// borrowed from the holder, so code that must keep the cube beyond the call should take the
// shared_ptr, as CubeOfScriptRef does.
TcsCube& cubeOf(const Variant& v) {
    auto* h = qx::script::objectAs<CubeHolder>(v);
    if (!h || !h->cube) raiseError("Объект TcsCube не существует", "EAccessViolation");
    return *h->cube;
}

// Objects of a cube live as long as the cube: their references expire with it.
std::weak_ptr<void> tokenOf(TcsCube& cube) { return std::weak_ptr<void>(cube.shared_from_this()); }

// For parts of a cube, whose null address means a wrong value or an expired token. The name in
// `what` only serves the message: a dead dimension gives "Объект TDimSum не существует". Members
// that accept a missing object call objectAs directly and see the null themselves.
template <class T>
T& objectOf(const Variant& v, const char* what) {
    T* o = qx::script::objectAs<T>(v);
    if (!o) raiseError(std::string("Объект ") + what + " не существует", "EAccessViolation");
    return *o;
}

// For parts reached straight from a cube. The token comes from shared_from_this, so the cube must
// already be owned by a shared_ptr, which holds for cubes made by TcsCube::Create. Parts reached
// from another part have no cube at hand and copy the token with tokenFromRef.
Variant ref(TcsCube& cube, void* object, const char* cls) { return partRef(object, cls, tokenOf(cube)); }

// The grid is a component and not a CubePart, so it is looked up through componentAs and has no
// token. References to it are made with componentRef.
THierCubeGrid& gridOf(const Variant& v) {
    auto* g = qx::script::componentAs<THierCubeGrid>(v);
    if (!g) raiseError("Объект THierCubeGrid не существует", "EAccessViolation");
    return *g;
}

// A script array, from its lower to its upper bound, as texts.
std::vector<std::string> textsOf(const Variant& v) {
    // A single value is accepted in place of an array: "City" gives a list of one name, an array
    // of "City" and "Year" a list of two in that order. Empty and nil give an empty list, but an
    // empty item inside an array still takes its place.
    std::vector<std::string> out;
    if (const VariantArray* a = v.asArray()) {
        for (const auto& item : a->items) out.push_back(toText(item));
        return out;
    }
    if (!v.isEmpty() && !v.isNil()) out.push_back(toText(v));
    return out;
}

// The numbers follow TDimGroup as registered below: 0 is dgRow, 1 dgCol, 2 dgPage and 3 dgNone.
// Anything else, such as 4 or -1, raises ERangeError before the cast, so the cube is not handed a
// group that does not exist.
TDimGroup groupOf(const Variant& v) {
    const auto g = toInt(v);
    if (g < 0 || g > 3) raiseError("Недопустимая группа измерения", "ERangeError");
    return static_cast<TDimGroup>(g);
}

// Narrows the script's integer to the int that the cube and grid members take. There is no range
// check here, so limits on an index or a count are left to the member called.
int intOf(const Variant& v) { return static_cast<int>(toInt(v)); }

// The owner of a cube's objects for the objects handed out by THierCube and THierCubeGrid members.
TcsCube* cubeOfGrid(THierCubeGrid& g) { return dynamic_cast<TcsCube*>(g.Cube()); }

// Ownership passes to the script: the dataset lives as long as its reference and does not depend
// on the cube or grid it was built from. It is presented as TcsMemDataSet whether a script
// constructed it or a grid cell supplied it.
Variant memDataSet(std::unique_ptr<qx::db::ClientDataSet> ds) {
    return qx::script::ownedObject(std::move(ds), "TcsMemDataSet", "TDataSet");
}

// The Define methods return a pointer that may be null. Testing it here lets them all answer nil
// in that case.
Variant dimSumRef(TcsCube& cube, TDimSum* d) { return d ? ref(cube, d, "TDimSum") : Variant::nil(); }

struct Functions : qx::script::Module {
    explicit Functions(qx::script::Unit& u) {
        // Set before anything is added, so that the entries made below carry this object's address
        // as their mark. The destructor passes the same address to removeByOwner.
        u.setOwnerMark(this);
        qx::script::host::Reg r{u};
        u.addSet("THierCubeGridOptions", "hgRangeSelect,hgColSizing, hgThumbTracking, hgRowMoving, hgColMoving, hgAlwaysShowEditor, hgEditing");
        u.addEnum("TSubLevelNodeType", "ltSummary, ltFunction, ltSubFunction");
        u.addEnum("TLookupHasntTheValue", "lvIgnoreSumValue, lvException");
        // The order of names in these lists is part of the contract. Enum values cross the border
        // as plain integers and are cast to the C++ enums, so tmEqualDensity must stay 0 and
        // tmEqualRange 1. A name inserted in the middle would shift the meaning of those after it.
        u.addEnum("TTransformMethod", "tmEqualDensity, tmEqualRange");
        u.addEnum("TDimSumType", "dsUnknown, dsDimension, dsSummary");
        u.addEnum("TxhcColorSchema", "xhcHighestIsHot, xhcHighestIsCold");
        u.addEnum("TxhVisualStyle", "vsNormal, vsXP");
        u.addEnum("TDimGroup", "dgRow, dgCol, dgPage, dgNone");
        u.addEnum("TDimSortType", "dsDatabase, dsNameAsc, dsNameDesc, dsCustom");
        u.addEnum("TTotalAppearance", "taFirst, taLast, taInvisible");
        u.addEnum("TFunction", "stSum, stCount, stAverage, stMin, stMax, stVariance, stStdDev, stMeanAbsDev, stSkewness, "
                               "stKurtosis, stMedian, stCustom1, stCustom2, stCustom3, stCustom4, stCustom5");
        u.addEnum("TSubFunction", "sstValue, sstRankByRow, sstRankByCol, sstPercentByRow, sstPercentByCol,sstCompareWithPrevByRow, "
                                  "sstCompareWithPrevByCol, sstCumulativeSumByRow, sstCumulativeSumByCol,sstCustom1,sstCustom2");

        // Added only when the unit has no such class yet, so an earlier registration is kept. It
        // has to exist before TFunctionDefs and TSummarySettings, which name it as their parent;
        // the other classes here likewise follow their parents.
        if (!u.findClass("TOwnedCollection")) r.cls("TOwnedCollection", "TCollection");
        ClassInfo* subInfo = r.cls("TSubFunctionInfo", "TPersistent");
        ClassInfo* fnInfo = r.cls("TFunctionInfo", "TPersistent");
        ClassInfo* sumInfo = r.cls("TSummaryInfo", "TCollectionItem");
        ClassInfo* dimSum = r.cls("TDimSum", "TCollectionItem");
        ClassInfo* dimItem = r.cls("TDimCollectionItem", "TCollectionItem");
        ClassInfo* fnDef = r.cls("TFunctionDef", "TCollectionItem");
        ClassInfo* dimSums = r.cls("TDimSums", "TCollection");
        ClassInfo* fnDefs = r.cls("TFunctionDefs", "TOwnedCollection");
        ClassInfo* settings = r.cls("TSummarySettings", "TOwnedCollection");
        r.cls("TVisualSettings", "TPersistent");
        r.cls("THierCubeOptions", "TPersistent");
        ClassInfo* hier = r.cls("THierCube", "TComponent");
        ClassInfo* internal = r.cls("TCustomInternalGrid", "TCustomControl");
        r.cls("TInternalGrid", "TCustomInternalGrid");
        ClassInfo* gridInfo = r.cls("TGridInfo", "TWinControl");
        ClassInfo* grid = r.cls("THierCubeGrid", "TCustomControl");
        ClassInfo* mem = r.cls("TcsMemDataSet", "TDataSet");
        r.cls("TfrmCube", "TForm");
        ClassInfo* cube = r.cls("TcsCube", "THierCube");
        (void)internal;
        (void)dimItem;

        // ---- the summary settings
        r.prop(subInfo, "Visible", "Boolean", [](const Variant& s) { return Variant(objectOf<TSubFunctionInfo>(s, "TSubFunctionInfo").Visible); },
               [](const Variant& s, const Variant& v) { objectOf<TSubFunctionInfo>(s, "TSubFunctionInfo").Visible = qx::script::toBool(v); });
        r.prop(subInfo, "FormatString", "String", [](const Variant& s) { return Variant(objectOf<TSubFunctionInfo>(s, "TSubFunctionInfo").FormatString); },
               [](const Variant& s, const Variant& v) { objectOf<TSubFunctionInfo>(s, "TSubFunctionInfo").FormatString = toText(v); });
        r.prop(fnInfo, "Visible", "Boolean", [](const Variant& s) { return Variant(objectOf<TFunctionInfo>(s, "TFunctionInfo").Visible); },
               [](const Variant& s, const Variant& v) { objectOf<TFunctionInfo>(s, "TFunctionInfo").Visible = qx::script::toBool(v); });
        // Objects of the settings carry no cube of their own: their token is the reference's.
        r.indexed(fnInfo, "SubFunctions", "Integer", "TSubFunctionInfo", [](const Variant& s, Args& a) {
            auto& f = objectOf<TFunctionInfo>(s, "TFunctionInfo");
            return partRef(&f.SubFunctions(intOf(a.at(0))), "TSubFunctionInfo", tokenFromRef(s));
        });
        // The index goes to Functions() as it came. The result is a reference into the summary
        // entry and not a copy, so setting Visible on it changes the entry itself.
        r.indexed(sumInfo, "Functions", "Integer", "TFunctionInfo", [](const Variant& s, Args& a) {
            auto& si = objectOf<TSummaryInfo>(s, "TSummaryInfo");
            return partRef(&si.Functions(intOf(a.at(0))), "TFunctionInfo", tokenFromRef(s));
        });
        r.prop(sumInfo, "FieldName", "String", [](const Variant& s) { return Variant(objectOf<TSummaryInfo>(s, "TSummaryInfo").FieldName); },
               [](const Variant& s, const Variant& v) { objectOf<TSummaryInfo>(s, "TSummaryInfo").FieldName = toText(v); });
        // Reading and writing are not mirror images: a write sets the DisplayName field, while a
        // read returns what Caption() makes of the entry. Code that needs the raw field cannot get
        // it through this property.
        r.prop(sumInfo, "DisplayName", "String", [](const Variant& s) { return Variant(objectOf<TSummaryInfo>(s, "TSummaryInfo").Caption()); },
               [](const Variant& s, const Variant& v) { objectOf<TSummaryInfo>(s, "TSummaryInfo").DisplayName = toText(v); });
        r.prop(sumInfo, "Formula", "String", [](const Variant& s) { return Variant(objectOf<TSummaryInfo>(s, "TSummaryInfo").Formula()); },
               [](const Variant& s, const Variant& v) { objectOf<TSummaryInfo>(s, "TSummaryInfo").SetFormula(toText(v)); });
        r.prop(sumInfo, "Visible", "Boolean", [](const Variant& s) { return Variant(objectOf<TSummaryInfo>(s, "TSummaryInfo").Visible); },
               [](const Variant& s, const Variant& v) { objectOf<TSummaryInfo>(s, "TSummaryInfo").Visible = qx::script::toBool(v); });
        auto settingsOf = [](const Variant& s) -> TSummarySettings& { return objectOf<TSummarySettings>(s, "TSummarySettings"); };
        // Takes a pointer because the two Find functions may find nothing, which a script sees as
        // nil. Items, Add and AddSummary return C++ references, so their address is passed and the
        // nil branch does not concern them.
        auto infoRef = [](const Variant& s, TSummaryInfo* i) {
            return i ? partRef(i, "TSummaryInfo", tokenFromRef(s)) : Variant::nil();
        };
        r.indexed(settings, "Items", "Integer", "TSummaryInfo", [=](const Variant& s, Args& a) {
            return infoRef(s, &settingsOf(s).Items(intOf(a.at(0))));
        }, {}, true);
        r.prop(settings, "Count", "Integer", [=](const Variant& s) { return Variant(std::int64_t{settingsOf(s).Count()}); });
        r.method(settings, "function Add : TSummaryInfo", [=](const Variant& s, Args&) { return infoRef(s, &settingsOf(s).Add()); });
        r.method(settings, "function FindFieldName(const AFieldName: string): TSummaryInfo",
                 [=](const Variant& s, Args& a) { return infoRef(s, settingsOf(s).FindFieldName(toText(a.at(0)))); });
        r.method(settings, "function FindDisplayName(const ADisplayName: string): TSummaryInfo",
                 [=](const Variant& s, Args& a) { return infoRef(s, settingsOf(s).FindDisplayName(toText(a.at(0)))); });
        r.method(settings, "function AddSummary(const DisplayName, Formula: string): TSummaryInfo", [=](const Variant& s, Args& a) {
            return infoRef(s, &settingsOf(s).AddSummary(toText(a.at(0)), toText(a.at(1))));
        });
        r.method(settings, "procedure RemoveSummary(const FieldName: string)", [=](const Variant& s, Args& a) {
            settingsOf(s).RemoveSummary(toText(a.at(0)));
            return Variant();
        });
        auto defsOf = [](const Variant& s) -> TFunctionDefs& { return objectOf<TFunctionDefs>(s, "TFunctionDefs"); };
        // Does for function definitions what infoRef does for summary entries. The token is copied
        // from the reference the script called on, so a definition expires together with the
        // collection it came from.
        auto defRef = [](const Variant& s, TFunctionDef* d) {
            return d ? partRef(d, "TFunctionDef", tokenFromRef(s)) : Variant::nil();
        };
        r.indexed(fnDefs, "Items", "Integer", "TFunctionDef", [=](const Variant& s, Args& a) { return defRef(s, &defsOf(s).Items(intOf(a.at(0)))); }, {}, true);
        r.method(fnDefs, "function Add : TFunctionDef", [=](const Variant& s, Args&) { return defRef(s, &defsOf(s).Add()); });
        r.method(fnDefs, "function FunctionDef(FunctionType: TFunction) : TFunctionDef", [=](const Variant& s, Args& a) {
            return defRef(s, defsOf(s).FunctionDef(static_cast<TFunction>(toInt(a.at(0)))));
        });
        r.prop(fnDef, "DisplayName", "String", [](const Variant& s) { return Variant(objectOf<TFunctionDef>(s, "TFunctionDef").DisplayName); },
               [](const Variant& s, const Variant& v) { objectOf<TFunctionDef>(s, "TFunctionDef").DisplayName = toText(v); });

        // ---- the dimension map
        auto dimsOf = [](const Variant& s) -> TDimSums& { return objectOf<TDimSums>(s, "TDimSums"); };
        r.indexed(dimSums, "Items", "Integer", "TDimSum", [=](const Variant& s, Args& a) {
            return partRef(&dimsOf(s).Items(intOf(a.at(0))), "TDimSum", tokenFromRef(s));
        }, {}, true);
        r.prop(dimSums, "Count", "Integer", [=](const Variant& s) { return Variant(std::int64_t{dimsOf(s).Count()}); });
        auto dimOf = [](const Variant& s) -> TDimSum& { return objectOf<TDimSum>(s, "TDimSum"); };
        // FieldName, DimGroup and DimSumType are registered without a setter, so a script can read
        // them but not assign them. A field's role and group are chosen through the Define methods
        // of the cube.
        r.prop(dimSum, "FieldName", "String", [=](const Variant& s) { return Variant(dimOf(s).FieldName); });
        r.prop(dimSum, "DisplayName", "String", [=](const Variant& s) { return Variant(dimOf(s).Caption()); },
               [=](const Variant& s, const Variant& v) { dimOf(s).DisplayName = toText(v); });
        // Out-of-range numbers are pulled to the nearest end and not refused, unlike in groupOf: 7
        // becomes 3 (dsCustom) and -1 becomes 0 (dsDatabase). The clamp comes before the cast, so
        // SortType only receives values the enum has.
        r.prop(dimSum, "SortType", "TDimSortType", [=](const Variant& s) { return Variant(static_cast<std::int64_t>(dimOf(s).SortType)); },
               [=](const Variant& s, const Variant& v) { dimOf(s).SortType = static_cast<TDimSortType>(std::clamp<std::int64_t>(toInt(v), 0, 3)); });
        // The same clamping with three values: 5 becomes 2, which is taInvisible. The upper limit
        // has to follow the enum if a value is added to it.
        r.prop(dimSum, "TotalAppearance", "TTotalAppearance",
               [=](const Variant& s) { return Variant(static_cast<std::int64_t>(dimOf(s).TotalAppearance)); },
               [=](const Variant& s, const Variant& v) {
                   dimOf(s).TotalAppearance = static_cast<TTotalAppearance>(std::clamp<std::int64_t>(toInt(v), 0, 2));
               });
        r.prop(dimSum, "DimGroup", "TDimGroup", [=](const Variant& s) { return Variant(static_cast<std::int64_t>(dimOf(s).DimGroup)); });
        r.prop(dimSum, "DimSumType", "TDimSumType", [=](const Variant& s) { return Variant(static_cast<std::int64_t>(dimOf(s).DimSumType)); });

        // ---- THierCube (the script's cube is always a TcsCube)
        r.method(hier, "function DefineFieldAsDimension(const FieldName: string; DimGroup: TDimGroup): TDimSum", [](const Variant& s, Args& a) {
            TcsCube& c = cubeOf(s);
            return dimSumRef(c, c.DefineFieldAsDimension(toText(a.at(0)), groupOf(a.at(1))));
        });
        r.method(hier, "function DefineFieldAsDimensionLookup(const FieldName: string; DimGroup: TDimGroup; const ID_Field, "
                       "ParentID_Field, Name_Field : string; DimensionTable : TDataSet; const AttributeFields : array): TDimSum",
                 [](const Variant& s, Args& a) {
                     TcsCube& c = cubeOf(s);
                     return dimSumRef(c, c.DefineFieldAsDimensionLookup(toText(a.at(0)), groupOf(a.at(1)), toText(a.at(2)), toText(a.at(3)),
                                                                       toText(a.at(4)), qx::script::dataSetOf(a.at(5)), textsOf(a.at(6))));
                 });
        // Any nonzero method number means tmEqualRange and zero means tmEqualDensity. The
        // definition runs inside guarded, so a CubeError from it leaves the method before
        // RangeFlag is touched; the flag is set only on a dimension that was really returned.
        r.method(hier, "function DefineFieldAsDimensionRange(const FieldName: string; DimGroup: TDimGroup; TransformMethod: "
                       "TTransformMethod; IntervalCount: integer): TDimSum",
                 [](const Variant& s, Args& a) {
                     TcsCube& c = cubeOf(s);
                     TDimSum* d = guarded([&] {
                         return c.DefineFieldAsDimensionRange(toText(a.at(0)), groupOf(a.at(1)),
                                                              toInt(a.at(2)) ? TTransformMethod::tmEqualRange : TTransformMethod::tmEqualDensity,
                                                              intOf(a.at(3)));
                     });
                     if (d) d->RangeFlag = true;
                     return dimSumRef(c, d);
                 });
        r.method(hier, "function DefineCompositeDimension(const DisplayName: string; DimGroup: TDimGroup): TDimSum", [](const Variant& s, Args& a) {
            TcsCube& c = cubeOf(s);
            return dimSumRef(c, c.DefineCompositeDimension(toText(a.at(0)), groupOf(a.at(1))));
        });
        // The composite dimension is looked up with objectAs, so a value that does not resolve is
        // not refused here but reaches DefineCompositeMember as null. A null member coming back
        // turns into nil.
        r.method(hier, "function DefineCompositeMember(CompositeDim: TDimSum; const FieldName: string): TDimCollectionItem",
                 [](const Variant& s, Args& a) {
                     TcsCube& c = cubeOf(s);
                     TDimCollectionItem* i = c.DefineCompositeMember(qx::script::objectAs<TDimSum>(a.at(0)), toText(a.at(1)));
                     return i ? ref(c, i, "TDimCollectionItem") : Variant::nil();
                 });
        r.method(hier, "function DefineCompositeMemberLookup(CompositeDim: TDimSum; const FieldName: string; LookupTable: TDataSet; "
                       "const ID_Field, Name_Field: string): TDimCollectionItem",
                 [](const Variant& s, Args& a) {
                     TcsCube& c = cubeOf(s);
                     TDimCollectionItem* i = c.DefineCompositeMemberLookup(qx::script::objectAs<TDimSum>(a.at(0)), toText(a.at(1)),
                                                                           qx::script::dataSetOf(a.at(2)), toText(a.at(3)), toText(a.at(4)));
                     return i ? ref(c, i, "TDimCollectionItem") : Variant::nil();
                 });
        // Because of textsOf, a script may pass one field name as plain text as well as an array:
        // 'ID' and ['ID'] give the same key.
        r.method(hier, "procedure DefineKeyFields(AKeyFields: array)", [](const Variant& s, Args& a) {
            cubeOf(s).DefineKeyFields(textsOf(a.at(0)));
            return Variant();
        });
        r.method(hier, "function DefineFieldAsSummary(const FieldName: string): TDimSum", [](const Variant& s, Args& a) {
            TcsCube& c = cubeOf(s);
            return dimSumRef(c, c.DefineFieldAsSummary(toText(a.at(0))));
        });
        // Mind the argument order: here it is ID, name, parent, while DefineFieldAsDimensionLookup
        // takes ID, parent, name. All are strings, so a mix-up compiles and shows only in the
        // cube's contents.
        r.method(hier, "procedure SetDimensionLookup(Dimension: TDimSum; DimensionTable: TDataSet; const ID_Field, Name_Field, "
                       "ParentID_Field: string)",
                 [](const Variant& s, Args& a) {
                     cubeOf(s).SetDimensionLookup(qx::script::objectAs<TDimSum>(a.at(0)), qx::script::dataSetOf(a.at(1)), toText(a.at(2)),
                                                  toText(a.at(3)), toText(a.at(4)));
                     return Variant();
                 });
        r.method(hier, "procedure UndefineField(const FieldName: string)", [](const Variant& s, Args& a) {
            cubeOf(s).UndefineField(toText(a.at(0)));
            return Variant();
        });
        r.method(hier, "function BuildDimensionMap : Boolean", [](const Variant& s, Args&) { return Variant(cubeOf(s).BuildDimensionMap()); });
        r.method(hier, "procedure DimensionMapChanged", [](const Variant& s, Args&) {
            cubeOf(s).DimensionMapChanged();
            return Variant();
        });
        // The lambda returns 0 only so that guarded has a value to hand back; it is dropped, and
        // the script gets an empty result as for any procedure.
        r.method(hier, "procedure UpdateFactTable", [](const Variant& s, Args&) {
            guarded([&] { cubeOf(s).UpdateFactTable(); return 0; });
            return Variant();
        });
        r.prop(hier, "DataSet", "TDataSet", [](const Variant& s) { return qx::script::dataSetRef(cubeOf(s).DataSet()); },
               [](const Variant& s, const Variant& v) { cubeOf(s).SetDataSet(qx::script::dataSetOf(v)); });
        // Assigning Active calls SetActive and is more than setting a flag. It runs through
        // guarded, so a CubeError thrown on the way reaches the script as ECubeError at the
        // assignment.
        r.prop(hier, "Active", "Boolean", [](const Variant& s) { return Variant(cubeOf(s).Active()); },
               [](const Variant& s, const Variant& v) { guarded([&] { cubeOf(s).SetActive(qx::script::toBool(v)); return 0; }); });
        r.prop(hier, "DimensionMap", "TDimSums", [](const Variant& s) {
            TcsCube& c = cubeOf(s);
            return ref(c, &c.DimensionMap(), "TDimSums");
        });
        // Zero means lvIgnoreSumValue and any other number lvException, so the field never
        // receives a value outside the enum.
        r.prop(hier, "LookupHasntTheValue", "TLookupHasntTheValue",
               [](const Variant& s) { return Variant(static_cast<std::int64_t>(cubeOf(s).LookupHasntTheValue)); },
               [](const Variant& s, const Variant& v) {
                   cubeOf(s).LookupHasntTheValue = toInt(v) ? TLookupHasntTheValue::lvException : TLookupHasntTheValue::lvIgnoreSumValue;
               });
        r.prop(hier, "ShowProgressBar", "Boolean", [](const Variant& s) { return Variant(cubeOf(s).ShowProgressBar); },
               [](const Variant& s, const Variant& v) { cubeOf(s).ShowProgressBar = qx::script::toBool(v); });

        // ---- THierCubeGrid
        r.method(grid, "function GetSummaryInfo(const AFieldName: string): TSummaryInfo", [](const Variant& s, Args& a) {
            THierCubeGrid& g = gridOf(s);
            TSummaryInfo* i = g.GetSummaryInfo(toText(a.at(0)));
            TcsCube* c = cubeOfGrid(g);
            return i && c ? ref(*c, i, "TSummaryInfo") : Variant::nil();
        });
        r.method(grid, "procedure EditFactTable(Row, Col: integer)", [](const Variant& s, Args& a) {
            gridOf(s).EditFactTable(intOf(a.at(0)), intOf(a.at(1)));
            return Variant();
        });
        // guarded wraps only the building of the dataset. If that throws a CubeError, memDataSet
        // is not reached and the script receives no half-made object.
        r.method(grid, "function BuildCellDataset(Row, Col: integer): TDataSet", [](const Variant& s, Args& a) {
            return memDataSet(guarded([&] { return gridOf(s).BuildCellDataset(intOf(a.at(0)), intOf(a.at(1))); }));
        });
        r.method(grid, "function BuildCellKeyDataset(Row, Col: integer): TDataSet", [](const Variant& s, Args& a) {
            return memDataSet(guarded([&] { return gridOf(s).BuildCellKeyDataset(intOf(a.at(0)), intOf(a.at(1))); }));
        });
        // Res is written back in both outcomes. It starts at 0, so a cell without a number leaves
        // 0 in the script's variable unless the grid set something else; the returned 1 or 0 is
        // what tells the two apart.
        r.method(grid, "function GetDataAsDouble(ARow, ACol: integer; out Res: Double): Boolean", [](const Variant& s, Args& a) {
            double res = 0;
            const bool ok = gridOf(s).GetDataAsDouble(intOf(a.at(0)), intOf(a.at(1)), res);
            a.at(2) = Variant(res);
            return Variant(std::int64_t{ok ? 1 : 0});
        });
        // The coordinates go through local ints because the grid changes them in place. They are
        // then stored back into the argument list, which is how var parameters return to the
        // script; without those two assignments the conversion would be lost.
        r.method(grid, "procedure DataToRawCoord(var X, Y: Longint)", [](const Variant& s, Args& a) {
            int x = intOf(a.at(0)), y = intOf(a.at(1));
            gridOf(s).DataToRawCoord(x, y);
            a.at(0) = Variant(std::int64_t{x});
            a.at(1) = Variant(std::int64_t{y});
            return Variant();
        });
        r.method(grid, "procedure RawToDataCoord(var X, Y: Longint)", [](const Variant& s, Args& a) {
            int x = intOf(a.at(0)), y = intOf(a.at(1));
            gridOf(s).RawToDataCoord(x, y);
            a.at(0) = Variant(std::int64_t{x});
            a.at(1) = Variant(std::int64_t{y});
            return Variant();
        });
        // GridInfo and InternalGrid both give a reference to the grid itself under another
        // declared class. This is why members registered on TGridInfo, such as ChangeAggregate,
        // can call gridOf on their object.
        r.prop(grid, "GridInfo", "TGridInfo", [](const Variant& s) { return qx::script::componentRef(&gridOf(s)); });
        r.prop(grid, "InternalGrid", "TInternalGrid", [](const Variant& s) { return qx::script::componentRef(&gridOf(s)); });
        // Col and Row are set one at a time while the grid takes a pair, so each setter reads the
        // other coordinate back and passes it unchanged. SetCurrent takes the row first.
        r.prop(grid, "Col", "Integer", [](const Variant& s) { return Variant(std::int64_t{gridOf(s).Col()}); },
               [](const Variant& s, const Variant& v) { gridOf(s).SetCurrent(gridOf(s).Row(), intOf(v)); });
        r.prop(grid, "Row", "Integer", [](const Variant& s) { return Variant(std::int64_t{gridOf(s).Row()}); },
               [](const Variant& s, const Variant& v) { gridOf(s).SetCurrent(intOf(v), gridOf(s).Col()); });
        // Data coordinates do not count the fixed cells, so the setter adds them before calling
        // SetCurrent. With two fixed columns, DataCol := 3 selects grid column 5 and leaves the
        // row alone. DataRow does the same with FixedRows.
        r.prop(grid, "DataCol", "Integer", [](const Variant& s) { return Variant(std::int64_t{gridOf(s).DataCol()}); },
               [](const Variant& s, const Variant& v) { gridOf(s).SetCurrent(gridOf(s).Row(), intOf(v) + gridOf(s).FixedCols()); });
        r.prop(grid, "DataRow", "Integer", [](const Variant& s) { return Variant(std::int64_t{gridOf(s).DataRow()}); },
               [](const Variant& s, const Variant& v) { gridOf(s).SetCurrent(intOf(v) + gridOf(s).FixedRows(), gridOf(s).Col()); });
        // The settings are part of the grid's layout, yet the reference takes its token from the
        // cube, so a script's copy goes dead when the cube does. With no TcsCube behind the grid
        // the result is nil.
        r.prop(grid, "SummarySettings", "TSummarySettings", [](const Variant& s) {
            THierCubeGrid& g = gridOf(s);
            TcsCube* c = cubeOfGrid(g);
            return c ? ref(*c, &g.Layout().SummarySettings(), "TSummarySettings") : Variant::nil();
        });
        r.prop(grid, "FunctionDefs", "TFunctionDefs", [](const Variant& s) {
            THierCubeGrid& g = gridOf(s);
            TcsCube* c = cubeOfGrid(g);
            return c ? ref(*c, &g.Layout().FunctionDefs(), "TFunctionDefs") : Variant::nil();
        });
        r.method(gridInfo, "procedure ChangeAggregate(SumCountChanged : Boolean)", [](const Variant& s, Args&) {
            gridOf(s).LayoutChanged();
            return Variant();
        });
        // One adapter for the whole process, made on first use and shared by later registrations.
        // It keeps no state of its own: the grid arrives as an argument and the handler in the
        // binding.
        static const auto adapter = std::make_shared<qx::script::FunctionEventAdapter>(
            "TcsOnEditFactTableEvent",
            [](const Variant& object, const qx::script::EventInfo&, std::shared_ptr<qx::script::EventBinding> binding) {
                auto* g = qx::script::componentAs<THierCubeGrid>(object);
                if (!g) return;
                // No binding means the script has cleared the event, so the grid's handler is
                // removed as well.
                if (!binding) {
                    g->OnEditFactTable = nullptr;
                    return;
                }
                // The lambda captures the binding by value, so the script handler stays alive as
                // long as the grid keeps it. The handler gets the sender, the key and the current
                // cancel flag; the flag is read back from the third argument only if the call
                // reports success, and otherwise keeps the value the grid passed in.
                g->OnEditFactTable = [binding](THierCubeGrid& sender, int key, bool& cancel) {
                    Args args{qx::script::componentRef(&sender), Variant(std::int64_t{key}), Variant(cancel)};
                    if (binding->call(args)) cancel = args.at(2).asBoolOr(cancel);
                };
            });
        u.addEvent(grid, "OnEditFactTable", adapter);

        // ---- TcsMemDataSet
        auto memOf = [](const Variant& s) -> qx::db::ClientDataSet& {
            // Other kinds of dataset also resolve through dataSetOf, but the members below need
            // ClientDataSet operations. The cast yields null for those and for a missing dataset,
            // and both raise the same error.
            auto* ds = dynamic_cast<qx::db::ClientDataSet*>(qx::script::dataSetOf(s));
            if (!ds) raiseError("Объект TcsMemDataSet не существует", "EAccessViolation");
            return *ds;
        };
        r.ctor(mem, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) {
            auto ds = std::make_unique<qx::db::ClientDataSet>();
            return memDataSet(std::move(ds));
        });
        r.prop(mem, "RecordPos", "Integer", [=](const Variant& s) { return Variant(std::int64_t{memOf(s).recNo()}); });
        r.method(mem, "procedure SortOnFields(const FieldNames: String;CaseInsensitive: Boolean = True; Descending: Boolean = False)",
                 [=](const Variant& s, Args& a) {
                     // The size is tested first because the last arguments have defaults and may
                     // be missing from the list. Direction is then written per field: Region and
                     // City sorted descending become "Region DESC;City DESC", and ascending ones
                     // "Region;City".
                     const bool descending = a.size() > 2 && qx::script::toBool(a.at(2));
                     std::string names;
                     for (const auto& n : qx::db::splitFieldNames(toText(a.at(0))))
                         names += (names.empty() ? "" : ";") + n + (descending ? " DESC" : "");
                     memOf(s).setIndexFieldNames(names);
                     // Moves to the first record of the new order, so a script that loops until
                     // the end right after sorting sees all the rows.
                     memOf(s).first();
                     return Variant();
                 });
        r.method(mem, "procedure EmptyTable", [=](const Variant& s, Args&) {
            memOf(s).emptyDataSet();
            return Variant();
        });

        // ---- TcsCube
        r.ctor(cube, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, Args&) { return CubeScriptRef(TcsCube::Create()); });
        r.prop(cube, "AddCalcFields", "Boolean", [](const Variant& s) { return Variant(cubeOf(s).AddCalcFields); },
               [](const Variant& s, const Variant& v) { cubeOf(s).AddCalcFields = qx::script::toBool(v); });
        // Assigning Map only stores the text, as SetMap does nothing else; it does not by itself
        // define any dimensions. LoadMapFromXML is a separate call that can fail and report so.
        r.prop(cube, "Map", "String", [](const Variant& s) { return Variant(cubeOf(s).Map()); },
               [](const Variant& s, const Variant& v) { cubeOf(s).SetMap(toText(v)); });
        r.prop(cube, "SummaryMap", "String", [](const Variant& s) { return Variant(cubeOf(s).SummaryMap); },
               [](const Variant& s, const Variant& v) { cubeOf(s).SummaryMap = toText(v); });
        r.prop(cube, "CubeDescription", "String", [](const Variant& s) { return Variant(cubeOf(s).CubeDescription); },
               [](const Variant& s, const Variant& v) { cubeOf(s).CubeDescription = toText(v); });
        r.prop(cube, "isShowInModal", "Boolean", [](const Variant& s) { return Variant(cubeOf(s).isShowInModal); },
               [](const Variant& s, const Variant& v) { cubeOf(s).isShowInModal = qx::script::toBool(v); });
        r.prop(cube, "ShowCountInLevel", "Boolean", [](const Variant& s) { return Variant(cubeOf(s).ShowCountInLevel()); },
               [](const Variant& s, const Variant& v) { cubeOf(s).SetShowCountInLevel(qx::script::toBool(v)); });
        // Builds a fresh list of names at each read. Adding to or deleting from it in a script
        // does not change the cube's own list, and the datasets paired with the names are left
        // out.
        r.prop(cube, "DimDataSetList", "TStringList", [](const Variant& s) {
            Variant list = qx::script::newStringList();
            for (const auto& [name, ds] : cubeOf(s).DimDataSetList) qx::script::stringsOf(list)->lines().push_back(name);
            return list;
        });
        // The form belongs to the cube, and CubeForm() returns a bare pointer to it. This
        // reference therefore does not keep the cube or its viewer alive; the script needs its
        // cube reference for that.
        r.prop(cube, "CubeForm", "TfrmCube", [](const Variant& s) { return qx::script::componentRef(cubeOf(s).CubeForm()); });
        r.prop(cube, "Grid", "THierCubeGrid", [](const Variant& s) { return qx::script::componentRef(cubeOf(s).Grid()); });
        r.method(cube, "function EditDimensionsMap : Boolean", [](const Variant& s, Args&) { return Variant(cubeOf(s).EditDimensionsMap()); });
        r.method(cube, "function EditSummarySetting : Boolean", [](const Variant& s, Args&) { return Variant(cubeOf(s).EditSummarySetting()); });
        r.method(cube, "function ShowCube : Boolean", [](const Variant& s, Args&) { return Variant(cubeOf(s).ShowCube()); });
        r.method(cube, "function LoadCubeFromFile(FileName : String) : Boolean",
                 [](const Variant& s, Args& a) { return Variant(cubeOf(s).LoadCubeFromFile(toText(a.at(0)))); });
        r.method(cube, "function SaveCubeToFile(FileName : String) : Boolean",
                 [](const Variant& s, Args& a) { return Variant(cubeOf(s).SaveCubeToFile(toText(a.at(0)))); });
        r.method(cube, "function LoadCubeFromDatabase :  Boolean",
                 [](const Variant& s, Args&) { return Variant(guarded([&] { return cubeOf(s).LoadCubeFromDatabase(); })); });
        r.method(cube, "procedure BuildDateField", [](const Variant& s, Args&) {
            cubeOf(s).BuildDateField();
            return Variant();
        });
        r.method(cube, "function LoadMapFromXML(const XMLString : String) : Boolean",
                 [](const Variant& s, Args& a) { return Variant(guarded([&] { return cubeOf(s).LoadMapFromXML(toText(a.at(0))); })); });
        r.method(cube, "function LoadSummaryFromXML(const XMLString: String): Boolean",
                 [](const Variant& s, Args& a) { return Variant(guarded([&] { return cubeOf(s).LoadSummaryFromXML(toText(a.at(0))); })); });
    }
    // The unit given to the constructor is not kept, so removal goes through the global unit. It
    // must happen before this object's address can be reused, since the address is the mark.
    ~Functions() override { qx::script::globalUnit().removeByOwner(this); }

    // The cube's errors reach the script as its own.
    template <class F>
    static auto guarded(F&& f) -> decltype(f()) {
        // Only CubeError is translated; anything else passes through unchanged, including script
        // errors raised by the argument helpers inside the lambda. The message text is kept as it
        // is.
        try {
            return f();
        } catch (const CubeError& e) {
            raiseError(e.what(), "ECubeError");
        }
    }

    // Lets the token travel down a chain: SummarySettings takes it from the cube, its Items copy
    // it, then Functions, then SubFunctions, so the last link expires with the same cube as the
    // first. An object that is no CubePart yields an empty token, and a part made with that reads
    // as dead.
    static std::weak_ptr<void> tokenFromRef(const Variant& s) {
        auto* o = dynamic_cast<CubePart*>(s.liveObject());
        return o ? o->token() : std::weak_ptr<void>();
    }
};

} // namespace

// Used both by the script constructor and by C++ code that hands an existing cube to a script.
// Each call makes a new holder with its own share, so two references to one cube can be released
// independently. A null cube gives nil.
Variant CubeScriptRef(std::shared_ptr<TcsCube> Cube) {
    if (!Cube) return Variant::nil();
    return qx::script::ownedObject(std::make_unique<CubeHolder>(CubeHolder{std::move(Cube)}), "TcsCube", "TComponent");
}

// Returns a share and not a borrowed pointer, so the caller's cube stays alive even if the script
// drops its reference meanwhile. A value that is no cube reference gives null and raises no error,
// so the caller has to test for it.
std::shared_ptr<TcsCube> CubeOfScriptRef(const Variant& V) {
    auto* h = qx::script::objectAs<CubeHolder>(V);
    return h ? h->cube : nullptr;
}

// Registers a factory and not the classes themselves: they appear when the factory is run with a
// unit, and the Functions object it returns must live as long as they are in use, since its
// destructor removes them.
void RegisterCubeScriptFunctions() {
    qx::script::registerModuleClass("TcsCubeFunctions", [](qx::script::Unit& u) { return std::make_unique<Functions>(u); });
}
