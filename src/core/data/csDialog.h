#pragma once

// Message boxes: the entry points the data layer needs so far.
//
// The boxes themselves are built on the form model later; until then, and
// whenever the program runs without a screen, every box goes to the message
// handler. The default handler writes the text to the run's protocol
// (standard error) and answers as the box's default button would (1, "OK").
// Texts use "\r" for a line break inside a box.

#include <functional>
#include <string>
#include <string_view>

enum class MessageKind { Info, Error, Warning };

struct MessageRequest {
    MessageKind kind = MessageKind::Info;
    std::string text;
};

// Shows one box and returns its modal result (1: OK).
using MessageHandler = std::function<int(const MessageRequest&)>;

// Installs a handler (an empty one restores the default); returns the previous.
MessageHandler SetMessageHandler(MessageHandler handler);

int ShowInfo(std::string_view Text);
int ShowError(std::string_view Text);
int ShowWarning(std::string_view Text);
