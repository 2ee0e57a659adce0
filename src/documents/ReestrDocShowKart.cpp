#include "documents/ReestrDocShowKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/csMaskEdit.h"

#include <chrono>

using namespace qx::ui;

namespace docshowkart {

Label* fieldCaption(Control* parent, const char* name, const char* text, int top) {
    auto* l = parent->add<Label>(name);
    l->setCaption(text);
    l->setBounds(8, top + 3, 140, 18);
    return l;
}

std::optional<TDateTime> dateOf(const TcsDateTimeEdit& e) {
    if (auto v = e.value()) return TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v));
    return std::nullopt;
}

int keyOf(const LookupComboBox& c) {
    const Variant v = c.keyValue();
    return v.isNull() ? 0 : int(v.asIntOr());
}

void fillLookup(LookupComboBox& Box, const std::string& Sql, const TSqlParamValues& Params) {
    const TSelectedRows r = SelectRows(MainConnectionName, Sql, Params);
    std::vector<std::string> names;
    std::vector<Variant> keys;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        names.push_back(r.Field(i, "NAME").isNull() ? std::string() : Trim(r.Field(i, "NAME").asString()));
        keys.push_back(Variant(int(r.Field(i, "ID").asInt64())));
    }
    const Variant before = Box.keyValue();
    Box.setList(std::move(names), std::move(keys));
    Box.setKeyValue(before);
}

} // namespace docshowkart

TfrmReestrDocShowKart::TfrmReestrDocShowKart(Component* owner) : TFormKart(owner) {
    setCaption("Поиск документов");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(470, 300);
    setHelpContext(*this, 24);
    docshowkart::fieldCaption(this, "lblPeriod", "Период :", 8);
    edtDate1 = add<TcsDateTimeEdit>("edtDate1");
    edtDate1->setBounds(150, 8, 110, 24);
    edtDate2 = add<TcsDateTimeEdit>("edtDate2");
    edtDate2->setBounds(270, 8, 110, 24);
    docshowkart::fieldCaption(this, "lblMoves", "Вид движения :", 38);
    cmbMoves = add<LookupComboBox>("cmbMoves");
    cmbMoves->setBounds(150, 38, 300, 24);
    docshowkart::fieldCaption(this, "lblVidDoc", "Приход/ расход", 68);
    cmbVidDoc = add<ComboBox>("cmbVidDoc");
    cmbVidDoc->setStyle(ComboBox::Style::DropDownList);
    cmbVidDoc->setItems({"", "+", "-", "*"});
    cmbVidDoc->setBounds(150, 68, 60, 24);
    docshowkart::fieldCaption(this, "lblNDoc", "Номер документа :", 98);
    edtNDoc = add<Edit>("edtNDoc");
    edtNDoc->setBounds(150, 98, 150, 24);
    docshowkart::fieldCaption(this, "lblType_oper", "Объект учета :", 128);
    cmbType_oper = add<LookupComboBox>("cmbType_oper");
    cmbType_oper->setBounds(150, 128, 300, 24);
    docshowkart::fieldCaption(this, "lblSpr", "Аналитика :", 158);
    pnlSpr = add<TShopCommonSprPanelCode>("pnlSpr");
    pnlSpr->setBounds(150, 156, 300, 26);
    pnlSpr->SetFieldName("NAME");
    chbRedKol = add<CheckBox>("chbRedKol");
    chbRedKol->setCaption("Контроль \"Красных остатков\"");
    chbRedKol->setBounds(8, 192, 300, 20);
    chbRecalcCena = add<CheckBox>("chbRecalcCena");
    chbRecalcCena->setCaption("Пересчет цен");
    chbRecalcCena->setBounds(8, 216, 300, 20);
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setDefault(true);
    BtnOk1->setBounds(280, 262, 85, 26);
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(372, 262, 85, 26);
    FormLayout = make<TFormLayout>("FormLayout");

    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    cmbVidDoc->OnChange = [this](Component*) { cmbVidDocChange(); };
    cmbVidDoc->OnExit = [this](Component*) { cmbVidDocChange(); };
    cmbMoves->OnChange = [this](Component*) { cmbMovesClick(); };
    pnlSpr->BeforeButtonClick = [this](Component*) {
        // The records offered are those of the chosen object's reference kind.
        int kind = 0;
        if (const int type = docshowkart::keyOf(*cmbType_oper); type > 0) {
            const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT Type_spr FROM Type_oper WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(type)}});
            kind = v.isNull() ? 0 : int(v.asInt64());
        }
        pnlSpr->SetIdTypeSpr(kind);
    };
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmReestrDocShowKart::fillMoves() {
    const std::string direction = Trim(cmbVidDoc->text());
    const std::string moves = Shop ? Shop->ReestrDocShow_Moves : std::string();
    const TSqlCondition c = DocSearchMovesCondition(moves, direction == "+" || direction == "-" ? direction : lastMoves_);
    if (direction == "+" || direction == "-") lastMoves_ = direction;
    docshowkart::fillLookup(*cmbMoves, "select * from Moves where " + c.Text + " order by Name", c.Params);
}

void TfrmReestrDocShowKart::FormShow() {
    if (!Shop) Shop = MainShop;
    FormLayout->SetLayoutName(name());
    chbRedKol->setVisible(ShowRedKol);
    chbRedKol->setChecked(ShowRedKol);
    chbRecalcCena->setVisible(ShowRecalcCena);
    chbRecalcCena->setChecked(ShowRecalcCena);
    lastMoves_.clear();
    fillMoves();
    cmbMovesClick();
    if (cmbVidDoc->itemIndex() < 0) cmbVidDoc->setItemIndex(0);
    // The entries of the last search, each as far as it still applies.
    auto stored = [this](const char* Name) { return FormLayout->ReadControlValue(Name); };
    edtNDoc->setText(stored("edtNDoc.Text"));
    const int vid = StrToIntSafe(stored("cmbVidDoc.ItemIndex"));
    if (vid >= 0 && vid < int(cmbVidDoc->items().size())) cmbVidDoc->setItemIndex(vid);
    fillMoves();
    if (const int spr = StrToIntSafe(stored("pnlSpr.Id")); spr > 0) pnlSpr->SetIdValue(spr);
    cmbMoves->setKeyValue(Variant(StrToIntSafe(stored("cmbMoves.KeyValue"))));
    cmbMovesClick();
    cmbType_oper->setKeyValue(Variant(StrToIntSafe(stored("cmbType_Oper.KeyValue"))));
    if (const std::string d = stored("edtDate1.Date"); !d.empty()) edtDate1->SetTextDate(Variant(d));
    if (const std::string d = stored("edtDate2.Date"); !d.empty()) edtDate2->SetTextDate(Variant(d));
    if (edtDate1->canFocus()) edtDate1->setFocus();
}

void TfrmReestrDocShowKart::cmbVidDocChange() { fillMoves(); }

void TfrmReestrDocShowKart::cmbMovesClick() {
    TSqlCondition c{"Status >= 0", {}};
    if (const int moves = docshowkart::keyOf(*cmbMoves); moves > 0) {
        const qx::db::Value corr = SelectOneValue(MainConnectionName, "SELECT CorrOper FROM Moves WHERE Id = :Id",
                                                  {{"Id", qx::db::Value(moves)}});
        const std::string list = corr.isNull() ? std::string() : Trim(corr.asString());
        if (!list.empty()) {
            const TSqlCondition ids = SQLWhereFromCommaString(list, "Id", "Type_oper");
            if (!ids.Empty()) c = {ids.Text + " and (status >= 0)", ids.Params};
        }
    }
    docshowkart::fillLookup(*cmbType_oper, "SELECT * FROM Type_oper WHERE " + c.Text + " ORDER BY Name", c.Params);
}

TDocSearchInput TfrmReestrDocShowKart::Input() const {
    TDocSearchInput in;
    in.Direction = Trim(cmbVidDoc->text());
    in.Date1 = docshowkart::dateOf(*edtDate1);
    in.Date2 = docshowkart::dateOf(*edtDate2);
    in.NDoc = edtNDoc->text();
    in.IdMoves = docshowkart::keyOf(*cmbMoves);
    in.IdType = docshowkart::keyOf(*cmbType_oper);
    in.IdSpr = pnlSpr->IdValue();
    if (Shop) {
        in.MinDateDocView = Shop->MinDateDocView;
        in.LikeSymbol = Shop->LikeSymbol;
        in.MovesList = Shop->ReestrDocShow_Moves;
        int length = 0;
        if (Shop->GetFieldLength("Main", "NDoc", length) && length > 0) in.NDocLength = length;
    }
    return in;
}

void TfrmReestrDocShowKart::BtnOk1Click() {
    try {
        FormLayout->WriteControlValue("edtNDoc.Text", edtNDoc->text());
        FormLayout->WriteControlValue("cmbVidDoc.ItemIndex", std::to_string(cmbVidDoc->itemIndex()));
        FormLayout->WriteControlValue("pnlSpr.Id", std::to_string(pnlSpr->IdValue()));
        FormLayout->WriteControlValue("cmbMoves.KeyValue", std::to_string(docshowkart::keyOf(*cmbMoves)));
        FormLayout->WriteControlValue("cmbType_Oper.KeyValue", std::to_string(docshowkart::keyOf(*cmbType_oper)));
        FormLayout->WriteControlValue("edtDate1.Date", edtDate1->value() ? edtDate1->text() : std::string());
        FormLayout->WriteControlValue("edtDate2.Date", edtDate2->value() ? edtDate2->text() : std::string());
    } catch (const std::exception&) {
        // Not remembering the entries does not stop the search.
    }
    Filter = DocSearchCondition(Input());
    AllowRedKol = DocSearchAllowRedKol(Shop && !Shop->RedKolAllowed ? 2 : 0, chbRedKol->visible(), chbRedKol->checked());
    RecalcCena = chbRecalcCena->visible() && chbRecalcCena->checked();
    setModalResult(mr::Ok);
}
