/*
 * Reads the help topic with the current id from the database, keeps its four pages in memory and
 * mirrors them into the help window when there is one. SetTopicId and SetUserId lead to ShowTopic,
 * which reads the topic and the user's notes, falls back to a template for the shared pages and
 * ends in showPages. Writing goes the other way: the window's text passes through SaveTopicPart,
 * which needs a topic row read before. The window is optional throughout, so topics can be read
 * before it is made.
 */
#include "shell/Help.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/RichText.h"
#include "shell/HelpForm.h"
#include "ui/base/csDbTreeView.h"
#include "users/User.h"
#include "core/data/ShopTransaction.h"

#include <set>

namespace {

// Reads from row 0, so callers check first that the result has a row. A null column becomes an
// empty string.
std::string blob(const TSelectedRows& r, std::string_view name) {
    const qx::db::Value& v = r.Field(0, name);
    return v.isNull() ? std::string() : v.asString();
}

} // namespace

// Looked up at each call, so a changed DataBaseName takes effect with the next query; an empty
// name means the main connection.
TqxSqlConnection& TcsHelp::conn() const {
    return ConnectionByName(DataBaseName.empty() ? std::string(MainConnectionName) : DataBaseName);
}

// The names go straight into SQL text, which is why they come from this fixed set. Columns 0 to 2
// are in HelpContent, column 3 is in HelpContentbyUsers.
std::string TcsHelp::PageColumn(int Page) {
    switch (Page) {
    case 0: return "SystemInfo";
    case 1: return "KeyInfo";
    case 2: return "DirectiveInfo";
    case 3: return "UserInfo";
    default: return {};
    }
}

TcsHelp::~TcsHelp() {
    // The window holds a plain pointer back to this object, so it must not outlive it.
    if (TfrmHelp* f = HelpForm.get()) f->free();
}

void TcsHelp::SetDataBaseName(const std::string& Name) {
    if (Name == DataBaseName) return;
    DataBaseName = Name;
    // Nothing is read here. With HasTopic off, SetTopicId reads even an unchanged id again, and
    // until then SaveTopicPart refuses, so texts of the old database are not written into the new
    // one.
    HasTopic = false;
    if (TfrmHelp* f = HelpForm.get()) f->TreeLoaded = false;
}

TfrmHelp* TcsHelp::Form() {
    if (!HelpForm) {
        TfrmHelp* f = qx::ui::app().createForm<TfrmHelp>("frmHelp");
        f->Help = this;
        HelpForm = f;
    }
    return HelpForm.get();
}

void TcsHelp::showPages() {
    TfrmHelp* f = HelpForm.get();
    if (!f) return;
    for (int p = 0; p < 4; ++p) f->PageView(p)->loadFrom(Pages[p]);
    f->setCaption("Справочная служба: " + TopicName);
    qx::ui::setHelpContext(*f, TopicId);
    f->SetSaveEnabled(false);
}

void TcsHelp::ShowHelpForm() {
    // A window made now shows the topic read before it existed.
    const bool made = !HelpForm;
    TfrmHelp* f = Form();
    if (made) showPages();
    if (f->visible() && f->windowState() == qx::ui::WindowState::Minimized)
        f->setWindowState(qx::ui::WindowState::Normal);
    f->SetSaveEnabled(false);
    f->show();
    if (f->csDbTreeHelp->width() > 1 && f->TreeLoaded)
        if (qx::ui::TreeNode* n = f->NodeOf(TopicId)) f->csDbTreeHelp->setSelected(n);
}

bool TcsHelp::ApplicationHelp(int Command, int64_t Data, bool& CallHelp) {
    (void)Command;
    // CallHelp is left as the caller set it when no form is active.
    if (!qx::ui::app().activeForm()) return false;
    SetTopicId(int(Data));
    CallHelp = false;
    ShowHelpForm();
    return false;
}

bool TcsHelp::SaveTopicPart(int Page) {
    TfrmHelp* f = HelpForm.get();
    if (!f || Page < 0 || Page > 3) return false;
    return SaveTopicPart(Page, f->PageView(Page)->saveTo());
}

void TcsHelp::SetUserId(int Id) {
    if (Id == UserId) return;
    UserId = Id;
    // The notes are the new user's from now on.
    if (TopicId != 0) ShowTopic();
}

void TcsHelp::SetTopicId(int Id) {
    // A topic that had no row is read again on each request, so a row added since then is found.
    if (Id == TopicId && HasTopic) return;
    TopicId = Id;
    ShowTopic();
}

void TcsHelp::ShowTopic() {
    Pages = {};
    TopicName.clear();
    FromTemplate = false;
    TcsViewQuery t;
    t.SetSQLConnection(&conn());
    t.SetSQL("Select * from HelpContent where id=:Id");
    t.ParamByName("Id") = qx::db::Value(TopicId);
    const TSelectedRows topic = OpenRows(t);
    HasTopic = !topic.Empty();
    if (HasTopic) {
        TopicName = TrimRight(blob(topic, "TOPICNAME"));
        for (int p = 0; p < 3; ++p) Pages[p] = blob(topic, PageColumn(p));
    }
    TcsViewQuery n;
    n.SetSQLConnection(&conn());
    n.SetSQL("Select * from HelpContentbyUsers where id=:Id and idusers=:IdUsers");
    n.ParamByName("Id") = qx::db::Value(TopicId);
    n.ParamByName("IdUsers") = qx::db::Value(UserId);
    // The notes are read whether or not the topic has a row, and they play no part in the choice
    // of the template below.
    const TSelectedRows notes = OpenRows(n);
    if (!notes.Empty()) Pages[3] = blob(notes, "USERINFO");
    // A page counts by its text: an RTF page without any is empty too.
    auto empty = [](const std::string& page) { return qx::ui::readRichOrPlain(page).plainText().empty(); };
    if (empty(Pages[0]) && empty(Pages[1]) && empty(Pages[2])) LoadTemplate();
    showPages();
}

void TcsHelp::LoadTemplate() {
    // Topic 120 lies in 100 to 199 and takes template 1000100; topic 250 takes 1000200.
    const int id = TemplateFor(TopicId);
    auto read = [&] {
        TcsViewQuery q;
        q.SetSQLConnection(&conn());
        q.SetSQL("Select * from HelpContent where id=:Id");
        q.ParamByName("Id") = qx::db::Value(id);
        return OpenRows(q);
    };
    TSelectedRows t = read();
    if (t.Empty()) {
        // Each seed runs by itself: a row that exists already is left alone.
        for (const char* seed : {"Insert into HelpContent (id,parent,TopicName) values (-1,0,'Работа с документами')",
                                 "Insert into HelpContent (id,parent,TopicName) values (1000000,0,'Шаблоны помощи')",
                                 "Insert into HelpContent (id,parent,TopicName) values (1000100,1000000,'Документы со "
                                 "строками')",
                                 "Insert into HelpContent (id,parent,TopicName) values (1000200,1000000,'Документы без "
                                 "строк')"})
            CommonQuery(conn().Name(), seed);
        t = read();
    }
    // Set even when no template row could be read; the shared pages then stay as ShowTopic left
    // them.
    FromTemplate = true;
    if (t.Empty()) return;
    // Page 3 is left out, so the user's notes stay beside the template's texts.
    for (int p = 0; p < 3; ++p) Pages[p] = blob(t, PageColumn(p));
}

bool TcsHelp::SaveTopicPart(int Page, const std::string& Text) {
    // Notes need no right, but they too are refused when the topic has no row.
    if (!HasTopic || Page < 0 || Page > 3) return false;
    if (Page < 3 && !(User && User->HasRight(3, HelpEditRightCode))) return false;
    OwnTransaction t(conn());
    if (Page < 3) {
        qx::db::Statement up(t.att(), "update HelpContent set " + PageColumn(Page) + " = :Text where Id = :Id");
        up.set("Text", Text);
        up.set("Id", TopicId);
        up.execute(t.tx());
    } else {
        qx::db::Statement up(t.att(), "update HelpContentbyUsers set UserInfo = :Text where Id = :Id and "
                                      "IdUsers = :IdUsers");
        up.set("Text", Text);
        up.set("Id", TopicId);
        up.set("IdUsers", UserId);
        // No row updated means that the user has no notes on this topic yet, so the row is added
        // in the same transaction.
        if (up.execute(t.tx()) == 0) {
            qx::db::Statement ins(t.att(), "insert into HelpContentbyUsers (Id, IdUsers, UserInfo) values (:Id, "
                                           ":IdUsers, :Text)");
            ins.set("Text", Text);
            ins.set("Id", TopicId);
            ins.set("IdUsers", UserId);
            ins.execute(t.tx());
        }
    }
    t.commit();
    // The copy in memory changes only after the commit, so an exception before it leaves Pages as
    // they were.
    Pages[Page] = Text;
    if (Page < 3) FromTemplate = false;
    return true;
}

bool TcsHelp::InSubtree(int Topic, int Candidate) const {
    TcsViewQuery q;
    q.SetSQLConnection(&conn());
    q.SetSQL("select Id, Parent from HelpContent");
    const TSelectedRows rows = OpenRows(q);
    // With Topic 1 and the rows 3 under 2, then 2 under 1, the first pass adds 2, the second adds
    // 3, and the third adds nothing and ends the loop. The set takes an id once, so even a cycle
    // in the table cannot keep it going.
    std::set<int> inside{Topic};
    // Parents before children is not guaranteed: repeat until nothing joins.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& r : rows.Rows) {
            const int id = int(r[0].asInt64()), parent = r[1].isNull() ? 0 : int(r[1].asInt64());
            if (inside.count(parent) && inside.insert(id).second) grew = true;
        }
    }
    return inside.count(Candidate) > 0;
}

bool TcsHelp::EditTopic(std::string_view Name, int Id, int Parent) {
    if (!(User && User->HasRight(3, HelpEditRightCode))) return false;
    // A topic placed under itself or a descendant would form a ring that no longer hangs from a
    // root.
    if (InSubtree(Id, Parent)) return false;
    std::string sql = "Update HelpContent set Parent= :Parent ";
    // An empty name keeps the stored one, which is how a drop in the tree moves a topic without
    // renaming it. The parameter is added below under the same condition, so that it matches the
    // SQL.
    if (!Name.empty()) sql += ", TopicName=:TopicName ";
    sql += " where id=:Id";
    TSqlParamValues params{{"Parent", qx::db::Value(Parent)}, {"Id", qx::db::Value(Id)}};
    if (!Name.empty()) params.push_back({"TopicName", qx::db::Value(std::string(Name))});
    if (!CommonQuery(conn().Name(), sql, params)) {
        ShowMessage("Возикла ошибка при обновлении раздела");
        return false;
    }
    return true;
}
