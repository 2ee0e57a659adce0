/*
 * Shows the price-change documents in a grid window and carries out what the user does to one of
 * them: status change, applying, deleting, editing, viewing and lock removal. The window passes
 * the current row's id and the status it shows to TDocPriceReestrActions, which compares that
 * status with the stored one before changing the document, because another workstation may have
 * moved it on. Work on a document is also guarded by the "DOCPRICE" record lock, taken and
 * released around each operation, except that Edit leaves it held. The window and the actions
 * share one TcsDocPrice service, whose current document id is set to -1 again after most
 * operations. Opening loads names, columns, layout and filter first and queries last, since the
 * query depends on the filter and the sort fields. InstallDocPriceReestr plugs the window into the
 * DocPriceWindows hooks.
 */
#include "prices/DocPriceReestr.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "exchange/ImportSettings.h"
#include "exchange/ImportTextUnit.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "prices/csDocPrice.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <filesystem>
#include <fstream>

using namespace qx::ui;

namespace {

constexpr int kUnlockOthersRight = 379;
constexpr const char* kStatusChanged = "Статус документа изменен с другой рабочей станции. Обновите данные на Вашем экране.";

qx::db::Value idValue(int Id) { return qx::db::Value(Id); }

int64_t execDocPrice(const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.ExecSQL();
}

// The stored status of a document with its row locked for the rest of the
// caller's transaction; -1 when it is gone.
int lockedStatus(int Id) {
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT Status FROM DocPrice WHERE Id = :Id FOR UPDATE WITH LOCK", {{"Id", idValue(Id)}});
    return r.Empty() ? -1 : qx::db::intOf(r.Field(0, "STATUS"));
}

// Reads the status without locking the row, for checks made outside a transaction. The answer can
// be outdated a moment later, so Delete checks again with lockedStatus before it removes anything.
int storedStatus(int Id) {
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Status FROM DocPrice WHERE Id = :Id", {{"Id", idValue(Id)}});
    return r.Empty() ? -1 : qx::db::intOf(r.Field(0, "STATUS"));
}

// A time of exactly 00:00 counts as no time given and shows blank, just like NULL; 08:30 gives
// "08:30".
std::string timeText(const qx::db::Value& V) {
    if (V.isEmpty()) return {};
    const TDateTime t = V.asDateTime();
    if (t.timePart() == 0) return {};
    return FormatDateTime("hh:nn", t);
}

} // namespace

// Turns a stored id list into names separated by ", ". An id is looked up when the comma after it
// is read, so the list is expected to end with one: ",3,7," loses its leading comma, then "3" and
// "7" are each closed by a comma and give the two names.
std::string DocPriceGroupNames(std::string_view ListIdShops, const std::map<int, std::string>& Names) {
    std::string_view list = ListIdShops;
    if (!list.empty() && list.front() == ',') list.remove_prefix(1);
    std::string names, word;
    for (char c : list) {
        if (c != ',') {
            word += c;
            continue;
        }
        // std::stoi throws on an empty word or on text that does not start with a number, and also
        // on a number too large for int. Such an entry is logged and skipped, and the rest of the
        // list still shows.
        try {
            const auto it = Names.find(std::stoi(Trim(word)));
            // An id with no known group adds nothing, not even a separator.
            if (it != Names.end()) names += (names.empty() ? "" : ", ") + it->second;
        } catch (const std::exception&) {
            LogSwallowedError("a group id of a price-change document that is no number shows no name");
        }
        word.clear();
    }
    return names;
}

// ------------------------------------------------------------------ actions

bool TDocPriceReestrActions::authorAllows(int Id, const char* Refusal) {
    if (!docs_.DefaultDocPriceByUsers || !MainShop || !MainShop->User) return true;
    // A document without an author (NULL or 0) is open to everybody; only a positive author id
    // that differs from the current user's is refused.
    const int author = qx::db::intOf(
        SelectOneValue(MainConnectionName, "SELECT IdUser FROM DocPrice WHERE Id = :Id", {{"Id", idValue(Id)}}));
    if (author > 0 && author != MainShop->User->UserId) {
        ShowWarning(Refusal);
        return false;
    }
    return true;
}

// Moves a document between draft and approved. ShownStatus is what the user saw in the grid; the
// change goes ahead only if the locked row still holds that value.
bool TDocPriceReestrActions::ChangeStatus(int Id, int ShownStatus) {
    if (Id <= 0 || !MainShop) return false;
    if (!authorAllows(Id, "Документ создан другим пользователем. Вы не можете изменить его статус")) return false;
    // From here on the record lock is held, so no branch below returns early: each result goes
    // into done and control reaches UnLockDoc at the end.
    if (!MainShop->LockDoc("DOCPRICE", Id, true, 0)) return false;
    bool done = false;
    try {
        OwnGlobalTransaction unit(MainShop->Connection());
        // Checked with the row locked, so a change made elsewhere is seen.
        if (lockedStatus(Id) != ShownStatus) {
            // The transaction ends before the message opens, so the row is not kept locked while
            // the user reads it.
            unit.rollback();
            ShowWarning(kStatusChanged);
        } else if (ShownStatus == 2) {
            unit.rollback();
            ShowWarning("Документ уже проведен");
        } else {
            docs_.SetIdDoc(Id);
            // Status 0 is approved and status 1 goes back to draft; status 2 was turned away
            // above. SetIdDoc must come first, as these calls take no id themselves.
            done = ShownStatus == 0 ? docs_.SetStatusApproved() : docs_.SetStatusDraft();
            if (done) unit.commit();
            else if (!docs_.LastError.empty()) ShowWarning(docs_.LastError);
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        done = false;
    }
    // Runs after failures too, so the service is not left pointing at this document.
    docs_.SetIdDoc(-1);
    MainShop->UnLockDoc("DOCPRICE", Id);
    return done;
}

// Applies an approved document (status 1). The status is compared after the record lock is taken.
// A document whose status matches but is not 1 is left alone without a message, and the result is
// false.
bool TDocPriceReestrActions::Apply(int Id, int ShownStatus) {
    if (Id <= 0 || !MainShop) return false;
    if (!MainShop->LockDoc("DOCPRICE", Id, true, 0)) return false;
    bool done = false;
    if (storedStatus(Id) != ShownStatus) {
        ShowWarning(kStatusChanged);
    } else if (ShownStatus == 1) {
        docs_.LoadedIdDoc = -1;
        docs_.SetIdDoc(Id);
        done = docs_.ApplyDoc();
        docs_.SetIdDoc(-1);
    }
    MainShop->UnLockDoc("DOCPRICE", Id);
    return done;
}

// Deletes a draft with its rows. The cheap refusals come before the question, and the lock and
// transaction after it, so nothing is held while the user decides.
bool TDocPriceReestrActions::Delete(int Id, int ShownStatus) {
    if (Id <= 0 || !MainShop) return false;
    if (!authorAllows(Id, "Документ создан другим пользователем. Вы не можете его удалить")) return false;
    if (storedStatus(Id) != ShownStatus) {
        ShowWarning(kStatusChanged);
        return false;
    }
    if (ShownStatus != 0) {
        ShowWarning("Удалить можно только Черновик!");
        return false;
    }
    if (!AskQuestion("Подтверждение", "Удалить документ?")) return false;
    if (!MainShop->LockDoc("DOCPRICE", Id, true, 0)) return false;
    bool done = false;
    try {
        OwnGlobalTransaction unit(MainShop->Connection());
        // The second status check covers the time the question was open. It compares with 0
        // because ShownStatus can only be 0 at this point.
        if (lockedStatus(Id) != 0) {
            unit.rollback();
            ShowWarning(kStatusChanged);
        } else {
            docs_.LoadedIdDoc = -1;
            // The header has to be loaded before IsLockGoods is tested, since that flag decides
            // whether goods are released.
            docs_.LoadDoc(Id);
            // Its goods go free unless another blocking document holds them.
            if (docs_.Header.IsLockGoods)
                execDocPrice("UPDATE Label SET Status = 0 WHERE Status = -10 AND Id IN (SELECT r.IdLabel FROM "
                             "DocPriceRow r WHERE r.IdDocPrice = :IdDoc) AND NOT EXISTS (SELECT 1 FROM DocPriceRow o "
                             "JOIN DocPrice d ON d.Id = o.IdDocPrice WHERE o.IdLabel = Label.Id AND o.IdDocPrice <> "
                             ":IdDoc2 AND d.IsLockGoods = 1)",
                             {{"IdDoc", idValue(Id)}, {"IdDoc2", idValue(Id)}});
            // The rows go only after the goods have been released, because the update above finds
            // the goods through these very rows.
            execDocPrice("DELETE FROM DocPriceRow WHERE IdDocPrice = :IdDoc", {{"IdDoc", idValue(Id)}});
            if (MainShop->User)
                MainShop->User->WriteDocAction(43, Id, 3, "DOCPRICE", "Удаление документа из реестра", 0);
            // The status condition repeats the draft rule in the statement itself.
            execDocPrice("DELETE FROM DocPrice WHERE Id = :Id AND Status = 0", {{"Id", idValue(Id)}});
            unit.commit();
            done = true;
            // If the service was working on this document, its current id and group list are reset
            // so that they do not refer to a deleted record.
            if (docs_.CurrentIdDoc == Id) {
                docs_.CurrentIdDoc = -1;
                docs_.CurrentListIdShops.clear();
            }
            docs_.Clear();
            docs_.LoadedIdDoc = -1;
        }
    } catch (const std::exception& e) {
        docs_.LoadedIdDoc = -1;
        ShowError(e.what());
    }
    MainShop->UnLockDoc("DOCPRICE", Id);
    return done;
}

// Opens a document for editing. The status comparison comes before the lock, so a refusal for a
// changed status leaves no lock behind.
bool TDocPriceReestrActions::Edit(int Id, int ShownStatus) {
    if (Id <= 0 || !MainShop) return false;
    if (!authorAllows(Id, "Документ создан другим пользователем. Вы не можете изменить его")) return false;
    if (storedStatus(Id) != ShownStatus) {
        ShowWarning(kStatusChanged);
        return false;
    }
    if (!MainShop->LockDoc("DOCPRICE", Id, true, 0)) return false;
    docs_.LoadedIdDoc = -1;
    docs_.SetIdDoc(Id);
    docs_.OpenedFromReestr = true;
    docs_.EditDoc();
    // The record lock is not released here: it outlasts this method on success, unlike in the
    // other actions.
    return true;
}

// Viewing takes no record lock and checks neither author nor status.
void TDocPriceReestrActions::View(int Id) {
    if (Id <= 0) return;
    docs_.LoadedIdDoc = -1;
    docs_.SetIdDoc(Id);
    docs_.ViewDoc();
    docs_.SetIdDoc(-1);
}

// Removes the record lock of a document. One's own lock goes without a question; a lock held by
// somebody else needs a right and a confirmation, and its removal is written to the action log.
bool TDocPriceReestrActions::RemoveLock(int Id) {
    if (Id <= 0 || !MainShop) return false;
    const TSelectedRows lock = SelectRows(MainConnectionName,
                                          "SELECT EditedRecord.IdMachine, EditedRecord.IdUser, Users.UserName\n"
                                          "FROM EditedRecord LEFT OUTER JOIN Users ON EditedRecord.IdUser = Users.Id\n"
                                          "WHERE IdRecord = :IdRecord AND UPPER(TableName) = 'DOCPRICE'",
                                          {{"IdRecord", idValue(Id)}});
    if (lock.Empty()) {
        ShowInfo("Документ не заблокирован");
        return false;
    }
    const std::string machine = lock.Field(0, "IDMACHINE").isEmpty() ? std::string() : lock.Field(0, "IDMACHINE").asString();
    const int user = qx::db::intOf(lock.Field(0, "IDUSER"));
    // A lock is one's own when the computer names match regardless of case and the user matches
    // too, or is unknown on either side. A lock set by user 5 on "KASSA1" is therefore foreign to
    // user 7 on the same computer.
    const bool own = UpperCaseRus(machine) == UpperCaseRus(MainShop->ComputerName) &&
                     (!MainShop->User || user == 0 || user == MainShop->User->UserId);
    if (!own) {
        if (!(MainShop->User && MainShop->User->HasRight(3, kUnlockOthersRight))) {
            ShowInfo("Снять блокировку, установленную другим пользователем, может только администратор");
            return false;
        }
        const int answer = AnyDialog(
            "Снятие блокирвки в документе",
            "Внимание!!! Документ заблокирован на компьютере '" + machine + "' пользователем '" +
                (lock.Field(0, "USERNAME").isEmpty() ? std::string() : lock.Field(0, "USERNAME").asString()) +
                "'. Прежде чем соглашаться с принудительным снятием блокировки необходимо уточнить, действивтельно "
                "ли прекращена работа с этим документом  на компьютере '" + machine + "'.",
            "Снять блокировку(bkOk),!?Отмена(bkCancel)");
        // Any answer other than 1 leaves the lock in place.
        if (answer != 1) return false;
    }
    MainShop->UnLockDoc("DOCPRICE", Id);
    if (!own && MainShop->User)
        MainShop->User->WriteDocAction(43, Id, 0, "DOCPRICE", "Снятие блокировки компьютера '" + machine + "'", 0);
    return true;
}

// ------------------------------------------------------------------- window

TfrmDocPriceReestr::TfrmDocPriceReestr(Component* owner) : Form(owner) {
    setName("frmDocPriceReestr");
    setCaption("Распоряжения на изменение цен прайса");
    // Kept so that setCaptionByFilter can build each caption from the plain title; otherwise
    // filter texts would pile up.
    baseCaption_ = caption();
    setBounds(0, 0, 1000, 600);
    setHelpContext(*this, 315);
    qReestr.SetDatabaseName(MainConnectionName);
    dsReestr.setDataSet(&qReestr);
    tbNavigator = add<ToolBar>("TDBNavigator1");
    tbNavigator->setAlign(Align::Top);
    tbNavigator->setShowCaptions(true);
    tbNavigator->setButtonSize(90, 24);
    auto button = [this](const char* name, const char* caption, std::function<void()> fn) {
        ToolButton* b = tbNavigator->addButton(name, caption);
        b->OnClick = [fn](Component*) { fn(); };
        return b;
    };
    nbFilter = button("nbFilter1", "Фильтр", [this] { FilterClick(); });
    nbFilterOff = button("nbFilterOff1", "Снять фильтр", [this] { FilterOffClick(); });
    nbInsert = button("nbInsert1", "Добавить", [this] { InsertClick(); });
    nbEdit = button("nbEdit1", "Изменить", [this] { EditClick(); });
    nbDelete = button("nbDelete1", "Удалить", [this] { DeleteClick(); });
    nbPrint = button("nbPrint1", "Печать", [this] {
        // Without an installed print hook the button does nothing.
        if (GridPrintHooks().Print) GridPrintHooks().Print(*grdReestr, caption());
    });
    nbPreview = button("nbPreview1", "Просмотр", [this] { PreviewClick(); });
    nbRefresh = button("nbRefresh1", "Обновить", [this] { RefreshList(); });
    nbExit = button("nbExit1", "Выход", [this] { close(); });
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    grdReestr = add<TqxDBGrid>("grdReestr");
    grdReestr->setAlign(Align::Client);
    grdReestr->SetReadOnly(true);
    grdReestr->FieldIDName = "ID";
    grdReestr->setDataSource(&dsReestr);
    grdReestr->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        // CellText returns an empty string for ordinary columns, and those keep the grid's own
        // text. For the coded columns listed here an empty result is shown as well, so a status of
        // 7 gives a blank cell and not the bare number.
        const std::string shown = CellText(row, c.fieldName());
        if (!shown.empty() || c.fieldName() == "PRICENAMES" || c.fieldName() == "VIDDOC" || c.fieldName() == "STATUS" ||
            c.fieldName() == "ISAUTOLOCKGOODS" || c.fieldName() == "ISLOCKGOODS" || c.fieldName() == "TIMEAPPLY" ||
            c.fieldName() == "TIMEFACTAPPLY")
            text = shown;
    };
    grdReestr->OnDblClick = [this](Component*) { ViewClick(); };
    grdReestr->NoSortFields = {"ID"};
    grdReestr->OnSort = [this](qx::db::Field*, const std::string& OldSQL, std::string& ParseSQL, bool&) {
        // Sorting in the grid uses the same sortOrder as RefreshList, so the order survives a
        // refresh.
        ParseSQL = ReplaceOuterOrderBy(OldSQL, sortOrder());
    };
    csInsertRecord1 = make<TqxInsertRecord>("csInsertRecord1");
    csInsertRecord1->Grid = grdReestr;
    csInsertRecord1->SetFieldId("ID");
    grdReestr->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { csInsertRecord1->GridKeyDown(key, shift); };
    ppp = make<PopupMenu>("ppp");
    auto item = [this](const char* name, const char* caption, const char* key, std::function<void()> fn) {
        MenuItem* m = ppp->add(caption, textToShortCut(key), [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemView = item("itemView", "Просмотр", "F3", [this] { ViewClick(); });
    itemStatus = item("itemStatus", "Изменить статус", "Ctrl+Enter", [this] { StatusClick(); });
    itemApply = item("itemApply", "Провести изменения ", "Ctrl+F9", [this] { ApplyClick(); });
    itemSort = item("itemSort", "Сортировка ", "", [this] { grdReestr->ShowSortMenu(); });
    itemImport = item("itemImport", "Импорт из текстового файла", "", [this] { ImportClick(); });
    itemUnlock = item("itemUnlock", "Снять блокировку", "", [this] { UnlockClick(); });
    grdReestr->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;
    // Which status actions are enabled depends on the current row, so they are worked out again on
    // each move.
    qReestr.afterScroll = [this](qx::db::DataSet&) { UpdateActions(); };
    // The filter is saved while the query is still open, because saveFilter writes no new filter
    // for a closed one.
    OnClose = [this](Component*, CloseAction& Action) {
        if (Docs) Docs->SetIdDoc(-1);
        saveFilter();
        saveGridLayout();
        Action = CloseAction::Free;
    };
}

TfrmDocPriceReestr::~TfrmDocPriceReestr() = default;

// Tests a right within section 315; without a logged-in user the answer is false.
bool TfrmDocPriceReestr::has(int Right) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(315, Right);
}

// Returns 0 when there is no current row, an id that the actions refuse.
int TfrmDocPriceReestr::CurrentId() const {
    const qx::db::Field* f = qReestr.active() && !qReestr.isEmpty() ? qReestr.findField("ID") : nullptr;
    return f && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
}

// Returns -1 when there is no row or no status, which UpdateActions matches with neither draft nor
// approved, so both status actions are disabled.
int TfrmDocPriceReestr::CurrentStatus() const {
    const qx::db::Field* f = qReestr.active() && !qReestr.isEmpty() ? qReestr.findField("STATUS") : nullptr;
    return f && !f->isNull() ? static_cast<int>(f->asInteger()) : -1;
}

std::string TfrmDocPriceReestr::CellText(int Row, const std::string& Field) const {
    // Row is a position in the grid and has to be translated into a data row first; a negative
    // result means there is nothing to show.
    const int d = grdReestr->dataRow(Row);
    if (d < 0) return {};
    auto v = [&](const char* name) {
        const int f = qReestr.fieldIndex(name);
        return f < 0 ? qx::db::Value::null() : qReestr.displayValue(d, f);
    };
    // The query delivers only a blank for PRICENAMES; the real text is put together here from
    // LISTIDSHOPS.
    if (Field == "PRICENAMES") return DocPriceGroupNames(v("LISTIDSHOPS").asString(), groupNames_);
    // NULL stays blank, 0 is the current kind and any other number the planned kind.
    if (Field == "VIDDOC") return v("VIDDOC").isEmpty() ? "" : v("VIDDOC").asIntOr(0) == 0 ? "Текущее" : "Плановое";
    if (Field == "STATUS") {
        static const char* const names[] = {"Черновик", "Утверждено", "Проведено"};
        const int64_t s = v("STATUS").asIntOr(-1);
        // The range check keeps the index inside the three names; NULL arrives as -1 and shows
        // blank.
        return s >= 0 && s <= 2 ? names[s] : "";
    }
    if (Field == "ISAUTOLOCKGOODS") return v("ISAUTOLOCKGOODS").asIntOr(0) == 1 ? "Автоблокировка" : "";
    if (Field == "ISLOCKGOODS") return v("ISLOCKGOODS").asIntOr(0) == 1 ? "Блокировка" : "";
    if (Field == "TIMEAPPLY") return timeText(v("TIMEAPPLY"));
    if (Field == "TIMEFACTAPPLY") return timeText(v("TIMEFACTAPPLY"));
    return {};
}

// Prepares the window for one group, or for all of them when Group is 0 or negative. The caller
// sets Docs beforehand, since RefreshList does nothing without it.
void TfrmDocPriceReestr::Open(int Group) {
    IdShop = Group > 0 ? Group : 0;
    if (IdShop > 0) setName("frmDocPriceReestr_" + std::to_string(IdShop));
    // The names are loaded before the first query because both the cells and the caption look them
    // up.
    groupNames_.clear();
    const TSelectedRows shops = SelectRows(MainConnectionName, "Select Id,Name from shops");
    for (size_t i = 0; i < shops.Rows.size(); ++i)
        groupNames_[qx::db::intOf(shops.Field(i, "ID"))] = (shops.Field(i, "NAME").isEmpty() ? std::string() : shops.Field(i, "NAME").asString());
    grdReestr->clearColumns();
    for (auto [field, title, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"DATEDOC", "Дата", 80},
             {"NDOC", "Номер", 80},
             {"DATEAPPLY", "Дата ввода", 80},
             {"TIMEAPPLY", "Время ввода", 60},
             {"VIDDOC", "Вид документа", 90},
             {"STATUS", "Статус", 90},
             {"PRICENAMES", "Назначение", 200},
             {"PRIM", "Примечание", 150},
             {"ISAUTOLOCKGOODS", "Автом. блокировка", 100},
             {"ISLOCKGOODS", "Блокировка товара", 100},
             {"DATEFACTAPPLY", "Дата факт. проведения", 90},
             {"TIMEFACTAPPLY", "Время проведения", 60},
             {"USERNAME", "Автор", 100}})
    {
        GridColumn* c = grdReestr->addColumn(field, title, width);
        c->setTitleAlignment(Alignment::Center);
        // The texts that stand for numbers read from the left.
        for (const char* coded : {"VIDDOC", "STATUS", "PRICENAMES", "ISAUTOLOCKGOODS", "ISLOCKGOODS"})
            if (c->fieldName() == coded) c->setAlignment(Alignment::Left);
    }
    // Row colours come from the service fields; they and the id stay hidden.
    grdReestr->AddServiceColumns();
    // The logged-in user's layout (widths, order, sort) replaces the default.
    const int user = MainShop && MainShop->User ? MainShop->User->UserId : 0;
    if (user != layoutUserId_) {
        saveGridLayout();
        layoutUserId_ = user;
        // Comes before RefreshList, which takes its order from the grid's sort fields.
        if (user > 0) grdReestr->LoadUserSetting(user);
    }
    // The remembered filter, its date never earlier than the enterprise's.
    Filter = TDocPriceFilter();
    Filter.ReestrGroup = IdShop;
    const std::string profile = MainShop && MainShop->User ? MainShop->User->ProfilePath : std::string();
    LoadDocPriceFilter(DocPriceFilterFile(profile), Filter);
    // Set again after loading, so that the group this window was opened for wins over whatever the
    // remembered filter held.
    Filter.ReestrGroup = IdShop;
    const TDateTime floor = MainShop ? MainShop->DateFiltrDoc.datePart() : TDateTime();
    // A filter without a starting date gets the floor as well. With a floor of 1 March, a
    // remembered 10 February becomes 1 March, while 5 April stays.
    if (!Filter.DateDoc1 || *Filter.DateDoc1 < floor) Filter.DateDoc1 = floor;
    UpdateActions();
    RefreshList();
    setCaptionByFilter();
    // The reports of list 43 with their hot keys.
    if (MainShop) {
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) {
            if (!MainShop) return;
            // The marked records are handed over before the report starts; the current row's id
            // travels separately as IDDOC.
            MainShop->FillInsertDoc("DOCPRICE", csInsertRecord1->Marks());
            if (qx::report::ListReportPreview())
                qx::report::ListReportPreview()(std::atoi(Id.c_str()), {{"IDDOC", std::to_string(CurrentId())}}, &qReestr);
        };
        host.DataSet = &qReestr;
        AddReportHotKeys(*MainShop, ppp, "", 43, false, host);
    }
    StatusBar->ShowShortcuts();
}

// Rebuilds the query from the filter and the sort order, reopens it and returns to the row that
// was current.
void TfrmDocPriceReestr::RefreshList() {
    if (!Docs) return;
    // Read before the query is closed, since CurrentId gives 0 for a closed one.
    const int id = CurrentId();
    const TSqlCondition where = DocPriceFilterCondition(Filter, MainShop ? MainShop->LikeSymbol : "%");
    // Both forms of the query deliver a UserName column, so the grid's author column has its field
    // in either case; without documents kept by user it is simply NULL and the join is spared.
    std::string sql = Docs->DefaultDocPriceByUsers
                          ? "SELECT DOCPRICE.*, ' ' as PriceNames, users.UserName FROM DOCPRICE \n"
                            " left outer join users on users.id = DOCPRICE.IdUser"
                          : "SELECT DOCPRICE.*, ' ' as PriceNames, CAST(NULL AS VARCHAR(40)) AS UserName FROM DOCPRICE ";
    // The parentheses keep the condition together whatever operators it contains.
    if (!where.Empty()) sql += "\nWHERE (" + where.Text + ")";
    sql += "\nORDER BY " + sortOrder();
    if (qReestr.active()) qReestr.close();
    qReestr.SetSqlText(sql);
    where.ApplyTo(qReestr.params());
    qReestr.open();
    if (id > 0) qReestr.locate("ID", idValue(id));
    nbFilterOff->setEnabled(Filter.Filled());
    UpdateActions();
}

// Builds the ORDER BY list from the grid's sort fields. STATUS and USERNAME give "DOCPRICE.STATUS,
// USERNAME, DOCPRICE.Id".
std::string TfrmDocPriceReestr::sortOrder() const {
    std::string order;
    for (const std::string& name : grdReestr->SortFieldList) {
        const std::string field = UpperCaseRus(Trim(name));
        // Only the register's own fields; the author comes from the join.
        if (field.empty() || field == "ID" || !qx::db::isPlainIdentifier(field)) continue;
        if (!order.empty()) order += ", ";
        // USERNAME and PRICENAMES are names given in the select list, not columns of DOCPRICE, so
        // they stay unqualified. The other fields are qualified because the joined users table may
        // have columns of the same name.
        order += field == "USERNAME" || field == "PRICENAMES" ? field : "DOCPRICE." + field;
    }
    // The id comes last as a tie-breaker, so documents with equal sort values keep a fixed order.
    // That is also why ID is skipped in the loop.
    return order.empty() ? "DOCPRICE.DateDoc, DOCPRICE.NDoc, DOCPRICE.Id" : order + ", DOCPRICE.Id";
}

void TfrmDocPriceReestr::setCaptionByFilter() {
    std::string group;
    if (IdShop > 0)
        if (auto it = groupNames_.find(IdShop); it != groupNames_.end()) group = it->second;
    const std::string f = Filter.Filled() ? DocPriceFilterCaption(Filter, group) : std::string();
    setCaption(f.empty() ? baseCaption_ : baseCaption_ + " Фильтр: " + f);
}

// Sets buttons and menu items from the user's rights and the current row's status. It runs after
// each refresh and each row change.
void TfrmDocPriceReestr::UpdateActions() {
    const bool rightsOnPrint = MainShop && MainShop->UseRightsOnPrint;
    // The print right counts only when the shop has rights on printing switched on; otherwise
    // printing is open to everyone.
    nbPrint->setEnabled(!rightsOnPrint || has(24));
    nbPreview->setEnabled(!rightsOnPrint || has(24));
    nbEdit->setEnabled(has(1));
    nbInsert->setEnabled(has(2));
    nbDelete->setEnabled(has(3));
    // Import needs both the setting and a right from section 3, not from this window's own
    // section.
    const bool import = MainShop && MainShop->Service<TImportSettings>().ImportUseInReestr && MainShop->User && MainShop->User->HasRight(3, 393);
    itemImport->setVisible(import);
    itemImport->setEnabled(import);
    itemApply->setVisible(has(5) || has(4));
    itemStatus->setVisible(has(4) || has(17) || has(18));
    const int status = CurrentStatus();
    // Each direction has its own right: 18 for approving a draft, 17 for returning an approved
    // document, while 4 covers both. A user with only 17 sees the item, but it is disabled on a
    // draft.
    itemStatus->setEnabled((status == 0 && (has(4) || has(18))) || (status == 1 && (has(4) || has(17))));
    itemApply->setEnabled(status == 1);
}

void TfrmDocPriceReestr::FilterClick() {
    auto dialog = makeForm<TfrmDocPriceReestrFiltr>(nullptr);
    dialog->Prepare(Filter, Docs ? Docs->ShopsForDocPrice : std::string());
    // Cancelling leaves the filter and the list as they were.
    if (dialog->showModal() != mr::Ok) return;
    Filter = dialog->Values();
    RefreshList();
    setCaptionByFilter();
}

void TfrmDocPriceReestr::FilterOffClick() {
    Filter = TDocPriceFilter();
    // The group belongs to the window, not to the user's choice, so it survives clearing the
    // filter.
    Filter.ReestrGroup = IdShop;
    RefreshList();
    setCaptionByFilter();
}

void TfrmDocPriceReestr::InsertClick() {
    if (!Docs || !nbInsert->enabled()) return;
    Docs->OpenedFromReestr = true;
    Docs->AddDoc(0);
    // Remembered before the refresh, which returns to the previously current row; the locate
    // afterwards moves on to the new document.
    const int made = Docs->LoadedIdDoc;
    RefreshList();
    if (made > 0) qReestr.locate("ID", idValue(made));
}

void TfrmDocPriceReestr::EditClick() {
    if (!Docs || !nbEdit->enabled()) return;
    TDocPriceReestrActions(*Docs).Edit(CurrentId(), CurrentStatus());
}

void TfrmDocPriceReestr::DeleteClick() {
    if (!Docs || !nbDelete->enabled()) return;
    // The list is read again only when something was deleted.
    if (TDocPriceReestrActions(*Docs).Delete(CurrentId(), CurrentStatus())) RefreshList();
}

void TfrmDocPriceReestr::ViewClick() {
    if (Docs) TDocPriceReestrActions(*Docs).View(CurrentId());
}

void TfrmDocPriceReestr::StatusClick() {
    // The menu item also has a shortcut, so the handler repeats the visibility and enabled checks
    // itself.
    if (!Docs || !itemStatus->visible() || !itemStatus->enabled()) return;
    TDocPriceReestrActions(*Docs).ChangeStatus(CurrentId(), CurrentStatus());
    // Refreshes even after a refusal, so that a status changed on another workstation becomes
    // visible.
    RefreshList();
}

void TfrmDocPriceReestr::ApplyClick() {
    if (!Docs || !itemApply->visible() || !itemApply->enabled()) return;
    TDocPriceReestrActions(*Docs).Apply(CurrentId(), CurrentStatus());
    RefreshList();
}

void TfrmDocPriceReestr::ImportClick() {
    if (!MainShop || !itemImport->enabled()) return;
    TcsImportFromTextFile import(*MainShop);
    import.ImportFiles("", true);
    RefreshList();
}

void TfrmDocPriceReestr::UnlockClick() {
    if (Docs) TDocPriceReestrActions(*Docs).RemoveLock(CurrentId());
}

// Previews list 43 with the marked records and the current id, or tells the user when no preview
// is connected.
void TfrmDocPriceReestr::PreviewClick() {
    if (!MainShop || !nbPreview->enabled()) return;
    MainShop->FillInsertDoc("DOCPRICE", csInsertRecord1->Marks());
    const std::map<std::string, std::string> vars = {{"IDDOC", std::to_string(CurrentId())}};
    if (qx::report::ListReportPreview()) qx::report::ListReportPreview()(43, vars, &qReestr);
    else ShowInfo("Отчеты в этой версии программы не подключены");
}

void TfrmDocPriceReestr::saveGridLayout() {
    // Without a logged-in user there is nobody to keep the layout for.
    if (layoutUserId_ <= 0) return;
    try {
        const int profile = MainShop && MainShop->User ? MainShop->User->GetUserProfileId(layoutUserId_) : 0;
        grdReestr->SaveUserSetting(layoutUserId_, profile);
    } catch (const std::exception&) {
        // A layout that cannot be kept never keeps the window open.
        LogSwallowedError("the price-change register's grid layout");
    }
}

// Replaces the remembered filter and the text copy of its condition. Failures are reported but do
// not leave this method, so closing the window goes on.
void TfrmDocPriceReestr::saveFilter() {
    try {
        const std::string profile = MainShop && MainShop->User ? MainShop->User->ProfilePath : std::string();
        const std::string params = DocPriceFilterFile(profile);
        const std::string text = (std::filesystem::path(params).parent_path() / "FiltrText_DocPriceReestr.SQL").string();
        for (const std::string& f : {params, text}) {
            std::error_code ec;
            // This overload reports through ec and does not throw, and a file that was never there
            // is no error. Whether the removal worked is seen from the file's existence
            // afterwards.
            std::filesystem::remove(f, ec);
            if (std::filesystem::exists(f)) ShowInfo("Ошибка при удалении файла '" + f + "'");
        }
        // With the query closed the old files are already gone and none are written, so the next
        // opening starts without a remembered filter.
        if (!qReestr.active()) return;
        SaveDocPriceFilter(params, Filter);
        // Written for other programs; never read back.
        std::ofstream(text, std::ios::binary | std::ios::trunc)
            << DocPriceFilterCondition(Filter, MainShop ? MainShop->LikeSymbol : "%").Text << "\n";
    } catch (const std::exception&) {
        ShowInfo("Произошла ошибка при записи параметров");
    }
}

// ------------------------------------------------------------ installation

void InstallDocPriceReestr() {
    TDocPriceWindows& w = DocPriceWindows();
    w.ShowReestr = [](TcsDocPrice& Docs, int IdShop) {
        // One register at a time.
        for (Form* f : app().forms())
            if (auto* r = dynamic_cast<TfrmDocPriceReestr*>(f); r && r->visible()) r->close();
        auto* r = app().createForm<TfrmDocPriceReestr>("frmDocPriceReestr");
        r->Docs = &Docs;
        // Docs has to be set before this call. The older window was closed first, so its filter is
        // already written when Open loads the remembered one.
        r->Open(IdShop);
        r->show();
    };
    w.RefreshReestr = [](TcsDocPrice&) {
        // Hidden registers are passed over; with no visible one the call does nothing.
        for (Form* f : app().forms())
            if (auto* r = dynamic_cast<TfrmDocPriceReestr*>(f); r && r->visible()) r->RefreshList();
    };
}
