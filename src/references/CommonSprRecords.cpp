/*
 * Opens, writes, deletes and filters analytic records through the record card, and joins these
 * commands to the pick list. Inserting, editing and viewing all pass through ShowCommonSprKart,
 * which checks the right, sets up a card from cardFor, shows it modally and takes the results from
 * it. Filtering uses a second kept card in filter mode, whose values BuildCommonSprFilter turns
 * into conditions and a readable description. The kept cards and the last written code are state
 * shared across calls, so each call sets the card's fields anew before showing it.
 * InstallCommonSprCommands has to run before the pick list can offer its card commands.
 */
#include "references/CommonSprRecords.h"
#include "references/ReferenceSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/os/NameValue.h"
#include "platform/value/DateTime.h"
#include "references/CommonSprPick.h"
#include "references/SprKart.h"
#include "trade/core/Shop.h"
#include "userfields/FieldDefinitions.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"

#include <cstdlib>

using namespace qx::ui;

namespace {

const char* const kSprNoRights = "Уточните свои права у администратора";

std::string& lastCode() {
    static std::string code;
    return code;
}

// One card kept for the program and reused while the kind stays the same.
Watch<TfrmSprKart>& keptCard() {
    static Watch<TfrmSprKart> card;
    return card;
}

// Kept apart from the record card, so that opening a record does not disturb the filter values
// left on this one.
Watch<TfrmSprKart>& keptFilterCard() {
    static Watch<TfrmSprKart> card;
    return card;
}

// Gives a card of the asked kind and says who disposes of it: with Temporary set the caller frees
// it, otherwise it stays in Kept and the caller only hides it.
TfrmSprKart* cardFor(Watch<TfrmSprKart>& Kept, int IdTypeSpr, bool& Temporary) {
    Temporary = false;
    TfrmSprKart* card = Kept.get();
    if (card && card->visible()) {
        // The kept card is on screen (a card opened from a card): one for this call only.
        Temporary = true;
        auto* t = app().createForm<TfrmSprKart>("");
        t->IdTypeSpr = IdTypeSpr;
        return t;
    }
    // A card is set to its kind once, so one of another kind is replaced: with a card of kind 5
    // kept, a request for 7 frees it and creates a new one. The visible case has returned above,
    // so no card on screen is destroyed here.
    if (card && card->IdTypeSpr != IdTypeSpr) {
        card->free();
        card = nullptr;
    }
    if (!card) {
        card = app().createForm<TfrmSprKart>("");
        card->IdTypeSpr = IdTypeSpr;
        Kept = card;
    }
    return card;
}

// Gives 0 when the record does not exist or has no kind.
int idTypeOf(int Id) {
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id_Type FROM CommonSpr WHERE Id = :Id", {{"Id", Id}});
    return r.Empty() || r.Rows[0][0].isNull() ? 0 : int(r.Rows[0][0].asInt64());
}

std::string valueOfLine(const std::vector<std::string>& Values, const std::string& Name) {
    return qx::os::valueOfName(Values, Name, {.trimName = true});
}

// A number of a range edit: "0" and empty mean no bound.
bool rangeNumber(const std::string& Text, std::string& Out) {
    // Spaces between digit groups and a decimal comma are accepted: "1 250,50" gives "1250.50".
    // Out is written only when there is a bound.
    std::string s = Trim(Text);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    std::replace(s.begin(), s.end(), ',', '.');
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || v == 0) return false;
    Out = s;
    return true;
}

} // namespace

// Either the right on task 351, whatever the reference, or the right on the reference's own task
// is enough. The operations used here are 1 to edit, 2 to insert and 3 to delete; without a user
// all are refused.
bool HasCommonSprRight(TShop& Shop, int IdTypeSpr, int Operation) {
    if (!Shop.User) return false;
    return Shop.User->HasRight(351, Operation) || Shop.User->HasRight(Shop.GetIdTreeTaskForSpr(IdTypeSpr), Operation);
}

// Refers to the shared string, which the next card call empties; copy it to keep the value.
const std::string& LastCommonSprCode() { return lastCode(); }

// WrittenId and CardValues are written only after OK, so on refusal, cancel or error they keep
// what the caller put there.
bool ShowCommonSprKart(int IdTypeSpr, int Id, int SourceId, const std::vector<std::string>& Values, bool ViewOnly,
                       bool CheckRight, int* WrittenId, const std::vector<std::string>& NamesToReturn,
                       std::vector<std::string>* CardValues) {
    // Emptied before any check, so a refused or cancelled call does not leave the code of an
    // earlier record.
    lastCode().clear();
    if (!MainShop) return false;
    // The right and the card both depend on the kind, so it is looked up from the record when the
    // caller does not know it.
    if (IdTypeSpr <= 0 && Id > 0) IdTypeSpr = idTypeOf(Id);
    if (CheckRight && !ViewOnly && !HasCommonSprRight(*MainShop, IdTypeSpr, Id > 0 ? 1 : 2)) {
        ShowWarning(kSprNoRights);
        return false;
    }
    bool temporary = false;
    TfrmSprKart* card = cardFor(keptCard(), IdTypeSpr, temporary);
    card->FilterMode = false;
    // RecordId is the record to write, 0 for a new one, and ReadId the one whose values are shown.
    // Editing gives the same id for both; copying gives 0 and the source.
    card->RecordId = Id;
    card->ReadId = SourceId;
    card->PresetValues = Values;
    card->NamesToReturn = NamesToReturn;
    card->SetIsEditKart(ViewOnly ? -1 : (MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 ? 1 : 0));
    bool ok = false;
    try {
        card->BeforeFormShow();
        // CanShow is looked at after BeforeFormShow, and a card that may not be shown counts as
        // cancelled.
        ok = card->CanShow && card->showModal() == mr::Ok;
    } catch (...) {
        if (temporary) card->free();
        throw;
    }
    if (ok) {
        // The results are copied out before the card is freed below, as a temporary card takes
        // them with it.
        lastCode() = card->WrittenCode;
        if (WrittenId) *WrittenId = card->RecordId;
        if (CardValues) *CardValues = card->ReturnedLines;
    }
    // The kept card has to be hidden, since cardFor takes a visible one as being in use.
    if (temporary) card->free();
    else card->hide();
    return ok;
}

// Id works both ways: on entry the record to copy, or 0 for an empty card; on return the new
// record's id, or 0 when nothing was written.
bool CommonSprInsertRecord(int IdTypeSpr, int& Id, const std::vector<std::string>& Values) {
    const int source = Id;
    Id = 0;
    if (!MainShop) return false;
    // Checked here, so the card call below is told not to check the right a second time.
    if (!HasCommonSprRight(*MainShop, IdTypeSpr, 2)) {
        ShowWarning(kSprNoRights);
        return false;
    }
    int written = 0;
    // The id is the one the card wrote: codes need not be unique for it to be right.
    if (!ShowCommonSprKart(IdTypeSpr, 0, source, Values, false, false, &written)) return false;
    Id = written;
    return Id > 0;
}

bool CommonSprEditRecord(int IdTypeSpr, int Id, bool CheckRight) {
    if (Id <= 0) return false;
    return ShowCommonSprKart(IdTypeSpr, Id, Id, {}, false, CheckRight);
}

void CommonSprViewRecord(int IdTypeSpr, int Id) {
    if (Id > 0) ShowCommonSprKart(IdTypeSpr, Id, Id, {}, true, false);
}

// The right, the uses of the record and the user's consent are settled in this order before
// anything is deleted. False covers refusal, cancel and failure alike.
bool CommonSprDeleteRecord(int Id) {
    if (Id <= 0 || !MainShop) return false;
    TShop& shop = *MainShop;
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id_Type, Code, Name, Saldo0 FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", Id}});
    if (r.Empty()) return false;
    const int kind = r.Rows[0][0].isNull() ? 0 : int(r.Rows[0][0].asInt64());
    auto text = [&](int c) { return r.Rows[0][c].isNull() ? std::string() : Trim(r.Rows[0][c].asString()); };
    // Put together before the deletion, because the code and name can no longer be read when the
    // action is logged.
    const std::string logText = "Код аналитики: " + text(1) + " Наименование: " + text(2);
    if (!HasCommonSprRight(shop, kind, 3)) {
        ShowWarning(kSprNoRights);
        return false;
    }
    // The business object's own check: the opening balance, the card index,
    // revaluation acts, payment orders, documents, the declared relations and
    // the kind's delete script; it tells its refusals itself.
    if (!shop.CheckCommonSprDelete(Id, true)) return false;
    if (!AskQuestion("Аналитика", "Удалить текущую запись ?")) return false;
    // An error during the deletion is shown here and turned into false, so callers need no handler
    // for it.
    try {
        // The business object's deletion looks for the uses again in the
        // transaction, which the question above left open to others.
        // The record held first, as its card's save takes it before its
        // fields' values, which go in the same transaction.
        if (!shop.DeleteCommonSprRecord(Id, [&] { DeleteUserFieldValues(shop.Connection(), "COMMONSPR", kind, Id); }))
            return false;
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при удалении записи из справочника: ") + e.what());
        return false;
    }
    // Written only after the deletion has succeeded, so refused attempts leave no entry here.
    if (shop.User) shop.User->WriteDocAction(0, Id, 3, "CommonSpr", logText, 0);
    return true;
}

// Goes through the definitions once and adds to the conditions and the description side by side. A
// field without a usable value adds nothing.
TCommonSprFilter BuildCommonSprFilter(const std::vector<TUserFieldDefinition>& Fields,
                                      const std::vector<std::string>& Values) {
    TCommonSprFilter f;
    std::string description;
    for (const TUserFieldDefinition& d : Fields) {
        // Leaves out fields shown neither on the card nor in the register, virtual and formula
        // fields, and those with a negative status.
        if ((d.IsVisible < 1 && d.ShowInReestr < 1) || d.IsVirtual != 0 || d.IsFormula > 0 || d.Status < 0) continue;
        const std::string table = UpperCaseRus(Trim(d.AdditionTableName));
        // A field of CommonSpr goes by its bare name, one of an addition table by "TABLE.Field".
        // The value is looked up by the bare name in both cases.
        const std::string field =
            table.empty() || table == "COMMONSPR" ? d.FieldName : table + "." + d.FieldName;
        const std::string& note = d.FieldNote;
        const std::string v = valueOfLine(Values, d.FieldName);
        switch (d.FieldType) {
        case 0: case 1: case 14:
            if (Trim(v).empty()) break;
            f.Conditions.push_back({field, "CONTAINS", v});
            description += " И (" + note + " = '" + v + "') ";
            break;
        // The list is rebuilt from parsed numbers, so only positive ids and commas get into the
        // condition: "12, x, 0, 7" becomes "12,7".
        case 2: {
            std::string ids;
            for (const std::string& item : SplitText(v, ',')) {
                const int id = std::atoi(Trim(item).c_str());
                if (id > 0) ids += (ids.empty() ? "" : ",") + std::to_string(id);
            }
            if (ids.empty()) break;
            f.Conditions.push_back({field, "IN", ids});
            description += " И (" + note + " = '" + ids + "') ";
            break;
        }
        case 5: case 10: {
            // The filter's list panel gives the chosen lines numbered from
            // 1; a value-list field keeps the line's text, a numbered list
            // the line's number from 0.
            const std::vector<std::string> lines = qx::os::splitLines(d.ListValues);
            // With the lines Red, Green and Blue, the choice "1,3" gives the texts Red and Blue
            // and the numbers "0,2". Numbers outside the list are dropped.
            std::string texts, shown, numbers;
            for (const std::string& item : SplitText(v, ',')) {
                const int n = std::atoi(Trim(item).c_str());
                if (n < 1 || n > int(lines.size())) continue;
                const std::string& line = lines[size_t(n - 1)];
                texts += (texts.empty() ? "" : "\n") + line;
                shown += (shown.empty() ? "" : ", ") + (Trim(line).empty() ? std::string("\" \"") : line);
                numbers += (numbers.empty() ? "" : ",") + std::to_string(n - 1);
            }
            // The shown text is the one to test: a chosen blank line leaves texts empty but is
            // shown as a quoted space.
            if (shown.empty()) break;
            if (d.FieldType == 5) f.Conditions.push_back({field, "ONEOF", texts});
            else f.Conditions.push_back({field, "IN", numbers});
            description += " И (" + note + " = '" + shown + "') ";
            break;
        }
        case 6: {
            std::string ids;
            for (const std::string& item : SplitText(v, ',')) {
                const int id = std::atoi(Trim(item).c_str());
                if (id > 0) ids += (ids.empty() ? "" : ",") + std::to_string(id);
            }
            // No id above 0: the field adds nothing.
            if (!ids.empty()) f.Conditions.push_back({field, "SET", ids});
            break;
        }
        // The two ends are read from separate values and are independent, so a range may be open
        // on either side.
        case 3: {
            std::string lo, hi;
            if (rangeNumber(valueOfLine(Values, d.FieldName + "_1"), lo)) {
                f.Conditions.push_back({field, ">=", lo});
                description += " И (" + note + " >= " + lo + ") ";
            }
            if (rangeNumber(valueOfLine(Values, d.FieldName + "_2"), hi)) {
                f.Conditions.push_back({field, "<=", hi});
                description += " И (" + note + " <= " + hi + ") ";
            }
            break;
        }
        case 4: case 19: {
            const auto lo = ParseDateTime(Trim(valueOfLine(Values, d.FieldName + "_1")));
            const auto hi = ParseDateTime(Trim(valueOfLine(Values, d.FieldName + "_2")));
            if (lo && !lo->isEmptyDate()) {
                const std::string t = d.FieldType == 4 ? FormatDateTime("dd.mm.yyyy", *lo) : FormatDateTime("dd.mm.yyyy hh:nn:ss", *lo);
                f.Conditions.push_back({field, ">=", t});
                description += " И (" + note + " >= '" + t + "') ";
            }
            if (hi && !hi->isEmptyDate()) {
                const std::string t = d.FieldType == 4 ? FormatDateTime("dd.mm.yyyy", *hi) : FormatDateTime("dd.mm.yyyy hh:nn:ss", *hi);
                // A date bound takes the whole last day.
                if (d.FieldType == 4) f.Conditions.push_back({field, "<", FormatDateTime("dd.mm.yyyy", TDateTime{hi->datePart().Value + 1})});
                else f.Conditions.push_back({field, "<=", t});
                description += " И (" + note + " <= '" + t + "') ";
            }
            break;
        }
        // "1" asks for yes and "2" for no; any other value leaves the field out of the filter. The
        // no condition has its own operator and carries no value.
        case 9:
            if (Trim(v) == "1") {
                f.Conditions.push_back({field, "=", "1"});
                description += " И (" + note + " = ДА) ";
            } else if (Trim(v) == "2") {
                f.Conditions.push_back({field, "NO", ""});
                description += " И (" + note + " = НЕТ) ";
            }
            break;
        default: break;
        }
    }
    description = Trim(description);
    // Each part starts with the joining word, so the first one is cut off. The length is taken
    // from the string itself because the Cyrillic letter takes two bytes.
    if (description.starts_with("И ")) description = Trim(description.substr(std::string("И ").size()));
    f.Description = description;
    // Depends on the conditions and not on the description, since the ids of a set field add a
    // condition without any text.
    f.Active = !f.Conditions.empty();
    return f;
}

// Read is called only after OK and while the card still exists, so it has to take what it needs
// before it returns. If it throws, a temporary card is freed before the exception goes on.
bool RunCommonSprFilterCard(int IdTypeSpr, const std::function<void(TfrmSprKart&)>& Read) {
    if (!MainShop || IdTypeSpr <= 0) return false;
    bool temporary = false;
    TfrmSprKart* card = cardFor(keptFilterCard(), IdTypeSpr, temporary);
    card->FilterMode = true;
    card->RecordId = 0;
    card->ReadId = 0;
    card->PresetValues.clear();
    card->NamesToReturn.clear();
    card->SetIsEditKart(1);
    bool ok = false;
    try {
        card->BeforeFormShow();
        ok = card->CanShow && card->showModal() == mr::Ok;
        if (ok && Read) Read(*card);
    } catch (...) {
        if (temporary) card->free();
        throw;
    }
    // The values stay on the kept card for the next filter of the kind.
    if (temporary) card->free();
    else card->hide();
    return ok;
}

// Filter is replaced only after OK, so cancelling keeps the previous one. OK on a card with
// nothing filled in gives an inactive filter.
bool SetCommonSprFilter(TCommonSprFilter& Filter, int IdTypeSpr) {
    return RunCommonSprFilterCard(IdTypeSpr, [&](TfrmSprKart& card) {
        std::vector<std::string> values;
        // The collected list must outlive the loop over its lines.
        const TRecordStrings collected = card.CollectValues();
        for (const auto& line : collected.Lines()) values.push_back(line.Text);
        // The range edits of numbers and dates.
        for (const TUserFieldDefinition& d : card.FieldDefs)
            for (const char* prefix : {"N_", "D_"})
                for (const char* end : {"_1", "_2"})
                    if (auto* c = dynamic_cast<Control*>(card.sbFields->findComponent(prefix + d.FieldName + end)))
                        values.push_back(d.FieldName + end + "=" + c->text());
        // The list now also holds the range ends: the edit N_Price_1 has given a line
        // "Price_1=10", the name under which BuildCommonSprFilter looks for the lower bound.
        Filter = BuildCommonSprFilter(card.FieldDefs, values);
    });
}

// Translates the true/false results of the commands into the hook's form: the record's id when
// saved, otherwise 0. An Id above 0 means editing, and SourceId is then ignored.
void InstallCommonSprCommands() {
    CommonSprCardHook() = [](int IdTypeSpr, int Id, int SourceId) {
        if (Id > 0) return CommonSprEditRecord(IdTypeSpr, Id) ? Id : 0;
        // Goes in as the source and comes back as the new record's id.
        int id = SourceId;
        return CommonSprInsertRecord(IdTypeSpr, id) ? id : 0;
    };
}
