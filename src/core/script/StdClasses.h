#pragma once

// Objects of the engine's standard classes that host code reads and makes:
// string lists (TStrings/TStringList), streams (TStream, TMemoryStream,
// TFileStream), lists (TList), XML documents.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/ScriptObjects.h"

namespace qx::ui {
class Component;
}

namespace qx::script {

// A string list: its own lines, or the lines of a component's multi-line
// property (Memo1.Lines, ComboBox1.Items) read and written through it.
class StringsObject : public ScriptObject {
public:
    explicit StringsObject(std::string className = "TStringList");
    StringsObject(qx::ui::Component* component, std::string property);
    void* address() const noexcept override;
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return "TStrings"; }
    bool free() override;

    // The lines (for a component: as it holds them now) and writing them back.
    std::vector<std::string>& lines();
    std::vector<Variant>& objects();
    void store();

    bool sorted = false;
    int duplicates = 0;  // 0 dupIgnore, 1 dupAccept, 2 dupError
    bool caseSensitive = false;
    std::string delimiter = ",";
    std::string quoteChar = "\"";
    std::string nameValueSeparator = "=";

    int compare(const std::string& a, const std::string& b) const;
    int add(const std::string& s, Variant object = Variant::nil());
    int indexOf(const std::string& s);
    bool find(const std::string& s, int& index);
    std::string text();
    void setText(const std::string& text);
    std::string delimitedText(char delimiter);
    void setDelimitedText(const std::string& text, char delimiter);

private:
    std::string class_;
    qx::ui::Component* component_ = nullptr;
    std::weak_ptr<void> componentAlive_;
    std::string property_;
    bool freed_ = false;
    std::vector<std::string> lines_;
    std::vector<Variant> objects_;
};

Variant newStringList();
StringsObject* stringsOf(const Variant& v);

// A stream of bytes with a position. A file stream reads its file when made
// and writes it back when freed (or when its last reference goes).
class StreamObject : public ScriptObject {
public:
    explicit StreamObject(std::string className = "TMemoryStream") : class_(std::move(className)) {}
    ~StreamObject() override;
    void* address() const noexcept override { return freed_ ? nullptr : const_cast<StreamObject*>(this); }
    std::string className() const override { return class_; }
    std::string baseClassName() const override { return "TStream"; }
    bool free() override;

    std::string bytes;
    std::size_t position = 0;
    void write(const std::string& data);
    std::string read(std::size_t count);

    // File streams.
    std::string fileName;
    bool writeBack = false;
    void flush();

private:
    std::string class_;
    bool freed_ = false;
};

Variant newMemoryStream();
StreamObject* streamOf(const Variant& v);

}  // namespace qx::script
namespace qx::ui {
class TreeView;
class TreeNode;
}  // namespace qx::ui
namespace qx::script {
// A tree node of the form model as scripts see it (TTreeNode).
Variant treeNodeRef(qx::ui::TreeView* tree, qx::ui::TreeNode* node);

// Registers the engine's standard classes into a unit (part of the engine's
// own modules).
class Unit;
void registerStdClasses(Unit& unit);

} // namespace qx::script
