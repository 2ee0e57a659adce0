#include "salary/accounts/timesheet/WorkTimeSheetByDayForm.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "salary/accounts/timesheet/WorkTimeSheetWindows.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The row panel: caption, field, format of a number ("" for a text).
struct RowPanelField {
    const char* Caption;
    const char* Field;
    int Decimals;  // -1 text; else the most decimals shown
    bool Fixed2;   // at least two decimals
};
constexpr RowPanelField kRowPanel[] = {
    {"Подразделение", "NDivision", -1, false},   {"Должность", "NPost", -1, false},
    {"График", "NWTNorm", -1, false},            {"Статус сотрудника", "NWStatus", -1, false},
    {"Категория оплаты", "NPayCat", -1, false},  {"По графику дней:", "WTNormDay", 3, false},
    {"По графику часов:", "WTNormHour", 3, false}, {"Оклад", "Rate", 4, true},
    {"Тарифная ставка", "Tariff", 4, true},
};

std::string numberText(Currency V, int Decimals, bool Fixed2) {
    std::string s = V.rounded(Decimals, RoundingRule::HalfAwayFromZero).toString();
    if (!Fixed2) return s;
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return s + ".00";
    if (s.size() - dot - 1 < 2) s += std::string(2 - (s.size() - dot - 1), '0');
    return s;
}

} // namespace

TfrmWorkTimeSheetByDay::TfrmWorkTimeSheetByDay(Component* owner) : TfrmWorkTimeSheetFrame(owner) {
    btnSave = nav->addButton("btnSave", "Сохранить");
    btnSave->setHint("Сохранить изменения в табеле");
    btnSave->setVisible(false);
    btn1_31 = nav->addButton("btn1_31", "1-31");
    btnItog = nav->addButton("btnItog", "Итоги");
    for (ToolButton* b : {btn1_31, btnItog}) {
        b->setStyle(ToolButton::Style::Check);
        b->setDown(true);
        b->OnClick = [this](Component*) { DrawColumns(); };
    }
    navBtnDeleteButton->OnClick = [this](Component*) { navBtnDelete(); };

    pnlRow = page2->add<Panel>("pnlRow");
    pnlRow->setAlign(Align::Bottom);
    pnlRow->setHeight(84);
    pnlRow->setCaption("");
    int i = 0;
    for (const RowPanelField& f : kRowPanel) {
        const int x = 8 + (i % 3) * 290, y = 4 + (i / 3) * 26;
        Label* l = pnlRow->add<Label>(std::string("lbl") + f.Field);
        l->setCaption(f.Caption);
        l->setBounds(x, y + 3, 120, 18);
        Edit* e = pnlRow->add<Edit>(std::string("edt") + f.Field);
        e->setReadOnly(true);
        e->setBounds(x + 124, y, 160, 22);
        RowEdits.push_back(e);
        ++i;
    }

    N3 = ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    N3->setName("N3");
}

TfrmWorkTimeSheetByDay::~TfrmWorkTimeSheetByDay() = default;

void TfrmWorkTimeSheetByDay::DrawFirstPage() {
    TfrmWorkTimeSheetFrame::DrawFirstPage();
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (!salary) return;
    Sheet = std::make_unique<TWorkTimeSheetByDay>(*salary, nullptr, IdSeason, IsReadOnly, TablePrefix);
    Sheet->InitSeasonQuery();
    Sheet->CacheLetterKey();
    btn1_31->setCaption(Sheet->DaysCaption());
    // The quick-entry submenu, third in the popup.
    for (const TQuickEntryItem& q : Sheet->QuickEntryItems) {
        if (!IO_Parent) {
            IO_Parent = ppp->items().insert(std::min(2, ppp->items().count()), "Быстрый ввод данных");
            IO_Parent->setName("IO_Parent");
        }
        const std::string name = q.Name;
        MenuItem* item = IO_Parent->add(q.Caption, q.Key, [this, name](Component*) { LetterClick(name); });
        item->setName(name);
    }
}

void TfrmWorkTimeSheetByDay::BuildSheet() {
    if (!Sheet) return;
    Sheet->DivisionList = DivisionList;
    Sheet->SetLocal(Local());
    Watch<TfrmWorkTimeSheetByDay> self(this);
    try {
        Sheet->CacheOffWorkList();
        Sheet->CacheSheetColumnList();
        Sheet->CacheInOutList();
        if (!CreateLocalTable("slwts_", Sheet->LocalTableFields())) return;
        Sheet->UseLocalTable(LocalTableName);
        TProgressForm progress;
        progress.Caption = "Чтение данных в табель";
        progress.Show();
        std::vector<std::string> lines;
        Sheet->ReadData([&](const std::string& Line) {
            lines.push_back(Line);
            progress.SetLines(lines);
            progress.UpdateText();
        });
        progress.Close();
    } catch (const std::exception& e) {
        ShowError(e.what());
        DropLocalTable();
        LocalTableName.clear();
        return;
    }
    DrawColumns();
}

void TfrmWorkTimeSheetByDay::SheetShown() {
    SheetQuery.afterScroll = [this](db::DataSet&) { Q_SheetAfterScroll(); };
    Q_SheetAfterScroll();
    SetIsSheetChanged(false);
    if (Sheet && !Sheet->ReadErrors.empty()) ShowInfoMemo(Sheet->ReadErrors, "Ошибки при чтении данных в табель");
}

void TfrmWorkTimeSheetByDay::DrawColumns() {
    if (!Sheet) return;
    grd->ClearColumns();
    grd->SetFixedColumn(0);
    for (const TDaySheetColumn& c : Sheet->DrawColumns(btn1_31->down(), btnItog->down())) {
        TcsColumn* col = grd->CreateColumn();
        col->SetFieldName(c.Field);
        col->setTitle(c.Title);
        col->setWidth(c.Width);
        col->setTitleAlignment(Alignment::Center);
    }
    grd->SetFixedColumn(3);
}

std::string TfrmWorkTimeSheetByDay::CurrentField() const {
    const GridColumn* c = grd->selectedColumn();
    return c ? UpperCaseRus(c->fieldName()) : std::string();
}

void TfrmWorkTimeSheetByDay::Q_SheetAfterScroll() {
    const int id = CurrentRowId();
    const TDaySheetRow* row = Sheet ? Sheet->FindRow(id) : nullptr;
    for (size_t i = 0; i < RowEdits.size(); ++i) {
        const RowPanelField& f = kRowPanel[i];
        std::string text;
        if (row) {
            const std::string field = f.Field;
            if (field == "NDivision") text = row->NDivision;
            else if (field == "NPost") text = row->NPost;
            else if (field == "NWTNorm") text = row->NWTNorm;
            else if (field == "NWStatus") text = row->NWStatus;
            else if (field == "NPayCat") text = row->NPayCat;
            else if (field == "WTNormDay") text = numberText(row->WTNormDay, f.Decimals, f.Fixed2);
            else if (field == "WTNormHour") text = numberText(row->WTNormHour, f.Decimals, f.Fixed2);
            else if (field == "Rate") text = numberText(row->Rate, f.Decimals, f.Fixed2);
            else if (field == "Tariff") text = numberText(row->Tariff, f.Decimals, f.Fixed2);
        }
        RowEdits[i]->setText(text);
    }
}

void TfrmWorkTimeSheetByDay::refreshAndMoveRight(int RowId) {
    const int column = grd->focusedColumn();
    ReopenSheet(RowId);
    grd->setFocusedColumn(std::min(column + 1, grd->ColumnCount() - 1));
    Q_SheetAfterScroll();
}

void TfrmWorkTimeSheetByDay::navBtnDelete() {
    if (!Sheet || IsReadOnly) return;
    const std::string field = CurrentField();
    if (field.rfind("D_", 0) != 0) return;
    const int id = CurrentRowId();
    std::string reason;
    const bool cleared = Sheet->DeleteDay(id, field, reason);
    if (!reason.empty()) {
        ShowWarning("Запрещено редактировать: " + reason);
        return;
    }
    if (cleared) SetIsSheetChanged(true);
    refreshAndMoveRight(id);
}

void TfrmWorkTimeSheetByDay::LetterClick(const std::string& ItemName) {
    if (!Sheet || IsReadOnly || !SheetShowing()) return;
    const int id = CurrentRowId();
    const std::string field = CurrentField();
    if (id <= 0 || field.rfind("D_", 0) != 0) return;
    Sheet->LetterClick(id, field, ItemName);
    SetIsSheetChanged(Sheet->IsSheetChanged);
    refreshAndMoveRight(id);
}

void TfrmWorkTimeSheetByDay::SetIsSheetChanged(bool Changed) { btnSave->setEnabled(Changed && !IsReadOnly); }

bool TfrmWorkTimeSheetByDay::WriteData() {
    if (!Sheet || IsReadOnly) return true;
    SheetQuery.afterScroll = nullptr;
    edtIncrSearch->setText("");
    TProgressForm progress;
    progress.Caption = "Запись табеля";
    progress.Show();
    std::vector<std::string> lines;
    std::string error;
    const bool written = Sheet->WriteData(error, [&](const std::string& Line) {
        lines.push_back(Line);
        progress.SetLines(lines);
        progress.UpdateText();
    });
    progress.Close();
    SheetQuery.afterScroll = [this](db::DataSet&) { Q_SheetAfterScroll(); };
    // A failure keeps the window with its sheet.
    if (!written) ShowError("Ошибка при записи табеля: " + error);
    return written;
}

void InstallWorkTimeSheetByDayWindow() {
    WorkTimeSheetOpeners().SheetByDay = [](int IdSeason, bool ReadOnly, const std::string& TablePrefix,
                                           bool ReleaseLock) {
        Watch<TfrmWorkTimeSheetByDay> w = app().createForm<TfrmWorkTimeSheetByDay>("frmWorkTimeSheetByDay");
        w->IdSeason = IdSeason;
        w->IsReadOnly = ReadOnly;
        w->TablePrefix = TablePrefix;
        w->ReleaseLock = ReleaseLock;
        w->show();
        return bool(w.get());
    };
}
