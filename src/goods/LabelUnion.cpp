// Merging goods items and its dialog.

#include "goods/LabelUnion.h"
#include "trade/core/ShopScreen.h"

#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "ui/base/InfoMemo.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace ui = qx::ui;

namespace labelunion {

namespace db = qx::db;

// Null and blank fields both come back as an empty string, so callers need no null test of their
// own.
std::string text(const TSelectedRows& r, size_t i, std::string_view name) {
    const db::Value& v = r.Field(i, name);
    return v.isNull() ? std::string() : Trim(v.asString());
}

// A table or column name from SprConstraints may reach a statement only as
// a name the catalogue knows (a dialect 1 database has plain names only).
bool catalogueHas(const std::string& DatabaseName, const std::string& Table, const std::string& Field) {
    // System tables may pad names with blanks, hence TRIM. The character test passes capitals,
    // digits, "_" and "$" only, so callers must upper-case a name first: "DOC" can pass, "Doc"
    // can't. An empty name gets through that test but is refused by the count.
    return SelectOneValue(DatabaseName,
                          "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE TRIM(RDB$RELATION_NAME) = :T AND "
                          "TRIM(RDB$FIELD_NAME) = :F",
                          {{"T", db::Value(Table)}, {"F", db::Value(Field)}})
               .asInt64() > 0 &&
           Table.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$") == std::string::npos &&
           Field.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$") == std::string::npos;
}

// Rounds to thousandths so that two stock figures can be compared with !=: 0.1 + 0.2 becomes equal
// to 0.3. Both sides of a comparison must go through it.
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

} // namespace labelunion

using namespace labelunion;

TLabelUnion::TLabelUnion(TShop& Shop) : shop_(Shop) {}

// Needs ProtocolFile to be set, which Merge does before its first line.
void TLabelUnion::line(const std::string& Text) { AppendToLog(ProtocolFile, Text); }

// Steps are reported while the transaction is still open, so a std::exception thrown by the
// callback stops the merge and nothing is committed.
void TLabelUnion::probe(std::string_view Step) {
    if (StepProbe) StepProbe(Step);
}

// Only reads the database. The first rule broken ends it with false, the reason in Message and a
// matching line in the protocol; Merge then leaves without a commit. It must run before mergeHere,
// which moves and deletes the rows examined here.
bool TLabelUnion::check(const TLabelUnionItem& Deleted, int IdMain, std::string& Message) {
    const std::string dbName = shop_.DatabaseName();
    auto refuse = [&](const std::string& Text) {
        Message = Text;
        line(Text);
        return false;
    };
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    wait->ShowMessage("Проверка остатков в картотеке");
    // mergeHere deletes the merged item's cards and carries over only its documents, so an opening
    // balance held in Kol0 would be lost. Current stock is no obstacle, as it is recomputed from
    // the documents.
    if (SelectOneValue(dbName, "SELECT COUNT(*) FROM Kart WHERE IdLabel = :Id AND Kol0 <> 0",
                       {{"Id", db::Value(Deleted.Id)}})
            .asInt64() > 0)
        return refuse("У ТМЦ '" + Deleted.Name + "' ненулевые остатки на начало периода. Операция прервана");
    wait->ShowMessage("Проверка актов переоценки");
    if (SelectOneValue(dbName, "SELECT COUNT(*) FROM ChangeCena_R WHERE IdLabel = :Id", {{"Id", db::Value(Deleted.Id)}})
            .asInt64() > 0)
        return refuse("Товар '" + Deleted.Name + "' был задействован в переоценках. Операция прервана");
    // Documents whose kind allows an item only once must not hold both.
    wait->ShowMessage("Проверка дублирующих записей в документах");
    // If a document has one line for item 15 and one for item 12, merging 15 into 12 would leave
    // it two lines of 12. One such document is enough to refuse, so FIRST 1 fetches just the
    // example named in the message. The IsIdLabelUnique condition also drops lines whose document
    // or kind is not found by the outer joins.
    const TSelectedRows both = SelectRows(
        dbName,
        "SELECT FIRST 1 Main.NDoc, Main.DateDoc, Moves.Name FROM (Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id)\n"
        "LEFT OUTER JOIN Moves ON Main.IdMoves = Moves.Id\n"
        "WHERE Doc.IdLabel = :IdDeleted AND Moves.IsIdLabelUnique = 1\n"
        "  AND EXISTS (SELECT 1 FROM Doc D2 WHERE D2.IdDoc = Doc.IdDoc AND D2.IdLabel = :IdMain)",
        {{"IdDeleted", db::Value(Deleted.Id)}, {"IdMain", db::Value(IdMain)}});
    if (!both.Empty()) {
        const db::Value& d = both.Field(0, "DATEDOC");
        const std::string date = d.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", d.asDateTime());
        const std::string ndoc = text(both, 0, "NDOC"), kind = text(both, 0, "NAME");
        Message = "В документе № '" + ndoc + "' от " + date + " <" + kind + "> " + " задействованы оба ТМЦ. Операция прервана";
        line("В документе № " + ndoc + "' от " + date + " <" + kind + "> " + " задействованы оба ТМЦ. Операция прервана");
        return false;
    }
    return true;
}

// Reports failure by throwing and commits nothing, so the caller must hold the transaction. The
// order matters: sections are collected, documents moved, old cards deleted, other references
// moved, stock recounted, and last the merged item is closed.
void TLabelUnion::mergeHere(const TLabelUnionItem& Deleted, int IdMain) {
    const std::string dbName = shop_.DatabaseName();
    const db::Value oldId(Deleted.Id), newId(IdMain);
    // Every section either item has a card in: the main item's stock is
    // recomputed there, made where only the merged item had a card.
    std::set<int> sections;
    // Must be read before the DELETE below: a section where only the merged item had a card could
    // not be found afterwards, and the main item would get no card there.
    const TSelectedRows cards = SelectRows(dbName, "SELECT DISTINCT IdSection FROM Kart WHERE IdLabel IN (:A, :B)",
                                           {{"A", oldId}, {"B", newId}});
    for (size_t i = 0; i < cards.Rows.size(); ++i)
        if (!cards.Field(i, "IDSECTION").isNull()) sections.insert(int(cards.Field(i, "IDSECTION").asInt64()));

    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    wait->ShowMessage("Объединение записей");
    if (shop_.User)
        shop_.User->WriteDocAction(0, Deleted.Id, 0, "Label",
                                   "Объединие номенклатуры. Замена на IdLabel=" + std::to_string(IdMain), 0);
    try {
        // Comes before the stock recount, which reads the documents under the main item's id.
        ExecStatement(dbName, "UPDATE Doc SET IdLabel = :NewId WHERE IdLabel = :OldId",
                      {{"NewId", newId}, {"OldId", oldId}});
        probe("documents");
        // Cards and prices are deleted, not moved: the main item keeps its own prices, and its
        // cards are brought up to date further down.
        ExecStatement(dbName, "DELETE FROM Kart WHERE IdLabel = :OldId", {{"OldId", oldId}});
        ExecStatement(dbName, "DELETE FROM LabelCena WHERE IdLabel = :OldId", {{"OldId", oldId}});
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Ошибка при попытке обновить (удалить) записи: ") + e.what());
    }
    wait->ShowMessage("Проверка прочих записей");

    // The other columns that hold an item id are taken from SprConstraints, not listed in code, so
    // a table whose row is absent there keeps the old id.
    const TSelectedRows refs = SelectRows(dbName, "SELECT TableName, FieldName FROM SprConstraints WHERE "
                                                  "SprTableName = 'LABEL' AND RelationType = 'S'");
    for (size_t i = 0; i < refs.Rows.size(); ++i) {
        const std::string table = UpperCaseRus(text(refs, i, "TABLENAME"));
        const std::string field = UpperCaseRus(text(refs, i, "FIELDNAME"));
        // The first two were dealt with by the deletes above, and in Label this method changes
        // only the merged item's Status.
        if (table == "KART" || table == "LABELCENA" || table == "LABEL") continue;
        wait->ShowMessage("Проверка прочих записей: " + table);
        // Table and column names can't be bound as parameters and are joined into the statement,
        // so they are verified first. An unknown name stops the whole merge instead of being
        // skipped, since skipping would leave references to a closed item.
        if (!catalogueHas(dbName, table, field))
            throw std::runtime_error("Ошибка при обработке таблицы: " + table + " (нет поля " + field + ")");
        try {
            ExecStatement(dbName, "UPDATE " + table + "\nSET " + field + " = :NewId\nWHERE " + field + " = :OldId",
                          {{"NewId", newId}, {"OldId", oldId}});
        } catch (const std::exception& e) {
            throw std::runtime_error("Ошибка при обработке таблицы: " + table + ": " + e.what());
        }
    }
    probe("references");

    wait->ShowMessage("Обновление остатков");
    TShopKart& kart = shop_.ShopKart ? *shop_.ShopKart : shop_.Service<TShopKart>();
    for (int section : sections) {
        // The card is held first, as a posting holds it, and only then are
        // its documents counted: counted before, a document posted on
        // another workstation in between would be left out of the stock
        // written over the card.
        if (!kart.AddKolTek(section, IdMain, 0)) throw std::runtime_error("Произошла ошибка при обновлении текущих остатков");
        probe("card held");
        // The documents of both items now carry IdMain, so this count covers them together. If
        // they give 8 while the card shows 5, the card is set to 8; if the rounded figures agree,
        // nothing is written.
        const double calculated = round3(kart.GetKolTekFromDocs(IdMain, section));
        if (round3(kart.GetKolTek(IdMain, section)) != calculated)
            ExecStatement(dbName, "UPDATE Kart SET KolTek = :KolTek WHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                          {{"KolTek", db::Value(calculated)}, {"IdLabel", newId}, {"IdSection", db::Value(section)}});
    }
    probe("stock");

    // A query object is used here because ExecSQL returns the number of rows changed, which is
    // tested below.
    TcsViewQuery close;
    close.SetSQLConnection(&shop_.Connection());
    // The item's row stays in Label with Status -1, so its id, code and name can still be looked
    // up.
    close.SetSQL("UPDATE Label SET Status = -1 WHERE Id = :OldId");
    close.ParamByName("OldId") = oldId;
    // Anything but one changed row means the id is not in Label; the exception then undoes all the
    // steps before it.
    if (close.ExecSQL() != 1) throw std::runtime_error("Товар не найден (ID=" + std::to_string(Deleted.Id) + ")");
}

// Takes both items by value because it may fill in their code and name. Every false return has a
// reason in Message and leaves the database changes uncommitted; protocol lines go to a file and
// so outlive a rollback.
bool TLabelUnion::Merge(TLabelUnionItem Deleted, TLabelUnionItem Main, std::string& Message) {
    Message.clear();
    const std::string dbName = shop_.DatabaseName();
    // A name already set is kept, so a caller can choose the file, and further merges with the
    // same object append to it.
    if (ProtocolFile.empty()) ProtocolFile = UnusedFileName(shop_.LogDir + "LabelUnion_" + NowFileStamp() + ".prt");
    for (TLabelUnionItem* item : {&Deleted, &Main}) {
        if (item->Id < 1) {
            Message = "Товар нужно выбрать из справочника";
            return false;
        }
        // An empty name makes both fields come from Label, replacing a code that was passed in. If
        // the id isn't found they stay as given.
        if (item->Name.empty()) {
            const TSelectedRows r = SelectRows(dbName, "SELECT Code, FullName FROM Label WHERE Id = :Id",
                                               {{"Id", db::Value(item->Id)}});
            if (!r.Empty()) {
                item->Code = text(r, 0, "CODE");
                item->Name = text(r, 0, "FULLNAME");
            }
        }
    }
    line("Режим объединения номеклатуры ");
    line("Пользователь : " + std::to_string(shop_.User ? shop_.User->UserId : 0));
    line("Удаляемый товар : ID = " + std::to_string(Deleted.Id) + " CODE = " + Deleted.Code + " NAME = " + Deleted.Name);
    line("Основной товар : ID = " + std::to_string(Main.Id) + " CODE = " + Main.Code + " NAME = " + Main.Name);
    // An item merged into itself would lose its own stock cards and prices.
    if (Deleted.Id == Main.Id) {
        Message = "Удаляемый и основной товар совпадают. Операция прервана";
        line(Message);
        return false;
    }
    try {
        // Opened before the checks, so that they and the writes belong to one unit. Leaving the
        // block without commit, by return or by exception, gives up the changes.
        OwnGlobalTransaction tx(shop_.Connection());
        // In this mode only a request row is stored in SPR_HISTORY: neither check nor mergeHere
        // runs, and the items stay as they are when this call returns.
        if (UseProcedure) {
            ExecStatement(dbName,
                          "Insert into SPR_HISTORY (ID,TABLENAME,OLDID,OLDCODE,OLDNAME,NEWID,NEWCODE, NEWNAME,IDUSER,"
                          "DATEACTION, COMPUTERNAME )\n Values \n(:ID,:TABLENAME,:OLDID,:OLDCODE,:OLDNAME,:NEWID,:NEWCODE, "
                          ":NEWNAME,:IDUSER,current_timestamp, :COMPUTERNAME )",
                          {{"ID", db::Value(shop_.GenId->NextId("SPR_HISTORY"))},
                           {"TABLENAME", db::Value(std::string("LABEL"))},
                           {"OLDID", db::Value(Deleted.Id)},
                           {"OLDCODE", db::Value(Deleted.Code.substr(0, 15))},
                           {"OLDNAME", db::Value(Deleted.Name.substr(0, 80))},
                           {"NEWID", db::Value(Main.Id)},
                           {"NEWCODE", db::Value(Main.Code.substr(0, 15))},
                           {"NEWNAME", db::Value(Main.Name.substr(0, 80))},
                           {"IDUSER", db::Value(shop_.User ? shop_.User->UserId : 0)},
                           {"COMPUTERNAME", db::Value((shop_.User ? shop_.User->GetComputerName() : shop_.ComputerName)
                                                          .substr(0, 30))}});
        } else {
            // check has already filled Message and the protocol.
            if (!check(Deleted, Main.Id, Message)) return false;
            mergeHere(Deleted, Main.Id);
        }
        tx.commit();
    } catch (const std::exception& e) {
        Message = "Произошла ошибка при объединении номенклатуры: \r" + std::string(e.what());
        line(Message);
        return false;
    }
    Message = "Обновление завершено";
    line(Message);
    // Runs after the commit and outside the try block, so a failure here can't undo the merge. It
    // comes after the last line call, so the stored protocol includes the outcome.
    shop_.WriteProtocolFileToBase(312, "Объединение номенклатуры", TDateTime::now(), TDateTime::now(), ProtocolFile, 0);
    return true;
}

// ---- the dialog ----------------------------------------------------------------------------

TfrmLabelUnion::TfrmLabelUnion(ui::Component* owner) : TFormKart(owner) {
    setCaption("Объединение карточек товара");
    setHelpContext(*this, 312);
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(540, 160);
    auto* l1 = add<ui::Label>("lblLabel");
    l1->setCaption("Удаляемый товар");
    l1->setBounds(8, 8, 200, 18);
    pnlLabel = add<TShopLabelPanelCode>("pnlLabel");
    pnlLabel->setBounds(8, 28, 520, 24);
    auto* l2 = add<ui::Label>("lblLabelMain");
    l2->setCaption("Основной товар");
    l2->setBounds(8, 60, 200, 18);
    pnlLabelMain = add<TShopLabelPanelCode>("pnlLabelMain");
    pnlLabelMain->setBounds(8, 80, 520, 24);
    // OK does not close the dialog: another pair can be merged after it.
    BtnOk1 = add<ui::Button>("BtnOk1");
    BtnOk1->setCaption("OK");
    BtnOk1->setBounds(350, 124, 85, 25);
    // Has a handler but no modal result, unlike the cancel button, whose result ends showModal.
    BtnOk1->OnClick = [this](ui::Component*) { BtnOk1Click(); };
    BtnCancel1 = add<ui::Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(443, 124, 85, 25);
    BtnCancel1->setModalResult(ui::mr::Cancel);
}

void TfrmLabelUnion::doShow() {
    TFormKart::doShow();
    // Resolved on showing, not in the constructor, so that whoever creates the form can assign
    // another Shop first.
    if (!Shop) Shop = MainShop;
    for (TShopLabelPanelCode* p : {pnlLabel, pnlLabelMain}) p->SetupForLabel();
    if (pnlLabel->canFocus()) setActiveControl(pnlLabel);
}

void TfrmLabelUnion::BtnOk1Click() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    // A new object for each click gives each merged pair its own protocol file.
    TLabelUnion merge(*Shop);
    if (Shop->csCommonSetting)
        merge.UseProcedure = Shop->csCommonSetting->ReadBool("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "USEPROCFORLABELUNION", false,
                                                             "Использовать процедуру для объединения номенклатуры");
    // Merge tests the ids too, but only here is it known which panel should get the focus.
    for (TShopLabelPanelCode* p : {pnlLabel, pnlLabelMain})
        if (p->GetIdValue() < 1) {
            ShowWarning("Товар нужно выбрать из справочника");
            if (p->canFocus()) setActiveControl(p);
            return;
        }
    std::string message;
    // The names are left empty on purpose: that makes Merge read code and name from Label by id.
    const bool merged = merge.Merge({pnlLabel->GetIdValue(), Trim(pnlLabel->CodeText()), ""},
                                    {pnlLabelMain->GetIdValue(), Trim(pnlLabelMain->CodeText()), ""}, message);
    if (!merged) {
        ShowWarning(message);
        return;
    }
    ShowInfo(message);
    ShowInfoMemoFile(merge.ProtocolFile, "Объединение номенклатуры");
    // Moves the focus off OK, so a further key press doesn't start the same merge again.
    if (BtnCancel1->canFocus()) setActiveControl(BtnCancel1);
}

void ShowLabelUnion() {
    // The form is reached through a watch and tested before each free, since it may already be
    // gone when showModal ends. It is freed on the exception path as well, before the exception
    // goes on to the caller.
    ui::Watch<TfrmLabelUnion> form(ui::app().createForm<TfrmLabelUnion>("frmLabelUnion"));
    try {
        form->showModal();
    } catch (...) {
        if (TfrmLabelUnion* f = form.get()) f->free();
        throw;
    }
    if (TfrmLabelUnion* f = form.get()) f->free();
}
