#include "goods/KartWindowRules.h"

std::string KartCenaFieldName(int CenaInKart, int PriceColumns) {
    std::string name;
    if (CenaInKart == 0) name = "CENA_R";
    else if (CenaInKart == 1) name = "LASTCENA_P";
    else if (CenaInKart >= 3) name = "CENAPRICE" + std::to_string(CenaInKart - 2);
    if (PriceColumns <= 0) name = "LASTCENA_P";
    return name;
}

std::string KartCaption(const TKartCaptionState& S) {
    std::string caption = S.BaseCaption;
    if (S.IdAnalogParent > 0) return caption + " Список аналогов";
    if (S.IsSearch && !S.SearchField.empty()) {
        if (S.SearchField == "L.FULLNAME_IND") caption += " Контекстный фильтр по Наименованию";
        else if (!S.SearchColumnCaption.empty()) caption += " Контекстный фильтр по полю " + S.SearchColumnCaption;
        else caption += " Контекстный фильтр";
        caption += ": \"" + S.SearchText + "\"";
        if (S.IsFilter) caption += " И Фильтр: " + S.FilterCaption;
        return caption;
    }
    if (S.IsFilter) caption += " Фильтр: " + S.FilterCaption;
    return caption;
}

TKartButtonRights KartButtonRights(bool ByBatch, int IdRights, bool UseRightsOnPrint,
                                   const std::function<bool(int Kind, int Id)>& HasRight) {
    TKartButtonRights r;
    if (ByBatch) {
        r.PrintLocked = UseRightsOnPrint && !HasRight(314, 24);
        r.EditLocked = !HasRight(314, 1);
        r.InsertHidden = true;
        r.InsertLocked = true;
        r.DeleteLocked = !HasRight(316, 3);
    } else {
        r.PrintLocked = UseRightsOnPrint && !HasRight(IdRights, 24);
        r.EditLocked = !HasRight(304, 1);
        r.InsertLocked = true;
        r.DeleteLocked = !HasRight(IdRights, 3);
    }
    r.LastCenaEnabled = HasRight(81, 317);
    return r;
}
