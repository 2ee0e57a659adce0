#pragma once

// The goods code panel: a goods item (table Label) by code, by bar code from
// the scanner (weight codes give the weight too), or from a price-list style
// pick list with bar code, stock of one section, price of one object of
// accounting, the user fields of the chosen categories and a context search
// over the sort field. Typed and scanned texts reach SQL only as parameters.
//
//   auto* p = form->add<TShopLabelPanelCode>("pcLabel");
//   p->SetupForLabel();
//   p->ShowKoltek = true; p->KoltekIdSection = 3;
//   p->PrepareQueries();

#include "core/data/CommonSql.h"
#include "equipment/csBarCode.h"
#include "goods/ShopLabel.h"
#include "goods/csShopPanelCode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShopLabelPanelCode : public TcsShopPanelCode {
public:
    explicit TShopLabelPanelCode(qx::ui::Component* owner = nullptr);
    ~TShopLabelPanelCode() override;
    std::string className() const override { return "TShopLabelPanelCode"; }

    TcsQuery* BarCodeQuery() const { return barCodeQuery_.get(); }
    int IdRight = 0;
    const std::string& Categories() const { return categories_; }
    double BarcodeWeight = 0;
    qx::ui::NotifyEvent OnGetWeightBarcode;
    std::string SearchText;
    bool ShowKoltek = false;
    int KoltekIdSection = 0;
    bool ShowCena = false;
    std::string CenaField;
    std::string FilterCaption;
    std::string FilterSQL;
    bool ContextMode = false;
    int CenaIdShop = 0;
    bool FilterOn = false;
    bool HasBooleanFields = false;
    std::vector<std::string> DisplayFormats, LookupFields, BooleanFields, UserFields, AdditionTables, ListValueFields,
        ListValues, ReferenceFields, TableAliases;
    // The goods module's settings and category look-up; the panel's own
    // defaults until the host gives the program's.
    TShopLabel* ShopLabel = nullptr;
    // The bar-code rules; the defaults until the host gives the program's.
    TcsBarCode* BarCode = nullptr;

    void SetupForLabel();
    void SetCategories(const std::string& List);
    void SetBarcodeWeight(double Weight);

    void ButtonClick() override;
    void InitQuery(const std::string& SortField, const std::string& SearchText) override;
    void SearchTextChanged(qx::ui::Component* Sender) override;

    // Scanned codes: into the panel, or into the pick list while it is active.
    void PanelBarCode(std::string& Code);
    void ListBarCode(std::string& Code);

    // Pictures of boolean user fields and of the printed mark.
    void GetIconIndex(qx::ui::Component* Sender, int Row, int nCol, int nRow, const std::string& FieldName,
                      const qx::db::Value& Value, int& Index);
    // The pick list's navigator: goods made, copied, edited and deleted
    // through the goods service (the list's rights code IdRight), the goods
    // filter dialog and its removal. Each ends with the list focused.
    void InsertClick(qx::ui::Component* Sender);
    void CopyClick(qx::ui::Component* Sender);
    void EditClick(qx::ui::Component* Sender);
    void DeleteClick(qx::ui::Component* Sender);
    void RefreshClick(qx::ui::Component* Sender);
    void FilterClick(qx::ui::Component* Sender);
    void FilterOffClick(qx::ui::Component* Sender);
    void UpdateCaption();

private:
    // The focus came into the panel (its code edit) or left it.
    void entered();
    void left();
    void listCreated(TFormSprList* List);
    void listAfterOpen(qx::db::DataSet& DataSet);
    void scanerTo(void (TShopLabelPanelCode::*Handler)(std::string&));
    TShopLabel& shopLabel();
    TcsBarCode& barCode();
    bool isStringField(const std::string& Table, const std::string& Field);

    std::unique_ptr<TcsQuery> barCodeQuery_;
    std::unique_ptr<TShopLabel> ownShopLabel_;
    std::unique_ptr<TcsBarCode> ownBarCode_;
    // A goods record command on the list's current row with the scanner on
    // the panel meanwhile (a goods card opened from the list has it).
    void recordCommand(const std::function<void(qx::db::DataSet&)>& Command);
    void focusList();

    std::string categories_;
    bool userFieldsLoaded_ = false;
    // The goods filter dialog's condition, its values bound.
    TSqlCondition filterCondition_;
};
