#pragma once

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

namespace qx::ui::test {

// Every test starts from an application with no forms, no queued answers
// and the scripted (test) mode, and leaves it so.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
};

} // namespace qx::ui::test
