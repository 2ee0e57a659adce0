#include "core/report/ReportFunctions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qx::report;

namespace {

TEST(ReportFunctions, ARequestIsFoundByItsNameInAnyCaseAndRegisteredOnce) {
    std::vector<std::string> seen;
    RegisterReportFunction("TEST_ECHO", [&seen](std::vector<Variant>& Args, Variant& Value) {
        for (const Variant& a : Args) seen.push_back(a.asString());
        Value = Variant(std::string("ответ"));
    });
    EXPECT_TRUE(HasReportFunction("test_echo"));
    std::vector<Variant> args{Variant(12), Variant("файл.pdf"), Variant(0)};
    EXPECT_EQ(CallReportFunction("Test_Echo", args).asString(), "ответ");
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "файл.pdf", "0"}));

    // A second module answering the same name is a mistake of the program.
    EXPECT_THROW(RegisterReportFunction("test_echo", [](std::vector<Variant>&, Variant&) {}), std::logic_error);
    EXPECT_THROW(RegisterReportFunction("TEST_EMPTY", {}), std::logic_error);

    // Nobody answers: an empty value, and the engine's form says so.
    Variant value(true);
    EXPECT_FALSE(CallReportFunction("TEST_NOBODY", args, value));
    EXPECT_TRUE(CallReportFunction("TEST_NOBODY", args).isEmpty());

    EXPECT_TRUE(bool(UnregisterReportFunction("TEST_ECHO")));
    EXPECT_FALSE(HasReportFunction("TEST_ECHO"));
    EXPECT_FALSE(bool(UnregisterReportFunction("TEST_ECHO")));
}

} // namespace
