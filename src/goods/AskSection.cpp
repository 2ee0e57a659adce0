/*
 * Asks for an object of accounting and one of its sections, and keeps the confirmed answer for
 * callers to read. AskSection creates the form when none is alive, binds it to the shop's
 * database, fixes or frees the object and shows it; on OK it copies Choice() into a static that
 * AskSectionChoice returns. Because the form is reused, its panel still holds the previous
 * selection when the next question opens.
 */
#include "goods/AskSection.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Component.h"
#include "trade/core/Shop.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csPanelCode.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

Watch<TfrmAskSection>& askSectionGlobal() {
    static Watch<TfrmAskSection> w;
    return w;
}

// AskSectionChoice hands out a reference to this object, and the next confirmed question
// overwrites it in place; a caller that needs the values longer has to copy them.
TAskSectionChoice& lastChoice() {
    static TAskSectionChoice c;
    return c;
}

} // namespace

TfrmAskSection::TfrmAskSection(Component* owner) : Form(owner) {
    setCaption("Выбор объекта учета и раздела");
    setPosition(FormPosition::ScreenCenter);
    pnlSection = add<TAskSectionPanel>("pnlSection");
    pnlSection->Label1->setCaption("Объект Учета");
    pnlSection->Label2->setCaption("Секция/ склад");
    pnlSection->SectionPanel->setHint("   F2 - вызов справочника");
    const int width = pnlSection->width(), height = pnlSection->height();
    pnlSection->setBounds(8, 8, width, height);
    setClientSize(width + 16, height + 50);
    btnOk = add<Button>("btnOk");
    btnOk->setCaption("Ok");
    // The buttons end level with the panel's right edge: for a panel 400 wide, OK spans 240 to 320
    // and Cancel 328 to 408, in a client area of 416.
    btnOk->setBounds(width + 8 - 168, height + 16, 80, 25);
    // The OK handler decides whether the dialog closes.
    btnOk->setModalResult(mr::None);
    btnOk->setDefault(true);
    btnOk->OnClick = [this](Component*) { btnOkClick(); };
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(width + 8 - 80, height + 16, 80, 25);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setCancel(true);
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmAskSection::SetDatabaseName(const std::string& Name) {
    // The same database again changes nothing, so the panel is not bound anew on each question.
    if (Name == databaseName_) return;
    databaseName_ = Name;
    pnlSection->SetDatabaseName(Name);
}

void TfrmAskSection::SetFixedTypeOper(int IdTypeOper) {
    // Zero or less only unlocks the picker; the object chosen before stays selected.
    if (IdTypeOper < 1) {
        pnlSection->cbObjects->setEnabled(true);
        return;
    }
    if (pnlSection->IdTypeOper() != IdTypeOper) pnlSection->SetIdTypeOper(IdTypeOper);
    else pnlSection->ObjectsExit();
    pnlSection->cbObjects->setEnabled(false);
}

void TfrmAskSection::FormShow() {
    // The form is shown again and again, so the result of the previous question is dropped first.
    setModalResult(mr::None);
    TqxCombobox* objects = pnlSection->cbObjects;
    // The first object is offered only when the user may choose and nothing is chosen yet; an
    // earlier choice is kept.
    if (objects->enabled() && pnlSection->IdTypeOper() == 0 && !pnlSection->ObjectIds().empty()) {
        objects->setItemIndex(0);
    }
    pnlSection->ObjectsExit();
    if (objects->enabled()) setActiveControl(objects);
    else setActiveControl(pnlSection->SectionPanel->CodeEdit());
}

// The object is checked before the section, so one warning appears at a time. Any id of zero or
// less counts as not chosen.
void TfrmAskSection::btnOkClick() {
    if (pnlSection->IdTypeOper() <= 0) {
        ShowWarning("Укажите объект учета");
        if (pnlSection->cbObjects->canFocus()) pnlSection->cbObjects->setFocus();
        return;
    }
    if (pnlSection->IdSection() <= 0) {
        ShowWarning("Укажите код секции");
        if (pnlSection->SectionPanel->CodeEdit()->canFocus()) pnlSection->SectionPanel->CodeEdit()->setFocus();
        return;
    }
    setModalResult(mr::Ok);
}

TAskSectionChoice TfrmAskSection::Choice() const {
    TAskSectionChoice c;
    c.IdTypeOper = pnlSection->IdTypeOper();
    c.IdSection = pnlSection->IdSection();
    c.CodeSection = Trim(pnlSection->CodeSection());
    c.NameSection = Trim(pnlSection->NameSection());
    // Without a database only the ids, code and name held by the panel are returned.
    if (databaseName_.empty()) return c;
    if (c.IdTypeOper > 0) {
        const TSelectedRows r = SelectRows(databaseName_, "SELECT Name, IdShop, IdShopCena FROM Type_oper WHERE Id = :Id",
                                           {{"Id", db::Value(c.IdTypeOper)}});
        // A missing row leaves the name empty and both shop ids 0; a NULL shop id also becomes 0.
        if (!r.Empty()) {
            c.NameTypeOper = Trim(r.Field(0, "Name").asString());
            c.IdShop = r.Field(0, "IdShop").isNull() ? 0 : int(r.Field(0, "IdShop").asInt64());
            c.IdShopCena = r.Field(0, "IdShopCena").isNull() ? 0 : int(r.Field(0, "IdShopCena").asInt64());
        }
    }
    if (c.IdSection > 0) {
        const db::Value v = SelectOneValue(databaseName_, "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                           {{"Id", db::Value(c.IdSection)}});
        c.LabelCategories = v.isNull() ? std::string() : Trim(v.asString());
    }
    return c;
}

bool AskSection(TShop& Shop, int IdTypeOper) {
    TfrmAskSection* f = askSectionGlobal().get();
    if (!f) {
        f = app().createForm<TfrmAskSection>("frmAskSection");
        askSectionGlobal() = f;
    }
    // The database comes first, since the object to be fixed is looked for among that database's
    // objects.
    f->SetDatabaseName(Shop.DatabaseName());
    f->SetFixedTypeOper(IdTypeOper);
    const bool chosen = f->showModal() == mr::Ok && f->pnlSection->IdSection() >= 1;
    // Copied only on confirmation, so after Cancel AskSectionChoice still returns the earlier
    // answer.
    if (chosen) lastChoice() = f->Choice();
    return chosen;
}

const TAskSectionChoice& AskSectionChoice() { return lastChoice(); }

TfrmAskSection* AskSectionDialog() { return askSectionGlobal().get(); }
