#pragma once

// One QApplication for a whole test run, on the offscreen platform unless
// another one is asked for (QT_QPA_PLATFORM=xcb under Xvfb). Header only:
// the shared test library does not link Qt, the Qt test programs do.
//
// A test program registers it once at namespace scope:
//   const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("my_tests"));

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QtTestEnvironment : public ::testing::Environment {
public:
    explicit QtTestEnvironment(std::string programName) : name_(std::move(programName)) {}

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        argv_[0] = name_.data();
        qapp_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { qapp_.reset(); }

private:
    std::string name_;
    // QApplication keeps references to argc and argv for its whole life.
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qapp_;
};
