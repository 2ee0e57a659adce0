// Closing goods items and its dialog.

#include "goods/CloseLabel.h"

#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/csMaskEdit.h"
#include "users/User.h"

#include <vector>

namespace ui = qx::ui;

namespace closelabel {

// Skips NULL ids and keeps the order of the rows; the merge in CloseLabels depends on that order
// being ascending.
std::vector<int> ids(const TSelectedRows& r, std::string_view Column) {
    std::vector<int> out;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        if (!r.Field(i, Column).isNull()) out.push_back(int(r.Field(i, Column).asInt64()));
    return out;
}

} // namespace closelabel

// Reads the open items, those with movement and those with stock as three sorted id lists, and
// closes the items found only in the first. All closings belong to one transaction: on an
// exception the function returns false with the text in ErrorText, and no partial count is
// reported.
bool CloseLabels(TShop& Shop, TDateTime Date, TCloseLabelResult& Result, std::string& ErrorText,
                 const std::function<void(int IdLabel)>& Probe,
                 const std::function<void(int Position, int Count)>& Progress) {
    using closelabel::ids;
    Result = {};
    ErrorText.clear();
    const std::string db = Shop.DatabaseName();
    try {
        OwnGlobalTransaction tx(Shop.Connection());
        // An item is open when its Status is 0 or NULL.
        const std::vector<int> candidates =
            ids(SelectRows(db, "SELECT Id, Code, FullName, Status FROM Label where status +0 = 0 or Status  is null "
                               "order by Id"),
                "ID");
        Result.Checked = int(candidates.size());
        // Position 0 announces the total before the work starts; the dialog sets the progress
        // maximum on it. Later calls count from 1 and include the items that are skipped.
        if (Progress) Progress(0, Result.Checked);
        // The date itself counts as movement: with 01.03 given, a document of 01.03 keeps its item
        // open. There is no upper limit, so documents dated ahead do too.
        const std::vector<int> moved =
            ids(SelectRows(db,
                           "SELECT distinct Doc.IdLabel FROM main \n left outer join doc on Doc.IdDoc = Main.Id\n"
                           " left outer join label on label.Id = doc.IdLabel\n"
                           "\tWHERE Main.DateDoc >= :Dat\n"
                           "\tand Doc.IdLabel is not null\n"
                           "\tand  (Label.status + 0 = 0 or Label.Status is null)\n"
                           "\torder by doc.IdLabel",
                           {{"Dat", qx::db::Value::date(Date.datePart(), DatePart::Date)}}),
                "IDLABEL");
        // Stock is tested row by row, not as a sum: two cards of 5 and -5 keep the item open.
        const std::vector<int> stocked =
            ids(SelectRows(db, "SELECT distinct Kart.IdLabel FROM Kart \n left outer join label on label.Id = KART.IdLabel\n"
                               " WHERE (Kart.KolTek <> 0 OR Kart.Kol0 <> 0) \n"
                               "\tand Kart.IdLabel is not null\n"
                               "\tand  (Label.Status + 0= 0 or Label.Status is null)\n order by Kart.IdLabel"),
                "IDLABEL");
        // Both lists are ordered by the goods id: one merge pass.
        size_t m = 0, s = 0;
        int position = 0;
        // With candidates 3, 5, 8, moved 5 and stocked 2, 8: for 3 the stocked index steps over 2
        // and stops at 8, nothing matches and 3 goes on; 5 is met in moved and 8 in stocked, so
        // both are skipped. The indexes never go back, which is why all three queries must sort by
        // id.
        for (int id : candidates) {
            while (m < moved.size() && moved[m] < id) ++m;
            while (s < stocked.size() && stocked[s] < id) ++s;
            if (Progress) Progress(++position, Result.Checked);
            if ((m < moved.size() && moved[m] == id) || (s < stocked.size() && stocked[s] == id)) continue;
            // Called after the lists have cleared the item but before the UPDATE checks it again,
            // so an item reported here may still stay open.
            if (Probe) Probe(id);
            // The lists were read at the start: a receipt or a document of
            // the item written on another workstation since must keep it
            // open, so the item is closed only by a statement that finds it
            // still open, without stock and unmoved since the date.
            TcsExecSQLQuery close;
            close.SetSQLConnection(&Shop.Connection());
            close.SetSQL("UPDATE Label SET Status = -1 WHERE Id = :IdLabel AND (Status + 0 = 0 OR Status IS NULL)\n"
                         " AND NOT EXISTS (SELECT 1 FROM Kart WHERE Kart.IdLabel = Label.Id AND "
                         "(Kart.KolTek <> 0 OR Kart.Kol0 <> 0))\n"
                         " AND NOT EXISTS (SELECT 1 FROM Doc JOIN Main ON Main.Id = Doc.IdDoc WHERE Doc.IdLabel = "
                         "Label.Id AND Main.DateDoc >= :Dat)");
            close.SetParams({{"IdLabel", qx::db::Value(id)}, {"Dat", qx::db::Value::date(Date.datePart(), DatePart::Date)}});
            close.ExecSQL();
            // No row changed means the item no longer met the conditions; it is not counted and
            // its cards are left alone.
            if (close.RowsAffected() != 1) continue;
            ++Result.Closed;
            // Removes the closed item's empty cards. A card with NULL in either quantity does not
            // match, because a comparison with NULL is not true in SQL.
            ExecStatement(db, "DELETE FROM Kart WHERE IdLabel = :IdLabel AND Kol0 = 0 AND Koltek = 0",
                          {{"IdLabel", qx::db::Value(id)}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // The closings counted so far were never committed, so the count goes back to 0; Checked
        // keeps its value.
        Result.Closed = 0;
        ErrorText = e.what();
        return false;
    }
}

TfrmCloseLabel::TfrmCloseLabel(ui::Component* owner) : TFormKart(owner) {
    setCaption("Закрытие номенклатуры");
    setHelpContext(*this, 311);
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(420, 150);
    const char* texts[] = {"Режим закрытия номенклатуры", "Закрывается номенклатура,  по которой сумма остатка = 0",
                           "и не было движения с "};
    ui::Label* last = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* l = add<ui::Label>("Label" + std::to_string(i + 1));
        l->setCaption(texts[i]);
        l->setBounds(8, 8 + i * 22, 400, 18);
        last = l;
    }
    // The date follows the last line's words.
    last->setWidth(last->textWidth());
    dtp = add<TcsDateTimeEdit>("dtp");
    // The field starts 8 pixels after the text but never left of 200: a label 130 wide would give
    // 146 and yields 200, one 230 wide gives 246. Its top of 49 sets it beside the third line,
    // which starts at 52.
    dtp->setBounds(std::max(200, last->left() + last->width() + 8), 49, 120, 24);
    BtnOk1 = add<ui::Button>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setBounds(230, 112, 85, 25);
    // The handler sets no modal result, so the dialog stays open after a run and another date can
    // be tried.
    BtnOk1->OnClick = [this](ui::Component*) { BtnOk1Click(); };
    BtnCancel1 = add<ui::Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(323, 112, 85, 25);
    BtnCancel1->setModalResult(ui::mr::Cancel);
}

void TfrmCloseLabel::doShow() {
    TFormKart::doShow();
    if (!Shop) Shop = MainShop;
    // The name is chosen once per showing, so repeated runs in the same dialog append to one
    // protocol.
    ProtocolFile = UnusedFileName((Shop ? Shop->LogDir : std::string()) + "CloseLabel_" + NowFileStamp() + ".prt");
    dtp->SetTextDate(Variant(TDateTime::today() - 60));
    if (dtp->canFocus()) setActiveControl(dtp);
}

void TfrmCloseLabel::BtnOk1Click() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    const Variant v = dtp->TextDate();
    // An empty date field falls back to 60 days ago, the same date that doShow offers.
    const TDateTime date = v.asDate() ? v.asDate()->datePart() : TDateTime::today() - 60;
    TProgressForm progress;
    progress.Caption = "Закрытие номенклатуры";
    progress.Msg = "Обработано %D из %D ";
    progress.ShowTime = true;
    progress.StepTimeRefresh = 10;
    progress.SetStepPositionRefresh(1000);
    progress.Show();
    AppendToLog(ProtocolFile, "Режим закрытие номеклатуры ");
    AppendToLog(ProtocolFile, "Пользователь : " + std::to_string(Shop->User ? Shop->User->UserId : 0));
    AppendToLog(ProtocolFile, "Дата закрытия : " + FormatDateTime("dd.mm.yyyy", date));
    TCloseLabelResult r;
    std::string error;
    const bool done = CloseLabels(*Shop, date, r, error, Probe, [&progress](int Position, int Count) {
        // Position 0 arrives once, before any item, and carries the count.
        if (Position == 0) progress.SetMaxValue(Count);
        progress.SetPosition(Position);
    });
    progress.Close();
    // A failed run leaves its error in the protocol file but returns before that file is shown or
    // written to the database.
    if (!done) {
        AppendToLog(ProtocolFile, "Ошибка: " + error);
        ShowError("Закрытие номенклатуры не выполнено, изменения отменены: " + error);
        return;
    }
    ShowInfo("Обработка закончена.\rПроверено записей: " + std::to_string(r.Checked) +
             "\rЗакрыто карточек: " + std::to_string(r.Closed));
    AppendToLog(ProtocolFile, "Обработка закончена : " + FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()));
    AppendToLog(ProtocolFile, "Проверено записей: " + std::to_string(r.Checked));
    AppendToLog(ProtocolFile, "Закрыто карточек: " + std::to_string(r.Closed));
    ShowInfoMemoFile(ProtocolFile, "Закрытие номенклатуры");
    // Comes last because the file must already hold the totals appended above.
    Shop->WriteProtocolFileToBase(311, "Закрытие номенклатуры", TDateTime::now(), TDateTime::now(), ProtocolFile, 0);
}

void ShowCloseLabel() {
    // The form is held through a Watch and asked for again after showModal, so free() is called
    // only if the form still exists. The catch branch does the same before passing the exception
    // on.
    ui::Watch<TfrmCloseLabel> form(ui::app().createForm<TfrmCloseLabel>("frmCloseLabel"));
    try {
        form->showModal();
    } catch (...) {
        if (TfrmCloseLabel* f = form.get()) f->free();
        throw;
    }
    if (TfrmCloseLabel* f = form.get()) f->free();
}
