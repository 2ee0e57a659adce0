#pragma once

// The filter of the register of price-change documents: the dialog's values
// (TDocPriceFilter), the condition they make (bound parameters only), the
// readable caption, and the per-user file that keeps them between openings.
// `TfrmDocPriceReestrFiltr` "Установка фильтра" edits them.
//
//   TDocPriceFilter f; f.DateDoc1 = day; f.Status = 1;
//   TSqlCondition c = DocPriceFilterCondition(f, "%");   // "DOCPRICE.DateDoc >= :Dat1 AND ..."

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>

class TcsPanelFewCode;
namespace qx::ui {
class Button;
class ComboBox;
class DateTimeEdit;
class Edit;
}

struct TDocPriceFilter {
    std::optional<TDateTime> DateDoc1, DateDoc2, DateApply1, DateApply2;
    // Chosen groups ",3,5," (empty: any).
    std::string ListIdShops;
    // -1: any.
    int VidDoc = -1;
    int Status = -1;
    std::string Prim;
    // The register's own group (0 or less: all groups); not a dialog value.
    int ReestrGroup = 0;

    // Whether the dialog's values say anything (the register group aside).
    bool Filled() const;
};

// The condition of the register's WHERE (empty when nothing is filled and
// the register shows all groups). Typed text only in bound LIKE patterns
// with their wildcards escaped.
TSqlCondition DocPriceFilterCondition(const TDocPriceFilter& Filter, std::string_view LikeSymbol = "%");
// The caption after " Фильтр: " (empty when nothing is filtered).
std::string DocPriceFilterCaption(const TDocPriceFilter& Filter, const std::string& GroupName);

// The per-user file of the filter values: "FiltrParam_DocPriceReestr.tmp"
// in the profile folder. Values are read back as values of their kind
// only; a line that is no such value is skipped.
std::string DocPriceFilterFile(const std::string& ProfileDir);
void SaveDocPriceFilter(const std::string& FileName, const TDocPriceFilter& Filter);
bool LoadDocPriceFilter(const std::string& FileName, TDocPriceFilter& Filter);

class TfrmDocPriceReestrFiltr : public TFormKart {
public:
    explicit TfrmDocPriceReestrFiltr(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocPriceReestrFiltr"; }

    qx::ui::DateTimeEdit *edtDateDoc1 = nullptr, *edtDateDoc2 = nullptr, *edtDateApply1 = nullptr,
                         *edtDateApply2 = nullptr;
    TcsPanelFewCode* pfcShops = nullptr;
    qx::ui::ComboBox *cmbVidDoc = nullptr, *cmbStatus = nullptr;
    qx::ui::Edit* edtPrim = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The groups offered: the register's one, else those of ShopsForDocPrice.
    void Prepare(const TDocPriceFilter& Filter, const std::string& ShopsForDocPrice);
    TDocPriceFilter Values() const;

private:
    int group_ = 0;
};
