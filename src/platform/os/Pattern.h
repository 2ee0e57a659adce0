#pragma once

// Regular expressions over the program's UTF-8 text, through PCRE2. A match
// does a bounded amount of work: a pattern that would backtrack without end
// on a long text (a printed line of a million characters, a search typed in
// the debugger) stops at the bound and raises PatternError instead of taking
// minutes or the stack. Text that is no valid UTF-8 is searched all the same
// (its broken bytes match nothing but themselves).
//
//   const qx::os::Pattern word("\\bNROW\\b", {.IgnoreCase = true});
//   std::string sql = word.ReplaceAll("order by nrow", "DOC.ID");       // "order by DOC.ID"
//   qx::os::Pattern("a[0-9]+").MatchesWhole("a12");                    // true
//   qx::os::Pattern::Quote("1+1 (x)");                                // "1\\+1 \\(x\\)"

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace qx::os {

// A pattern that does not compile (the text is PCRE2's message), or a match
// that reached the bound of its work.
class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PatternOptions {
    bool IgnoreCase = false;  // of every alphabet
    bool Literal = false;     // the pattern is plain text
    bool UnicodeClasses = false;  // \w, \b and \d know letters and digits beyond ASCII
};

class Pattern {
public:
    // Raises PatternError when the expression does not compile.
    explicit Pattern(std::string_view expression, PatternOptions options = {});
    ~Pattern();
    Pattern(Pattern&&) noexcept;
    Pattern& operator=(Pattern&&) noexcept;

    // The whole text is one match.
    bool MatchesWhole(std::string_view text) const;
    // The first match at or after byte From: its start and end bytes.
    std::optional<std::pair<std::size_t, std::size_t>> Find(std::string_view text, std::size_t From = 0) const;
    // Every match replaced by Replacement, taken as it stands.
    std::string ReplaceAll(std::string_view text, std::string_view replacement) const;

    // A pattern that matches Literal and nothing else.
    static std::string Quote(std::string_view literal);

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace qx::os
