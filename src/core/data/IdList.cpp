/*
 * Turns written id lists into number vectors and back. Both parse forms share parseIdList and
 * differ in what a non-number does; the three text forms share joinIds. Parsing keeps repeated ids
 * as written, whereas Add checks for the id first, by a linear search.
 */
#include "core/data/IdList.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

bool isIdSeparator(char c) { return c == ',' || c == ';' || c == '\r' || c == '\n'; }

// The unsigned cast keeps bytes of UTF-8 letters, negative as plain char, from counting as blanks.
bool isBlankAroundId(char c) { return static_cast<unsigned char>(c) <= 32 && !isIdSeparator(c); }

bool readIdText(std::string_view s, int64_t& out) {
    // from_chars accepts a leading minus but no plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole item: "12a" fails here, and so does a value beyond 64 bits.
    return ec == std::errc() && p == s.data() + s.size();
}

IdList parseIdList(std::string_view text, bool strict) {
    std::vector<int64_t> ids;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && !isIdSeparator(text[end])) ++end;
        std::string_view item = text.substr(i, end - i);
        while (!item.empty() && isBlankAroundId(item.front())) item.remove_prefix(1);
        while (!item.empty() && isBlankAroundId(item.back())) item.remove_suffix(1);
        // At the last item this steps one past the end, which ends the loop.
        i = end + 1;
        if (item.empty()) continue;
        int64_t id = 0;
        if (readIdText(item, id))
            ids.push_back(id);
        else if (strict)
            throw std::invalid_argument("В списке кодов не число: '" + std::string(item) + "'");
    }
    return IdList(std::move(ids));
}

std::string joinIds(const std::vector<int64_t>& ids, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The separator goes before every id but the first, so one id gets none.
        if (i) out += sep;
        out += std::to_string(ids[i]);
    }
    return out;
}

} // namespace

IdList IdList::Parse(std::string_view Text) { return parseIdList(Text, false); }

IdList IdList::ParseStrict(std::string_view Text) { return parseIdList(Text, true); }

std::string IdList::Edged() const { return ids_.empty() ? std::string() : "," + joinIds(ids_, ",") + ","; }

std::string IdList::Joined() const { return joinIds(ids_, ","); }

std::string IdList::Lines() const { return joinIds(ids_, "\r\n"); }

bool IdList::Add(int64_t Id) {
    if (Contains(Id)) return false;
    ids_.push_back(Id);
    return true;
}

void IdList::Add(const IdList& Ids) {
    for (int64_t id : Ids) Add(id);
}

bool IdList::Remove(int64_t Id) {
    const auto n = std::erase(ids_, Id);
    return n > 0;
}

void IdList::Remove(const IdList& Ids) {
    for (int64_t id : Ids) Remove(id);
}

IdList& IdList::KeepPositive() {
    std::erase_if(ids_, [](int64_t id) { return id < 1; });
    return *this;
}

bool IdList::Contains(int64_t Id) const { return std::find(ids_.begin(), ids_.end(), Id) != ids_.end(); }

bool IdList::ContainsAny(const IdList& Ids) const {
    return std::any_of(Ids.begin(), Ids.end(), [this](int64_t id) { return Contains(id); });
}

bool IdInCommaList(int64_t Id, std::string_view List) {
    // The added commas let the first and last elements match too: 5 in "5,9" is found as ",5," in
    // ",5,9,".
    const std::string list = "," + std::string(List) + ",";
    return list.find("," + std::to_string(Id) + ",") != std::string::npos;
}
