// Goods list operations of the goods service.

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "goods/GoodsHooks.h"
#include "goods/ShopLabel.h"
#include "platform/os/NameValue.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"

void TShopLabel::UpdateKartLabelInfo(int IdLabel) {
    int length = 0;
    if (!Shop || !Shop->GetFieldLength("Kart", "NAMELABEL", length) || length <= 0) return;
    // Read on the connection, so that a caller's open transaction sees its own write.
    const TSelectedRows item =
        SelectRows(DatabaseName, "SELECT Code, FullName, Ed, LargeKoef, BarCode, IdCategory FROM Label WHERE Id = :Id",
                   {{"Id", qx::db::Value(IdLabel)}});
    if (item.Empty()) return;
    // The name is written twice, as it is and as a trimmed upper-case copy. A null name must give
    // a null copy too, which is why the null test stands before the conversion.
    const qx::db::Value& name = item.Field(0, "FULLNAME");
    ExecStatement(DatabaseName,
                  "UPDATE kart \n"
                  "  SET CodeLabel = :Code, NameLabel = :Name, Ed = :Ed, LargeKoef = :LargeKoef, \n"
                  "  \t\tNameLabel_IND = :Name_IND, BarCode = :BarCode, IdCategory = :IdCategory\n"
                  "  WHERE IdLabel = :IdLabel ",
                  {{"Code", item.Field(0, "CODE")},
                   {"Name", name},
                   {"Ed", item.Field(0, "ED")},
                   {"LargeKoef", item.Field(0, "LARGEKOEF")},
                   {"Name_IND", name.isNull() ? qx::db::Value::null() : qx::db::Value(UpperCaseRus(Trim(name.asString())))},
                   {"BarCode", item.Field(0, "BARCODE")},
                   {"IdCategory", item.Field(0, "IDCATEGORY")},
                   {"IdLabel", qx::db::Value(IdLabel)}});
}

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "users/User.h"
#include "userfields/FieldDefinitions.h"

namespace {

// DeleteLabel puts this in front of a real failure, so the message names the item even in the list
// of errors from a batch deletion.
std::string deletePrefix(int IdLabel) {
    return "Отменено удаление записи из номенклатурного справочника (IdLabel=" + std::to_string(IdLabel) + "): ";
}

} // namespace

// Either the list's own right or right 304 is enough. The callers here pass 1 for editing, 2 for
// adding or copying and 3 for deleting. Without a Shop or a user the answer is a refusal. The
// message is shown here, so callers simply return on false.
bool TShopLabel::CheckListRight(int RightsId, int Operation) {
    const TUser* user = Shop ? Shop->User : nullptr;
    if (user && (user->HasRight(RightsId, Operation) || user->HasRight(304, Operation))) return true;
    ShowInfo("Уточните свои права у администратора");
    return false;
}

void TShopLabel::ShowPriceList(const TSqlCondition& Filter, bool Modal, int RightsId) {
    const TUser* user = Shop ? Shop->User : nullptr;
    if (!user || !user->HasRight(3, RightsId)) {
        ShowWarning("Уточните свои права у администратора");
        return;
    }
    // The filter is remembered even when no hook is installed to show the list.
    PriceListFilter = Filter;
    if (GoodsHooks().ShowPriceList && Shop) GoodsHooks().ShowPriceList(*Shop, Filter, Modal, RightsId);
}

// Checks, asks and deletes within one transaction. ErrorText carries the outcome: "-" on success
// or when the user declines, otherwise the reason for the refusal. An id of 0 or less returns
// before ErrorText is touched. The checks form one else-if chain, so the first obstacle found is
// the one reported and later checks are not run.
bool TShopLabel::DeleteLabel(int IdLabel, bool Ask, std::string& ErrorText) {
    if (IdLabel <= 0) return false;
    ErrorText.clear();
    bool ok = false;
    const TSqlParamValues id = {{"Id", qx::db::Value(IdLabel)}};
    try {
        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        // The commit follows the last DELETE. A refusal, a declined question or an exception
        // leaves this scope without reaching it.
        OwnGlobalTransaction tx(conn);
        // The item's row is locked first: a second workstation deleting it,
        // or writing a document row for it, waits or finds it gone.
        const TSelectedRows item =
            SelectRows(DatabaseName, "SELECT Id, Code, FullName, IdCategory FROM Label WHERE Id = :Id WITH LOCK", id);
        // The wait message says which check is under way.
        std::unique_ptr<TWaitMessage> wait;
        auto found = [&](const char* step, const char* table, const std::string& sql) {
            // The first check creates the wait window and the later ones change its text, so one
            // window serves the whole chain.
            if (wait) wait->ShowMessage(step);
            else wait = ShowWaitMessage(step);
            // A table of a module this program does not have holds no rows.
            if (CatalogueFields(conn, table).empty()) return false;
            return !SelectRows(DatabaseName, sql, id).Empty();
        };
        if (item.Empty()) {
            ErrorText = "Запись уже удалена";
        } else if (found("Проверка связанных записей в картотеке", "KART",
                         "SELECT FIRST 1 Id FROM Kart WHERE IdLabel = :Id AND (Kol0 <> 0 OR KolTek <> 0)")) {
            ErrorText = "Нельзя удалить карточку ТМЦ. Имеются связянные записи в картотеке.";
        } else if (found("Проверка связанных записей в документах", "DOC",
                         "SELECT FIRST 1 Id FROM doc WHERE IdLabel = :Id")) {
            ErrorText = "Нельзя удалить карточку ТМЦ. Имеются связянные записи в документах движения.";
        } else if (found("Проверка связанных записей в ревизионной ведомости", "REVISION_R",
                         "SELECT FIRST 1 Id FROM Revision_R WHERE IdLabel = :Id")) {
            ErrorText = "Нельзя удалить карточку ТМЦ. Имеются связянные записи в ревизионных ведомостях.";
        } else if (found("Проверка связанных записей в протоколах переоценки", "CHANGECENA_R",
                         "SELECT FIRST 1 IdLabel FROM ChangeCena_R WHERE IdLabel = :Id")) {
            ErrorText = "Нельзя удалить карточку ТМЦ. Имеются связянные записи в протоколах переоценки.";
        } else {
            // Code and name are read for the question to the user. The category is needed by the
            // deletion script and by the removal of user field values; a null category counts as
            // 0.
            const std::string code = item.Field(0, "CODE").isNull() ? std::string() : Trim(item.Field(0, "CODE").asString());
            const std::string name =
                item.Field(0, "FULLNAME").isNull() ? std::string() : Trim(item.Field(0, "FULLNAME").asString());
            const int category = item.Field(0, "IDCATEGORY").isNull() ? 0 : int(item.Field(0, "IDCATEGORY").asInt64());
            std::string relation;
            // The script's answer comes through stop and message. The condition below runs the
            // script first and then tests stop through the comma operator, so the function's own
            // result plays no part. The script runs only after the relation check has passed.
            bool stop = false;
            std::string message;
            if (Shop && !Shop->Relation().CanDelete("Label", IdLabel, relation, 0)) {
                ErrorText = "Нельзя удалять запись: " + relation;
            } else if (Shop && (Shop->RunOnDeleteScript(IdLabel, "LABEL", message, stop, category), stop)) {
                // A script may refuse without giving a reason; a general text then takes its
                // place, because an empty ErrorText would show the user nothing.
                ErrorText = message.empty() ? std::string("Отказ от удаления записи") : message;
            } else {
                // Set before the question, so that declining returns false with "-", which callers
                // take as "nothing to report".
                ErrorText = "-";
                // The wait window is closed before the dialog opens and shown again once the user
                // has agreed.
                wait.reset();
                if (Ask && AnyDialog("Удаление карточки ТМЦ", "Удалить сведения о ТМЦ (" + code + ") <" + name + "> ?",
                                     "Да(bkOk);?Нет(bkNo)") != 1) {
                    return false;
                }
                wait = ShowWaitMessage("Удаление карточки ТМЦ");
                // This stands outside the inner try: if it throws, the outer handler takes the
                // error and also writes it to the log file.
                DeleteUserFieldValues(conn, "Label", category, IdLabel);
                try {
                    // Rows that refer to the item go first and the Label row last. The kart
                    // condition repeats the earlier check, so a card with stock is not removed by
                    // this statement even if one exists.
                    ExecStatement(DatabaseName, "DELETE FROM kart WHERE IdLabel = :Id AND kol0 = 0 AND koltek = 0", id);
                    ExecStatement(DatabaseName, "DELETE FROM LabelCena WHERE IdLabel = :Id", id);
                    ExecStatement(DatabaseName, "DELETE FROM LabelBarcode WHERE IdLabel = :Id", id);
                    ExecStatement(DatabaseName, "DELETE FROM Label WHERE Id = :Id", id);
                    tx.commit();
                    // Set after the commit, so a commit that throws is still reported as a
                    // failure.
                    ok = true;
                } catch (const std::exception& e) {
                    ErrorText = std::string("Ошибка при попытке удалить запись: ") + e.what();
                }
            }
        }
    } catch (const std::exception& e) {
        ErrorText = e.what();
        LogErrorToFile("TShopLabel", "DeleteLabelKart", ErrorText, false);
    }
    // The log row is written after the transaction's scope has ended and for a completed deletion
    // only; a refused one leaves no such row.
    if (ok && Shop && Shop->User) Shop->User->WriteDocAction(0, IdLabel, 3, "LABEL", "", 0);
    if (ok) ErrorText = "-";
    // Real failures get the prefix, for example "... (IdLabel=15): Запись уже удалена". The "-"
    // mark is left bare because callers compare it exactly.
    if (!ok && !ErrorText.empty() && ErrorText != "-") ErrorText = deletePrefix(IdLabel) + ErrorText;
    return ok;
}

// Asks once for the whole batch and then deletes item by item with Ask off. Each item has its own
// transaction inside DeleteLabel, so one refusal does not undo the items already deleted.
void TShopLabel::DeleteMarkedLabels(TqxInsertRecord& Marker, int RightsId) {
    if (!CheckListRight(RightsId, 3)) return;
    // The marks are copied, so unmarking records inside the loop does not disturb the iteration.
    const std::vector<std::string> marks = Marker.Marks();
    if (marks.empty()) {
        ShowInfo("Не найдено отмеченных записей для обработки");
        return;
    }
    if (AnyDialog("Пакетное удаление ТМЦ", "Удалить сведения о " + std::to_string(marks.size()) + " ТМЦ",
                  "Да(bkOk);?Нет(bkNo)") != 1)
        return;
    std::vector<std::string> errors;
    TProgressForm progress;
    progress.SetMaxValue(int(marks.size()));
    progress.ShowTime = false;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(10);
    progress.Msg = "Обработано %D позиций из %D ";
    progress.Show();
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        progress.SetPosition(progress.Position() + 1);
        const int id = StrToIntSafe(*it);
        std::string error;
        if (DeleteLabel(id, false, error)) {
            // Deleted items lose their mark and failed ones keep it, so the user can see which
            // remain and run the operation again.
            Marker.UnmarkRecord(id);
            continue;
        }
        // Read after the failure for the report. The row may be gone, for instance when another
        // workstation deleted it; the text then stays empty and the id identifies the entry.
        const TSelectedRows r =
            SelectRows(DatabaseName, "SELECT Code, FullName FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
        std::string text;
        if (!r.Empty())
            text = (r.Field(0, "CODE").isNull() ? std::string() : Trim(r.Field(0, "CODE").asString())) + " " +
                   (r.Field(0, "FULLNAME").isNull() ? std::string() : Trim(r.Field(0, "FULLNAME").asString()));
        // Id, item text and reason are separated by tabs, one item to a line.
        errors.push_back("IdLabel=" + std::to_string(id) + "\t" + text + "\t" + error);
    }
    progress.Close();
    if (!errors.empty()) ShowInfoMemo(errors, "Ошибки при удалении позиций из номенклатурного справочника");
}

// Copies the prices of one shop from one item to another. It goes through SetPrice column by
// column instead of copying the LabelCena row, so the new prices are dated today and carry the
// reason text.
void TShopLabel::CopyLabelPrices(int IdShop, int SourceId, int NewId) {
    const TSelectedRows r = SelectRows(DatabaseName, "SELECT * FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                                       {{"L", qx::db::Value(SourceId)}, {"S", qx::db::Value(IdShop)}});
    if (r.Empty()) return;
    for (int n = 1; n <= 99; ++n) {
        const std::string column = "CENAPRICE" + std::to_string(n);
        // Price columns are found by name from 1 to 99. A gap in the numbering is skipped and does
        // not end the loop.
        if (r.IndexOf(column) < 0) continue;
        const qx::db::Value& v = r.Field(0, column);
        // Null, zero and negative prices are not copied, so the new item gets no entry for them.
        if (v.isNull() || v.asNumber() <= 0) continue;
        SetPrice(IdShop, NewId, column, Currency::fromDouble(v.asNumber()), TDateTime::today(),
                 "Копирование номенклатуры с ценами", true);
    }
}

// Writes an item's current data into the list row under the cursor and posts it. Later steps
// overwrite earlier ones: Label columns, key columns, extra tables, then values from the card or,
// if there are none, the lookups. The caller must have placed the cursor or opened a new row. The
// early returns post nothing, which is why callers finish with leaveBrowsing.
void TShopLabel::RefreshRowFromLabel(int IdLabel, qx::db::DataSet& DataSet, bool IdMode, const std::string& Prefix,
                                     const std::vector<std::string>& Tables,
                                     const std::vector<std::string>& CardValues, const TLabelListLookups& Lookups) {
    // Only a list of the database's rows takes the refresh.
    if (!dynamic_cast<TqxQuery*>(&DataSet)) return;
    const TSelectedRows item =
        SelectRows(DatabaseName, "SELECT * FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(IdLabel)}});
    if (item.Empty()) return;
    // A row just opened by PlaceNewRow is already in insert state and must stay so; calling edit
    // is for an existing row.
    if (DataSet.state() != qx::db::DataSetState::Edit && DataSet.state() != qx::db::DataSetState::Insert) DataSet.edit();
    auto set = [&](const std::string& Name, const qx::db::Value& V) {
        // Lists differ in their columns, so a name the list does not have is passed over in
        // silence. This lets the code below offer each value under several names.
        qx::db::Field* f = DataSet.findField(UpperCaseRus(Name));
        if (!f) return;
        try {
            if (V.isNull()) f->clear();
            else f->setValue(V);
        } catch (const std::exception&) {
            // A column that cannot take the value is passed over.
        }
    };
    const std::string prefix = UpperCaseRus(Prefix);
    for (size_t i = 0; i < item.Columns.size(); ++i) {
        const std::string f = UpperCaseRus(item.Columns[i]);
        // Quantities and prices shown in the list are left alone. CopyLabelWithPrices fills the
        // price columns itself after this refresh.
        if (f == "KOL0" || f == "KOLTEK" || f.rfind("CENAPRICE", 0) == 0) continue;
        // When the list has a DIAPNAC column, its NACENKA is not overwritten with the item's own
        // value.
        if (f == "NACENKA" && DataSet.findField(prefix + "DIAPNAC")) continue;
        // Without IdMode the row's ID is not the item's id, and overwriting it would break the
        // row's own key; the item's id goes to IDLABEL below. With the prefix "L_", the column
        // Code is offered as L_CODE and as LABEL_CODE.
        if (IdMode || f != "ID") set(prefix + f, item.Rows[0][i]);
        set("LABEL_" + f, item.Rows[0][i]);
    }
    set(prefix + (IdMode ? "ID" : "IDLABEL"), qx::db::Value(IdLabel));
    set("EDLABEL", item.Field(0, "ED"));
    // In this mode the row stands for the item itself, so the parent and a second copy of the id
    // are filled too, where the list has such columns.
    if (IdMode) {
        set(prefix + "IDPARENT", item.Field(0, "IDPARENT"));
        set(prefix + "IDLABEL", qx::db::Value(IdLabel));
    }
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    for (const std::string& t : Tables) {
        // A table that the catalogue does not know is skipped, so a list may name tables that are
        // absent from this database.
        if (CatalogueFields(conn, t).empty()) continue;
        const TSelectedRows r = SelectRows(DatabaseName, "SELECT * FROM " + CheckedTableName(conn, t) + " WHERE Id = :Id",
                                           {{"Id", qx::db::Value(IdLabel)}});
        if (r.Empty()) continue;
        // Columns of an extra table carry its name in front: Note in LabelExt goes to
        // LABELEXT_NOTE. The extra row is found by the same id as the item.
        for (size_t i = 0; i < r.Columns.size(); ++i) set(UpperCaseRus(t) + "_" + UpperCaseRus(r.Columns[i]), r.Rows[0][i]);
    }
    for (const std::string& line : CardValues) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        // Lines have the form name=value; one without an equals sign is ignored.
        if (!nv.hasEquals) continue;
        set(std::string(nv.name), qx::db::Value(std::string(nv.value)));
    }
    // Texts are looked up here when the card returned none. Values from the card take precedence
    // and save these queries.
    if (CardValues.empty() && Shop) {
        for (const std::string& line : Lookups.SpecList) {
            const qx::os::NameValue nv = qx::os::splitNameValue(line);
            if (!nv.hasEquals) continue;
            const std::string name = Trim(nv.name);
            // The key is taken from the list row, which the steps above have already refreshed, so
            // the text matches the new key. For a line "Maker=..." the key is read from Prefix +
            // "Maker" and the text is written to "Maker". Both columns must exist.
            const qx::db::Field* id = DataSet.findField(UpperCaseRus(Prefix + name));
            if (!DataSet.findField(UpperCaseRus(name)) || !id) continue;
            std::string text;
            GetRecordFieldText(*Shop, std::string(nv.value), id->isNull() ? 0 : int(id->asInteger()), text);
            set(name, qx::db::Value(text));
        }
        for (const std::string& line : Lookups.LinkList) {
            const qx::os::NameValue nv = qx::os::splitNameValue(line);
            if (!nv.hasEquals) continue;
            const std::string name = Trim(nv.name);
            const std::string spec = Trim(nv.value);
            // The part before the first dot names the Label column that holds the key, and the
            // whole spec goes on to the lookup. With "Firm=IdFirm.Name", the key is the item's
            // IDFIRM and the result is written to FIRM.
            const size_t dot = spec.find('.');
            if (name.empty() || name.back() == '.' || dot == std::string::npos || !DataSet.findField(UpperCaseRus(name)))
                continue;
            const int column = item.IndexOf(UpperCaseRus(spec.substr(0, dot)));
            // A spec that starts from a column outside Label has no key here and is skipped.
            if (column < 0) continue;
            const qx::db::Value& key = item.Rows[0][size_t(column)];
            ::Variant v;
            Shop->GetLinkedFieldValue(Lookups.SpecList, key.isNull() ? 0 : int(key.asInt64()), v, spec);
            set(name, v.isNull() ? qx::db::Value::null() : qx::db::Value(v.asString()));
        }
    }
    DataSet.post();
}

// ---------------------------------------------------------------------------
// Navigator operations of goods lists

#include "goods/LabelKart.h"
#include "platform/db/FieldReaders.h"

namespace {

int rowInt(const qx::db::DataSet& DataSet, const std::string& Name) {
    // Columns are searched in upper case, so callers may write names such as "IdLabel" in mixed
    // case.
    return qx::db::intOf(DataSet, UpperCaseRus(Name));
}

std::string rowText(const qx::db::DataSet& DataSet, const std::string& Name) {
    // A missing column and a null value both give empty text.
    const qx::db::Field* f = DataSet.findField(UpperCaseRus(Name));
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// A row left in edit is cancelled: a list that the refresh could not post
// keeps no empty row.
void leaveBrowsing(qx::db::DataSet& DataSet) {
    if (DataSet.state() == qx::db::DataSetState::Edit || DataSet.state() == qx::db::DataSetState::Insert)
        DataSet.cancel();
}

int currentId(const qx::db::DataSet& DataSet, bool IdMode, const std::string& Prefix) {
    // IdMode tells how the list is keyed: with it the item's id is in Prefix + "Id", without it in
    // Prefix + "IdLabel", as in rows that merely refer to an item.
    return rowInt(DataSet, Prefix + (IdMode ? "Id" : "IdLabel"));
}

} // namespace

void TShopLabel::PlaceNewRow(qx::db::DataSet& DataSet) {
    // An empty list or a cursor past the end has no row to insert before, so the new row is
    // appended. In both cases the dataset is left in insert state, and RefreshRowFromLabel fills
    // and posts that row.
    if (DataSet.isEmpty() || DataSet.eof()) DataSet.append();
    else DataSet.insert();
}

// A new item's row is keyed by the item itself, whatever the list's IdMode.
void TShopLabel::InsertLabel(qx::db::DataSet& DataSet, bool /*IdMode*/, const std::string& AllowedCategories,
                             const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups) {
    if (!CheckListRight(RightsId, 2)) return;
    TfrmLabelKart* card = LabelKartForCall();
    int newId = -1;
    try {
        // The card must be accepted and must also return a positive id; newId starts at -1, so an
        // id that was not filled in is not taken for a new item.
        if (InsertLabelKart(newId, 0, AllowedCategories, {}, Lookups.LinkList, card, true) && newId > 0) {
            if (Shop && Shop->User) Shop->User->WriteDocAction(0, newId, 2, "LABEL", "", 0);
            // The row is opened after the item has been created, so a cancelled card leaves the
            // list unchanged.
            PlaceNewRow(DataSet);
            RefreshRowFromLabel(newId, DataSet, true, Prefix, Tables, card->ReturnedValues, Lookups);
        }
    } catch (...) {
        // The half-filled row is cancelled before the exception travels on; otherwise the list
        // would stay in insert state with a row that was not posted.
        leaveBrowsing(DataSet);
        throw;
    }
    leaveBrowsing(DataSet);
}

void TShopLabel::InsertBatchLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                                  const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups) {
    // Batch items exist only where this setting is on; elsewhere the call does nothing and shows
    // no message.
    if (!UseLabelPartia) return;
    if (!CheckListRight(RightsId, 2)) return;
    const int id = rowInt(DataSet, IdMode ? "Id" : "IdLabel");
    if (id <= 0) return;
    // A batch item is always made under the main item.
    const int parent = rowInt(DataSet, "IdParent") > 0 ? rowInt(DataSet, "IdParent") : rowInt(DataSet, "ID");
    TfrmLabelKart* card = LabelKartForCall();
    int newId = -1;
    try {
        if (InsertLabelKart(newId, parent, AllowedCategories, {}, Lookups.LinkList, card) && newId > 0) {
            if (Shop && Shop->User) Shop->User->WriteDocAction(0, newId, 2, "LABEL", "Запись скопирована", 0);
            PlaceNewRow(DataSet);
            RefreshRowFromLabel(newId, DataSet, true, Prefix, Tables, card->ReturnedValues, Lookups);
        }
    } catch (...) {
        leaveBrowsing(DataSet);
        throw;
    }
    leaveBrowsing(DataSet);
}

// Returns the id of the copy, or -1 when the right is missing, there is no current item or the
// card was not accepted.
int TShopLabel::CopyCurrentLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                                 const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups) {
    if (!CheckListRight(RightsId, 2)) return -1;
    // Not const, because CopyLabelKart takes the source id and hands back the new item's id in the
    // same variable. After the call below, id no longer means the source.
    int id = currentId(DataSet, IdMode, Prefix);
    if (id <= 0) return -1;
    TfrmLabelKart* card = LabelKartForCall();
    int result = -1;
    try {
        if (CopyLabelKart(id, AllowedCategories, {}, Lookups.LinkList, card) && id > 0) {
            if (Shop && Shop->User) Shop->User->WriteDocAction(0, id, 2, "LABEL", "Запись скопирована", 0);
            result = id;
            PlaceNewRow(DataSet);
            RefreshRowFromLabel(id, DataSet, true, Prefix, Tables, card->ReturnedValues, Lookups);
        }
    } catch (...) {
        leaveBrowsing(DataSet);
        throw;
    }
    leaveBrowsing(DataSet);
    return result;
}

// The source is read by IdPrefix + "Id", and the copy's row is keyed by the new
// item, whatever the list's IdMode.
void TShopLabel::CopyLabelWithPrices(qx::db::DataSet& DataSet, bool /*IdMode*/, const std::string& AllowedCategories,
                                     int IdShop, const std::string& IdPrefix, const std::string& PricePrefix,
                                     int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups) {
    // The source id must be read before copying, because CopyCurrentLabel leaves the list on the
    // new row.
    const int source = rowInt(DataSet, IdPrefix + "Id");
    if (source <= 0) return;
    // IdMode is passed as true, so the source is taken from IdPrefix + "Id", the same column as
    // read above.
    const int newId = CopyCurrentLabel(DataSet, true, AllowedCategories, IdPrefix, RightsId, Tables, Lookups);
    if (newId <= 0) return;
    CopyLabelPrices(IdShop, source, newId);
    // The refresh may not have added a row, for example in a list that is not a TqxQuery. The
    // cursor is then on some other item, whose prices must not be overwritten. The prices in the
    // database have been copied by this point.
    if (rowInt(DataSet, IdPrefix + "Id") != newId) return;
    // The prices are read back after SetPrice, so the list shows what was stored and not what the
    // source had.
    const TSelectedRows prices = SelectRows(DatabaseName, "SELECT * FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                                            {{"L", qx::db::Value(newId)}, {"S", qx::db::Value(IdShop)}});
    if (prices.Empty()) return;
    DataSet.edit();
    for (size_t i = 0; i < prices.Columns.size(); ++i) {
        const std::string c = UpperCaseRus(prices.Columns[i]);
        if (c.rfind("CENAPRICE", 0) != 0) continue;
        // Price columns have a prefix of their own, which may differ from IdPrefix: with "P_",
        // CENAPRICE3 goes to P_CENAPRICE3. Columns the list does not show are skipped.
        if (qx::db::Field* f = DataSet.findField(UpperCaseRus(PricePrefix) + c)) f->setValue(prices.Rows[0][i]);
    }
    DataSet.post();
}

// Opens the card for the item of the current row and, if it is accepted, logs the change and
// refreshes the row. The old code and name are collected before the card opens, since afterwards
// the database holds the new ones.
void TShopLabel::EditCurrentLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& AllowedCategories,
                                  const std::string& Prefix, int RightsId, const std::vector<std::string>& Tables,
                     const TLabelListLookups& Lookups) {
    if (!CheckListRight(RightsId, 1)) return;
    int id = 0;
    if (IdMode) id = rowInt(DataSet, Prefix + "Id");
    else if (DataSet.findField(UpperCaseRus(Prefix + "IdLabel"))) id = rowInt(DataSet, Prefix + "IdLabel");
    else id = rowInt(DataSet, "IdLabel");
    if (id <= 0) return;
    // Code and name as they were, for the log.
    std::string code, name;
    // The list row is used where it has both columns, first under the prefix and then as LABEL_
    // columns, which saves a query. Both must be present, so code and name come from the same
    // place.
    if (DataSet.findField(UpperCaseRus(Prefix + "FullName")) && DataSet.findField(UpperCaseRus(Prefix + "Code"))) {
        code = rowText(DataSet, Prefix + "Code");
        name = rowText(DataSet, Prefix + "FullName");
    } else if (DataSet.findField("LABEL_FULLNAME") && DataSet.findField("LABEL_CODE")) {
        code = rowText(DataSet, "Label_Code");
        name = rowText(DataSet, "Label_FullName");
    } else {
        const TSelectedRows r =
            SelectRows(DatabaseName, "SELECT Code, FullName FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
        if (!r.Empty()) {
            code = r.Field(0, "CODE").isNull() ? std::string() : Trim(r.Field(0, "CODE").asString());
            name = r.Field(0, "FULLNAME").isNull() ? std::string() : Trim(r.Field(0, "FULLNAME").asString());
        }
    }
    TfrmLabelKart* card = LabelKartForCall();
    try {
        if (EditLabelKart(id, AllowedCategories, {}, Lookups.LinkList, card)) {
            if (Shop && Shop->User) Shop->User->WriteDocAction(0, id, 1, "LABEL", "(" + code + ") " + name, 0);
            RefreshRowFromLabel(id, DataSet, IdMode, Prefix, Tables, card->ReturnedValues, Lookups);
            // Editing one item can change what the rest of its batch family shows, so those rows
            // are read again as well. This needs the list to be keyed by the item, hence IdMode.
            if (UseLabelPartia && IdMode) RefreshBatchFamilyRows(DataSet, Prefix, Tables);
        }
    } catch (...) {
        leaveBrowsing(DataSet);
        throw;
    }
    leaveBrowsing(DataSet);
}

// Refreshes the main item and its batches around the cursor. It relies on the family standing
// together in the list: the cursor goes up to the start of the block, then down to its end. If
// rows 4 to 6 are the family and row 5 is current, it climbs to row 3, steps to 4, refreshes 4, 5
// and 6 and returns to 5.
void TShopLabel::RefreshBatchFamilyRows(qx::db::DataSet& DataSet, const std::string& Prefix,
                                        const std::vector<std::string>& Tables) {
    if (!DataSet.findField(UpperCaseRus(Prefix + "IdParent"))) return;
    const int start = DataSet.recNo();
    const int parent = rowInt(DataSet, Prefix + "IdParent");
    // A batch belongs to the family of its parent, and a row without a parent is itself the head
    // of its family.
    const int family = parent >= 1 ? parent : rowInt(DataSet, Prefix + "Id");
    auto inFamily = [&] {
        return rowInt(DataSet, Prefix + "Id") == family || rowInt(DataSet, Prefix + "IdParent") == family;
    };
    while (inFamily() && DataSet.recNo() > 1) DataSet.prior();
    // The climb stops one row above the family, or on record 1 when the family starts the list.
    // The step down is needed in the first case only.
    if (!inFamily()) DataSet.next();
    while (!DataSet.eof() && inFamily()) {
        // No card values are passed, because those belong to the one item that was edited.
        RefreshRowFromLabel(rowInt(DataSet, "ID"), DataSet, true, Prefix, Tables, {});
        DataSet.next();
    }
    // The position is restored by record number, provided that number still exists after the
    // refresh.
    if (start >= 1 && start <= DataSet.recordCount()) DataSet.setRecNo(start);
}

// Deletes the current row's item, with a question to the user. The result speaks of the item, so
// true is returned even when the list is of a kind whose row is not removed here.
bool TShopLabel::DeleteCurrentLabel(qx::db::DataSet& DataSet, bool IdMode, const std::string& Prefix, int RightsId) {
    if (!CheckListRight(RightsId, 3)) return false;
    const int id = currentId(DataSet, IdMode, Prefix);
    std::string error;
    if (DeleteLabel(id, true, error)) {
        // The database row is already gone at this point; this takes the matching row out of the
        // list.
        if (dynamic_cast<TqxQuery*>(&DataSet)) DataSet.deleteRecord();
        return true;
    }
    // Nothing is shown when the user declined, which gives "-", or when the row had no item id,
    // which leaves the text empty.
    if (!error.empty() && error != "-") ShowError(error);
    return false;
}
