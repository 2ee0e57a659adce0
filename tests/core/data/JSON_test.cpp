/*
 * Checks the JSON tree from both sides: parsing text into objects, lists and plain items, and
 * building the same tree in code and writing it out. Containers own their items, and the tests
 * follow that ownership when items are replaced, removed or taken out. Many checks compare the
 * compact text, because it shows order, kinds and escaping at once. Errors arrive as TJSONError,
 * and their exact wording and positions are part of what is tested.
 */
#include "core/data/JSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The caller owns the returned container. Blank text gives a null pointer, so a test has to be
// sure of its input before using the result.
std::unique_ptr<TJSONarray> Parse(std::string_view text) { return TJSONarray::CreateFromString(text); }

// Message of the TJSONError that parsing raises, or "" when it parses.
std::string ParseError(std::string_view text) {
  // Only TJSONError is caught, so an exception of another type fails the test. Blank text also
  // gives "", as it raises nothing.
  try {
    Parse(text);
  } catch (const TJSONError& e) {
    return e.what();
  }
  return "";
}

template <class T>
T As(const TJSONbase* item) {
  // std::get throws when the variant holds another type, so each use also checks how the value is
  // stored.
  return std::get<T>(item->Value());
}

}  // namespace

TEST(JSON, ParsesTheSampleDocumentAndWritesItBackCompact) {
  auto root = Parse(R"({ "a" : 1, "b": [true, null, "x\u0041"],
                        "c": -1.5e3 })");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->SelfType(), jsObject);
  ASSERT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Field("a")->SelfType(), jsInt);
  EXPECT_EQ(As<std::int64_t>(root->Field("a")), 1);
  TJSONbase* b = root->Field("b");
  ASSERT_EQ(b->SelfType(), jsList);
  ASSERT_EQ(b->Count(), 3);
  EXPECT_TRUE(As<bool>(b->Child(0)));
  EXPECT_EQ(b->Child(1)->SelfType(), jsNull);
  EXPECT_EQ(As<std::string>(b->Child(2)), "xA");
  EXPECT_EQ(root->Field("c")->SelfType(), jsFloat);
  EXPECT_EQ(As<double>(root->Field("c")), -1500.0);
  // Items point back to their container, and the root has no parent.
  EXPECT_EQ(b->Parent(), root.get());
  EXPECT_EQ(root->Parent(), nullptr);

  // The float -1.5e3 is written as -1500, so the text no longer shows that it was a float.
  EXPECT_EQ(root->JSONText(), R"({"a":1,"b":[true,null,"xA"],"c":-1500})");
}

TEST(JSON, WriterEscapesControlsSlashQuoteAndEverythingOutsideAscii) {
  TJSONlist list;
  list.AddString("a/b\n");
  list.AddString(std::string("\"\\\b\f\r\t\x01\x7F", 8));
  list.AddString("Цена €😀");
  // The emoji is U+1F600, above the 16-bit range, so it takes two escapes. 0x1F600 - 0x10000 =
  // 0xF600, whose upper ten bits give D83D and lower ten bits DE00.
  EXPECT_EQ(list.JSONText(), R"(["a\/b\n","\"\\\b\f\r\t\u0001\u007F","\u0426\u0435\u043D\u0430 \u20AC\uD83D\uDE00"])");
}

TEST(JSON, CyrillicMemberNameRoundTrips) {
  TJSONobject object;
  object.AddInteger("Цена", 5);
  const std::string text = object.JSONText();
  // Names are escaped like values. Parsing decodes them again, so the lookup below uses the plain
  // UTF-8 name.
  EXPECT_EQ(text, R"({"\u0426\u0435\u043D\u0430":5})");
  auto back = Parse(text);
  EXPECT_EQ(back->NameOf(0), "Цена");
  EXPECT_EQ(As<std::int64_t>(back->Field("Цена")), 5);
}

TEST(JSON, RawUtf8InputIsReadAsUtf8) {
  auto root = Parse(R"({"namesection":"Склад №1","koltek":2.5})");
  EXPECT_EQ(As<std::string>(root->Field("namesection")), "Склад №1");
  EXPECT_EQ(As<double>(root->Field("koltek")), 2.5);
  // Text that is not UTF-8 (a code page 1251 byte) is refused, not mangled.
  EXPECT_EQ(ParseError("[\"\xD1\"]"), "Invalid UTF-8 sequence at position 1 in \"\xEF\xBF\xBD\"");
}

TEST(JSON, SurrogatePairEscapesMakeOneCharacter) {
  EXPECT_EQ(As<std::string>(Parse(R"(["\uD83D\uDE00"])")->Child(0)), "😀");
  // A lone half of a pair cannot be kept in UTF-8.
  EXPECT_EQ(As<std::string>(Parse(R"(["\uD83Dx"])")->Child(0)), "\xEF\xBF\xBDx");
}

TEST(JSON, BlankOrEmptyTextGivesNoDocument) {
  // No error is raised for blank text, so callers must test for null before using the document.
  EXPECT_EQ(Parse(""), nullptr);
  EXPECT_EQ(Parse(" \t\r\n"), nullptr);
}

TEST(JSON, ToleratedForms) {
  struct Case {
    const char* text;
    const char* written;
  };
  // Open containers are closed only when the text ends directly after an item: "[[1" becomes
  // "[[1]]", while "[1,2 " with a blank at the end is an error in the next test.
  const std::vector<Case> cases = {
      {"[1 2]", "[1,2]"},            // items need no comma
      {"[1,2", "[1,2]"},             // text ending right after an item closes the list
      {"[[1", "[[1]]"},
      {R"({"a":1 "b":2)", R"({"a":1,"b":2})"},
      {"[TRUE,False,NULL]", "[true,false,null]"},
      {"[007,-0012]", "[7,-12]"},    // leading zeros
      {"[-.5,1E2,1e+2,2.50]", "[-0.5,100,100,2.5]"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"  [ ]  ", "[]"},
      {R"(["", "\/\"\\"])", R"(["","\/\"\\"])"},
  };
  for (const Case& c : cases) {
    auto root = Parse(c.text);
    ASSERT_TRUE(root) << c.text;
    EXPECT_EQ(root->JSONText(), c.written) << c.text;
  }
}

TEST(JSON, ParseErrorsNameWhatAndWhere) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Positions count from 0. Number errors point at the start of the number, escape errors at the
  // backslash, and an unterminated string at the first character after its quote. The quoted rest
  // of the text is cut to 20 characters, as the second case shows. An unclosed object gives the
  // same message as an unclosed list.
  const std::vector<Case> cases = {
      {"5", "Unexpected character at position 0 - 5"},
      {"  x123456789012345678901234", "Unexpected character at position 2 - x1234567890123456789"},
      {"[1] x", "Unexpected character at position 4 - x"},
      {"[1,]", "Empty element at position 3"},
      {"[,1]", "Empty element at position 1"},
      {"[1,,2]", "Empty element at position 3"},
      {"[1,2 ", "Missing closing bracket for array"},
      {"[", "Missing closing bracket for array"},
      {"[truex]", "Unexpected character at position 5 - x]"},
      {"[tru]", "Empty element at position 1"},
      {R"({"a":})", "Missing property value at position 5"},
      {R"({"a":1,})", "Empty element at position 7"},
      {"{a:1}", "Unquoted property name at position 1"},
      {R"({"":1})", "Empty property name at position 2"},
      {R"({"a" 1})", "Missing property name/value delimiter (:) at position 5"},
      {R"({"a)", "Unterminated string at position 2"},
      {R"(["ab\"])", "Unterminated string at position 2"},
      {"{", "Missing closing bracket for array"},
      {"[1.]", "Missing fractional part of a floating-point number at position 1"},
      {"[-2.5e]", "Exponent of the number is not integer at position 1"},
      {"[1e+]", "Exponent of the number is not integer at position 1"},
      {"[\"a\tb\"]", "Control character (9) encountered at position 2 in a\tb"},
      {R"(["a\qb"])", R"(Unrecognized escape sequence at position 3 in "a\qb")"},
      {R"(["x\u00G1"])", R"(Invalid UNICODE escape sequence at position 3 in "x\u00G1")"},
      {R"(["\u12"])", R"(Invalid UNICODE escape sequence at position 2 in "\u12")"},
      // Numbers that do not convert are TJSONErrors too.
      {"[-]", "Invalid number at position 1"},
      {"[99999999999999999999]", "Integer number out of range at position 1"},
      {"[1e999]", "Number out of range at position 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.message) << c.text;
}

TEST(JSON, NumbersReadAndWriteInTheGeneralFormat) {
  // The first two numbers are the limits of a 64-bit integer and must survive exactly.
  // 1234567890123456.0 has 16 digits and is rounded to 15. 1e-400 is too small for a double and
  // reads as 0, whereas 1e999 is an error.
  auto root = Parse("[9223372036854775807,-9223372036854775808,0.1,1e-7,1e20,123456789012345,"
                    "1234567890123456.0,0.00001,1e-400,3.14159265358979]");
  EXPECT_EQ(root->JSONText(), "[9223372036854775807,-9223372036854775808,0.1,1E-7,1E20,123456789012345,"
                              "1.23456789012346E15,0.00001,0,3.14159265358979]");
  TJSONlist list;
  // The sum is slightly above 0.3 as a double, and rounding to 15 digits hides that.
  list.AddDouble(0.1 + 0.2);  // 15 significant digits
  list.AddDouble(-1e-300);
  // Near the largest double 15 digits would round past it: enough digits to read back.
  list.AddDouble(1.7976931348623157e308);
  EXPECT_EQ(list.JSONText(), "[0.3,-1E-300,1.7976931348623157E308]");
  // Text that was written once must come out the same after another reading and writing.
  EXPECT_EQ(Parse(list.JSONText())->JSONText(), list.JSONText());
}

TEST(JSON, DeepNestingIsRefusedWithAnError) {
  const int limit = TJSONarray::MaxDepth;
  const std::string ok = std::string(limit, '[') + std::string(limit, ']');
  EXPECT_TRUE(Parse(ok));
  const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
  // With a limit of 512, the bracket at position 512 is the 513th and the first one refused.
  EXPECT_EQ(ParseError(deep), "Nesting deeper than 512 levels at position 512");
  // Far deeper than any stack would take.
  EXPECT_EQ(ParseError(std::string(1000000, '[')), "Nesting deeper than 512 levels at position 512");
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += R"({"a":)";
  // Objects count toward the same limit. Each level takes five characters, so the 513th brace
  // stands at 512 * 5 = 2560.
  EXPECT_EQ(ParseError(objects), "Nesting deeper than 512 levels at position 2560");
}

TEST(JSON, DuplicateMemberNamesAreBothKeptAndTheLastIsFound) {
  TJSONobject object;
  object.AddInteger("a", 1);
  object.AddInteger("a", 2);
  EXPECT_EQ(object.Count(), 2);
  // Add does not look for an existing member of that name, and the lookup gives the later one.
  EXPECT_EQ(As<std::int64_t>(object.Field("a")), 2);
  EXPECT_EQ(object.JSONText(), R"({"a":1,"a":2})");

  auto parsed = Parse(R"({"a":1,"a":2})");
  EXPECT_EQ(As<std::int64_t>(parsed->Field("a")), 2);

  // Deleting the found one leaves the first one found by the name.
  object.Delete("a");
  // Delete took the member the lookup finds, holding 2, and the name index had to fall back to the
  // earlier one.
  EXPECT_EQ(As<std::int64_t>(object.Field("a")), 1);
  object.Delete("a");
  EXPECT_EQ(object.Field("a"), nullptr);
  EXPECT_EQ(object.Count(), 0);
}

TEST(JSON, DeletionKeepsTheNameIndexRight) {
  auto root = Parse(R"({"a":1,"b":2,"c":3})");
  auto& object = static_cast<TJSONobject&>(*root);
  // Removing the first member moves b and c from positions 1 and 2 to 0 and 1. An index that kept
  // the old positions would now give wrong items.
  object.Delete("a");
  EXPECT_EQ(As<std::int64_t>(object.Field("c")), 3);
  EXPECT_EQ(As<std::int64_t>(object.Field("b")), 2);
  EXPECT_EQ(object.Field("a"), nullptr);
  object.Delete("missing");  // nothing happens
  EXPECT_EQ(object.JSONText(), R"({"b":2,"c":3})");

  // Remove passes the item to the caller instead of freeing it, and gives null for an unknown
  // name. Delete ignores an unknown name.
  std::unique_ptr<TJSONbase> b = object.Remove("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(As<std::int64_t>(b.get()), 2);
  EXPECT_EQ(object.Remove("b"), nullptr);
  EXPECT_EQ(As<std::int64_t>(object.Field("c")), 3);
  EXPECT_EQ(object.NameOf(0), "c");

  // Many members deleted from the front: every remaining one is still found.
  TJSONobject big;
  for (int i = 0; i < 500; ++i) big.AddInteger("m" + std::to_string(i), i);
  // This deletes 200 even-numbered members, so m400 moves from position 400 to 200 while m1 ends
  // up first.
  for (int i = 0; i < 400; i += 2) big.Delete("m" + std::to_string(i));
  for (int i = 0; i < 500; ++i) {
    TJSONbase* item = big.Field("m" + std::to_string(i));
    if (i < 400 && i % 2 == 0)
      EXPECT_EQ(item, nullptr) << i;
    else
      ASSERT_TRUE(item && As<std::int64_t>(item) == i) << i;
  }
}

TEST(JSON, ObjectFieldsAndNames) {
  TJSONobject object;
  // A null pointer does not remove the member: it stores a JSON null under the name.
  object.SetField("x", nullptr);  // a new member holding null
  EXPECT_EQ(object.Field("x")->SelfType(), jsNull);
  auto item = std::make_unique<TJSONbase>();
  item->SetValue("v");
  object.SetField("x", std::move(item));  // replaces in place
  EXPECT_EQ(object.Count(), 1);
  EXPECT_EQ(object.JSONText(), R"({"x":"v"})");
  EXPECT_EQ(object.Field("y"), nullptr);

  EXPECT_THROW(
      {
        try {
          // An empty name raises, while an unknown one just gives null. The inner catch checks the
          // wording and throws on, so that EXPECT_THROW sees the error too.
          object.Field("");
        } catch (const TJSONError& e) {
          EXPECT_STREQ(e.what(), "Associative arrays do not support empty index");
          throw;
        }
      },
      TJSONError);
  EXPECT_THROW(object.AddInteger("", 1), TJSONError);
  EXPECT_THROW(object.Add("", nullptr), TJSONError);
  try {
    // Only index 0 exists. The number in brackets at the end of the message is the count, not the
    // last valid index.
    object.NameOf(1);
    FAIL();
  } catch (const TJSONError& e) {
    EXPECT_STREQ(e.what(), "Index (1) is outside the array (1)");
  }
  object.Clear();
  EXPECT_EQ(object.Count(), 0);
  // Clear has to empty the name index along with the items, or this lookup would reach a freed
  // item.
  EXPECT_EQ(object.Field("x"), nullptr);
}

TEST(JSON, ListIndexesAndTheirErrors) {
  TJSONlist list;
  // The same call raises once the list holds an item, as checked below.
  EXPECT_EQ(list.Field("a"), nullptr);  // an empty list answers a name lookup with nothing
  list.Add(nullptr);
  list.AddInteger(2);
  list.AddBoolean(false);
  EXPECT_EQ(list.JSONText(), "[null,2,false]");
  // Reading outside the list gives null, but SetChild and Delete raise for such an index.
  EXPECT_EQ(list.Child(-1), nullptr);
  EXPECT_EQ(list.Child(3), nullptr);

  // Fails the test when the action raises nothing, and otherwise compares the whole message.
  auto expectError = [](auto&& action, const char* message) {
    try {
      action();
      ADD_FAILURE() << "no error, expected " << message;
    } catch (const TJSONError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  expectError([&] { list.Field("a"); }, "TJSONlist use only Integer indexes - not String");
  expectError([&] { list.NameOf(0); }, "TJSONlist use only Integer indexes - not String");
  // Index 3 is one past the end of three items: SetChild replaces items and cannot append.
  expectError([&] { list.SetChild(3, nullptr); }, "Index (3) is outside the array (3)");
  expectError([&] { list.Delete(-1); }, "Index (-1) is outside the array (3)");
  expectError([&] { list.Value(); }, "TJSONlist does not have a value by itself - it is an indexed array");
  expectError([&] { list.SetValue(1); }, "TJSONlist does not have a value by itself - it is an indexed array");

  list.SetChild(0, nullptr);
  // The list is [null,2,false]. Taking out index 1 hands the 2 to the caller, and deleting index 0
  // then leaves only false.
  std::unique_ptr<TJSONbase> taken = list.Remove(1);
  EXPECT_EQ(As<std::int64_t>(taken.get()), 2);
  list.Delete(0);
  EXPECT_EQ(list.JSONText(), "[false]");
  list.Clear();
  EXPECT_EQ(list.JSONText(), "[]");

  TJSONbase plain;
  // A plain item raises even for Child, where a list would answer null.
  expectError([&] { plain.Child(0); }, "TJSONbase is not an array and does not support indexes");
  expectError([&] { plain.Field("a"); }, "TJSONbase is not an array and does not support indexes");
  expectError([&] { plain.NameOf(0); }, "TJSONbase is not an array and does not support indexes");
  expectError([&] { plain.SetChild(0, nullptr); }, "TJSONbase is not an array and does not support indexes");
  expectError([&] { plain.Count(); }, "TJSONbase is not an array and does not have Count property");
}

TEST(JSON, AssigningValueSetsTheKind) {
  TJSONbase item;
  EXPECT_EQ(item.SelfType(), jsNull);
  item.SetValue(true);
  EXPECT_EQ(item.SelfType(), jsBool);
  // Integers of different widths are all stored as 64-bit values. 4000000000 below does not fit a
  // signed 32-bit integer and would be changed by a narrower store.
  item.SetValue(static_cast<std::int16_t>(-7));
  EXPECT_EQ(item.SelfType(), jsInt);
  EXPECT_EQ(As<std::int64_t>(&item), -7);
  item.SetValue(std::uint32_t{4000000000u});
  EXPECT_EQ(As<std::int64_t>(&item), 4000000000);
  item.SetValue(1.5f);
  EXPECT_EQ(item.SelfType(), jsFloat);
  item.SetValue("текст");
  EXPECT_EQ(item.SelfType(), jsString);
  EXPECT_EQ(item.JSONText(), R"("\u0442\u0435\u043A\u0441\u0442")");
  item.SetValue(nullptr);
  EXPECT_EQ(item.SelfType(), jsNull);

  // A plain item can hold a container; it owns it but cannot write it.
  auto list = std::make_unique<TJSONlist>();
  // The pointer is taken before the move empties the unique_ptr. Value gives back this same
  // address while the item stays the owner.
  TJSONlist* raw = list.get();
  item.SetValue(std::move(list));
  EXPECT_EQ(item.SelfType(), jsList);
  EXPECT_EQ(std::get<TJSONarray*>(item.Value()), raw);
  EXPECT_THROW(item.JSONText(), TJSONError);
  // From here on raw points to a freed list and must not be used.
  item.SetValue(std::make_unique<TJSONobject>());  // the list is freed
  EXPECT_EQ(item.SelfType(), jsObject);
}

TEST(JSON, AssigningAScriptValueMapsItsType) {
  TJSONbase item;
  // Money counts as a float by kind and can be read as a double.
  item.SetValue(Variant(Currency::fromDouble(12.34)));
  EXPECT_EQ(item.SelfType(), jsFloat);
  EXPECT_EQ(As<double>(&item), 12.34);
  item.SetValue(Variant("x"));
  EXPECT_EQ(item.SelfType(), jsString);
  item.SetValue(Variant::null());
  EXPECT_EQ(item.SelfType(), jsNull);
  // This gives the item a known value, so that the last check can show the refused date did not
  // change it.
  item.SetValue(Variant(std::int64_t{5}));
  try {
    item.SetValue(Variant(TDateTime::fromDate(2024, 3, 1)));
    FAIL();
  } catch (const TJSONError& e) {
    EXPECT_STREQ(e.what(), "Invalid data type assigned to TJSONbase");
  }
  EXPECT_EQ(item.JSONText(), "5");  // a refused value leaves the item as it was
}

TEST(JSON, MoneyIsWrittenWithEveryDigit) {
  // 18 significant digits: more than a double holds.
  const Currency big = *Currency::parse("12345678901234.5678");
  const struct {
    Currency money;
    const char* text;
  } cases[] = {
      {big, "12345678901234.5678"},
      {-big, "-12345678901234.5678"},
      {*Currency::parse("0.0001"), "0.0001"},
      {*Currency::parse("12.50"), "12.5"},
      {Currency(0), "0"},
  };
  for (const auto& c : cases) {
    TJSONobject obj;
    // Add returns a pointer to the item the object now owns, so the value can be set after
    // insertion.
    obj.Add("sum", std::make_unique<TJSONbase>())->SetValue(Variant(c.money));
    // The kind is still jsFloat, yet the text comes out with all digits. Trailing zeros are
    // dropped, so 12.50 is written as 12.5.
    EXPECT_EQ(obj.Field("sum")->SelfType(), jsFloat) << c.text;
    EXPECT_EQ(obj.JSONText(), std::string("{\"sum\":") + c.text + "}");
  }
  TJSONlist list;
  // Here the money is given directly, without a Variant around it, and must keep its digits as
  // well.
  list.Add(nullptr)->SetValue(big);
  EXPECT_EQ(list.JSONText(), "[12345678901234.5678]");
}

TEST(JSON, ForEachVisitsInOrderUntilStopped) {
  auto root = Parse(R"({"a":1,"b":2,"c":3})");
  std::vector<std::string> names;
  std::string stopAt = "b";
  // The data pointer reaches the callback unchanged. The callback sets stop while visiting b, so b
  // is still recorded and c is not visited.
  root->ForEach(
      [&names](const std::string& name, TJSONbase*, void* data, bool& stop) {
        names.push_back(name);
        stop = name == *static_cast<std::string*>(data);
      },
      &stopAt);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

  // A plain function gets the list indexes as names.
  auto list = Parse("[10,20,30]");
  std::int64_t sum = 0;
  // The plus sign turns the lambda into a plain function pointer. Such a function cannot capture,
  // so the sum travels through the data pointer and ends at 0 + 20 + 60 = 80.
  list->ForEach(
      +[](const std::string& name, TJSONbase* item, void* data, bool&) {
        *static_cast<std::int64_t*>(data) += std::stoi(name) * std::get<std::int64_t>(item->Value());
      },
      &sum);
  EXPECT_EQ(sum, 0 * 10 + 1 * 20 + 2 * 30);
}
