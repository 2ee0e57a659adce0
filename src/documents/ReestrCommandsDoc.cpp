// Register commands on the documents themselves: editing, the header,
// copying, removing a lock and changing the status.

#include "documents/ReestrCommands.h"
#include "trade/core/ShopScreen.h"
#include "platform/db/FieldReaders.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "users/User.h"

#include <cstdlib>

using qx::db::intOf;

namespace {

constexpr const char* kNotForInput = "Реестр документов не предназначен для ввода и редактирования информации";

// The date checks of editing: the enterprise's and, unless an order is
// exempt, those of both sides; each shows its own message.
bool datesAllowEdit(TShopDoc& Doc, const TSelectedRows& H) {
    const int isInvoice = intOf(H.First("IsInvoice"));
    const TDateTime date = H.First("DateDoc").asDateTime();
    if (!Doc.CheckGlobalDateActual(isInvoice, date)) return false;
    if (isInvoice == 1 && !Doc.CheckInvoicePrivateDateActual) return true;
    return Doc.CheckDateActual(intOf(H.First("IdType1")), intOf(H.First("IdSpr1")), date, true) &&
           Doc.CheckDateActual(intOf(H.First("IdType2")), intOf(H.First("IdSpr2")), date, true);
}

int rowStatusOf(const TfrmReestr& R) {
    if (!R.QueryReestr.active() || R.QueryReestr.isEmpty()) return 0;
    const qx::db::Field* f = R.QueryReestr.findField("Status");
    return f && !f->isNull() ? f->asInteger() : 0;
}

} // namespace

std::string HeaderEditRefusal(int Status, bool Right27) {
    if (Status == 2 && !Right27) return "Уточните свои права у администратора";
    if (Status >= 3) return "Заголовок документа в этом статусе не редактируется";
    return {};
}

void TReestrCommands::OnBtnEditClick() {
    if (R.RestrictChangeDoc && R.Oper.Id == 0) {
        ShowInfo(kNotForInput);
        return;
    }
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const TSelectedRows h = ReadDocHeaderRow(id);
    if (h.Empty()) {
        ShowInfo("Документ удален с другой рабочей станции");
        return;
    }
    if (intOf(h.First("Status")) != 0) {
        ShowInfo("Редактировать можно только документ со статусом 'Черновик'");
        return;
    }
    TShopDoc& doc = ShopDocOf(*MainShop);
    if (doc.CheckDateActualBeforeEdit && !datesAllowEdit(doc, h)) return;
    if (!MainShop->LockDoc("Main", id, true, 0)) return;
    R.Marks->UnmarkRecord(id);
    if (!OpenDoc) ShowModuleNotConnected("Форма документа");
    else OpenDoc(2);
    MainShop->UnLockDoc("Main", id);
}

void TReestrCommands::itemEditHeaderClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const TSelectedRows h = ReadDocHeaderRow(id);
    if (h.Empty()) {
        ShowInfo("Ошибка открытия документа. Возможно документ удален с другой рабочей станции");
        return;
    }
    const std::string refusal = HeaderEditRefusal(intOf(h.First("Status")), R.HasRight && R.HasRight(R.IdReestr, 27));
    if (!refusal.empty()) {
        ShowInfo(refusal);
        return;
    }
    TShopDoc& doc = ShopDocOf(*MainShop);
    if (!datesAllowEdit(doc, h)) return;
    if (!MainShop->LockDoc("Main", id, true, 0)) return;
    try {
        if (!OpenDoc) ShowModuleNotConnected("Форма документа");
        else OpenDoc(4);
        R.UpdateCurrentRecord(id, true, true);
    } catch (const std::exception& e) {
        MainShop->UnLockDoc("Main", id);
        ReportError("TfrmReestr", "itemEditHeaderClick", std::string("Редактирование заголовка документа ") + e.what(),
                    true);
        return;
    }
    MainShop->UnLockDoc("Main", id);
}

void TReestrCommands::itemCopyDocClick() {
    if (R.RestrictChangeDoc && R.Oper.Id == 0) {
        ShowInfo(kNotForInput);
        return;
    }
    if (R.IdMoves > 0 && R.Move.UseBack && R.Move.BackOnlyByDoc) {
        ShowInfo("Возврат можно оформлять только по накладным. Копирование документов запрещено");
        return;
    }
    if (R.CurrentId() <= 0) return;
    if (!AskQuestion(R.caption(), "Копировать текущий документ ?")) return;
    if (!OpenDoc) ShowModuleNotConnected("Форма документа");
    else OpenDoc(3);
}

void TReestrCommands::itemUnLockClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    auto readLock = [id] {
        return SelectRows(MainConnectionName,
                          "SELECT EditedRecord.IdMachine, EditedRecord.IdUser, EditedRecord.DateLock, "
                          "EditedRecord.IsStatus, \n\tUsers.UserName\n"
                          "FROM EditedRecord LEFT OUTER JOIN Users ON EditedRecord.IdUser = Users.Id\n"
                          "WHERE IdRecord = :IdRecord AND UPPER(TableName) = :TableName",
                          {{"IdRecord", qx::db::Value(id)}, {"TableName", qx::db::Value(std::string("MAIN"))}});
    };
    const TSelectedRows lock = readLock();
    if (lock.Empty()) {
        ShowInfo("Документ не заблокирован");
        return;
    }
    const std::string machine = Trim(lock.First("IdMachine").asString());
    const int user = intOf(lock.First("IdUser"));
    const bool own = UpperCaseRus(machine) == UpperCaseRus(MainShop->ComputerName) &&
                     (!MainShop->User || user == 0 || user == MainShop->User->UserId);
    if (!own) {
        // Another's lock: only an administrator, after a warning, and the
        // removal goes to the action log.
        if (!(R.HasRight && R.HasRight(3, kUnlockOthersSection))) {
            ShowInfo("Снять блокировку, установленную другим пользователем, может только администратор");
            return;
        }
        const int answer = AnyDialog(
            "Снятие блокирвки в документе",
            "Внимание!!! Документ заблокирован на компьютере '" + machine + "' пользователем '" +
                Trim(lock.First("UserName").asString()) + "'. Прежде чем соглашаться с принудительным " +
                "снятием блокировки необходимо уточнить, действивтельно ли прекращена работа с этим документом " +
                " на компьютере '" + machine + "'. Неправильные действия " +
                " могут привести к несоответствию данных о текущих остатках, сальдо клиентов, поставщиков и т.д. ...",
            "Снять блокировку(bkOk),!?Отмена(bkCancel)");
        if (answer != 1) return;
    }
    MainShop->UnLockDoc("Main", id);
    if (!own && MainShop->User)
        MainShop->User->WriteDocAction(R.IdReestr, id, 0, "Main",
                                       "Снятие блокировки компьютера '" + machine + "'", 0);
    if (intOf(lock.First("IsStatus")) == 1) ShopDocOf(*MainShop).CheckDocument(id, true);
    if (readLock().Empty()) ShowInfo("Блокировка снята");
    else ShowInfo("Ошибка при снятии блокировки");
}

void TReestrCommands::itemStatusClick() {
    const int current = R.CurrentId();
    if (current <= 0 || !MainShop) return;
    const int status = rowStatusOf(R);
    if (status != 0 && status != 1) {
        ShowInfo("Закрытые документы не обрабатываются");
        return;
    }
    const int target = status == 0 ? 1 : 0;
    const std::string targetName = target == 1 ? "<Чистовик>" : "<Черновик>";
    auto has = [this](int code) { return R.HasRight && R.HasRight(R.IdReestr, code); };
    if (!(has(4) || has(target == 1 ? 18 : 17))) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    R.Marks->ChooseWorkList("Изменение статуса документов на " + targetName, current);
    const std::vector<std::string> work = R.Marks->WorkList;
    if (work.empty()) return;
    StatusErrors.clear();
    TShopDoc& doc = ShopDocOf(*MainShop);
    const TDocPostingLinks& links = DocPostingLinks();
    Moves move = R.Move;
    R.QueryReestr.disableControls();
    for (const std::string& s : work) {
        const int id = std::atoi(s.c_str());
        std::string prefix, error;
        try {
            const TSelectedRows h = ReadDocHeaderRow(id);
            if (!h.Empty()) {
                const TDateTime date = h.First("DateDoc").asDateTime();
                prefix = "Док-т № " + Trim(h.First("NDoc").asString()) + " от " +
                         (date.isEmptyDate() ? std::string() : FormatDateTime("dd/mm/yyyy", date)) + ": ";
            }
            // The row as the list shows it.
            int rowStatus = -1;
            if (R.QueryReestr.locate("Id", qx::db::Value(id))) rowStatus = rowStatusOf(R);
            if (h.Empty()) {
                error = "Документ не найден в базе данных ";
                if (id > 0) error += " (Возможно удален с другой рабочей станции)";
            } else if (rowStatus < 0) {
                error = "Документ не найден в текущем массиве записей";
            } else if (intOf(h.First("Status")) != rowStatus) {
                error = kDocStatusChangedElsewhere;
            } else if (intOf(h.First("Status")) == target) {
                error = "Документ уже в статусе " + targetName;
            }
            if (error.empty() && R.Oper.Id == 0 && intOf(h.First("IdMoves")) != move.Id)
                MainShop->ReadMoves(intOf(h.First("IdMoves")), move);
            // Un-posting one document: its entries may go with it, in the
            // same transaction as the status.
            bool deleteEntries = false;
            if (error.empty() && target == 0 && work.size() == 1 && links.CountEntries && links.DeleteEntriesByDoc) {
                const TDocEntrySettings es = links.EntrySettings ? links.EntrySettings(*MainShop) : TDocEntrySettings{};
                if (!es.DontEditOperByDoc && R.HasRight && R.HasRight(320, 3)) {
                    const int n = links.CountEntries(*MainShop, id);
                    if (n > 0)
                        deleteEntries = AskQuestion("Изменение статуса документа",
                                                    "По документу сформировано " + std::to_string(n) +
                                                        " проводок. Удалить ?");
                }
            }
            if (error.empty()) {
                if (!MainShop->LockDoc("Main", id, true, 1)) {
                    error = "Документ заблокирован";
                } else {
                    std::string text;
                    try {
                        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
                        if (deleteEntries && !links.DeleteEntriesByDoc(*MainShop, id, false, text))
                            text = "Ошибка при удалении проводок: " + text;
                        else
                            doc.ChangeStatus(id, R.IdReestr, move, "", text, true);
                        if (text.empty()) tx.commit();
                    } catch (const std::exception& e) {
                        text = e.what();
                    }
                    MainShop->UnLockDoc("Main", id);
                    const TSelectedRows after = ReadDocHeaderRow(id);
                    if (!after.Empty() && intOf(after.First("Status")) == target) {
                        R.Marks->UnmarkRecord(id);
                        if (R.QueryReestr.locate("Id", qx::db::Value(id))) R.UpdateCurrentRecord(id, false, false);
                    } else {
                        error = "\rНе удалось изменить статус документа. \rПричина:\r" + text;
                    }
                }
            }
        } catch (const std::exception& e) {
            error = std::string("Изменение статуса документа завершено с ошибкой. Текст ошибки: ") + e.what();
        }
        if (!error.empty()) StatusErrors.push_back(prefix + " " + error);
    }
    R.QueryReestr.enableControls();
    if (!StatusErrors.empty()) ShowInfoMemo(StatusErrors, "Ошибки при изменение статуса на " + targetName);
}

// ---------------------------------------------------------------------------
// Deleting

void TReestrCommands::ButtonDeleteDocClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopDoc& doc = ShopDocOf(*MainShop);
    const TSelectedRows h = ReadDocHeaderRow(id);
    if (h.Empty()) {
        ShowInfo("Документ удален с другой рабочей станции");
        return;
    }
    if (!doc.CheckGlobalDateActual(intOf(h.First("IsInvoice")), h.First("DateDoc").asDateTime())) return;
    if (intOf(h.First("Status")) != 0) {
        ShowError("Удалять можно только документ со статусом <Черновик>");
        return;
    }
    // Asked first: declining changes nothing, neither lock nor payments.
    if (!AskQuestion(R.caption(), "Удалить документ?")) return;
    if (!MainShop->LockDoc("Main", id, true, 0)) return;
    std::string error;
    bool postedLinked = false, deleted = false;
    try {
        // Unlinking the draft payments and the deletion are one change.
        OwnGlobalTransaction tx(ConnectionByName(MainConnectionName));
        const auto& unlink = DocPostingLinks().UnlinkDraftPayments;
        if (unlink && !unlink(*MainShop, id, postedLinked, error)) {
            error = "Ошибка при удалении документа " + error;
        } else if (!postedLinked) {
            if (doc.DeleteDoc(id, R.IdReestr, "", error, true)) {
                tx.commit();
                deleted = true;
            } else {
                error = "Ошибка при удалении документа " + error;
            }
        }
    } catch (const std::exception& e) {
        error = "Ошибка при удалении документа " + std::string(e.what());
    }
    MainShop->UnLockDoc("Main", id);
    if (postedLinked) {
        ShowInfo("К документу привязаны платежи. Перед удалением документа проверьте оплату");
        return;
    }
    if (!deleted) {
        ShowError(error);
        return;
    }
    R.Marks->UnmarkRecord(id);
    R.navBtnRefresh();
}

std::vector<std::string> TReestrCommands::PacketDeleteSummary(int Processed, int Deleted,
                                                              const std::vector<std::string>& Errors) {
    std::vector<std::string> lines{"Обработано: " + std::to_string(Processed) + " Удалено: " + std::to_string(Deleted)};
    if (Errors.empty()) return lines;
    lines.push_back("Ошибки при удалении документов: ");
    lines.insert(lines.end(), Errors.begin(), Errors.end());
    return lines;
}

void TReestrCommands::itemPacketDelDocClick() {
    if (R.Marks->GetMarkedCount() == 0 || !MainShop) {
        ShowInfo("Режим предназначен для пакетного удаления документов. Не найдено отмеченных записей");
        return;
    }
    const std::vector<std::string> marks = R.Marks->Marks();
    if (!AskQuestion("Пакетное удаление документов", "Внимание!!! Предпринимается попытка удалить " +
                                                          std::to_string(marks.size()) + " документов на сумму " +
                                                          FormatMoney(R.MarkedSumma) + "." + "\r" + "Удалять? "))
        return;
    TShopDoc& doc = ShopDocOf(*MainShop);
    int processed = 0, deleted = 0;
    std::vector<std::string> errors;
    const bool allowed = !R.RestrictChangeDoc && R.HasRight && R.HasRight(R.IdReestr, 3);
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    try {
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            wait->ShowMessage("Удаление документов. Обработано: " + std::to_string(processed) +
                              " Удалено: " + std::to_string(deleted));
            const int id = std::atoi(it->c_str());
            ++processed;
            std::string error;
            if (allowed && doc.DeleteDoc(id, R.IdReestr, "", error, false)) {
                ++deleted;
                R.Marks->UnmarkRecord(id);
            } else {
                errors.push_back(error);
            }
        }
    } catch (const std::exception& e) {
        ReportError("TfrmReestr", "itemPacketDelDocClick", std::string("Пакетное удаление документов ") + e.what(),
                    true);
    }
    wait->HideMessage();
    const std::vector<std::string> summary = PacketDeleteSummary(processed, deleted, errors);
    if (errors.empty()) ShowInfo(summary[0]);
    else ShowInfoMemo(summary, "Пакетное удаление документов");
    R.navBtnRefresh();
}
