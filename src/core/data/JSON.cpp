/*
 * Builds a tree of JSON values from text, lets callers change it and writes it back.
 * CreateFromString runs Parser, which descends recursively and gives each item to its list or
 * object; a container owns its items, and an item keeps a plain pointer to its parent. Scalars
 * hold their value in value_ with the matching kind_, both set by Assign. Objects keep items_ and
 * names_ in parallel, in written order, with index_ mapping a name to its last position. Writing
 * walks the same tree through WriteJSON into one shared JSONTextBuilder. Errors are raised as
 * TJSONError.
 */
#include "core/data/JSON.h"

#include "platform/os/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Messages of the object model; scripts show them to users as they stand.
constexpr const char* kNotAnArrayIndexes = "TJSONbase is not an array and does not support indexes";
constexpr const char* kNotAnArrayCount = "TJSONbase is not an array and does not have Count property";
constexpr const char* kUnsupportedText = "Unsupported data type in TJSONbase.Text";
constexpr const char* kNoOwnValue = "TJSONlist does not have a value by itself - it is an indexed array";
constexpr const char* kOnlyContainers = "Only TJSONlist or TJSONobject object can be assigned to TJSONbase";
constexpr const char* kInvalidType = "Invalid data type assigned to TJSONbase";
constexpr const char* kListNoNames = "TJSONlist use only Integer indexes - not String";
constexpr const char* kEmptyKey = "Associative arrays do not support empty index";

std::string IndexError(int index, int count) {
  return "Index (" + std::to_string(index) + ") is outside the array (" + std::to_string(count) + ")";
}

constexpr char32_t kReplacement = 0xFFFD;

// Text quoted in an error message: at most `limit` characters, broken bytes
// shown as U+FFFD so that the message itself stays valid UTF-8.
std::string MessageText(std::string_view text, std::size_t limit = std::string_view::npos) {
  // The limit counts characters, not bytes, so a cut never splits a multi-byte character.
  std::string out;
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < limit; ++n) {
    char32_t cp;
    std::size_t len;
    if (!qx::os::decodeUtf8(text, i, cp, len)) cp = kReplacement;
    qx::os::appendUtf8(out, cp);
    // Advances after a failed decode too, so decodeUtf8 has to set len in that case as well, or
    // the loop would not end.
    i += len;
  }
  return out;
}

// ---- numbers ---------------------------------------------------------------

void AppendInteger(JSONTextBuilder& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.Append(std::string_view(buf, r.ptr - buf));
}

// General float format with 15 significant digits: plain digits while the
// value has at most 15 integer digits and is not below 1E-5, else the
// scientific form "1.5E-6". Independent of the process locale.
std::string JsonNumberText(double value, bool shortest = false) {
  // Catches negative zero too, so its sign is not written.
  if (value == 0) return "0";
  char buf[40];
  const auto r = shortest ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                          : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  // One digit before the point and 14 after it make the 15 significant ones. They hide binary
  // noise: 0.1 + 0.2 is written as 0.3.
  const std::string_view sci(buf, r.ptr - buf);  // [-]d.dddddddddddddde[+-]xx
  const bool negative = sci.front() == '-';
  const std::size_t mant = negative ? 1 : 0;
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = mant; i < e; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  // from_chars reads a minus sign but stops at a plus, which is therefore stepped over.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

  std::string out = negative ? "-" : "";
  const int count = static_cast<int>(digits.size());
  // The exponent is the number of integer digits less one. 1500 has digits "15" and exponent 3, so
  // two zeros are appended; 1234.5 has "12345" and exponent 3, so the point goes after the fourth
  // digit.
  if (exponent >= 0 && exponent < 15) {
    if (count <= exponent + 1) {
      out += digits;
      out.append(exponent + 1 - count, '0');
    } else {
      out += digits.substr(0, exponent + 1);
      out += '.';
      out += digits.substr(exponent + 1);
    }
  } else if (exponent < 0 && exponent >= -5) {
    // 0.00012 has digits "12" and exponent -4: three zeros follow the point, then the digits.
    out += "0.";
    out.append(-exponent - 1, '0');
    out += digits;
  } else {
    // Reached from exponent 15 up and from -6 down: 1E15 has a single digit and gets no point.
    out += digits[0];
    if (count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  if (!shortest && std::abs(value) > 1e308) {
    // Next to the largest double, 15 digits may round up past it; such a
    // text could not be read back.
    double back = 0;
    // The largest double rounds to 1.79769313486232E308, which is out of range. The second call
    // writes as many digits as reading back needs, and its flag stops a further recursion.
    if (std::from_chars(out.data(), out.data() + out.size(), back).ec != std::errc()) return JsonNumberText(value, true);
  }
  return out;
}

// Takes one UTF-16 unit, at most 0xFFFF; a character above that must be split into two units by
// the caller.
void AppendHex4(JSONTextBuilder& out, std::uint32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char buf[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                 kHex[unit & 0xF]};
  out.Append(std::string_view(buf, 6));
}

// ---- parser ----------------------------------------------------------------

class Parser {
public:
  // Keeps a view, so the text must outlive the parser. The finished tree holds its own copies and
  // does not need it.
  explicit Parser(std::string_view text) : text_(text) {}

  // Null means the text is empty or blank, not that it is broken; errors raise. The root has to be
  // a list or an object, so a bare 5 is refused, and so is anything but blanks after the root.
  std::unique_ptr<TJSONarray> Run() {
    if (text_.empty()) return nullptr;
    SkipBlanks();
    if (AtEnd()) return nullptr;
    auto root = Container(nullptr, 1);
    SkipBlanks();
    if (!AtEnd()) Unexpected();
    return root;
  }

private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Current() const { return text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd()) {
      const char c = Current();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  [[noreturn]] static void Fail(const std::string& message) { throw TJSONError(message); }
  // These positions count bytes from 0 in the whole text, unlike the ones in Unescape.
  [[noreturn]] static void FailAt(const char* message, std::size_t pos) {
    Fail(std::string(message) + " at position " + std::to_string(pos));
  }
  [[noreturn]] void Unexpected() const {
    Fail("Unexpected character at position " + std::to_string(pos_) + " - " +
         MessageText(text_.substr(pos_), 20));
  }

  // A nested list or object at the current character, or the unexpected-character error.
  std::unique_ptr<TJSONarray> Container(TJSONarray* parent, int depth) {
    // The caller must have checked that the text has not ended.
    const char c = Current();
    if (c != '[' && c != '{') Unexpected();
    // Every level is a further recursive call, so this limit bounds the stack a deeply nested text
    // can use. The root is level 1.
    if (depth > TJSONarray::MaxDepth)
      Fail("Nesting deeper than " + std::to_string(TJSONarray::MaxDepth) + " levels at position " +
           std::to_string(pos_));
    ++pos_;
    if (c == '[') return List(parent, depth);
    return Object(parent, depth);
  }

  // Called at the first letter, with the remaining ones in lower case: "alse" for false. Case does
  // not matter, so TRUE and Null match. The position moves on a full match alone.
  bool Keyword(std::string_view rest) {
    if (text_.size() - pos_ < rest.size() + 1) return false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      char c = text_[pos_ + 1 + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != rest[i]) return false;
    }
    pos_ += rest.size() + 1;
    return true;
  }

  // A value; null when there is none (end of text, or a keyword that does not match).
  std::unique_ptr<TJSONbase> Value(TJSONarray* parent, int depth) {
    SkipBlanks();
    if (AtEnd()) return nullptr;
    const char c = Current();
    if (c == '"') {
      auto item = std::make_unique<TJSONbase>(parent);
      item->SetValue(Unescape(RawString()));
      return item;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(parent);
    if (c == 'f' || c == 'F' || c == 'n' || c == 'N' || c == 't' || c == 'T') {
      // A new item already stands for null, so the null keyword needs no SetValue.
      auto item = std::make_unique<TJSONbase>(parent);
      if ((c == 'f' || c == 'F') && Keyword("alse"))
        item->SetValue(false);
      else if ((c == 't' || c == 'T') && Keyword("rue"))
        item->SetValue(true);
      else if (!((c == 'n' || c == 'N') && Keyword("ull")))
        return nullptr;
      return item;
    }
    // Whatever is neither text, number nor keyword must open a container; any other character is
    // reported as unexpected there.
    return Container(parent, depth + 1);
  }

  // At the opening quote: the characters up to the closing quote, which is skipped.
  std::string_view RawString() {
    // Returns the characters still escaped, as a view into the source text. Unescape decodes them.
    const std::size_t start = pos_ + 1;
    std::size_t i = start;
    while (i < text_.size()) {
      if (text_[i] == '\\') {
        // Skipping the pair keeps an escaped quote from ending the string, while the quote after a
        // doubled backslash does end it. A backslash at the end of the text steps past it, and the
        // string counts as unterminated.
        i += 2;
      } else if (text_[i] == '"') {
        pos_ = i + 1;
        return text_.substr(start, i - start);
      } else {
        ++i;
      }
    }
    FailAt("Unterminated string", start);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads the four hex digits after "\u" at raw[u]; -1 when they are not there.
  static long UnicodeEscape(std::string_view raw, std::size_t u) {
    // The last digit stands at u + 4, so that index has to exist.
    if (u + 4 >= raw.size()) return -1;
    long v = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
      const int d = HexDigit(raw[u + k]);
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }

  // Positions in these messages count from 1 within the string.
  static std::string Unescape(std::string_view raw) {
    std::string out;
    // No escape grows when decoded: six characters give at most three bytes and a surrogate pair
    // of twelve gives four, so one reservation is enough.
    out.reserve(raw.size());
    auto quoted = [&raw] { return "\"" + MessageText(raw) + "\""; };
    std::size_t i = 0;
    while (i < raw.size()) {
      const auto c = static_cast<unsigned char>(raw[i]);
      // Line breaks and tabs inside a string have to be written as escapes; a raw one is an error.
      if (c < 32)
        Fail("Control character (" + std::to_string(c) + ") encountered at position " + std::to_string(i + 1) +
             " in " + MessageText(raw));
      if (c >= 0x80) {
        char32_t cp;
        std::size_t len;
        // Broken bytes in the input are refused here, whereas WriteString replaces them.
        if (!qx::os::decodeUtf8(raw, i, cp, len))
          Fail("Invalid UTF-8 sequence at position " + std::to_string(i + 1) + " in " + quoted());
        out.append(raw.substr(i, len));
        i += len;
        continue;
      }
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        ++i;
        continue;
      }
      // A backslash always has a character after it: the string scan stops
      // only at a quote that is not escaped.
      const char e = raw[i + 1];
      switch (e) {
        case '"': case '/': case '\\': out.push_back(e); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          const long unit = UnicodeEscape(raw, i + 1);
          if (unit < 0)
            Fail("Invalid UNICODE escape sequence at position " + std::to_string(i + 2) + " in " + quoted());
          // Steps over the whole first escape before looking for the second half of a pair.
          i += 6;
          std::uint32_t cp = static_cast<std::uint32_t>(unit);
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A surrogate pair written as two escapes makes one character.
            const long low = i + 1 < raw.size() && raw[i] == '\\' && raw[i + 1] == 'u' ? UnicodeEscape(raw, i + 1) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              // D83D followed by DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
              i += 6;
            } else {
              // The escape that follows is not consumed; the next round reads it on its own.
              cp = kReplacement;
            }
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
          }
          qx::os::appendUtf8(out, cp);
          // The position has already moved, so the step of two below the switch must not run.
          continue;
        }
        default:
          // Names the character after the backslash, counted from 1.
          Fail("Unrecognized escape sequence at position " + std::to_string(i + 2) + " in " + quoted());
      }
      i += 2;
    }
    return out;
  }

  // First finds the extent of the number by its grammar, then converts that stretch in one go. A
  // point or an exponent makes it a double, so 1.0 and 1e2 are floats while 100 is an integer.
  std::unique_ptr<TJSONbase> Number(TJSONarray* parent) {
    const std::size_t start = pos_;
    // Advances over a run of digits and returns its length, which may be 0.
    auto digits = [this] {
      std::size_t n = 0;
      for (; !AtEnd() && Current() >= '0' && Current() <= '9'; ++pos_) ++n;
      return n;
    };
    if (Current() == '-') ++pos_;
    const std::size_t intDigits = digits();
    bool isFloat = false;
    if (!AtEnd() && Current() == '.') {
      ++pos_;
      if (digits() == 0) FailAt("Missing fractional part of a floating-point number", start);
      isFloat = true;
    }
    // from_chars gives the same error for values too large and too small; the sign of the exponent
    // tells them apart. So 1e-400 becomes zero and 1e400 is refused.
    bool negativeExponent = false;
    if (!AtEnd() && (Current() == 'e' || Current() == 'E')) {
      ++pos_;
      if (!AtEnd() && (Current() == '+' || Current() == '-')) {
        negativeExponent = Current() == '-';
        ++pos_;
      }
      if (digits() == 0) FailAt("Exponent of the number is not integer", start);
      isFloat = true;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    auto item = std::make_unique<TJSONbase>(parent);
    if (isFloat) {
      double d = 0;
      const auto r = std::from_chars(first, last, d);
      if (r.ec == std::errc::result_out_of_range && negativeExponent) {
        d = *first == '-' ? -0.0 : 0.0;  // too small to tell from zero
      } else if (r.ec == std::errc::result_out_of_range) {
        FailAt("Number out of range", start);
      } else if (r.ec != std::errc() || r.ptr != last) {
        FailAt("Invalid number", start);
      }
      item->SetValue(d);
    } else {
      std::int64_t v = 0;
      // A lone minus sign ends up here.
      if (intDigits == 0) FailAt("Invalid number", start);
      const auto r = std::from_chars(first, last, v);
      // An integer beyond 64 bits is not turned into a double, which would lose digits:
      // 9223372036854775808 is refused.
      if (r.ec == std::errc::result_out_of_range) FailAt("Integer number out of range", start);
      if (r.ec != std::errc() || r.ptr != last) FailAt("Invalid number", start);
      item->SetValue(v);
    }
    return item;
  }

  // Separators shared by lists and objects: "," only after an item and never
  // twice, no closing bracket right after ",".
  struct Separators {
    bool itemBefore = false;
    bool commaBefore = false;
  };

  // At a "," or closing bracket: true when the container ends here.
  bool Separator(Separators& s) {
    // In "[,1]" and at the second comma of "[1,,2]" no item precedes, so both fail. "[]" passes
    // because neither flag is set, and "[1,]" fails at the bracket.
    if (Current() == ',') {
      if (!s.itemBefore) FailAt("Empty element", pos_);
      s.itemBefore = false;
      s.commaBefore = true;
      ++pos_;
      return false;
    }
    if (s.commaBefore) FailAt("Empty element", pos_);
    ++pos_;
    return true;
  }

  std::unique_ptr<TJSONlist> List(TJSONarray* parent, int depth) {
    auto list = std::make_unique<TJSONlist>(parent);
    Separators s;
    for (;;) {
      SkipBlanks();
      // A text that breaks off after the opening bracket or after a comma is an error.
      if (AtEnd()) Fail("Missing closing bracket for array");
      if (Current() == ',' || Current() == ']') {
        if (Separator(s)) return list;
        continue;
      }
      const std::size_t start = pos_;
      auto item = Value(list.get(), depth);
      if (!item) FailAt("Empty element", start);
      // The list takes the item over. No comma is demanded between two items, so "[1 2]" gives
      // two.
      list->Add(std::move(item));
      s = Separators{true, false};
      // A text that stops right after an item closes the list.
      if (AtEnd()) return list;
    }
  }

  std::unique_ptr<TJSONobject> Object(TJSONarray* parent, int depth) {
    auto object = std::make_unique<TJSONobject>(parent);
    Separators s;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail("Missing closing bracket for array");
      if (Current() == ',' || Current() == '}') {
        if (Separator(s)) return object;
        continue;
      }
      if (Current() != '"') FailAt("Unquoted property name", pos_);
      // Position of the first character of the name, for the message about an empty one.
      const std::size_t nameStart = pos_ + 1;
      const std::string_view rawName = RawString();
      if (rawName.empty()) FailAt("Empty property name", nameStart);
      // Names are decoded before they are stored, so a name written with escapes is found by its
      // plain text.
      const std::string name = Unescape(rawName);
      SkipBlanks();
      if (AtEnd() || Current() != ':') FailAt("Missing property name/value delimiter (:)", pos_);
      ++pos_;
      SkipBlanks();
      // Catches {"a":} and {"a":,} here, so that the message speaks of the missing value and not
      // of an unexpected character.
      if (!AtEnd() && (Current() == ',' || Current() == '}')) FailAt("Missing property value", pos_);
      const std::size_t start = pos_;
      auto item = Value(object.get(), depth);
      if (!item) FailAt("Empty element", start);
      // A repeated name is not an error: both members stay, and the name finds the later one.
      object->Add(name, std::move(item));
      s = Separators{true, false};
      // As in lists, a text that ends right after a member closes the object. The end then reaches
      // the enclosing containers, which close in the same way.
      if (AtEnd()) return object;
    }
  }

  std::string_view text_;
  // Byte offset of the next unread character; each reading method leaves it just behind what it
  // consumed.
  std::size_t pos_ = 0;
};

}  // namespace

// ---- TJSONbase ---------------------------------------------------------------

TJSONbase::TJSONbase(TJSONarray* AParent) : parent_(AParent) {}
// Defined here because value_ may own a TJSONarray, a descendant that is still incomplete where
// this class is declared.
TJSONbase::~TJSONbase() = default;

TJSONarray* TJSONbase::Parent() const { return parent_; }
TJSONtype TJSONbase::SelfType() const { return kind_; }

// The case numbers are positions in the Stored variant, as they are in Assign, so both switches
// must follow any change of its order. A container is lent as a plain pointer and stays owned by
// this item. Money is handed out as a double.
TJSONvalue TJSONbase::Value() const {
  switch (value_.index()) {
    case 1: return std::get<bool>(value_);
    case 2: return std::get<std::int64_t>(value_);
    case 3: return std::get<double>(value_);
    case 4: return std::get<std::string>(value_);
    case 5: return std::get<std::unique_ptr<TJSONarray>>(value_).get();
    case 6: return std::get<Currency>(value_).toDouble();
    default: return std::monostate{};
  }
}

void TJSONbase::SetValue(std::nullptr_t) { Assign(Stored{}); }
void TJSONbase::SetValue(std::monostate) { Assign(Stored{}); }
void TJSONbase::SetValue(bool b) { Assign(Stored{b}); }
void TJSONbase::SetInteger(std::int64_t i) { Assign(Stored{i}); }
void TJSONbase::SetValue(double d) { Assign(Stored{d}); }
void TJSONbase::SetValue(std::string_view s) { Assign(Stored{std::string(s)}); }
void TJSONbase::SetValue(Currency m) { Assign(Stored{m}); }
// Unassigned and Null both become null. A kind without a case raises and leaves the old value in
// place.
void TJSONbase::SetValue(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null: Assign(Stored{}); return;
    case Variant::Kind::Bool: Assign(Stored{*v.asBool()}); return;
    case Variant::Kind::Int: Assign(Stored{*v.asInt()}); return;
    case Variant::Kind::Float: Assign(Stored{*v.asFloat()}); return;
    case Variant::Kind::Money: Assign(Stored{*v.asMoney()}); return;
    case Variant::Kind::Text: Assign(Stored{*v.asText()}); return;
    default: throw TJSONError(kInvalidType);
  }
}

void TJSONbase::SetValue(std::unique_ptr<TJSONarray> container) {
  // A null pointer is stored as a plain null, so Assign can rely on a container being present.
  if (!container) {
    Assign(Stored{});
    return;
  }
  const TJSONtype kind = container->SelfType();
  if (kind != jsList && kind != jsObject) throw TJSONError(kOnlyContainers);
  Assign(Stored{std::move(container)});
}

// The scalar setters meet here, which keeps kind_ in step with value_. The kind is worked out
// before the move, since a container has to be asked for its type while value still holds it.
void TJSONbase::Assign(Stored value) {
  TJSONtype kind = jsNull;
  switch (value.index()) {
    case 1: kind = jsBool; break;
    case 2: kind = jsInt; break;
    case 3:
    // Money counts as a float for callers; WriteJSON looks at value_ to tell the two apart.
    case 6: kind = jsFloat; break;
    case 4: kind = jsString; break;
    case 5: kind = std::get<std::unique_ptr<TJSONarray>>(value)->SelfType(); break;
    default: break;
  }
  // The container held before (if any) goes with the old value.
  value_ = std::move(value);
  kind_ = kind;
}

std::string TJSONbase::JSONText() const {
  JSONTextBuilder out;
  WriteJSON(out);
  return out.TakeText();
}

// Writes by kind_, so value_ must hold the matching alternative, otherwise std::get throws.
void TJSONbase::WriteJSON(JSONTextBuilder& out) const {
  switch (kind_) {
    case jsNull: out.Append("null"); break;
    case jsBool: out.Append(std::get<bool>(value_) ? "true" : "false"); break;
    case jsInt: AppendInteger(out, std::get<std::int64_t>(value_)); break;
    case jsFloat: {
      if (const Currency* m = std::get_if<Currency>(&value_)) {
        // Written from the money value itself, without the detour over a double and its rounding.
        out.Append(m->toString());
        break;
      }
      // JSON has no text for infinities and NaN; they are written as null.
      const double d = std::get<double>(value_);
      if (std::isfinite(d))
        out.Append(JsonNumberText(d));
      else
        out.Append("null");
      break;
    }
    case jsString: WriteString(out, std::get<std::string>(value_)); break;
    default: throw TJSONError(kUnsupportedText);
  }
}

void TJSONbase::WriteString(JSONTextBuilder& out, std::string_view text) {
  out.Append('"');
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp;
    std::size_t len;
    if (!qx::os::decodeUtf8(text, i, cp, len)) cp = kReplacement;
    i += len;
    switch (cp) {
      // Each continue goes on with the next character of the outer loop, past the general output
      // below.
      case '\b': out.Append("\\b"); continue;
      case '\t': out.Append("\\t"); continue;
      case '\n': out.Append("\\n"); continue;
      case '\f': out.Append("\\f"); continue;
      case '\r': out.Append("\\r"); continue;
      case '"': out.Append("\\\""); continue;
      case '/': out.Append("\\/"); continue;
      case '\\': out.Append("\\\\"); continue;
      default: break;
    }
    if (cp >= 32 && cp <= 126) {
      out.Append(static_cast<char>(cp));
    } else if (cp < 0x10000) {
      AppendHex4(out, cp);
    } else {
      // The reverse of the pair in Unescape: 1F600 less 10000 is F600, whose upper ten bits give
      // D83D and lower ten DE00.
      cp -= 0x10000;
      AppendHex4(out, 0xD800 + (cp >> 10));
      AppendHex4(out, 0xDC00 + (cp & 0x3FF));
    }
  }
  out.Append('"');
}

// The defaults for scalars: access by index or name raises until a container overrides it.
TJSONbase* TJSONbase::Child(int) const { throw TJSONError(kNotAnArrayIndexes); }
void TJSONbase::SetChild(int, std::unique_ptr<TJSONbase>) { throw TJSONError(kNotAnArrayIndexes); }
TJSONbase* TJSONbase::Field(std::string_view) const { throw TJSONError(kNotAnArrayIndexes); }
void TJSONbase::SetField(std::string_view, std::unique_ptr<TJSONbase>) { throw TJSONError(kNotAnArrayIndexes); }
std::string TJSONbase::NameOf(int) const { throw TJSONError(kNotAnArrayIndexes); }
int TJSONbase::Count() const { throw TJSONError(kNotAnArrayCount); }

// ---- TJSONarray --------------------------------------------------------------

TJSONarray::TJSONarray(TJSONarray* AParent) : TJSONbase(AParent) { items_.reserve(8); }
TJSONarray::~TJSONarray() = default;

std::unique_ptr<TJSONarray> TJSONarray::CreateFromString(std::string_view s) { return Parser(s).Run(); }

std::unique_ptr<TJSONarray> TJSONarray::CreateFromString(std::string_view s, std::size_t MaxItems) {
  // Checked before parsing, so an oversized text is refused without building a single item. The
  // count includes containers and member names: {"a":1} counts as 3.
  if (ItemBound(s) > MaxItems) throw TJSONError("More than " + std::to_string(MaxItems) + " items in the text");
  return Parser(s).Run();
}

// Every item begins with a bracket, a quote, or the first character of a
// number or a keyword; member names count as items too, so the bound holds
// also for the separators the parser forgives.
std::size_t TJSONarray::ItemBound(std::string_view s) {
  auto word = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
           c == '.';
  };
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      ++n;
      // Skips the contents of the string, so brackets and words inside it are not counted. The
      // escape rule is that of RawString.
      for (++i; i < s.size() && s[i] != '"'; ++i)
        if (s[i] == '\\') ++i;
    } else if (c == '[' || c == '{' || (word(c) && (i == 0 || !word(s[i - 1])))) {
      ++n;
    }
  }
  return n;
}

TJSONvalue TJSONarray::Value() const { throw TJSONError(kNoOwnValue); }
// Keeps a list or an object from being given a scalar value in place of its items.
void TJSONarray::Assign(Stored) { throw TJSONError(kNoOwnValue); }

int TJSONarray::Count() const { return static_cast<int>(items_.size()); }

TJSONbase* TJSONarray::Child(int Index) const {
  // Reading outside the range gives null, while SetChild and Remove raise for the same index.
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[Index].get();
}

void TJSONarray::SetChild(int Index, std::unique_ptr<TJSONbase> A) {
  CheckIndex(Index);
  // The item held here before is destroyed, so pointers to it become invalid. A null argument
  // stores a null item, which keeps every entry of items_ non-null for the writers.
  items_[Index] = A ? std::move(A) : NullItem();
}

void TJSONarray::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw TJSONError(IndexError(Index, Count()));
}

std::unique_ptr<TJSONbase> TJSONarray::NullItem() { return std::make_unique<TJSONbase>(this); }

void TJSONarray::ForEach(TJSONIterator Iterator, void* UserData) const {
  // Without a callback nothing happens; otherwise the plain function is wrapped so that both kinds
  // share ForEachItem.
  if (!Iterator) return;
  ForEachItem(TJSONIteratorObj(Iterator), UserData);
}

// ---- TJSONlist ---------------------------------------------------------------

TJSONlist::TJSONlist(TJSONarray* AParent) : TJSONarray(AParent) {}

void TJSONlist::WriteJSON(JSONTextBuilder& out) const {
  out.Append('[');
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) out.Append(',');
    // Each item writes itself, so nested containers recurse from here.
    items_[i]->WriteJSON(out);
  }
  out.Append(']');
}

void TJSONlist::Clear() { items_.clear(); }

// Takes ownership and returns a borrowed pointer. It stays valid while the list grows, because the
// vector moves the owning pointers and not the items, and ends when the item is removed or
// replaced.
TJSONbase* TJSONlist::Add(std::unique_ptr<TJSONbase> A) {
  items_.push_back(A ? std::move(A) : NullItem());
  return items_.back().get();
}

TJSONbase* TJSONlist::AddBoolean(bool B) {
  // The new item already names this list as its parent; the other typed additions work the same
  // way.
  auto item = NullItem();
  item->SetValue(B);
  return Add(std::move(item));
}

TJSONbase* TJSONlist::AddInteger(std::int64_t I) {
  auto item = NullItem();
  item->SetValue(I);
  return Add(std::move(item));
}

TJSONbase* TJSONlist::AddDouble(double D) {
  auto item = NullItem();
  item->SetValue(D);
  return Add(std::move(item));
}

TJSONbase* TJSONlist::AddString(std::string_view S) {
  auto item = NullItem();
  item->SetValue(S);
  return Add(std::move(item));
}

// The item that Remove hands back is dropped at once and thereby destroyed.
void TJSONlist::Delete(int Index) { Remove(Index); }

// Ownership passes to the caller, and the later items move down by one index. A bad index raises
// before anything changes.
std::unique_ptr<TJSONbase> TJSONlist::Remove(int Index) {
  CheckIndex(Index);
  auto item = std::move(items_[Index]);
  items_.erase(items_.begin() + Index);
  return item;
}

TJSONbase* TJSONlist::Field(std::string_view) const {
  // An empty list answers null to any name; a filled one raises, as SetField does in both cases.
  if (items_.empty()) return nullptr;
  throw TJSONError(kListNoNames);
}
void TJSONlist::SetField(std::string_view, std::unique_ptr<TJSONbase>) { throw TJSONError(kListNoNames); }
std::string TJSONlist::NameOf(int) const { throw TJSONError(kListNoNames); }

// The callback gets the index as text, "0" for the first item, and ends the walk by setting stop.
// If it removes the current item, the next one takes its index and is passed over.
void TJSONlist::ForEachItem(const TJSONIteratorObj& Iterator, void* UserData) const {
  bool stop = false;
  // By index: the callback may change the list.
  for (std::size_t i = 0; i < items_.size() && !stop; ++i) Iterator(std::to_string(i), items_[i].get(), UserData, stop);
}

// ---- TJSONobject -------------------------------------------------------------

TJSONobject::TJSONobject(TJSONarray* AParent) : TJSONarray(AParent) {}

void TJSONobject::WriteJSON(JSONTextBuilder& out) const {
  out.Append('{');
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) out.Append(',');
    // Members go out in the order they were added, repeated names included.
    WriteString(out, names_[i]);
    out.Append(':');
    items_[i]->WriteJSON(out);
  }
  out.Append('}');
}

// The three containers describe the same members and must be emptied together, or index_ would
// point at positions that are gone.
void TJSONobject::Clear() {
  items_.clear();
  names_.clear();
  index_.Clear();
}

void TJSONobject::CheckKey(std::string_view Key) {
  if (Key.empty()) throw TJSONError(kEmptyKey);
}

// Appends even when the name exists and makes the name find the new member; SetField is the one
// that replaces.
TJSONbase* TJSONobject::Add(std::string_view Key, std::unique_ptr<TJSONbase> A) {
  CheckKey(Key);
  items_.push_back(A ? std::move(A) : NullItem());
  names_.emplace_back(Key);
  // The position is taken after the push, so the first member gets 0. Positions are never
  // negative, which leaves -1 free to mean absent.
  index_.Set(Key, static_cast<std::int64_t>(items_.size() - 1));
  return items_.back().get();
}

TJSONbase* TJSONobject::AddBoolean(std::string_view Key, bool B) {
  // An empty name is refused before an item is made for it.
  CheckKey(Key);
  auto item = NullItem();
  item->SetValue(B);
  return Add(Key, std::move(item));
}

TJSONbase* TJSONobject::AddInteger(std::string_view Key, std::int64_t I) {
  CheckKey(Key);
  auto item = NullItem();
  item->SetValue(I);
  return Add(Key, std::move(item));
}

TJSONbase* TJSONobject::AddDouble(std::string_view Key, double D) {
  CheckKey(Key);
  auto item = NullItem();
  item->SetValue(D);
  return Add(Key, std::move(item));
}

TJSONbase* TJSONobject::AddString(std::string_view Key, std::string_view S) {
  CheckKey(Key);
  auto item = NullItem();
  item->SetValue(S);
  return Add(Key, std::move(item));
}

TJSONbase* TJSONobject::Field(std::string_view Name) const {
  CheckKey(Name);
  const std::int64_t pos = index_.Get(Name);
  return pos < 0 ? nullptr : items_[pos].get();
}

// Replaces the value where the name points, the last member of that name, and keeps its place in
// the order. An unknown name is appended.
void TJSONobject::SetField(std::string_view Name, std::unique_ptr<TJSONbase> A) {
  CheckKey(Name);
  const std::int64_t pos = index_.Get(Name);
  if (pos < 0)
    Add(Name, std::move(A));
  else
    items_[pos] = A ? std::move(A) : NullItem();
}

std::string TJSONobject::NameOf(int Index) const {
  CheckIndex(Index);
  return names_[Index];
}

void TJSONobject::Delete(std::string_view Key) { Remove(Key); }

std::unique_ptr<TJSONbase> TJSONobject::Remove(std::string_view Key) {
  // An empty or unknown name gives null here instead of an error, so deleting what is not there
  // does nothing.
  const std::int64_t pos = Key.empty() ? -1 : index_.Get(Key);
  if (pos < 0) return nullptr;
  return TakeAt(static_cast<int>(pos));
}

// Index must be valid; Remove takes it from index_. Each removal renumbers the members behind it,
// so its cost grows with the size of the object.
std::unique_ptr<TJSONbase> TJSONobject::TakeAt(int Index) {
  auto item = std::move(items_[Index]);
  items_.erase(items_.begin() + Index);
  // The name is moved out before its entry is erased, because the index still has to be corrected
  // with it.
  const std::string name = std::move(names_[Index]);
  names_.erase(names_.begin() + Index);
  index_.Delete(name);
  // Members after the removed one moved down by one; ascending order leaves
  // a repeated name pointing at its last occurrence.
  for (std::size_t i = Index; i < names_.size(); ++i) index_.Set(names_[i], static_cast<std::int64_t>(i));
  // An earlier member of the same name becomes the one the name finds.
  if (!index_.Exists(name)) {
    // Searches downwards from the gap, so the nearest earlier member wins. With names a, b, a,
    // removing "a" takes position 2 and the name then finds position 0.
    for (std::size_t i = Index; i-- > 0;) {
      if (names_[i] == name) {
        index_.Set(name, static_cast<std::int64_t>(i));
        break;
      }
    }
  }
  return item;
}

void TJSONobject::ForEachItem(const TJSONIteratorObj& Iterator, void* UserData) const {
  bool stop = false;
  // The size is read afresh each round, so members added by the callback are visited too.
  for (std::size_t i = 0; i < items_.size() && !stop; ++i) {
    const std::string name = names_[i];  // a copy: the callback may change the object
    Iterator(name, items_[i].get(), UserData, stop);
  }
}
