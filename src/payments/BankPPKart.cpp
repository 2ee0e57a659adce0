/*
 * Shows one payment order, the current row of Order, on a card with two pages and writes it back
 * on OK. FormShow copies the row into the controls, the handlers keep object, analytic record and
 * requisites of each side in step, and BtnOk1Click checks everything, fills the columns and calls
 * WriteOrder. The payer object decides which payee objects are offered, so it is always settled
 * first. The flag shown_ holds back the user scripts while the card is loading, and setColumn
 * writes to the row only while it is being inserted or edited.
 */
#include "payments/BankPPKart.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/ShopNumDoc.h"
#include "trade/core/Opers.h"
#include "goods/ShopSprPanelCode.h"
#include "payments/BankPP.h"
#include "payments/PayOrderSettings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "userfields/csControlsFromBase.h"
#include "core/data/CommonUtilDataSet.h"
#include "platform/ui/Containers.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "users/User.h"

#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr int kRemarkKind = 10;

// The payer's (0) and the payee's (1) columns: the record, its name and the
// requisites in the order of TfrmBankPP::Requisites.
const char* const kSideColumns[2][8] = {
    {"IDPLAT", "NAMEPLAT", "INNPLAT", "KPPPLAT", "BIKPLAT", "R_SCHETPLAT", "K_SCHETPLAT", "BANKPLAT"},
    {"IDPOL", "NAMEPOL", "INNPOL", "KPPPOL", "BIKPOL", "R_SCHETPOL", "K_SCHETPOL", "BANKPOL"}};
// The same requisites in an analytic record; a reference without them gives empty texts.
const char* const kRecordColumns[6] = {"INN", "KPP", "BIK", "R_SCHET", "K_SCHET", "BANK"};
const char* const kRequisiteCaptions[6] = {"ИНН", "КПП", "БИК", "Счет №", "Счет №", "Банк"};
// The labels of the requisites, by side, in the order of TfrmBankPP::Requisites.
const char* const kRequisiteLabels[2][6] = {{"Label5", "Label32", "Label11", "Label7", "Label10", "Label6"},
                                            {"Label12", "Label33", "Label17", "Label14", "Label16", "Label13"}};

// A column that is absent and one that is null both give an empty text, so references lacking some
// requisites can be read with the same code.
std::string textOrEmpty(const db::DataSet& D, const char* Name) {
    const db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asString() : std::string();
}

// Returns -1 for an unknown id, which the callers hand straight to a combo box as "nothing
// selected".
int indexOfObject(const std::vector<TBankPPObject>& List, int Id) {
    for (size_t i = 0; i < List.size(); ++i)
        if (List[i].Id == Id) return int(i);
    return -1;
}

// A choice list shows a text from its items, or any text typed into it.
void setChoiceText(ComboBox& Combo, const std::string& Text) {
    // A saved text that is no longer among the items must still be shown, or it would be lost on
    // the next save. It is set after the index, which is -1 in that case.
    const int i = Combo.indexOf(Text);
    Combo.setItemIndex(i);
    if (i < 0) Combo.setText(Text);
}

// Items keep the order of List, so an item's index is also the index of its object; bank() and
// payee() rely on this.
void fillObjects(ComboBox& Combo, const std::vector<TBankPPObject>& List) {
    std::vector<std::string> names;
    for (const TBankPPObject& o : List) names.push_back(o.Name);
    Combo.setItems(names);
}

} // namespace

// Reads accounting objects sorted by name, the order in which the combo boxes show them. With All
// set the ids are ignored and the whole table is read; without it an empty list of ids gives an
// empty result.
std::vector<TBankPPObject> ReadBankPPObjects(TShop& Shop, const std::vector<int64_t>& Ids, bool All) {
    std::string sql = "SELECT Id, Name, Code, Type_spr, IdSpr, CorrOper, CodeSprDefault, MakeN2 FROM Type_oper";
    TSqlParamValues params;
    if (!All) {
        // The ids are integers of a parsed list; each is a bound parameter.
        std::string in;
        // Two ids give "IN (:Id0, :Id1)", with the values pushed under the names Id0 and Id1.
        for (size_t i = 0; i < Ids.size(); ++i) {
            const std::string p = "Id" + std::to_string(i);
            in += (i ? ", :" : ":") + p;
            params.push_back({p, db::Value(int(Ids[i]))});
        }
        // "IN ()" is not valid SQL, so the query is not run at all.
        if (in.empty()) return {};
        sql += " WHERE Id IN (" + in + ")";
    }
    sql += " ORDER BY Name";
    const TSelectedRows r = SelectRows(Shop.DatabaseName(), sql, params);
    std::vector<TBankPPObject> list;
    for (const auto& row : r.Rows) {
        TBankPPObject o;
        // Values are taken by position, so a change to the SELECT list has to be repeated here.
        // Nulls become 0 or an empty text, and the callers test for exactly these.
        o.Id = int(row[0].asInt64());
        o.Name = row[1].isNull() ? "" : row[1].asString();
        o.Code = row[2].isNull() ? "" : row[2].asString();
        o.Type_spr = row[3].isNull() ? 0 : int(row[3].asInt64());
        o.IdSpr = row[4].isNull() ? 0 : int(row[4].asInt64());
        o.CorrOper = row[5].isNull() ? "" : row[5].asString();
        o.CodeSprDefault = row[6].isNull() ? "" : row[6].asString();
        o.MakeN2 = row[7].isNull() ? 0 : int(row[7].asInt64());
        list.push_back(o);
    }
    return list;
}

// Builds both pages and connects their handlers; nothing is read from Order until FormShow. The
// variable top moves down the first page as rows are added, so inserting a row shifts those placed
// with it later. Fields made through text, date and choice are also registered for loading and
// saving, while the others are handled by name in FormShow and BtnOk1Click.
TfrmBankPP::TfrmBankPP(Component* owner) : TFormKart(owner) {
    setName("frmBankPP");
    setCaption("Платежное поручение");
    setHelpContext(*this, 200);
    setClientSize(760, 670);
    SetShowHintBar(true);
    pgc = add<PageControl>("pgc");
    pgc->setBounds(0, 0, 760, 625);
    tsMain = pgc->addPage("tsMain", "Платежное поручение");
    tsTax = pgc->addPage("tsTax", "Для налоговых платежей");
    int top = 10;
    auto label = [](const std::string& name, const std::string& text, int left, int y, Control* page) {
        auto* l = page->add<Label>(name);
        l->setCaption(text);
        l->setBounds(left, y + 4, 110, 16);
    };
    label("Label1", "Платежное поручение №", 10, top, tsMain);
    edtNumDoc = tsMain->add<TcsTextEdit>("edtNumDoc");
    edtNumDoc->setBounds(130, top, 120, 22);
    edtNumDoc->setMaxLength(20);
    edtNumDoc->setHint("Номер документа (Ctrl+N - генерация номера документа)");
    // Ctrl+N numbers the order from the number field and from most budget fields.
    const KeyEvent numberKey = [this](Component*, KeyCode& key, ShiftState shift) {
        // Ctrl must be the only modifier held. Clearing the key marks it as handled.
        if (key == KeyCode('N') && shift::keys(shift) == shift::Ctrl) {
            GenerateNewNDoc();
            key = 0;
        }
    };
    edtNumDoc->OnKeyDown = numberKey;
    label("Label2", "Дата", 270, top, tsMain);
    dtpDateDoc = tsMain->add<TcsDateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setBounds(310, top, 100, 22);
    label("Label3", "Вид платежа", 430, top, tsMain);
    cmbKindPlat = tsMain->add<ComboBox>("cmbKindPlat");
    cmbKindPlat->setBounds(540, top, 200, 22);
    top += 35;
    // The object of accounting of a side and its analytic record.
    auto objectRow = [&](int side) {
        label(side ? "Label9" : "Label4", side ? "Получатель" : "Плательщик", 10, top, tsMain);
        auto* combo = tsMain->add<ComboBox>(side ? "cmbKontragent" : "cmbBanks");
        combo->setStyle(ComboBox::Style::DropDownList);
        combo->setBounds(130, top, 200, 22);
        combo->setHint(side ? "Объект учета <Получатель>" : "Объект учета <Плательщик>");
        // The Exit handlers run on each change of the selection, so the requisites and the other
        // lists follow at once and not only when the field is left.
        combo->OnChange = [this, side](Component*) { side ? cmbKontragentExit() : cmbBanksExit(); };
        auto* panel = tsMain->add<TShopCommonSprPanelCode>(side ? "pnlKontragent" : "pnlAnalit");
        panel->setBounds(340, top, 400, 24);
        panel->setHint("   F2 - вызов справочника");
        panel->AfterUserSetCode = [this, side](Component*) {
            side ? pnlKontragentAfterUserSetCode() : pnlAnalitAfterUserSetCode();
        };
        // The list offers the records of the object chosen at that moment.
        panel->BeforeButtonClick = [this, side, panel](Component*) {
            if (const TBankPPObject* o = side ? payee() : bank()) panel->SetIdType(o->Id);
        };
        (side ? cmbKontragent : cmbBanks) = combo;
        (side ? pnlKontragent : pnlAnalit) = panel;
        // Captured by reference: the row moves the shared position on for the requisites placed
        // below it.
        top += 30;
    };
    for (int side = 0; side < 2; ++side) {
        objectRow(side);
        for (int i = 0; i < 6; ++i) {
            const int col = i % 3, row = i / 3;
            // The first two columns of a side are the record and its name, so requisite i stands
            // at i + 2. For the payer, i = 0 gives INNPLAT and the field edtINNPLAT.
            const std::string name = std::string(kSideColumns[side][i + 2]);
            label(kRequisiteLabels[side][i], i == 5 ? (side ? "Банк получателя" : "Банк плательщика") : kRequisiteCaptions[i],
                  10 + col * 250, top + row * 28, tsMain);
            Requisites[side][i] = tsMain->add<TcsTextEdit>("edt" + name);
            Requisites[side][i]->setBounds(120 + col * 250, top + row * 28, 130, 22);
        }
        top += 60;
    }
    label("Label8", "Сумма", 10, top, tsMain);
    edtSumma = tsMain->add<TEditNumber>("edtSumma");
    edtSumma->setBounds(130, top, 120, 22);
    edtSumma->SetDecimalCount(2);
    edtSumma->SetLetMinus(false);
    edtSumma->setHint("Сумма по документу");
    edtSumma->OnChange = [this](Component*) { SummaChange(); };
    edtSumma->OnEnter = [this](Component*) { edtSumma->selectAll(); };
    lblSumma = tsMain->add<Label>("lblSumma");
    lblSumma->setBounds(260, top + 4, 480, 16);
    top += 30;
    label("Label15", "Назначение платежа", 10, top, tsMain);
    label("Label18", "", 10, top + 28, tsMain);
    for (int i = 0; i < 3; ++i) {
        pnlPrim[i] = tsMain->add<TShopSprPrimPanelCode>("pnlPrim" + std::to_string(i + 1));
        pnlPrim[i]->setBounds(130, top + i * 28, 610, 24);
        pnlPrim[i]->SetTypePrim(kRemarkKind);
        pnlPrim[i]->isSimpleCode = true;
        pnlPrim[i]->AfterUserSetCode = [this, i](Component*) { pnlPrimAfterUserSetCode(i); };
    }
    top += 90;
    const struct {
        Button** button;
        const char* name;
        const char* caption;
        int rate;
    } vat[] = {{&btnNds0, "btnNds0", "Без НДС", 0}, {&btnNds10, "btnNds10", "НДС 10%", 10},
               {&btnNds18, "btnNds18", "НДС 18%", 18}};
    for (int i = 0; i < 3; ++i) {
        // The table holds the addresses of the button members, so the loop sets btnNds0, btnNds10
        // and btnNds18 while it creates them.
        Button* b = *vat[i].button = tsMain->add<Button>(vat[i].name);
        b->setCaption(vat[i].caption);
        b->setBounds(130 + i * 100, top, 90, 25);
        // Keeps the buttons out of the Tab order, so Tab goes from the remark lines on to the next
        // fields.
        b->setTabStop(false);
        // Copied by value into the handler, because the table is gone once the constructor
        // returns. The sum, in contrast, is read at the moment of the click.
        const int rate = vat[i].rate;
        b->OnClick = [this, rate](Component*) { AddPrimText(BankPPVatText(rate, edtSumma->GetValue())); };
    }
    top += 35;
    auto text = [this](Control* page, const char* name, const char* column, int left, int y, int width) {
        auto* e = page->add<TcsTextEdit>(name);
        e->setBounds(left, y, width, 22);
        // This entry is what makes FormShow load the field and BtnOk1Click save it; a text field
        // created without it needs code of its own in both.
        textFields_.push_back({column, e});
        return e;
    };
    auto date = [this](Control* page, const char* name, const char* column, int left, int y) {
        auto* e = page->add<TcsDateTimeEdit>(name);
        e->setBounds(left, y, 100, 22);
        // These dates are optional, and an empty one is saved as null.
        e->SetAllowNullValue(true);
        dateFields_.push_back({column, e});
        return e;
    };
    label("Label19", "Вид опл", 10, top, tsMain);
    edtVidOpl = text(tsMain, "edtVidOpl", "VIDOPL", 80, top, 60);
    label("Label20", "Назн.пл", 150, top, tsMain);
    edtNaznPlat = text(tsMain, "edtNaznPlat", "NAZNPLAT", 220, top, 60);
    label("Label21", "Код", 290, top, tsMain);
    edtKodPlat = text(tsMain, "edtKodPlat", "KODPLAT", 330, top, 100);
    label("Label23", "Очер. плат", 440, top, tsMain);
    edtOcherPlat = text(tsMain, "edtOcherPlat", "OCHERPLAT", 530, top, 60);
    top += 30;
    label("Label22", "Срок плат", 10, top, tsMain);
    edtSrokOpl = date(tsMain, "edtSrokOpl", "SROKOPL", 80, top);
    edtSrokOpl->setHint("Срок платежа");
    label("lblBatchNumber", "Номер пачки", 290, top, tsMain);
    edtBatchNumber = tsMain->add<TEditNumber>("edtBatchNumber");
    edtBatchNumber->setBounds(400, top, 80, 22);
    edtBatchNumber->SetDecimalCount(0);
    edtBatchNumber->SetLetMinus(false);
    top += 30;
    // The budget fields once more, for an order typed on one page.
    auto copy = [&](const char* labelName, const char* caption, const char* name, int left, int y, int width) {
        // These copies are not registered for saving. Their values reach the row through the twin
        // field on the tax page, so a new copy has to be linked to its twin further down.
        auto* l = tsMain->add<Label>(labelName);
        l->setCaption(caption);
        l->setBounds(left, y + 4, 65, 16);
        auto* e = tsMain->add<TcsTextEdit>(name);
        e->setBounds(left + 70, y, width, 22);
        return e;
    };
    edtCodeBK = copy("lblCodeBK", "КБК", "edtCodeBK", 10, top, 160);
    edtOkato = copy("lblOkato", "ОКАТО", "edtOkato", 250, top, 110);
    edtCodePlat = copy("lblCodePlat", "Основание", "edtCodePlat", 440, top, 40);
    edtnalperiod = copy("lblNalPeriod", "Период", "edtnalperiod", 560, top, 110);
    top += 28;
    edtNDocForPlat = copy("lblNDocForPlat", "№ док.", "edtNDocForPlat", 10, top, 160);
    auto* lblDate = tsMain->add<Label>("lblDateDocForPlat");
    lblDate->setCaption("Дата док.");
    lblDate->setBounds(250, top + 4, 65, 16);
    edtDateDocForPlat = tsMain->add<TcsDateTimeEdit>("edtDateDocForPlat");
    edtDateDocForPlat->setBounds(320, top, 100, 22);
    edtDateDocForPlat->SetAllowNullValue(true);
    edtCodeTypePlat = copy("lblCodeTypePlat", "Тип пл.", "edtCodeTypePlat", 440, top, 40);
    for (TcsTextEdit* e : {edtCodeBK, edtOkato, edtCodePlat, edtCodeTypePlat, edtNDocForPlat}) e->OnKeyDown = numberKey;
    // The second page: the requisites of a payment to the budget.
    const struct {
        const char* label;
        const char* caption;
    } taxLabels[] = {{"Label24", "Код бюджетной классификации"}, {"Label25", "Код муниципального образования"},
                     {"Label26", "Основание платежа"},           {"Label27", "Налоговый период"},
                     {"Label28", "№ документа"},                 {"Label29", "Дата документа (дата выставления требования)"},
                     {"Label30", "Тип платежа"},                 {"Label31", "Статус плательщика"}};
    for (int i = 0; i < 8; ++i) {
        auto* l = tsTax->add<Label>(taxLabels[i].label);
        l->setCaption(taxLabels[i].caption);
        l->setBounds(10, 14 + i * 32, 330, 16);
    }
    auto choice = [this](const char* name, const char* column, int y) {
        auto* c = tsTax->add<ComboBox>(name);
        c->setBounds(350, y, 200, 22);
        // Registered like the text fields, but loaded through setChoiceText, because a stored text
        // may be missing from the items.
        choiceFields_.push_back({column, c});
        return c;
    };
    DBEdit1 = text(tsTax, "DBEdit1", "CODEBK", 350, 10, 250);
    DBEdit2 = text(tsTax, "DBEdit2", "OKATO", 350, 42, 250);
    dbcmbCodePlat = choice("dbcmbCodePlat", "CODEPLAT", 74);
    dbcmbNalPeriod = choice("dbcmbNalPeriod", "NALPERIOD", 106);
    DBEdit5 = text(tsTax, "DBEdit5", "NDOCFORPLAT", 350, 138, 250);
    EditDate1 = date(tsTax, "EditDate1", "DATEDOCFORPLAT", 350, 170);
    dbcmbCodeTypePlat = choice("dbcmbCodeTypePlat", "CODETYPEPLAT", 202);
    DBEdit7 = text(tsTax, "DBEdit7", "CODESTATUSPLAT", 350, 234, 100);
    // The payee once more, for a tax payment typed on this page.
    auto* lblPayee = tsTax->add<Label>("lblTaxPayee");
    lblPayee->setCaption("Получатель");
    lblPayee->setBounds(10, 270, 330, 16);
    csDBLookupCombobox1 = tsTax->add<ComboBox>("csDBLookupCombobox1");
    csDBLookupCombobox1->setStyle(ComboBox::Style::DropDownList);
    csDBLookupCombobox1->setBounds(350, 266, 250, 22);
    csDBLookupCombobox1->setHint("Объект учета <Получатель>");
    csDBLookupCombobox1->OnChange = [this](Component*) {
        // The rest of the card reads the payee from cmbKontragent alone, so the selection is
        // passed there before the handler runs.
        cmbKontragent->setItemIndex(csDBLookupCombobox1->itemIndex());
        cmbKontragentExit();
    };
    csDBLookupCombobox1->OnExit = [this](Component*) { cmbKontragentExit(); };
    // Leaving a field runs the user fields' change-focus script for its column.
    const std::pair<Control*, const char*> scripted[] = {
        {edtNumDoc, "NumDoc"},       {dtpDateDoc, "DateDoc"},       {cmbKindPlat, "KindPlat"},
        {dbcmbNalPeriod, "KindPlat"}, {dbcmbCodePlat, "KindPlat"},   {edtVidOpl, "VidOpl"},
        {edtNaznPlat, "NaznPlat"},   {edtKodPlat, "KodPlat"},       {edtOcherPlat, "OcherPlat"},
        {edtSumma, "Summa"},         {edtBatchNumber, "BatchNumber"}, {DBEdit1, "CodeBK"},
        {DBEdit2, "okato"},          {DBEdit5, "NDocForPlat"},      {DBEdit7, "CodeStatusPlat"}};
    for (const auto& [c, column] : scripted) {
        // The handler keeps only the pointer. It stays valid because the names are string
        // literals.
        const char* name = column;
        c->OnExit = [this, name](Component*) { changeFocus(name); };
    }
    // A budget field typed on either page shows on the other at once.
    const std::pair<TcsTextEdit*, TcsTextEdit*> sameText[] = {
        {edtCodeBK, DBEdit1}, {edtOkato, DBEdit2}, {edtNDocForPlat, DBEdit5}};
    for (const auto& [first, second] : sameText) {
        // The pointers to both fields are captured by value, since the table of pairs does not
        // outlive the constructor.
        first->OnChange = [first, second](Component*) { second->setText(first->text()); };
        second->OnChange = [first, second](Component*) { first->setText(second->text()); };
    }
    const std::pair<TcsTextEdit*, ComboBox*> sameChoice[] = {
        {edtCodePlat, dbcmbCodePlat}, {edtnalperiod, dbcmbNalPeriod}, {edtCodeTypePlat, dbcmbCodeTypePlat}};
    for (const auto& [first, second] : sameChoice) {
        first->OnChange = [first, second](Component*) {
            // When the change came from the combo box, both texts are already equal and the
            // exchange ends here. Without the test the selection would be set again each time.
            if (second->text() != first->text()) setChoiceText(*second, first->text());
        };
        second->OnChange = [first, second](Component*) { first->setText(second->text()); };
    }
    const std::pair<Control*, const char*> scriptedCopies[] = {
        {edtCodeBK, "CodeBK"},       {edtOkato, "OKATO"},           {edtCodePlat, "CodePlat"},
        {edtnalperiod, "NalPeriod"}, {edtNDocForPlat, "NDocForPlat"}, {edtCodeTypePlat, "CodeTypePlat"}};
    for (const auto& [c, column] : scriptedCopies) {
        const char* name = column;
        c->OnExit = [this, name](Component*) { changeFocus(name); };
    }
    // The date of the tax document is copied over when its field is left.
    for (const auto& [from, to] : {std::pair{edtDateDocForPlat, EditDate1}, std::pair{EditDate1, edtDateDocForPlat}})
        from->OnExit = [this, from, to](Component*) {
            // The script runs before the copy, so a date that it changes in the left field arrives
            // in the other one as well.
            changeFocus("DateDocForPlat");
            to->SetTextDate(from->TextDate());
        };
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(550, 635, 90, 25);
    // The button has no modal result of its own. BtnOk1Click sets it after a successful save, so a
    // refused order leaves the card open.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(650, 635, 90, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

// The selected payer object, or null when nothing is selected. The index is checked against Banks
// because the combo box and the list are filled separately.
const TBankPPObject* TfrmBankPP::bank() const {
    const int i = cmbBanks->itemIndex();
    return i >= 0 && i < int(Banks.size()) ? &Banks[size_t(i)] : nullptr;
}

// The selected payee object, or null. The pointer leads into payees_ and is void as soon as
// InitTypeOperQuery replaces that list, so it must not be kept across such a call.
const TBankPPObject* TfrmBankPP::payee() const {
    const int i = cmbKontragent->itemIndex();
    return i >= 0 && i < int(payees_.size()) ? &payees_[size_t(i)] : nullptr;
}

// Does nothing when the row is only being viewed, and skips a column the query does not have.
// Handlers can therefore call it without checking the mode first.
void TfrmBankPP::setColumn(const char* Name, const db::Value& V) {
    if (!editing()) return;
    if (db::Field* f = Order->findField(Name)) f->setValue(V);
}

// Copies an analytic record into one side of the order, 0 for the payer and 1 for the payee. With
// no record, or an id that is not found, the side is emptied, so requisites of the record chosen
// before cannot stay behind.
void TfrmBankPP::fillSide(int Side, int IdRecord) {
    if (!editing()) return;
    std::string name, texts[6];
    if (IdRecord > 0 && Shop) {
        TcsViewQuery& r = Shop->GetCommonSpr(IdRecord);
        // The id is dropped as well, so the order does not point to a record that does not exist.
        if (r.isEmpty()) IdRecord = 0;
        else {
            name = textOrEmpty(r, "NAME");
            for (int i = 0; i < 6; ++i) texts[i] = textOrEmpty(r, kRecordColumns[i]);
        }
    }
    // The id and the name go into the row at once, for BtnOk1Click has no step of its own for
    // them. The requisites go only into the fields, where the user may still correct them, and
    // reach the row on OK.
    setColumn(kSideColumns[Side][0], db::Value(IdRecord > 0 ? IdRecord : 0));
    setColumn(kSideColumns[Side][1], db::Value(name));
    for (int i = 0; i < 6; ++i) Requisites[Side][i]->setText(texts[i]);
}

TfrmBankPP::~TfrmBankPP() = default;

// Loads the row into the card on every showing. The order of the steps counts: payer object, payer
// record, list of payees, payee, payee record, then the mode with its defaults, then the fields
// that read these defaults, and the user fields last, when all values are in place.
void TfrmBankPP::FormShow() {
    // Until it is set again at the end, changeFocus runs no script and cmbBanksExit does not
    // reload the payee list.
    shown_ = false;
    id_ = db::intOf(*Order, "ID");
    if (!numDoc_ && Shop) {
        // Created once and kept for later showings of the same card.
        numDoc_ = std::make_unique<TShopNumDoc>(*Shop);
        numDoc_->NDoc = -1;  // no counter value taken yet
    }
    edtSumma->SetValue(db::floatOf(*Order, "SUMMA"));
    SummaChange();
    // The requisites as saved with the order. In a row being edited the handlers called below may
    // replace them with those of the reference; in a row that is only viewed fillSide and
    // fillFromAccount change nothing, so the saved texts stay.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) Requisites[side][i]->setText(textOrEmpty(*Order, kSideColumns[side][i + 2]));
    // The choice lists come with the settings, split at "," and ";".
    auto choices = [](const std::string& Text) {
        // Empty pieces are dropped and spaces trimmed: "01; 02,,03" gives the three items 01, 02
        // and 03.
        std::vector<std::string> items;
        for (const std::string& k : SplitText(ReplaceAllText(Text, ";", ","), ','))
            if (!Trim(k).empty()) items.push_back(Trim(k));
        return items;
    };
    // Without a shop the defaults of an empty settings object are used, so the card can still be
    // filled.
    const TPayOrderSettings none;
    const TPayOrderSettings& settings = Shop ? Shop->Service<TPayOrderSettings>() : none;
    const std::vector<std::string> kinds = choices(settings.KindPlat);
    cmbKindPlat->setItems(kinds);
    dbcmbCodePlat->setItems(choices(settings.CodePlat));
    dbcmbNalPeriod->setItems(choices(settings.NalPeriod));
    dbcmbCodeTypePlat->setItems(choices(settings.CodeTypePlat));
    for (const auto& [column, e] : textFields_) e->setText(textOrEmpty(*Order, column));
    for (const auto& [column, c] : choiceFields_) setChoiceText(*c, textOrEmpty(*Order, column));
    // The copies on the first page are set here directly, so they are right whether or not setting
    // a text from code raises the change handlers.
    edtCodePlat->setText(dbcmbCodePlat->text());
    edtnalperiod->setText(dbcmbNalPeriod->text());
    edtCodeTypePlat->setText(dbcmbCodeTypePlat->text());
    // The empty date of old rows (30.12.1899) shows as no date.
    for (const auto& [column, e] : dateFields_) {
        // A missing column is treated like an empty date.
        const db::Field* f = Order->findField(column);
        const bool empty = !f || f->isNull() || f->asDateTime().Value == 0;
        e->SetTextDate(empty ? Variant() : Variant(f->asDateTime()));
    }
    // The two date fields are linked only when one of them is left, so the loaded date has to be
    // copied here.
    edtDateDocForPlat->SetTextDate(EditDate1->TextDate());

    fillObjects(*cmbBanks, Banks);
    int b = indexOfObject(Banks, db::intOf(*Order, "IDTYPEPLAT"));
    // An order without a payer object, or with one that is not in Banks, starts with the
    // register's current one.
    if (b < 0) b = CurrentBank;
    cmbBanks->setItemIndex(b);
    // Called directly to show or hide the analytic panel and to fill a payer whose record is fixed
    // by its object. The list of payees is read further down.
    cmbBanksExit();
    if (const TBankPPObject* o = bank()) pnlAnalit->SetIdType(o->Id);
    pnlAnalit->SetIdValue(db::intOf(*Order, "IDPLAT"));
    // An order without an analytic record is offered the default code of the payer object.
    if (Trim(pnlAnalit->CodeText()).empty() && bank()) pnlAnalit->SetCodeText(bank()->CodeSprDefault);
    // Fills the requisites from the record. With no code it is skipped, so the side is not
    // emptied.
    if (!Trim(pnlAnalit->CodeText()).empty()) pnlAnalitAfterUserSetCode();

    // Comes after the payer is selected, because the payer's correspondents decide which payees
    // are listed.
    InitTypeOperQuery();
    const int idTypePol = db::intOf(*Order, "IDTYPEPOL");
    setPayeeIndex(indexOfObject(payees_, idTypePol));
    // Skipped for an order that has no payee object yet, so that a selection is not written into
    // the row as if the user had made it.
    if (idTypePol > 0) cmbKontragentExit();
    pnlKontragent->SetIdType(idTypePol);
    pnlKontragent->SetIdValue(db::intOf(*Order, "IDPOL"));
    pnlKontragentAfterUserSetCode();

    // The state of the data set decides the mode: 1 for a new order, 2 for editing, 0 for viewing.
    // The mode later controls the defaults, the script flags and the entry in the log.
    if (Order->state() == db::DataSetState::Insert) {
        mode_ = 1;
        setCaption("Ввод нового платежного поручения");
        setColumn("IDSTATE", db::Value(0));
        // The zeros are written before the batch field is loaded, as it takes its value from the
        // row.
        setColumn("BATCHNUMBER", db::Value(0));
    } else if (Order->state() == db::DataSetState::Edit) {
        mode_ = 2;
        setCaption("Редактирование платежного поручения");
    } else {
        mode_ = 0;
        setCaption("Просмотр платежного поручения");
    }
    edtBatchNumber->SetValue(db::intOf(*Order, "BATCHNUMBER"));
    edtNumDoc->setText(textOrEmpty(*Order, "NUMDOC"));
    dtpDateDoc->SetTextDate(Variant(db::dateOf(*Order, "DATEDOC")));
    for (int i = 0; i < 3; ++i) pnlPrim[i]->SetCodeText(textOrEmpty(*Order, ("PRIM" + std::to_string(i + 1)).c_str()));
    // A new order without a kind of payment gets the first one from the settings.
    if (mode_ == 1 && !kinds.empty() && textOrEmpty(*Order, "KINDPLAT").empty())
        setColumn("KINDPLAT", db::Value(kinds.front()));
    // The text is set after the index, so a kind missing from the settings is still shown and
    // saved again.
    cmbKindPlat->setItemIndex(cmbKindPlat->indexOf(textOrEmpty(*Order, "KINDPLAT")));
    cmbKindPlat->setText(textOrEmpty(*Order, "KINDPLAT"));
    pnlPrim[2]->setVisible(Shop && Shop->Service<TPayOrderSettings>().isOnly2LinePrimInPlatBank);
    // Needs mode_ and the filled controls, because it tells the scripts whether the record is new
    // and then runs the activation script.
    drawUserFields();
    // The controls on the pages are disabled one by one and the page control is left alone, so a
    // viewer can still turn to the tax page.
    if (ViewOnly || mode_ == 0) {
        BtnOk1->setVisible(false);
        for (Control* page : {static_cast<Control*>(tsMain), static_cast<Control*>(tsTax)})
            for (Control* c : std::vector<Control*>(page->children())) c->setEnabled(false);
        // With BtnOk1 hidden, Cancel takes its place as the form's default button.
        OkButton = BtnCancel1;
    }
    // From here on a change made by the user runs the scripts and reloads dependent lists.
    shown_ = true;
    if (mode_ != 0 && edtNumDoc->canFocus()) edtNumDoc->setFocus();
}

// Gives the user scripts access to the card's own controls under the column names, and to their
// labels under "L_" and the column name. It runs once, after the user fields are drawn.
void TfrmBankPP::FillControlList() {
    if (!Controls) return;
    const std::pair<const char*, Control*> own[] = {
        {"NUMDOC", edtNumDoc},           {"DATEDOC", dtpDateDoc},       {"KINDPLAT", cmbKindPlat},
        {"IDTYPEPLAT", cmbBanks},        {"IDPLAT", pnlAnalit},         {"IDTYPEPOL", cmbKontragent},
        {"IDPOL", pnlKontragent},        {"SUMMA", edtSumma},           {"PRIM1", pnlPrim[0]},
        {"PRIM2", pnlPrim[1]},           {"PRIM3", pnlPrim[2]},         {"VIDOPL", edtVidOpl},
        {"NAZNPLAT", edtNaznPlat},       {"KODPLAT", edtKodPlat},       {"SROKOPL", edtSrokOpl},
        {"OCHERPLAT", edtOcherPlat},     {"CODEBK", edtCodeBK},         {"OKATO", edtOkato},
        {"CODEPLAT", edtCodePlat},       {"NALPERIOD", edtnalperiod},   {"NDOCFORPLAT", edtNDocForPlat},
        {"DATEDOCFORPLAT", edtDateDocForPlat}, {"CODETYPEPLAT", edtCodeTypePlat}};
    auto add = [this](const std::string& Name, const char* Value, Control* C) {
        // A name already registered is kept, as is the first of two entries with the same name. A
        // control that was not found is left out.
        if (C && !Controls->HostControls.Has(Name)) Controls->HostControls.Set(Name, Value, C);
    };
    // Evaluated when the list is built, so it describes visibility and access at the first
    // showing.
    auto state = [](const Control* C) { return C->visible() && C->enabled() ? "N" : "R"; };
    for (const auto& [name, c] : own) add(name, state(c), c);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) add(kSideColumns[side][i + 2], state(Requisites[side][i]), Requisites[side][i]);
    // A script that moves or hides a field takes its label along ("L_" + the field).
    const std::pair<const char*, const char*> labels[] = {
        {"NUMDOC", "Label1"},       {"DATEDOC", "Label2"},      {"KINDPLAT", "Label3"},    {"IDTYPEPLAT", "Label4"},
        {"IDPLAT", "Label4"},       {"IDTYPEPOL", "Label9"},    {"IDPOL", "Label9"},       {"SUMMA", "Label8"},
        {"PRIM1", "Label15"},       {"PRIM2", "Label18"},       {"VIDOPL", "Label19"},     {"NAZNPLAT", "Label20"},
        {"KODPLAT", "Label21"},     {"SROKOPL", "Label22"},     {"OCHERPLAT", "Label23"},  {"CODEBK", "Label24"},
        {"OKATO", "Label25"},       {"CODEPLAT", "Label26"},    {"NALPERIOD", "Label27"},  {"NDOCFORPLAT", "Label28"},
        {"DATEDOCFORPLAT", "Label29"}, {"CODETYPEPLAT", "Label30"}};
    // Labels are looked up by the name given in the constructor. After renaming one there, its
    // entry here finds nothing and is skipped without a message.
    auto label = [this](const char* Name) -> Control* { return find<Label>(Name); };
    for (const auto& [field, name] : labels) add(std::string("L_") + field, "N", label(name));
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) add(std::string("L_") + kSideColumns[side][i + 2], "N", label(kRequisiteLabels[side][i]));
}

// Adds the fields defined by the shop for this register below the card's own ones. Without a field
// set the scroll box and Controls are never created, which is why other methods test Controls
// before using it.
void TfrmBankPP::drawUserFields() {
    const int idFields = Shop ? Shop->IDREESTRFIELDS : 0;
    if (idFields <= 0) return;
    // Definitions, scripts and controls are prepared at the first showing only. Later showings
    // just read the values of the new row.
    if (!Controls) {
        Controls = make<TcsControlsFromBase>("ControlsFromBase");
        Controls->HostForm = this;
        Controls->DataTableName = "PLATBANK";
        sbFields = tsMain->add<ScrollBox>("sbFields");
        sbFields->setBounds(8, 505, 740, 85);
        fieldDefs_ = ReadFieldDefinitions("MAIN", idFields);
        Controls->FillFormScripts("MAIN", idFields);
        int height = 0;
        Control* first = nullptr;
        Controls->DrawForm(fieldDefs_, sbFields, height, first);
        FillControlList();
    }
    // The record's id and the new-record flag are set before its data is read, and the activation
    // script comes last, when the values are in the controls.
    Controls->RecordId = id_;
    Controls->IsNewRecord = mode_ == 1;
    Controls->ReadData(fieldDefs_, Order, false, sbFields);
    Controls->RunActivateScript();
}

// Replaces the bank requisites of one side with those of the object's account, if the settings ask
// for it. With no account, KeepWhenNone decides: the payee passes true and keeps what the analytic
// record gave, the payer passes false and has the four fields emptied.
void TfrmBankPP::fillFromAccount(int Side, int IdTypeOper, bool KeepWhenNone) {
    if (!Shop || !Shop->Service<TPayOrderSettings>().isUseSprAccount) return;
    const TSelectedRows r =
        SelectRows(Shop->DatabaseName(),
                   "SELECT Id, BIK, R_ACCOUNT, K_ACCOUNT, BankName FROM spraccount WHERE idTypeOper = :IdTypeOper "
                   "ORDER BY Id",
                   {{"IdTypeOper", db::Value(IdTypeOper)}});
    // An object may have several accounts; the rows are sorted by id and the first one counts.
    const bool found = !r.Empty() && !r.Rows[0][0].isNull() && r.Rows[0][0].asInt64() > 0;
    // INN and KPP, requisites 0 and 1, are not in the account table and stay as they are. The loop
    // starts at requisite 2, so i = 1 puts R_ACCOUNT into requisite 3.
    if ((!found && KeepWhenNone) || !editing()) return;
    // BIK, settlement account, correspondent account and bank, in the order of Requisites.
    for (int i = 0; i < 4; ++i)
        Requisites[Side][2 + i]->setText(found && !r.Rows[0][1 + size_t(i)].isNull() ? r.Rows[0][1 + size_t(i)].asString()
                                                                                       : std::string());
}

// Runs the user script of a column, but not while the card is loading, when the values are still
// incomplete.
void TfrmBankPP::changeFocus(const char* Name) {
    if (shown_ && Controls) Controls->RunChangeFocusScript(Name);
}

// Applies the chosen payer object. Type_spr of 0 means that the object has no reference to choose
// from: the panel is hidden and the object's own IdSpr supplies the requisites. Otherwise the
// panel is shown and the record comes from pnlAnalitAfterUserSetCode.
void TfrmBankPP::cmbBanksExit() {
    const TBankPPObject* b = bank();
    if (!b) return;
    if (b->Type_spr <= 0) {
        pnlAnalit->setVisible(false);
        fillSide(0, b->IdSpr);
    } else pnlAnalit->setVisible(true);
    // Runs after fillSide, so the account's bank details win over those of the record.
    fillFromAccount(0, b->Id, false);
    setColumn("IDTYPEPLAT", db::Value(b->Id));
    // Another payer has other correspondents. During loading FormShow reads the list itself, once.
    if (shown_) InitTypeOperQuery();
    changeFocus("IdTypePlat");
}

// Takes over the analytic record chosen for the payer. A hidden panel is ignored, because the
// object then determines the record.
void TfrmBankPP::pnlAnalitAfterUserSetCode() {
    if (pnlAnalit->visible()) fillSide(0, pnlAnalit->IdValue());
    // Requisite 3 is the settlement account. If the record brought none, the account table of the
    // object is tried.
    if (bank() && Requisites[0][3]->text().empty()) fillFromAccount(0, bank()->Id, false);
    changeFocus("IdPlat");
}

// Both payee lists are filled from payees_ in the same order, so one index fits both.
void TfrmBankPP::setPayeeIndex(int Index) {
    cmbKontragent->setItemIndex(Index);
    csDBLookupCombobox1->setItemIndex(Index);
}

// Applies the chosen payee object and brings the list on the tax page to the same selection. It
// works like cmbBanksExit, except that details from the record survive when the object has no
// account.
void TfrmBankPP::cmbKontragentExit() {
    csDBLookupCombobox1->setItemIndex(cmbKontragent->itemIndex());
    const TBankPPObject* p = payee();
    if (!p) return;
    if (p->Type_spr <= 0) {
        pnlKontragent->setVisible(false);
        fillSide(1, p->IdSpr);
        fillFromAccount(1, p->Id, true);
    } else {
        pnlKontragent->setVisible(true);
        // The panel has to search among the records of the new object, so its type changes with
        // the selection. The requisites are filled once a record is chosen.
        pnlKontragent->SetIdType(p->Id);
    }
    setColumn("NAMETYPEPOL", db::Value(p->Name));
    setColumn("IDTYPEPOL", db::Value(p->Id));
    changeFocus("IdTypePol");
}

// Fills the payee from the chosen record first and then lays the account's bank details over it,
// if there are any.
void TfrmBankPP::pnlKontragentAfterUserSetCode() {
    if (pnlKontragent->visible()) {
        fillSide(1, pnlKontragent->IdValue());
        if (payee()) fillFromAccount(1, payee()->Id, true);
    }
    changeFocus("IdPol");
}

// Reloads the payee objects for the current payer and tries to keep the present payee selected.
void TfrmBankPP::InitTypeOperQuery() {
    // The correspondents of the bank object, as integers of its list.
    const TBankPPObject* b = bank();
    // Read before payees_ is replaced, since payee() points into the old list. At the first call
    // that list is still empty and the id comes from the row.
    const int keep = payee() ? payee()->Id : db::intOf(*Order, "IDTYPEPOL");
    const IdList corr = IdList::Parse(b ? b->CorrOper : "");
    // A payer without a list of correspondents may pay to anyone, so an empty list asks for all
    // objects.
    payees_ = Shop ? ReadBankPPObjects(*Shop, corr.Ids(), corr.Empty()) : std::vector<TBankPPObject>{};
    fillObjects(*cmbKontragent, payees_);
    fillObjects(*csDBLookupCombobox1, payees_);
    // If the former payee is not among the new correspondents, the index is -1 and nothing is
    // selected. BtnOk1Click then demands a new choice.
    setPayeeIndex(indexOfObject(payees_, keep));
}

// The number of characters a remark line can hold: the size of its column, or 100 if the column is
// missing or reports no size. Line counts from 0, so 0 means PRIM1.
int TfrmBankPP::primWidth(int Line) const {
    const db::Field* f = Order->findField("PRIM" + std::to_string(Line + 1));
    return f && f->size() > 0 ? f->size() : 100;
}

// Works out the formulas in a remark line after it was entered and cuts the result to the width of
// its column. The sum is passed as the text in the field, as the user sees it.
void TfrmBankPP::pnlPrimAfterUserSetCode(int Line) {
    const std::string column = "Prim" + std::to_string(Line + 1);
    const auto line = ApplyBankPPFormulas(pnlPrim[Line]->CodeText(), edtSumma->text());
    // No result means that there is nothing to replace; the line stays as typed and only the
    // script runs.
    if (!line) return changeFocus(column.c_str());
    const int width = primWidth(Line);
    pnlPrim[Line]->SetCodeText(*line);
    // Counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so a byte
    // count would cut Russian text at half the width. The full line is already in the field while
    // the message is shown, and is shortened afterwards.
    if (Utf8Length(*line) > width) {
        ShowInfo("Длина строки не может быть больше " + std::to_string(width));
        pnlPrim[Line]->SetCodeText(StrLeft(*line, width));
    }
    changeFocus(column.c_str());
}

// Adds a text, such as that of a VAT button, to the remark line that has the focus. Without a
// focused line nothing happens, as there is no place to put it.
void TfrmBankPP::AddPrimText(const std::string& Text) {
    int focused = -1;
    for (int i = 0; i < 3; ++i)
        if (pnlPrim[i]->visible() && pnlPrim[i]->CodeEdit()->focused()) focused = i;
    if (focused < 0) return;
    std::string lines[3];
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        lines[i] = pnlPrim[i]->CodeText();
        widths[i] = primWidth(i);
    }
    // Gets all three lines with their widths, because the text may go to another line than the
    // focused one. The result is the index of the line that took it, or negative if none did.
    const int got = AddBankPPPrimText(lines, widths, focused, Text);
    // A hidden line is not filled, since the user would not see what is going to be printed.
    if (got < 0 || !pnlPrim[got]->visible()) return;
    pnlPrim[got]->SetCodeText(lines[got]);
    pnlPrim[got]->CodeEdit()->setFocus();
    // Puts the caret behind the added text with nothing selected, so typing goes on from there.
    // The position is in characters.
    pnlPrim[got]->CodeEdit()->setSelection(Utf8Length(lines[got]), 0);
}

// Ctrl+F3 switches between the two pages; every other key goes to the base form.
void TfrmBankPP::keyDown(KeyCode& key, ShiftState shift) {
    if (key == vk::F3 && shift == shift::Ctrl) {
        pgc->setActivePage(pgc->activePage() == tsMain ? tsTax : tsMain);
        key = 0;
        return;
    }
    TFormKart::keyDown(key, shift);
}

bool TfrmBankPP::dialogKey(KeyCode key, ShiftState shift) {
    // From OK of the first page the user goes on to the tax requisites; the
    // order is saved from OK of the second page (or with Ctrl+Enter).
    if (key == vk::Return && shift::keys(shift) == shift::None && activeControl() == BtnOk1 &&
        pgc->activePage() == tsMain) {
        // The page is brought to the front before the focus moves, because a field on a hidden
        // page cannot take it.
        pgc->setActivePage(tsTax);
        if (DBEdit1->canFocus()) setActiveControl(DBEdit1);
        // Reports the key as handled, so Enter does not press OK as well.
        return true;
    }
    return TFormKart::dialogKey(key, shift);
}

// Shows the sum in words. An empty field counts as 0, so clearing it gives no error.
void TfrmBankPP::SummaChange() {
    lblSumma->setCaption(MoneyInWords(Currency::fromDouble(edtSumma->text().empty() ? 0 : edtSumma->GetValue())));
}

// Puts the next number into the number field. With common numbering all orders share one sequence;
// otherwise the number comes from the formulas and the counter of the payer object. The row itself
// is not touched until OK.
void TfrmBankPP::GenerateNewNDoc() {
    if (!Shop || !editing()) return;
    const Variant d = dtpDateDoc->TextDate();
    // Numbering may depend on the date, so an empty date field is replaced by today.
    const TDateTime date = d.isNull() ? TDateTime::today() : d.asDateTime();
    const TBankPPObject* b = bank();
    const TPayOrderSettings& settings = Shop->Service<TPayOrderSettings>();
    if (settings.isCommonNumber) {
        // With 0 the numbering is not bound to a payer's record; the settings decide whether it
        // is.
        const int idSpr = b && settings.NDocByIdSubject ? b->IdSpr : 0;
        edtNumDoc->setText(BankPPNextNumber(*Shop, date, idSpr));
        return;
    }
    // Otherwise the payer object numbers its second register's documents.
    Opers payer;
    if (!b || !Shop->ReadOpers(b->Id, payer)) return;
    const TBankPPObject* p = payee();
    std::string generator = Trim(payer.NDocGeneratorFormula2);
    if (generator.empty()) {
        // The default counter depends on both sides. For a payer with the code B1 it is
        // NDoc_DocB1_1 if the payee is the same object, and NDoc_DocB1_2 for another payee or
        // none.
        const std::string counter = "NDoc_Doc" + Trim(payer.Code) + (p && p->Id == b->Id ? "_1" : "_2");
        // The code becomes part of a counter name only when it makes a valid one.
        if (!IsValidCounterName(counter)) {
            ShowInfo("Недопустимое имя генератора: " + counter);
            return;
        }
        // The generator is a formula, so a fixed name has to be quoted as a string in it.
        generator = "'" + counter + "'";
    }
    // FormShow normally creates it; this covers a call made before that.
    if (!numDoc_) numDoc_ = std::make_unique<TShopNumDoc>(*Shop);
    TShopNumDoc& num = *numDoc_;
    num.SetGeneratorFormula(generator);
    num.SetNumberFormula(payer.NDocFormula2);
    num.IdType = b->Id;
    num.IdType1 = p ? p->Id : 0;
    num.IdType2 = b->Id;
    // A hidden panel may still hold the id of an object chosen earlier, so its value counts only
    // while it is visible.
    num.IdSpr1 = pnlKontragent->visible() ? pnlKontragent->IdValue() : 0;
    num.IdSpr2 = pnlAnalit->visible() ? pnlAnalit->IdValue() : 0;
    num.CalcNumber();
    // An empty result leaves the number that is already in the field.
    if (!num.NumDoc.empty()) edtNumDoc->setText(num.NumDoc);
}

// Saves the order in three stages. First come the checks, each of which stops at the first problem
// with the focus on its field; then all columns are filled from the controls; then WriteOrder
// stores the row. The card closes only if all three succeed.
void TfrmBankPP::BtnOk1Click() {
    if (!Order || !Shop) return;
    const TPayOrderSettings& settings = Shop->Service<TPayOrderSettings>();
    // With an empty message only the focus moves. A panel cannot be typed into itself, so its edit
    // field gets the focus.
    auto refuse = [](Control* c, const std::string& Message) {
        if (!Message.empty()) ShowInfo(Message);
        if (auto* panel = dynamic_cast<TcsPanelCode*>(c)) c = panel->CodeEdit();
        if (c && c->canFocus()) c->setFocus();
    };
    // Common numbering fills an empty number before the check below would refuse it.
    if (settings.isCommonNumber && Trim(edtNumDoc->text()).empty()) GenerateNewNDoc();
    if (Trim(edtNumDoc->text()).empty()) return refuse(edtNumDoc, "Укажите номер документа");
    const Variant d = dtpDateDoc->TextDate();
    // The time of day is cut off, so the period checks and the saved column work with the same
    // whole day. An empty field becomes the zero date.
    const TDateTime date = d.isNull() ? TDateTime() : TDateTime{d.asDateTime().datePart().Value};
    TShopDoc& doc = ShopDocOf(*Shop);
    if (!doc.CheckGlobalDateActual(0, date)) return refuse(dtpDateDoc, "");
    if (Trim(cmbKindPlat->text()).empty()) return refuse(cmbKindPlat, "Укажите вид платежа");
    if (!payee()) return refuse(cmbKontragent, "Укажите объект учета получателя");
    if (!bank()) return refuse(cmbBanks, "Укажите объект учета плательщика");
    // A record is required only where the object has a reference. With the panel hidden there is
    // nothing the user could choose.
    if (pnlAnalit->visible() && pnlAnalit->IdValue() <= 0) return refuse(pnlAnalit, "Укажите код плательщика");
    if (pnlKontragent->visible() && pnlKontragent->IdValue() <= 0)
        return refuse(pnlKontragent, "Укажите код получателя");
    // The card's own date: an order moved into a closed period is refused.
    if (!doc.CheckDateActual(bank()->Id, pnlAnalit->visible() ? pnlAnalit->IdValue() : 0, date, true))
        return refuse(pnlAnalit->visible() ? static_cast<Control*>(pnlAnalit) : cmbBanks, "");
    if (!doc.CheckDateActual(payee()->Id, pnlKontragent->visible() ? pnlKontragent->IdValue() : 0, date, true))
        return refuse(pnlKontragent->visible() ? static_cast<Control*>(pnlKontragent) : cmbKontragent, "");
    // The field accepts no minus, so this leaves positive sums.
    if (edtSumma->GetValue() == 0) return refuse(edtSumma, "Укажите сумму платежа");
    if (Controls && sbFields && !fieldDefs_.empty())
        if (Control* bad = Controls->CheckData(fieldDefs_, "Main", sbFields, id_)) {
            // The page that holds the field comes to the front first.
            for (Control* c = bad; c; c = c->parent())
                if (c == tsMain || c == tsTax) pgc->setActivePage(static_cast<TabSheet*>(c));
            return refuse(bad, "");
        }
    // The checks above also work on a row that is only viewed; from here on the row is changed, so
    // it must be in insert or edit state.
    if (!editing()) return;
    // Runs before the columns are filled, so whatever the script changes in the controls is saved
    // with the order.
    if (Controls) Controls->RunWriteDataScript();
    // A payer numbering its orders itself gives one to an order whose number
    // the write-data script took away.
    if (bank()->MakeN2 > 0 && Trim(edtNumDoc->text()).empty()) GenerateNewNDoc();
    // From here to the user fields the columns are set from the controls. The ids and names of the
    // two analytic records are not among them, as fillSide has already put them into the row.
    setColumn("NUMDOC", db::Value(Trim(edtNumDoc->text())));
    setColumn("DATEDOC", db::Value::date(date, DatePart::Date));
    setColumn("KINDPLAT", db::Value(Trim(cmbKindPlat->text())));
    // The field gives a floating-point number; it is converted to Currency so that the column gets
    // an exact amount.
    setColumn("SUMMA", db::Value(Currency::fromDouble(edtSumma->GetValue())));
    for (int i = 0; i < 3; ++i)
        setColumn(("PRIM" + std::to_string(i + 1)).c_str(), db::Value(pnlPrim[i]->CodeText()));
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) setColumn(kSideColumns[side][i + 2], db::Value(Requisites[side][i]->text()));
    setColumn("NAMETYPEPOL", db::Value(payee()->Name));
    setColumn("IDTYPEPOL", db::Value(payee()->Id));
    setColumn("IDTYPEPLAT", db::Value(bank()->Id));
    // The tax page's fields are saved here. What was typed into their copies on the first page is
    // included, because the change handlers have passed it on.
    for (const auto& [column, e] : textFields_) setColumn(column, db::Value(e->text()));
    for (const auto& [column, c] : choiceFields_) setColumn(column, db::Value(c->text()));
    for (const auto& [column, e] : dateFields_) {
        const Variant v = e->TextDate();
        // An empty optional date is stored as null, not as the zero date.
        setColumn(column, v.isNull() ? db::Value() : db::Value::date(TDateTime{v.asDateTime().datePart().Value}, DatePart::Date));
    }
    setColumn("BATCHNUMBER", db::Value(int(edtBatchNumber->GetIntValue())));
    if (Controls && sbFields && !fieldDefs_.empty()) {
        TRecordStrings values;
        Controls->WriteData(fieldDefs_, sbFields, false, false, values);
        // The user fields come last, after the card's own columns.
        StringsToRecord(*Order, values);
    }
    // The log follows the row only once the register has written it.
    if (!WriteOrder || !WriteOrder()) return;
    // Without a known user no entry is made, but the order is saved all the same.
    if (Shop->User)
        Shop->User->WriteDocAction(0, id_, mode_ == 1 ? 2 : 1, "PLATBANK",
                                   mode_ == 1 ? "Создание платежного поручения" : "Редактирование платежного поручения", 0);
    // The only place where the card closes with Ok. A refused check or a failed write returns
    // earlier and leaves the entered data on the screen.
    setModalResult(mr::Ok);
}

// The user scripts see the key first. If they clear it, the base form does not get it.
void TfrmBankPP::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
