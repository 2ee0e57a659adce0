#include "platform/os/ThreadName.h"

#include <pthread.h>

#include <cstddef>

namespace qx::os {

void NameCurrentThread(std::string_view Name) {
    // The kernel's limit: 16 bytes with the closing zero.
    std::string name(Name.substr(0, 15));
    // Never half a letter: a last letter the cut went through goes whole.
    size_t lead = name.size();
    while (lead > 0 && (static_cast<unsigned char>(name[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
        const auto b = static_cast<unsigned char>(name[lead - 1]);
        const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (lead - 1 + length > name.size()) name.resize(lead - 1);
    }
    pthread_setname_np(pthread_self(), name.c_str());
}

std::string CurrentThreadName() {
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
    return name;
}

} // namespace qx::os
