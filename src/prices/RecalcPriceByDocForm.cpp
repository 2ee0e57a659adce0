#include "prices/RecalcPriceByDocForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocSkidka.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/grids/csPanelFewCode.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "goods/ShopLabel.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <filesystem>
#include <map>

using namespace qx::ui;

TfrmRecalcPriceByDoc::TfrmRecalcPriceByDoc(Component* owner) : TFormKart(owner) {
    setName("frmRecalcPriceByDoc");
    setCaption("Наценка цен прайса по накладной");
    setBounds(0, 0, 900, 540);
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setBevelOuter(Bevel::None);
    lblLegend = buttons->add<Label>("lblLegend");
    lblLegend->setCaption("* - цена будет установлена; Пробел - отметить, Ctrl+A - все, Ctrl+D - снять все");
    lblLegend->setBounds(10, 12, 560, 18);
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Установить цены");
    BtnOk1->setBounds(620, 6, 140, 28);
    BtnOk1->OnClick = [this](Component*) {
        if (BtnOk1Click()) setModalResult(mr::Ok);
    };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(770, 6, 110, 28);
    OkButton = BtnOk1;
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->SetReadOnly(true);
    grdRows->setDataSource(&dsRows);
    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* name, const char* caption, const char* key, std::function<void()> fn) {
        MenuItem* m = ppp->add(caption, textToShortCut(key), [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemMark = item("itemMark", "Отметить", "Space", [this] { MarkCurrent(); });
    itemMarkAll = item("itemMarkAll", "Отметить все", "Ctrl+A", [this] { MarkAll(true); });
    itemUnmarkAll = item("itemUnmarkAll", "Снять все отметки", "Ctrl+D", [this] { MarkAll(false); });
    itemMarkIncreased =
        item("itemMarkIncreased", "Выделить увеличенные цены", "", [this] { MarkAll(true, true); });
    grdRows->setPopupMenu(ppp);
    OnShow = [this](Component*) {
        if (!FormShow()) setModalResult(mr::Cancel);
    };
}

TfrmRecalcPriceByDoc::~TfrmRecalcPriceByDoc() {
    DropRecalcWorkTable(dsRows, tblRows, local(), TableName, "TfrmRecalcPriceByDoc: work table");
}

bool RecalcTempFolderReady() {
    std::error_code ec;
    if (MainShop && !MainShop->TempDir.empty() && std::filesystem::is_directory(MainShop->TempDir, ec)) return true;
    ShowInfo("Ошибка при обращении к каталогу временных файлов");
    return false;
}

std::string NewRecalcWorkTableName(qx::db::LocalDatabase& Db) {
    const std::string name =
        "RP_" + NowFileStamp() + "_" + std::to_string(MainShop && MainShop->User ? MainShop->User->UserId : 0);
    if (!ClearLocalTableFile(Db, name)) throw std::runtime_error(name);
    return name;
}

void DropRecalcWorkTable(qx::db::DataSource& Source, std::unique_ptr<qx::db::LocalTable>& Table,
                         qx::db::LocalDatabase& Db, const std::string& Name, const char* Where) {
    Source.setDataSet(nullptr);
    if (!Table) return;
    Table->close();
    Table.reset();
    try {
        Db.dropTable(Name);
    } catch (const std::exception&) {
        // A work table left behind is made anew next time under another name.
        LogSwallowedError(Where);
    }
}

qx::db::LocalDatabase& TfrmRecalcPriceByDoc::local() {
    return LocalDatabaseOfFolder(MainShop ? MainShop->TempDir : std::string(), ownLocal_);
}

bool TfrmRecalcPriceByDoc::FormShow() {
    if (!Calc || !MainShop || !RecalcTempFolderReady()) return false;
    try {
        qx::db::LocalDatabase& db = local();
        TableName = NewRecalcWorkTableName(db);
        db.execSql("CREATE TABLE " + TableName +
                   " (IdRow Integer PRIMARY KEY, IdLabel Integer, Ins Char(1), Code Char(15), Name Char(80), "
                   "Kol Numeric(19,3), Base Money, Cena Money, CenaNew Money, Nacenka Numeric(19,2), "
                   "L1 Money, L2 Money, StockKol Numeric(19,3), StockSeb Money, CenaSeb Money, NacSeb Numeric(19,2), "
                   "PriceSeb Money)");
        for (const TRecalcByDocLine& l : Calc->Lines) {
            qx::db::Params p;
            p.set("IdRow", qx::db::Value(l.IdRow));
            p.set("IdLabel", qx::db::Value(l.IdLabel));
            p.set("Ins", qx::db::Value(std::string(l.Out.Marked ? "*" : "")));
            p.set("Code", qx::db::Value(l.Code));
            p.set("Name", qx::db::Value(l.Name));
            p.set("Kol", qx::db::Value(l.Kol));
            p.set("Base", qx::db::Value(l.Base));
            p.set("Cena", qx::db::Value(l.Old));
            p.set("CenaNew", qx::db::Value(l.Out.New));
            p.set("Nacenka", qx::db::Value(l.Out.CurrentMarkup));
            p.set("L1", qx::db::Value(l.Out.L1));
            p.set("L2", qx::db::Value(l.Out.L2));
            p.set("StockKol", qx::db::Value(l.StockKol));
            p.set("StockSeb", qx::db::Value(l.StockSeb));
            p.set("CenaSeb", qx::db::Value(l.CenaSeb));
            p.set("NacSeb", qx::db::Value(l.NacSeb));
            p.set("PriceSeb", qx::db::Value(l.PriceSeb));
            db.execSql("INSERT INTO " + TableName +
                           " (IdRow, IdLabel, Ins, Code, Name, Kol, Base, Cena, CenaNew, Nacenka, L1, L2, StockKol, "
                           "StockSeb, CenaSeb, NacSeb, PriceSeb) "
                           "VALUES (:IdRow, :IdLabel, :Ins, :Code, :Name, :Kol, :Base, :Cena, :CenaNew, :Nacenka, "
                           ":L1, :L2, :StockKol, :StockSeb, :CenaSeb, :NacSeb, :PriceSeb)",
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
    grdRows->addColumn("CODE", "Код", 70);
    grdRows->addColumn("NAME", "Наименование", 250);
    grdRows->addColumn("KOL", "Кол-во", 60);
    grdRows->addColumn("BASE", "Цена прихода", 80);
    grdRows->addColumn("CENA", "Цена сейчас", 80);
    grdRows->addColumn("NACENKA", "Наценка сейчас", 70);
    grdRows->addColumn("CENANEW", "Новая цена", 80);
    grdRows->addColumn("L1", "Мин. цена", 70);
    grdRows->addColumn("L2", "Макс. цена", 70);
    if (Calc->WithStock) {
        grdRows->addColumn("STOCKKOL", "Остаток", 70);
        grdRows->addColumn("STOCKSEB", "Сумма остатка", 80);
        grdRows->addColumn("CENASEB", "Себестоимость", 80);
        grdRows->addColumn("NACSEB", "% нац. к себест.", 60);
        grdRows->addColumn("PRICESEB", "Цена от себест.", 80);
    }
    return true;
}

void TfrmRecalcPriceByDoc::MarkCurrent() {
    if (!tblRows || !tblRows->active() || tblRows->isEmpty()) return;
    tblRows->edit();
    (*tblRows)["Ins"].setAsString(Trim((*tblRows)["Ins"].asString()).empty() ? "*" : "");
    tblRows->post();
    tblRows->next();
}

void TfrmRecalcPriceByDoc::MarkAll(bool On, bool OnlyIncreased) {
    if (!tblRows || !tblRows->active()) return;
    for (tblRows->first(); !tblRows->eof(); tblRows->next()) {
        const bool mark =
            On && (!OnlyIncreased || (*tblRows)["CenaNew"].asFloat() > (*tblRows)["Cena"].asFloat() + 0.00005);
        tblRows->edit();
        (*tblRows)["Ins"].setAsString(mark ? "*" : "");
        tblRows->post();
    }
    tblRows->first();
}

bool TfrmRecalcPriceByDoc::BtnOk1Click() {
    if (!Calc || !tblRows || !tblRows->active()) return false;
    std::map<int, bool> marks;
    for (tblRows->first(); !tblRows->eof(); tblRows->next())
        marks[static_cast<int>((*tblRows)["IdRow"].asInteger())] = !Trim((*tblRows)["Ins"].asString()).empty();
    for (TRecalcByDocLine& l : Calc->Lines) l.Out.Marked = marks[l.IdRow];
    if (!Calc->Write()) return false;
    std::string kept;
    for (const std::string& k : Calc->Kept) kept += (kept.empty() ? "" : ", ") + k;
    if (!kept.empty()) ShowInfo("Цены изменены на другой рабочей станции и оставлены без изменения: " + kept);
    return true;
}

bool RunRecalcPriceByDoc(int IdDoc, const Moves& Kind, const std::string& ItemName) {
    const int IdShop = Kind.IdShop;
    if (!MainShop || !MainShop->ShopLabel || IdDoc <= 0) return false;
    auto dialog = makeForm<TfrmDocSkidka>(nullptr);
    dialog->setCaption("Расчет цены по накладным");
    dialog->EditHint = "% наценки";
    dialog->ShopIdList = Kind.ShopListInRecalcPrice;
    dialog->SkidkaMode = 0;
    dialog->StartPriceField = "CENAPRICE1";
    dialog->cmbPrice->IdShop = IdShop;
    dialog->chbShowKolSeb->setVisible(UpperCaseRus(ItemName) == "ITEMRECALCPRICE2");
    bool supplierMarkups = false, markByDefault = true;
    std::string fieldCtlR, fieldIn = "CENA";
    if (TcsCommonSetting* ini = MainShop->csCommonSetting) {
        supplierMarkups = ini->ReadBool("ПРАЙС", "USEDEFAULTNACENKA_CTL+R", false,
                                        "Расчет цен по Ctrl+R использует значения из карточки поставщика");
        markByDefault = ini->ReadBool("ПРАЙС", "MAKEINSERTPRICEBYDOC", true, "Отметка позиций по умолчанию");
        ini->ReadString("СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", fieldIn, "CENA",
                        "Поле в приходных документах для расчета себестоимости");
        ini->ReadString("ПРАЙС", "FIELD_CENA_CTL+R", fieldCtlR, "",
                        "Расчет цен по Ctrl+R берет за основу поле (если пусто то CENASEB)");
    }
    // The supplier's default markups per column, where its card has them.
    if (supplierMarkups) {
        const TSelectedRows card = SelectRows(
            MainConnectionName, "SELECT c.* FROM Main m LEFT JOIN CommonSpr c ON c.Id = m.IdSpr2 WHERE m.Id = :IdDoc",
            {{"IdDoc", qx::db::Value(IdDoc)}});
        if (!card.Empty() && !card.Field(0, "ID").isEmpty() && qx::db::intOf(card.Field(0, "ID")) >= 1)
            for (int n = 1; n <= 3; ++n) {
                const int at = card.IndexOf("NACENKACENA" + std::to_string(n));
                const std::string v = at < 0 || card.Rows[0][size_t(at)].isEmpty()
                                          ? "0"
                                          : FloatToSqlStr(card.Rows[0][size_t(at)].asDouble());
                dialog->ColumnDefaults.emplace_back(std::to_string(n), v);
            }
    }
    // With goods discount types one percent per type.
    const bool useTypes = MainShop->ShopLabel->UseDopSkidka;
    if (useTypes) {
        std::vector<std::pair<int, std::string>> types;
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id, Name FROM LabelSkidka ORDER BY Id");
        for (size_t i = 0; i < r.Rows.size(); ++i)
            types.emplace_back(qx::db::intOf(r.Field(i, "ID")),
                               r.Field(i, "NAME").isNull() ? std::string() : r.Field(i, "NAME").asString());
        dialog->SetDiscountTypes(types);
    }
    if (dialog->showModal() != mr::Ok) return false;
    const int column = dialog->ChosenPriceColumn();
    if (column <= 0) {
        ShowInfo("Не выбрана колонка прайса");
        return false;
    }
    TRecalcPriceByDoc calc(*MainShop, IdShop);
    if (dialog->pnlShops->visible()) calc.PriceLists = dialog->ChosenShopIds();
    calc.Column = column;
    calc.Markup = dialog->TypePercentList.empty() ? 0 : StrToFloatSafe(dialog->TypePercentList[0]);
    calc.FieldCenaIn = fieldIn;
    calc.FieldCenaCtlR = fieldCtlR;
    calc.Rules.MarkByDefault = markByDefault;
    calc.Rules.CheckRange = MainShop->ShopLabel->CheckDiapazonNacenka;
    calc.UseTypes = useTypes;
    for (size_t k = 0; useTypes && k < dialog->TypeIdList.size() && k < dialog->TypePercentList.size(); ++k)
        calc.MarkupByType[StrToIntSafe(dialog->TypeIdList[k])] = StrToFloatSafe(dialog->TypePercentList[k]);
    calc.WithStock = UpperCaseRus(ItemName) == "ITEMRECALCPRICE2" && dialog->chbShowKolSeb->checked();
    if (!calc.Load(IdDoc)) {
        ShowInfo("Не найдено ТМЦ для изменения цены");
        return false;
    }
    // The items without a percent of their type are named once (they take 0 %).
    if (!calc.MissingTypes.empty()) {
        std::string names;
        for (const std::string& n : calc.MissingTypes) names += (names.empty() ? "" : ", ") + n;
        ShowInfo("Для ТМЦ <" + names + "> не найден тип скидки");
    }
    auto form = makeForm<TfrmRecalcPriceByDoc>(nullptr);
    form->Calc = &calc;
    return form->showModal() == mr::Ok && calc.Written > 0;
}
