/*
 * Runs the generation of accounting entries for a period from a modal dialog. OK checks the
 * settings and the two dates, then turns the dates, subjects, accounting objects and check boxes
 * into a condition that the caller's generator object runs. Progress reaches the user through a
 * hook in BuhOperWindows(), installed separately; without it the same work runs with no progress
 * window. The start, the end and a caught error go to a protocol file, which is shown when the run
 * is over. The generator belongs to the caller, so settings and callbacks placed on it for one run
 * are taken off again.
 */
#include "bookkeeping/forms/GenOper.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/GenOperCondition.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/ModifySettingU.h"
#include "core/data/FileUtils.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "core/data/ReadQuery.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/base/DateEditDays.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Drops the time of day before setting the editor, so the period is made of whole days.
void setDay(DateTimeEdit* E, TDateTime D) {
    E->setValue(std::chrono::time_point_cast<std::chrono::seconds>(D.datePart().days()));
}

// Joins ids with commas for an SQL IN list: 3 and 7 give "3,7". No ids give an empty text, which
// the caller must test, because "IN ()" is not a valid condition.
std::string idsText(const std::vector<int>& Ids) {
    std::string list;
    for (int id : Ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    return list;
}

// Writes a three-line banner: Line with the current date and time appended, between two rows of 80
// asterisks.
void writeStars(TcsShopGenOper& Gen, const std::string& Line) {
    Gen.WriteProtocol(std::string(80, '*'));
    Gen.WriteProtocol(Line + FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()));
    Gen.WriteProtocol(std::string(80, '*'));
}

}  // namespace

// Builds the controls and fills the defaults. Gen is kept by reference, so it must outlive the
// window. The constructor already queries the main connection and uses Gen.Shop(), so both have to
// be ready before the form is created.
TfrmGenOper::TfrmGenOper(Component* owner, TcsShopGenOper& Gen) : TFormKart(owner), gen_(Gen) {
    setName("frmGenOper");
    setCaption("Формирование проводок");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setHelpContext(*this, 322);
    setClientSize(560, 250);

    Label1 = add<Label>("Label1");
    Label1->setCaption("Генерация проводок за период :");
    Label1->setBounds(10, 13, 210, 18);
    dtpDate1 = add<DateTimeEdit>("dtpDate1");
    dtpDate1->setBounds(225, 10, 110, 22);
    dtpDate2 = add<DateTimeEdit>("dtpDate2");
    dtpDate2->setBounds(345, 10, 110, 22);

    Label3 = add<Label>("Label3");
    Label3->setCaption("Субъекты хозяйствования");
    Label3->setBounds(10, 48, 200, 18);
    pnlFirms = add<TcsPanelFewCode>("pnlFirms");
    pnlFirms->setBounds(225, 45, 325, 24);
    Label4 = add<Label>("Label4");
    Label4->setCaption("Объекты учета");
    Label4->setBounds(10, 83, 200, 18);
    pnlTypeOper = add<TcsPanelFewCode>("pnlTypeOper");
    pnlTypeOper->setBounds(225, 80, 325, 24);
    for (TcsPanelFewCode* p : {pnlFirms, pnlTypeOper}) {
        p->SetFieldCode("Code");
        p->SetFieldName("Name");
        p->DefaultOrder = "Code";
    }
    pnlFirms->TableName = "CommonSpr";
    pnlTypeOper->TableName = "Type_oper";
    pnlTypeOper->DoUpperSearch = true;
    pnlTypeOper->SetFilterText("Status >= 0");

    chbOnlyChanged = add<CheckBox>("chbOnlyChanged");
    chbOnlyChanged->setCaption("Только измененные документы");
    chbOnlyChanged->setBounds(225, 118, 300, 20);
    chbInTransaction = add<CheckBox>("chbInTransaction");
    chbInTransaction->setCaption("В одной транзакции");
    chbInTransaction->setBounds(225, 143, 300, 20);
    chbInTransaction->setAllowGrayed(true);
    chbInTransaction->setState(CheckState::Grayed);

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(345, 210, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(455, 210, 95, 28);
    OkButton = BtnOk1;
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };

    // Both ends start as today, so pressing OK at once asks for a single day.
    const TDateTime today = TDateTime::today();
    setDay(dtpDate1, today);
    setDay(dtpDate2, today);

    // The subjects are offered only where the enterprise has more than one.
    const int owners = gen_.Shop().IdTypeSprOfOwners;
    const int64_t count =
        SelectOneValue(MainConnectionName, "select count(*) as Cnt from CommonSpr where Id_Type = :IdType",
                       {{"IdType", qx::db::Value(owners)}})
            .asInt64();
    pnlFirms->setVisible(count > 1);
    // The list offers only records of the owners' type whose status is not negative, the same
    // status rule the objects list uses.
    pnlFirms->SetFilterText("Status >= 0 and Id_Type=" + std::to_string(owners));
    pnlFirms->AfterUserSetCode = [this](Component*) { pnlFirmsAfterUserSetCode(); };
    OnShow = [this](Component*) { FormShow(); };
}

// Ties the window to one subject: selects it, narrows the objects to it and hides the picker so
// the choice cannot be changed. Zero or a negative id leaves the choice to the user. Call it
// before the window is shown, since FormShow copies the picker's visibility to its label.
void TfrmGenOper::FixFirm(int IdFirm) {
    if (IdFirm <= 0) return;
    pnlFirms->SetIdList(std::to_string(IdFirm));
    pnlFirmsAfterUserSetCode();
    pnlFirms->setVisible(false);
}

// Settles what depends on the state at showing time. The label follows the subjects picker, which
// the constructor or FixFirm may have hidden. Without UseBuhState the "only changed" box is
// cleared as well as hidden, so no invisible tick remains.
void TfrmGenOper::FormShow() {
    Label3->setVisible(pnlFirms->visible());
    if (!gen_.UseBuhState) {
        chbOnlyChanged->setChecked(false);
        chbOnlyChanged->setVisible(false);
    } else {
        chbOnlyChanged->setVisible(true);
    }
    setActiveControl(dtpDate1);
}

// Narrows the accounting objects to the chosen subjects. Subjects 3 and 7 give "Status >= 0 and
// IdSpr IN (3,7)"; no subjects give "Status >= 0", that is, objects of every subject. An unchanged
// filter is not set again.
void TfrmGenOper::pnlFirmsAfterUserSetCode() {
    // The ids are integers the panel parsed; the filter is the panel's own
    // text for its list.
    const std::string firms = idsText(pnlFirms->Ids());
    const std::string filter = firms.empty() ? std::string("Status >= 0") : "Status >= 0 and IdSpr IN (" + firms + ")";
    if (filter == pnlTypeOper->FilterText()) return;
    // The panel keeps only the chosen objects the new filter still offers.
    pnlTypeOper->SetFilterText(filter);
}

// Only a missing date keeps the window open. After the message about settings, and after a run
// whether it succeeded or not, the window closes with Ok, so the modal result does not tell how
// the generation went; LastRunOk does.
void TfrmGenOper::BtnOk1Click() {
    TShop& shop = gen_.Shop();
    if (shop.csCommonSetting) {
        // The window makes the two settings of paid documents, when missing,
        // under its own captions.
        std::string value;
        shop.csCommonSetting->ReadString("ГЕНЕРАЦИЯ_ПРОВОДОК", "GROUP_BY_OPL_DOC", value, "",
                                         "Группировка строк оплаченного документа");
        shop.csCommonSetting->ReadString("ГЕНЕРАЦИЯ_ПРОВОДОК", "SUM_DOC_OPL_DOC", value, "SUMMA",
                                         "Поля для суммирования строк оплаченного документа");
        // Read on each OK and before the check below, so that the check sees the current settings,
        // including those just made. Without a settings object the generator keeps the values it
        // already has.
        gen_.ReadSettings(*shop.csCommonSetting);
    }
    if (Trim(gen_.SUM_DOC_ROW).empty() || Trim(gen_.SUM_DOC_OPL_DOC).empty()) {
        ShowInfo(std::string("Настройте параметры подсистемы ") + "\r" + "(Раздел 'ГЕНЕРАЦИЯ_ПРОВОДОК')");
    } else if (!DayOfEdit(dtpDate1) || !DayOfEdit(dtpDate2)) {
        // The period needs both of its dates.
        ShowWarning("Укажите период генерации проводок");
        return;
    } else {
        GenOper();
    }
    setModalResult(mr::Ok);
}

// Does one run from start to protocol display. Both dates must be present, as they are
// dereferenced here without a test; BtnOk1Click checks them first. LastRunOk starts as false and
// changes only when the generator returns, so an exception leaves it false.
void TfrmGenOper::GenOper() {
    LastRunOk = false;
    TShop& shop = gen_.Shop();
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Инициализация переменых");
    // The name is kept in the window too, because the same file is opened at the end.
    ProtocolFileName = TcsShopGenOper::MakeProtocolFileName(shop.LogDir, TDateTime::now());
    gen_.ProtocolFileName = ProtocolFileName;
    writeStars(gen_, "Начата обработка документов - ");
    try {
        TGenOperChoice choice;
        choice.Dat1 = *DayOfEdit(dtpDate1);
        choice.Dat2 = *DayOfEdit(dtpDate2);
        choice.Subjects = pnlFirms->Ids();
        choice.Objects = pnlTypeOper->Ids();
        choice.OnlyChanged = gen_.UseBuhState && chbOnlyChanged->checked();
        // Text and Params belong together: the generator gets the condition with its parameter
        // values. w must live until the run ends, since the lambda below refers to it.
        TGenOperCondition w = GenOperChoiceCondition(choice, GenOperObjectsOfSubjects);
        // The protocol says what was asked in the window's words.
        const std::string range =
            "за период: " + FormatDateTime("dd.mm.yyyy", choice.Dat1) + " - " + FormatDateTime("dd.mm.yyyy", choice.Dat2);
        std::string words = range;
        if (!choice.Subjects.empty()) words += ", фирмы: " + Trim(pnlFirms->Edit()->text());
        if (!choice.Objects.empty()) words += ", объекты учета: " + Trim(pnlTypeOper->Edit()->text());
        if (choice.OnlyChanged) words += ", только измененные документы";
        gen_.ConditionWords = words;
        gen_.CommitAtEnd = chbInTransaction->checked();
        gen_.ProtocolFileName = ProtocolFileName;
        const std::string period = "Генерация проводок " + range;
        // The result travels through LastRunOk because the progress hook takes work that returns
        // nothing. The lambda captures locals by reference, so a hook must call it before
        // returning and not store it.
        const auto run = [&] { LastRunOk = gen_.GenOper(w.Text, &w.Params, nullptr); };
        if (const auto& withWindow = BuhOperWindows().GenOperProgress) withWindow(gen_, period, run);
        else run();
        if (wait) wait->HideMessage();
        // The closing banner is written even when the generator returned false; after an exception
        // the error line stands in its place.
        writeStars(gen_, "Закончена обработка документов - ");
    } catch (const std::exception& e) {
        if (wait) wait->HideMessage();
        gen_.WriteProtocol(std::string("ОШИБКА !!! ") + e.what());
    }
    wait.reset();
    // The flag was set for this run only; the generator lives on after the window and must not
    // carry it into its next use.
    gen_.CommitAtEnd = false;
    ShowInfoMemoFile(ProtocolFileName, "Генерация проводок");
}

// Installs the progress window as the wrapper around a run. The handler connects the generator's
// callbacks to a TProgressForm, runs Work synchronously and disconnects them.
void InstallGenOperProgress() {
    BuhOperWindows().GenOperProgress = [](TcsShopGenOper& Gen, const std::string& PeriodLine,
                                          const std::function<void()>& Work) {
        TProgressForm progress;
        progress.Caption = "Генерация проводок";
        progress.Msg = "Обработано %D документов из %D ";
        progress.ShowTime = true;
        progress.SetStepPositionRefresh(10);
        progress.StepTimeRefresh = 2;
        // The period (with the date of the document at hand), then the step.
        std::vector<std::string> lines{PeriodLine, ""};
        progress.SetLines(lines);
        progress.Show();
        TDateTime date;
        int shown = 0;
        Gen.OnStepText = [&](const std::string& Text) {
            lines[1] = Text;
            progress.SetLines(lines);
            progress.UpdateText();
        };
        // Only remembers the date; it appears the next time OnProgress rewrites the period line.
        Gen.OnDocumentDate = [&](TDateTime DateDoc) { date = DateDoc; };
        Gen.OnProgress = [&](int Done, int Total) {
            // The total is learned from the callback, so the bar's maximum is set on the first
            // call and again whenever the total changes.
            if (progress.MaxValue() != Total) progress.SetMaxValue(Total);
            // The date line changes as often as the bar is repainted.
            if (!PeriodLine.empty() && (Done - shown >= 10 || Done == Total)) {
                shown = Done;
                lines[0] = PeriodLine + ". (" + FormatDateTime("dd.mm.yyyy", date) + ")";
                progress.SetLines(lines);
            }
            progress.SetPosition(Done);
        };
        // The callbacks hold references to locals of this function. Clearing them in a destructor
        // covers an exception from Work too, and since the guard is declared last, it is destroyed
        // first, while progress, lines and date still exist.
        struct HooksOff {
            TcsShopGenOper& G;
            ~HooksOff() {
                G.OnStepText = nullptr;
                G.OnDocumentDate = nullptr;
                G.OnProgress = nullptr;
            }
        } off{Gen};
        Work();
        progress.Close();
    };
}

// Shows the window modally and returns when it closes. IdFirm fixes the subject; zero leaves it
// open to choice. The form is held through a Watch and asked for again after the modal loop, so it
// is freed only if it still exists.
void ShowGenOperWindow(TcsShopGenOper& Gen, int IdFirm) {
    Watch<TfrmGenOper> w(app().createForm<TfrmGenOper>("frmGenOper", Gen));
    w->FixFirm(IdFirm);
    w->showModal();
    if (TfrmGenOper* f = w.get()) f->free();
}
