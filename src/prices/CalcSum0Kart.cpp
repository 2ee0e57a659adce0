/*
 * Asks the user for a period and groups, then hands them to a TShopCalcSum0 and reports the
 * outcome. A caller creates the form, sets Shop and possibly Preset, and shows it modally;
 * FormShow then fills the groups and the start date, and BtnOk1Click leaves the answer in
 * ChosenGroups. The two entry functions at the end read that answer and the dates after mr::Ok.
 * CalcSum0ForLabels drives the calculator item by item and writes the protocol itself, while
 * CalcSum0ForPeriod makes one Run call and takes the protocol's name from the calculator.
 */
#include "prices/CalcSum0Kart.h"

#include "core/data/CommonSql.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "costing/ShopCalcSum0.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/csTreeView.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <chrono>
#include <filesystem>

using namespace qx::ui;

namespace {

TDateTime calcSum0DateOf(const DateTimeEdit* E) {
    const auto v = E->value();
    return v ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v)) : TDateTime::today();
}

void calcSum0SetDate(DateTimeEdit* E, TDateTime D) {
    E->setValue(std::chrono::time_point_cast<std::chrono::seconds>(D.datePart().days()));
}

// Keeps an entry only if it prints back exactly as it was written: "12, 7;x;007;12a" gives 12 and
// 7, because std::stoi reads 007 as 7 and 12a as 12 and neither matches its text. Zero, negative
// and overflowing numbers are dropped too. Order and duplicates are kept.
std::vector<int> calcSum0Ids(const std::string& List) {
    std::vector<int> ids;
    std::string word;
    // The added comma closes the last entry; without it "3,5" would give just 3.
    for (char c : List + ",") {
        if (c == ',' || c == ';') {
            const std::string w = Trim(word);
            word.clear();
            if (w.empty()) continue;
            try {
                const int id = std::stoi(w);
                if (id > 0 && std::to_string(id) == w) ids.push_back(id);
            } catch (const std::exception&) {
                // Not a number: the entry is dropped, as the dialog drops it.
                continue;
            }
        } else {
            word += c;
        }
    }
    return ids;
}

} // namespace

// A group whose name comes back blank is left out, and so is the whole list when NameOf is an
// empty function. An id given twice appears twice in the result.
std::vector<std::pair<int, std::string>> CalcSum0Groups(const std::string& Preset,
                                                         const std::function<std::string(int)>& NameOf) {
    std::vector<std::pair<int, std::string>> out;
    for (int id : calcSum0Ids(Preset)) {
        const std::string name = NameOf ? Trim(NameOf(id)) : std::string();
        if (!name.empty()) out.push_back({id, name});
    }
    return out;
}

// A start later than today never moves the result: with today 15.03 and starts 01.02 and 20.03 it
// gives 01.02. An empty map gives today, and empty dates are skipped, since they would otherwise
// win as the earliest.
TDateTime CalcSum0ProposedDateFrom(TDateTime Today, const std::map<int, TDateTime>& Starts) {
    TDateTime from = Today.datePart();
    for (const auto& [id, start] : Starts)
        if (!start.isEmptyDate() && start.datePart() < from) from = start.datePart();
    return from;
}

// Builds just the fixed controls. The groups and their tree depend on Shop and Preset, which
// callers set after construction, so they wait for FormShow.
TfrmCalcSum0Kart::TfrmCalcSum0Kart(Component* owner) : TFormKart(owner) {
    setName("frmCalcSum0Kart");
    setCaption("Расчет себестоимости");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 308);
    setClientSize(ScaleToScreen(380), ScaleToScreen(330));
    pnlMain = add<Panel>("pnlMain");
    pnlMain->setAlign(Align::Client);
    pnlMain->setBevelOuter(Bevel::None);
    auto* l = pnlMain->add<Label>("");
    l->setCaption("Период");
    l->setBounds(ScaleToScreen(10), ScaleToScreen(12), ScaleToScreen(60), ScaleToScreen(18));
    edtDate1 = pnlMain->add<DateTimeEdit>("edtDate1");
    edtDate1->setBounds(ScaleToScreen(70), ScaleToScreen(10), ScaleToScreen(110), ScaleToScreen(22));
    edtDate2 = pnlMain->add<DateTimeEdit>("edtDate2");
    edtDate2->setBounds(ScaleToScreen(190), ScaleToScreen(10), ScaleToScreen(110), ScaleToScreen(22));
    chbExclusive = pnlMain->add<CheckBox>("chbExclusive");
    chbExclusive->setCaption("Эксклюзивный режим работы");
    chbExclusive->setChecked(true);
    chbExclusive->setBounds(ScaleToScreen(70), ScaleToScreen(36), ScaleToScreen(250), ScaleToScreen(20));
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(ScaleToScreen(40));
    buttons->setBevelOuter(Bevel::None);
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(ScaleToScreen(170), ScaleToScreen(6), ScaleToScreen(95), ScaleToScreen(28));
    // OK closes the dialog only once its dates read.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(ScaleToScreen(272), ScaleToScreen(6), ScaleToScreen(95), ScaleToScreen(28));
    OkButton = BtnOk1;
    calcSum0SetDate(edtDate1, TDateTime::today());
    calcSum0SetDate(edtDate2, TDateTime::today());
    OnShow = [this](Component*) { FormShow(); };
}

TDateTime TfrmCalcSum0Kart::DateFrom() const { return calcSum0DateOf(edtDate1); }
TDateTime TfrmCalcSum0Kart::DateTo() const { return calcSum0DateOf(edtDate2); }

// Of the two dates the end survives showing the form; FormShow replaces the start with the
// proposed one.
void TfrmCalcSum0Kart::SetDates(TDateTime From, TDateTime To) {
    calcSum0SetDate(edtDate1, From);
    calcSum0SetDate(edtDate2, To);
}

// The order of steps matters: the preset gives the groups and the filter for their starts, and the
// tree's captions need both. An empty Preset is filled with the calculation order and stays
// filled, so showing the same form again does not read the order anew.
void TfrmCalcSum0Kart::FormShow() {
    ChosenGroups.clear();
    TShop* shop = Shop ? Shop : MainShop;
    if (Trim(Preset).empty() && shop && shop->csCommonSetting) {
        TShopCalcSum0 order;
        Preset = order.GetShopsOrder(*shop->csCommonSetting);
    }
    // With no shop, or when ReadShops fails, the name is empty and CalcSum0Groups drops the group.
    groups_ = CalcSum0Groups(Preset, [shop](int id) {
        Shops g;
        return shop && shop->ReadShops(id, g) ? g.Name : std::string();
    });
    // The groups' cost periods propose the start; a missing table leaves today.
    std::map<int, TDateTime> starts;
    try {
        // The system table is asked first because selecting from a table that does not exist
        // raises an error in the database.
        if (SelectOneValue(MainConnectionName, "select count(*) as cnt from rdb$relations r where "
                                               "r.rdb$relation_name='CALCSUM0PERIOD'")
                .asInt64() > 0) {
            // An empty condition leaves out the where part, and the query then reads the whole
            // table.
            const TSqlCondition c = SQLWhereFromCommaString(Preset, "IdShop");
            const TSelectedRows rows = SelectRows(MainConnectionName,
                                                  "select idshop, DATEBEGIN from CALCSUM0PERIOD" +
                                                      (c.Empty() ? std::string() : " where  " + c.Text),
                                                  c.Params);
            // Rows with a NULL start are skipped, so such a group has no entry in the map. If a
            // group has several rows, the last one read wins.
            for (size_t i = 0; i < rows.Rows.size(); ++i)
                if (!rows.Field(i, "DATEBEGIN").isEmpty())
                    starts[qx::db::intOf(rows.Field(i, "IDSHOP"))] = rows.Field(i, "DATEBEGIN").asDateTime();
        }
    } catch (const std::exception&) {
        // An error halfway through the rows would leave some starts in the map; clearing it makes
        // the proposal today instead of a date based on part of the groups.
        starts.clear();
    }
    // A tree from an earlier showing must go, and its pointer with it: BtnOk1Click takes the
    // answer from tvShops whenever it is set and there is not exactly one group.
    if (tvShops) {
        tvShops->free();
        tvShops = nullptr;
    }
    // A single group needs no choice, so no tree is made and BtnOk1Click answers with its id. With
    // no groups the dialog stays open after the message, and OK then leaves ChosenGroups empty.
    if (groups_.size() > 1) {
        tvShops = pnlMain->add<TcsTreeView>("tvShops");
        tvShops->setBounds(ScaleToScreen(70), ScaleToScreen(60), 300, pnlMain->height() - ScaleToScreen(60) - 20);
        std::string all;
        for (const auto& [id, name] : groups_) {
            const auto it = starts.find(id);
            // The brackets hold the group's period start, and stay empty for a group without one.
            tvShops->AddNode(0, id, name + " (" + (it != starts.end() ? FormatDateTime("dd.mm.yyyy", it->second) : "") + ")");
            all += std::to_string(id) + ",";
        }
        // All groups start ticked; for groups 3 and 5 the list passed is "3,5,".
        tvShops->CheckIdList(all);
    } else if (groups_.empty()) {
        ShowInfo("Настройте порядок расчета себестоимости. Общие параметры системы => \"СЕБЕСТОИМОСТЬ\"");
    }
    calcSum0SetDate(edtDate1, CalcSum0ProposedDateFrom(TDateTime::today(), starts));
    // Where the goods keep the date of their last calculation the start is
    // not typed: the caret waits in the end date.
    setActiveControl(Shop && Shop->UseDateSebInLabel ? edtDate2 : edtDate1);
}

// The button carries no modal result of its own, so the early return keeps the dialog open with
// the caret in the wrong date.
void TfrmCalcSum0Kart::BtnOk1Click() {
    // A date that does not read stops here: the run never falls back to today.
    for (DateTimeEdit* e : {edtDate1, edtDate2})
        if (!e->value()) {
            ShowWarning("Неверно указана дата <Период>: \"" + Trim(e->text()) + "\". Введите дату в виде дд.мм.гггг");
            setActiveControl(e);
            return;
        }
    if (groups_.size() == 1) ChosenGroups = std::to_string(groups_.front().first);
    else if (tvShops) ChosenGroups = tvShops->GetCheckedIdList();
    setModalResult(mr::Ok);
}

// Exceptions from the calculation steps are not caught here and reach the caller; a step that
// returns false is counted and the loop goes on.
std::string CalcSum0ForLabels(TShop& Shop, const std::vector<int>& Ids, int IdCategory) {
    if (IdCategory > 0) {
        const qx::db::Value method = SelectOneValue(
            MainConnectionName, "SELECT TypeCenaSeb FROM LabelCategory WHERE Id = :Id", {{"Id", qx::db::Value(IdCategory)}});
        // A category with no stored method reads as 0 and passes; any other number stops before
        // the dialog opens.
        if (method.asIntOr(0) != 0) {
            ShowWarning("Расчет себестоимости по выбранным позициям работает только при методе расчета: ФИФО");
            return {};
        }
    }
    std::unique_ptr<TShopCalcSum0> calc = MakeCalcSum0(Shop);
    auto dialog = makeForm<TfrmCalcSum0Kart>(nullptr);
    dialog->Shop = &Shop;
    // Taken before the dialog opens, so the time span in the protocol entries includes the time
    // spent in the dialog.
    const TDateTime start = TDateTime::now();
    if (dialog->showModal() != mr::Ok) {
        Shop.WriteProtocolFileToBase(308, "Расчет себестоимости по отмеченным позициям", start, TDateTime::now(), "", 0);
        return {};
    }
    const TDateTime from = dialog->DateFrom(), to = dialog->DateTo();
    const std::string file = UnusedFileName(
        (std::filesystem::path(Shop.LogDir.empty() ? "." : Shop.LogDir) / ("CS_" + NowFileStamp() + ".PRT")).string());
    // The lambda refers to the local file name and is also given to the calculator, so the
    // calculator's lines and the ones written here land in one file. It can be called only while
    // this function runs.
    auto log = [&](const std::string& line) { AppendToLog(file, line); };
    calc->Protocol = log;
    std::string ids;
    for (int id : Ids) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    log("  ************  Запуск программы расчета себестоимости:  " + NowToStr());
    log("  ************  Компьютер:     " + Shop.ComputerName);
    log("  ************  Пользователь:  " + (Shop.User ? Shop.User->UserName : std::string()));
    log("  ************  Период:        " + FormatDateTime("dd.mm.yyyy", from) + " - " + FormatDateTime("dd.mm.yyyy", to));
    log("  ************  Товары (Id):               " + ids);
    log("  ************  Группы объектов учета:  " +
        GetNameFromCommaString(dialog->ChosenGroups, MainConnectionName, "Shops", "Id", "Name", ", "));
    // Made before the calculation, so a run broken off by an exception has already passed this
    // entry.
    Shop.WriteProtocolFileToBase(308, "Запущен расчет себестоимости по отмеченным позициям", start, TDateTime::now(),
                                 file, 0);
    // The dialog's ",3,5," becomes 3 and 5; a lone "," becomes no groups, and the loops below then
    // calculate nothing.
    const std::vector<int> groups = calcSum0Ids(dialog->ChosenGroups);
    // An item that failed is rolled back alone and the others are costed, but
    // the run as a whole has failed and the user must be told so.
    int failed = 0;
    if (!Trim(dialog->ChosenGroups).empty() && Shop.csCommonSetting) {
        calc->ReadSettings(*Shop.csCommonSetting);
        for (int id : Ids) {
            if (id <= 0) continue;
            log("  Расчет себестоимости по товару Label.Id = " + std::to_string(id));
            for (int g : groups) {
                // Old results from the start date on are deleted before the new calculation. The
                // item comes first here, but the group comes first in the two prepare calls; both
                // are plain integers, so the compiler does not notice a swap.
                calc->DeleteOldResults(id, g, from);
                calc->PrepareDocQueries(g, id);
                calc->PrepareRestQueries(g, id);
                log("  Группа объектов учета: = " + std::to_string(g));
                // Counts pairs, not items: one item that fails in two groups adds 2.
                if (!calc->CalcLabel(id, 0, g, from, to)) ++failed;
            }
        }
    }
    const std::string failure =
        failed ? "Расчет себестоимости завершен с ошибками: не рассчитано " + std::to_string(failed) +
                     " (товар, группа объектов учета). Ошибки - в протоколе."
               : std::string();
    if (failed) log("  ************  " + failure);
    log("  ************  Завершение программы расчета себестоимости:  " + NowToStr());
    Shop.WriteProtocolFileToBase(308,
                                 failed ? "Расчет себестоимости по отмеченным позициям завершен с ошибками"
                                        : "Расчет себестоимости по отмеченным позициям",
                                 start, TDateTime::now(), file, 0);
    if (std::filesystem::exists(file)) ShowInfoMemoFile(file, "Расчет себестоимости по выбранным ТМЦ");
    if (failed) ShowWarning(failure);
    return file;
}

// Unlike the run for marked goods, a cancelled dialog leaves no protocol entry.
std::string CalcSum0ForPeriod(TShop& Shop, int IdShop) {
    std::unique_ptr<TShopCalcSum0> calc = MakeCalcSum0(Shop);
    if (Shop.csCommonSetting) calc->ReadSettings(*Shop.csCommonSetting);
    auto dialog = makeForm<TfrmCalcSum0Kart>(nullptr);
    dialog->Shop = &Shop;
    const TDateTime today = TDateTime::today();
    dialog->SetDates(today, today);
    // Presetting one id keeps FormShow from reading the calculation order, so the dialog has at
    // most this group and shows no tree.
    if (IdShop >= 1) {
        dialog->Preset = std::to_string(IdShop);
        Shops group;
        Shop.ReadShops(IdShop, group);
        dialog->setCaption("Расчет себестоимости. " + group.Name);
    }
    const TDateTime start = TDateTime::now();
    if (dialog->showModal() != mr::Ok) return {};
    calc->Exclusive = dialog->chbExclusive->checked();
    // Cleared so that a name found after Run comes from this run.
    calc->ProtocolFileName.clear();
    bool ok = true;
    std::string error;
    if (!Trim(dialog->ChosenGroups).empty()) {
        try {
            ok = calc->Run(dialog->ChosenGroups, false, dialog->DateFrom(), dialog->DateTo());
        } catch (const std::exception& e) {
            // The exception is kept as text so that the protocol is still shown and stored before
            // the error is reported.
            ok = false;
            error = e.what();
        }
    }
    const std::string file = calc->ProtocolFileName;
    const bool written = !file.empty() && std::filesystem::exists(file);
    if (written) ShowInfoMemoFile(file, "Расчет себестоимости за период");
    // Stored after every OK, also when the calculation failed.
    Shop.WriteProtocolFileToBase(308, "Расчет себестоимости за период", start, TDateTime::now(),
                                 written ? file : std::string(), 0);
    if (!error.empty())
        ShowError("Ошибка при расчете себестоимости: " + error);
    else if (!ok && written)
        ShowWarning("Расчет себестоимости завершен с ошибками. Ошибки - в протоколе.");
    return written ? file : std::string();
}
