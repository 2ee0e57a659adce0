#include "trade/forms/EditFormulaNDoc.h"

#include "platform/os/NameValue.h"
#include "trade/core/Shop.h"
#include "ui/base/csCalcFormula.h"

TcsEditFormulaNDoc::TcsEditFormulaNDoc(qx::ui::Component* owner) : TcsEditFormula(owner) {
    OnBeforeEdit = [this](qx::ui::Component*) { BeforeEdit(); };
}

void TcsEditFormulaNDoc::FillVariables() {
    std::vector<std::string> pairs;
    if (TShop* shop = Shop ? Shop : MainShop) shop->FillFormulaVariables(pairs, "MAIN");
    for (const std::string& p : pairs) {
        const qx::os::NameValue nv = qx::os::splitNameValue(p);
        if (!nv.hasEquals) continue;
        Variables.push_back(std::string(nv.name) + ";Заголовок документа;" + std::string(nv.value));
    }
    for (const char* line : {
             "IdType;Переменные;Основной объект учета реестра документов",
             "IdType1;Переменные;Объект учета по дебету",
             "IdSpr1;Переменные;Аналитика по дебету",
             "IdType1.IdSpr;Переменные;Субъект хозяйствования объекта учета по дебету",
             "IdType2;Переменные;Объект учета по кредиту",
             "IdSpr2;Переменные;Аналитика по кредиту",
             "IdType2.IdSpr;Переменные;Субъект хозяйствования объекта учета по кредиту",
             "IdMoves;Переменные;Вид движения",
             "NDoc;Форматирование номера;Числовое значение номера документа",
         })
        Variables.push_back(line);
}

void TcsEditFormulaNDoc::BeforeEdit() {
    if (Variables.empty()) FillVariables();
    FormulaVariablesList() = Variables;
}
