/*
 * Runs a modal dialog that gathers what is needed to form expedition documents: a section, two
 * kinds of movement and a date. Showing the form fills both lists from Moves, narrowed by the
 * settings in Expedition when that is set. The first list is filled once per showing, while the
 * second follows the object of accounting chosen in the section panel and is refilled when that
 * changes. OK closes the dialog only after the section and both kinds are present; the caller can
 * then read the choices through the accessors at the end.
 */
#include "logistics/ExpeditionKart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "logistics/ShopExpedition.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;

namespace {

// A null key becomes 0, so callers test for a missing choice with <= 0.
int expeditionKindKey(const LookupComboBox& C) {
    const Variant v = C.keyValue();
    return v.isNull() ? 0 : int(v.asIntOr());
}

// The kinds of movement of a setting's list (every kind when the list is
// empty) for one object of accounting, by name; the first is chosen when
// none of the list is.
void expeditionFillKinds(LookupComboBox& Box, const char* Base, const std::string& List, int IdTypeSection) {
    // Base must already hold a WHERE clause, since each further condition is appended with AND.
    std::string sql = Base;
    TSqlParamValues params;
    const TSqlCondition kinds = SQLWhereFromCommaString(IdList::Parse(List).Joined(), "Moves.Id", "IdMoves");
    if (!kinds.Text.empty()) {
        sql += " AND " + kinds.Text;
        // This assignment replaces the whole parameter list, so it has to come before
        // IdTypeSection is added.
        params = kinds.Params;
    }
    sql += " AND Moves.IdTypeSection = :IdTypeSection\nORDER BY Name";
    params.emplace_back("IdTypeSection", qx::db::Value(IdTypeSection));
    const TSelectedRows r = SelectRows(MainConnectionName, sql, params);
    std::vector<std::string> names;
    std::vector<Variant> keys;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        names.push_back(r.Field(i, "NAME").isEmpty() ? std::string() : Trim(r.Field(i, "NAME").asString()));
        keys.push_back(Variant(int(r.Field(i, "ID").asInt64())));
    }
    // The key is read before setList replaces the rows, so a refill can keep the user's choice.
    // The first row is taken only if the key read back afterwards is 0 or less; an empty result
    // leaves nothing to choose.
    const Variant before = Box.keyValue();
    Box.setList(std::move(names), std::move(keys));
    Box.setKeyValue(before);
    if (expeditionKindKey(Box) <= 0 && !Box.keys().empty()) Box.setKeyValue(Box.keys().front());
}

// Top is that of the field beside the label: 92 places the text at 95, level with a box at 92.
Label* expeditionCaption(Control* Parent, const char* Name, const char* Text, int Left, int Top, int Width) {
    auto* l = Parent->add<Label>(Name);
    l->setCaption(Text);
    l->setBounds(Left, Top + 3, Width, 18);
    return l;
}

} // namespace

TfrmExpeditionKart::TfrmExpeditionKart(Component* owner) : TFormKart(owner) {
    setCaption("Формирование документов на отдел экспедиции");
    setPosition(FormPosition::ScreenCenter);
    setBorderStyle(BorderStyle::Dialog);
    setClientSize(540, 230);

    AskSectionPanel1 = add<TAskSectionPanel>("AskSectionPanel1");
    AskSectionPanel1->setBounds(8, 4, 524, 80);
    AskSectionPanel1->setHint("Выбор склада/ секции");
    {
        // The panel's own exit handler is copied first and called from the new one, because the
        // assignment would otherwise drop it.
        NotifyEvent own = AskSectionPanel1->cbObjects->OnExit;
        AskSectionPanel1->cbObjects->OnExit = [this, own](Component* s) {
            if (own) own(s);
            AskSectionPanel1Exit();
        };
        AskSectionPanel1->SectionPanel->AfterUserSetCode = [this](Component*) { AskSectionPanel1Exit(); };
    }
    expeditionCaption(this, "Label1", "Виды движения", 8, 92, 120);
    cmbIdMoves = add<LookupComboBox>("cmbIdMoves");
    cmbIdMoves->setBounds(130, 92, 400, 24);
    cmbIdMoves->setHint("Вид движения для формирования документов на экспедицию");
    cmbIdMoves2 = add<LookupComboBox>("cmbIdMoves2");
    cmbIdMoves2->setBounds(130, 122, 400, 24);
    cmbIdMoves2->setHint("Вид движения для формирования документов с экспедиции на покупателя");
    expeditionCaption(this, "Label2", "Дата документа", 8, 152, 120);
    dtpDateDoc = add<TcsDateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setBounds(130, 152, 110, 24);
    dtpDateDoc->setHint("Дата формируемых на отдел экспедиции документов");

    BtnOk = add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(352, 192, 85, 26);
    // Only the click handler closes the dialog with OK: its checks come first.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    OkButton = BtnOk;
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setCancel(true);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(445, 192, 85, 26);
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmExpeditionKart::FormShow() {
    AskSectionPanel1->SetDatabaseName(MainConnectionName);
    if (Expedition) {
        std::vector<int> objects;
        // Ids outside 1 to INT32_MAX are skipped before the cast, as 3000000000 would turn into a
        // different number as an int.
        for (int64_t id : IdList::Parse(Expedition->TypeOperRowList))
            if (id > 0 && id <= INT32_MAX) objects.push_back(int(id));
        AskSectionPanel1->KeepOnlyObjects(objects);
    }
    // A failure here is logged and the dialog still opens, leaving the object to be chosen by
    // hand.
    try {
        if (!AskSectionPanel1->ObjectIds().empty()) AskSectionPanel1->SetIdTypeOper(AskSectionPanel1->ObjectIds().front());
    } catch (const std::exception&) {
        LogSwallowedError("the expedition's first object of accounting was not chosen");
    }
    dtpDateDoc->SetTextDate(Variant(TDateTime::today()));
    AskSectionPanel1->SetFocus();
    expeditionFillKinds(*cmbIdMoves, "SELECT * FROM Moves WHERE Status >= 0", Expedition ? Expedition->ExpeditionMovesList : "",
              IdTypeSection);
    // Forgets the type of the last showing. If type 3 were still remembered and chosen again, the
    // call below would return early and keep the old list.
    moves2Type_ = -1;
    AskSectionPanel1Exit();
    SetShowHintBar(true);
}

void TfrmExpeditionKart::AskSectionPanel1Exit() {
    const int type = AskSectionPanel1->IdTypeOper();
    if (type == moves2Type_) return;
    expeditionFillKinds(*cmbIdMoves2, "SELECT * FROM Moves WHERE Status >= 0 AND IsInvoice = 1",
              Expedition ? Expedition->InvoiceMovesList : "", type);
    // Remembered only after the fill, so a query that throws is tried again on the next exit.
    moves2Type_ = type;
}

// The checks stop at the first missing entry and leave the modal result unset, which keeps the
// dialog open.
void TfrmExpeditionKart::BtnOkClick() {
    if (AskSectionPanel1->IdSection() <= 0) {
        ShowInfo("Укажите код секции <Отдел экспедиции>");
        AskSectionPanel1->SetFocus();
        return;
    }
    if (IdMoves() <= 0) {
        ShowInfo("Укажите вид движения");
        if (cmbIdMoves->canFocus()) cmbIdMoves->setFocus();
        return;
    }
    // The message is the same as for the first list, so the focus shows which one lacks a choice.
    if (IdMoves2() <= 0) {
        ShowInfo("Укажите вид движения");
        if (cmbIdMoves2->canFocus()) cmbIdMoves2->setFocus();
        return;
    }
    setModalResult(mr::Ok);
}

// Gives 0 when nothing is chosen; after OK both kinds are above 0.
int TfrmExpeditionKart::IdMoves() const { return expeditionKindKey(*cmbIdMoves); }
int TfrmExpeditionKart::IdMoves2() const { return expeditionKindKey(*cmbIdMoves2); }

// A cleared date counts as today, so the caller gets a date even though OK does not check this
// field.
TDateTime TfrmExpeditionKart::DateDoc() const {
    const Variant v = dtpDateDoc->TextDate();
    return v.isNull() ? TDateTime::today() : DateOnly(v.asDateTime());
}
