#include "salary/accounts/timesheet/WorkTimeSheet.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "reports/ReportUserFunctions.h"
#include "salary/accounts/SalaryPersonalAccounts.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

using namespace qx::ui;
using namespace salary;
namespace db = qx::db;

namespace {
namespace by_columns {

std::string textOf(const db::Value& V) { return V.isNull() || V.isUnassigned() ? std::string() : Trim(V.asString()); }

// Only the archive prefix or none reaches a table name.
std::string prefixOf(const std::string& TablePrefix) { return UpperCaseRus(TablePrefix) == "ARC" ? "Arc" : ""; }

// "(F=1 or F=2)" of the ids of a comma list; empty for none.
std::string idsDisjunction(const std::string& Field, const std::string& List) {
    std::string out;
    const IdList ids = IdList::Parse(List);
    for (int64_t id : ids.Ids())
        if (id > 0) out += (out.empty() ? "" : " or ") + Field + "=" + std::to_string(id);
    return out.empty() ? out : "(" + out + ")";
}

// A number with at least Min and at most Max decimals.
std::string numText(Currency V, int Min, int Max) {
    std::string t = V.toFixed(Max);
    const size_t dot = t.find('.');
    if (dot == std::string::npos) return t;
    while (t.size() > dot + 1 + size_t(Min) && t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

Currency moneyField(db::DataSet& D, const std::string& Name) {
    const db::Field* f = D.findField(Name);
    return f && !f->isNull() ? Currency::fromRaw(f->value().asScaled4()) : Currency();
}

int intField(db::DataSet& D, const std::string& Name) {
    const db::Field* f = D.findField(Name);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

std::string dayText(TDateTime D) { return noDate(D) ? std::string() : FormatDateTime("dd.mm.yyyy", D); }

db::Value dateValue(const std::string& Text) {
    if (Text.empty()) return db::Value::null();
    const TDateTime d = StrToDateSafe(Text);
    return noDate(d) ? db::Value::null() : db::Value(d.datePart());
}

// The sheet's columns of one chosen sheet column.
std::string cellFields(const std::string& Id) {
    return ", S_" + Id + " Numeric(19,4), TS_" + Id + " Integer, PS_" + Id + " Numeric(19,4), SS_" + Id +
           " Numeric(19,4), IS_" + Id + " Integer, IDS_" + Id + " Integer";
}

} // namespace by_columns
} // namespace

using namespace by_columns;

// ---------------------------------------------------------------------------
// Writing

bool SameWorkTimeSheetCell(const TWorkTimeSheetCell& A, const TWorkTimeSheetCell& B, bool WithDates) {
    return A.IdInOut == B.IdInOut && A.Summa == B.Summa && A.Percent == B.Percent && A.SheetTime == B.SheetTime &&
           A.SheetTypeTime == B.SheetTypeTime && A.IdSheetColumn == B.IdSheetColumn &&
           (!WithDates || (A.DateBegin == B.DateBegin && A.DateEnd == B.DateEnd));
}

bool WriteWorkTimeSheetCells(int IdSeason, const std::string& TablePrefix, const std::string& SheetColumnList,
                             const std::string& DivisionList, bool WithDates, std::vector<TWorkTimeSheetCell> Cells,
                             const TWorkTimeSheetReadCells& Read, TWorkTimeSheetWriteCounts& Counts,
                             std::string& Error, const std::function<void(const std::string& Line)>& Line) {
    if (!MainShop) return false;
    TShop& shop = *MainShop;
    const std::string database = shop.DatabaseName();
    const std::string p = prefixOf(TablePrefix);
    const std::string pa = "sl_" + p + "PersonalAccount", eks = "sl_" + p + "EmpKartBySeason";
    std::map<int, TWorkTimeSheetCell*> byEntry;
    // The entries looked up again: those whose cell differs from what was
    // read, and those read whose cell is gone. An unchanged cell needs
    // nothing; its entry stays as the sheet read it.
    std::vector<int> changed;
    for (TWorkTimeSheetCell& c : Cells) {
        if (c.IdEntry <= 0) continue;
        const auto r = Read.find(c.IdEntry);
        if (r != Read.end() && SameWorkTimeSheetCell(r->second, c, WithDates)) continue;
        byEntry[c.IdEntry] = &c;
        changed.push_back(c.IdEntry);
    }
    {
        std::set<int> kept;
        for (const TWorkTimeSheetCell& c : Cells)
            if (c.IdEntry > 0) kept.insert(c.IdEntry);
        for (const auto& [id, cell] : Read)
            if (!kept.count(id)) changed.push_back(id);
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    try {
        if (Line) Line("Запись измененных данных");
        OwnGlobalTransaction tx(shop.Connection());
        // Written only into a period still open, which no closing takes
        // meanwhile.
        RequireSeasonOpen(shop.Connection(), IdSeason);
        std::set<int> marked;
        const auto mark = [&](int Account) {
            if (!marked.insert(Account).second) return;
            ExecStatement(database, "update " + eks + " set Status = 0 where Id = :IdEmpKartBySeason and Status <> 0",
                          {{"IdEmpKartBySeason", db::Value(Account)}});
        };
        // The fields compared, not the whole row (its note is a blob); only
        // entries of the period, its chosen columns and divisions.
        std::string sql = "select " + pa + ".Id, " + pa + ".IdEmpKartBySeason, " + pa + ".IdInOut, " + pa + ".Summa, " +
                          pa + ".Percent, " + pa + ".SheetTime, " + pa + ".SheetTypeTime, " + pa + ".IdSheetColumn, " +
                          pa + ".DateBegin, " + pa + ".DateEnd, " + pa + ".Status from " + pa + " join " + eks +
                          " on " + eks + ".Id = " + pa + ".IdEmpKartBySeason join sl_EmployeeKart on "
                          "sl_EmployeeKart.Id = " + eks + ".IdEmployeeKart where " + eks + ".IdSeason = :IdSeason and " +
                          pa + ".IdSheetColumn >= 1";
        if (const std::string c = idsDisjunction(pa + ".IdSheetColumn", SheetColumnList); !c.empty())
            sql += " and " + c;
        sql += " and (" + pa + ".IdSeason = 0 or " + pa + ".IdSeason is null)";
        if (const std::string d = idsDisjunction("sl_EmployeeKart.IdDivision", DivisionList); !d.empty())
            sql += " and " + d;
        // A bounded number of ids a statement, in the order of their ids.
        constexpr size_t chunk = 200;
        for (size_t from = 0; from < changed.size(); from += chunk) {
            const size_t to = std::min(changed.size(), from + chunk);
            std::string in;
            TSqlParamValues params{{"IdSeason", db::Value(IdSeason)}};
            for (size_t k = from; k < to; ++k) {
                const std::string name = "E" + std::to_string(k - from);
                in += (in.empty() ? ":" : ", :") + name;
                params.push_back({name, db::Value(changed[k])});
            }
            const TSelectedRows stored =
                SelectRows(database, sql + " and " + pa + ".Id in (" + in + ") order by " + pa + ".Id", params);
            for (size_t i = 0; i < stored.Rows.size(); ++i) {
                const int id = intOf(stored.Field(i, "Id"));
                const int account = intOf(stored.Field(i, "IdEmpKartBySeason"));
                const auto it = byEntry.find(id);
                if (it == byEntry.end()) {
                    // An emptied cell: the entry goes with what hangs on it.
                    for (const std::string& t : {"sl_" + p + "PASheetByDays", "sl_" + p + "PABuhSchets"})
                        ExecStatement(database, "delete from " + t + " where IdPersonalAccount = :Id",
                                      {{"Id", db::Value(id)}});
                    ExecStatement(database, "delete from " + pa + " where Id = :Id", {{"Id", db::Value(id)}});
                    ++Counts.Deleted;
                    mark(account);
                    continue;
                }
                const TWorkTimeSheetCell& c = *it->second;
                bool same = intOf(stored.Field(i, "IdInOut")) == c.IdInOut &&
                            moneyOf(stored.Field(i, "Summa")) == c.Summa &&
                            moneyOf(stored.Field(i, "Percent")) == c.Percent &&
                            moneyOf(stored.Field(i, "SheetTime")) == c.SheetTime &&
                            intOf(stored.Field(i, "SheetTypeTime")) == c.SheetTypeTime &&
                            intOf(stored.Field(i, "IdSheetColumn")) == c.IdSheetColumn;
                if (WithDates)
                    same = same && dayText(dateOf(stored.Field(i, "DateBegin"))) == c.DateBegin &&
                           dayText(dateOf(stored.Field(i, "DateEnd"))) == c.DateEnd;
                byEntry.erase(it);
                if (same) continue;
                const int status = intOf(stored.Field(i, "Status"));
                TSqlParamValues row{{"Id", db::Value(id)},
                                    {"IdInOut", db::Value(c.IdInOut)},
                                    {"Summa", db::Value(c.Summa)},
                                    {"Percent", db::Value(c.Percent)},
                                    {"SheetTime", db::Value(c.SheetTime)},
                                    {"SheetTypeTime", db::Value(c.SheetTypeTime)},
                                    {"IdSheetColumn", db::Value(c.IdSheetColumn)},
                                    {"Status", db::Value(status < 2 ? 0 : status)}};
                std::string set = "IdInOut = :IdInOut, Summa = :Summa, Percent = :Percent, SheetTime = :SheetTime, "
                                  "SheetTypeTime = :SheetTypeTime, IdSheetColumn = :IdSheetColumn, Status = :Status";
                if (WithDates) {
                    set += ", DateBegin = :DateBegin, DateEnd = :DateEnd";
                    row.push_back({"DateBegin", dateValue(c.DateBegin)});
                    row.push_back({"DateEnd", dateValue(c.DateEnd)});
                }
                ExecStatement(database, "update " + pa + " set " + set + " where Id = :Id", row);
                ++Counts.Updated;
                mark(account);
            }
        }
        // The cells entered in the window, and those whose entry went meanwhile.
        if (Line) Line("Добавление данных");
        for (TWorkTimeSheetCell& c : Cells) {
            if (c.IdEntry > 0 && !byEntry.count(c.IdEntry)) continue;
            const int id = int(shop.idGenerator().NextId("sl_PersonalAccount"));
            ExecStatement(database,
                          "insert into " + pa +
                              " (Id, IdEmpKartBySeason, IdConstInOut, IdInOut, IdSheetColumn, Summa, Percent, Percent1, "
                              "SheetTime, SheetTypeTime, EndSum, IdSeason, IdDoc, IdRecordSource, IdBuhSchet, "
                              "IdBuhAnalit, DateBegin, DateEnd, Status) values (:Id, :IdEmpKartBySeason, 0, :IdInOut, "
                              ":IdSheetColumn, :Summa, :Percent, 0, :SheetTime, :SheetTypeTime, 0, 0, 0, 0, 0, 0, "
                              ":DateBegin, :DateEnd, 0)",
                          {{"Id", db::Value(id)},
                           {"IdEmpKartBySeason", db::Value(c.IdEmpKartBySeason)},
                           {"IdInOut", db::Value(c.IdInOut)},
                           {"IdSheetColumn", db::Value(c.IdSheetColumn)},
                           {"Summa", db::Value(c.Summa)},
                           {"Percent", db::Value(c.Percent)},
                           {"SheetTime", db::Value(c.SheetTime)},
                           {"SheetTypeTime", db::Value(c.SheetTypeTime)},
                           {"DateBegin", WithDates ? dateValue(c.DateBegin) : db::Value::null()},
                           {"DateEnd", WithDates ? dateValue(c.DateEnd) : db::Value::null()}});
            ++Counts.Inserted;
            mark(c.IdEmpKartBySeason);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// The window

TfrmWorkTimeSheet::TfrmWorkTimeSheet(Component* owner) : TfrmWorkTimeSheetFrame(owner) {
    setName("frmWorkTimeSheet");
    setCaption("Ввод данных табеля");

    grdSheetColumnList = page1->add<TcsListIdGrid>("grdSheetColumnList");
    grdSheetColumnList->TableName = "SL_SHEETCOLUMNLIST";
    grdSheetColumnList->FieldId = "Id";
    grdSheetColumnList->FieldCode = "Code";
    grdSheetColumnList->FieldName = "Name";
    grdSheetColumnList->Caption = "Колонки табеля";
    grdSheetColumnList->FilterText = "Status>=0";
    grdSheetColumnList->setAlign(Align::Client);

    // The bottom: the cell's panel above the row's.
    auto* pnlRow = page2->add<Panel>("pnlRow");
    pnlRow->setAlign(Align::Bottom);
    pnlRow->setHeight(80);
    pnlRow->setCaption("");
    int at = 0;
    for (const auto& [field, caption] : std::vector<std::pair<const char*, const char*>>{
             {"NDIVISION", "Подразделение"},
             {"NPOST", "Должность"},
             {"NWTNORM", "График"},
             {"NWSTATUS", "Статус сотрудника"},
             {"NPAYCAT", "Категория оплаты"},
             {"WTNORMDAY", "По графику дней:"},
             {"WTNORMHOUR", "По графику часов:"},
             {"RATE", "Оклад"},
             {"TARIFF", "Тарифная ставка"}}) {
        const int left = 8 + (at % 3) * 290, top = 4 + (at / 3) * 24;
        auto* l = pnlRow->add<Label>(std::string("lbl") + field);
        l->setCaption(caption);
        l->setBounds(left, top + 2, 120, 20);
        auto* e = pnlRow->add<Edit>(std::string("edt") + field);
        e->setReadOnly(true);
        e->setTabStop(false);
        e->setBounds(left + 124, top, 160, 22);
        RowEdits[field] = e;
        ++at;
    }
    auto* pnlCell = page2->add<Panel>("pnlCell");
    pnlCell->setAlign(Align::Bottom);
    pnlCell->setHeight(56);
    pnlCell->setCaption("");
    const auto pair = [pnlCell](const char* Name, const char* Caption, int Left, int Top, int Width, Label*& L,
                                Edit*& E) {
        L = pnlCell->add<Label>(std::string("lbl") + Name);
        L->setCaption(Caption);
        L->setBounds(Left, Top + 2, 100, 20);
        E = pnlCell->add<Edit>(std::string("edt") + Name);
        E->setReadOnly(true);
        E->setTabStop(false);
        E->setBounds(Left + 104, Top, Width, 22);
    };
    pair("TypeTime", "Вид времени", 8, 4, 80, lblTypeTime, edtTypeTime);
    pair("InOut", "Код Н/У", 210, 4, 80, lblInOut, edtInOut);
    edtInOutName = pnlCell->add<Edit>("edtInOutName");
    edtInOutName->setReadOnly(true);
    edtInOutName->setTabStop(false);
    edtInOutName->setBounds(400, 4, 300, 22);
    pair("Summa", "Базовая сумма", 8, 30, 100, lblSumma, edtSumma);
    pair("Percent", "Процент", 230, 30, 80, lblPercent, edtPercent);
    pair("Period", "Период", 430, 30, 170, lblPeriod, edtPeriod);

    grd->setRowSelect(false);
    navBtnInsertButton->OnClick = [this](Component*) { navBtnInsert(); };
    navBtnDeleteButton->OnClick = [this](Component*) { navBtnDelete(); };
    navBtnEditButton->OnClick = [this](Component*) { itemEnterClick(); };
    navBtnPreviewButton->OnClick = [this](Component*) { navBtnPreview(); };
    itemEnter = ppp->add("Ввод данных табеля", textToShortCut("Enter"), [this](Component*) { itemEnterClick(); });
    itemEnter->setName("itemEnter");
    itemPacketInput = ppp->add("Пакетный ввод данных табеля", textToShortCut("Shift+Enter"),
                               [this](Component*) { itemPacketInputClick(); });
    itemPacketInput->setName("itemPacketInput");
    itemDeleteByRow = ppp->add("Очистить данные по строке", textToShortCut("Ctrl+Del"),
                               [this](Component*) { itemDeleteByRowClick(); });
    itemDeleteByRow->setName("itemDeleteByRow");
    itemDeleteByColumn = ppp->add("Очистить данные по колонке", textToShortCut("Shift+Del"),
                                  [this](Component*) { itemDeleteByColumnClick(); });
    itemDeleteByColumn->setName("itemDeleteByColumn");
    // The sheet by columns shows no days: there is no "Показать дни/часы"
    // here, and Ctrl+D stays the marking's key that clears the marks.
    ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { ShowSortMenu(); })->setName("N3");
    // The navigator's buttons, with the keys of every list's popup.
    AddNavigatorItems();
    ppp->OnPopup = [this](Component*) { CheckItems(); };
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;

    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        const ShiftState keys = shift::keys(Shift);
        if (SearchKeyDown(Key, Shift)) return;
        if (!IsReadOnly) {
            if (Key == vk::Return && keys == shift::Shift) {
                Key = 0;
                itemPacketInputClick();
                return;
            }
            if (Key == vk::Delete && keys == shift::Ctrl) {
                Key = 0;
                itemDeleteByRowClick();
                return;
            }
            if (Key == vk::Delete && keys == shift::Shift) {
                Key = 0;
                itemDeleteByColumnClick();
                return;
            }
        }
        csInsertRecord->GridKeyDown(Key, Shift);
        if (Key == 0 || IsReadOnly) return;
        if (Key == vk::Return && keys == shift::None) {
            Key = 0;
            itemEnterClick();
        } else if (Key == vk::Insert && keys == shift::None) {
            Key = 0;
            navBtnInsert();
        } else if (Key == vk::Delete && keys == shift::None) {
            Key = 0;
            navBtnDelete();
        }
    };
    grd->OnColumnEnter = [this](Component*) { grdColEnter(); };
    SheetQuery.afterScroll = [this](db::DataSet&) { Q_SheetAfterScroll(); };
}

TfrmWorkTimeSheet::~TfrmWorkTimeSheet() = default;

bool TfrmWorkTimeSheet::IsSheetByDays() const {
    const TSalaryWorkTimeSheet* s = SheetService();
    return s && s->IsSheetByDays;
}

void TfrmWorkTimeSheet::DrawFirstPage() {
    TfrmWorkTimeSheetFrame::DrawFirstPage();
    const TSalaryWorkTimeSheet* s = SheetService();
    const bool ask = !s || s->AskSheetColumnList;
    grdSheetColumnList->SetListId("");
    grdSheetColumnList->setVisible(ask);
    if (ask) grdSheetColumnList->SelectAll();
    for (Control* c : std::initializer_list<Control*>{lblPeriod, edtPeriod}) c->setVisible(IsSheetByDays());
    if (!grdDivisionList->visible() && ask) setActiveControl(grdSheetColumnList);
}

bool TfrmWorkTimeSheet::FirstPageAsks() const {
    return TfrmWorkTimeSheetFrame::FirstPageAsks() || grdSheetColumnList->visible();
}

void TfrmWorkTimeSheet::ApplyReadOnly() {
    for (MenuItem* i : {itemEnter, itemPacketInput, itemDeleteByColumn, itemDeleteByRow}) {
        i->setVisible(false);
        i->setEnabled(false);
    }
}

void TfrmWorkTimeSheet::BuildSheet() {
    SheetColumnList = grdSheetColumnList->visible() ? grdSheetColumnList->GetListId() : std::string();
    CacheSheetColumnList();
    CacheInOutList();
    int tnum = 10;
    if (TShopSalary* s = MainShop ? ShopSalary(*MainShop) : nullptr)
        if (auto* a = s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts)) tnum = a->TNumLength;
    std::string fields = "Id Integer, IdEmployeeKart Integer, IdEmployee Integer, IsSecond Integer, "
                         "IdEmpKartBySeason Integer, TNum Char(" +
                         std::to_string(std::clamp(tnum, 1, 50)) + "), FIO Char(80)";
    for (const auto& [key, name] : SheetColumns) fields += cellFields(key.substr(2));
    fields += ", IdWTNorm Integer, IdPost Integer, IdDivision Integer, IdWStatus Integer, IdPayCat Integer, "
              "NWTNorm Char(50), NPost Char(50), NDivision Char(50), NWStatus Char(50), NPayCat Char(50), "
              "Tariff Numeric(19,4), Rate Numeric(19,4), WTNormDay Numeric(19,4), WTNormHour Numeric(19,4)";
    if (!CreateLocalTable("slwts_", fields)) return;
    ReadData();
    DrawColumns();
}

void TfrmWorkTimeSheet::SheetShown() {
    for (const auto& [key, name] : SheetColumns)
        if (db::Field* f = SheetQuery.findField(key)) f->setDisplayFormat("0.##");
    Q_SheetAfterScroll();
    CheckItems();
    StatusBar->ShowShortcuts();
}

void TfrmWorkTimeSheet::CheckItems() { CheckNavItems(); }

void TfrmWorkTimeSheet::CacheSheetColumnList() {
    SheetColumns.clear();
    ColumnTypes.clear();
    ColumnLetWithoutIO.clear();
    std::string sql = "select Id, Code, Name, ShortName, TypeOfSheet, LetWithoutIO from sl_SheetColumnList where "
                      "Status >= 0";
    if (const std::string c = idsDisjunction("Id", SheetColumnList); !c.empty()) sql += " and " + c;
    sql += " order by Code";
    const TSelectedRows rows = SelectRows(MainConnectionName, sql);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const std::string key = "S_" + std::to_string(intOf(rows.Field(i, "Id")));
        std::string shortName = textOf(rows.Field(i, "ShortName"));
        if (shortName.empty()) shortName = textOf(rows.Field(i, "Name"));
        SheetColumns.emplace_back(key, shortName);
        ColumnTypes[key] = intOf(rows.Field(i, "TypeOfSheet"));
        ColumnLetWithoutIO[key] = intOf(rows.Field(i, "LetWithoutIO"));
    }
}

void TfrmWorkTimeSheet::CacheInOutList() {
    InOutNames.clear();
    InOutSumCaptions.clear();
    InOutPercentCaptions.clear();
    std::string sql = "select * from sl_InOutList where Status >= 0 and IdSheetColumn > 0";
    if (const std::string c = idsDisjunction("IdSheetColumn", SheetColumnList); !c.empty()) sql += " and " + c;
    const TSelectedRows rows = SelectRows(MainConnectionName, sql);
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = intOf(rows.Field(i, "Id"));
        InOutNames[id] = textOf(rows.Field(i, "Name"));
        const std::string sum = textOf(rows.Field(i, "InputSummaNote")),
                          percent = textOf(rows.Field(i, "InputPercentNote"));
        InOutSumCaptions[id] = sum.empty() ? std::string("Базовая сумма") : sum;
        InOutPercentCaptions[id] = percent.empty() ? std::string("Процент") : percent;
    }
}

void TfrmWorkTimeSheet::ReadData() {
    const std::string database = MainConnectionName;
    const auto names = [&database](const char* Table) {
        std::map<int, std::string> m;
        const TSelectedRows r = SelectRows(database, std::string("select Id, Name from ") + Table);
        for (const auto& row : r.Rows) m[intOf(row[0])] = textOf(row[1]);
        return m;
    };
    const std::map<int, std::string> statuses = names("SL_WORKERSTATUSLIST"), payCats = names("SL_PAYCATEGORYLIST"),
                                     norms = names("SL_WTNORMLIST"), divisions = names("SL_DIVISIONLIST"),
                                     posts = names("SL_POSTLIST");
    std::map<int, std::pair<Currency, Currency>> schedule;
    for (const auto& row : SelectRows(database,
                                      "select IdWTNorm, QDays, QHours from SL_WTNORMCONTENTS where IdSeason = :IdSeason "
                                      "and Status >= 0",
                                      {{"IdSeason", db::Value(IdSeason)}})
                               .Rows)
        schedule[intOf(row[0])] = {moneyOf(row[1]), moneyOf(row[2])};

    const std::string p = prefixOf(TablePrefix);
    const std::string pa = "sl_" + p + "PersonalAccount", eks = "sl_" + p + "EmpKartBySeason";
    const bool byDays = IsSheetByDays();
    const std::string division = idsDisjunction("sl_EmployeeKart.IdDivision", DivisionList);
    // The period's cards, one row each, and apart from them their entries
    // of sheet columns: a card's fields are read once, not with each of its
    // entries, and the names come from their lists.
    enum CardField { cEmployee, cEmployeeKart, cAccount, cTNum, cFio, cPost, cDivision, cNorm, cStatus, cPayCat, cRate,
                     cTariff };
    std::string cardSql = "select sl_EmployeeKart.IdEmployee, " + eks + ".IdEmployeeKart, " + eks +
                          ".Id, sl_EmployeeKart.TNum, sl_EmployeeList.FIO, sl_EmployeeKart.IdPost, "
                          "sl_EmployeeKart.IdDivision, sl_EmployeeKart.IdWTNorm, sl_EmployeeKart.IdWorkerStatus, "
                          "sl_EmployeeKart.IdPayCategory, sl_EmployeeKart.SummaRate, sl_EmployeeKart.TariffRate from " +
                          eks + " join sl_EmployeeKart on sl_EmployeeKart.Id = " + eks +
                          ".IdEmployeeKart left outer join sl_EmployeeList on sl_EmployeeList.Id = "
                          "sl_EmployeeKart.IdEmployee where " + eks + ".IdSeason = :IdSeason and " + eks + ".Id > 0";
    if (!division.empty()) cardSql += " and " + division;
    cardSql += " order by " + eks + ".Id";
    enum EntryField { eAccount, eId, eSource, eBegin, eEnd, eColumn, eInOut, eSumma, ePercent, eTime, eType };
    std::string entrySql = "select " + pa + ".IdEmpKartBySeason, " + pa + ".Id, " + pa + ".IdRecordSource, " + pa +
                           ".DateBegin, " + pa + ".DateEnd, " + pa + ".IdSheetColumn, " + pa + ".IdInOut, " + pa +
                           ".Summa, " + pa + ".Percent, " + pa + ".SheetTime, " + pa + ".SheetTypeTime from " + eks +
                           " join " + pa + " on " + pa + ".IdEmpKartBySeason = " + eks + ".Id";
    if (!division.empty()) entrySql += " join sl_EmployeeKart on sl_EmployeeKart.Id = " + eks + ".IdEmployeeKart";
    entrySql += " where " + eks + ".IdSeason = :IdSeason and " + eks + ".Id > 0 and " + pa + ".IdSheetColumn >= 1 and (" +
                pa + ".IdSeason = 0 or " + pa + ".IdSeason is null)";
    if (!division.empty()) entrySql += " and " + division;
    entrySql += " order by " + pa + ".IdEmpKartBySeason, " + pa + ".Id";
    const TSelectedRows cards = SelectRows(database, cardSql, {{"IdSeason", db::Value(IdSeason)}});
    const TSelectedRows entries = SelectRows(database, entrySql, {{"IdSeason", db::Value(IdSeason)}});

    // The rows of one card of the period, built before they are written.
    struct Row {
        int Id = 0;
        std::map<std::string, TWorkTimeSheetCell> Cells;
    };
    PASources.clear();
    TotalSources.clear();
    ColumnPeriods.clear();
    ReadCells.clear();
    db::LocalDatabase& local = *Local();
    std::vector<Row> group;
    // One statement for every row, prepared once: each row binds every
    // chosen column's cell, null where the card has no entry of it.
    std::unique_ptr<db::LocalDatabase::Repeated> insert;
    const auto prepareInsert = [&] {
        std::string names = "Id, IdEmployee, IdEmployeeKart, IdEmpKartBySeason, IdPost, IdDivision, IdWTNorm, "
                            "IdWStatus, IdPayCat, TNum, FIO, NDivision, NPost, NWTNorm, NWStatus, NPayCat, Rate, "
                            "Tariff, WTNormDay, WTNormHour";
        std::string values = ":Id, :IdEmployee, :IdEmployeeKart, :IdEmpKartBySeason, :IdPost, :IdDivision, "
                             ":IdWTNorm, :IdWStatus, :IdPayCat, :TNum, :FIO, :NDivision, :NPost, :NWTNorm, "
                             ":NWStatus, :NPayCat, :Rate, :Tariff, :WTNormDay, :WTNormHour";
        for (const auto& [key, name] : SheetColumns)
            for (const char* prefix : {"S_", "TS_", "PS_", "SS_", "IS_", "IDS_"}) {
                names += std::string(", ") + prefix + key.substr(2);
                values += std::string(", :") + prefix + key.substr(2);
            }
        insert = local.prepareRepeated("INSERT INTO \"" + LocalTableName + "\" (" + names + ") VALUES (" + values + ")");
    };
    // The name of a list's row; none for a card without one.
    const auto nameIn = [](const std::map<int, std::string>& M, const db::Value& Id) {
        if (Id.isNull() || Id.isUnassigned()) return std::string();
        const auto it = M.find(intOf(Id));
        return it == M.end() ? std::string() : it->second;
    };
    std::vector<db::Value> v;
    const auto writeGroup = [&](const std::vector<db::Value>& Card) {
        if (!insert) prepareInsert();
        for (const Row& r : group) {
            v.clear();
            v.emplace_back(r.Id);
            for (CardField f : {cEmployee, cEmployeeKart, cAccount, cPost, cDivision}) v.emplace_back(intOf(Card[f]));
            const int norm = intOf(Card[cNorm]), status = intOf(Card[cStatus]), payCat = intOf(Card[cPayCat]);
            v.emplace_back(norm);
            v.emplace_back(status);
            v.emplace_back(payCat);
            v.emplace_back(textOf(Card[cTNum]));
            v.emplace_back(textOf(Card[cFio]));
            v.emplace_back(nameIn(divisions, Card[cDivision]));
            v.emplace_back(nameIn(posts, Card[cPost]));
            v.emplace_back(nameIn(norms, db::Value(norm)));
            v.emplace_back(nameIn(statuses, db::Value(status)));
            v.emplace_back(nameIn(payCats, db::Value(payCat)));
            v.emplace_back(moneyOf(Card[cRate]));
            v.emplace_back(moneyOf(Card[cTariff]));
            const auto totals = schedule.find(norm);
            v.emplace_back(totals == schedule.end() ? Currency() : totals->second.first);
            v.emplace_back(totals == schedule.end() ? Currency() : totals->second.second);
            for (const auto& [key, name] : SheetColumns) {
                const auto c = r.Cells.find(key);
                if (c == r.Cells.end()) {
                    v.insert(v.end(), 6, db::Value());
                    continue;
                }
                for (db::Value x : {db::Value(c->second.SheetTime), db::Value(c->second.SheetTypeTime),
                                    db::Value(c->second.Percent), db::Value(c->second.Summa),
                                    db::Value(c->second.IdInOut), db::Value(c->second.IdEntry)})
                    v.push_back(std::move(x));
            }
            insert->run(v);
        }
        group.clear();
    };
    // The rows go into the table in one local transaction: one write of
    // its file instead of one a row.
    local.startTransaction({LocalTableName});
    struct Rollback {
        db::LocalDatabase& Local;
        ~Rollback() {
            if (Local.inTransaction()) Local.rollback();
        }
    } rollback{local};
    // Both come in the order of the cards' ids.
    size_t at = 0;
    for (const std::vector<db::Value>& card : cards.Rows) {
        const int account = intOf(card[cAccount]);
        group.push_back({++RowCounter, {}});
        while (at < entries.Rows.size() && intOf(entries.Rows[at][eAccount]) < account) ++at;
        for (; at < entries.Rows.size() && intOf(entries.Rows[at][eAccount]) == account; ++at) {
            const std::vector<db::Value>& x = entries.Rows[at];
            const int entry = intOf(x[eId]);
            if (entry <= 0) continue;
            const int source = intOf(x[eSource]);
            if (source > 0) PASources[entry] = source;
            const int column = intOf(x[eColumn]);
            const std::string key = "S_" + std::to_string(column);
            if (!ColumnTypes.count(key)) continue;
            // The first row of the card whose cell of the column is free.
            Row* row = nullptr;
            for (Row& r : group)
                if (!r.Cells.count(key)) {
                    row = &r;
                    break;
                }
            if (!row) {
                group.push_back({++RowCounter, {}});
                row = &group.back();
            }
            TWorkTimeSheetCell c;
            c.IdEntry = entry;
            c.IdEmpKartBySeason = account;
            c.IdSheetColumn = column;
            c.IdInOut = intOf(x[eInOut]);
            c.Summa = moneyOf(x[eSumma]);
            c.Percent = moneyOf(x[ePercent]);
            c.SheetTime = moneyOf(x[eTime]);
            c.SheetTypeTime = intOf(x[eType]);
            if (source > 0) TotalSources[std::to_string(row->Id) + "_" + key] = source;
            if (byDays) {
                const TDateTime b = dateOf(x[eBegin]), e = dateOf(x[eEnd]);
                if (!noDate(b) && !noDate(e))
                    ColumnPeriods[std::to_string(row->Id) + "_" + std::to_string(column)] =
                        dayText(b) + "," + dayText(e);
                c.DateBegin = dayText(b);
                c.DateEnd = dayText(e);
            }
            ReadCells[entry] = c;
            row->Cells[key] = std::move(c);
        }
        writeGroup(card);
    }
    local.commit();
}

void TfrmWorkTimeSheet::DrawColumns() {
    grd->ClearColumns();
    struct Col {
        std::string Field;
        int Width;
        std::string Title;
    };
    std::vector<Col> cols{{"ID", 16, " "}, {"TNUM", 80, "Таб.номер"}, {"FIO", 200, "ФИО"}};
    for (const auto& [key, name] : SheetColumns) cols.push_back({key, 60, name});
    for (const Col& c : cols) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Title);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
    }
    grd->SetFixedColumn(3);
}

int TfrmWorkTimeSheet::CurrentColumn() const {
    const GridColumn* c = grd->selectedColumn();
    if (!c) return 0;
    const std::string f = UpperCaseRus(c->fieldName());
    if (!f.starts_with("S_") || !ColumnTypes.count("S_" + f.substr(2))) return 0;
    return StrToIntSafe(f.substr(2));
}

std::string TfrmWorkTimeSheet::shortNameOf(int Column) const {
    const std::string key = "S_" + std::to_string(Column);
    for (const auto& [k, name] : SheetColumns)
        if (k == key) return name;
    return {};
}

bool TfrmWorkTimeSheet::cellHasSource(int RowId, int Column) const {
    return TotalSources.count(std::to_string(RowId) + "_S_" + std::to_string(Column)) > 0;
}

void TfrmWorkTimeSheet::Q_SheetAfterScroll() {
    const bool row = SheetQuery.active() && !SheetQuery.isEmpty();
    for (const auto& [field, edit] : RowEdits) {
        std::string text;
        if (row) {
            if (field == "WTNORMDAY" || field == "WTNORMHOUR") text = numText(moneyField(SheetQuery, field), 0, 3);
            else if (field == "RATE" || field == "TARIFF") text = numText(moneyField(SheetQuery, field), 2, 4);
            else if (db::Field* f = SheetQuery.findField(field)) text = f->isNull() ? std::string() : Trim(f->asString());
        }
        edit->setText(text);
    }
    grdColEnter();
}

void TfrmWorkTimeSheet::grdColEnter() {
    const int c = SheetQuery.active() && !SheetQuery.isEmpty() ? CurrentColumn() : 0;
    const std::string id = std::to_string(c);
    const int kind = c > 0 ? intField(SheetQuery, "TS_" + id) : 0;
    const bool hasKind = c > 0 && SheetQuery.findField("TS_" + id) && !SheetQuery.fieldByName("TS_" + id).isNull();
    edtTypeTime->setText(kind == 1 ? "дни" : kind == 2 ? "часы" : "");
    lblTypeTime->setVisible(hasKind);
    edtTypeTime->setVisible(hasKind);
    navBtnDeleteButton->setEnabled(!IsReadOnly && hasKind);
    CheckItems();
    const int io = c > 0 ? intField(SheetQuery, "IS_" + id) : 0;
    const bool accrual = io > 0;
    for (Control* x : std::initializer_list<Control*>{lblInOut, edtInOut, edtInOutName, lblSumma, edtSumma, lblPercent,
                                                      edtPercent})
        x->setVisible(accrual);
    if (accrual) {
        edtInOut->setText(std::to_string(io));
        const auto in = [io](const std::map<int, std::string>& M, const char* Default) {
            const auto it = M.find(io);
            return it == M.end() ? std::string(Default) : it->second;
        };
        edtInOutName->setText(in(InOutNames, ""));
        lblSumma->setCaption(in(InOutSumCaptions, "Базовая сумма"));
        edtSumma->setText(numText(moneyField(SheetQuery, "SS_" + id), 2, 4));
        lblPercent->setCaption(in(InOutPercentCaptions, "Процент"));
        edtPercent->setText(numText(moneyField(SheetQuery, "PS_" + id), 0, 2) + " %");
    }
    bool period = false;
    if (IsSheetByDays() && c > 0) {
        const auto it = ColumnPeriods.find(std::to_string(CurrentRowId()) + "_" + id);
        if (it != ColumnPeriods.end()) {
            std::string t = it->second;
            std::replace(t.begin(), t.end(), ',', ' ');
            const size_t blank = t.find(' ');
            edtPeriod->setText(blank == std::string::npos ? t : t.substr(0, blank) + " - " + t.substr(blank + 1));
            period = true;
        }
    }
    lblPeriod->setVisible(period);
    edtPeriod->setVisible(period);
}

// ---------------------------------------------------------------------------
// The cell commands

TfrmPersonalAccountKart& TfrmWorkTimeSheet::card() {
    if (!EntryCard) {
        EntryCard = make<TfrmPersonalAccountKart>("frmPersonalAccountKart");
        EntryCard->created();
    }
    return *EntryCard;
}

void TfrmWorkTimeSheet::prepareCard(int Column, const std::string& Caption) {
    TfrmPersonalAccountKart& k = card();
    const std::string key = "S_" + std::to_string(Column);
    k.ValidityDate = DateBegin;
    k.EntryDataSet = nullptr;
    k.setCaption(Caption);
    const std::string filter = "Status >= 0 and IdSheetColumn = " + std::to_string(Column);
    if (k.pnlIO->FilterText() != filter) {
        k.pnlIO->SetFilterText(filter);
        k.pnlIO->PrepareQueries();
    }
    const int let = ColumnLetWithoutIO.count(key) ? ColumnLetWithoutIO.at(key) : 0;
    k.AllowWithoutIO = let > 0;
    k.pnlSheetColumn->setVisible(false);
    k.SetSheetVisible(true);
    k.pnlIO->setVisible(let < 2);
    if (k.FixedSheetColumnId != Column) k.pnlIO->setTabStop(true);
}

void TfrmWorkTimeSheet::itemEnterClick() {
    if (IsReadOnly || !SheetQuery.active() || SheetQuery.isEmpty()) return;
    const int c = CurrentColumn();
    if (c <= 0) return;
    const std::string id = std::to_string(c), key = "S_" + id;
    const int row = CurrentRowId();
    const int entry = intField(SheetQuery, "IDS_" + id);
    if (const auto src = PASources.find(entry); entry > 0 && src != PASources.end()) {
        TShopSalary* s = MainShop ? ShopSalary(*MainShop) : nullptr;
        auto* accounts = s ? s->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts) : nullptr;
        if (!accounts || !accounts->CheckRecordSourceWarn(entry, src->second)) return;
    }
    prepareCard(c, "Ввод данных табеля <" + shortNameOf(c) + ">");
    TfrmPersonalAccountKart& k = card();
    k.pnlTNum->setVisible(true);
    k.pnlTNum->SetIdValue(intField(SheetQuery, "IDEMPLOYEEKART"));
    k.pnlTNum->SetEnabled(false);
    const int io = intField(SheetQuery, "IS_" + id);
    if (io < 1) {
        if (k.FixedSheetColumnId != c && k.pnlIO->visible()) {
            k.FixedSheetColumnId = c;
            // The only accrual of the column is taken at once.
            const TSelectedRows kinds =
                SelectRows(MainConnectionName, "select Id from sl_InOutList where " + k.pnlIO->FilterText());
            if (kinds.Rows.size() == 1) {
                k.pnlIO->SetIdValue(intOf(kinds.Rows[0][0]));
                k.pnlIO->CodeEdit()->setTabStop(false);
            } else {
                k.pnlIO->SetIdValue(0);
                k.pnlIO->CodeEdit()->setTabStop(true);
            }
        } else {
            k.FixedSheetColumnId = c;
            if (k.pnlIO->CodeEdit()->tabStop()) k.pnlIO->SetIdValue(0);
        }
    } else {
        k.FixedSheetColumnId = c;
        k.pnlIO->SetIdValue(io);
    }
    k.pnlIO->setTabStop(k.pnlIO->CodeEdit()->tabStop());
    const int type = ColumnTypes.count(key) ? ColumnTypes.at(key) : 0;
    k.DrawTypeOfSheet(type);
    k.edtSheetTime->SetExact(moneyField(SheetQuery, key));
    const int ts = intField(SheetQuery, "TS_" + id);
    if (ts >= 1 || type == 0) k.cmbTypeOfSheet->setItemIndex(ts - 1);
    k.edtSumma->SetExact(moneyField(SheetQuery, "SS_" + id));
    k.edtPercent->SetExact(moneyField(SheetQuery, "PS_" + id));
    k.edtDate1->SetDate(Variant::null());
    k.edtDate2->SetDate(Variant::null());
    const std::string periodKey = std::to_string(row) + "_" + id;
    if (IsSheetByDays())
        if (const auto it = ColumnPeriods.find(periodKey); it != ColumnPeriods.end()) {
            const std::vector<std::string> d = SplitText(it->second, ',');
            if (d.size() == 2) {
                k.edtDate1->SetDate(Variant(StrToDateSafe(d[0])));
                k.edtDate2->SetDate(Variant(StrToDateSafe(d[1])));
            }
        }
    if (k.showModal() != mr::Ok) return;
    db::Params p;
    p.set("Id", db::Value(row));
    p.set("IO", db::Value(k.pnlIO->visible() ? k.pnlIO->IdValue() : 0));
    p.set("TS", db::Value(k.cmbTypeOfSheet->itemIndex() + 1));
    p.set("SS", db::Value(k.edtSumma->Exact()));
    p.set("PS", db::Value(k.edtPercent->Exact()));
    p.set("S", db::Value(k.edtSheetTime->Exact()));
    changed_ = true;
    Local()->execSql("UPDATE \"" + LocalTableName + "\" SET IS_" + id + " = :IO, TS_" + id + " = :TS, SS_" + id +
                         " = :SS, PS_" + id + " = :PS, S_" + id + " = :S WHERE Id = :Id",
                     p);
    if (IsSheetByDays()) {
        const Variant b = k.edtDate1->GetDate(), e = k.edtDate2->GetDate();
        if (!b.isNull() && !b.isEmpty() && !e.isNull() && !e.isEmpty())
            ColumnPeriods[periodKey] = dayText(b.asDateTime()) + "," + dayText(e.asDateTime());
    }
    const int focused = grd->focusedColumn();
    ReopenSheet(row);
    grd->setFocusedColumn(focused);
    Q_SheetAfterScroll();
}

void TfrmWorkTimeSheet::itemPacketInputClick() {
    if (IsReadOnly || !SheetQuery.active()) return;
    const int c = CurrentColumn();
    if (c <= 0) return;
    if (csInsertRecord->GetMarkedCount() == 0) {
        ShowInfo("Не найдено отмеченных записей");
        return;
    }
    const std::string id = std::to_string(c), key = "S_" + id;
    prepareCard(c, "Пакетный ввод данных табеля <" + shortNameOf(c) + ">");
    TfrmPersonalAccountKart& k = card();
    k.pnlTNum->setVisible(false);
    k.FixedSheetColumnId = c;
    k.pnlIO->SetIdValue(intField(SheetQuery, "IS_" + id));
    k.edtSheetTime->SetExact(Currency());
    k.edtSumma->SetExact(Currency());
    k.edtPercent->SetExact(Currency());
    k.DrawTypeOfSheet(ColumnTypes.count(key) ? ColumnTypes.at(key) : 0);
    const int current = CurrentRowId();
    if (k.showModal() != mr::Ok) return;
    db::Params p;
    p.set("IO", db::Value(k.pnlIO->visible() ? k.pnlIO->IdValue() : 0));
    p.set("TS", db::Value(k.cmbTypeOfSheet->itemIndex() + 1));
    p.set("SS", db::Value(k.edtSumma->Exact()));
    p.set("PS", db::Value(k.edtPercent->Exact()));
    p.set("S", db::Value(k.edtSheetTime->Exact()));
    for (const std::string& mark : csInsertRecord->Marks()) {
        const int row = std::atoi(mark.c_str());
        // Cells of entries made from a source record stay as they are.
        if (cellHasSource(row, c)) continue;
        p.set("Id", db::Value(row));
        changed_ = true;
        Local()->execSql("UPDATE \"" + LocalTableName + "\" SET TS_" + id + " = :TS, IS_" + id + " = :IO, SS_" + id +
                             " = :SS, PS_" + id + " = :PS, S_" + id + " = :S WHERE Id = :Id",
                         p);
    }
    ReopenSheet(current);
}

void TfrmWorkTimeSheet::clearCell(int RowId, int Column) {
    const std::string id = std::to_string(Column);
    db::Params p;
    p.set("Id", db::Value(RowId));
    changed_ = true;
    Local()->execSql("UPDATE \"" + LocalTableName + "\" SET TS_" + id + " = null, IS_" + id + " = null, SS_" + id +
                         " = null, PS_" + id + " = null, IDS_" + id + " = null, S_" + id + " = null WHERE Id = :Id",
                     p);
    ColumnPeriods.erase(std::to_string(RowId) + "_" + id);
}

void TfrmWorkTimeSheet::navBtnDelete() {
    if (IsReadOnly || !SheetQuery.active() || SheetQuery.isEmpty()) return;
    const int c = CurrentColumn();
    if (c <= 0) return;
    const std::string id = std::to_string(c);
    if (moneyField(SheetQuery, "S_" + id) == Currency() && intField(SheetQuery, "IS_" + id) == 0) return;
    const int entry = intField(SheetQuery, "IDS_" + id);
    if (const auto src = PASources.find(entry); entry > 0 && src != PASources.end()) {
        TShopSalary* s = MainShop ? ShopSalary(*MainShop) : nullptr;
        auto* accounts = s ? s->Service<TSalaryPersonalAccounts>(TSalaryServiceKind::PersonalAccounts) : nullptr;
        if (!accounts || !accounts->CheckRecordSourceWarn(entry, src->second)) return;
    }
    if (!AskQuestion(caption(), "Удалить данные из табеля?")) return;
    const int row = CurrentRowId();
    const int focused = grd->focusedColumn();
    clearCell(row, c);
    ReopenSheet(row);
    grd->setFocusedColumn(focused);
    Q_SheetAfterScroll();
}

void TfrmWorkTimeSheet::itemDeleteByRowClick() {
    if (IsReadOnly) return;
    const int row = CurrentRowId();
    if (row <= 0) return;
    if (!AskQuestion(caption(), "Удалить данные из табеля по текущей строке?")) return;
    for (const auto& [key, name] : SheetColumns) {
        const int c = StrToIntSafe(key.substr(2));
        if (!cellHasSource(row, c)) clearCell(row, c);
    }
    ReopenSheet(row);
    Q_SheetAfterScroll();
}

void TfrmWorkTimeSheet::itemDeleteByColumnClick() {
    if (IsReadOnly) return;
    const int c = CurrentColumn();
    if (c <= 0) return;
    if (csInsertRecord->GetMarkedCount() == 0) {
        ShowInfo("Не найдено отмеченных записей");
        return;
    }
    if (!AskQuestion(caption(), "Удалить данные из табеля по колонке <" + shortNameOf(c) +
                                    ">?\nВнимание! Данные будут удалены по отмеченным записям."))
        return;
    const int current = CurrentRowId();
    for (const std::string& mark : csInsertRecord->Marks()) {
        const int row = std::atoi(mark.c_str());
        if (!cellHasSource(row, c)) clearCell(row, c);
    }
    ReopenSheet(current);
}

void TfrmWorkTimeSheet::navBtnInsert() {
    if (IsReadOnly) return;
    const int row = CurrentRowId();
    if (row <= 0) return;
    // A further empty row of the same card: every field but the cells'.
    std::string names;
    for (int i = 0; i < SheetQuery.fieldCount(); ++i) {
        const std::string& name = SheetQuery.field(i).name();
        const std::string n = UpperCaseRus(name);
        if (n == "ID" || n.find("S_") != std::string::npos) continue;
        names += ", " + name;
    }
    db::Params p;
    p.set("Id", db::Value(++RowCounter));
    p.set("Source", db::Value(row));
    changed_ = true;
    Local()->execSql("INSERT INTO \"" + LocalTableName + "\" (Id" + names + ") SELECT :Id" + names + " FROM \"" +
                         LocalTableName + "\" WHERE Id = :Source",
                     p);
    ReopenSheet(RowCounter);
    Q_SheetAfterScroll();
}

void TfrmWorkTimeSheet::navBtnPreview() {
    if (!MainShop) return;
    MainShop->FillInsertDoc("sl_WorkTimeSheet", csInsertRecord->Marks());
    const bool row = SheetQuery.active() && !SheetQuery.isEmpty();
    const auto field = [this, row](const char* F) { return row ? intField(SheetQuery, F) : 0; };
    TReportVariables& v = ReportVariables();
    v.Set("IdSheetColumn", Variant(CurrentColumn()));
    v.Set("TableName", Variant(std::string("sl_WorkTimeSheet")));
    v.Set("LocalTableName", Variant(LocalTableName));
    v.Set("IdEmpKartBySeason", Variant(field("IDEMPKARTBYSEASON")));
    v.Set("IdEmployee", Variant(field("IDEMPLOYEE")));
    v.Set("IdEmployeeKart", Variant(field("IDEMPLOYEEKART")));
    v.Set("IdSeason", Variant(IdSeason));
    v.Set("DateBeginSeason", Variant(DateBegin));
    v.Set("DateEndSeason", Variant(DateEnd));
    v.Set("IdPersonalAccount", Variant(field("ID")));
    v.Set("IsReadOnly", Variant(IsReadOnly ? 1 : 0));
    v.Set("IsInArchive", Variant(UpperCaseRus(TablePrefix) == "ARC" ? 1 : 0));
    if (TShopSalary* salary = ShopSalary(*MainShop)) PreviewReportById(salary->IdReportWTSheet);
}

bool TfrmWorkTimeSheet::WriteData() {
    if (!Local() || LocalTableName.empty()) return true;
    TProgressForm progress;
    progress.Caption = caption();
    progress.ShowTime = false;
    progress.Show();
    const auto line = [&progress](const std::string& Text) {
        std::vector<std::string> lines = progress.Lines();
        lines.push_back(Text);
        progress.SetLines(lines);
        progress.UpdateText();
    };
    line("Анализ изменений");
    edtIncrSearch->setText("");
    std::vector<TWorkTimeSheetCell> cells;
    const bool byDays = IsSheetByDays();
    // The cell fields of every chosen column, named once: the row's values
    // come by position.
    std::vector<std::pair<int, std::string>> columns;
    std::string sql = "select Id, IdEmpKartBySeason";
    for (const auto& [key, type] : ColumnTypes) {
        const std::string id = key.substr(2);
        columns.emplace_back(StrToIntSafe(id), id);
        for (const char* f : {"S_", "IS_", "IDS_", "SS_", "PS_", "TS_"}) sql += std::string(", ") + f + id;
    }
    sql += " from \"" + LocalTableName + "\" order by Id";
    std::vector<std::vector<db::Value>> rows;
    {
        const std::unique_ptr<db::RowCursor> cursor = Local()->openCursor(sql, {});
        std::vector<db::Value> v;
        while (cursor->fetch(v)) rows.push_back(v);
    }
    // The analysis counts the sheet's rows.
    progress.SetMaxValue(int(rows.size()));
    progress.SetStepPositionRefresh(std::max<size_t>(1, rows.size() / 100));
    const auto money = [](const db::Value& X) { return X.isNull() ? Currency() : moneyOf(X); };
    const auto number = [](const db::Value& X) { return X.isNull() ? 0 : intOf(X); };
    int done = 0;
    for (const std::vector<db::Value>& v : rows) {
        progress.SetPosition(++done);
        const int row = number(v[0]);
        for (size_t k = 0; k < columns.size(); ++k) {
            const db::Value* f = v.data() + 2 + 6 * k;
            TWorkTimeSheetCell c;
            c.SheetTime = money(f[0]);
            c.IdInOut = number(f[1]);
            if (c.SheetTime == Currency() && c.IdInOut == 0) continue;
            c.IdEntry = number(f[2]);
            c.IdEmpKartBySeason = number(v[1]);
            c.IdSheetColumn = columns[k].first;
            c.Summa = money(f[3]);
            c.Percent = money(f[4]);
            c.SheetTypeTime = number(f[5]);
            if (byDays)
                if (const auto it = ColumnPeriods.find(std::to_string(row) + "_" + columns[k].second);
                    it != ColumnPeriods.end()) {
                    const std::vector<std::string> d = SplitText(it->second, ',');
                    if (d.size() == 2) c.DateBegin = d[0], c.DateEnd = d[1];
                }
            cells.push_back(c);
        }
    }
    TWorkTimeSheetWriteCounts counts;
    std::string error;
    const bool written = WriteWorkTimeSheetCells(IdSeason, TablePrefix, SheetColumnList, DivisionList, byDays,
                                                 std::move(cells), ReadCells, counts, error, line);
    progress.Close();
    if (!written) {
        // The window keeps its rows: the user may try again or leave.
        ShowError(error);
        return false;
    }
    return true;
}

bool ShowWorkTimeSheetWindow(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool ReleaseLock) {
    auto* w = app().createForm<TfrmWorkTimeSheet>("frmWorkTimeSheet");
    w->IdSeason = IdSeason;
    w->IsReadOnly = ReadOnly;
    w->TablePrefix = TablePrefix;
    w->ReleaseLock = ReleaseLock;
    w->show();
    return true;
}
