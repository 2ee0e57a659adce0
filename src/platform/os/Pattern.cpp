/*
 * Compiles an expression once with PCRE2 and runs it over texts under fixed limits of work and
 * memory. The constructor fills Compiled with the code and a match context that carries the
 * limits; MatchesWhole and Find both go through Compiled::match, and ReplaceAll repeats Find.
 * Positions are byte offsets throughout, and a failure other than "no match" comes out as
 * PatternError.
 */
#include "platform/os/Pattern.h"

#include <pcre2.h>

namespace qx::os {

namespace {

// Steps of one match (each a try of a pattern item at a place) and the
// memory its backtracking may keep: far above what an honest pattern needs
// on the longest line a report prints, far below minutes or gigabytes.
constexpr std::uint32_t kMatchLimit = 20'000'000;
// PCRE2 counts this limit in kibibytes: 64 * 1024 of them are 64 MiB.
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

std::string errorText(int code) {
    PCRE2_UCHAR text[256];
    if (pcre2_get_error_message(code, text, sizeof text) < 0) return "PCRE2 error " + std::to_string(code);
    return reinterpret_cast<const char*>(text);
}

} // namespace

// Owns both PCRE2 objects. Either may still be null when the Pattern constructor throws; the free
// functions accept null, so what was already made is released.
struct Pattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
    // Raises on the bound and on errors other than "no match".
    bool match(std::string_view text, std::size_t from, std::uint32_t flags, std::size_t& start, std::size_t& end) const {
        // Each call has its own match data, so matching changes nothing in the Pattern and the
        // offsets of one call are not overwritten by another.
        std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
            pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
        if (!data) throw PatternError("PCRE2: no memory for a match");
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, flags,
                                   data.get(), context);
        if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return false;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT)
            throw PatternError("Поиск по образцу прерван: текст слишком сложен для образца (" + errorText(rc) + ")");
        if (rc < 0) throw PatternError(errorText(rc));
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        start = ov[0];
        end = ov[1];
        return true;
    }
};

Pattern::Pattern(std::string_view expression, PatternOptions options) : compiled_(std::make_unique<Compiled>()) {
    std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options.IgnoreCase) flags |= PCRE2_CASELESS;
    // PCRE2 refuses to compile a literal pattern with PCRE2_UCP, so UnicodeClasses has no effect
    // when Literal is set.
    if (options.Literal) flags |= PCRE2_LITERAL;
    else if (options.UnicodeClasses) flags |= PCRE2_UCP;
    int error = 0;
    PCRE2_SIZE offset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), flags, &error,
                                    &offset, nullptr);
    if (!compiled_->code) throw PatternError(errorText(error));
    compiled_->context = pcre2_match_context_create(nullptr);
    if (!compiled_->context) throw PatternError("PCRE2: no memory for a match");
    pcre2_set_match_limit(compiled_->context, kMatchLimit);
    pcre2_set_heap_limit(compiled_->context, kHeapLimitKiB);
}

// These are defined here, where Compiled is complete, because unique_ptr needs the full type to
// delete it. A Pattern that was moved from holds no Compiled and must be assigned again before it
// is used to match.
Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

bool Pattern::MatchesWhole(std::string_view text) const {
    std::size_t start = 0, end = 0;
    // Both anchors are given to the matcher, so it goes on trying alternatives until one reaches
    // the end: "a|ab" matches the whole of "ab", though Find would stop at "a".
    return compiled_->match(text, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED, start, end);
}

std::optional<std::pair<std::size_t, std::size_t>> Pattern::Find(std::string_view text, std::size_t From) const {
    // From equal to the size is allowed, as an empty match can stand at the end. The whole text is
    // passed on with the offset, so \b and lookbehind still see what comes before From.
    if (From > text.size()) return std::nullopt;
    std::size_t start = 0, end = 0;
    if (!compiled_->match(text, From, 0, start, end)) return std::nullopt;
    return std::make_pair(start, end);
}

// copied marks the end of the text already written out and at the place of the next search. An
// empty match must move at forward or the loop would find it again without end. Replacing "x*" by
// "-" in "ab" finds empty matches at 0, 1 and 2 and gives "-a-b-".
std::string Pattern::ReplaceAll(std::string_view text, std::string_view replacement) const {
    std::string out;
    std::size_t at = 0, copied = 0;
    while (at <= text.size()) {
        const auto m = Find(text, at);
        if (!m) break;
        out.append(text.substr(copied, m->first - copied));
        out.append(replacement);
        copied = m->second;
        if (m->second > m->first) {
            at = m->second;
            continue;
        }
        // An empty match: the next search starts one character on.
        if (m->second >= text.size()) break;
        // One byte on may fall inside a UTF-8 character, so continuation bytes (10xxxxxx) are
        // passed too: after an empty match before a two-byte Cyrillic letter, at moves by 2.
        at = m->second + 1;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        // The character stepped over belongs to no match and is copied unchanged.
        out.append(text.substr(copied, at - copied));
        copied = at;
    }
    out.append(text.substr(copied));
    return out;
}

std::string Pattern::Quote(std::string_view literal) {
    // In PCRE2 a backslash before a character that is no letter or digit makes it literal, so
    // escaping more than needed does no harm. The result is for patterns compiled without Literal,
    // where the added backslashes would count as text.
    static constexpr std::string_view special = R"(\^$.|?*+()[]{}/-#)";
    std::string out;
    for (const char c : literal) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

} // namespace qx::os
