// A vendor driver as a plug-in: one property and one method with an out
// argument. It uses only what the driver surface's headers define inline,
// as a plug-in built apart from the program must.
#include "platform/devices/AutomationDriver.h"

namespace {

class TestDriver final : public qx::devices::AutomationDriver {
public:
    explicit TestDriver(std::string name) : name_(std::move(name)) {}
    std::string driverName() const override { return name_; }
    Variant get(std::string_view property) override {
        code_ = property == "Value" ? 0 : -1;
        return value_;
    }
    void set(std::string_view property, const Variant& value) override {
        code_ = property == "Value" ? 0 : -1;
        if (code_ == 0) value_ = value;
    }
    Variant call(std::string_view method, std::vector<Variant>& args) override {
        // Twice(n): n becomes 2n, the answer is true.
        if (method != "Twice" || args.size() != 1 || !args[0].asInt()) {
            code_ = -12;
            return Variant(false);
        }
        args[0] = Variant(*args[0].asInt() * 2);
        code_ = 0;
        return Variant(true);
    }
    int resultCode() const override { return code_; }

private:
    std::string name_;
    Variant value_;
    int code_ = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) qx::devices::AutomationDriver* quaxel_create_driver(const char* name) {
    return std::string_view(name) == "Test.Driver" ? new TestDriver(name) : nullptr;
}
