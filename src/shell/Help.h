#pragma once

// Help lives in the database: table HelpContent holds the topics (a tree by
// Parent) with three shared pages, "Описание", "Функциональные клавиши" and
// "Служебные инструкции"; HelpContentbyUsers holds each user's "Заметки".
// A topic without shared texts shows its template topic. The shared pages
// are written only by a user with the right to edit help; notes belong to
// their user and follow a change of user.

#include "platform/ui/Component.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TqxSqlConnection;
class TUser;
class TfrmHelp;

// The right (kind 3) that lets a user edit the shared help pages.
inline constexpr int HelpEditRightCode = 392;

class TcsHelp {
public:
    TcsHelp() = default;
    TcsHelp(const TcsHelp&) = delete;
    TcsHelp& operator=(const TcsHelp&) = delete;
    ~TcsHelp();

    std::string DataBaseName;
    // The help window, made on the first request and freed with the store.
    qx::ui::Watch<TfrmHelp> HelpForm;
    int TopicId = 0;
    int UserId = 0;
    // The logged-in user, for the right to edit shared pages.
    const TUser* User = nullptr;

    // Pages 0 "Описание" (SystemInfo), 1 "Функциональные клавиши"
    // (KeyInfo), 2 "Служебные инструкции" (DirectiveInfo), 3 "Заметки".
    std::array<std::string, 4> Pages;
    std::string TopicName;
    bool HasTopic = false;   // the topic has a row
    bool FromTemplate = false;

    // The template topic of a help context.
    static int TemplateFor(int TopicId) { return TopicId >= 100 && TopicId <= 199 ? 1000100 : 1000200; }
    static std::string PageColumn(int Page);

    void SetDataBaseName(const std::string& Name);
    void SetUserId(int Id);
    void SetTopicId(int Id);
    // Reads the topic (and, without shared texts, its template); with the
    // window made, shows it there with the caption "Справочная служба: " + name.
    void ShowTopic();
    void LoadTemplate();
    // Writes one page: the shared pages only with the right, notes always
    // (their row is added when missing). False when refused.
    bool SaveTopicPart(int Page, const std::string& Text);
    // Writes the page as the window shows it, as RTF.
    bool SaveTopicPart(int Page);

    // Makes the window when missing, restores it when minimised, disables
    // saving and shows it.
    void ShowHelpForm();
    // The application's help event: without an active form nothing;
    // otherwise the topic Data is shown in the window. Always False.
    bool ApplicationHelp(int Command, int64_t Data, bool& CallHelp);
    // Makes the window when missing (not shown).
    TfrmHelp* Form();
    // Renames and moves a topic; a topic cannot go under itself or its own
    // descendants. False with the message shown on failure.
    bool EditTopic(std::string_view Name, int Id, int Parent);
    // Whether Candidate lies in the subtree of Topic (Topic included).
    bool InSubtree(int Topic, int Candidate) const;

private:
    TqxSqlConnection& conn() const;
    // Puts the pages into the window's views.
    void showPages();
};
