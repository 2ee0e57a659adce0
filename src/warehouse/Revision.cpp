// The register of revisions.

#include "warehouse/Revision.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ReestrNavigator.h"
#include "documents/ShopDoc.h"
#include "exchange/ImportTextUnit.h"
#include "goods/AskSection.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "reports/PreviewListReport.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "platform/ui/ButtonControls.h"
#include "warehouse/AlcoholParties.h"
#include "warehouse/RevisionCopy.h"
#include "warehouse/RevisionHeaderKart.h"
#include "warehouse/RevisionLabel.h"
#include "warehouse/ShopRevision.h"

#include <cstdlib>

namespace ui = qx::ui;
namespace db = qx::db;

namespace {

// Shared by the header edit, the choice of groups and the recount, so the three refusals read
// alike; deleting and opening for edit have their own texts.
const char* const kDraftOnly = "Операция разрешена только для документов в статусе <Черновик>";

} // namespace

// The grouping in SQL finds the duplicates: rows with equal IdLabel and equal three place ids form
// one group, and a group of two or more is reported. Two rows of item 7 at place (2, 0, 5) give
// one line with count 2; a third row of item 7 at (2, 0, 6) is another group and passes.
// itemStatusClick refuses to close when the result is not empty.
std::vector<std::string> RevisionDuplicatePlaces(TShop& Shop, int IdRev) {
    // The outer join keeps a duplicate in the result even when its goods card is gone from label;
    // an inner join would let such a revision close.
    const TSelectedRows rows = SelectRows(
        Shop.DatabaseName(),
        "Select count(*) as cnt, r.IdLabel, l.Code, l.Fullname from Revision_r r "
        "left outer join label l on l.id = r.IdLabel where r.IdRev = :IdRev and "
        "((r.IdPartSection <> 0) or (r.IdStellage <> 0) or (r.IdCell <> 0)) "
        "group by r.IdLabel, r.IdPartSection, r.IdStellage, r.IdCell, l.Code, l.Fullname having count(*) > 1",
        {{"IdRev", db::Value(IdRev)}});
    // The two heading lines are added after the empty check, because an empty vector is the
    // caller's sign that closing may go on.
    std::vector<std::string> lines;
    if (rows.Empty()) return lines;
    lines.push_back("Невозможно закрыть ревизию. Имеются строки, в которых одно и то же ТМЦ, с одним и тем же местом хранения, встречается несколько раз");
    lines.push_back("Объедините эти строки в одну");
    // Each group becomes one line with '#' between its parts: code 15, name Milk and count 2 give
    // "#15#Milk##2#".
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        lines.push_back("#" + Trim(rows.Field(i, "CODE").asString()) + "#" + Trim(rows.Field(i, "FULLNAME").asString()) +
                        "##" + rows.Field(i, "CNT").asString() + "#");
    return lines;
}

// Builds the controls and ties them to the methods, but reads no data: Shop is still null here.
// The list, the pickers and the rights are filled by SetSection, which has to run before the
// window is useful.
TfrmRevision::TfrmRevision(ui::Component* owner) : Form(owner) {
    setCaption("Ревизии");
    setClientSize(900, 560);
    setHelpContext(*this, 306);
    dsRevision.setDataSet(&qRevision);
    auto* bar = add<ui::Panel>("pnlBar");
    bar->setAlign(ui::Align::Top);
    bar->setHeight(30);
    auto* l1 = bar->add<ui::Label>("lblObjects");
    l1->setCaption("ОУ");
    l1->setBounds(4, 8, 30, 16);
    cbObjects = bar->add<ui::ComboBox>("cbObjects");
    cbObjects->setStyle(ui::ComboBox::Style::DropDownList);
    cbObjects->setBounds(36, 4, 220, 24);
    cbObjects->OnChange = [this](ui::Component*) { objectsChange(); };
    auto* l2 = bar->add<ui::Label>("lblSections");
    l2->setCaption("Секция");
    l2->setBounds(266, 8, 50, 16);
    cbSections = bar->add<ui::ComboBox>("cbSections");
    cbSections->setStyle(ui::ComboBox::Style::DropDownList);
    cbSections->setBounds(318, 4, 260, 24);
    cbSections->OnChange = [this](ui::Component*) { sectionsChange(); };
    btnAlcohol = bar->add<ui::Button>("btnAlcohol");
    btnAlcohol->setCaption("Алкоголь");
    btnAlcohol->setHint("Ввод информации для алкогольной декларации");
    btnAlcohol->setBounds(590, 3, 90, 24);
    btnAlcohol->OnClick = [this](ui::Component*) { btnAlcoholClick(); };
    nav = add<TShopNavigator>("nav");
    nav->setAlign(ui::Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) |
                           NavBit(nbEdit1) | NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbPreview1) |
                           NavBit(nbExcel1) | NavBit(nbExit1));
    nav->SetDataSource(&dsRevision);
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question after the checks of right, status and dates, so the
    // navigator's question would be a second one.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](ui::Component*) { navBtnInsert(); };
    nav->OnBtnCopy = [this](ui::Component*) { navBtnCopy(); };
    nav->OnBtnEdit = [this](ui::Component*) { navBtnEdit(); };
    nav->OnBtnDelete = [this](ui::Component*) { navBtnDelete(); };
    nav->OnBtnRefresh = [this](ui::Component*) { RefreshList(); };
    nav->OnBtnPreview = [this](ui::Component*) { PreviewReport(kRevisionReportFolder); };
    nav->OnBtnExit = [this](ui::Component*) { close(); };
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(ui::Align::Bottom);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(ui::Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    // Cells are not edited in place. Changes go through the header card and the commands, where
    // rights, status and dates are checked.
    grd->SetReadOnly(true);
    grd->setDataSource(&dsRevision);
    grd->OnDblClick = [this](ui::Component*) { itemViewClick(); };
    nav->Grid = grd;
    ppp = make<TSprPopup>("ppp");
    // The inner handler holds its own copy of fn, so the menu items keep working after this helper
    // and the constructor's locals are gone. The helper itself must not be kept, as it captures by
    // reference.
    auto item = [&](const char* name, const char* caption, ui::ShortCut sc, std::function<void()> fn) {
        ui::MenuItem* m = ppp->add(caption, sc, [fn](ui::Component*) { fn(); });
        m->setName(name);
        return m;
    };
    using ui::makeShortCut;
    itemView = item("itemView", "Просмотр ревизии", makeShortCut(ui::vk::Return, ui::shift::None), [this] { itemViewClick(); });
    itemViewHeader = item("itemViewHeader", "Просмотр заголовка", makeShortCut('4', ui::shift::Shift),
                          [this] { itemViewHeaderClick(); });
    itemEditHeader = item("itemEditHeader", "Редактирование заголовка", makeShortCut(ui::vk::F4, ui::shift::Shift),
                          [this] { itemEditHeaderClick(); });
    itemGroups = item("itemGroups", "Назначить группы ревизиям", makeShortCut('G', ui::shift::Ctrl),
                      [this] { itemGroupsClick(); });
    itemStatus = item("itemStatus", "Изменить статус", makeShortCut(ui::vk::Return, ui::shift::Ctrl),
                      [this] { itemStatusClick(); });
    itemRecalc = item("itemRecalc", "Просуммировать", makeShortCut(ui::vk::F2, ui::shift::None), [this] { itemRecalcClick(); });
    itemPack = item("itemPack", "Упаковка (сжатие) ревизии", 0, [this] { itemPackClick(); });
    itemSort = item("itemSort", "Сортировка", makeShortCut(ui::vk::F3, ui::shift::None), [this] { grd->ShowSortMenu(); });
    itemImport = item("itemImport", "Импорт из текстового файла", makeShortCut('T', ui::shift::Ctrl),
                      [this] { itemImportClick(); });
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;
    // A default that can be replaced after construction; itemStatusClick calls it with the lines
    // that refuse a closing, and checks that it is set.
    ShowErrors = [](const std::vector<std::string>& Lines, const std::string& Caption) {
        if (!Lines.empty()) ShowInfoMemo(Lines, Caption);
    };
    qRevision.AutoApplyUpdatesOnPost = true;
    qRevision.AutoCommitUpdatesOnPost = true;
    makeColumns();
    // A register of one object of accounting keeps its place apart.
    keepPlace(*this);
}

TfrmRevision::~TfrmRevision() {
    // An exception leaving a destructor would end the program, so a failed close is logged and
    // goes no further.
    try {
        qRevision.close();
    } catch (...) {
        LogSwallowedError("the close of the revisions list");
    }
}

// A right counts when it is given under code 306 or under the register's own code: with IdRights
// 410, right 2 under either one is enough. When the two codes are equal the second question is
// skipped. A set Rights function replaces the user's rights altogether; with neither it nor a
// logged-in user the answer is false.
bool TfrmRevision::HasRight(int Right) const {
    auto has = [this](int Key, int R) {
        if (Rights) return Rights(Key, R);
        return Shop && Shop->User && Shop->User->HasRight(Key, R);
    };
    return has(306, Right) || (IdRights != 306 && has(IdRights, Right));
}

// Gives 0 for a closed or empty list, so callers test the id instead of the state of the query
// before they touch the current row.
int TfrmRevision::CurrentId() const {
    if (!qRevision.active() || qRevision.isEmpty()) return 0;
    const db::Field* f = qRevision.findField("ID");
    return f ? db::intOf(*f) : 0;
}

// ISPARTIAL and STATUS hold numbers; the words shown in these columns come from the text handlers
// that SetSection attaches when the query opens.
void TfrmRevision::makeColumns() {
    grd->ClearColumns();
    auto add = [&](const char* field, const char* caption, int width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setTitleAlignment(ui::Alignment::Center);
        if (width > 0) c->setWidth(width);
        return c;
    };
    add("DATEDOC", "Дата", 90);
    add("NDOC", "Номер", 90);
    add("PRIM", "Примечание", 250);
    add("ISPARTIAL", "Тип ревизии", 100);
    add("SUMMAREAL", "Сумма по ревизии", 110);
    add("STATUS", "Статус", 90);
}

// Runs on every SetSection. Right 1 is for editing, 2 for inserting and copying, 3 for deleting, 5
// for closing, 6 for reopening. The matching command methods ask for these rights again, so a new
// command needs its check in both places.
void TfrmRevision::setCommands() {
    nav->Buttons(nbInsert1)->setVisible(HasRight(2));
    nav->Buttons(nbCopy1)->setVisible(HasRight(2));
    nav->Buttons(nbDelete1)->setVisible(HasRight(3));
    nav->Buttons(nbEdit1)->setVisible(HasRight(1));
    itemEditHeader->setEnabled(HasRight(1));
    itemGroups->setEnabled(HasRight(1));
    // One command both closes and reopens, so either right enables it; itemStatusClick then asks
    // for the right that fits the row's status.
    itemStatus->setEnabled(HasRight(5) || HasRight(6));
    itemRecalc->setEnabled(HasRight(1));
    itemPack->setEnabled(HasRight(1));
    // Printing and the export to Excel are locked only when the shop has rights on printing
    // switched on and right 24 is missing; with the switch off the right is not looked at.
    const bool printLocked = Shop && Shop->UseRightsOnPrint && !HasRight(24);
    nav->Buttons(nbPrint1)->SetLocked(printLocked);
    nav->Buttons(nbExcel1)->SetLocked(printLocked);
    // The declaration input is asked under the register's own code alone.
    const bool alcohol = Rights ? Rights(IdRights, 30) : (Shop && Shop->User && Shop->User->HasRight(IdRights, 30));
    btnAlcohol->setVisible(alcohol);
    // Import needs both the common setting and right 393 under key 3. The setting is read with
    // false as its default, so the command stays hidden until it is switched on.
    bool importOn = false;
    if (Shop && Shop->csCommonSetting)
        importOn = Shop->csCommonSetting->ReadBool("ИМПОРТ", "ImportUseInReestr", false,
                                                   "Использовать импорт из текстового файла в реестрах");
    const bool importRight = Rights ? Rights(3, 393) : (Shop && Shop->User && Shop->User->HasRight(3, 393));
    itemImport->setVisible(importOn && importRight);
    itemImport->setEnabled(importOn && importRight);
}

// The one place that loads the window: it reads the names and the price group, refills both
// pickers, applies the rights, then opens the list. The pickers come back here through
// objectsChange and sectionsChange, so it must be able to run many times on the same window.
void TfrmRevision::SetSection(int IdType, int Section) {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    IdTypeOper = IdType;
    IdSection = Section;
    TcsViewQuery& type = Shop->GetTypeOper(IdTypeOper);
    // An id without a row gives an empty name, and below a price id of 0, instead of a read from
    // an empty query.
    NameTypeOper = type.isEmpty() ? "" : Trim(type["NAME"].asString());
    IdShopCena = type.isEmpty() ? 0 : db::intOf(type["IDSHOPCENA"]);
    TcsViewQuery& section = Shop->GetCommonSpr(IdSection);
    NameSection = section.isEmpty() ? "" : Trim(section["NAME"].asString());
    // Starts from an empty group before ReadShops fills it, so no price setting of the section
    // shown before can carry over.
    PriceGroup = Shops();
    Shop->ReadShops(IdShopCena, PriceGroup);
    setCaption("Ревизии " + NameTypeOper + " " + NameSection);
    // The bar's pickers follow.
    ObjectIds.clear();
    std::vector<std::string> names;
    // Picked up in the loop below from the row of the current object, and used to select its
    // sections. It stays 0 when that object is not among the listed ones.
    int typeSpr = 0;
    for (const auto& r : SelectRows(Shop->DatabaseName(), "SELECT id, status, code, name, type_spr FROM Type_oper "
                                                          "where Has_row = 1 and status >= 0 order by name")
                             .Rows) {
        // The numbers in r[...] follow the order of the SELECT list: 0 is id, 3 is name, 4 is
        // type_spr. Ids and names are added in step, so item i of the box belongs to ObjectIds[i];
        // objectsChange relies on this.
        ObjectIds.push_back(int(r[0].asInt64()));
        names.push_back(Trim(r[3].asString()));
        if (ObjectIds.back() == IdTypeOper) typeSpr = int(r[4].asInt64());
    }
    // The handler is taken off while the box is filled. Otherwise a change event from setItems or
    // setItemIndex could call objectsChange, which would start SetSection again in the middle of
    // this run.
    auto keep = cbObjects->OnChange;
    cbObjects->OnChange = nullptr;
    cbObjects->setItems(names);
    for (size_t i = 0; i < ObjectIds.size(); ++i)
        if (ObjectIds[i] == IdTypeOper) cbObjects->setItemIndex(int(i));
    cbObjects->OnChange = keep;
    SectionIds.clear();
    names.clear();
    for (const auto& r : SelectRows(Shop->DatabaseName(), "SELECT id, status, code, name, id_type FROM commonspr "
                                                          "where id_type = :type_spr and status >= 0 order by name",
                                    {{"type_spr", db::Value(typeSpr)}})
                             .Rows) {
        SectionIds.push_back(int(r[0].asInt64()));
        names.push_back(Trim(r[3].asString()));
    }
    // The same precaution for the sections: sectionsChange also ends in SetSection.
    keep = cbSections->OnChange;
    cbSections->OnChange = nullptr;
    cbSections->setItems(names);
    for (size_t i = 0; i < SectionIds.size(); ++i)
        if (SectionIds[i] == IdSection) cbSections->setItemIndex(int(i));
    cbSections->OnChange = keep;
    setCommands();
    // The query may still be open on the previous section, so it is closed before its database,
    // text and parameter change.
    qRevision.close();
    qRevision.SetDatabaseName(Shop->DatabaseName());
    qRevision.SetSqlText("SELECT * FROM Revision\nWHERE IdSection = :IdSection\nORDER BY DateDoc");
    qRevision.ParamByName("IdSection")->set(IdSection);
    // Attached through afterOpen, so the formats are set again on the fields each time RefreshList
    // closes and reopens the query.
    qRevision.afterOpen = [this](db::DataSet&) {
        if (db::Field* f = qRevision.findField("ISPARTIAL"))
            f->setOnGetText([](const db::Field& F, bool) {
                // 0 reads as a full revision and 1 as a partial one; null or another number is
                // shown as "(...)".
                if (F.isNull()) return std::string("(...)");
                const int v = F.asInteger();
                return std::string(v == 0 ? "Полная" : v == 1 ? "Выборочная" : "(...)");
            });
        if (db::Field* f = qRevision.findField("STATUS"))
            f->setOnGetText([](const db::Field& F, bool) {
                // Only a stored 0 is shown as a draft; null and every other number read as closed.
                return std::string(!F.isNull() && F.asInteger() == 0 ? "Черновик" : "Закрыт");
            });
        if (db::Field* f = qRevision.findField("SUMMAREAL")) f->setDisplayFormat("0.00");
    };
    openRevisions();
    // The list is ordered by DateDoc, so the last row is the latest revision, the one selected at
    // first.
    qRevision.last();
    if (Shop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](ui::Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qRevision;
        AddReportHotKeys(*Shop, ppp, "", kRevisionReportFolder, false, host);
    }
    StatusBar->ShowShortcuts();
}

// Moves to the first section, by name, of the chosen object. The choice is made in the database
// because the section box still holds the sections of the previous object; SetSection refills it.
void TfrmRevision::objectsChange() {
    const int i = cbObjects->itemIndex();
    if (i < 0 || i >= int(ObjectIds.size()) || !Shop) return;
    const int idType = ObjectIds[size_t(i)];
    const db::Value typeSpr = SelectOneValue(Shop->DatabaseName(), "SELECT type_spr FROM Type_oper WHERE Id = :Id",
                                             {{"Id", db::Value(idType)}});
    // A null type_spr matches no row, as an SQL comparison with null is not true, and the result
    // is then section 0.
    const db::Value first = SelectOneValue(Shop->DatabaseName(),
                                           "SELECT FIRST 1 id FROM commonspr where id_type = :type_spr and status >= 0 "
                                           "order by name",
                                           {{"type_spr", typeSpr}});
    // Section 0 stands for an object without sections; navBtnInsert refuses to add a revision
    // there.
    SetSection(idType, first.isNull() ? 0 : int(first.asInt64()));
}

void TfrmRevision::sectionsChange() {
    const int i = cbSections->itemIndex();
    // An index of -1 means nothing is selected; it must be refused before the cast to size_t turns
    // it into a huge number.
    if (i < 0 || i >= int(SectionIds.size())) return;
    SetSection(IdTypeOper, SectionIds[size_t(i)]);
}

// Reads the list anew and goes back to the row by its id, since its position may have moved.
// Before the first SetSection there is no SQL text, and the call does nothing.
void TfrmRevision::RefreshList() {
    if (!qRevision.active() && qRevision.SqlText().empty()) return;
    const int current = CurrentId();
    qRevision.close();
    openRevisions();
    if (current > 0) qRevision.locate("ID", db::Value(current));
}

void TfrmRevision::openRevisions() {
    try {
        qRevision.open();
        return;
    } catch (const std::exception& e) {
        // A connection the server dropped is restored, and the list read
        // once more; a second failure goes to the caller.
        LogSwallowedError(std::string("TfrmRevision: the list of revisions: ") + e.what());
    }
    // The failed query is closed before the connection is checked, so the second open does not
    // start from a half-opened state.
    qRevision.close();
    if (Shop) Shop->CheckConnection();
    qRevision.open();
}

// Both checks have to agree: the shop-wide one, then the one for this object and section, which is
// not asked if the first refuses. Shop must be set, as it is dereferenced without a test.
bool TfrmRevision::datesAllow(TDateTime Date) {
    TShopDoc& doc = ShopDocOf(*Shop);
    return doc.CheckGlobalDateActual(0, Date) && doc.CheckDateActual(IdTypeOper, IdSection, Date, true);
}

// One card serves three modes and works directly on the current row of qRevision. The caller
// therefore prepares the row first: append for a new revision, edit for a change, nothing for a
// view. The result is true only when the card was closed with Ok.
bool TfrmRevision::headerCard(bool IsNew, bool ViewOnly) {
    auto* card = ui::app().createForm<TfrmRevisionHeaderKart>("frmRevisionHeaderKart");
    card->Shop = Shop;
    card->Service = Service.get();
    card->Row = &qRevision;
    card->IdSection = IdSection;
    card->IdTypeSection = IdTypeOper;
    card->IdShopCena = IdShopCena;
    card->IsNew = IsNew;
    card->ViewOnly = ViewOnly;
    card->setCaption(IsNew      ? "Ввод новой ревизионной ведомости"
                     : ViewOnly ? "Просмотр ревизионной ведомости"
                                : "Редактирование ревизионной ведомости");
    // The answer is taken before the card is released. Clearing the name first leaves it free for
    // the next card.
    const bool ok = card->showModal() == ui::mr::Ok;
    card->setName("");
    card->release();
    // A row the card left in editing is given up.
    if (qRevision.editing()) qRevision.cancel();
    return ok;
}

void TfrmRevision::navBtnInsert() {
    if (!HasRight(2) || IdSection <= 0) return;
    // The row is appended and given its defaults before the card opens, so the card shows them. If
    // the user gives up, headerCard cancels the row, and only the id already taken from the
    // generator is spent.
    qRevision.append();
    // A field that is absent from the query's result is passed over.
    auto set = [this](const char* Name, const db::Value& Value) {
        if (db::Field* f = qRevision.findField(Name)) f->setValue(Value);
    };
    set("ID", db::Value(Shop->idGenerator().NextId("Revision")));
    set("IDSECTION", db::Value(IdSection));
    set("DATEDOC", db::Value::date(TDateTime::today(), DatePart::Date));
    set("STATUS", db::Value(0));
    set("ISPARTIAL", db::Value(1));
    // A group priced by columns is counted at its base column when it has
    // one: that column is the one that always holds prices.
    int column = 1;
    if (PriceGroup.KindCena != 0) {
        const TPriceListSetting& prices = Shop->PriceSetting(IdShopCena);
        // The base column is taken only if it lies within 1..NPrice: with 5 columns a base of 3
        // gives 3, while 0 or 6 leaves column 1.
        if (prices.NPriceBasic > 0 && prices.NPriceBasic <= prices.NPrice) column = prices.NPriceBasic;
    }
    set("NPRICE", db::Value(column));
    // Logged only after Ok. The new row is still current then, so CurrentId gives its id.
    if (headerCard(true, false) && Shop->User)
        Shop->User->WriteDocAction(0, CurrentId(), 2, "Revision", "Ввод ревизионной ведомости", 0);
}

void TfrmRevision::navBtnCopy() {
    const int id = CurrentId();
    if (!HasRight(2) || id < 1) return;
    auto* dialog = ui::app().createForm<TfrmRevisionCopy>("frmRevisionCopy");
    const bool ok = dialog->showModal() == ui::mr::Ok;
    // Both choices are read before release, since the dialog must not be touched after it.
    const bool onlyCounted = dialog->OnlyCounted(), copyKol = dialog->CopyKol();
    dialog->setName("");
    dialog->release();
    if (!ok) return;
    const int copy = Service->CopyRevision(id, onlyCounted, copyKol);
    RefreshList();
    // RefreshList returns to the source revision; the selection moves on to the copy only when the
    // service gave back an id above 0.
    if (copy > 0) qRevision.locate("ID", db::Value(copy));
}

// The checks go from cheap to costly: right, status, dates, the question, and last the
// transaction. The status tested here is the one the list has loaded, so it is tested again in the
// database below.
void TfrmRevision::navBtnDelete() {
    const int id = CurrentId();
    if (!HasRight(3) || id <= 0) return;
    if (db::intOf(qRevision["STATUS"]) != 0) {
        ShowInfo("Удалять можно только документы со статусом 'Черновик'");
        return;
    }
    if (!datesAllow(qRevision["DATEDOC"].asDateTime())) return;
    // Only answer 1, the first button, goes on; any other way out of the dialog keeps the
    // revision.
    if (AnyDialog("Удаление записи", "Удалить ревизию ?", "Да(bkYes),!?Нет(bkNo)") != 1) return;
    try {
        // The object lives to the end of the try block, so it is already destroyed when the catch
        // shows its error.
        const auto wait = ShowWaitMessage("Удаление данных");
        // The rows and the header go together, and only while it is still
        // a draft: a closing on another workstation meanwhile wins.
        TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
        OwnGlobalTransaction tx(conn);
        TcsViewQuery lock;
        lock.SetSQLConnection(&conn);
        // Sets Status to itself: nothing changes, but the row is locked until the transaction
        // ends, and the count tells whether it is still a draft. 1 means it is; 0 means it was
        // closed or deleted meanwhile.
        lock.SetSQL("UPDATE Revision SET Status = Status WHERE Id = :Id AND Status = 0");
        lock.ParamByName("Id") = id;
        if (lock.ExecSQL() != 1) {
            // The transaction ends before the message, so no lock is held while the user reads it.
            tx.rollback();
            ShowInfo("Удалять можно только документы со статусом 'Черновик'");
            RefreshList();
            return;
        }
        // The rows go before the header they point to through IdRev, so there is no moment when
        // rows are left without it.
        for (const char* sql : {"DELETE FROM Revision_R WHERE IdRev = :Id", "DELETE FROM Revision WHERE Id = :Id"}) {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL(sql);
            q.ParamByName("Id") = id;
            q.ExecSQL();
        }
        tx.commit();
    } catch (const std::exception& e) {
        ShowError("Ошибка при удалении строк ревизии: " + std::string(e.what()));
        return;
    }
    // Written after the commit, so a refused or failed deletion leaves no entry in the log.
    if (Shop->User) Shop->User->WriteDocAction(0, id, 3, "Revision", "", 0);
    RefreshList();
}

// The status and the dates matter for editing alone; a closed revision or one from a locked period
// can still be viewed. The log entry is made when the sheet opens for editing, whether or not
// something is changed in it.
void TfrmRevision::ShowRevision(bool ReadOnly) {
    const int id = CurrentId();
    if (id <= 0) return;
    if (!ReadOnly) {
        if (db::intOf(qRevision["STATUS"]) != 0) {
            ShowInfo("Редактировать можно только документ со статусом <Черновик>");
            return;
        }
        if (!datesAllow(qRevision["DATEDOC"].asDateTime())) return;
        if (Shop->User) Shop->User->WriteDocAction(0, id, 1, "Revision", "", 0);
    }
    OpenRevisionSheet(*this, ReadOnly);
}

void TfrmRevision::navBtnEdit() {
    const int id = CurrentId();
    if (!HasRight(1) || id <= 0) return;
    // A partial revision with no groups gets the choice of groups first. ShowRevision runs
    // afterwards in either case and makes its own checks of status and dates.
    if (db::intOf(qRevision["ISPARTIAL"]) == 1 && Trim(qRevision["LABELGRUPS"].asString()).empty()) {
        ShowInfo("Введите перечень групп для проведения ревизии");
        itemGroupsClick();
    }
    ShowRevision(false);
}

void TfrmRevision::itemViewClick() { ShowRevision(true); }

void TfrmRevision::itemViewHeaderClick() {
    if (CurrentId() <= 0) return;
    headerCard(false, true);
}

void TfrmRevision::itemEditHeaderClick() {
    if (!HasRight(1) || CurrentId() < 1) return;
    if (db::intOf(qRevision["STATUS"]) != 0) {
        ShowInfo(kDraftOnly);
        return;
    }
    if (!datesAllow(qRevision["DATEDOC"].asDateTime())) return;
    // The row must be in editing before the card opens on it; headerCard cancels the editing if
    // the card leaves it unfinished.
    qRevision.edit();
    headerCard(false, false);
}

// For partial drafts only. The categories allowed for the section become a filter, the user
// chooses within it, and the chosen list is stored in LABELGRUPS of the header.
void TfrmRevision::itemGroupsClick() {
    if (!HasRight(1) || CurrentId() <= 0) return;
    if (db::intOf(qRevision["ISPARTIAL"]) != 1) {
        ShowInfo("Группы назначаются только для выборочных ревизий");
        return;
    }
    if (db::intOf(qRevision["STATUS"]) != 0) {
        ShowInfo(kDraftOnly);
        return;
    }
    try {
        // The section's categories limit the choice; the filter is built
        // from their ids alone.
        std::string filter;
        const db::Value categories = SelectOneValue(Shop->DatabaseName(),
                                                    "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                                    {{"Id", db::Value(IdSection)}});
        std::string ids;
        // Parts that are not made of digits alone are dropped, so the text put into the SQL holds
        // nothing but numbers and commas: "12, 7,x5," becomes "12,7" and the filter "Id IN
        // (12,7)".
        for (const std::string& part : SplitText(categories.isNull() ? "" : categories.asString(), ','))
            if (const std::string t = Trim(part); !t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
                ids += (ids.empty() ? "" : ",") + t;
        // With no ids left the filter stays empty, because "Id IN ()" is not valid SQL.
        if (!ids.empty()) filter = "Id IN (" + ids + ")";
        if (!Shop->ShopLabel) throw std::runtime_error("Нет справочника товаров");
        const std::string chosen = Shop->ShopLabel->ChooseCategories(Trim(qRevision["LABELGRUPS"].asString()), filter);
        // Editing begins after the choice, so the row is not held in editing while the dialog is
        // open, and an error in the dialog leaves nothing to undo.
        qRevision.edit();
        qRevision["LABELGRUPS"].setAsString(chosen);
        if (Trim(qRevision["PRIM"].asString()).empty()) qRevision["PRIM"].setAsString(" ");
        if (!PostRevisionHeader(ConnectionByName(Shop->DatabaseName()), qRevision, false)) RefreshList();
    } catch (const std::exception& e) {
        // The error may have come before edit(), hence the test before cancel.
        if (qRevision.editing()) qRevision.cancel();
        ShowError("Произошла ошибка при вводе списка групп по ревизии: " + std::string(e.what()));
    }
}

// The current status decides the direction: 0 closes, 1 reopens, and another value only refreshes
// the list.
void TfrmRevision::itemStatusClick() {
    const int id = CurrentId();
    if (id <= 0 || !Service) return;
    if (!datesAllow(qRevision["DATEDOC"].asDateTime())) return;
    const int status = db::intOf(qRevision["STATUS"]);
    auto logAction = [this](int Id, int Action, const char* Text) {
        if (Shop && Shop->User) Shop->User->WriteDocAction(0, Id, Action, "Revision", Text, 0);
    };
    if (status == 0) {
        // Places are checked only for a revision counted by cell. Either a found duplicate or a
        // failed query stops the closing, since without the answer the check has not been passed.
        if (db::intOf(qRevision["ISKARTBYCELL"]) == 1) {
            std::vector<std::string> lines;
            try {
                lines = RevisionDuplicatePlaces(*Shop, id);
            } catch (const std::exception& e) {
                ShowError(e.what());
                return;
            }
            if (!lines.empty()) {
                if (ShowErrors) ShowErrors(lines, "Обнаружены ошибки");
                return;
            }
        }
        bool changed = false;
        // The total is brought up to date before closing and before right 5 is asked. The changed
        // flag is not needed here, because the list is refreshed at the end in any case.
        Service->RecalcSummaReal(id, changed);
        if (!HasRight(5)) {
            ShowInfo("Уточните свои права у администратора");
        } else if (PriceGroup.KindCena != 0 || Service->CheckWrongPrices(id)) {
            // A group priced by its price list closes without the price
            // check; the log says so with a closing entry of the register.
            if (Service->CloseRevision(id) && PriceGroup.KindCena != 0) logAction(id, 5, "Закрытие ревизионной ведомости");
        }
    } else if (status == 1) {
        if (!HasRight(6)) ShowInfo("Уточните свои права у администратора");
        else if (Service->ReopenRevision(id) && PriceGroup.KindCena != 0)
            logAction(id, 6, "Открытие ревизионной ведомости");
    }
    RefreshList();
}

void TfrmRevision::itemRecalcClick() {
    const int id = CurrentId();
    if (!HasRight(1) || id <= 0) return;
    if (db::intOf(qRevision["STATUS"]) != 0) {
        ShowInfo(kDraftOnly);
        return;
    }
    bool changed = false;
    Service->RecalcSummaReal(id, changed);
    // Reads the list again only when the stored total really changed.
    if (changed) RefreshList();
}

void TfrmRevision::itemPackClick() {
    const int id = CurrentId();
    if (!HasRight(1) || id < 1) return;
    // The opposite of the other commands: packing refuses a draft and works on closed revisions.
    if (db::intOf(qRevision["STATUS"]) == 0) {
        ShowInfo("Операция разрешена только для документов в статусе <Закрыт>");
        return;
    }
    Service->PackRevision(id);
    RefreshList();
}

void TfrmRevision::itemImportClick() {
    TShop* shop = Shop ? Shop : MainShop;
    if (!shop) return;
    TcsImportFromTextFile import(*shop);
    import.ImportFiles("", true);
    RefreshList();
}

void TfrmRevision::btnAlcoholClick() {
    const int id = CurrentId();
    if (id <= 0 || !Shop) return;
    ShowAlcoholParties(*Shop, 1, id);
    RefreshList();
}

void TfrmRevision::PreviewReport(int ReportId) {
    if (!Shop) return;
    // The parameters are passed as text; with no current row IdRevision is "0".
    PreviewListReport(ReportId, {{"IdSection", std::to_string(IdSection)}, {"IdRevision", std::to_string(CurrentId())}},
                      &qRevision);
}

// There is one window for each object argument: 5 gives "frmRevision_5", while 0 or less share
// "frmRevision". A window found open keeps the service and rights code it was created with, and
// only its section is set anew.
TfrmRevision* OpenRevisionRegister(TShop& Shop, int IdRights, int IdTypeOperArgument, const TAskSectionChoice& Choice) {
    const std::string name = IdTypeOperArgument > 0 ? "frmRevision_" + std::to_string(IdTypeOperArgument) : "frmRevision";
    TfrmRevision* w = nullptr;
    // The type is tested along with the name, so a form of another class under the same name is
    // not taken.
    for (ui::Form* f : ui::app().forms())
        if (auto* r = dynamic_cast<TfrmRevision*>(f); r && UpperCaseRus(r->name()) == UpperCaseRus(name)) w = r;
    if (!w) {
        // Shop, Service and IdRights are filled before SetSection below, which uses the shop to
        // read the data and the rights code to set the commands.
        w = ui::app().createForm<TfrmRevision>(name);
        w->Shop = &Shop;
        w->Service = std::make_unique<TShopRevision>(Shop);
        w->Service->ReadSettings();
        w->Service->IdRights = IdRights;
        w->IdRights = IdRights;
    }
    w->SetSection(Choice.IdTypeOper, Choice.IdSection);
    w->show();
    return w;
}

// Checks the settings with a temporary service before anything is opened; a register that opens
// creates a service of its own.
void ShowRevisions(TShop& Shop, int IdTypeOper, int IdRights) {
    TShopRevision revision(Shop);
    revision.ReadSettings();
    if (!revision.IsConfigured) {
        // Where the missing lists are set, by their captions.
        std::string missing;
        // Each missing setting goes on its own line: A and B give "\n<A>\n<B>" after the text.
        for (const std::string& m : revision.MissingSettings) missing += "\n<" + m + ">";
        ShowWarning("Настройте параметры ввода ревизии\n\nВ \"Настройка\" > \"Общие параметры системы\", раздел "
                    "\"РЕВИЗИЯ\", не заданы:" +
                    missing);
        return;
    }
    revision.ShowRevisionList(IdTypeOper, IdRights);
}
