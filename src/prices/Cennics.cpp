#include "prices/Cennics.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "reports/SelReport.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "equipment/csScaner.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/value/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "prices/PriceEdit.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <filesystem>

using namespace qx::ui;

namespace {

TShop& cennicShop() {
    if (!MainShop) throw std::runtime_error("Нет бизнес-объекта");
    return *MainShop;
}

std::string fieldText(const qx::db::DataSet& d, const char* Name) { return Trim(qx::db::textOf(d, Name)); }

int fieldId(const qx::db::DataSet& d, const char* Name) { return qx::db::intOf(d, Name); }

} // namespace

TfrmCennics::TfrmCennics(Component* owner) : Form(owner) {
    setName("frmCennics");
    setCaption("Ценники");
    setBounds(0, 0, 1000, 600);
    setHelpContext(*this, 305);
    qLabel.SetDatabaseName(MainConnectionName);
    dsLabel.setDataSet(&qLabel);

    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setHeight(30);
    edtIncrementalSearch = bottom->add<Edit>("edtIncrementalSearch");
    edtIncrementalSearch->setBounds(4, 4, 250, 22);
    edtIncrementalSearch->setHint("При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    edtIncrementalSearch->OnChange = [this](Component*) {
        searchText_ = edtIncrementalSearch->text();
        search_ = !Trim(searchText_).empty();
        InitQuery();
    };
    lblKolTek = bottom->add<Label>("lblKolTek");
    lblKolTek->setBounds(270, 6, 150, 18);
    lblCena = bottom->add<Label>("lblCena");
    lblCena->setBounds(430, 6, 150, 18);

    auto* left = add<Panel>("pnlLabel");
    left->setAlign(Align::Left);
    left->setWidth(560);
    navLabel = left->add<ToolBar>("navLabel");
    navLabel->setAlign(Align::Top);
    navLabel->setShowCaptions(true);
    navLabel->addButton("nbEditLabel", "Изменить")->OnClick = [this](Component*) {
        if (MainShop && MainShop->ShopLabel && fieldId(qLabel, "LABEL_ID") > 0)
            MainShop->ShopLabel->EditCurrentLabel(qLabel, !IsKart, "", "LABEL_", 304, {});
    };
    navLabel->addButton("nbFilterLabel", "Фильтр")->OnClick = [this](Component*) { FilterClick(); };
    navLabel->addButton("nbFilterOffLabel", "Снять фильтр")->OnClick = [this](Component*) { FilterOffClick(); };
    navLabel->addButton("nbExitLabel", "Выход")->OnClick = [this](Component*) { close(); };
    grdLabel = left->add<TqxDBGrid>("grdLabel");
    grdLabel->setAlign(Align::Client);
    grdLabel->SetReadOnly(true);
    grdLabel->FieldIDName = "LABEL_ID";
    grdLabel->setDataSource(&dsLabel);
    grdLabel->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::Return && shift == shift::None) {
            AskKol();
            key = 0;
        } else if (key == vk::Space && shift == shift::None) {
            N2Click();
            key = 0;
        }
    };

    navCennic = add<ToolBar>("navCennic");
    navCennic->setAlign(Align::Top);
    navCennic->setShowCaptions(true);
    nbDeleteCennic = navCennic->addButton("nbDeleteCennic", "Удалить");
    nbDeleteCennic->OnClick = [this](Component*) {
        if (tblCennic && tblCennic->active() && !tblCennic->isEmpty() && fieldId(*tblCennic, "ID") > 0) {
            list_->Delete(fieldId(*tblCennic, "ID"));
            refreshCennic();
        }
    };
    nbPreview = navCennic->addButton("nbPreviewCennic", "Просмотр");
    nbPreview->OnClick = [this](Component*) { OnPreviewReportClick(22); };
    nbPrint = navCennic->addButton("nbPrintCennic", "Печать");
    // The tags themselves go to the printer (the reports of section 22, as
    // for Просмотр), not the list on the screen.
    nbPrint->OnClick = [this](Component*) { PrintTags(); };
    navCennic->addButton("nbExitCennic", "Выход")->OnClick = [this](Component*) { close(); };
    grdCennic = add<TqxDBGrid>("grdCennic");
    grdCennic->setAlign(Align::Client);
    grdCennic->SetReadOnly(true);
    grdCennic->FieldIDName = "ID";
    grdCennic->setDataSource(&dsCennic);
    grdCennic->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::Return && shift == shift::None) {
            AskRowKol();
            key = 0;
        }
    };

    SprPopupLabel = make<PopupMenu>("SprPopupLabel");
    N2 = SprPopupLabel->add("Выделить", textToShortCut("Space"), [this](Component*) { N2Click(); });
    N2->setName("N2");
    itemInputCena = SprPopupLabel->add("Исправить цену", textToShortCut("Ctrl+Enter"), [this](Component*) { itemInputCenaClick(); });
    itemInputCena->setName("itemInputCena");
    grdLabel->setPopupMenu(SprPopupLabel);
    SprPopup1 = make<PopupMenu>("SprPopup1");
    N1 = SprPopup1->add("Очистить", textToShortCut("Ctrl+Del"), [this](Component*) { N1Click(); });
    N1->setName("N1");
    itemReadFromDoc = SprPopup1->add("Загрузка строк из накладной", textToShortCut("Ctrl+F5"),
                                     [this](Component*) { itemReadFromDocClick(); });
    itemReadFromDoc->setName("itemReadFromDoc");
    itemReselect = SprPopup1->add("Поменять выделение", 0, [this](Component*) { itemReselectClick(); });
    itemReselect->setName("itemReselect");
    grdCennic->setPopupMenu(SprPopup1);
    nf = make<TNumberForm>("nf");

    // The tag tables are made anew with the window object, and again at an
    // opening that finds them gone (see ensureTables).
    ensureTables();
    OnShow = [this](Component*) { FormShow(); };
    OnClose = [this](Component*, CloseAction&) {
        // The search typed last comes back next time when so set.
        if (MainShop && MainShop->RememberLastSearchLabel && !Trim(edtIncrementalSearch->text()).empty())
            MainShop->SetLastLabelSearch(edtIncrementalSearch->text());
        if (qLabel.active()) qLabel.close();
        if (tblCennic && tblCennic->active()) tblCennic->close();
    };
}

TfrmCennics::~TfrmCennics() {
    dsCennic.setDataSet(nullptr);
    tblCennic.reset();
}

void TfrmCennics::ensureTables() {
    qx::db::LocalDatabase& db = localDatabase();
    // The window is kept for the whole run with its list of tags, while the
    // workstation's local tables may move meanwhile (a new login has a
    // private folder of its own and the old one is removed) or lose a table.
    if (list_ && tablesDb_ == &db && tablesFolder_ == db.folder().string() && db.tableExists("cennic") &&
        db.tableExists("CennicPrint"))
        return;
    dsCennic.setDataSet(nullptr);
    tblCennic.reset();
    list_ = std::make_unique<TCennicList>(db);
    list_->CreateTables();
    tblCennic = std::make_unique<qx::db::LocalTable>(db, "cennic");
    dsCennic.setDataSet(tblCennic.get());
    tablesDb_ = &db;
    tablesFolder_ = db.folder().string();
}

qx::db::LocalDatabase& TfrmCennics::localDatabase() {
    if (qx::db::LocalDatabase* local = FindLocalDatabase("DBTEMP")) return *local;
    if (!ownLocal_) {
        const std::string folder = MainShop && !MainShop->TempDir.empty()
                                       ? MainShop->TempDir
                                       : (std::filesystem::temp_directory_path() / "quaxel-local").string();
        ownLocal_ = std::make_unique<qx::db::LocalDatabase>(folder);
    }
    return *ownLocal_;
}

void TfrmCennics::FormShow() {
    ensureTables();
    TShop& s = cennicShop();
    Shops group;
    s.ReadShops(IdShop, group);
    kindCena_ = group.KindCena;
    int choice = 0;
    if (s.csCommonSetting) {
        std::vector<std::string> kinds;
        s.PriceSetting(IdShop).FillPriceKindList(kinds);
        std::string choices = "Учетная цена;Цена последнего прихода;Не заполнять";
        for (int n = 1; n <= s.PriceSetting(IdShop).NPrice; ++n) choices += ";" + s.PriceSetting(IdShop).GetPriceColumnName(n);
        choice = s.csCommonSetting->ReadChoice("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", choices, 0, "Показывать цену");
    }
    CenaFieldName = CennicPriceField(choice);
    // Only a column the price table has names the price.
    if (!CenaFieldName.empty() && CheckedFieldName(s.Connection(), "LABELCENA", CenaFieldName).empty())
        CenaFieldName.clear();
    itemInputCena->setVisible(kindCena_ != 0);
    itemInputCena->setEnabled(kindCena_ != 0);
    const TUser* user = s.User;
    nbPrint->setEnabled(!(s.UseRightsOnPrint && !(user && user->HasRight(304, 24))));
    grdLabel->clearColumns();
    grdLabel->addColumn("LABEL_CODE", "Код", 80);
    grdLabel->addColumn("LABEL_FULLNAME", "Наименование", 300);
    if (!CenaFieldName.empty()) grdLabel->addColumn("CENAPRICE", "Цена", 80);
    if (IsKart) grdLabel->addColumn("LABEL_KOLTEK", "Остаток", 70);
    grdCennic->clearColumns();
    grdCennic->addColumn("CODE", "Код", 80);
    grdCennic->addColumn("FULLNAME", "Наименование", 250);
    grdCennic->addColumn("KOL", "Кол-во", 50);
    grdCennic->addColumn("CENA_R", "Цена", 70);
    if (s.RememberLastSearchLabel && Trim(edtIncrementalSearch->text()).empty()) {
        const std::string last = s.GetLastLabelSearch();
        if (!Trim(last).empty()) edtIncrementalSearch->setText(last);
    }
    InitQuery();
    refreshCennic();
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { OnPreviewReportClick(std::atoi(Id.c_str())); };
    host.DataSet = tblCennic.get();
    AddReportHotKeys(s, SprPopup1, "", 22, false, host);
    setWindowState(WindowState::Maximized);
    setActiveControl(grdLabel);
}

void TfrmCennics::InitQuery() {
    TCennicQueryOptions o;
    o.IsKart = IsKart;
    o.IdShop = IdShop;
    o.IdSection = IdSection;
    o.OnlyOstatki = OnlyOstatki;
    o.PriceField = CenaFieldName;
    o.Search = search_;
    o.SearchField = searchField_;
    o.SearchText = searchText_;
    o.LikeSymbol = MainShop ? MainShop->LikeSymbol : "%";
    o.FilterOn = filterOn_;
    o.Filter = filter_;
    const TSqlCondition q = CennicGoodsQuery(o);
    if (qLabel.active()) qLabel.close();
    qLabel.SetSqlText(q.Text);
    q.ApplyTo(qLabel.params());
    qLabel.open();
    RefreshFormCaption();
    RefreshLabels();
}

void TfrmCennics::RefreshFormCaption() {
    std::string c = "Печать ценников. ";
    c += IsKart ? "Картотека <" + KartCaption + "> " : std::string("Номенклатурный справочник ");
    if (filterOn_) c += "Фильтр: " + filterText_;
    if (search_)
        c += searchField_ == "L.FULLNAME_IND" ? "Контекстный фильтр по Наименованию" : "Контекстный фильтр";
    setCaption(c);
}

void TfrmCennics::refreshCennic() {
    const int id = tblCennic->active() && !tblCennic->isEmpty() ? fieldId(*tblCennic, "ID") : 0;
    if (tblCennic->active()) tblCennic->close();
    tblCennic->setIndexFieldNames("FullName");
    tblCennic->open();
    if (id > 0) tblCennic->locate("ID", qx::db::Value(id));
}

Currency TfrmCennics::priceOfCurrent() {
    if (CenaFieldName.empty() || !qLabel.active() || qLabel.isEmpty()) return Currency();
    const qx::db::Field* f = qLabel.findField("CENAPRICE");
    return f && !f->isNull() ? Currency::fromDouble(f->asFloat()) : Currency();
}

void TfrmCennics::RefreshLabels() {
    if (!qLabel.active()) return;
    lblKolTek->setCaption(IsKart && !qLabel.isEmpty()
                              ? FormatNumberByFormat("0.###", qLabel.findField("LABEL_KOLTEK")->asFloat()) + " " +
                                    fieldText(qLabel, "LABEL_ED")
                              : std::string());
    if (!CenaFieldName.empty()) lblCena->setCaption(FormatNumberByFormat("0.00", priceOfCurrent().toDouble()));
}

TCennicGoods TfrmCennics::CurrentGoods() {
    TCennicGoods g;
    if (!qLabel.active() || qLabel.isEmpty()) return g;
    g.Id = fieldId(qLabel, "LABEL_ID");
    g.Code = fieldText(qLabel, "LABEL_CODE");
    g.FullName = fieldText(qLabel, "LABEL_FULLNAME");
    g.Price = priceOfCurrent();
    return g;
}

void TfrmCennics::N2Click() {
    if (!qLabel.active() || qLabel.isEmpty()) return;
    list_->Mark(CurrentGoods());
    refreshCennic();
    qLabel.next();
    RefreshLabels();
}

void TfrmCennics::AskKol() {
    const TCennicGoods g = CurrentGoods();
    if (g.Id <= 0) return;
    nf->Value = 0;
    nf->PopupForm->setLeft(left() + 300);
    if (nf->Execute() != mr::Ok) return;
    // What the edit holds when the pop-up closed with OK (Enter or its button).
    list_->SetKol(g, nf->Edit->GetValue());
    refreshCennic();
}

void TfrmCennics::AskRowKol() {
    if (!tblCennic->active() || tblCennic->isEmpty()) return;
    const int id = fieldId(*tblCennic, "ID");
    nf->Value = 0;
    nf->PopupForm->setLeft(left() + 650);
    if (nf->Execute() != mr::Ok) return;
    list_->SetRowKol(id, nf->Edit->GetValue());
    refreshCennic();
}

void TfrmCennics::N1Click() {
    list_->Clear();
    refreshCennic();
}

void TfrmCennics::itemReselectClick() {
    std::vector<TCennicGoods> goods;
    const auto wait = ShowWaitMessage("Изменение статуса");
    wait->ShowMessage("Добавление списка товаров");
    qLabel.disableControls();
    qLabel.first();
    while (!qLabel.eof()) {
        if (goods.size() % 10 == 0) wait->ShowMessage("Добавление списка товаров: " + std::to_string(goods.size()));
        goods.push_back(CurrentGoods());
        qLabel.next();
    }
    qLabel.first();
    qLabel.enableControls();
    wait->ShowMessage("Удаление <Лишних> товаров");
    list_->Invert(goods);
    refreshCennic();
    wait->HideMessage();
}

void TfrmCennics::AddDocuments(const std::vector<int>& Ids) {
    TShop& s = cennicShop();
    std::unique_ptr<TWaitMessage> wait;
    int counter = 0;
    for (int id : Ids) {
        if (id <= 0) continue;
        // The goods of the rows, once each; the quantities are not used.
        std::string price = CenaFieldName.empty() ? std::string("0") : "LC." + CenaFieldName;
        const TSelectedRows rows = SelectRows(
            s.DatabaseName(),
            "SELECT D.IdLabel, L.Code, L.FullName, " + price +
                " AS Cena FROM Doc D JOIN Label L ON L.Id = D.IdLabel LEFT OUTER JOIN LabelCena LC ON LC.IdLabel = "
                "D.IdLabel AND LC.IdShop = :IdShop WHERE D.IdDoc = :IdDoc ORDER BY D.Id",
            {{"IdShop", qx::db::Value(IdShop)}, {"IdDoc", qx::db::Value(id)}});
        for (size_t i = 0; i < rows.Rows.size(); ++i, ++counter) {
            if (counter % 10 == 0) {
                const std::string text = "Загрузка списка товаров: " + std::to_string(counter);
                if (wait) wait->ShowMessage(text);
                else wait = ShowWaitMessage(text);
            }
            TCennicGoods g;
            g.Id = qx::db::intOf(rows.Field(i, "IDLABEL"));
            g.Code = Trim(rows.Field(i, "CODE").asString());
            g.FullName = Trim(rows.Field(i, "FULLNAME").asString());
            const qx::db::Value v = rows.Field(i, "CENA");
            g.Price = v.isEmpty() ? Currency() : Currency::fromDouble(v.asDouble());
            list_->AddIfMissing(g);
        }
    }
    wait.reset();
    refreshCennic();
}

void TfrmCennics::itemReadFromDocClick() {
    TShop& s = cennicShop();
    bool red = false, recalc = false;
    std::string ids;
    if (!s.ShopDoc || !ShopDocOf(s).SelectDocIdList("", false, red, false, recalc, ids)) return;
    std::vector<int> list;
    std::string word;
    for (char c : ids + ",") {
        if (c == ',' || c == '\n' || c == '\r') {
            if (!Trim(word).empty()) list.push_back(std::atoi(Trim(word).c_str()));
            word.clear();
        } else {
            word += c;
        }
    }
    AddDocuments(list);
}

void TfrmCennics::itemInputCenaClick() {
    const TCennicGoods g = CurrentGoods();
    if (g.Id <= 0 || kindCena_ == 0) return;
    if (EditItemPrices(cennicShop(), IdShop, g.Id, g.FullName)) InitQuery();
}

void TfrmCennics::OnPreviewReportClick(int IdReport) {
    list_->PreparePrint(IdShop);
    ReportVariables().Set("IdShop", Variant(IdShop));
    ReportVariables().Set("IdSection", Variant(IdSection));
    if (qx::report::ListReportPreview())
        qx::report::ListReportPreview()(IdReport, {{"IdShop", std::to_string(IdShop)}, {"IdSection", std::to_string(IdSection)}},
                                        tblCennic.get());
    else
        ShowInfo("Отчеты в этой версии программы не подключены");
}

void TfrmCennics::PrintTags() {
    list_->PreparePrint(IdShop);
    ReportVariables().Set("IdShop", Variant(IdShop));
    ReportVariables().Set("IdSection", Variant(IdSection));
    ChooseReportInBranch(22, 0);
}

void TfrmCennics::FilterClick() {
    TSqlCondition condition;
    std::string description;
    if (!ShowLabelFilterDialog(condition, description, IsKart ? "Kart" : "", CenaFieldName, "", false)) return;
    if (Trim(condition.Text).empty()) {
        FilterOffClick();
        return;
    }
    filter_ = condition;
    filterText_ = description;
    filterOn_ = true;
    InitQuery();
}

void TfrmCennics::FilterOffClick() {
    filterOn_ = false;
    filter_ = {};
    filterText_.clear();
    InitQuery();
}

void TfrmCennics::OnBarCode(const std::string& Code) {
    if (Trim(Code).empty()) return;
    searchField_ = "L.BARCODE";
    filterOn_ = false;
    edtIncrementalSearch->setText(Code);
    searchText_ = Code;
    search_ = true;
    InitQuery();
}

void TfrmCennics::activate() {
    Form::activate();
    if (MainShop && MainShop->Devices) MainShop->Devices->TakeScaner([this](std::string& code) { OnBarCode(code); }, this);
}

void TfrmCennics::deactivate() {
    if (MainShop && MainShop->Devices) MainShop->Devices->ReleaseScaner(this);
    Form::deactivate();
}

// ------------------------------------------------------------------ options

TfrmCennicKart::TfrmCennicKart(Component* owner) : TFormKart(owner) {
    setName("frmCennicKart");
    setCaption("Печать ценников, прайс листов");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 305);
    setClientSize(460, 230);
    rgMode = add<RadioGroup>("rgMode");
    rgMode->setItems({"Показывать номенклатурный справочник", "Показывать картотеку"});
    rgMode->setBounds(10, 10, 440, 60);
    rgMode->OnClick = [this](Component*) { RefreshForm(); };
    pnlShowKart = add<Panel>("pnlShowKart");
    pnlShowKart->setBounds(10, 75, 440, 100);
    pnlShowKart->setBevelOuter(Bevel::None);
    pnlAskSection = pnlShowKart->add<TAskSectionPanel>("pnlAskSection");
    pnlAskSection->setHint("Выбор склада/ секции");
    pnlAskSection->setBounds(0, 0, 440, 60);
    chbOnlyOstatki = pnlShowKart->add<CheckBox>("chbOnlyOstatki");
    chbOnlyOstatki->setCaption("Только товар на остатке");
    chbOnlyOstatki->setBounds(0, 68, 300, 20);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(250, 190, 95, 28);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(355, 190, 95, 28);
    OkButton = BtnOk1;
    IniFileName = qx::os::programHomeFolder() + "Setting.ini";
    OnShow = [this](Component*) {
        RefreshForm();
        setActiveControl(rgMode);
    };
}

void TfrmCennicKart::ReadOptions() {
    pnlAskSection->SetDatabaseName(MainConnectionName);
    qx::os::IniFile ini(IniFileName);
    rgMode->setItemIndex(ini.ReadBool("CENNIC_PRINT", "SHOW_LABEL", false) ? 0 : 1);
    pnlAskSection->SetTypeSection(ini.ReadInteger("CENNIC_PRINT", "TYPE_SECTION", 0));
    if (pnlAskSection->TypeSection() < 0) pnlAskSection->SetTypeSection(0);
    pnlAskSection->SetCodeSection(ini.ReadString("CENNIC_PRINT", "CODE_SECTION", ""));
    chbOnlyOstatki->setChecked(ini.ReadBool("CENNIC_PRINT", "ONLY_OSTATKI", false));
    RefreshForm();
}

void TfrmCennicKart::RefreshForm() { pnlShowKart->setVisible(rgMode->itemIndex() == 1); }

void TfrmCennicKart::BtnOk1Click() {
    {
        qx::os::IniFile ini(IniFileName);
        ini.WriteBool("CENNIC_PRINT", "SHOW_LABEL", rgMode->itemIndex() == 0);
        ini.WriteInteger("CENNIC_PRINT", "TYPE_SECTION", pnlAskSection->TypeSection());
        ini.WriteString("CENNIC_PRINT", "CODE_SECTION", pnlAskSection->CodeSection());
        ini.WriteBool("CENNIC_PRINT", "ONLY_OSTATKI", chbOnlyOstatki->checked());
    }
    setModalResult(mr::Ok);
    TfrmCennics& w = CennicsWindow();
    if (rgMode->itemIndex() == 1) {
        w.KartCaption = pnlAskSection->cbObjects ? pnlAskSection->cbObjects->text() + " " + pnlAskSection->NameSection()
                                                 : pnlAskSection->NameSection();
        w.IsKart = true;
        w.IdShop = pnlAskSection->IdShop();
        w.IdSection = pnlAskSection->IdSection();
        w.OnlyOstatki = chbOnlyOstatki->checked();
        w.show();
        return;
    }
    if (!cennicShop().SelectShop()) return;
    w.KartCaption.clear();
    w.IdShop = cennicShop().CurrentIdShop;
    w.IdSection = 0;
    w.IsKart = false;
    w.OnlyOstatki = false;
    w.show();
}

TfrmCennics& CennicsWindow() {
    // Kept for the run with its tag list.
    static TfrmCennics* window = nullptr;
    bool alive = false;
    for (Form* f : app().forms())
        if (f == window) alive = true;
    if (!alive) window = app().createForm<TfrmCennics>("frmCennics");
    return *window;
}

void ShowCennicPrint() {
    auto dialog = makeForm<TfrmCennicKart>(nullptr);
    dialog->ReadOptions();
    dialog->showModal();
}
