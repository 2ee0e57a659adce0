/*
 * Runs declared processes: values are gathered as text by parameter name, checked, tested against
 * the user's rights and handed to the process. They come from command words, a card, script
 * arguments or the register hook, and each of these ways ends in RunProcess. There
 * CheckProcessValues goes before ProcessAllowed, since defaults must be in place when the rights
 * on values are tested. Failures arrive as exceptions and leave as protocol lines with a fixed
 * prefix, which protocolErrors strips again for the screen. Finished steps of a stepped process
 * are remembered between runs in the ProcessStep table.
 */
#include "shell/ProcessRunner.h"

#include "core/data/CommonUtil.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/script/Script.h"
#include "core/data/SelectRows.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/Shop.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <algorithm>

using namespace qx::modules;
namespace ui = qx::ui;

namespace {

std::string upper(std::string_view s) { return UpperCaseRus(s); }

// Compares names without regard to case and gives the first match, or null when there is none. The
// pointer leads into P.Params, so it must not outlive P.
const ProcessParam* paramNamed(const Process& P, std::string_view Name) {
    const std::string n = upper(Name);
    for (const ProcessParam& p : P.Params)
        if (upper(p.Name) == n) return &p;
    return nullptr;
}

// TODAY passes in any letter case, beside whatever StrToDateSafe can read. The test serves both to
// tell a date from another word and to check each half of a period.
bool isDateText(const std::string& Text) {
    const std::string t = Trim(Text);
    return upper(t) == "TODAY" || !StrToDateSafe(t).isEmptyDate();
}

// The dotted form holds no dash, so two such dates joined by "-" can be split again at the first
// dash, as CheckProcessValues does.
std::string dateText(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// A run that the user stopped.
[[noreturn]] void cancelled() { throw ProcessRefused("Выполнение прервано пользователем"); }

// The errors of a run's protocol, one a line, as the user reads them.
std::string protocolErrors(const std::vector<std::string>& Protocol) {
    // Must match, byte for byte, the prefix RunProcess puts before its errors. "ОШИБКА: LOAD: нет
    // файла" becomes "LOAD: нет файла"; lines without the prefix are dropped.
    static const std::string kError = "ОШИБКА: ";
    std::string text;
    for (const std::string& line : Protocol)
        if (line.rfind(kError, 0) == 0) text += (text.empty() ? "" : "\n") + line.substr(kError.size());
    return text;
}

} // namespace

// Walks the words once from left to right: a word is tried as a named parameter first and
// otherwise goes to the next free positional one. Some branches take a second word by advancing i.
// Apart from positional periods, values are stored as given and left for CheckProcessValues to
// judge.
ProcessValues ProcessValuesFromWords(const Process& P, const std::vector<std::string>& Args) {
    ProcessValues v;
    std::vector<const ProcessParam*> positional;
    for (const ProcessParam& p : P.Params)
        if (p.Positional) positional.push_back(&p);
    size_t nextPositional = 0;
    // A word a task line grouped with double or single quotes keeps them.
    auto unquoted = [](std::string s) {
        // The length test keeps a lone quote mark from counting as both the opening and the
        // closing one.
        if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
        return s;
    };
    for (size_t i = 1; i < Args.size(); ++i) {
        const std::string& word = Args[i];
        // Skipping blank words also guarantees that word[0] below exists.
        if (Trim(word).empty()) continue;
        const size_t eq = word.find('=');
        const bool slash = word[0] == '/';
        // In "/DATE=01.02.2024" the "=" is at 5, so the name is the 4 characters from position 1;
        // in "DATE=01.02.2024" it is at 4 and the name starts at 0. Without "=" the rest of the
        // word is the name.
        const std::string name = word.substr(slash ? 1 : 0, eq == std::string::npos ? std::string::npos : eq - (slash ? 1 : 0));
        // A bare word is not looked up as a name. A word with "=" that matches no parameter goes
        // on as a positional value, so text containing "=" can still be passed.
        const ProcessParam* named = (slash || eq != std::string::npos) ? paramNamed(P, name) : nullptr;
        // An absolute path is a value, not a switch.
        if (slash && !named && word.find('/', 1) == std::string::npos)
            throw ProcessRefused("неизвестный параметр " + word);
        // Without "=" a flag is simply set, while another kind swallows the next word whatever it
        // looks like. Named words use up no positional slot here.
        if (named) {
            if (eq != std::string::npos) v.Set(named->Name, unquoted(word.substr(eq + 1)));
            else if (named->Kind == ParamKind::Flag) v.Set(named->Name, "1");
            else if (i + 1 < Args.size()) v.Set(named->Name, unquoted(Args[++i]));
            else throw ProcessRefused("не указано значение параметра " + word);
            continue;
        }
        while (nextPositional < positional.size() && v.Has(positional[nextPositional]->Name)) ++nextPositional;
        // Slots already filled by name have just been stepped over: with positional A and B, the
        // words "A=1 2" give A the 1 and B the 2.
        if (nextPositional >= positional.size()) throw ProcessRefused("лишний аргумент " + word);
        const ProcessParam& p = *positional[nextPositional++];
        if (p.Kind == ParamKind::Period) {
            // One word ("-200+100" or a date, to today) or two dates.
            std::vector<std::string> dates{word};
            // A word starting with "-" is a whole range by itself, so its neighbour is left alone.
            // For "01.03.2024 31.03.2024" both words are taken, and ++i keeps the second from
            // being read as a further argument.
            if (word[0] != '-' && i + 1 < Args.size() && isDateText(Args[i + 1])) dates.push_back(Args[++i]);
            TCalcPeriod period;
            try {
                period = CalcSum0Period(dates, TDateTime::today());
            } catch (const std::invalid_argument& e) {
                throw ProcessRefused(e.what());
            }
            if (period.Begin.isEmptyDate()) throw ProcessRefused("\"" + word + "\" не является датой");
            // Gives "01.03.2024-31.03.2024", the same shape the card and the script functions
            // build, so one check serves them all.
            v.Set(p.Name, dateText(period.Begin) + "-" + dateText(period.End));
        } else {
            v.Set(p.Name, unquoted(word));
        }
    }
    return v;
}

// Changes V: defaults are filled in and flags rewritten, while other values keep their text and
// only a trimmed copy is examined. The first bad parameter, in declaration order, ends the check.
void CheckProcessValues(const Process& P, ProcessValues& V) {
    for (const ProcessParam& p : P.Params) {
        if (!V.Has(p.Name) || Trim(V.Text(p.Name)).empty()) {
            // A blank value counts as missing. A default set here passes through the same tests as
            // a typed value; an optional blank without a default skips them all, the parameter's
            // own Check included.
            if (!p.Default.empty()) V.Set(p.Name, p.Default);
            else if (p.Required) throw ProcessRefused("не указан параметр <" + p.Caption + ">");
            else continue;
        }
        const std::string value = Trim(V.Text(p.Name));
        const std::string bad = "параметр <" + p.Caption + ">: \"" + value + "\" ";
        switch (p.Kind) {
        case ParamKind::Date:
            if (!isDateText(value)) throw ProcessRefused(bad + "не является датой");
            break;
        case ParamKind::Period: {
            const size_t dash = value.find('-');
            if (dash == std::string::npos || !isDateText(value.substr(0, dash)) || !isDateText(value.substr(dash + 1)))
                throw ProcessRefused(bad + "не является периодом");
            // Equal dates pass, which makes a period of one day.
            if (V.Begin(p.Name) > V.End(p.Name)) throw ProcessRefused(bad + "начало периода позже его конца");
            break;
        }
        case ParamKind::IdList:
            try {
                // Parsed for its exception alone; the resulting list is dropped and the value
                // stays text.
                IdList::ParseStrict(value);
            } catch (const std::invalid_argument&) {
                throw ProcessRefused(bad + "не является списком кодов");
            }
            break;
        case ParamKind::Reference: {
            const int id = StrToIntSafe(value);
            // Turning the number back into text refuses spellings such as "007", so each id is
            // accepted in one form.
            if (id <= 0 || std::to_string(id) != value) throw ProcessRefused(bad + "не является кодом");
            // A table name cannot be a bound parameter, so it goes through sqlIdentifier while the
            // id is bound. With no table declared, the existence of the row is not tested.
            if (!p.Table.empty() &&
                SelectOneValue(MainConnectionName,
                               "SELECT COUNT(*) FROM " + qx::db::sqlIdentifier(p.Table) + " WHERE Id = :Id",
                               {{"Id", qx::db::Value(id)}})
                        .asInt64() == 0)
                throw ProcessRefused(bad + "не найден");
            break;
        }
        case ParamKind::Flag:
            V.Set(p.Name, V.Flag(p.Name) ? "1" : "0");
            break;
        case ParamKind::File:
        case ParamKind::Text: break;
        }
        // Comes last, so the parameter's own check sees a value that has already passed the test
        // of its kind. An empty answer means accepted.
        if (p.Check)
            if (const std::string why = p.Check(value); !why.empty()) throw ProcessRefused(bad + why);
    }
}

bool ProcessAllowed(const Process& P, const ProcessValues& V, TUser& User, std::string& Why) {
    // A RightCode of zero or less demands no right for the process itself.
    if (P.RightCode > 0 && !User.HasRight(3, P.RightCode)) {
        Why = "Проверьте свои права на работу в разделе: " + std::to_string(P.RightCode);
        return false;
    }
    // Some values need a right of their own. One that came from a default counts too, because
    // RunProcess fills the defaults beforehand; blank values and flags are passed over.
    for (const ProcessParam& p : P.Params)
        if (p.Right > 0 && p.Kind != ParamKind::Flag && !Trim(V.Text(p.Name)).empty() && !User.HasRight(3, p.Right)) {
            Why = "параметр <" + p.Caption + "> разрешен только с правом на раздел " + std::to_string(p.Right);
            return false;
        }
    return true;
}

std::string ProcessLogLine(const Process& P, const ProcessValues& V, bool Ok, const std::string& Error) {
    return P.Caption + " (" + P.Name + "): " + V.Describe() + ": " + (Ok ? std::string("выполнено") : "ошибка: " + Error);
}

// V is a copy, so the defaults filled in here do not reach the caller's values. A refusal before
// the start goes to Protocol and returns without touching the action log. Once the run has begun,
// a std::exception becomes a protocol line, a log entry and a false result.
bool RunProcess(const Process& P, ProcessValues V, TShop& Shop, TUser& User, const TProcessHost& Host,
                std::vector<std::string>& Protocol) {
    auto refuse = [&](const std::string& why) {
        Protocol.push_back("ОШИБКА: " + P.Name + ": " + why);
        return false;
    };
    try {
        CheckProcessValues(P, V);
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    if (std::string why; !ProcessAllowed(P, V, User, why)) return refuse(why);
    // A process of a part the enterprise has switched off runs by no way in:
    // the menus hide its item, and the command line, a task file, a script or
    // a register must not reach it either.
    if (!P.Condition.empty() && !qx::modules::HoldingConditions(Shop).count(P.Condition)) {
        // The module is found by the address of the process, so its name appears in the message
        // when P is the declared object itself; otherwise the message goes without it.
        std::string owner;
        for (auto [m, p] : qx::modules::ModuleProcesses())
            if (p == &P) owner = m->Name + " ";
        return refuse("не выполнено условие модуля " + owner + "<" + P.Condition + ">");
    }
    // Calling an empty std::function would throw, so a process declared without a body is turned
    // away here with a readable reason.
    if (!P.Run) return refuse("процесс в этой версии программы не подключен");

    const TDateTime start = TDateTime::now();
    // Kept apart from Protocol until the end, because Protocol may already hold a caller's lines
    // and the action log is to receive those of this run alone.
    std::vector<std::string> lines;
    // Together with the process name this key ties ProcessStep rows to a set of values, so a
    // repeat with the same values finds the steps finished earlier.
    const std::string runKey = StrLeft(V.Describe(), 500);
    auto stepDone = [&](const std::string& Step) {
        return SelectOneValue(Shop.DatabaseName(),
                              "SELECT COUNT(*) FROM ProcessStep WHERE Process = :P AND RunKey = :K AND Step = :S",
                              {{"P", qx::db::Value(P.Name)}, {"K", qx::db::Value(runKey)}, {"S", qx::db::Value(Step)}})
                   .asInt64() > 0;
    };
    // Works on Shop.Connection(), the connection the transactions below are opened on; a step's
    // row can therefore be committed together with its work.
    auto exec = [&](const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
        TcsViewQuery q;
        q.SetSQLConnection(&Shop.Connection());
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        q.ExecSQL();
    };
    // Throws instead of returning, so a stop unwinds out of the process past its commit and ends
    // on the ordinary failure path.
    auto checkCancel = [&] {
        if (Host.Cancelled && Host.Cancelled()) cancelled();
    };
    ProcessContext c{.Shop = Shop, .Values = V};
    c.Log = [&](const std::string& line) { lines.push_back(line); };
    // This one merely answers, which lets a process wind up in its own way; Progress and Step
    // throw when a stop was asked for.
    c.Cancelled = [&] { return Host.Cancelled && Host.Cancelled(); };
    // The host is told first because the card's handler pumps the message queue: a click on the
    // cancel button handled there is noticed by the check right after it.
    c.Progress = [&](int Done, int Total) {
        if (Host.Progress) Host.Progress(Done, Total);
        checkCancel();
    };
    // Lets a broken run be resumed. If A and B were committed and C failed, the next run with the
    // same values reports A and B as done before and works from C on.
    if (P.Kind == ProcessKind::Stepped)
        c.Step = [&](const std::string& Step, const std::function<void()>& Work) {
            checkCancel();
            if (stepDone(Step)) {
                lines.push_back("шаг <" + Step + "> выполнен прежде");
                return;
            }
            // The work and its ProcessStep row share one transaction. Committed separately, a
            // break between them could make the next run repeat finished work or skip work that
            // was never saved.
            OwnGlobalTransaction tx(Shop.Connection());
            Work();
            exec("INSERT INTO ProcessStep (Process, RunKey, Step, DateDone) VALUES (:P, :K, :S, CURRENT_TIMESTAMP)",
                 {{"P", qx::db::Value(P.Name)}, {"K", qx::db::Value(runKey)}, {"S", qx::db::Value(Step)}});
            tx.commit();
        };
    else
        c.Step = [&](const std::string&, const std::function<void()>& Work) {
            checkCancel();
            Work();
        };

    bool ok = true;
    std::string error;
    try {
        // The commit is reached only if the process returns normally. Other kinds get no outer
        // transaction here; a stepped one commits step by step instead.
        if (P.Kind == ProcessKind::OneTransaction) {
            OwnGlobalTransaction tx(Shop.Connection());
            P.Run(c);
            tx.commit();
        } else {
            P.Run(c);
            // The run is whole: its steps are forgotten, so the next run with
            // the same values starts anew.
            if (P.Kind == ProcessKind::Stepped)
                exec("DELETE FROM ProcessStep WHERE Process = :P AND RunKey = :K",
                     {{"P", qx::db::Value(P.Name)}, {"K", qx::db::Value(runKey)}});
        }
    } catch (const std::exception& e) {
        ok = false;
        error = e.what();
    }
    // Lines logged before a failure are kept and the error follows them, so the protocol shows how
    // far the run got.
    Protocol.insert(Protocol.end(), lines.begin(), lines.end());
    if (!ok) Protocol.push_back("ОШИБКА: " + P.Name + ": " + error);
    // The action log keeps the run whatever its outcome; a log that cannot
    // be written does not turn a failure into success or back.
    try {
        Shop.WriteBaseAction(P.RightCode, ProcessLogLine(P, V, ok, error), start, TDateTime::now(), &lines, 0);
    } catch (const std::exception& e) {
        Protocol.push_back("ОШИБКА: журнал действий не записан: " + std::string(e.what()));
    }
    return ok;
}

std::vector<std::string> ProcessHelp(const Process& P) {
    // Declared help whose first line starts with the process's name and a space is taken as a
    // complete entry. Otherwise a heading and parameter lines are generated, and the declared
    // lines follow them.
    if (!P.Help.empty() && P.Help[0].rfind(P.Name + " ", 0) == 0) return P.Help;
    std::vector<std::string> h{P.Name + " -  " + P.Caption};
    if (!P.Params.empty()) h.push_back("Параметры:");
    for (const ProcessParam& p : P.Params) {
        std::string line = "\t" + std::string(p.Positional ? "" : "/") + p.Name;
        // A period PER is shown as "PER (dat1 dat2)" when positional and as "/PER=dat1-dat2" when
        // not, matching the two forms ProcessValuesFromWords reads.
        if (p.Kind == ParamKind::Period) line += p.Positional ? " (dat1 dat2)" : "=dat1-dat2";
        line += " - " + p.Caption;
        if (!p.Required) line += " (необязательный параметр)";
        h.push_back(line);
    }
    h.insert(h.end(), P.Help.begin(), P.Help.end());
    return h;
}

bool RunProcessFromWords(const Process& P, const std::vector<std::string>& Args, std::vector<std::string>& Protocol,
                         TUser& User) {
    if (!MainShop) {
        Protocol.push_back("ОШИБКА: " + P.Name + ": объекты системы не созданы");
        return false;
    }
    ProcessValues values;
    try {
        // Word errors are caught here because RunProcess begins its own catching only after the
        // words have become values.
        values = ProcessValuesFromWords(P, Args);
    } catch (const std::exception& e) {
        Protocol.push_back("ОШИБКА: " + P.Name + ": " + e.what());
        return false;
    }
    // The empty host means that no progress is shown and no stop can be asked for.
    return RunProcess(P, values, *MainShop, User, {}, Protocol);
}

// ---------------------------------------------------------------------------
// The parameters card

namespace {

int scaled(int Pixels) { return ScaleToScreen(Pixels); }

// Builds one row of controls per parameter and reads them back by name. It keeps references to the
// process and the shop, so both must outlive the card.
class TfrmProcessCard : public ui::Form {
public:
    TfrmProcessCard(ui::Component* owner, const Process& P, TShop& Shop) : ui::Form(owner), process_(P), shop_(Shop) {
        setName("frmProcessCard");
        setCaption(P.Caption);
        setBorderStyle(ui::BorderStyle::Dialog);
        setPosition(ui::FormPosition::ScreenCenter);
        // Unscaled height of the rows so far. With three parameters it ends at 10 + 3 * 26 = 88,
        // which puts the progress bar at 94, the buttons at 122 and the client height at 160.
        int top = 10;
        const int rowHeight = 26;
        for (const ProcessParam& p : P.Params) {
            auto* l = add<ui::Label>("lbl" + p.Name);
            l->setCaption(p.Caption);
            l->setBounds(scaled(10), scaled(top + 3), scaled(300), scaled(18));
            switch (p.Kind) {
            case ParamKind::Flag: {
                auto* c = add<ui::CheckBox>("chb" + p.Name);
                c->setCaption(p.Caption);
                c->setChecked(p.Default == "1");
                c->setBounds(scaled(10), scaled(top), scaled(580), scaled(20));
                // The check box carries the caption itself, so the row's label would show it
                // twice.
                l->setVisible(false);
                controls_.push_back(c);
                break;
            }
            case ParamKind::Period: {
                auto* a = add<ui::Edit>("edt" + p.Name + "1");
                auto* b = add<ui::Edit>("edt" + p.Name + "2");
                a->setBounds(scaled(320), scaled(top), scaled(110), scaled(22));
                b->setBounds(scaled(440), scaled(top), scaled(110), scaled(22));
                if (const size_t dash = p.Default.find('-'); dash != std::string::npos) {
                    a->setText(defaultDate(p.Default.substr(0, dash)));
                    b->setText(defaultDate(p.Default.substr(dash + 1)));
                }
                controls_.push_back(a);
                controls_.push_back(b);
                break;
            }
            case ParamKind::Reference: {
                auto* c = add<ui::ComboBox>("cmb" + p.Name);
                c->setStyle(ui::ComboBox::Style::DropDownList);
                c->setBounds(scaled(320), scaled(top), scaled(270), scaled(22));
                std::vector<std::string> items;
                // The combo box index is later used as an index into this list, so ids and items
                // must be filled in the same order, as the one loop below does.
                std::vector<int>& ids = references_[p.Name];
                if (!p.Table.empty()) {
                    const TSelectedRows rows = SelectRows(shop_.DatabaseName(), "SELECT Id, Name FROM " +
                                                                                   qx::db::sqlIdentifier(p.Table) +
                                                                                   " ORDER BY Name, Id");
                    for (size_t i = 0; i < rows.Rows.size(); ++i) {
                        ids.push_back(int(rows.Field(i, "Id").asInt64()));
                        items.push_back(Trim(rows.Field(i, "Name").asString()));
                    }
                }
                c->setItems(items);
                for (size_t i = 0; i < ids.size(); ++i)
                    if (std::to_string(ids[i]) == p.Default) c->setItemIndex(int(i));
                controls_.push_back(c);
                break;
            }
            default: {
                auto* e = add<ui::Edit>("edt" + p.Name);
                // With a picker the box ends at 320 + 240 = 560, leaving room for the button from
                // 565 to 590; without one it reaches 590 itself.
                e->setBounds(scaled(320), scaled(top), scaled(p.Picker ? 240 : 270), scaled(22));
                e->setText(p.Kind == ParamKind::Date ? defaultDate(p.Default) : p.Default);
                controls_.push_back(e);
                if (p.Picker) {
                    auto* b = add<ui::Button>("btn" + p.Name);
                    b->setCaption("...");
                    b->setBounds(scaled(565), scaled(top), scaled(25), scaled(22));
                    b->setTabStop(false);
                    auto picker = p.Picker;
                    b->OnClick = [this, e, picker](ui::Component*) {
                        const std::string chosen = picker(shop_);
                        // An empty answer from the picker leaves the present text alone.
                        if (!chosen.empty()) e->setText(chosen);
                    };
                }
            }
            }
            top += rowHeight;
        }
        progress = add<ui::ProgressBar>("pbProcess");
        progress->setBounds(scaled(10), scaled(top + 6), scaled(580), scaled(18));
        BtnOk1 = add<ui::Button>("BtnOk1");
        BtnOk1->setCaption("Выполнить");
        BtnOk1->setDefault(true);
        BtnOk1->setBounds(scaled(390), scaled(top + 34), scaled(95), scaled(28));
        BtnOk1->OnClick = [this](ui::Component*) { run(); };
        BtnCancel1 = add<ui::Button>("BtnCancel1");
        BtnCancel1->setCaption("Отмена");
        BtnCancel1->setCancel(true);
        BtnCancel1->setBounds(scaled(495), scaled(top + 34), scaled(95), scaled(28));
        BtnCancel1->OnClick = [this](ui::Component*) {
            // During a run the click just raises the flag that the host's Cancelled reports; the
            // card stays open until RunProcess has returned.
            if (running_) cancel_ = true;
            else setModalResult(ui::mr::Cancel);
        };
        setClientSize(scaled(600), scaled(top + 72));
        OnShow = [this](ui::Component*) {
            // A process without parameters has no input controls, and front() on an empty vector
            // is undefined.
            if (!controls_.empty()) setActiveControl(controls_.front());
        };
    }
    std::string className() const override { return "TfrmProcessCard"; }

    ui::ProgressBar* progress = nullptr;
    ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

private:
    // Shows TODAY as the actual date, so the user sees and can edit the day that will be used;
    // other text is kept as declared, trimmed.
    static std::string defaultDate(const std::string& Text) {
        if (Trim(Text).empty()) return {};
        return upper(Trim(Text)) == "TODAY" ? dateText(TDateTime::today()) : Trim(Text);
    }

    // The control names must be put together exactly as in the constructor. A flag is set even
    // when unticked, so "0" overrides a default of "1". An emptied text box gives a blank value,
    // for which CheckProcessValues puts the default back.
    ProcessValues values() {
        ProcessValues v;
        for (const ProcessParam& p : process_.Params) switch (p.Kind) {
            case ParamKind::Flag: v.Set(p.Name, find<ui::CheckBox>("chb" + p.Name)->checked() ? "1" : "0"); break;
            case ParamKind::Period: {
                const std::string a = Trim(find<ui::Edit>("edt" + p.Name + "1")->text());
                const std::string b = Trim(find<ui::Edit>("edt" + p.Name + "2")->text());
                // One filled box is enough to set the value, so a half-filled period reaches the
                // check instead of passing for one left out.
                if (!a.empty() || !b.empty()) v.Set(p.Name, a + "-" + b);
                break;
            }
            case ParamKind::Reference: {
                const int i = find<ui::ComboBox>("cmb" + p.Name)->itemIndex();
                const std::vector<int>& ids = references_[p.Name];
                // With nothing chosen the parameter stays unset, and CheckProcessValues then
                // applies the default or complains if it is required.
                if (i >= 0 && size_t(i) < ids.size()) v.Set(p.Name, std::to_string(ids[size_t(i)]));
                break;
            }
            default: v.Set(p.Name, Trim(find<ui::Edit>("edt" + p.Name)->text()));
            }
        return v;
    }

    void run() {
        // Progress handles window messages in the middle of a run, so another click could arrive
        // here; the flag keeps a second run from starting inside the first.
        if (running_ || !shop_.User) return;
        running_ = true;
        cancel_ = false;
        BtnOk1->setEnabled(false);
        TProcessHost host;
        host.Progress = [this](int Done, int Total) {
            // A total of zero would leave the bar without a range, so it gets at least 1.
            progress->setMax(std::max(Total, 1));
            progress->setPosition(Done);
            // Cancel is pressed between the steps.
            ui::app().processMessages();
        };
        host.Cancelled = [this] { return cancel_; };
        std::vector<std::string> protocol;
        const bool ok = RunProcess(process_, values(), shop_, *shop_.User, host, protocol);
        running_ = false;
        BtnOk1->setEnabled(true);
        if (ok) {
            setModalResult(ui::mr::Ok);
            return;
        }
        // After a failure the card stays open with its values, ready for another try.
        ShowError(protocolErrors(protocol));
    }

    const Process& process_;
    TShop& shop_;
    std::vector<ui::Control*> controls_;
    std::map<std::string, std::vector<int>> references_;
    bool running_ = false, cancel_ = false;
};

} // namespace

void ShowProcessCard(const Process& P, TShop& Shop) {
    // A run that needs nothing but a file asks for the file alone and goes.
    const ProcessParam* asked = nullptr;
    int required = 0;
    for (const ProcessParam& p : P.Params)
        if (p.Required) {
            ++required;
            asked = &p;
        }
    // With a count of one, asked is that sole required parameter. The optional ones are not asked
    // for: they take their defaults or stay empty.
    if (required == 1 && asked->Picker) {
        const std::string chosen = asked->Picker(Shop);
        if (chosen.empty() || !Shop.User) return;
        ProcessValues values;
        values.Set(asked->Name, chosen);
        TProcessHost host;
        // There is no card with a cancel button on this path, so the application is polled for a
        // stop request.
        host.Cancelled = [] { return ui::app().pollStopRequest(); };
        std::vector<std::string> protocol;
        if (!RunProcess(P, values, Shop, *Shop.User, host, protocol)) ShowError(protocolErrors(protocol));
        return;
    }
    ui::Watch<TfrmProcessCard> card(ui::app().createForm<TfrmProcessCard>("frmProcessCard", P, Shop));
    card->showModal();
    // The pointer is fetched anew after the modal loop and freed only if it is still there.
    if (TfrmProcessCard* c = card.get()) c->free();
}

void RegisterProcessOpeners() {
    // The register commands made from processes run here.
    SetProcessRunHook([](const Process& P, ProcessValues Values, TShop& Shop, std::string& Error) {
        if (!Shop.User) {
            Error = "Нет пользователя";
            return false;
        }
        std::vector<std::string> protocol;
        const bool ok = RunProcess(P, std::move(Values), Shop, *Shop.User, {}, protocol);
        // The hook's caller gets the error text without the protocol prefix; the other protocol
        // lines are dropped.
        if (!ok) Error = protocolErrors(protocol);
        return ok;
    });
    for (auto [module, process] : ModuleProcesses()) {
        // Only processes with both a menu place and a right code get an opener.
        if (process->Menu.Place.empty() || process->RightCode <= 0) continue;
        const std::string name = process->Name;
        // Captures the name and looks the process up when the section is opened; if it or the main
        // shop is absent, nothing happens.
        RegisterSectionOpener(ProcessOpenerName(name), [name](const TSectionRequest&) {
            if (const Process* p = FindProcess(name); p && MainShop) ShowProcessCard(*p, *MainShop);
        });
    }
}

// ---------------------------------------------------------------------------
// Script functions: one per process, its parameters in their order (a period
// as its two dates), True when the run succeeded.

namespace {

// Dates are tested first, so that a date value takes the dotted form the checks expect. For a flag
// a Boolean becomes "1" or "0"; everything else uses its own text.
std::string scriptText(const Variant& V, ParamKind Kind) {
    if (const TDateTime* d = V.asDate()) return dateText(*d);
    if (Kind == ParamKind::Flag) {
        if (const bool* b = V.asBool()) return *b ? "1" : "0";
    }
    return V.toString();
}

struct ProcessesLibrary : qx::script::Module {
    explicit ProcessesLibrary(qx::script::Unit& u) {
        for (auto [module, process] : ModuleProcesses()) {
            std::string args;
            for (const ProcessParam& p : process->Params) {
                // A process LOAD with a period PER and a text NAME is declared as "function
                // LOAD(PERBegin: Variant; PEREnd: Variant; NAME: Variant): Boolean".
                const std::string one = p.Kind == ParamKind::Period ? p.Name + "Begin: Variant; " + p.Name + "End: Variant"
                                                                     : p.Name + ": Variant";
                args += (args.empty() ? "" : "; ") + one;
            }
            const std::string name = process->Name;
            u.addFunction("function " + name + (args.empty() ? "" : "(" + args + ")") + ": Boolean",
                          [name](const Variant&, const qx::script::ClassInfo*, const std::string&,
                                 std::vector<Variant>& a) -> Variant {
                              const Process* p = FindProcess(name);
                              if (!p || !MainShop || !MainShop->User) return Variant(false);
                              ProcessValues v;
                              // Counts script arguments, not parameters: a period moves it by two,
                              // another kind by one, in step with the declaration above. Arguments
                              // missing at the end leave their parameters unset.
                              size_t i = 0;
                              for (const ProcessParam& param : p->Params) {
                                  if (param.Kind == ParamKind::Period) {
                                      const std::string b = i < a.size() ? scriptText(a[i], param.Kind) : "";
                                      const std::string e = i + 1 < a.size() ? scriptText(a[i + 1], param.Kind) : "";
                                      i += 2;
                                      if (!b.empty() || !e.empty()) v.Set(param.Name, b + "-" + e);
                                  } else {
                                      if (i < a.size()) v.Set(param.Name, scriptText(a[i], param.Kind));
                                      ++i;
                                  }
                              }
                              std::vector<std::string> protocol;
                              // The script learns just success or failure; the protocol is
                              // discarded here, though a run that started has also been written to
                              // the action log.
                              return Variant(RunProcess(*p, v, *MainShop, *MainShop->User, {}, protocol));
                          });
        }
    }
};

} // namespace

void InstallProcessScriptFunctions() {
    // The factory builds a library for the unit it is given, and the library's constructor adds
    // the functions.
    qx::script::registerModuleClass("TModuleProcesses",
                                    [](qx::script::Unit& u) { return std::make_unique<ProcessesLibrary>(u); });
}
