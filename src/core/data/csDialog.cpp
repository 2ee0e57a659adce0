#include "core/data/csDialog.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex handlerMutex;
MessageHandler currentHandler;

int protocolHandler(const MessageRequest& r) {
    const char* kind = r.kind == MessageKind::Error     ? "ERROR"
                       : r.kind == MessageKind::Warning ? "WARNING"
                                                        : "INFO";
    std::string text = r.text;
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::fprintf(stderr, "[%s] %s\n", kind, text.c_str());
    std::fflush(stderr);
    return 1;
}

int show(MessageRequest r) {
    MessageHandler h;
    {
        std::lock_guard lock(handlerMutex);
        h = currentHandler;
    }
    return h ? h(r) : protocolHandler(r);
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard lock(handlerMutex);
    MessageHandler previous = std::move(currentHandler);
    currentHandler = std::move(handler);
    return previous;
}

int ShowInfo(std::string_view Text) { return show({MessageKind::Info, std::string(Text)}); }
int ShowError(std::string_view Text) { return show({MessageKind::Error, std::string(Text)}); }
int ShowWarning(std::string_view Text) { return show({MessageKind::Warning, std::string(Text)}); }
