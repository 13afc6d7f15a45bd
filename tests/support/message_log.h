#pragma once
// Collects the message boxes a test raises instead of showing them.
#include "platform/message_box.h"

#include <string>
#include <utility>
#include <vector>

struct ShownMessage {
    std::string text;
    std::string caption;
    bool operator==(const ShownMessage&) const = default;
};

inline std::vector<ShownMessage>& shownMessages() {
    static std::vector<ShownMessage> messages;
    return messages;
}

// Installs the collecting sink for its lifetime, starting from an empty record.
class MessageLog {
public:
    MessageLog() {
        shownMessages().clear();
        platform::setMessageBoxSink([](const char* text, const char* caption) {
            shownMessages().push_back({text, caption});
        });
    }
    ~MessageLog() { platform::setMessageBoxSink(nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    const std::vector<ShownMessage>& messages() const { return shownMessages(); }
};
