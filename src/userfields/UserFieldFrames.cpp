/*
 * Keeps frame makers by field type in one map; registering again replaces.
 */
#include "userfields/UserFieldFrames.h"

#include <map>

namespace {

std::map<int, TUserFieldFrameMaker>& makers() {
    static std::map<int, TUserFieldFrameMaker> m;
    return m;
}

} // namespace

void RegisterUserFieldFrame(int FieldType, TUserFieldFrameMaker Maker) { makers()[FieldType] = std::move(Maker); }

const TUserFieldFrameMaker* UserFieldFrameMaker(int FieldType) {
    auto it = makers().find(FieldType);
    // An empty maker counts as none, so a non-null result is callable.
    return it == makers().end() || !it->second ? nullptr : &it->second;
}
