#include "goods/ShopSprPanelCode.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/ButtonControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/SprControl.h"

#include <stdexcept>

using namespace qx::ui;

namespace {

// A hidden name edit: the code edit takes the panel's width less the button.
void codeOnly(TcsPanelCode& Panel) {
    if (!Panel.CodeEdit() || !Panel.ListButton()) return;
    if (Panel.NameEdit() && Panel.NameEdit()->visible()) Panel.NameEdit()->setVisible(false);
    const int button = Panel.ListButton()->width();
    Panel.CodeEdit()->setBounds(0, Panel.CodeEdit()->top(), std::max(0, Panel.width() - button - 1), Panel.CodeEdit()->height());
    Panel.ListButton()->setLeft(Panel.width() - button);
    Panel.CodeEdit()->setHint(Panel.hint());
}

} // namespace

// ---- analytic records ----------------------------------------------------------------

TShopCommonSprPanelCode::TShopCommonSprPanelCode(Component* owner) : TcsPanelCode(owner) {
    TableName = "CommonSpr";
    SetFieldId("Id");
    SetFieldCode("Code");
    SetFieldName("Name");
    DoUpperSearch = true;
}

std::string TShopCommonSprPanelCode::kindFilter(bool WithStatus) const {
    std::string f = "Id_Type=" + std::to_string(idTypeSpr_);
    if (WithStatus && !ShowClosedRecord) f += " AND Status >= 0";
    if (!extraFilter_.empty()) f = "(" + f + ") and (" + extraFilter_ + ")";
    return f;
}

void TShopCommonSprPanelCode::SetIdTypeSpr(int IdTypeSpr) {
    idTypeSpr_ = IdTypeSpr;
    SetFilterText(kindFilter(false));
    // The code length of the kind: its user field CODE.
    const qx::db::Value length = SelectOneValue(
        DatabaseName,
        "SELECT FieldLength FROM DefineSprFields WHERE Upper(TableName) = 'COMMONSPR' AND IdTypeSpr = :Kind AND "
        "Upper(FieldName) = 'CODE'",
        {{"Kind", qx::db::Value(IdTypeSpr)}});
    const int n = length.isNull() ? 0 : StrToIntSafe(Trim(length.asString()));
    SetCodeLength(n > 0 ? n : 10);
}

void TShopCommonSprPanelCode::SetExtraFilter(const std::string& Text) {
    extraFilter_ = Text;
    SetIdTypeSpr(idTypeSpr_);
}

void TShopCommonSprPanelCode::SetIdType(int IdType) {
    if (IdType == idType_ || !MainShop) return;
    idType_ = IdType;
    try {
        TcsViewQuery& t = MainShop->GetTypeOper(IdType);
        auto num = [&](const char* f) {
            const qx::db::Field* x = t.findField(f);
            return x && !x->isNull() ? int(x->asInteger()) : 0;
        };
        auto text = [&](const char* f) {
            const qx::db::Field* x = t.findField(f);
            return x && !x->isNull() ? Trim(x->asString()) : std::string();
        };
        SetIdTypeSpr(num("TYPE_SPR"));
        SaldoMode = num("SHOWCURRENTSALDOSPR") == 0 ? 0 : (num("IDCURRENCY") <= 0 ? 1 : 2);
        SaldoSign = MainShop->KreditorSaldoKoef == -1 && num("TYPEKONTRAGENT") == 1 ? -1 : 1;
        SprReportForms = text("SPRREPORTFORMS");
        TypeOperName = text("NAME");
        setCaption(TypeOperName);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("SetIdType: ") + e.what());
    }
}

void TShopCommonSprPanelCode::SetIdValue(int Id) {
    TcsPanelCode::SetIdValue(Id);
    if (Id <= 0 || idTypeSpr_ > 0) return;
    try {
        // A record given without a kind tells the kind.
        const qx::db::Value kind =
            SelectOneValue(DatabaseName, "SELECT Id_Type FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        if (!kind.isNull() && kind.asInt64() > 0) SetIdTypeSpr(int(kind.asInt64()));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("SetIdValue: ") + e.what());
    }
}

void TShopCommonSprPanelCode::PrepareQueries() {
    if (CodeLength() <= 0) SetCodeLength(15);
    DoUpperSearch = true;
    TcsPanelCode::PrepareQueries();
}

void TShopCommonSprPanelCode::OnButtonClick() {
    try {
        SetFilterText(kindFilter(true));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("ButtonClick: ") + e.what());
        ShowError(e.what());
        return;
    }
    TcsPanelCode::OnButtonClick();
    // Codes typed later are looked up among all records of the kind.
    SetFilterText(kindFilter(false));
}

// ---- remarks ------------------------------------------------------------------------

TShopSprPrimPanelCode::TShopSprPrimPanelCode(Component* owner) : TcsPanelCode(owner) {
    setCaption("Справочник примечаний");
    isSimpleCode = true;
    if (MainShop) DatabaseName = MainShop->DatabaseName();
    TableName = "SprPrim";
    SetFieldId("Id");
    SetFieldCode("Name");
    SetFieldName("Name");
    SetCodeLength(100);
    DoUpperSearch = true;
    codeOnly(*this);
}

void TShopSprPrimPanelCode::resized() {
    TcsPanelCode::resized();
    codeOnly(*this);
}

void TShopSprPrimPanelCode::SetTypePrim(int TypePrim) {
    typePrim_ = TypePrim;
    SetFilterText("TypePrim=" + std::to_string(TypePrim));
}

// ---- attributes ---------------------------------------------------------------------

TShopSprAttrPanelCode::TShopSprAttrPanelCode(Component* owner) : TcsPanelCode(owner) {
    setCaption("Справочник атрибутов");
    TableName = "SprAttr";
    SetFieldId("Id");
    SetFieldCode("Name");
    SetFieldName("Name");
    SetCodeLength(100);
    DoUpperSearch = true;
    if (CodeEdit()) CodeEdit()->OnChange = [this](Component*) { CodeEditChange(); };
    codeOnly(*this);
}

void TShopSprAttrPanelCode::resized() {
    TcsPanelCode::resized();
    codeOnly(*this);
}

void TShopSprAttrPanelCode::applyFilter() {
    std::string f = "IdTypeSpr=" + std::to_string(idTypeSpr_);
    if (idParent_ != 0) f += " and IdParent=" + std::to_string(idParent_);
    if (f != FilterText()) SetFilterText(f);
}

void TShopSprAttrPanelCode::SetIdTypeSpr(int IdTypeSpr) {
    idTypeSpr_ = IdTypeSpr;
    applyFilter();
}

void TShopSprAttrPanelCode::SetIdParent(int IdParent) {
    idParent_ = IdParent;
    applyFilter();
}

void TShopSprAttrPanelCode::CodeEditChange() {
    if (!CodeEdit() || !MainShop || !MainShop->SPR_AUTO_SHOW) return;
    const std::string text = CodeEdit()->text();
    if (Utf8Length(text) != 1 || !CodeEdit()->focused()) return;
    TFormSprList* list = ListForm() ? ListForm() : CreateListForm();
    list->PendingSearchText = text;
    if (list->Search) list->Search->setText("");
    OnButtonClick();
}

void TShopSprAttrPanelCode::OnButtonClick() {
    if (MainShop && !MainShop->SprAttrSaveLastSearch && ListForm() && ListForm()->Search &&
        !ListForm()->Search->text().empty() && ListForm()->PendingSearchText.empty())
        ListForm()->Search->setText("");
    TcsPanelCode::OnButtonClick();
}
