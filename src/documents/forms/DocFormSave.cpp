// The document form's save around the row writer (what is checked before
// anything is written, what the writer is given, what is told after the
// commit) and what closing does with the working copy.

#include "documents/forms/FrmDoc.h"
#include "documents/DocumentSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormDevices.h"
#include "documents/forms/DocHeader.h"
#include "documents/forms/DocSaveRules.h"
#include "goods/ShopSprPanelCode.h"
#include "core/data/ModifySettingU.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataControls.h"
#include "script/library/csScripter.h"
#include "stock/ShopTempKart.h"
#include "userfields/csControlsFromBase.h"
#include "trade/core/Shop.h"
#include "ui/grids/csPanelCode.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// A missing field and a null one both come back as an empty string, so callers test for emptiness
// alone. Trimming makes a number made of blanks count as no number.
std::string saveFieldText(const qx::db::DataSet& h, std::string_view Name) {
    const qx::db::Field* f = h.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// Null is caught before the conversion, because date serial 0 would otherwise be formatted as a
// real day.
std::string saveFieldDate(const qx::db::DataSet& h, std::string_view Name) {
    const qx::db::Field* f = h.findField(Name);
    if (!f || f->isNull()) return {};
    return FormatDateTime("dd/mm/yyyy", TDateTime(f->asFloat()));
}

} // namespace

// The document's own shop goes first, and MainShop stands in while there is no Document. The
// result can still be null, so the methods here test it before use.
TShop* TfrmDoc::saveShop() const { return Document ? &Document->Shop() : MainShop; }

void TfrmDoc::trace(const std::string& Step) const {
    // Support puts the trace file into the log folder to see where a save
    // or a close stops.
    const TShop* shop = saveShop();
    if (!shop || shop->LogDir.empty()) return;
    // LogDir is joined without a separator, so it has to end with one.
    const std::string file = shop->LogDir + "ErrorDocrow.prt";
    std::error_code ec;
    // The file's presence is the switch: nothing is created here. The error_code overload keeps an
    // unreadable folder from throwing in the middle of a save or a close.
    if (!std::filesystem::exists(file, ec)) return;
    AppendToLog(file, FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()) + " \t" + Step);
}

// True means that the save may go on, which includes the cases with nothing to check: a document
// without rows, header editing, or no local table.
bool TfrmDoc::saveZeroPricesAllowed() {
    if (!State.HasRows || DocState == dsHeader || !Document || !Document->LocalTable()) return true;
    // The ban on a zero second price counts only when the kind uses that price. With
    // RestrictZeroCena1 off, RestrictZeroCena2 on and UseCena2 off, the rows are not checked.
    if (!(Move.RestrictZeroCena1 || (Move.RestrictZeroCena2 && Move.UseCena2))) return true;
    TShop* shop = saveShop();
    if (!shop) return true;
    qx::db::LocalTable& t = *Document->LocalTable();
    // The check is given the form's own table and may leave its cursor on another row. The current
    // IdRow is kept so that the user returns to the same line; a value of 0 or less names no row
    // and is not looked up.
    const int keep = qx::db::intOf(t, "IdRow");
    const bool allowed = ShopDocOf(*shop).CheckZeroPrices(t, Move);
    if (keep > 0) t.locate("IdRow", qx::db::Value(keep));
    if (!allowed) ShowWarning("Установлен запрет на нулевые цены в документе");
    return allowed;
}

// Blocks the save only when the kind has a numbering formula and there is still no number after
// running it. The number is looked for both in the header field and in the edit box, since typed
// text may not have reached the field yet.
bool TfrmDoc::saveEnsureNumber() {
    if (DocState == dsHeader || IdMoves <= 0) return true;
    qx::db::DataSet* h = datMain.dataSet();
    if (!h || !h->active() || !saveFieldText(*h, "NDoc").empty()) return true;
    if (!Trim(edNDoc->text()).empty()) return true;
    std::string generator, number;
    DocNumberFormulas(Move, Oper, State.VidDocIndex == 0, generator, number);
    // A kind without numbering leaves the number to the user.
    if (Trim(generator).empty() && Trim(number).empty()) return true;
    try {
        trace("CalcNumDoc(True)");
        CalcNumDoc(true);
    } catch (const std::exception&) {
        // Told below as a missing number.
        LogSwallowedError("TfrmDoc.BtnOkClick: CalcNumDoc");
    }
    // Success is judged by the outcome: whichever of the two places received the number is enough.
    // A swallowed exception also arrives here and ends in the message below if both are empty.
    if (!Trim(edNDoc->text()).empty() || !saveFieldText(*h, "NDoc").empty()) return true;
    ShowError("Не удалось получить номер документа");
    return false;
}

// Collects what the row writer needs in a fresh TDocSaveArgs and hands it to Document in one move
// at the end, so no deleted ids, file name or header lines of an earlier save are carried over. It
// has to run before the rows are written and after the header is, because it reads header fields.
void TfrmDoc::savePrepareRowWriter() {
    // Header editing writes the header only.
    if (!Document || DocState == dsHeader) return;
    TDocSaveArgs a;
    a.has_row1 = IsDebitWithRows;
    a.has_row2 = CorrOpers.Has_row > 0;
    // Without a shop chosen in the form (ID of 0 or less) the price kind falls back to 1.
    a.KindCena = Shop.ID > 0 ? Shop.KindCena : 1;
    for (int id : DeletedRowIds) a.S_DeleteRow.push_back(std::to_string(id));
    // The pointer is only lent: costs_ keeps the ownership, so it must stay alive until the rows
    // are written.
    a.T_Zatrat = costs_.get();
    a.BatchRows = DocBatchLines;
    // New batch cards take their header defaults ("[MAIN.x]") from the
    // header as it was just written.
    for (const TRecordStrings::Line& l : KartByBatchValues.Lines()) a.BatchValues.push_back(l.Text);
    a.TextFileName.clear();
    a.TextHeaderLines.clear();
    TShop* shop = saveShop();
    qx::db::DataSet* h = datMain.dataSet();
    // The text copy needs a document kind and an open header, because the name formula and the
    // header line are both evaluated from the header data set.
    if (State.DoWriteDocToTextFile && IdMoves > 0 && DocState != dsHeader && shop && h && h->active()) {
        trace("if DoWriteDocToTextFile");
        std::string name;
        ShopDocOf(*shop).EvalDocFormula(DocumentSettingsOf(*shop).DocFormulaTXTFileName, h, name, nullptr);
        a.TextFileName = DocTextCopyFileName(DocumentSettingsOf(*shop).DocPathToWriteDocInTXT, Trim(name));
        // An empty path means no text copy. The header lines then stay empty too, and the rest of
        // the arguments go to the writer as usual.
        if (!a.TextFileName.empty()) {
            TDocTextCopyHeader c;
            c.IdOwner = std::to_string(shop->IdOwnerBase);
            c.Id = qx::db::intOf(*h, "Id");
            c.NDoc = saveFieldText(*h, "NDoc");
            // The field may still be empty while the edit box already shows the number, the same
            // two places that saveEnsureNumber accepts.
            if (c.NDoc.empty()) c.NDoc = Trim(edNDoc->text());
            c.DateDoc = saveFieldDate(*h, "DateDoc");
            c.SrokOpl = saveFieldDate(*h, "SrokOpl");
            c.IdMoves = IdMoves;
            c.IsNP = qx::db::intOf(*h, "IsNP");
            c.Prim = saveFieldText(*h, "Prim");
            // The own side is the debit side of an incoming kind.
            const bool plus = Trim(Move.TypeMove) == "+";
            // A hidden panel counts as an empty code, even if it still holds text from an earlier
            // choice.
            const std::string ownAnalit = pnlAnalit && pnlAnalit->visible() ? Trim(pnlAnalit->CodeText()) : "";
            const std::string counterpart =
                pnlKontrAgent && pnlKontrAgent->visible() ? Trim(pnlKontrAgent->CodeText()) : "";
            // With Oper.Code "41" and CorrOpers.Code "60", a "+" kind gives CodeType1 = 41 and
            // CodeType2 = 60, and any other kind gives 60 and 41. The analytic codes below swap by
            // the same flag, so each stays beside its own account side.
            c.CodeType1 = Trim(plus ? Oper.Code : CorrOpers.Code);
            c.CodeType2 = Trim(plus ? CorrOpers.Code : Oper.Code);
            c.CodeSpr1 = plus ? ownAnalit : counterpart;
            c.CodeSpr2 = plus ? counterpart : ownAnalit;
            c.IsInvoice = Move.IsInvoice;
            c.IdReestrFieldsInDoc = Move.IdReestrFieldsInDoc;
            // The register fields: those of Main on the header line, those of
            // other tables one line per table.
            std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> tables;
            for (const TUserFieldDefinition& d : ReestrFieldDefs) {
                const std::string table = Trim(d.AdditionTableName);
                const std::string field = Trim(d.FieldName);
                const std::string v = PendingReestrFieldValues.Values(field);
                // A definition without a table name belongs to Main, and the comparison ignores
                // case.
                if (table.empty() || UpperCaseRus(table) == "MAIN") {
                    c.MainFields.emplace_back(field, v);
                    continue;
                }
                // A vector with a linear search keeps the tables in the order of their first
                // definition, which a map would lose. Definitions for "Extra", "Main" and "EXTRA"
                // give one entry named "Extra" with two fields, while the Main field goes to the
                // header line.
                auto it = std::find_if(tables.begin(), tables.end(),
                                       [&table](const auto& t) { return UpperCaseRus(t.first) == UpperCaseRus(table); });
                // The iterator returned by insert has to be taken, since growing the vector
                // invalidates the one found before.
                if (it == tables.end()) it = tables.insert(tables.end(), {table, {}});
                it->second.emplace_back(field, v);
            }
            // The header line goes first; the table lines after it carry the same document Id.
            a.TextHeaderLines.push_back(DocTextCopyHeaderLine(c));
            for (const auto& [table, fields] : tables) a.TextHeaderLines.push_back(DocTextCopyTableLine(table, c.Id, fields));
        }
    }
    // Replaces the former arguments as a whole. On the early return above they are left untouched.
    Document->RowWriter = std::move(a);
}

// Reads the stored document back and compares it with what the screen shows. It only warns and
// logs: nothing is undone, so it belongs after the commit, when SavedIdDoc is known.
void TfrmDoc::saveCheckStored() {
    TShop* shop = saveShop();
    if (!shop || !State.HasRows || DocState == dsHeader || SavedIdDoc <= 0) return;
    TcsViewQuery q;
    q.SetSQLConnection(&ConnectionByName(MainConnectionName));
    q.SetSQL("SELECT Summa, Summa2, CountRow FROM Main WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(SavedIdDoc);
    q.open();
    if (q.isEmpty()) return;
    // A null sum counts as zero, so a document with Summa 150.00 and no Summa2 is compared as
    // 150.00.
    auto money = [&q](const char* Name) {
        const qx::db::Field& f = q.fieldByName(Name);
        return f.isNull() ? Currency() : Currency::fromRaw(f.asCurrency());
    };
    const Currency stored = money("Summa") + money("Summa2");
    const Currency shown = State.Totals.SummaAll();
    // Compared as shown: a difference below a kopeck is no difference.
    if (!Move.SplitDocByIdSubject && FormatMoney(stored) != FormatMoney(shown)) {
        ShowError("Внимание!!! Сумма по документу не совпадает с рассчитанной. Проверьте документ !!!");
        shop->WriteErrorLog("******************" + FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()) +
                            "  Сумма по документу не совпадает с рассчитанной. ");
        shop->WriteErrorLog("Main.Id=" + std::to_string(SavedIdDoc) + ", \rСумма по документу на экране: " +
                            FormatMoney(shown) + ". \rСумма по документу реальная: " + FormatMoney(stored));
    }
    // This setting gates both warnings below, not the comparison above, which is reported
    // regardless. Without a settings object both warnings are left out.
    if (!shop->csCommonSetting ||
        !shop->csCommonSetting->ReadBool("ДОКУМЕНТ", "isShowMessageForZeroprice", true,
                                         "Показывать предупреждение о строках с нулевой ценой"))
        return;
    // The count comes from the totals kept by the save, so the rows are not read again.
    const int zeroRows = Document ? Document->SavedTotals.ZeroPriceRows : 0;
    if (zeroRows > 0 && Move.UseCena1 &&
        shop->csCommonSetting->ReadBool("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PrintRowWithZeroPrice", false,
                                        "Печатать строки с нулевой ценой"))
        ShowWarning("В документе " + std::to_string(zeroRows) + " строк с нулевой ценой. Проверьте документ !!!");
    // Both conditions are needed: a document whose rows add up to zero is not reported here, only
    // one with no rows and no sum.
    if (stored == Currency() && q.fieldByName("CountRow").asInteger() == 0)
        ShowWarning("Документ с нулевой суммой. Проверьте документ !!!");
}

// Decides whether the form may close and what happens to unsaved rows. It closes without a
// question after an Ok result, in a form that cannot save, or when saveHasChanges finds nothing.
void TfrmDoc::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (modalResult() == qx::ui::mr::Ok || !BtnOk1->enabled() || IsViewOnly() || !saveHasChanges()) return;
    // Only a person is asked: a run without one never saves by a default
    // answer, and a scripted close means what it says.
    if (qx::ui::app().mode() != qx::ui::InteractionMode::Screen && !AskSaveOnClose) return;
    // A receipt whose register is gone is asked too: its rows are kept as a
    // draft, and the cashier is told that no receipt came out.
    const bool registerGone = Move.IsKKM == 2 && !IsLetDocChange();
    // The answer is the number of the button: 1 saves, 2 discards, and anything else, a cancel
    // included, leaves the form open.
    const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в документе ?",
                                 "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
    if (answer == 1) {
        // A failed save keeps the form open, so the entered rows are not lost with it.
        if (!BtnOkClick()) CanClose = false;
        else if (registerGone) ShowWarning("Документ сохранен как черновик: чек на ККМ не напечатан");
        return;
    }
    if (answer == 2) {
        // The result is set explicitly because closeReceiptAndScanner cancels an unfinished
        // receipt whenever it is not Ok.
        setModalResult(qx::ui::mr::Cancel);
        return;
    }
    CanClose = false;
}

// Deletions are tested first and on their own: the query below sees only rows still in the local
// table, so a document whose only change is a deleted row would look untouched.
bool TfrmDoc::saveHasChanges() {
    // The header counts as not changed: the opening itself fills it in.
    if (!DeletedRowIds.empty()) return true;
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active() || Document->LocalTableName.empty()) return false;
    // Counting by a separate statement leaves the cursor of the open table where the user put it.
    // Null and zero in IsEdit both mean an unchanged row.
    const qx::db::Value v = t->database().selectValue("SELECT COUNT(*) FROM \"" + Document->LocalTableName +
                                                      "\" WHERE IsEdit IS NOT NULL AND IsEdit <> 0");
    return !v.isNull() && v.asInt64() > 0;
}

// Removes the side files of the working table from TempDir and passes on whether the table file
// itself is to be kept. An empty table name or folder ends it early, as there would be nothing
// definite to match.
void TfrmDoc::closeLocalFiles() {
    dropCosts();
    TShop* shop = saveShop();
    if (!Document || !shop || Document->LocalTableName.empty() || shop->TempDir.empty()) return;
    // The rows of the last editing stay on disk for restoring unless the
    // setting says otherwise; what else carries the table's name goes.
    const bool keepRows = !State.HasRows || DocumentSettingsOf(*shop).SaveDocLocal;
    Document->KeepLocalTableFile = keepRows;
    std::error_code ec;
    // Without an open local table the path stays empty and matches no entry, so every file with
    // the table's stem is removed.
    const std::filesystem::path table = Document->LocalTable()
                                            ? Document->LocalTable()->database().tableFile(Document->LocalTableName)
                                            : std::filesystem::path();
    const std::string stem = Document->LocalTableName;
    // If the folder cannot be read, the error_code form yields an end iterator and the loop does
    // not run, so closing goes on.
    for (const auto& entry : std::filesystem::directory_iterator(shop->TempDir, ec)) {
        const std::filesystem::path& p = entry.path();
        // The whole stem has to match: for a table "Doc7" the file "Doc7.idx" goes and "Doc71.idx"
        // stays. The table file is skipped here in either case; its fate rests on
        // KeepLocalTableFile.
        if (p.stem().string() != stem || p == table) continue;
        std::filesystem::remove(p, ec);
    }
}

// Puts the wait window around closeReservationsOf, for forms that were able to save. A view-only
// form leaves the reservations alone.
void TfrmDoc::closeReservations() {
    TShop* shop = saveShop();
    if (!shop || !Document || !BtnOk1->enabled() || IsViewOnly()) return;
    trace("Восстановление зарезервированного количества");
    // The reservations of a long document take a while: the user sees what
    // the closing waits for.
    ShowWait("Восстановление зарезервированного количества");
    try {
        closeReservationsOf(*shop);
    } catch (...) {
        // The window has to go on the failing path as well, or it would stay on screen; the
        // exception then travels on to the caller.
        HideWait();
        throw;
    }
    HideWait();
}

void TfrmDoc::closeReservationsOf(TShop& Trade) {
    TShop* shop = &Trade;
    // The id of the last save takes precedence over the one the document was opened with.
    const int idDoc = SavedIdDoc > 0 ? SavedIdDoc : Document->IdDocument;
    if (!State.HasRows || idDoc <= 0) return;
    // A status of -1 means that Main has no such row, which keeps the draft rebuild below from
    // running for a document never stored. A stored row with a null status reads as 0 and counts
    // as a draft.
    int status = -1, section = 0, isInvoice = 0;
    {
        TcsViewQuery q;
        q.SetSQLConnection(&ConnectionByName(MainConnectionName));
        q.SetSQL("SELECT Status, IdSpr2, IsInvoice FROM Main WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(idDoc);
        q.open();
        if (!q.isEmpty()) {
            status = q.fieldByName("Status").isNull() ? 0 : q.fieldByName("Status").asInteger();
            section = q.fieldByName("IdSpr2").isNull() ? 0 : q.fieldByName("IdSpr2").asInteger();
            isInvoice = q.fieldByName("IsInvoice").isNull() ? 0 : q.fieldByName("IsInvoice").asInteger();
        }
    }
    // Both calls below report failure by returning false. That is only logged, so a reservation
    // problem does not hold the form open.
    TShopTempKart& temp = shop->Service<TShopTempKart>();
    // A saved draft of a kind that keeps its reservations holds them from
    // its stored rows; what was reserved while it was open goes.
    if (Move.RememberTempKartByExit && status == 0 &&
        !temp.RebuildForDoc(idDoc, section, 0, Move.TypeKart == 2 || Move.TypeKart == 3, isInvoice == 1, false))
        shop->WriteErrorLog("TfrmDoc.FormClose: резерв черновика не восстановлен (Main.Id=" + std::to_string(idDoc) + ")");
    // Runs whether or not the document was stored, and after the rebuild, so the draft's
    // reservations are restored before those of the open form are dropped.
    if (Move.WriteToTempKart && !temp.DeleteByDoc(idDoc, 1))
        shop->WriteErrorLog("TfrmDoc.FormClose: резерв открытого документа не удален (Main.Id=" + std::to_string(idDoc) + ")");
}

// Returns true only when the document was really saved; false covers both a form where the quick
// interface does not apply and a refused save.
bool TfrmDoc::WriteDocQuickInterface() {
    TShop* shop = saveShop();
    if (!shop || !shop->UseQuickInterface || !BtnOk1->enabled() || IsViewOnly()) return false;
    // The header's exit handlers run before the save, as for the button.
    setActiveControl(BtnOk1);
    // Taken before the save, so that the decision rests on the state the form had when the user
    // asked for it. A copy (dsCopy) does not count as new here.
    const bool newDocument = DocState == dsNew;
    if (!BtnOkClick()) return false;
    // Asks for a following document only after a new one, and only if the kind does not leave
    // quick input by itself.
    QuickNextDocument = newDocument && !Move.AutoExitInQuickInput;
    return true;
}

// True lets the save continue, also when no script applies: outside the quick interface, when
// saving from a card, or for a kind that takes no money input.
bool TfrmDoc::saveRunMoneyScript() {
    TShop* shop = saveShop();
    if (SavingFromCard || !shop || !shop->UseQuickInterface || Move.RunScriptBeforeInputMoney <= 0) return true;
    if (Move.IsKKM != 2 && !Move.AskChangeInQuickInput) return true;
    // The constant lives in the shop and outlasts a document, so a 1 left by an earlier refusal
    // would refuse this one too.
    shop->SetConst("KKMAskChange_IsError", Variant(0));
    shop->scripter().RunScriptById(Move.RunScriptBeforeInputMoney);
    // The script refuses the money input by setting the constant to 1.
    return shop->GetConst("KKMAskChange_IsError").toMoney() != Currency(1);
}

// Asks for the payment before the save. False means that the choice of payment kind or the payment
// itself was not completed, and the document must not be saved as paid.
bool TfrmDoc::saveTakePayment() {
    TShop* shop = saveShop();
    if (!shop || !State.HasRows || DocState == dsHeader || !Document) return true;
    if (Move.IsKKM != 2 && !Move.AskChangeInQuickInput) return true;
    TDocFormDevices devices = Devices();
    std::string payList;
    if (!devices.SelectPayList(Move, payList)) return false;
    // No payment kinds to choose from: the register takes its default one.
    if (Trim(payList).empty()) return true;
    const Currency total = State.Totals.Summa, all = State.Totals.SummaAll();
    if (Move.KindChekKKM == 1) {
        devices.ShowDisplayLine("", 2);
        devices.ShowDisplayLine("Сумма чека " + PadLeftStr(qx::db::formatNumber("0.00", all.toDouble()), 9, " "), 1);
    }
    // When this is set, the drawer is opened before the money is asked for and once more after the
    // payment is accepted. A refused payment skips the second opening.
    const bool drawerFirst = Move.UseRestrictKPM && DocumentSettingsOf(*shop).OpenBoxBeforeMoney && devices.RegisterConnected();
    if (drawerFirst) devices.OpenDrawer();
    TDocPayment p;
    p.IdDoc = Document->IdDocument;
    p.ReferenceSum = Move.UseCena2 ? total : State.Totals.SummaPrice;
    // With Summa 100 and SummaAll 110, a "+" kind asks for 100 and any other kind for 110.
    p.SumToPay = Trim(Move.TypeMove) == "+" ? total : all;
    p.PayList = payList;
    // Kind 0 is raised to 1 when the change is asked for: AskChangeInQuickInput with 0 gives 1,
    // while 2 stays 2.
    p.KindChek = Move.AskChangeInQuickInput && Move.KindChekKKM == 0 ? 1 : Move.KindChekKKM;
    p.IdScript = Move.RunScriptBeforeShowInputMoney;
    // The change window needs both conditions: UseRestrictKPM on and KPM_HideChangeWindow off.
    p.ShowChange = !(DocumentSettingsOf(*shop).KPM_HideChangeWindow || !Move.UseRestrictKPM);
    p.UseBonus = Move.UseQuaxelBonus;
    p.UseBonusLocal = Move.UseQuaxelBonusLocal;
    p.Rows = Document->LocalTable();
    std::string error;
    if (!devices.AskPayment(p, error)) return false;
    if (drawerFirst) devices.OpenDrawer();
    // Received is filled in by AskPayment, so this has to follow it. With 200 received against
    // 110, the display shows 90.
    if (Move.KindChekKKM == 1)
        devices.ShowDisplayLine("Сдача " + PadLeftStr(qx::db::formatNumber("0.00", (p.Received - all).toDouble()), 14, " "), 2);
    return true;
}

// Leaves the register and the scanner ready for the next document. It reads the modal result, so
// it has to run after that is final.
void TfrmDoc::closeReceiptAndScanner() {
    TShop* shop = saveShop();
    if (!shop || !Document) return;
    // An unfinished receipt of a document left unsaved is cancelled on the
    // register (its rows were registered while they were entered).
    if (modalResult() != qx::ui::mr::Ok && Move.IsKKM == 2 && !Move.KKM_PrintCheckAfterClose &&
        Document->LocalTable() && Devices().RegisterConnected()) {
        qx::db::DataSet* h = datMain.dataSet();
        // The section is taken from the form's own side, IdSpr1 for a "+" kind and IdSpr2
        // otherwise; without an open header it is 0.
        const int section = h && h->active() ? qx::db::intOf(*h, Trim(Move.TypeMove) == "+" ? "IdSpr1" : "IdSpr2") : 0;
        trace("MainShop.ShopDoc.CancelCurrentCheck(DocMove, IdSection, IdDoc, tblDocLocal);");
        ShopDocOf(*shop).CancelCurrentCheck(Move, section, Document->IdDocument, Document->LocalTable());
    }
    if (BtnOk1->enabled() && DocumentSettingsOf(*shop).CloseScannerPort) {
        trace("if BtnOk1.Enabled and MainShop.CloseScannerPort and MainShop.Devices.Scaner.DeviceUSe");
        try {
            Devices().ReInitScanner();
        } catch (const std::exception&) {
            // Only traced: the scanner is opened again at its next use.
            trace("error MainShop.Devices.Scaner.ReInit");
        }
    }
}
