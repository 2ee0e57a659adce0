#pragma once

// The program's own JSON documents: items, arrays and objects with named
// members, a tolerant parser and a compact writer. Scripts build requests and
// read web-service answers with it, so the class and member names are the
// ones scripts know.
//
// Text is UTF-8 throughout. Input in code page 1251 is converted to UTF-8
// before it reaches the parser; the writer produces pure ASCII (everything
// outside 32..126 is written as a \u escape).

#include "core/data/Hashes.h"
#include "core/data/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

enum TJSONtype : std::uint8_t {
  jsNull = 0,
  jsBool = 1,
  jsInt = 2,
  jsFloat = 3,
  jsString = 4,
  jsList = 5,
  jsObject = 6,
};

// Every error of the parser and of the object model.
class TJSONError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TJSONarray;
class TJSONlist;
class TJSONobject;
class TJSONbase;

// Receives the text of a document while it is written.
class JSONTextBuilder {
public:
  JSONTextBuilder() { text_.reserve(InitialCapacity); }
  void Append(char c) { text_.push_back(c); }
  void Append(std::string_view s) { text_.append(s); }
  const std::string& Text() const { return text_; }
  std::string TakeText() { return std::move(text_); }

  static constexpr std::size_t InitialCapacity = 50000;

private:
  std::string text_;
};

// What `Value` reads: Null, a Boolean, a 64-bit integer, a double, a text, or
// the container a plain item refers to (jsList/jsObject).
using TJSONvalue = std::variant<std::monostate, bool, std::int64_t, double, std::string, TJSONarray*>;

// Callbacks of ForEach: (member name, item, user data, stop flag). For a list
// the name is the item's index in decimal.
using TJSONIterator = void (*)(const std::string& name, TJSONbase* item, void* userData, bool& stop);
using TJSONIteratorObj = std::function<void(const std::string& name, TJSONbase* item, void* userData, bool& stop)>;

// An item of a document.
class TJSONbase {
public:
  // A jsNull item. The parent is recorded only; the item is not added to it.
  explicit TJSONbase(TJSONarray* AParent = nullptr);
  TJSONbase(const TJSONbase&) = delete;
  TJSONbase& operator=(const TJSONbase&) = delete;
  virtual ~TJSONbase();

  // The container given at creation (adding the item elsewhere does not change it).
  virtual TJSONarray* Parent() const;
  virtual TJSONtype SelfType() const;

  virtual TJSONvalue Value() const;
  // Assigning sets the kind from the type of the value.
  void SetValue(std::nullptr_t);
  void SetValue(std::monostate);
  void SetValue(bool b);
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  void SetValue(T i) {
    SetInteger(static_cast<std::int64_t>(i));
  }
  void SetValue(double d);
  void SetValue(float d) { SetValue(static_cast<double>(d)); }
  void SetValue(std::string_view s);
  void SetValue(const char* s) { SetValue(std::string_view(s)); }
  void SetValue(const std::string& s) { SetValue(std::string_view(s)); }
  // Money is a jsFloat that keeps its decimal digits: it is written as its
  // exact decimal text (12345678901234.5678), never through a double.
  void SetValue(Currency m);
  // A loosely typed value as scripts pass it: unassigned or Null give jsNull,
  // money a jsFloat as above; a date has no JSON form and raises TJSONError.
  void SetValue(const Variant& v);
  // The item takes the container over (a list or an object); a container it
  // held before is freed.
  void SetValue(std::unique_ptr<TJSONarray> container);

  // Compact JSON text of the item.
  std::string JSONText() const;
  virtual void WriteJSON(JSONTextBuilder& out) const;

  // Containers only: on a plain item these raise TJSONError.
  virtual TJSONbase* Child(int Index) const;
  virtual void SetChild(int Index, std::unique_ptr<TJSONbase> A);
  virtual TJSONbase* Field(std::string_view Name) const;
  virtual void SetField(std::string_view Name, std::unique_ptr<TJSONbase> A);
  virtual std::string NameOf(int Index) const;
  virtual int Count() const;

protected:
  using Stored = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                              std::unique_ptr<TJSONarray>, Currency>;
  virtual void Assign(Stored value);
  void SetInteger(std::int64_t i);

  // Text of a number or string item, shared with the containers' writers.
  static void WriteString(JSONTextBuilder& out, std::string_view text);

private:
  TJSONtype kind_ = jsNull;
  Stored value_;
  TJSONarray* parent_;
};

// A container of items: owns them and frees them with itself.
class TJSONarray : public TJSONbase {
public:
  explicit TJSONarray(TJSONarray* AParent = nullptr);
  ~TJSONarray() override;

  // The root of the parsed text (a TJSONlist or a TJSONobject), or null for
  // an empty or blank text. Malformed text raises TJSONError.
  static std::unique_ptr<TJSONarray> CreateFromString(std::string_view s);
  // The same for a text from outside, within a budget of items: a text that
  // may hold more than MaxItems is refused (TJSONError) before any item is
  // made, since an item of two bytes ("{}") costs hundreds once parsed.
  static std::unique_ptr<TJSONarray> CreateFromString(std::string_view s, std::size_t MaxItems);
  // At least the number of items the text holds, counted without making any.
  static std::size_t ItemBound(std::string_view s);

  // Nesting deeper than this is refused by the parser: a hostile answer must
  // not exhaust the stack.
  static constexpr int MaxDepth = 512;

  // A container has no value of its own.
  TJSONvalue Value() const override;

  int Count() const override;
  // The item, or null outside 0..Count-1.
  TJSONbase* Child(int Index) const override;
  // Replaces (and frees) the item; null puts a jsNull item there.
  void SetChild(int Index, std::unique_ptr<TJSONbase> A) override;

  virtual void Clear() = 0;
  void ForEach(TJSONIterator Iterator, void* UserData) const;
  template <class F>
    requires(!std::is_convertible_v<F, TJSONIterator>)
  void ForEach(F&& Iterator, void* UserData) const {
    ForEachItem(TJSONIteratorObj(std::forward<F>(Iterator)), UserData);
  }

protected:
  void Assign(Stored value) override;
  virtual void ForEachItem(const TJSONIteratorObj& Iterator, void* UserData) const = 0;
  void CheckIndex(int Index) const;
  std::unique_ptr<TJSONbase> NullItem();

  std::vector<std::unique_ptr<TJSONbase>> items_;
};

// An array of items.
class TJSONlist : public TJSONarray {
public:
  explicit TJSONlist(TJSONarray* AParent = nullptr);

  TJSONtype SelfType() const override { return jsList; }
  void WriteJSON(JSONTextBuilder& out) const override;
  void Clear() override;

  // Appends the item (null appends a new jsNull item); returns it.
  TJSONbase* Add(std::unique_ptr<TJSONbase> A);
  TJSONbase* AddBoolean(bool B);
  TJSONbase* AddInteger(std::int64_t I);
  TJSONbase* AddDouble(double D);
  TJSONbase* AddString(std::string_view S);
  // Frees and removes the item.
  void Delete(int Index);
  // Takes the item out of the list; the caller owns it.
  std::unique_ptr<TJSONbase> Remove(int Index);

  // Lists are indexed by number only.
  TJSONbase* Field(std::string_view Name) const override;
  void SetField(std::string_view Name, std::unique_ptr<TJSONbase> A) override;
  std::string NameOf(int Index) const override;

protected:
  void ForEachItem(const TJSONIteratorObj& Iterator, void* UserData) const override;
};

// An object: items with member names. Names may repeat; lookups by name then
// find the member added last.
class TJSONobject : public TJSONarray {
public:
  explicit TJSONobject(TJSONarray* AParent = nullptr);

  TJSONtype SelfType() const override { return jsObject; }
  void WriteJSON(JSONTextBuilder& out) const override;
  void Clear() override;

  // Appends a member, also when the name exists already; returns the item.
  TJSONbase* Add(std::string_view Key, std::unique_ptr<TJSONbase> A);
  TJSONbase* AddBoolean(std::string_view Key, bool B);
  TJSONbase* AddInteger(std::string_view Key, std::int64_t I);
  TJSONbase* AddDouble(std::string_view Key, double D);
  TJSONbase* AddString(std::string_view Key, std::string_view S);
  // Frees and removes the member (nothing when absent).
  void Delete(std::string_view Key);
  // Takes the member's item out; the caller owns it. Null when absent.
  std::unique_ptr<TJSONbase> Remove(std::string_view Key);

  // The member of that name, null when absent.
  TJSONbase* Field(std::string_view Name) const override;
  // Replaces the member's item in place, or appends a new member.
  void SetField(std::string_view Name, std::unique_ptr<TJSONbase> A) override;
  std::string NameOf(int Index) const override;

protected:
  void ForEachItem(const TJSONIteratorObj& Iterator, void* UserData) const override;

private:
  static void CheckKey(std::string_view Key);
  // Takes the member at the position out of items, names and index.
  std::unique_ptr<TJSONbase> TakeAt(int Index);

  std::vector<std::string> names_;
  TIntegerHash index_;
};
