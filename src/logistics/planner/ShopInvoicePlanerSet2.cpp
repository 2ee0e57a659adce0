#include "logistics/planner/ShopInvoicePlanerSet2.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/DbfFile.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopSprPanelCode.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/csFileDialog.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csPanelFewCode.h"
#include "users/User.h"

#include <filesystem>

using namespace qx::ui;

namespace {

constexpr const char* kProfileSection = "ShopInvoicePlaner";

} // namespace

std::string PlannerProfileLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines)
        if (const std::string t = Trim(line); !t.empty()) text += t + ";";
    return text;
}

std::vector<std::string> PlannerProfileLinesOf(std::string_view Text) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= Text.size()) {
        const size_t at = Text.find(';', from);
        const std::string item = Trim(std::string(Text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
        if (!item.empty()) out.push_back(item);
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    return out;
}

TfrmShopInvoicePlanerSet2::TfrmShopInvoicePlanerSet2(Component* owner) : TfrmShopInvoicePlanerSet(owner) {
    setCaption("Планирование заказов поставщику");
    setBorderStyle(BorderStyle::Dialog);
    setHelpContext(*this, 97);
    setClientSize(640, 560);
    // The shipment dialog's controls go onto the page "Установки".
    std::vector<Control*> own;
    for (Control* c : children()) own.push_back(c);
    pgc = add<PageControl>("pgc");
    pgc->setBounds(0, 0, 640, 516);
    tsSettings = pgc->addPage("tsSettings", "Установки");
    tsExtra = pgc->addPage("tsExtra", "Дополнительно");
    for (Control* c : own)
        if (c != BtnOk1 && c != BtnCancel1) c->setParent(tsSettings);
    BtnOk1->setBounds(442, 526, 85, 26);
    BtnCancel1->setBounds(535, 526, 85, 26);
    // Customers are always chosen; the documents take the planning's date.
    for (Control* c : std::initializer_list<Control*>{dtpDateDoc, rdbChoice, chbLookStatus0}) c->setVisible(false);
    if (Control* l = tsSettings->find<Control>("lblDateDoc")) l->setVisible(false);
    if (Control* l = tsSettings->find<Control>("lblMoves")) static_cast<Label*>(l)->setCaption("Виды движения заказов");
    cmbMoves->setHint("Вид движения \"Заказ поставщику\", в который попадут сформированные документы");
    caption(tsSettings, "lblMovesOut", "Заказы от покупателей", 330, 88, 140);
    cmbMovesOut = tsSettings->add<LookupComboBox>("cmbMovesOut");
    cmbMovesOut->setBounds(470, 88, 150, 24);
    cmbMovesOut->setHint("Вид движения \"Заказы от покупателей\" для заказов покупателей сверх их заказа");
    caption(tsSettings, "lblSprIn", "Поставщик", 8, 290, 170);
    cmbTypeOperSprIn = tsSettings->add<LookupComboBox>("cmbTypeOperSprIn");
    cmbTypeOperSprIn->setBounds(180, 290, 180, 24);
    pnlSprIn = tsSettings->add<TShopCommonSprPanelCode>("pnlSprIn");
    pnlSprIn->setBounds(370, 288, 250, 26);
    pnlSprIn->SetFieldName("NAME");
    btnKontragents->setBounds(440, 326, 180, 26);
    memoKontragents->setBounds(8, 360, 612, 110);

    caption(tsExtra, "lblSections", "Колонку количество остатка показывать по складам:", 8, 8, 400);
    pnlSections = tsExtra->add<TcsPanelFewCode>("pnlSections");
    pnlSections->setBounds(8, 30, 612, 26);
    pnlSections->TableName = "CommonSpr";
    pnlSections->SetFieldCode("Code");
    pnlSections->SetFieldName("Name");
    chbOnlyDbf = tsExtra->add<CheckBox>("chbOnlyDbf");
    chbOnlyDbf->setCaption("Только ТМЦ имеющиеся в таблице");
    chbOnlyDbf->setBounds(8, 66, 300, 20);
    edtDbfFile = tsExtra->add<Edit>("edtDbfFile");
    edtDbfFile->setBounds(8, 92, 480, 24);
    btnDbfFile = tsExtra->add<Button>("btnDbfFile");
    btnDbfFile->setCaption("Выбрать файл");
    btnDbfFile->setBounds(496, 91, 124, 26);
    const char* hint = "Настройка полей в виде: Поле из DBF=Поле из Label. Н-р: Name=FullName (Количество строк неограничено)";
    int top = 124;
    for (auto [memo, name, text] : {std::tuple{&memFieldsToCompare, "memFieldsToCompare", "Список полей для сравнения с DBF файлом"},
                                    std::tuple{&memFieldsToShow, "memFieldsToShow", "Список полей для показа из DBF файла"},
                                    std::tuple{&memFieldsToUpdate, "memFieldsToUpdate", "Список полей для обновления из DBF файла"}}) {
        caption(tsExtra, (std::string("lbl") + name).c_str(), text, 8, top, 400);
        *memo = tsExtra->add<Memo>(name);
        (*memo)->setBounds(8, top + 22, 612, 74);
        (*memo)->setHint(hint);
        top += 104;
    }
    caption(tsExtra, "lblCenaFromDBF", "Поле цены в DBF файле", 8, top, 170);
    edtCenaFromDBF = tsExtra->add<Edit>("edtCenaFromDBF");
    edtCenaFromDBF->setBounds(180, top, 200, 24);

    cmbMoves->OnChange = [this](Component*) { MakeTypeKontragentQuery(); };
    cmbMoves->OnExit = [this](Component*) { MakeTypeKontragentQuery(); };
    cmbMovesOut->OnChange = [this](Component*) { MakeTypeKontragentQuery(); };
    cmbMovesOut->OnExit = [this](Component*) { MakeTypeKontragentQuery(); };
    cmbTypeOperSprIn->OnChange = [this](Component*) { cmbTypeOperSprInChange(); };
    chbOnlyDbf->OnClick = [this](Component*) { chbOnlyDbfClick(); };
    btnDbfFile->OnClick = [this](Component*) { btnDbfFileClick(); };
    edtDbfFile->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::F2 && shift::keys(Shift) == shift::None) {
            btnDbfFileClick();
            Key = 0;
        }
    };
}

void TfrmShopInvoicePlanerSet2::openMoves(int IdTypeSection) {
    const TSqlParamValues p{{"IdTypeSection", qx::db::Value(IdTypeSection)}};
    fillLookup(*cmbMoves,
               "SELECT * FROM Moves WHERE TypeMove = '+' AND IsInvoice = 1 and IdTypeSection = :IdTypeSection and "
               "Status >= 0 ORDER BY Moves.Name",
               p);
    fillLookup(*cmbMovesOut,
               "SELECT * FROM Moves WHERE TypeMove = '-' AND IsInvoice = 1 and IdTypeSection = :IdTypeSection and "
               "Status >= 0 ORDER BY Moves.Name",
               p);
    movesType_ = IdTypeSection;
}

void TfrmShopInvoicePlanerSet2::AskSectionPanel1Exit() { TfrmShopInvoicePlanerSet::AskSectionPanel1Exit(); }

void TfrmShopInvoicePlanerSet2::MakeTypeKontragentQuery() {
    makeTypeKontragentQuery("SELECT Id, Name, CorrOper FROM Moves WHERE TypeMove = '-' AND IdTypeSection = "
                            ":IdTypeSection ORDER BY Id");
    // The supplier's objects of accounting: those the supplier order's kind
    // corresponds with.
    TSqlCondition c{"Type_oper.Status >= 0", {}};
    if (const int moves = keyOf(*cmbMoves); moves > 0) {
        const qx::db::Value corr =
            SelectOneValue(MainConnectionName, "SELECT CorrOper FROM Moves WHERE Id = :Id", {{"Id", qx::db::Value(moves)}});
        const std::string list = corr.isEmpty() ? std::string() : IdList::Parse(corr.asString()).Joined();
        if (const TSqlCondition ids = SQLWhereFromCommaString(list, "Id", "SprIn"); !ids.Empty())
            c = {ids.Text + " AND Type_oper.Status >= 0", ids.Params};
    }
    const int before = keyOf(*cmbTypeOperSprIn);
    fillLookup(*cmbTypeOperSprIn, "SELECT Id, Name, Type_spr FROM Type_oper WHERE " + c.Text + " ORDER BY Name", c.Params);
    if (keyOf(*cmbTypeOperSprIn) != before) cmbTypeOperSprInChange();
}

void TfrmShopInvoicePlanerSet2::cmbTypeOperSprInChange() {
    const int type = keyOf(*cmbTypeOperSprIn);
    if (type <= 0) return;
    const qx::db::Value kind =
        SelectOneValue(MainConnectionName, "SELECT Type_spr FROM Type_oper WHERE Id = :Id", {{"Id", qx::db::Value(type)}});
    pnlSprIn->SetIdTypeSpr(kind.isEmpty() ? 0 : int(kind.asInt64()));
}

void TfrmShopInvoicePlanerSet2::chbOnlyDbfClick() {
    const bool on = chbOnlyDbf->checked();
    for (Control* c : tsExtra->children())
        if (c != pnlSections && c != chbOnlyDbf && c->name() != "lblSections") c->setVisible(on);
}

void TfrmShopInvoicePlanerSet2::btnDbfFileClick() {
    const std::string name = Trim(edtDbfFile->text());
    edtDbfFile->setText(name);
    TcsOpenDialog dialog;
    dialog.Filter = "DBF|*.Dbf";
    dialog.DefaultExt = "dbf";
    if (!name.empty()) dialog.InitialDir = std::filesystem::path(name).parent_path().string();
    if (dialog.Execute()) edtDbfFile->setText(dialog.FileName);
}

void TfrmShopInvoicePlanerSet2::FormShow() {
    pgc->setActivePage(tsSettings);
    openMoves(0);
    MakeTypeKontragentQuery();
    // The supplier's reference kind is the goods cards' supplier one.
    if (MainShop)
        pnlSprIn->SetIdTypeSpr(MainShop->IdSprIn);
    // The warehouses whose stock can be shown.
    std::string filter;
    const TSelectedRows stores =
        SelectRows(MainConnectionName, "SELECT * FROM Type_oper WHERE Has_row = 1 AND Status >= 0");
    for (size_t i = 0; i < stores.Rows.size(); ++i)
        if (!stores.Field(i, "TYPE_SPR").isEmpty())
            filter += std::string(filter.empty() ? "" : " OR ") + "Id_Type=" + std::to_string(stores.Field(i, "TYPE_SPR").asInt64());
    pnlSections->SetFilterText("Status >= 0 AND (" + (filter.empty() ? std::string("Id_Type=0") : filter) + ")");
    try {
        readLayoutValues();
        auto stored = [this](const char* Name) { return Layout->ReadControlValue(Name); };
        for (auto [box, key] : {std::pair{cmbMoves, "cmbMoves.KeyValue"}, std::pair{cmbMovesOut, "cmbMovesOut.KeyValue"},
                                std::pair{cmbTypeOperSprIn, "cmbTypeOperSprIn.KeyValue"}})
            if (const int id = StrToIntSafe(stored(key)); id > 0) {
                box->setKeyValue(Variant(id));
                if (keyOf(*box) <= 0 && !box->keys().empty()) box->setKeyValue(box->keys().front());
            }
        cmbTypeOperSprInChange();
        if (const std::string code = stored("pnlSprIn.CodeText"); !code.empty()) pnlSprIn->SetCodeText(code);
        showKontragents();
        if (TUser* user = MainShop ? MainShop->User : nullptr) {
            std::string v;
            user->ReadProfileString(kProfileSection, "FileIsbnName", v, "");
            edtDbfFile->setText(v);
            user->ReadProfileString(kProfileSection, "SectionsIdForKoltek", v, "");
            pnlSections->SetIdList(IdList::Parse(v).Edged());
            user->ReadProfileString(kProfileSection, "CenaFromDBF", v, "");
            edtCenaFromDBF->setText(v);
            for (auto [memo, key] : {std::pair{memFieldsToCompare, "FieldsToCompare"}, std::pair{memFieldsToShow, "FieldsToShow"},
                                     std::pair{memFieldsToUpdate, "FieldsToUpdate"}}) {
                user->ReadProfileString(kProfileSection, key, v, "");
                memo->setLines(PlannerProfileLinesOf(v));
            }
        }
    } catch (const std::exception&) {
        LogSwallowedError("the supplier planning's stored choices were not restored");
    }
    chbOnlyDbfClick();
    AskSectionPanel1->SetFocus();
}

void TfrmShopInvoicePlanerSet2::BtnOk1Click() {
    try {
        writeLayoutValues();
        Layout->WriteControlValue("cmbMovesOut.KeyValue", std::to_string(keyOf(*cmbMovesOut)));
        Layout->WriteControlValue("cmbTypeOperSprIn.KeyValue", std::to_string(keyOf(*cmbTypeOperSprIn)));
        Layout->WriteControlValue("pnlSprIn.CodeText", pnlSprIn->CodeText());
    } catch (const std::exception&) {
        LogSwallowedError("the supplier planning's choices were not remembered");
    }
    // The supplier order is made of this kind, to the supplier below: none
    // is made without them.
    if (keyOf(*cmbMoves) <= 0) {
        ShowWarning("Укажите <Виды движения заказов>");
        pgc->setActivePage(tsSettings);
        if (cmbMoves->canFocus()) cmbMoves->setFocus();
        return;
    }
    if (cmbAllLabel->itemIndex() == 1 && DocIds.empty()) {
        ShowWarning("Укажите документы для анализа");
        return;
    }
    if (Kontragents.empty()) {
        ShowWarning("Выберите <Чьи заказы анализируем>");
        btnKontragents->setVisible(true);
        if (btnKontragents->canFocus()) btnKontragents->setFocus();
        return;
    }
    if (pnlSprIn->IdValue() <= 0) {
        ShowWarning("Укажите <Поставщик>");
        pgc->setActivePage(tsSettings);
        return;
    }
    if (cmbAllLabel->itemIndex() == 2 && GoodsFilter.Empty()) {
        btnSelectDocsClick();
        if (GoodsFilter.Empty()) return;
    }
    // A catalogue whose lists name fields it lacks, or goods fields it may
    // not touch, is refused with the line.
    if (const std::string bad = CheckCatalogue(); !bad.empty()) {
        ShowWarning(bad);
        pgc->setActivePage(tsExtra);
        return;
    }
    if (TUser* user = MainShop ? MainShop->User : nullptr) {
        user->WriteProfile(kProfileSection, "FileIsbnName", Trim(edtDbfFile->text()));
        user->WriteProfile(kProfileSection, "SectionsIdForKoltek", IdList::Parse(pnlSections->GetIdList()).Joined());
        user->WriteProfile(kProfileSection, "CenaFromDBF", Trim(edtCenaFromDBF->text()));
        user->WriteProfile(kProfileSection, "FieldsToCompare", PlannerProfileLines(memFieldsToCompare->lines()));
        user->WriteProfile(kProfileSection, "FieldsToShow", PlannerProfileLines(memFieldsToShow->lines()));
        user->WriteProfile(kProfileSection, "FieldsToUpdate", PlannerProfileLines(memFieldsToUpdate->lines()));
    }
    setModalResult(mr::Ok);
}

void TfrmShopInvoicePlanerSet2::FillSettings(TPlannerSettings& S) const {
    TfrmShopInvoicePlanerSet::FillSettings(S);
    S.Mode = 2;
    S.ChooseOrders = false;
    S.OrderIds.clear();
    S.DateDoc = TDateTime::today();
    S.IdMovesOut = keyOf(*cmbMovesOut);
    S.IdSupplierTypeOper = keyOf(*cmbTypeOperSprIn);
    S.IdSupplier = pnlSprIn->IdValue();
    S.KolTek2Sections = pnlSections->Ids();
    S.Catalogue = CatalogueSettings();
    S.DbfFieldsToShow = S.Catalogue.Use ? CatalogueLines(S.Catalogue.Show) : std::vector<std::string>{};
}

TPlannerCatalogueSettings TfrmShopInvoicePlanerSet2::CatalogueSettings() const {
    TPlannerCatalogueSettings c;
    c.Use = chbOnlyDbf->checked();
    c.File = Trim(edtDbfFile->text());
    c.Compare = CatalogueLines(memFieldsToCompare->lines());
    c.Show = CatalogueLines(memFieldsToShow->lines());
    c.Update = CatalogueLines(memFieldsToUpdate->lines());
    c.PriceField = UpperCaseRus(Trim(edtCenaFromDBF->text()));
    return c;
}

std::string TfrmShopInvoicePlanerSet2::CheckCatalogue() const {
    const TPlannerCatalogueSettings c = CatalogueSettings();
    if (!c.Use) return {};
    if (c.File.empty()) return "Укажите DBF файл";
    try {
        const TDbfTable header = ReadDbfFile(c.File, 866, false);
        if (!MainShop) return {};
        return CheckCatalogueSettings(c, header, LabelColumns(*MainShop), CatalogueUpdateTargets(*MainShop));
    } catch (const std::exception& e) {
        return e.what();
    }
}

void InstallInvoicePlanerSupplySetup() {
    // The dialog stays while the planner window is open; it goes with the run.
    InvoicePlanerHooks().SupplySetup = [](TShopInvoicePlaner& Planer, TPlannerSettings& Settings) {
        auto* d = app().createForm<TfrmShopInvoicePlanerSet2>("frmShopInvoicePlanerSet2");
        Watch<TfrmShopInvoicePlanerSet2> held(d);
        d->Planer = &Planer;
        const bool ok = d->showModal() == mr::Ok;
        if (ok) d->FillSettings(Settings);
        if (TfrmShopInvoicePlanerSet2* f = held.get()) f->free();
        return ok;
    };
}
