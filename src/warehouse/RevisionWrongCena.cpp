/*
 * Shows the counted rows whose price differs from the accounting price in a modal, read-only list
 * and reports whether the user confirmed the correction. The entry function at the end creates the
 * form, hands it the shop and the revision, has the rows copied into an in-memory dataset, and
 * waits for a button. Nothing here changes a price: the caller gets only true or false and acts on
 * it. The grid, the navigator and the report preview work on the same dataset, so the row chosen
 * in the grid is the one a report receives.
 */
#include "warehouse/RevisionWrongCena.h"

#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/FieldReaders.h"
#include "reports/PreviewListReport.h"
#include "warehouse/RevisionLabel.h"

#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "warehouse/ShopRevision.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The folder of the report list whose reports the list previews.
constexpr int kWrongCenaReports = 26;

} // namespace

// Only the controls are built here. The grid has no columns and the dataset no fields until Fill
// runs.
TfrmRevisionWrongCena::TfrmRevisionWrongCena(Component* owner) : TFormKart(owner) {
    setCaption("Несоответствие цен");
    setClientSize(640, 420);
    setHelpContext(*this, 306);
    dsRows.setDataSet(&Rows);
    lblInfo = add<Label>("lblInfo");
    lblInfo->setAlign(Align::Top);
    lblInfo->setCaption("Перечень позиций, цена на которые не соответствует учетной. Несоответствия необходимо устранить вручную или автоматически, нажав на кнопку \"Исправить\"");
    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    // The mask leaves only the buttons for moving, printing and previewing, as the list is not
    // edited.
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1));
    nav->SetDataSource(&dsRows);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Исправить");
    BtnOk1->setBounds(440, 8, 90, 26);
    // The modal result closes the window by itself, and ShowRevisionWrongCena tests for this
    // value.
    BtnOk1->setModalResult(mr::Ok);
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(540, 8, 90, 26);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsRows);
    grd->setRowSelect(true);
    // Print: the list as the grid shows it; preview: the reports of the list.
    nav->Grid = grd;
    nav->OnBtnPreview = [this](Component*) { PreviewReport(); };
}

// Gathers the report variables from the open counting sheet if there is one, otherwise from the
// database. Without a shop there is no connection to ask, so nothing is previewed.
void TfrmRevisionWrongCena::PreviewReport() {
    if (!Shop) return;
    std::map<std::string, std::string> variables;
    // The revision's sheet holds what its reports see; without one open the
    // revision itself tells.
    if (TfrmRevisionLabel* sheet = RevisionSheetOf(IdRevision)) {
        variables = {{"IdSection", std::to_string(sheet->IdSection)},
                     {"IdType", std::to_string(sheet->IdTypeOper)},
                     {"NameSection", sheet->NameSection},
                     {"IdShop", std::to_string(sheet->IdShop)}};
    } else {
        // The outer join keeps a revision whose section is not found in CommonSpr; its type then
        // comes out as "0" and its name as empty text.
        const TSelectedRows r = SelectRows(Shop->DatabaseName(),
                                           "SELECT r.IdSection, s.Id_Type, s.Name, r.IdShop FROM Revision r LEFT OUTER "
                                           "JOIN CommonSpr s ON s.Id = r.IdSection WHERE r.Id = :Id",
                                           {{"Id", db::Value(IdRevision)}});
        auto text = [&](size_t i) { return r.Empty() || r.Rows[0][i].isNull() ? std::string() : Trim(r.Rows[0][i].asString()); };
        // Indexes follow the order of the SELECT: 0 section, 1 type, 2 name, 3 shop. A missing row
        // or a null gives "0", so numeric variables are never empty.
        auto number = [&](size_t i) { return r.Empty() || r.Rows[0][i].isNull() ? std::string("0") : r.Rows[0][i].asString(); };
        variables = {{"IdSection", number(0)}, {"IdType", number(1)}, {"NameSection", text(2)}, {"IdShop", number(3)}};
    }
    // Set after the branches, because each of them assigns the whole map and would wipe it out.
    variables["IdLabel"] = std::to_string(Rows.active() && !Rows.isEmpty() ? db::intOf(Rows, "IdLabel") : 0);
    // The values also go into the shared report variables, besides being handed to the preview
    // directly.
    for (const auto& [name, value] : variables) ReportVariables().Set(name, ::Variant(value));
    PreviewListReport(kWrongCenaReports, variables, &Rows);
}

// Can be called again on the same form: the old data is closed and its field definitions are
// dropped before new ones are added, and createDataSet comes after the last definition.
void TfrmRevisionWrongCena::Fill(const std::vector<TWrongCena>& List) {
    Rows.close();
    Rows.fieldDefs().clear();
    Rows.addFieldDef("IdLabel", db::FieldType::Integer);
    Rows.addFieldDef("IdRow", db::FieldType::Integer);
    Rows.addFieldDef("CodeLabel", db::FieldType::String, 13);
    Rows.addFieldDef("NameLabel", db::FieldType::String, 50);
    Rows.addFieldDef("CenaUchet", db::FieldType::Float);
    Rows.addFieldDef("CenaRev", db::FieldType::Float);
    Rows.addFieldDef("KolRev", db::FieldType::Float);
    // The rows are only shown, so no log of changes is kept.
    Rows.setLogChanges(false);
    Rows.createDataSet();
    for (const TWrongCena& r : List) {
        Rows.append();
        Rows.fieldByName("IdLabel").setAsInteger(r.IdLabel);
        Rows.fieldByName("IdRow").setAsInteger(r.IdRow);
        Rows.fieldByName("CodeLabel").setAsString(r.CodeLabel);
        Rows.fieldByName("NameLabel").setAsString(r.NameLabel);
        Rows.fieldByName("CenaUchet").setAsFloat(r.CenaUchet);
        Rows.fieldByName("CenaRev").setAsFloat(r.CenaRev);
        Rows.fieldByName("KolRev").setAsFloat(r.KolRev);
        Rows.post();
    }
    // Appending leaves the last row current; the list should open at its beginning.
    Rows.first();
    grd->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    // IdLabel and IdRow get no column but stay in the dataset, where PreviewReport reads IdLabel.
    for (Col c : {Col{"CodeLabel", "Код", 90}, Col{"NameLabel", "Наименование", 250}, Col{"CenaUchet", "Цена учетная", 90},
                  Col{"CenaRev", "Цена рев.", 90}, Col{"KolRev", "Кол-во рев.", 90}}) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
    }
    setActiveControl(grd);
}

// The shop and the revision are set before the window opens, since the preview button depends on
// them. Closing the window in any way other than "Исправить" gives false.
bool ShowRevisionWrongCena(TShop& Shop, const std::vector<TWrongCena>& List, int IdRev) {
    auto* w = app().createForm<TfrmRevisionWrongCena>("frmRevisionWrongCena");
    w->Shop = &Shop;
    w->IdRevision = IdRev;
    w->Fill(List);
    // The answer is kept in a local before the form is released.
    const bool ok = w->showModal() == mr::Ok;
    w->setName("");
    w->release();
    return ok;
}
