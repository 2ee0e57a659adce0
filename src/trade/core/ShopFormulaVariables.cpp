// The variables formula editors offer for the columns of a table kind.

#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"

namespace {

// The name part of a line NAME=description.
std::string lineName(const std::string& Line) { return qx::os::nameOf(Line); }

bool hasName(const std::vector<std::string>& List, const std::string& Name) {
    for (const std::string& l : List)
        if (UpperCaseRus(lineName(l)) == UpperCaseRus(Name)) return true;
    return false;
}

} // namespace

void TShop::FillFormulaVariables(std::vector<std::string>& List, std::string_view TableKind) {
    if (UpperCaseRus(TableKind) != "LABEL") return;
    const std::string pack = LargeKoefName;
    for (const char* line :
         {"LABEL.ID=ID номенклатуры", "LABEL.CODE=Код ", "LABEL.BARCODE=Штрих-код ", "LABEL.FULLNAME=Полное наименование ",
          "LABEL.ED=Единица измерения", "LABEL.NACENKA=Наценка по умолчанию на товар",
          "LABEL.NACENKA1=Нижний предел диапазона наценки", "LABEL.NACENKA2=Верхний предел диапазона наценки",
          "LABEL.NP=Ставка налога с продаж", "LABEL.NDS=Ставка НДС"})
        List.push_back(line);
    List.push_back("LABEL.LARGEKOEF=" + pack);
    List.push_back("LABEL.EDLARGE=Единицица измерения <" + pack + ">");
    for (const char* line : {"LABEL.IDSKIDKA=Тип скидки на товар", "LABEL.STATUS=Статус товара",
                             "LABEL.IDCATEGORY=Категория ТМЦ"})
        List.push_back(line);
    if (csCommonSetting &&
        csCommonSetting->ReadBool("ПРОИЗВОДСТВО", "UseCalculation", false,
                                  "Разрешено вводить спецификацию на производство")) {
        List.push_back("LABEL.IDDIRECTCOSTING=Статья прямых затрат на производство");
        List.push_back("LABEL.IDSTANDARTCOSTING=Статья косвенных затрат на производство");
    }
    TReadQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("SELECT FieldNote,FieldName FROM DefineSprFields \nWHERE DefineSprFields.TableName = :TableName\n"
             "\tAND DefineSprFields.Status >= 0");
    q.ParamByName("TableName") = qx::db::Value("LABEL");
    const TSelectedRows rows = q.OpenRows();
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const std::string name = "LABEL." + UpperCaseRus(rows.Field(r, "FIELDNAME").asString());
        if (!hasName(List, name)) List.push_back(name + "=" + rows.Field(r, "FIELDNOTE").asString());
    }
}
