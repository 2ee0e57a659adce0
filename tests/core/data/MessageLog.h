#pragma once

#include "core/data/csDialog.h"

#include <vector>

// Collects the boxes shown while it lives; every box is answered with 1.
struct MessageLog {
    std::vector<MessageRequest> shown;
    MessageHandler previous;
    MessageLog() {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            shown.push_back(r);
            return 1;
        });
    }
    ~MessageLog() { SetMessageHandler(previous); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
};
