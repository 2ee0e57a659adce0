// libFuzzer target for the JSON parser. Besides "no input crashes it", it
// checks that whatever parses writes a text that parses back to the same text,
// and that the member-name index agrees with the member list, also after
// members are deleted.

#include "core/data/JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Field(name) must find the last member of that name.
void CheckIndex(const TJSONbase& item) {
  if (item.SelfType() != jsObject && item.SelfType() != jsList) return;
  const int count = item.Count();
  for (int i = 0; i < count; ++i) {
    TJSONbase* child = item.Child(i);
    Check(child != nullptr);
    if (item.SelfType() == jsObject) {
      const std::string name = item.NameOf(i);
      int last = i;
      for (int j = i + 1; j < count; ++j)
        if (item.NameOf(j) == name) last = j;
      Check(item.Field(name) == item.Child(last));
    }
    CheckIndex(*child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TJSONarray> root;
  try {
    root = TJSONarray::CreateFromString(text);
  } catch (const TJSONError&) {
    return 0;
  }
  if (!root) return 0;
  CheckIndex(*root);

  const std::string written = root->JSONText();
  std::unique_ptr<TJSONarray> again = TJSONarray::CreateFromString(written);  // must not raise
  Check(again != nullptr);
  Check(again->JSONText() == written);

  // Delete members one by one (the input's first byte picks which) and keep
  // checking the index.
  if (auto* object = dynamic_cast<TJSONobject*>(root.get())) {
    std::size_t pick = size ? data[0] : 0;
    while (object->Count() > 0) {
      const std::string name = object->NameOf(static_cast<int>(pick++ % object->Count()));
      object->Delete(name);
      CheckIndex(*object);
    }
  }
  return 0;
}
