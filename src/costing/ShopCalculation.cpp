#include "costing/ShopCalculation.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "trade/core/Shop.h"

#include <stdexcept>

namespace {

constexpr const char* kSection = "ПРОИЗВОДСТВО";
constexpr const char* kCategories = "TableName=LabelCategory;FieldId=Id;FieldName=Name";
constexpr const char* kMoves = "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Name;FilterText=Status>=0";

} // namespace

TShopCalculation::TShopCalculation(TShop* Shop) : shop_(Shop) {}

TShopCalculation::~TShopCalculation() = default;

TShop& TShopCalculation::shop() {
    TShop* s = shop_ ? shop_ : MainShop;
    if (!s) throw std::logic_error("the production service needs the business object");
    return *s;
}

void TShopCalculation::ReadSettings(TcsCommonSetting& Settings) {
    Settings.ReadTableSet(kSection, "CategoriesList1", CategoriesList1, kCategories, "",
                          "Список категорий <Продукты производства>");
    Settings.ReadTableSet(kSection, "CategoriesList2", CategoriesList2, kCategories, "",
                          "Список категорий <Составляющие для производства>");
    CategoriesList2 = Trim(CategoriesList2);
    UseCalculation = Settings.ReadBool(kSection, "UseCalculation", false, "Разрешено вводить спецификацию на производство");
    AutoMakeCosting = Settings.ReadBool(kSection, "AutoMakeCosting", false,
                                        "Автоформирование статей затрат в справочнике прямых затрат");
    IdTypeOperCosting = Settings.ReadTableValue(
        kSection, "IdTypeOperCosting",
        "TableName=Type_oper;FieldId=Id;FieldCode=Code;FieldName=Name;FilterText=(Status>=0) and (Type_spr>0)", 0,
        "Объект учета <Затраты>");
    Settings.ReadTableSet(kSection, "IdMovesOutFactory", IdMovesOutFactory, kMoves, "",
                          "Вид движения <Списание в производство>");
    Settings.ReadTableSet(kSection, "IdMovesInFactory", IdMovesInFactory, kMoves, "",
                          "Виды движения <Приход из производства>");
    ReportVariables().Set("IdTypeOperCosting", Variant(IdTypeOperCosting));
    ProductionSpecification().ProductCategories = Trim(CategoriesList1);
}

TcsQuery& TShopCalculation::GetComposition(int IdLabel) {
    if (!CompositionQuery) {
        CompositionQuery = std::make_unique<TcsQuery>();
        CompositionQuery->SetDatabaseName(shop().DatabaseName());
        CompositionQuery->AutoApplyUpdatesOnPost = true;
        CompositionQuery->SetSqlText("SELECT * FROM LabelCalculation WHERE IdLabelParent = :IdLabelParent");
    }
    CompositionQuery->close();
    CompositionQuery->ParamByName("IdLabelParent")->set(qx::db::Value(IdLabel));
    CompositionQuery->open();
    return *CompositionQuery;
}

bool TShopCalculation::ClearComposition(int IdLabel) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop().Connection());
    q.SetSQL("DELETE FROM LabelCalculation "
             "WHERE IdLabelParent = :IdLabelParent");
    q.ParamByName("IdLabelParent") = qx::db::Value(IdLabel);
    return shop().ExecQuery(&q);
}

bool TShopCalculation::AddComponent(int IdLabelParent, int IdLabel, double Kol, int IdSection) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop().Connection());
    q.SetSQL("INSERT INTO LabelCalculation (IdLabelParent, IdLabel, IdSection, Kol)"
             "VALUES (:IdLabelParent, :IdLabel, :IdSection, :Kol)");
    q.ParamByName("IdLabelParent") = qx::db::Value(IdLabelParent);
    q.ParamByName("IdLabel") = qx::db::Value(IdLabel);
    q.ParamByName("IdSection") = qx::db::Value(IdSection);
    q.ParamByName("Kol") = qx::db::Value(Kol);
    return shop().ExecQuery(&q);
}

bool TShopCalculation::MakeFactoryDoc(int /*IdDoc*/) {
    // Forming the write-off documents is not part of the program yet.
    ErrorText = "Модуль <Производство> в системе не подключен";
    ShowInfo(ErrorText);
    return false;
}

TProductionSpecification& ProductionSpecification() {
    static TProductionSpecification spec;
    return spec;
}
