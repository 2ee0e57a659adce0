/*
 * Keeps the registered reference sets by process name and drives a run of one of them.
 * ReferenceSetProcess registers a set and wraps it as a process whose ADD and CHANGE keys become
 * marks on rows. The dialog path turns its marks back into those parameters and goes through the
 * same process, so both end in TReferenceSetRun::Run. The parameter check, the list of rows and
 * the run share one catalogue per set, built on first use. A run collects result, finding, error
 * and closing lines separately, and ReportLines joins them once it is over.
 */
#include "references/ReferenceSetRun.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprCreate.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace {

// A registered set with its built catalogue. Catalogue stays null until ReferenceSetCatalogue
// first needs it, and goes back to null when the set is replaced.
struct Entry {
    TReferenceSet Set;
    std::unique_ptr<TReferenceCatalogue> Catalogue;
};

// Entries are held by pointer so that an Entry keeps its address while the vector grows:
// FindReferenceSet hands out pointers into them and a TReferenceSetRun keeps a reference to its
// set.
std::vector<std::unique_ptr<Entry>>& entries() {
    static std::vector<std::unique_ptr<Entry>> all;
    return all;
}

// Finds the entry by process name without regard to the case of Latin letters, or gives null.
// Registering and unregistering go through here too, so names that differ only in that case count
// as one set.
Entry* entryOf(std::string_view Process) {
    const std::string p = qx::os::upperLatin(Process);
    for (auto& e : entries())
        if (qx::os::upperLatin(e->Set.Process) == p) return e.get();
    return nullptr;
}

// The keys of an ADD or CHANGE value: "ALL", or keys separated by commas or
// semicolons.
std::set<std::string> keysOf(const std::string& Value) {
    // Keys are trimmed, upper-cased and deduplicated, and blank pieces are dropped: "abc;
    // DEF,,Abc" gives ABC and DEF. An empty value gives an empty set, which marks nothing.
    std::set<std::string> keys;
    for (std::string k : SplitText(ReplaceAllText(Value, ";", ","), ',')) {
        k = qx::os::upperLatin(Trim(k));
        if (!k.empty()) keys.insert(k);
    }
    return keys;
}

// Gives the complaint about the first unknown key, or an empty text when there is none; an empty
// value passes. Keys are looked for in the whole catalogue, whatever their conditions, so a key
// can pass here and still get no row from SprList. The first check of a set also builds its
// catalogue.
std::string keysCheck(const std::string& Process, const std::string& Value) {
    const TReferenceSet* set = FindReferenceSet(Process);
    if (!set) return "набор справочников не подключен";
    const TReferenceCatalogue& c = ReferenceSetCatalogue(*set);
    for (const std::string& k : keysOf(Value))
        if (k != "ALL" && !c.FindKey(k)) return "Справочник <" + k + "> не найден";
    return {};
}

// The settings group of the run, back to what it was on every path.
class SettingGroupGuard {
public:
    SettingGroupGuard(TcsCommonSetting* Settings, int Group) : settings_(Settings) {
        // Without settings there is no group to switch, and the destructor then restores nothing
        // either.
        if (!settings_) return;
        old_ = settings_->IdSettingGroup;
        settings_->IdSettingGroup = Group;
    }
    ~SettingGroupGuard() {
        if (settings_) settings_->IdSettingGroup = old_;
    }
    SettingGroupGuard(const SettingGroupGuard&) = delete;
    SettingGroupGuard& operator=(const SettingGroupGuard&) = delete;

private:
    TcsCommonSetting* settings_;
    int old_ = 0;
};

void reloadSettings(TShop& Shop) {
    // What a rolled back row created is gone from the database: the cache forgets it.
    if (TcsCommonSetting* s = Shop.csCommonSetting; s && s->CacheLoaded) s->LoadCache();
}

} // namespace

void RegisterReferenceSet(TReferenceSet Set) {
    // The entry is reused, so pointers to the set stay valid and now show the new contents. The
    // catalogue is dropped because it was built from the old hooks and parts; references to it end
    // here.
    if (Entry* e = entryOf(Set.Process)) {
        e->Set = std::move(Set);
        e->Catalogue.reset();
        return;
    }
    entries().push_back(std::make_unique<Entry>(Entry{std::move(Set), nullptr}));
}

void UnregisterReferenceSet(std::string_view Process) {
    if (Entry* e = entryOf(Process)) {
        // The designer's item goes first, while the entry that holds its name still exists.
        // Erasing the entry then ends every pointer to this set and every reference to its
        // catalogue, so no run of it may be under way.
        if (!e->Set.ItemName.empty()) UnregisterReferenceSetInstaller(e->Set.ItemName);
        std::erase_if(entries(), [&](const std::unique_ptr<Entry>& x) { return x.get() == e; });
    }
}

const TReferenceSet* FindReferenceSet(std::string_view Process) {
    const Entry* e = entryOf(Process);
    return e ? &e->Set : nullptr;
}

// In order of registration. The pointers hold until the set concerned is unregistered.
std::vector<const TReferenceSet*> ReferenceSets() {
    std::vector<const TReferenceSet*> out;
    for (const auto& e : entries()) out.push_back(&e->Set);
    return out;
}

const TReferenceCatalogue& ReferenceSetCatalogue(const TReferenceSet& Set) {
    // The registered set is used, found by the process name of the argument; the hooks and parts
    // of the argument itself are not read. A set that is not registered raises logic_error.
    Entry* e = entryOf(Set.Process);
    if (!e) throw std::logic_error("Набор справочников <" + Set.Process + "> не зарегистрирован");
    if (!e->Catalogue) {
        // Built aside and stored after Build has succeeded: if a part or the build throws, the
        // entry still has no catalogue and the next call starts afresh. Hooks are added before the
        // parts, which may name them.
        auto c = std::make_unique<TReferenceCatalogue>();
        c->AddHooks(e->Set.Hooks, e->Set.Process);
        if (e->Set.Catalogue) e->Set.Catalogue(*c);
        c->Build();
        e->Catalogue = std::move(c);
    }
    return *e->Catalogue;
}

// ---------------------------------------------------------------------------

TReferenceSetRun::TReferenceSetRun(TShop& Shop, const TReferenceSet& Set) : shop_(Shop), set_(Set) {}

std::vector<std::string> TReferenceSetRun::SprList() {
    const TReferenceCatalogue& c = ReferenceSetCatalogue(set_);
    TReferenceSetWork work(shop_, c);
    std::vector<std::string> lines;
    for (const TRefSetKey& k : c.Keys()) {
        // The current key is set before its condition is tested and its title expanded, since both
        // are evaluated through the work object.
        work.Key = &k;
        if (!k.Condition.empty() && !work.Holds(k.Condition)) continue;
        // A title may name a module setting ("{@NAME}").
        lines.push_back(qx::os::upperLatin(k.Key + "=" + work.Expand(k.Title)));
    }
    return lines;
}

std::vector<TReferenceSetRow> TReferenceSetRun::DialogRows(const std::vector<std::string>& SprList) {
    // Title=Key lines, one per title: a title given again takes the later key.
    // Titles are upper-cased once each, not at every comparison.
    struct Entry {
        std::string Title, Key, Order;
    };
    std::vector<Entry> byTitle;
    std::unordered_map<std::string, size_t> at;
    for (const std::string& line : SprList) {
        // The key ends at the first "=", so a title may contain more of them. A line without "="
        // is all key with an empty title, and several such lines fall together into one row with
        // the last key.
        const size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        std::string title = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        std::string upper = UpperCaseAnsi(title);
        if (const auto it = at.find(upper); it != at.end()) {
            // The first title's spelling and the later key survive: "A=Foo", "B=Bar", "C=FOO" give
            // the rows B/Bar and C/Foo.
            byTitle[it->second].Key = std::move(key);
            continue;
        }
        at.emplace(upper, byTitle.size());
        byTitle.push_back({std::move(title), std::move(key), std::move(upper)});
    }
    // In the order of "Title=Key" compared without case.
    for (Entry& e : byTitle) e.Order += "=" + UpperCaseAnsi(e.Key);
    std::stable_sort(byTitle.begin(), byTitle.end(), [](const Entry& a, const Entry& b) { return a.Order < b.Order; });
    std::vector<TReferenceSetRow> rows;
    rows.reserve(byTitle.size());
    for (Entry& e : byTitle) rows.push_back({std::move(e.Key), std::move(e.Title), true, true});
    return rows;
}

// Writes one key in a transaction of its own. If the write throws, commit is not reached and the
// exception goes on to Run, which records the failure. A key with BothMarks may insert and update
// whichever of the two marks the row has.
void TReferenceSetRun::runRow(TReferenceSetWork& Work, const TReferenceSetRow& Row, const TRefSetKey& Key) {
    Work.CanInsert = Key.BothMarks || Row.IsInsert;
    Work.CanUpdate = Key.BothMarks || Row.IsEdit;
    OwnGlobalTransaction tx(shop_.Connection());
    WriteCatalogueKey(Work, Key);
    tx.commit();
}

void TReferenceSetRun::Run() {
    // The object can be run again: everything the previous run left for the report is cleared
    // first.
    checked_ = false;
    busy_ = false;
    result_.clear();
    errors_.clear();
    findings_.clear();
    finish_.clear();
    std::string holder;
    TDateTime since;
    // On refusal the function returns before Release is built, so the claim of the other holder is
    // not released from here. The message is the sole error of such a run, which
    // RunReferenceSetInProcess relies on.
    if (!shop_.ClaimProcess(kReferenceSetProcess, holder, since)) {
        busy_ = true;
        errors_.push_back("Формирование справочников запущено на другом компьютере.\rДождитесь завершения, затем "
                          "повторите попытку\rКомпьютер: " +
                          holder + "\rНачало работы: " + DateTimeToStrOrEmpty(since));
        return;
    }
    // Gives the claim back on every way out, including an exception from Prepare, Progress,
    // OnPassDone or Finish. It is declared before the settings guard, so the group is restored
    // first and the claim released last.
    struct Release {
        TShop& Shop;
        ~Release() { Shop.ReleaseProcess(kReferenceSetProcess); }
    } release{shop_};
    const TReferenceCatalogue& catalogue = ReferenceSetCatalogue(set_);
    TReferenceSetWork work(shop_, catalogue);
    // Ids come in blocks within a run; none is kept from before it.
    work.Statements().ForgetIds();
    // The second pass writes the definitions of the first again.
    const TShopAnyTableStatements::KeepRows keep(work.Statements());
    const int group = set_.SettingGroup ? set_.SettingGroup(shop_) : 0;
    work.IdSettingGroup = group;
    SettingGroupGuard guard(shop_.csCommonSetting, group);

    const std::unique_ptr<TShopProgress> progress = ShopScreen().Progress({.Caption = set_.ProgressCaption});
    // Each row counts once per pass, skipped or not, so the bar reaches its end: 3 rows count 1 to
    // 3 in the first pass and 4 to 6 in the second.
    const int total = int(Rows.size()) * 2;
    progress->SetMaxValue(total);
    progress->SetPosition(0);
    // Nothing here catches an exception from Prepare: it ends the run before a row is written.
    if (set_.Prepare) {
        OwnGlobalTransaction tx(shop_.Connection());
        set_.Prepare(work);
        tx.commit();
    }

    // The vectors from here on run parallel to Rows by index. An unknown key is kept as null so
    // that the positions still match.
    std::vector<const TRefSetKey*> keys;
    std::vector<bool> failed(Rows.size(), false);
    // A key whose links all found their targets writes the same again: the
    // second pass is for the others.
    std::vector<bool> unresolved(Rows.size(), true);
    // The links each key wrote with id 0; a key whose links all still miss
    // their targets would write the same again, and is not written again.
    std::vector<std::vector<std::string>> missing(Rows.size());
    // True when the key left a link open that is not listed in missing. Looking up the listed
    // names could not settle such a key, so the second pass writes it again without asking.
    std::vector<bool> otherReason(Rows.size(), true);
    bool anyMarked = false;
    for (const TReferenceSetRow& r : Rows) {
        const TRefSetKey* k = catalogue.FindKey(r.Key);
        keys.push_back(k);
        // An unknown key matters when its row is marked. It is shown and reported, and the other
        // rows are still written.
        if (!k && (r.IsInsert || r.IsEdit)) {
            const std::string text = "Справочник <" + qx::os::upperLatin(r.Key) + "> не найден";
            ShowError(text);
            errors_.push_back(text);
        }
        if (k && (r.IsInsert || r.IsEdit)) anyMarked = true;
    }
    int done = 0;
    // The links of the second pass looked up in vain since a key was last
    // written: nothing is written in between, so they are missing still.
    std::set<std::string> stillMissing;
    for (int pass = 1; pass <= 2; ++pass) {
        stillMissing.clear();
        for (size_t i = 0; i < Rows.size(); ++i) {
            progress->SetPosition(++done);
            // Called outside the try below, so what it throws stops the whole run and is not
            // booked as the failure of one row.
            if (Progress) Progress(done, total);
            const TReferenceSetRow& row = Rows[i];
            // Skips rows without marks, with unknown keys, failed in the first pass, or left with
            // no open link by it. In the first pass the last two never apply.
            if ((!row.IsInsert && !row.IsEdit) || !keys[i] || failed[i] || !unresolved[i]) continue;
            // The card names the reference being written.
            progress->SetLines({row.Title});
            // The counters are static and shared, so they start from zero for each row; the result
            // line below is chosen from them.
            TShopAnyTableSprInfo::ResetCounters();
            work.UnresolvedLink = false;
            work.UnresolvedRefs.clear();
            try {
                if (pass == 2 && !otherReason[i]) {
                    work.Key = keys[i];
                    // Writes again if at least one missing target now exists. With X and Y missing
                    // and X already looked up in vain, X costs no new lookup; Y is looked up, and
                    // if found the row is written, otherwise it is remembered too and the row
                    // skipped.
                    if (std::none_of(missing[i].begin(), missing[i].end(), [&](const std::string& Ref) {
                            if (stillMissing.count(Ref)) return false;
                            if (CatalogueLinkFound(work, Ref)) return true;
                            stillMissing.insert(Ref);
                            return false;
                        }))
                        continue;
                    // The write must start with an empty list, as what it holds afterwards is
                    // taken as the links still open.
                    work.UnresolvedRefs.clear();
                }
                // The coming write may create targets that were missing until now, so earlier
                // failed lookups no longer count.
                stillMissing.clear();
                runRow(work, row, *keys[i]);
                unresolved[i] = work.UnresolvedLink || !work.UnresolvedRefs.empty();
                otherReason[i] = work.UnresolvedLink;
                missing[i] = work.UnresolvedRefs;
            } catch (const std::exception& e) {
                // The row is out of the second pass, and its own schema objects are not made
                // below. What the work object and the settings cache remember may come from rows
                // just rolled back, so both are refreshed before the next row.
                failed[i] = true;
                errors_.push_back("Ошибка: " + row.Title + ": " + e.what());
                work.Forget();
                reloadSettings(shop_);
                continue;
            }
            // A new table outranks other changes, so a row gives at most one line per pass. New
            // fields in an existing table count as a change, and a row that altered nothing gives
            // no line.
            if (TShopAnyTableSprInfo::InsertedTables > 0)
                result_.push_back("Добавлен справочник: " + row.Title);
            else if (TShopAnyTableSprInfo::UpdatedTables > 0 || TShopAnyTableSprInfo::InsertedFields > 0 ||
                     TShopAnyTableSprInfo::UpdatedFields > 0)
                result_.push_back("Изменен справочник: " + row.Title);
        }
        if (OnPassDone) OnPassDone(pass);
    }
    // The last row's key and marks must not limit the schema objects and steps that follow.
    work.Key = nullptr;
    work.CanInsert = work.CanUpdate = true;
    progress->Close();

    if (Check) {
        // Set apart from the findings so that ShowReport can tell a check that found nothing from
        // one that did not run. The heading is added to a list with findings only, which keeps an
        // empty list meaning none.
        checked_ = true;
        findings_ = shop_.CheckFieldsSettingLines(true);
        if (!findings_.empty())
            findings_.insert(findings_.begin(),
                             "Диагностика настройки справочников (соответствие типов и наличие полей в таблицах):");
    }
    // Each schema object behind its own look into the catalogue; a failure
    // is reported and the next one made.
    auto object = [&](const TRefSetObject& O) {
        std::string error;
        if (!EnsureCatalogueObject(work, O, error)) errors_.push_back("Ошибка: " + O.Name + ": " + error);
    };
    // The catalogue's common objects are ensured in every run, even with no row marked; a key's
    // own objects need a marked row that did not fail.
    for (const TRefSetObject& o : catalogue.Objects()) object(o);
    for (size_t i = 0; i < Rows.size(); ++i)
        if (keys[i] && (Rows[i].IsInsert || Rows[i].IsEdit) && !failed[i])
            for (const TRefSetObject& o : keys[i]->Objects) object(o);
    // One marked row with a known key is enough for the steps to run, even if writing it failed.
    // Each step has its own transaction, so a failing one is reported and the next still runs.
    if (anyMarked)
        for (const std::string& step : catalogue.RunSteps()) {
            try {
                OwnGlobalTransaction tx(shop_.Connection());
                RunCatalogueStep(work, step);
                tx.commit();
            } catch (const std::exception& e) {
                const auto caption = set_.StepCaptions.find(step);
                errors_.push_back("Ошибка: " + (caption == set_.StepCaptions.end() ? step : caption->second) + ": " +
                                  e.what());
                work.Forget();
                reloadSettings(shop_);
            }
        }
    // Called while the claim and the settings group are still held. A change means at least one
    // result line; schema objects and steps alone do not count as one.
    if (set_.Finish) set_.Finish(shop_, !result_.empty(), finish_);
}

std::vector<std::string> TReferenceSetRun::ReportLines() const {
    std::vector<std::string> lines = result_;
    for (const auto* part : {&findings_, &errors_, &finish_}) lines.insert(lines.end(), part->begin(), part->end());
    return lines;
}

void TReferenceSetRun::ShowReport() const {
    // The structure check's own word when it found nothing; its findings are in the report.
    if (checked_ && findings_.empty()) ShowInfo("Тест закончен. Ошибок не найдено");
    const std::vector<std::string> lines = ReportLines();
    if (lines.empty()) ShowInfo("Не найдено справочников для обновления");
    else ShowInfoMemo(lines, set_.ProgressCaption);
}

// ---------------------------------------------------------------------------

void RunReferenceSetInProcess(TReferenceSetRun& Run, qx::modules::ProcessContext& C) {
    Run.Progress = C.Progress;
    // The order matters: the lines reach the log and the screen before the errors are thrown, so a
    // failed run still shows what it did write.
    Run.Run();
    // Refused while another workstation runs: nothing to report but that.
    if (Run.Busy()) throw std::runtime_error(Run.Errors().front());
    for (const std::string& line : Run.ReportLines()) C.Log(line);
    Run.ShowReport();
    if (!Run.Errors().empty()) {
        std::string text;
        for (const std::string& e : Run.Errors()) text += (text.empty() ? "" : "\n") + e;
        throw std::runtime_error(text);
    }
}

qx::modules::Process ReferenceSetProcess(TReferenceSet Set) {
    using namespace qx::modules;
    // Copied because Set is moved away at the end. The lambdas keep the name and look the set up
    // when called, so they see a replacement and notice a removal.
    const std::string name = Set.Process;
    if (!Set.ItemName.empty())
        RegisterReferenceSetInstaller({.ItemName = Set.ItemName,
                                       .Caption = Set.ItemCaption,
                                       .AnyTableOnly = Set.AnyTableOnly,
                                       .Usable = Set.Usable,
                                       .Install = [name](TShop& Shop) { RunReferenceSetDialog(Shop, name); }});
    Process p;
    p.Name = name;
    p.Caption = Set.Caption;
    auto keys = [name](const std::string& Value) { return keysCheck(name, Value); };
    p.Params = {{.Name = "ADD", .Caption = "Добавлять справочники (ключи или ALL)", .Kind = ParamKind::Text, .Check = keys},
                {.Name = "CHANGE", .Caption = "Изменять справочники (ключи или ALL)", .Kind = ParamKind::Text, .Check = keys},
                {.Name = "CHECK", .Caption = "Запустить проверку структуры базы", .Kind = ParamKind::Flag, .Default = "0"}};
    p.RightCode = Set.RightCode;
    // Each reference is a transaction of its own per pass.
    p.Kind = ProcessKind::Own;
    p.Help = {"Н-р: quaxel " + name + " /ADD=ALL /CHANGE=ALL /CHECK"};
    p.Run = [name](ProcessContext& C) {
        const TReferenceSet* set = FindReferenceSet(name);
        if (!set) throw std::runtime_error("Набор справочников <" + name + "> не подключен");
        TReferenceSetRun run(C.Shop, *set);
        const std::set<std::string> add = keysOf(C.Values.Text("ADD"));
        const std::set<std::string> change = keysOf(C.Values.Text("CHANGE"));
        // Rows come from the offered references, and the marks are then laid over them. With
        // ADD=ALL and CHANGE=K1 every row may insert and only K1 may also update. A named key that
        // has no row, because its condition fails or a later key took its title, is passed over.
        run.Rows = TReferenceSetRun::DialogRows(run.SprList());
        for (TReferenceSetRow& r : run.Rows) {
            const std::string k = qx::os::upperLatin(r.Key);
            r.IsInsert = add.count("ALL") || add.count(k);
            r.IsEdit = change.count("ALL") || change.count(k);
        }
        run.Check = C.Values.Flag("CHECK");
        RunReferenceSetInProcess(run, C);
    };
    RegisterReferenceSet(std::move(Set));
    return p;
}

void RunReferenceSetDialog(TShop& Shop, const std::string& Process,
                           const std::function<bool(const std::string& Key)>& Offered) {
    const TReferenceSet* set = FindReferenceSet(Process);
    const qx::modules::Process* process = qx::modules::FindProcess(Process);
    if (!set || !process) {
        ShowError("Набор справочников <" + Process + "> в этой версии программы не подключен");
        return;
    }
    // This run only supplies the list for the dialog; the writing is done by another one, which
    // the process makes from the marks.
    TReferenceSetRun run(Shop, *set);
    std::vector<std::string> lines = run.SprList();
    if (Offered)
        std::erase_if(lines, [&](const std::string& line) { return !Offered(line.substr(0, line.find('='))); });
    qx::ui::Watch<TfrmShopAnyTableSprCreate> dialog(
        qx::ui::app().createForm<TfrmShopAnyTableSprCreate>("frmShopAnyTableSprCreate"));
    // The dialog gets a pointer to the local list, which therefore has to outlive the modal call.
    dialog->SprList = &lines;
    dialog->setCaption(set->DialogCaption);
    const int result = dialog->showModal();
    TfrmShopAnyTableSprCreate* d = dialog.get();
    // The form may be gone by the time the modal call returns; the watch then gives null and
    // nothing is run.
    if (!d) return;
    std::vector<TReferenceSetRow> rows;
    bool check = false;
    if (result == qx::ui::mr::Ok) {
        // Marks and check box are copied out before the form is freed.
        rows = d->Rows();
        check = d->CheckBox1->checked();
    }
    d->free();
    // Cancel writes nothing and says nothing.
    if (result != qx::ui::mr::Ok) return;
    // Turns the marks back into parameter texts: A with both marks and B with insert alone give
    // ADD "A,B" and CHANGE "A". A list that stays empty is not set at all.
    std::string add, change;
    for (const TReferenceSetRow& r : rows) {
        if (r.IsInsert) add += (add.empty() ? "" : ",") + r.Key;
        if (r.IsEdit) change += (change.empty() ? "" : ",") + r.Key;
    }
    qx::modules::ProcessValues values;
    if (!add.empty()) values.Set("ADD", add);
    if (!change.empty()) values.Set("CHANGE", change);
    values.Set("CHECK", check ? "1" : "0");
    std::string error;
    if (!qx::modules::RunProcessByHook(*process, std::move(values), Shop, error)) ShowError(error);
}
