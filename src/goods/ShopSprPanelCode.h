#pragma once

// Code panels over the program's own references:
// - TShopCommonSprPanelCode picks a record of the analytic references
//   (CommonSpr) of one kind, or the kind of an object of accounting; given
//   only an id it takes the record's kind;
// - TShopSprPrimPanelCode picks a standard remark of one kind (SprPrim);
// - TShopSprAttrPanelCode picks an attribute of one kind and parent
//   (SprAttr); with SPR_AUTO_SHOW the first character typed opens the list
//   searching for it.
// The filters are made of ids only; typed text reaches the lists as bound
// search parameters.

#include "ui/grids/csPanelCode.h"

#include <string>

class TFormSprList;

// The attribute and remark lists are kept in place by those who hold the
// rights of the attribute dictionaries (364: 1 edit, 2 insert, 3 delete);
// without them the lists are read-only.
void ApplyDictionaryRights(TFormSprList& List);

class TShopCommonSprPanelCode : public TcsPanelCode {
public:
    explicit TShopCommonSprPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopCommonSprPanelCode"; }

    int IdTypeSpr() const { return idTypeSpr_; }
    void SetIdTypeSpr(int IdTypeSpr);
    // The object of accounting: its reference kind, balance display and name.
    int IdType() const { return idType_; }
    void SetIdType(int IdType);
    const std::string& ExtraFilter() const { return extraFilter_; }
    void SetExtraFilter(const std::string& Text);
    bool ShowClosedRecord = false;
    // 0 none, 1 balance, 2 balance with currency; the sign -1 for creditors.
    int SaldoMode = 0, SaldoSign = 1;
    std::string SprReportForms, TypeOperName;
    // Handed to the list's preview button.
    qx::ui::NotifyEvent OnButtonPreviewClick;

    void SetIdValue(int Id) override;
    void PrepareQueries() override;
    // Closed records are offered only with ShowClosedRecord.
    void OnButtonClick() override;
    // The list's filter: the kind, open records unless ShowClosedRecord,
    // and the extra filter. A script runs it alone to narrow the codes it
    // then sets to open records.
    void ButtonClick() override;

protected:

private:
    std::string kindFilter(bool WithStatus) const;
    bool pickFromAnalyticList();
    int idTypeSpr_ = 0, idType_ = 0;
    std::string extraFilter_;
};

// The registered name of the same panel for forms and scripts.
class TcsCommonSprPanelCode : public TShopCommonSprPanelCode {
public:
    using TShopCommonSprPanelCode::TShopCommonSprPanelCode;
    std::string className() const override { return "TcsCommonSprPanelCode"; }
};

class TShopSprPrimPanelCode : public TcsPanelCode {
public:
    explicit TShopSprPrimPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopSprPrimPanelCode"; }
    int TypePrim() const { return typePrim_; }
    void SetTypePrim(int TypePrim);
    // The list offers insert, edit and delete as the user's rights allow.
    void ButtonClick() override;

protected:
    void resized() override;

private:
    int typePrim_ = 0;
};

class TShopSprAttrPanelCode : public TcsPanelCode {
public:
    explicit TShopSprAttrPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopSprAttrPanelCode"; }
    int IdTypeSpr() const { return idTypeSpr_; }
    void SetIdTypeSpr(int IdTypeSpr);
    int IdParent() const { return idParent_; }
    void SetIdParent(int IdParent);
    // A dependent attribute: the parent attribute is the value of
    // ParentColumn in the record chosen in ParentPicker, taken each time
    // the list opens (none chosen: the top level).
    void SetParentLink(TcsPanelCode* ParentPicker, std::string ParentColumn);
    TcsPanelCode* ParentPicker() const { return parentPicker_; }
    // The first character typed opens the list searching for it (with the
    // setting SPR_AUTO_SHOW).
    void CodeEditChange();
    // Without SprAttrSaveLastSearch the list forgets its last search.
    void OnButtonClick() override;
    // The list offers insert, edit and delete as the user's rights allow.
    void ButtonClick() override;

protected:
    void resized() override;

private:
    void applyFilter();
    void takeParentFromLink();
    int idTypeSpr_ = 0, idParent_ = 0;
    TcsPanelCode* parentPicker_ = nullptr;
    std::string parentColumn_;
};
