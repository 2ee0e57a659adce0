#include "prices/RecalcPriceByDoc1Form.h"
#include "prices/RecalcRowsToolBar.h"
#include "prices/RecalcPriceByDocForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "goods/LabelKart.h"
#include "core/report/Preview.h"
#include "trade/core/Moves.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/csPanelFewCode.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <filesystem>
#include <map>

using namespace qx::ui;

TfrmPriceEdit2::TfrmPriceEdit2(Component* owner) : TFormKart(owner) {
    setName("frmPriceEdit2");
    setCaption("Пересчет цен прайса по приходным накладным");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmPriceEdit2::FormShow() {
    if (!Calc || Line >= Calc->Lines.size() || !Edits.empty()) return;
    const TRecalcByDoc1Line& l = Calc->Lines[Line];
    const TPriceListSetting& setting = MainShop->PriceSetting(Calc->IdShop());
    const bool markups = MainShop->csCommonSetting &&
                         MainShop->csCommonSetting->ReadBool(
                             "ПРАЙС", "ShowNacenkaByEdit", false,
                             "При редактировании цены показывать наценку к цене последнего прихода");
    calc_ = TDocPriceCalc();
    calc_.LastPrice = l.Out.LP;
    calc_.LastCurrency = l.Out.LastCurrency;
    calc_.LastRate = l.Out.Rate;
    calc_.ToBaseSum = Calc->Calc.ToBaseSum;
    calc_.ToCurrencySum = Calc->Calc.ToCurrencySum;
    calc_.Evaluate = [this](int Column, const std::string& Formula) { return Calc->Evaluate(Line, Column, Formula); };
    int top = 10;
    for (int n = 1; n <= Calc->NPrice; ++n, top += 30) {
        TDocPriceCalcColumn c;
        c.Digits = 2;
        if (size_t(n) <= Calc->Calc.Columns.size()) {
            const TRecalcByDocColumn& rc = Calc->Calc.Columns[size_t(n) - 1];
            c.Formula = rc.Formula;
            c.Currency = rc.Currency;
            c.Rate = rc.Rate;
        }
        calc_.Columns.push_back(c);
        auto* caption = add<Label>("");
        caption->setCaption(Trim(setting.GetPriceColumnName(n)));
        caption->setBounds(10, top + 3, 140, 18);
        auto* m = add<NumberEdit>("Nac_" + std::to_string(n));
        m->setDecimalPlaces(3);
        m->setBounds(160, top, 80, 22);
        m->setVisible(markups);
        m->setReadOnly(true);
        m->OnExit = [this, n](Component*) { OnExitNacenka(n); };
        MarkupEdits.push_back(m);
        auto* e = add<NumberEdit>("edtCena" + std::to_string(n));
        e->setDecimalPlaces(2);
        e->setBounds(250, top, 110, 22);
        e->OnExit = [this, n](Component*) { OnExitCena(n); };
        Edits.push_back(e);
    }
    lblRange = add<Label>("lblRange");
    lblRange->setCaption("Диапазон наценки: " + FormatNumberByFormat("0.##", l.Nacenka1) + "% - " +
                         FormatNumberByFormat("0.##", l.Nacenka2) + "%");
    lblRange->setBounds(10, top + 3, 360, 18);
    top += 26;
    std::vector<Currency> start(l.Out.NewPrices.begin(), l.Out.NewPrices.end());
    calc_.Start(start);
    for (int n = 1; n <= calc_.Count(); ++n) MarkupEdits[size_t(n) - 1]->setReadOnly(!calc_.MarkupEditable(n));
    showColumns();
    setClientSize(380, top + 50);
    BtnOk1->setBounds(160, top + 10, 95, 28);
    BtnCancel1->setBounds(265, top + 10, 95, 28);
    if (!Edits.empty()) setActiveControl(Edits.front());
}

void TfrmPriceEdit2::showColumns() {
    for (int n = 1; n <= calc_.Count() && size_t(n) <= Edits.size(); ++n) {
        Edits[size_t(n) - 1]->setMoney(calc_.Price(n));
        MarkupEdits[size_t(n) - 1]->setValue(calc_.Markup(n));
    }
}

void TfrmPriceEdit2::OnExitCena(int N) {
    if (N < 1 || N > calc_.Count()) return;
    if (calc_.PriceLeft(N, Currency::fromRaw(Edits[size_t(N) - 1]->valueScaled4()))) showColumns();
}

void TfrmPriceEdit2::OnExitNacenka(int N) {
    if (N < 1 || N > calc_.Count() || MarkupEdits[size_t(N) - 1]->readOnly()) return;
    if (calc_.MarkupLeft(N, MarkupEdits[size_t(N) - 1]->valueOr0())) showColumns();
}

void TfrmPriceEdit2::BtnOk1Click() {
    if (!Calc || Line >= Calc->Lines.size()) return;
    // The edit being left takes its value first.
    for (size_t k = 0; k < Edits.size(); ++k) {
        if (activeControl() == Edits[k]) OnExitCena(int(k) + 1);
        if (activeControl() == MarkupEdits[k]) OnExitNacenka(int(k) + 1);
    }
    for (int n = 1; n <= calc_.Count(); ++n) {
        const Currency v = calc_.Price(n);
        // Only the columns changed here; the copies of the formulas stay as they were.
        if (size_t(n) <= Calc->Lines[Line].Out.NewPrices.size() && v != Calc->Lines[Line].Out.NewPrices[size_t(n) - 1]) {
            Calc->SetNewPrice(Line, n, v);
            if (size_t(n) <= Calc->Lines[Line].Out.Markups.size())
                Calc->Lines[Line].Out.Markups[size_t(n) - 1] = calc_.Markup(n);
        }
    }
    setModalResult(mr::Ok);
}

TfrmRecalcPriceByDoc2::TfrmRecalcPriceByDoc2(Component* owner) : TFormKart(owner) {
    setName("frmRecalcPriceByDoc2");
    setCaption("Перерасчет цен прайса по документу");
    setBounds(0, 0, 940, 540);
    setKeyPreview(true);
    MakeRecalcRowsToolBar(*this);
    auto* shopsBar = add<Panel>("pnlShops");
    shopsBar->setAlign(Align::Top);
    shopsBar->setHeight(28);
    shopsBar->setBevelOuter(Bevel::None);
    auto* shopsLabel = shopsBar->add<Label>("");
    shopsLabel->setCaption("Прейскуранты");
    shopsLabel->setBounds(6, 6, 90, 18);
    pcShops = shopsBar->add<TcsPanelFewCode>("pcShops");
    pcShops->TableName = "Shops";
    pcShops->SetFieldCode("Name");
    pcShops->SetFieldName("Name");
    pcShops->SetFieldId("ID");
    pcShops->setBounds(100, 3, 500, 22);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setBevelOuter(Bevel::None);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Установить цены");
    BtnOk1->setBounds(660, 6, 140, 28);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOk1Click()) setModalResult(mr::Ok);
    };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(810, 6, 110, 28);
    OkButton = BtnOk1;
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->setDataSource(&dsRows);
    grdRows->OnGetCellStyle = [this](const GridColumn& c, int row, CellStyle& style) {
        const std::string f = UpperCaseRus(c.fieldName());
        const int d = grdRows->dataRow(row);
        if (d < 0 || !tblRows || !Calc) return;
        auto num = [&](const std::string& name) {
            const int fi = tblRows->fieldIndex(name);
            const qx::db::Value v = fi < 0 ? qx::db::Value() : tblRows->displayValue(d, fi);
            return v.isEmpty() ? 0.0 : v.asDouble();
        };
        Color color = 0;
        if (f.rfind("CENAPRICE", 0) == 0) {
            color = TfrmRecalcPriceByDoc::PriceCellColor(num("OLD" + f), num(f));
        } else if (Calc->WithStock && (f == "LASTCENA_P" || f == "CENA_PP" || f == "CENASEB")) {
            // The purchase price against the previous receipt's, else against the cost.
            if (Calc->HasPreviousPrice && num("CENA_PP") > 0 && f != "CENASEB")
                color = TfrmRecalcPriceByDoc::PriceCellColor(num("CENA_PP"), num("LASTCENA_P"));
            else if (!Calc->HasPreviousPrice && num("CENASEB") > 0 && f != "CENA_PP")
                color = TfrmRecalcPriceByDoc::PriceCellColor(num("CENASEB"), num("LASTCENA_P"));
        }
        if (color) style.background = color;
    };
    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* name, const char* caption, const char* key, std::function<void()> fn) {
        MenuItem* m = ppp->add(caption, textToShortCut(key), [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemMark = item("itemMark", "Выделить", "Space", [this] { MarkCurrent(); });
    itemMarkAll = item("itemMarkAll", "Выделить все", "Ctrl+A", [this] { MarkAll(true); });
    itemUnmarkAll = item("itemUnmarkAll", "Снять выделение", "Ctrl+D", [this] { MarkAll(false); });
    itemEdit = item("itemEdit", "Изменить цену", "Enter", [this] { EditCurrent(); });
    grdRows->setPopupMenu(ppp);
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        // Ctrl+Enter writes the prices.
        if (key == vk::Return && shift::keys(shift) == shift::Ctrl) {
            BtnOk1->click();
            key = 0;
        }
    };
    OnShow = [this](Component*) {
        if (!FormShow()) setModalResult(mr::Cancel);
    };
}

void TfrmRecalcPriceByDoc2::HidePriceGroups(bool On) { RecalcHidePriceGroups(*this, On); }

void TfrmRecalcPriceByDoc2::PreviewReport(int IdReport) { RecalcPreviewReport(*this, IdReport); }

TfrmRecalcPriceByDoc2::~TfrmRecalcPriceByDoc2() {
    try {
        grdRows->SaveLayoutOfUser();
    } catch (const std::exception& e) {
        LogSwallowedError("the save of the recalculation form's layout: " + std::string(e.what()));
    }
    DropRecalcWorkTable(dsRows, tblRows, local(), TableName, "TfrmRecalcPriceByDoc2: work table");
}

qx::db::LocalDatabase& TfrmRecalcPriceByDoc2::local() {
    return LocalDatabaseOfFolder(MainShop ? MainShop->TempDir : std::string(), ownLocal_);
}

bool TfrmRecalcPriceByDoc2::FormShow() {
    if (!Calc || !MainShop || !RecalcTempFolderReady()) return false;
    const int columns = Calc->NPrice;
    try {
        qx::db::LocalDatabase& db = local();
        TableName = NewRecalcWorkTableName(db);
        std::string defs, names, values;
        for (size_t x = 0; x < Calc->ExtraFields.size(); ++x) {
            defs += ", X_" + UpperCaseRus(Calc->ExtraFields[x]) + " Char(100)";
            names += ", X_" + UpperCaseRus(Calc->ExtraFields[x]);
            values += ", :X" + std::to_string(x);
        }
        for (int n = 1; n <= columns; ++n) {
            const std::string i = std::to_string(n);
            defs += ", OLDCENAPRICE" + i + " Numeric(19,5), CENAPRICE" + i + " Numeric(19,5), Nacenka" + i +
                    " Numeric(19,5)";
            names += ", OLDCENAPRICE" + i + ", CENAPRICE" + i + ", Nacenka" + i;
            values += ", :Old" + i + ", :New" + i + ", :Nac" + i;
        }
        db.execSql("CREATE TABLE " + TableName +
                   " (Nom Integer PRIMARY KEY, IdRow Integer, IdLabel Integer, Ins Char(1), Code Char(15), Name Char(80), "
                   "Kol Numeric(19,3), CENA_PP Numeric(19,4), CENA_PP_DELTA Numeric(19,2), KolCalc Numeric(19,3), "
                   "CENASEB Numeric(19,2), NacSeb Numeric(19,2), PriceSeb Numeric(19,4), LASTCENA_P Numeric(19,4), "
                   "MaxDiscount Numeric(15,3), IdPriceGroup Integer, isAnalog Integer, Ed Char(10), LargeKoef Numeric(19,3), "
                   "IdLastCurrency Integer, LastCurrencyName Char(50)" + defs + ")");
        for (size_t nom = 0; nom < Calc->Lines.size(); ++nom) {
            const TRecalcByDoc1Line& l = Calc->Lines[nom];
            qx::db::Params p;
            p.set("Nom", qx::db::Value(static_cast<int>(nom)));
            p.set("IdRow", qx::db::Value(l.IdRow));
            p.set("IdLabel", qx::db::Value(l.IdLabel));
            p.set("Ins", qx::db::Value(std::string(l.Out.Marked ? "*" : "")));
            p.set("Code", qx::db::Value(l.Code));
            p.set("Name", qx::db::Value(l.Name));
            p.set("Kol", qx::db::Value(l.Kol));
            p.set("CenaPP", qx::db::Value(l.CenaPP));
            p.set("CenaPPDelta", qx::db::Value(l.CenaPPDelta));
            p.set("KolCalc", qx::db::Value(l.KolCalc));
            p.set("CenaSeb", qx::db::Value(l.CenaSeb.toDouble()));
            p.set("NacSeb", qx::db::Value(l.NacSeb));
            p.set("PriceSeb", qx::db::Value(l.PriceSeb.toDouble()));
            p.set("LastCenaP", qx::db::Value(l.Out.LP.toDouble()));
            p.set("MaxDiscount", qx::db::Value(l.MaxDiscount));
            p.set("IdPriceGroup", qx::db::Value(l.IdPriceGroup));
            p.set("isAnalog", qx::db::Value(l.IsAnalog ? 1 : 0));
            p.set("Ed", qx::db::Value(l.Ed));
            p.set("LargeKoef", qx::db::Value(l.LargeKoef));
            p.set("IdLastCurrency", qx::db::Value(l.IdLastCurrency));
            p.set("LastCurrencyName", qx::db::Value(l.LastCurrencyName));
            for (size_t x = 0; x < Calc->ExtraFields.size(); ++x)
                p.set("X" + std::to_string(x), qx::db::Value(x < l.Extra.size() ? l.Extra[x] : std::string()));
            for (int n = 1; n <= columns; ++n) {
                const std::string i = std::to_string(n);
                const size_t k = size_t(n - 1);
                p.set("Old" + i, qx::db::Value(k < l.Old.size() ? l.Old[k].toDouble() : 0.0));
                p.set("New" + i, qx::db::Value(k < l.Out.NewPrices.size() ? l.Out.NewPrices[k].toDouble() : 0.0));
                p.set("Nac" + i, qx::db::Value(k < l.Out.Markups.size() ? l.Out.Markups[k] : 0.0));
            }
            db.execSql("INSERT INTO " + TableName + " (Nom, IdRow, IdLabel, Ins, Code, Name, Kol, CENA_PP, CENA_PP_DELTA, KolCalc, CENASEB, NacSeb, "
                           "PriceSeb, LASTCENA_P, MaxDiscount, IdPriceGroup, isAnalog, Ed, LargeKoef, IdLastCurrency, "
                           "LastCurrencyName" + names +
                           ") VALUES (:Nom, :IdRow, :IdLabel, :Ins, :Code, :Name, :Kol, :CenaPP, :CenaPPDelta, :KolCalc, "
                           ":CenaSeb, :NacSeb, :PriceSeb, :LastCenaP, :MaxDiscount, :IdPriceGroup, :isAnalog, :Ed, "
                           ":LargeKoef, :IdLastCurrency, :LastCurrencyName" + values + ")",
                       p);
        }
        tblRows = std::make_unique<qx::db::LocalTable>(db, TableName);
        dsRows.setDataSet(tblRows.get());
        tblRows->open();
    } catch (const std::exception& e) {
        ShowError("Ошибка при создании временных файлов: " + std::string(e.what()));
        return false;
    }
    grdRows->clearColumns();
    grdRows->addColumn("INS", "*", 20);
    grdRows->addColumn("CODE", "Код товара", 80);
    grdRows->addColumn("NAME", "Наименование товара", 222);
    if (Calc->ShowMaxDiscount) grdRows->addColumn("MAXDISCOUNT", "Макс. скидка", 60);
    for (const std::string& f : Calc->ExtraFields) grdRows->addColumn("X_" + UpperCaseRus(f), f, 80);
    grdRows->addColumn("ED", "Ед.", 30);
    grdRows->addColumn("LARGEKOEF", MainShop->ShopLabel ? MainShop->ShopLabel->LargeKoefName : "Упаковка", 60);
    if (Calc->HasPreviousPrice) {
        grdRows->addColumn("CENA_PP", "Цена предыдущего прихода", 60);
        grdRows->addColumn("CENA_PP_DELTA", "Изменение цены ПП, %", 60);
    }
    grdRows->addColumn("LASTCENA_P", "Цена последнего прихода", 60);
    if (MainShop->UsePriceGroups) grdRows->addColumn("IDPRICEGROUP", "Ценовая группа", 50);
    // The currency of the last receipt by its name.
    grdRows->addColumn("LASTCURRENCYNAME", "Валюта последнего прихода", 60);
    grdRows->addColumn("KOL", "Количество по накладной", 60);
    if (Calc->WithStock) {
        grdRows->addColumn("KOLCALC", "Остаток", 60);
        grdRows->addColumn("CENASEB", "Себестоимость остатка", 60);
        grdRows->addColumn("PRICESEB", "Цена прайса от себестоимости", 60);
        grdRows->addColumn("NACSEB", "Наценка к себестоимости", 60);
    }
    for (int n : Calc->ShownColumns) {
        const std::string i = std::to_string(n);
        const std::string name = Trim(MainShop->PriceSetting(Calc->IdShop()).GetPriceColumnName(n));
        grdRows->addColumn("OLDCENAPRICE" + i, name + " (старая)", 80);
        grdRows->addColumn("CENAPRICE" + i, name, 80);
        grdRows->addColumn("NACENKA" + i, name + ", наценка", 80);
    }
    grdRows->LoadLayoutOfUser();
    // The price lists offered, all chosen.
    std::string ids;
    for (int id : OfferedShops) ids += (ids.empty() ? "" : " or ") + std::string("id = ") + std::to_string(id);
    if (!ids.empty()) {
        // Ids of our own, never typed text; closed price lists are left out
        // where the table keeps a status.
        bool hasStatus = false;
        try {
            hasStatus = !CheckedFieldName(ConnectionByName(MainConnectionName), "Shops", "Status").empty();
        } catch (const std::exception&) {
            LogSwallowedError("the price lists have no status column");
        }
        pcShops->SetFilterText(hasStatus ? "(coalesce(status,0)=0 and (" + ids + "))" : "(" + ids + ")");
        std::string list;
        for (int id : OfferedShops) list += (list.empty() ? "" : ",") + std::to_string(id);
        pcShops->SetIdList(list);
    }
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
    AddReportHotKeys(*MainShop, ppp, "", 37, false, host);
    return true;
}

void TfrmRecalcPriceByDoc2::MarkCurrent() {
    if (!tblRows || !tblRows->active() || tblRows->isEmpty()) return;
    tblRows->edit();
    (*tblRows)["Ins"].setAsString(Trim((*tblRows)["Ins"].asString()).empty() ? "*" : "");
    tblRows->post();
    tblRows->next();
}

void TfrmRecalcPriceByDoc2::MarkAll(bool On) {
    if (!tblRows || !tblRows->active()) return;
    for (tblRows->first(); !tblRows->eof(); tblRows->next()) {
        tblRows->edit();
        (*tblRows)["Ins"].setAsString(On ? "*" : "");
        tblRows->post();
    }
    tblRows->first();
}

void TfrmRecalcPriceByDoc2::EditCurrent() {
    if (!Calc || !tblRows || !tblRows->active() || tblRows->isEmpty()) return;
    const size_t line = static_cast<size_t>((*tblRows)["Nom"].asInteger());
    // The marks typed so far go into the rows first.
    for (tblRows->first(); !tblRows->eof(); tblRows->next()) {
        const size_t nom = static_cast<size_t>((*tblRows)["Nom"].asInteger());
        if (nom < Calc->Lines.size()) Calc->Lines[nom].Out.Marked = !Trim((*tblRows)["Ins"].asString()).empty();
    }
    auto card = makeForm<TfrmPriceEdit2>(nullptr);
    card->Calc = Calc;
    card->Line = line;
    card->showModal();
    refreshRows();
    for (tblRows->first(); !tblRows->eof(); tblRows->next())
        if (static_cast<size_t>((*tblRows)["Nom"].asInteger()) == line) break;
}

void TfrmRecalcPriceByDoc2::refreshRows() {
    for (tblRows->first(); !tblRows->eof(); tblRows->next()) {
        const size_t nom = static_cast<size_t>((*tblRows)["Nom"].asInteger());
        if (nom >= Calc->Lines.size()) continue;
        const TRecalcByDoc1Line& l = Calc->Lines[nom];
        tblRows->edit();
        (*tblRows)["Ins"].setAsString(l.Out.Marked ? "*" : "");
        for (size_t k = 0; k < l.Out.NewPrices.size(); ++k)
            (*tblRows)["CenaPrice" + std::to_string(k + 1)].setAsFloat(l.Out.NewPrices[k].toDouble());
        (*tblRows)["NacSeb"].setAsFloat(l.NacSeb);
        for (size_t k = 0; k < l.Out.Markups.size(); ++k)
            if (tblRows->findField("Nacenka" + std::to_string(k + 1)))
                (*tblRows)["Nacenka" + std::to_string(k + 1)].setAsFloat(l.Out.Markups[k]);
        tblRows->post();
    }
}

static bool writeRecalcByDoc1(TRecalcPriceByDoc1Run& Calc);

bool TfrmRecalcPriceByDoc2::BtnOk1Click() {
    if (!Calc || !tblRows || !tblRows->active()) return false;
    HidePriceGroups(false);
    std::map<int, bool> marks;
    for (tblRows->first(); !tblRows->eof(); tblRows->next())
        marks[static_cast<int>((*tblRows)["Nom"].asInteger())] = !Trim((*tblRows)["Ins"].asString()).empty();
    for (size_t nom = 0; nom < Calc->Lines.size(); ++nom) Calc->Lines[nom].Out.Marked = marks[static_cast<int>(nom)];
    // The price lists chosen in the form are the ones written.
    if (!OfferedShops.empty()) {
        Calc->PriceLists = pcShops->Ids();
        if (Calc->PriceLists.empty()) {
            ShowWarning("Укажите прайс для формирования цены");
            return false;
        }
    }
    if (!writeRecalcByDoc1(*Calc)) return false;
    std::string kept;
    for (const std::string& k : Calc->Kept) kept += (kept.empty() ? "" : ", ") + k;
    if (!kept.empty()) ShowInfo("Цены изменены на другой рабочей станции и оставлены без изменения: " + kept);
    return true;
}

// The prices are written under the progress window of the recalculation.
static bool writeRecalcByDoc1(TRecalcPriceByDoc1Run& Calc) {
    TProgressForm progress;
    progress.Caption = "Пересчет цен по ассортименту приходных накладных";
    progress.SetLines({"Запись цен"});
    progress.SetMaxValue(static_cast<int>(Calc.Lines.size() * std::max<size_t>(1, Calc.PriceLists.size())));
    progress.Show();
    const bool written = Calc.Write();
    progress.Close();
    return written;
}

bool RunRecalcPriceByDoc1(const std::string& DocList, int IdShop, const Moves& Kind) {
    if (!MainShop || !MainShop->ShopLabel) return false;
    TRecalcPriceByDoc1Run calc(*MainShop, IdShop, Kind);
    // The kind's price lists, all chosen; else the register's one.
    std::string lists = Kind.ShopListInRecalcPrice;
    std::replace(lists.begin(), lists.end(), ';', ',');
    for (const std::string& id : SplitText(lists, ','))
        if (const int v = StrToIntSafe(Trim(id)); v > 0) calc.PriceLists.push_back(v);
    auto progress = std::make_unique<TProgressForm>(nullptr);
    progress->Caption = "Пересчет цен по ассортименту приходных накладных";
    progress->Msg = "Обработано %D из %D ";
    std::vector<std::string> lines = {"Создание временных таблиц", "Перерасчет цен"};
    if (MainShop->ShowSebInCtrlP) lines.push_back("Расчет остатков и себестоимости");
    progress->SetLines(lines);
    progress->SetPosition(1);
    progress->Show();
    TProgressForm* shown = progress.get();
    calc.Progress = [shown](int Done, int Count) {
        shown->SetMaxValue(Count);
        shown->SetPosition(Done);
    };
    const bool loaded = calc.Load(DocList);
    calc.Progress = nullptr;
    progress->Close();
    if (!loaded) return false;
    if (!calc.ShowForm) {
        if (!writeRecalcByDoc1(calc)) return false;
        std::string kept;
        for (const std::string& k : calc.Kept) kept += (kept.empty() ? "" : ", ") + k;
        if (!kept.empty()) ShowInfo("Цены изменены на другой рабочей станции и оставлены без изменения: " + kept);
        return calc.Written > 0;
    }
    auto form = makeForm<TfrmRecalcPriceByDoc2>(nullptr);
    form->Calc = &calc;
    form->OfferedShops = calc.PriceLists.empty() ? std::vector<int>{IdShop} : calc.PriceLists;
    return form->showModal() == mr::Ok && calc.Written > 0;
}
