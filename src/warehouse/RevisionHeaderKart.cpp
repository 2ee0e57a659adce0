/*
 * Edits the header of one revision in the dataset row its opener hands over. FormShow loads the
 * lists, fills the boxes and puts the row's values into the controls; BtnOkClick goes the other
 * way after the date checks and posts through PostRevisionHeader. The boxes for movements, objects
 * and price groups hold names alone, so a position is turned back into an id through the list that
 * filled the box, and both must keep the same order. Shop, Service and Row have to be set before
 * showing, since FormShow returns at once without them.
 */
#include "warehouse/RevisionHeaderKart.h"
#include "documents/DocumentSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/ShopNumDoc.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/Pattern.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "warehouse/RevisionLabel.h"
#include "ui/base/EditCtrl.h"
#include "warehouse/ShopRevision.h"


using namespace qx::ui;
namespace db = qx::db;

namespace {

// Joins Head, a condition on Field and Tail into one statement and merges the parameters of both
// parts. With ids "3,7" the condition limits Field to those two; a blank list becomes "Field = 0",
// which keeps the statement well formed and asks for id 0 instead of the whole table.
std::vector<TRevisionListItem> listOf(TShop& Shop, const std::string& Head, const std::string& Ids,
                                      const std::string& Field, const std::string& Tail, const TSqlParamValues& More) {
    TSqlCondition ids = SQLWhereFromCommaString(Trim(Ids), Field);
    std::string sql = Head + (ids.Empty() ? Field + " = 0" : ids.Text) + Tail;
    TSqlParamValues params = ids.Params;
    params.insert(params.end(), More.begin(), More.end());
    const TSelectedRows rows = SelectRows(Shop.DatabaseName(), sql, params);
    std::vector<TRevisionListItem> list;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        TRevisionListItem item;
        item.Id = db::intOf(rows.Field(i, "ID"));
        item.Name = Trim(rows.Field(i, "NAME").asString());
        // Rows of Moves and of Type_oper both pass through here. A result without this column
        // leaves 0, which RevisionDefaultObject takes as no default.
        if (rows.IndexOf("CORROPERDEFAULT") >= 0) item.CorrOperDefault = db::intOf(rows.Field(i, "CORROPERDEFAULT"));
        list.push_back(item);
    }
    return list;
}

std::vector<std::string> namesOf(const std::vector<TRevisionListItem>& List) {
    std::vector<std::string> names;
    for (const TRevisionListItem& i : List) names.push_back(i.Name);
    return names;
}

// The -1 for an id that is not listed goes straight into setItemIndex, where it stands for no
// choice.
int indexOf(const std::vector<TRevisionListItem>& List, int Id) {
    for (size_t i = 0; i < List.size(); ++i)
        if (List[i].Id == Id) return int(i);
    return -1;
}

} // namespace

// Either loop runs one statement text for the incoming and the outgoing list, which differ in the
// id setting alone. The movements are also held to IdTypeSection, the objects are not. Rows with a
// negative Status stay out of the four lists.
TRevisionHeaderLists LoadRevisionHeaderLists(TShop& Shop, const TShopRevision& Service, int IdTypeSection) {
    TRevisionHeaderLists l;
    const TSqlParamValues section = {{"IdTypeSection", db::Value(IdTypeSection)}};
    for (auto [list, ids] : {std::pair{&l.MovesIn, &Service.ID_MOVES_IN}, std::pair{&l.MovesOut, &Service.ID_MOVES_OUT}})
        *list = listOf(Shop, "SELECT * FROM Moves WHERE Status >= 0 AND ", *ids, "Moves.Id",
                       " AND Moves.IdTypeSection = :IdTypeSection ORDER BY Moves.Name", section);
    for (auto [list, ids] : {std::pair{&l.OperIn, &Service.ID_OPER_IN}, std::pair{&l.OperOut, &Service.ID_OPER_OUT}})
        *list = listOf(Shop, "SELECT * FROM Type_oper WHERE Status >= 0 AND Has_row = 0 AND ", *ids, "Type_oper.Id",
                       " ORDER BY Type_oper.Name", {});
    return l;
}

// With objects 3 and 7, a default of 7 gives 7 and a default of 9 gives 3, because 9 is not
// listed. A null Kind takes the same way as a kind without a default.
int RevisionDefaultObject(const TRevisionListItem* Kind, const std::vector<TRevisionListItem>& Objects) {
    if (Kind && Kind->CorrOperDefault > 0 && indexOf(Objects, Kind->CorrOperDefault) >= 0) return Kind->CorrOperDefault;
    return Objects.empty() ? 0 : Objects.front().Id;
}

// The variable top is the height of the current row and is captured by reference in label and
// combo, so the controls of a row must be made before top moves on by 30. The event handlers run
// later and capture this alone.
TfrmRevisionHeaderKart::TfrmRevisionHeaderKart(Component* owner) : TFormKart(owner) {
    setCaption("Ревизионная ведомость");
    setClientSize(520, 380);
    setHelpContext(*this, 306);
    int top = 10;
    auto label = [&](const char* name, const char* caption) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 180, 16);
    };
    auto combo = [&](const char* name, const char* hint, int left, int width) {
        auto* c = add<ComboBox>(name);
        c->setStyle(ComboBox::Style::DropDownList);
        c->setBounds(left, top, width, 24);
        c->setHint(hint);
        return c;
    };
    label("lblDate", "Дата ревизии");
    edtDate = add<TEditDate>("edtDate");
    edtDate->setBounds(190, top, 110, 24);
    edtDate->setHint("Дата ревизионной ведомости (при закрытии ревизии остатки считаются по указанную дату включительно)");
    top += 30;
    label("lblNDoc", "Номер документа");
    edtNDoc = add<Edit>("edtNDoc");
    edtNDoc->setBounds(190, top, 110, 24);
    edtNDoc->setHint("Номер документа (Ctrl+N - сгенерировать номер документа)");
    edtNDoc->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == 'N' && Shift == shift::Ctrl) {
            // Clearing the key marks it as handled, so the edit does not process Ctrl+N as well.
            Key = 0;
            GenerateNewNDoc();
        }
    };
    top += 30;
    label("lblPrim", "Примечание");
    edtPrim = add<Edit>("edtPrim");
    edtPrim->setBounds(190, top, 320, 24);
    top += 30;
    label("lblKind", "Вид ревизии");
    cbKind = combo("cbKind", "Вид ревизии (Полная/ выборочная)", 190, 200);
    cbKind->setItems({"Полная ревизия", "Выборочная"});
    top += 30;
    label("lblShop", "Тип прайса");
    cbShop = combo("cbShop", "Группа объектов учета ТМЦ для выбора цены (Alt+стрелка вниз открывает список)", 190, 320);
    cbShop->OnExit = [this](Component*) {
        const int i = cbShop->itemIndex();
        // The price columns belong to the group, so leaving the group box fills them anew. The old
        // position is passed along and kept if the new group has that many columns; no group gives
        // 0 and leaves just the first entry.
        fillPrices(i >= 0 && i < int(ShopIds.size()) ? ShopIds[size_t(i)] : 0, cbPrice->itemIndex());
    };
    top += 30;
    label("lblPrice", "Цена для проведения ревизии");
    cbPrice = combo("cbPrice", "Тип цены (Alt+стрелка вниз открывает список)", 190, 320);
    top += 30;
    label("lblIn", "Оприходование излишков");
    cbMovesIn = combo("cbMovesIn", "Вид движения <Оприходование излишков>", 190, 155);
    cbOperIn = combo("cbOperIn", "Объект учета <Оприходование излишков>", 355, 155);
    cbMovesIn->OnExit = [this](Component*) { kindExit(true); };
    top += 30;
    label("lblOut", "Списание недостачи");
    cbMovesOut = combo("cbMovesOut", "Вид движения <Списание недостачи>", 190, 155);
    cbOperOut = combo("cbOperOut", "Объект учета <Списание недостачи>", 355, 155);
    cbMovesOut->OnExit = [this](Component*) { kindExit(false); };
    top += 30;
    chkByCell = add<CheckBox>("chkByCell");
    chkByCell->setCaption("Ревизия проводится по местам хранения");
    chkByCell->setBounds(190, top, 320, 20);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(320, 340, 90, 26);
    // The button must not close the window by itself: BtnOkClick can refuse the date, and the
    // result becomes Ok only once the row is posted.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOkClick()) setModalResult(mr::Ok);
    };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(420, 340, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

// List has to be the very list the box was filled from; a position of -1 or one past its end gives
// 0.
int TfrmRevisionHeaderKart::PickedId(const ComboBox& Box, const std::vector<TRevisionListItem>& List) {
    const int i = Box.itemIndex();
    return i >= 0 && i < int(List.size()) ? List[size_t(i)].Id : 0;
}

// Runs when the user leaves a movement box, and from FormShow for a new revision. It fills the
// matching object box only while that box is empty, so an object picked by hand is not replaced
// when the movement changes later.
void TfrmRevisionHeaderKart::kindExit(bool Surplus) {
    ComboBox* kind = Surplus ? cbMovesIn : cbMovesOut;
    ComboBox* object = Surplus ? cbOperIn : cbOperOut;
    const auto& kinds = Surplus ? Lists.MovesIn : Lists.MovesOut;
    const auto& objects = Surplus ? Lists.OperIn : Lists.OperOut;
    if (object->itemIndex() >= 0) return;
    const int k = kind->itemIndex();
    // With no movement picked the null Kind leads to the first object. With no objects the id is
    // 0, indexOf finds nothing and the box stays empty.
    object->setItemIndex(indexOf(objects, RevisionDefaultObject(k >= 0 ? &kinds[size_t(k)] : nullptr, objects)));
}

// The position in the box is the NPRICE of the row: 0 is the price of the last receipt, and 1, 2
// and so on are the price columns of the group. The first entry must therefore stay first.
void TfrmRevisionHeaderKart::fillPrices(int IdShop, int NPrice) {
    std::vector<std::string> items = {"Цена последнего прихода"};
    if (Shop && IdShop > 0) {
        Shop->ReadPriceSetting(IdShop);
        for (const std::string& n : Shop->PriceSetting(IdShop).PriceNames) items.push_back(n);
    }
    if (items != cbPrice->items()) cbPrice->setItems(items);
    // A lone entry is picked by itself. Otherwise the position is kept while it exists: with 4
    // entries 3 stays 3, but 4 or -1 gives no choice.
    cbPrice->setItemIndex(items.size() == 1 ? 0 : (NPrice >= 0 && NPrice < int(items.size()) ? NPrice : -1));
}

// The order matters: Lists is loaded before indexOf and kindExit search it, and a box gets its
// items before its position. ViewOnly is applied near the end and locks the inputs and OK, but not
// Cancel.
void TfrmRevisionHeaderKart::FormShow() {
    if (!Shop || !Service || !Row) return;
    Lists = LoadRevisionHeaderLists(*Shop, *Service, IdTypeSection);
    cbMovesIn->setItems(namesOf(Lists.MovesIn));
    cbMovesOut->setItems(namesOf(Lists.MovesOut));
    cbOperIn->setItems(namesOf(Lists.OperIn));
    cbOperOut->setItems(namesOf(Lists.OperOut));
    if (IsNew) {
        // A new revision starts with the first movement of either list. The object boxes are
        // emptied before kindExit, which leaves a filled one alone.
        cbMovesIn->setItemIndex(Lists.MovesIn.empty() ? -1 : 0);
        cbMovesOut->setItemIndex(Lists.MovesOut.empty() ? -1 : 0);
        cbOperIn->setItemIndex(-1);
        cbOperOut->setItemIndex(-1);
        kindExit(true);
        kindExit(false);
    } else {
        // An id that the loaded list does not hold shows as no choice, which PickedId reads as 0.
        cbMovesIn->setItemIndex(indexOf(Lists.MovesIn, db::intOf((*Row)["IDMOVESIN"])));
        cbMovesOut->setItemIndex(indexOf(Lists.MovesOut, db::intOf((*Row)["IDMOVESOUT"])));
        cbOperIn->setItemIndex(indexOf(Lists.OperIn, db::intOf((*Row)["IDTYPEOPERIN"])));
        cbOperOut->setItemIndex(indexOf(Lists.OperOut, db::intOf((*Row)["IDTYPEOPEROUT"])));
    }
    // The price group and its price columns, for a group that keeps prices
    // by columns.
    const int rowShop = db::intOf((*Row)["IDSHOP"]);
    Shops group;
    // A row without a price group of its own falls back on IdShopCena. The result of ReadShops is
    // tested before KindCena, so a failed read hides the price boxes.
    const bool read = Shop->ReadShops(rowShop > 0 ? rowShop : IdShopCena, group);
    const bool priced = read && group.KindCena == 1;
    ShopIds.clear();
    std::vector<std::string> shopNames;
    for (const auto& r : SelectRows(Shop->DatabaseName(), "SELECT Id, Name FROM Shops ORDER BY Id").Rows) {
        ShopIds.push_back(int(r[0].asInt64()));
        shopNames.push_back(Trim(r[1].asString()));
    }
    cbShop->setItems(shopNames);
    // BtnOkClick goes by this visibility too: with the boxes hidden it stores IDSHOP 0 and NPRICE
    // -1.
    for (Control* c : {static_cast<Control*>(cbShop), static_cast<Control*>(cbPrice)}) c->setVisible(priced);
    if (priced) {
        int index = -1;
        for (size_t i = 0; i < ShopIds.size(); ++i)
            if (ShopIds[i] == group.ID) index = int(i);
        cbShop->setItemIndex(index);
        fillPrices(group.ID, db::intOf((*Row)["NPRICE"]));
    }
    cbKind->setItemIndex(db::intOf((*Row)["ISPARTIAL"]) == 1 ? 1 : 0);
    edtDate->SetDate((*Row)["DATEDOC"].isNull() ? Variant() : Variant((*Row)["DATEDOC"].asDateTime()));
    edtNDoc->setText(Trim((*Row)["NDOC"].asString()));
    edtPrim->setText(Trim((*Row)["PRIM"].asString()));
    chkByCell->setVisible(Shop->UseKartByCell);
    chkByCell->setChecked(db::intOf((*Row)["ISKARTBYCELL"]) == 1);
    for (Control* c : std::initializer_list<Control*>{edtDate, edtNDoc, edtPrim, cbKind, cbShop, cbPrice, cbMovesIn,
                                                      cbOperIn, cbMovesOut, cbOperOut, chkByCell})
        c->setEnabled(!ViewOnly);
    BtnOk1->setEnabled(!ViewOnly);
    if (edtDate->canFocus()) setActiveControl(edtDate);
}

// IDSECTION is replaced as a whole word in either letter case: for section 12 IdSection becomes
// 12, while IDSECTIONS stays. A blank generator formula falls back on the quoted literal
// 'NDoc_Revision'. The new number overwrites what the box holds.
void TfrmRevisionHeaderKart::GenerateNewNDoc() {
    if (!Shop || !Service) return;
    const qx::os::Pattern word("\\bIDSECTION\\b", {.IgnoreCase = true});
    const std::string section = std::to_string(IdSection);
    TShopNumDoc num(*Shop);
    num.SetGeneratorFormula(word.ReplaceAll(
        Trim(Service->NDocGeneratorFormula).empty() ? std::string("'NDoc_Revision'") : Service->NDocGeneratorFormula,
        section));
    num.SetNumberFormula(word.ReplaceAll(Service->NDocFormula, section));
    num.IdSpr1 = IdSection;
    num.IdType = IdTypeSection;
    num.CalcNumber();
    edtNDoc->setText(num.NumDoc);
}

// The row is not touched until the date has passed its checks, so a refusal leaves the card open
// with the input intact. Once the fields are set, the outcome rests with PostRevisionHeader.
bool TfrmRevisionHeaderKart::BtnOkClick() {
    if (ViewOnly || !Shop || !Row) return false;
    const Variant dateValue = edtDate->GetDate();
    if (dateValue.isEmpty()) {
        ShowWarning("Укажите дату ревизии");
        setActiveControl(edtDate);
        return false;
    }
    TDateTime date = dateValue.asDateTime();
    // The time of day is cut before the checks, so they and the stored DATEDOC work on the same
    // value. The section check below runs only if the general one has passed.
    if (!DocumentSettingsOf(*Shop).LetInputTimeInDoc) date = date.datePart();
    TShopDoc& doc = ShopDocOf(*Shop);
    if (!doc.CheckGlobalDateActual(0, date) || !doc.CheckDateActual(IdTypeSection, IdSection, date, true)) {
        setActiveControl(edtDate);
        return false;
    }
    // Only a new revision gets a number by itself; an existing one whose number was cleared is
    // stored with an empty NDOC.
    if (IsNew && Trim(edtNDoc->text()).empty()) GenerateNewNDoc();
    db::DataSet& r = *Row;
    // A field the dataset lacks is skipped without an error.
    auto set = [&r](const char* Name, const db::Value& Value) {
        if (db::Field* f = r.findField(Name)) f->setValue(Value);
    };
    const int shopIndex = cbShop->itemIndex();
    set("IDSHOP", db::Value(cbShop->visible() && shopIndex >= 0 && shopIndex < int(ShopIds.size())
                                ? ShopIds[size_t(shopIndex)]
                                : 0));
    set("NPRICE", db::Value(cbPrice->visible() ? cbPrice->itemIndex() : -1));
    set("DATEDOC", db::Value::date(date, DocumentSettingsOf(*Shop).LetInputTimeInDoc ? DatePart::DateTime : DatePart::Date));
    set("NDOC", db::Value(Trim(edtNDoc->text())));
    // An empty note is stored as one space; FormShow trims it back to an empty edit.
    const std::string prim = Trim(edtPrim->text());
    set("PRIM", db::Value(prim.empty() ? std::string(" ") : prim));
    set("ISPARTIAL", db::Value(cbKind->itemIndex() == 1 ? 1 : 0));
    set("IDTYPEOPERIN", db::Value(PickedId(*cbOperIn, Lists.OperIn)));
    set("IDTYPEOPEROUT", db::Value(PickedId(*cbOperOut, Lists.OperOut)));
    set("IDMOVESIN", db::Value(PickedId(*cbMovesIn, Lists.MovesIn)));
    set("IDMOVESOUT", db::Value(PickedId(*cbMovesOut, Lists.MovesOut)));
    set("ISKARTBYCELL", db::Value(chkByCell->visible() && chkByCell->checked() ? 1 : 0));
    // Comes after the values above, so it zeroes just the number fields that are still null. Text
    // and date fields may stay null.
    for (int i = 0; i < r.fieldCount(); ++i) {
        db::Field& f = r.field(i);
        if (f.isNull() && db::isNumericType(f.type())) f.setAsInteger(0);
    }
    // False means that the revision is no longer a draft; the user has been warned and the row's
    // changes cancelled by then. The card closes with Cancel because nothing is left to edit.
    if (!PostRevisionHeader(ConnectionByName(Shop->DatabaseName()), r, IsNew)) {
        setModalResult(mr::Cancel);
        return false;
    }
    return true;
}
