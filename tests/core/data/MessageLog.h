#pragma once

#include "core/data/csDialog.h"

#include <string>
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
    // The texts of the boxes, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const MessageRequest& r : shown) out.push_back(r.text);
        return out;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
};
