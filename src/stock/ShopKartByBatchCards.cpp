// The record commands of batch card lists: new card, copy, edit and delete,
// through the batch card window.

#include "stock/ShopKartByBatch.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxQuery.h"
#include "core/data/qxSqlConnection.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "stock/LabelKartByBatch.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/base/WaitMessage.h"
#include "users/User.h"

#include <memory>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// hasRight asks for this right together with an operation number: 1 to edit, 2 for a new or copied
// card, 3 to delete. The commands pass the same three numbers to writeAction.
constexpr int BatchRights = 314;
constexpr const char* NoRights = "Уточните свои права у администратора";
constexpr const char* NoCategory = "Определите категорию ТМЦ";

// A missing column and a NULL one both come back as 0, so callers treat 0 as "no id". Where the
// difference matters they ask hasField first.
int rowInt(const db::DataSet& DataSet, const std::string& Name) {
    const db::Field* f = DataSet.findField(UpperCaseRus(Name));
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

bool hasField(const db::DataSet& DataSet, const std::string& Name) {
    return DataSet.findField(UpperCaseRus(Name)) != nullptr;
}

// With a prefix the card id is read from that prefix plus Id. Without one, IdLabelByBatch wins
// over Id whenever the column exists: a row with Id 12 and a NULL IdLabelByBatch gives 0, not 12.
int rowCard(const db::DataSet& DataSet, const std::string& BatchPrefix) {
    if (!BatchPrefix.empty()) return rowInt(DataSet, BatchPrefix + "Id");
    return hasField(DataSet, "IdLabelByBatch") ? rowInt(DataSet, "IdLabelByBatch") : rowInt(DataSet, "Id");
}

// A prefix such as "Label_" leads to Label_Id; if the row has no such column, the plain IdLabel is
// read instead.
int rowLabel(const db::DataSet& DataSet, const std::string& LabelPrefix) {
    if (!LabelPrefix.empty() && hasField(DataSet, LabelPrefix + "Id")) return rowInt(DataSet, LabelPrefix + "Id");
    return rowInt(DataSet, "IdLabel");
}

// A list whose rows the commands may change: a query of the program's own
// that is open and not read-only.
bool writableList(db::DataSet& DataSet) {
    // When this is false the commands still change the database and write the action log; only the
    // update of the visible row is left out.
    return dynamic_cast<TqxQuery*>(&DataSet) && DataSet.active() && DataSet.canModify();
}

// A category below 1 answers 0 without a query, and a category with a NULL list answers 0 too, so
// 0 stands for "no batch list" in the card window.
int batchListOfCategory(int IdCategory) {
    if (IdCategory < 1) return 0;
    const db::Value v = SelectOneValue(MainConnectionName, "SELECT IdBatchList FROM LabelCategory WHERE Id = :Id",
                                       {{"Id", db::Value(IdCategory)}});
    return v.isNull() ? 0 : int(v.asInt64());
}

// The card window, made for one showing.
struct CardWindow {
    // The destructor frees the form on every way out, early returns and exceptions included, so
    // results have to be read from the form while this object lives. Keep it a local that is not
    // copied, since each copy would free the same form.
    CardWindow() : form(app().createForm<TfrmLabelKartByBatch>("frmLabelKartByBatch")) {}
    ~CardWindow() { form->free(); }
    TfrmLabelKartByBatch* form;
};

} // namespace

// The refusal message is shown here, so a command just returns on false. A missing shop or user
// counts as having no right.
bool TShopKartByBatch::hasRight(int Operation) const {
    const TUser* user = MainShop ? MainShop->User : nullptr;
    if (user && user->HasRight(BatchRights, Operation)) return true;
    ShowInfo(NoRights);
    return false;
}

// Without a shop or a signed-in user the action is dropped silently; the command itself goes on.
void TShopKartByBatch::writeAction(int Id, int Action, const std::string& Note) const {
    if (MainShop && MainShop->User) MainShop->User->WriteDocAction(0, Id, Action, "LABELBYBATCH", Note, 0);
}

// The category is looked for in the row first, and a column that is there but NULL yields 0
// without asking the database. Only a row lacking the column leads to the item, from the prefixed
// IdLabel or else through rowLabel, and to a query for that item's category.
int TShopKartByBatch::GetRowCategory(const db::DataSet& DataSet, const std::string& LabelPrefix) {
    if (hasField(DataSet, LabelPrefix + "IdCategory")) return rowInt(DataSet, LabelPrefix + "IdCategory");
    const int item = hasField(DataSet, LabelPrefix + "IdLabel") ? rowInt(DataSet, LabelPrefix + "IdLabel")
                                                                 : rowLabel(DataSet, LabelPrefix);
    const db::Value v = SelectOneValue(DatabaseName, "SELECT Label.IdCategory FROM Label WHERE Id = :Id",
                                       {{"Id", db::Value(item)}});
    return v.isNull() ? 0 : int(v.asInt64());
}

// IdLabel goes in as the suggested item and comes back as the one chosen in the window; it is left
// alone when the window is cancelled. The result is the new card's id, or 0 on cancel or without a
// shop or id generator.
int TShopKartByBatch::OpenCardForNew(int IdBatchList, const std::string& Categories, int& IdLabel) {
    if (!MainShop || !MainShop->GenId) return 0;
    CardWindow w;
    w.form->IdBatchList = IdBatchList;
    // The id is drawn before the window opens, so a cancelled window leaves a number that no card
    // uses.
    w.form->WriteId = MainShop->GenId->NextId("LabelByBatch");
    w.form->ReadId = w.form->WriteId;
    w.form->IdLabel = IdLabel;
    w.form->LabelEnabled = true;
    w.form->Categories = Categories;
    w.form->InsertMode = true;
    if (w.form->showModal() != mr::Ok) return 0;
    IdLabel = w.form->IdLabel;
    return w.form->WriteId;
}

// Reading and writing use different ids here: with Source 40 and a next id of 57 the window reads
// card 40 and writes card 57. Unlike OpenCardForNew, it hands no item to the window.
int TShopKartByBatch::OpenCardForCopy(int Source, int IdBatchList) {
    if (!MainShop || !MainShop->GenId) return 0;
    CardWindow w;
    w.form->IdBatchList = IdBatchList;
    w.form->WriteId = MainShop->GenId->NextId("LabelByBatch");
    w.form->ReadId = Source;
    w.form->InsertMode = true;
    return w.form->showModal() == mr::Ok ? w.form->WriteId : 0;
}

// InsertMode is left unset and both ids are the same, which is what sets an edit apart from the
// new and copy openings. No id is generated, so MainShop is not needed.
bool TShopKartByBatch::OpenCardForEdit(int Id, int IdBatchList) {
    CardWindow w;
    w.form->IdBatchList = IdBatchList;
    w.form->WriteId = Id;
    w.form->ReadId = Id;
    return w.form->showModal() == mr::Ok;
}

// The card is read back from the database and matched to the row by column name, so the list shows
// what was saved rather than what was typed. With prefix "Batch_" a card column KOL goes to
// BATCH_KOL; columns the row lacks are passed over.
void TShopKartByBatch::CopyBatchCardToRow(int Id, db::DataSet& DataSet, const std::string& BatchPrefix) {
    const TSelectedRows card =
        SelectRows(DatabaseName, "SELECT * FROM LabelByBatch WHERE Id = :Id", {{"Id", db::Value(Id)}});
    if (card.Empty()) return;
    // The row may arrive already open, as from EditBatchCard, or just posted, as from placeNewCard
    // after its label refresh; only the latter has to be opened.
    if (!DataSet.editing()) DataSet.edit();
    for (size_t i = 0; i < card.Columns.size(); ++i) {
        const std::string column = UpperCaseRus(card.Columns[i]);
        // A list without a prefix can keep its own key in Id and the card in IdLabelByBatch, so
        // copying the card's ID would overwrite that key. STATUS is likewise left as the row has
        // it.
        if (column == "ID" || column == "STATUS") continue;
        db::Field* f = DataSet.findField(UpperCaseRus(BatchPrefix) + column);
        if (!f) continue;
        try {
            f->setValue(card.Rows[0][i]);
        } catch (const std::exception&) {
            // A column the row cannot take is left out.
        }
    }
    // This post closes the edit for the callers too; neither EditBatchCard nor placeNewCard posts
    // after the copy.
    DataSet.post();
}

// Adds a list row for a card the window has already saved. The ids go in first, then the item's
// columns, then the card's columns, so where names coincide the card's values are the last
// written.
void TShopKartByBatch::placeNewCard(db::DataSet& DataSet, int Id, int IdLabel, const std::string& BatchPrefix,
                                    const std::string& LabelPrefix) {
    // An empty list or one standing past its last row gets the new row at the end; otherwise it is
    // inserted at the current position.
    if (DataSet.isEmpty() || DataSet.eof()) DataSet.append();
    else DataSet.insert();
    try {
        if (db::Field* f = DataSet.findField(UpperCaseRus(LabelPrefix.empty() ? "IdLabel" : LabelPrefix + "Id")))
            f->setValue(db::Value(IdLabel));
        if (db::Field* f = DataSet.findField(UpperCaseRus(BatchPrefix.empty() ? "Id" : BatchPrefix + "Id")))
            f->setValue(db::Value(Id));
        // A row with both Id and IdLabelByBatch gets the card id in both, because rowCard prefers
        // IdLabelByBatch and would otherwise read an unset value from the new row.
        if (BatchPrefix.empty())
            if (db::Field* f = DataSet.findField("IDLABELBYBATCH")) f->setValue(db::Value(Id));
        if (!LabelPrefix.empty() && MainShop && MainShop->ShopLabel) {
            // The post puts the item and card ids into the row before ShopLabel fills in the
            // item's columns; CopyBatchCardToRow then reopens the row if needed.
            DataSet.post();
            MainShop->ShopLabel->RefreshRowFromLabel(IdLabel, DataSet, true, LabelPrefix, {}, {});
        }
        CopyBatchCardToRow(Id, DataSet, BatchPrefix);
    } catch (...) {
        // Only the list row still being edited is given up. The card in the database is not
        // touched, and the caller gets the exception.
        if (DataSet.editing()) DataSet.cancel();
        throw;
    }
}

// A positive IdLabel overrides the item of the current row as the window's suggestion. Unlike
// copying and editing, a new card may be started without a category.
void TShopKartByBatch::NewBatchCard(db::DataSet& DataSet, int IdLabel, const std::string& Categories,
                                    const std::string& BatchPrefix, const std::string& LabelPrefix) {
    if (!hasRight(2)) return;
    int item = IdLabel > 0 ? IdLabel : rowLabel(DataSet, LabelPrefix);
    // Without a category the window takes the batch list of the item chosen in it.
    const int batchList = batchListOfCategory(GetRowCategory(DataSet, LabelPrefix));
    // The window may replace item, so the row placed below must use the value after this call, not
    // the one worked out above.
    const int id = OpenCardForNew(batchList, Categories, item);
    if (id <= 0) return;
    // Logged before the row is placed, so a failure in the list does not lose the record of a card
    // that already exists.
    writeAction(id, 2, "");
    if (writableList(DataSet)) placeNewCard(DataSet, id, item, BatchPrefix, LabelPrefix);
}

// The category is required here because it supplies the batch list handed to the window. The item
// is taken from the source row before the window opens and is written to the new list row.
void TShopKartByBatch::CopyBatchCard(db::DataSet& DataSet, const std::string& BatchPrefix,
                                     const std::string& LabelPrefix) {
    if (!hasRight(2)) return;
    const int source = rowCard(DataSet, BatchPrefix);
    if (source <= 0) return;
    const int item = rowLabel(DataSet, LabelPrefix);
    const int category = GetRowCategory(DataSet, LabelPrefix);
    if (category < 1) {
        ShowInfo(NoCategory);
        return;
    }
    const int id = OpenCardForCopy(source, batchListOfCategory(category));
    if (id <= 0) return;
    writeAction(id, 2, "Запись скопирована");
    if (writableList(DataSet)) placeNewCard(DataSet, id, item, BatchPrefix, LabelPrefix);
}

// The category check comes before the window, so an item without one is refused before anything is
// changed. Cancelling leaves both the row and the action log as they were.
void TShopKartByBatch::EditBatchCard(db::DataSet& DataSet, const std::string& BatchPrefix,
                                     const std::string& LabelPrefix) {
    if (!hasRight(1)) return;
    const int id = rowCard(DataSet, BatchPrefix);
    if (id <= 0) return;
    const int category = GetRowCategory(DataSet, LabelPrefix);
    if (category < 1) {
        ShowInfo(NoCategory);
        return;
    }
    if (!OpenCardForEdit(id, batchListOfCategory(category))) return;
    writeAction(id, 1, "");
    if (writableList(DataSet)) {
        DataSet.edit();
        CopyBatchCardToRow(id, DataSet, BatchPrefix);
    }
}

// The log entry and the removal of the list row follow only after DeleteBatchCardById has reported
// the deletion as done, so a refused or declined deletion leaves the row in the list.
bool TShopKartByBatch::DeleteBatchCard(db::DataSet& DataSet, const std::string& BatchPrefix) {
    if (!hasRight(3)) return true;
    const int id = rowCard(DataSet, BatchPrefix);
    if (DeleteBatchCardById(id, true)) {
        writeAction(id, 3, "");
        if (writableList(DataSet) && !DataSet.isEmpty()) DataSet.deleteRecord();
    }
    return true;
}

// The checks run before the question, so the user is not asked about a card that cannot go, and
// the document and stock checks are repeated in the transaction. True is returned only after the
// commit; every refusal shows its own message, while a "No" to the question returns false without
// one.
bool TShopKartByBatch::DeleteBatchCardById(int Id, bool Ask) {
    if (Id <= 0) return false;
    // The outer joins keep a card whose item or category is missing in the result; its batch list
    // is then NULL and becomes 0 below.
    const TSelectedRows card = SelectRows(DatabaseName,
                                          "SELECT LabelByBatch.Id, LabelCategory.IdBatchList FROM LabelByBatch\n"
                                          "  LEFT OUTER JOIN Label ON Label.Id = LabelByBatch.IdLabel\n"
                                          "  LEFT OUTER JOIN LabelCategory ON LabelCategory.Id = Label.IdCategory\n"
                                          "WHERE LabelByBatch.Id = :Id",
                                          {{"Id", db::Value(Id)}});
    if (card.Empty()) {
        ShowInfo("Запись уже удалена");
        return false;
    }
    const int batchList = card.Rows[0][1].isNull() ? 0 : int(card.Rows[0][1].asInt64());
    const TSqlParamValues byId = {{"Id", db::Value(Id)}};
    // Only rows with a quantity count as stock. A row with Kol0 5 and KolTek 0 blocks the
    // deletion, while one with both zero or NULL does not and is deleted along with the card.
    auto stockRows = [&] {
        return SelectOneValue(DatabaseName,
                              "SELECT COUNT(*) FROM KartByBatch WHERE IdLabelByBatch = :Id AND "
                              "(COALESCE(Kol0, 0) <> 0 OR COALESCE(KolTek, 0) <> 0)",
                              byId)
                   .asInt64();
    };
    const char* const inStock = "Нельзя удалить карточку ТМЦ. Имеются связянные записи в картотеке.";
    std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Проверка связанных записей в картотеке");
    if (stockRows() > 0) {
        // The wait message is closed before a refusal is shown, here and on the later refusals, so
        // that it does not stay up beside the dialog.
        wait.reset();
        ShowError(inStock);
        return false;
    }
    auto documentRows = [&] {
        return SelectOneValue(DatabaseName, "SELECT COUNT(*) FROM DocByBatch WHERE IdLabelByBatch = :Id", byId).asInt64();
    };
    const char* const inDocuments = "Нельзя удалить карточку ТМЦ. Имеются связянные записи в документах движения.";
    wait->ShowMessage("Проверка связанных записей в документах");
    if (documentRows() > 0) {
        wait.reset();
        ShowError(inDocuments);
        return false;
    }
    // The relation check and the delete script belong to the shop, so without one only the stock
    // and document checks decide.
    if (MainShop) {
        std::string text;
        if (!MainShop->Relation().CanDelete("LabelByBatch", Id, text, 0)) {
            wait.reset();
            ShowWarning("Нельзя удалять запись: " + text);
            return false;
        }
        std::string message;
        bool stop = false;
        // The script gets the card's batch list and can veto the deletion through stop; an empty
        // message is replaced by a general text.
        MainShop->RunOnDeleteScript(Id, "LabelByBatch", message, stop, batchList);
        if (stop) {
            wait.reset();
            ShowError("Нельзя удалять запись: " + (message.empty() ? std::string("Отказ от удаления записи") : message));
            return false;
        }
    }
    if (Ask) {
        // The message is only hidden, not reset, because the same object is shown again for the
        // deletion itself.
        wait->HideMessage();
        if (AnyDialog("Удаление карточки ТМЦ", "Удалить сведения о ТМЦ ?", "Да(bkOk);?Нет(bkNo)") != 1) return false;
    }
    wait->ShowMessage("Удаление карточки ТМЦ");
    try {
        TqxSqlConnection& conn = connection();
        OwnGlobalTransaction tx(conn);
        // The card is held for the deletion and its documents counted again
        // in its transaction: a draft that picked the batch on another
        // workstation while the question was open keeps the card, which its
        // posting would otherwise give stock under a batch no longer there.
        // A pick not committed yet is not seen: picking takes no lock of
        // the card, so that drafts of one batch do not wait for each other.
        RequireLockedState(conn, {.Table = "LabelByBatch",
                                  .KeyColumn = "Id",
                                  .Key = db::Value(Id),
                                  .Columns = "Id",
                                  .Allows = {},
                                  .Refusal = "Запись уже удалена",
                                  .Busy = {}});
        if (documentRows() > 0) {
            // The rollback comes before the dialog, so the card is not held while the user reads
            // the message.
            tx.rollback();
            wait.reset();
            ShowError(inDocuments);
            return false;
        }
        // Only rows without a quantity are removed, which makes the count below simple: any row
        // still left for the card carries stock.
        ExecStatement(DatabaseName,
                      "DELETE FROM KartByBatch WHERE IdLabelByBatch = :Id AND COALESCE(Kol0, 0) = 0 AND "
                      "COALESCE(KolTek, 0) = 0",
                      byId);
        // Stock that reached the card since the check keeps the card.
        if (SelectOneValue(DatabaseName, "SELECT COUNT(*) FROM KartByBatch WHERE IdLabelByBatch = :Id", byId)
                .asInt64() > 0) {
            tx.rollback();
            wait.reset();
            ShowError(inStock);
            return false;
        }
        // The card goes last, once its stock rows are gone and both repeated checks have passed.
        ExecStatement(DatabaseName, "DELETE FROM LabelByBatch WHERE Id = :Id", byId);
        tx.commit();
    } catch (const TStateRefused& e) {
        // A refused state shows the text it carries, such as the card being already deleted; other
        // failures get the general message below.
        wait.reset();
        ShowError(e.what());
        return false;
    } catch (const std::exception&) {
        wait.reset();
        ShowError("Ошибка при попытке удалить запись");
        return false;
    }
    return true;
}
