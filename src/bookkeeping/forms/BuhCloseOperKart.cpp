/*
 * Builds a modal dialog that collects the books to close, the first day of the new period and an
 * archive flag, then plugs it and a progress window into the hooks held by BuhOperWindows().
 * Showing the form loads the books, and their number decides whether a check tree exists; the
 * chosen ids are later derived from that same list and tree. OK checks the choice against the
 * database and sets mr::Ok, the result the installed hook waits for before it copies the values
 * out and deletes the form. The progress hook lends its window to the entries object only while
 * the given work runs.
 */
#include "bookkeeping/forms/BuhCloseOperKart.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csTreeView.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

int closeKartPx(int Pixels) { return ScaleToScreen(Pixels); }

// The ids of a text of ids split at "," and ";", blank items dropped; an
// item that is not a number raises.
std::vector<int> bookIdsOfText(const std::string& Text) {
    std::vector<int> ids;
    std::string item;
    // Takes the collected item and clears it before the blank test, so a skipped item leaves
    // nothing behind for the next one.
    auto flush = [&] {
        const std::string t = Trim(item);
        item.clear();
        if (t.empty()) return;
        size_t used = 0;
        const int id = std::stoi(t, &used);
        // std::stoi stops at the first character that is not a digit: "12a" gives 12 with used =
        // 2, and the length 3 turns that into an error instead of book 12. Text without a leading
        // number, or beyond the range of int, already raises inside stoi.
        if (used != t.size()) throw std::invalid_argument("'" + t + "' не является кодом книги");
        ids.push_back(id);
    };
    for (char c : Text) {
        if (c == ',' || c == ';') flush();
        else item += c;
    }
    // The last item has no separator after it: without this call "3,5" would give only 3. After
    // ",3,5," it finds a blank item and adds nothing.
    flush();
    return ids;
}

} // namespace

TfrmBuhCloseOperKart::TfrmBuhCloseOperKart(Component* owner) : TFormKart(owner) {
    setName("frmBuhCloseOperKart");
    setCaption("Закрытие периода бухгалтерии");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(closeKartPx(540), closeKartPx(330));
    setHelpContext(*this, 325);

    auto* bar = add<Panel>("pnlButtons");
    bar->setAlign(Align::Bottom);
    bar->setHeight(closeKartPx(44));
    bar->setBevelOuter(Bevel::None);
    BtnOk = bar->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(closeKartPx(350), closeKartPx(8), closeKartPx(84), closeKartPx(28));
    // The checks of OK decide whether the dialog closes.
    BtnOk->setModalResult(mr::None);
    // The bool of OkClick is dropped here; the modal result it sets carries the outcome.
    BtnOk->OnClick = [this](Component*) { OkClick(); };
    BtnCancel = bar->add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(closeKartPx(444), closeKartPx(8), closeKartPx(84), closeKartPx(28));
    BtnCancel->setCancel(true);
    OkButton = BtnOk;

    pnlMain = add<Panel>("pnlMain");
    pnlMain->setAlign(Align::Client);
    pnlMain->setBevelOuter(Bevel::None);
    auto* label = pnlMain->add<Label>("lblNewDate");
    label->setCaption("Дата начала нового периода");
    label->setBounds(closeKartPx(20), closeKartPx(16), closeKartPx(190), closeKartPx(18));
    dtpNewDate = pnlMain->add<DateTimeEdit>("dtpNewDate");
    dtpNewDate->setBounds(closeKartPx(214), closeKartPx(12), closeKartPx(120), closeKartPx(22));
    // The first day of the month is the usual start of a period.
    const auto today = TDateTime::today().ymd();
    // On the 17th of May this offers the 1st of May.
    SetNewDate(TDateTime::fromDate(int(today.year()), int(unsigned(today.month())), 1));
    chbWriteToArc = pnlMain->add<CheckBox>("chbWriteToArc");
    chbWriteToArc->setCaption("Записывать проводки в архив");
    chbWriteToArc->setBounds(closeKartPx(20), closeKartPx(38), closeKartPx(300), closeKartPx(20));
    chbWriteToArc->setChecked(true);

    // Books are read on show, not here, so BookIds gives an empty list until the form has been
    // shown.
    OnShow = [this](Component*) { ReadBooks(); };
}

// Rebuilds both the list and the tree from nothing, so it can run again, but ticks made earlier
// are lost.
void TfrmBuhCloseOperKart::ReadBooks() {
    Books.clear();
    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT * FROM BuhBooks WHERE Status >= 0 ORDER BY Name");
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        Books.push_back({static_cast<int>(rows.Field(i, "Id").asInt64()), Trim(rows.Field(i, "Name").asString())});
    // The old tree goes whatever the new count is: with one book or none no tree is made, and the
    // null pointer tells BooksText that there are no ticks to read.
    if (tvBooks) {
        tvBooks->free();
        tvBooks = nullptr;
    }
    // The list of books needs room only when there is more than one.
    setClientSize(width(), closeKartPx(Books.size() > 1 ? 330 : 120));
    if (Books.empty()) {
        ShowInfo("Список бухгалтерских книг пуст");
    } else if (Books.size() > 1) {
        tvBooks = pnlMain->add<TcsTreeView>("tvBooks");
        tvBooks->setBounds(dtpNewDate->left(), closeKartPx(60), closeKartPx(300), pnlMain->height() - closeKartPx(60) - closeKartPx(20));
        // The node carries the book's id, which is what BooksText gets back for a ticked node.
        for (const auto& [id, name] : Books) tvBooks->AddNode(0, id, name);
    }
    setActiveControl(dtpNewDate);
}

std::string TfrmBuhCloseOperKart::BooksText() const {
    // A single book counts as chosen without any tick.
    if (Books.size() == 1) return std::to_string(Books.front().first);
    return tvBooks ? tvBooks->GetCheckedIdList() : std::string();
}

std::vector<int> TfrmBuhCloseOperKart::BookIds() const { return bookIdsOfText(BooksText()); }

TDateTime TfrmBuhCloseOperKart::NewDate() const {
    const auto v = dtpNewDate->value();
    // Flooring to days drops the time of day: 5 March 14:30 becomes 5 March. An empty control
    // gives an empty TDateTime, which OkClick tests for.
    return v ? TDateTime::fromDays(std::chrono::floor<std::chrono::days>(*v)) : TDateTime();
}

void TfrmBuhCloseOperKart::SetNewDate(TDateTime Date) {
    if (Date.isEmptyDate()) dtpNewDate->setValue(std::nullopt);
    else dtpNewDate->setValue(std::chrono::time_point_cast<std::chrono::seconds>(Date.datePart().days()));
}

// Each refusal returns before the modal result is set, so the dialog stays open with the user's
// input intact.
bool TfrmBuhCloseOperKart::OkClick() {
    const std::vector<int> ids = BookIds();
    if (ids.empty()) {
        ShowInfo("Не найдено списка бухгалтерских книг для закрытия периода");
        return false;
    }
    const TDateTime date = NewDate();
    if (date.isEmptyDate()) {
        ShowInfo("Не указана дата начала нового периода");
        setActiveControl(dtpNewDate);
        return false;
    }
    for (int id : ids) {
        // Books holds only id and name, so the start date is read here, as it stands at the moment
        // of OK.
        const TSelectedRows book =
            SelectRows(MainConnectionName, "SELECT * FROM BuhBooks WHERE Id = :IdBook", {{"IdBook", id}});
        if (book.Empty()) continue;
        const qx::db::Value begin = book.First("DateBegin");
        // The comparison is strict: a book that began on 01.03 refuses a new date of 01.03 and
        // accepts 02.03. A book with no start date passes. The first failing book ends the loop,
        // so one message is shown at a time.
        if (!begin.isNull() && !(begin.asDateTime().datePart() < date)) {
            ShowInfo("Дата начала периода бухгалтерской книги <" + Trim(book.First("Name").asString()) +
                     ">: " + FormatDateTime("dd.mm.yyyy", begin.asDateTime()));
            return false;
        }
    }
    setModalResult(mr::Ok);
    return true;
}

void InstallBuhCloseOperKart() {
    BuhOperWindows().CloseOper = [](TShop&, std::vector<int>& Books, TDateTime& NewDate, bool& WriteToArc) {
        auto* w = app().createForm<TfrmBuhCloseOperKart>("frmBuhCloseOperKart");
        const bool ok = w->showModal() == mr::Ok;
        if (ok) {
            // The caller's variables are written only after OK and keep their values on cancel.
            // They are read before the delete because the controls hold them.
            Books = w->BookIds();
            NewDate = w->NewDate();
            WriteToArc = w->chbWriteToArc->checked();
        }
        delete w;
        return ok;
    };
    // The check and the closing of each book show their steps and rows in
    // a progress window of their own.
    BuhOperWindows().ClosingProgress = [](TBuhOper& Entries, const std::function<void()>& Work) {
        // The window and its lines live in this call, and the callbacks below hold references to
        // them, so those must not outlive it.
        TProgressForm progress;
        std::vector<std::string> lines;
        Entries.OnClosingWindow = [&](const std::string& Caption, const std::string& Counter, int Repaint) {
            // An empty caption is the signal to close the window.
            if (Caption.empty()) {
                progress.Close();
                return;
            }
            lines.clear();
            progress.Caption = Caption;
            progress.Msg = Counter;
            progress.StepTimeRefresh = 3;
            progress.SetStepPositionRefresh(Repaint);
            progress.SetLines(lines);
            // The total is not known yet; OnClosingProgress sets it with its first differing
            // value.
            progress.SetMaxValue(0);
            progress.SetPosition(0);
            progress.Show();
        };
        Entries.OnClosingStep = [&](const std::string& Line) {
            lines.push_back(Line);
            progress.SetLines(lines);
            progress.UpdateText();
        };
        Entries.OnClosingProgress = [&](int Done, int Total) {
            if (progress.MaxValue() != Total) progress.SetMaxValue(Total);
            progress.SetPosition(Done);
        };
        // Clears the callbacks even when Work throws. It is declared after the window and the
        // lines, so it is destroyed first and no callback is left pointing at a destroyed object.
        struct HooksOff {
            TBuhOper& E;
            ~HooksOff() {
                E.OnClosingWindow = nullptr;
                E.OnClosingStep = nullptr;
                E.OnClosingProgress = nullptr;
            }
        } off{Entries};
        Work();
    };
}
