#pragma once

// One QApplication for a whole test run, on the offscreen platform unless
// another one is asked for (QT_QPA_PLATFORM=xcb under Xvfb). Header only:
// the shared test library does not link Qt, the Qt test programs do.
//
// A test program registers it once at namespace scope:
//   const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("my_tests"));

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

class QtTestEnvironment : public ::testing::Environment {
public:
    explicit QtTestEnvironment(std::string programName) : name_(std::move(programName)) {}

    void SetUp() override {
        // The offscreen screen has a set size, 800 x 800 pixels (the
        // platform's own default, named here so that tests of windows
        // larger than the screen know what they meet).
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen") {
            config_ = QDir::temp().filePath(QStringLiteral("quaxel-offscreen-%1.json").arg(QCoreApplication::applicationPid()));
            QFile file(config_);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(R"({"screens":[{"name":"offscreen","x":0,"y":0,"width":800,"height":800}]})");
                file.close();
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config_.toLocal8Bit());
            } else {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
        }
        // The offscreen platform says so at every raise, grab and size hint;
        // thousands of such lines would bury a failing test's own words.
        previous_ = qInstallMessageHandler(&QtTestEnvironment::filter);
        argv_[0] = name_.data();
        qapp_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        qapp_.reset();
        if (!config_.isEmpty()) QFile::remove(config_);
    }

private:
    static inline QtMessageHandler previous_ = nullptr;
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1String("This plugin does not support"))) return;
        if (previous_)
            previous_(type, context, message);
        else
            fprintf(stderr, "%s\n", qPrintable(message));
    }
    std::string name_;
    // QApplication keeps references to argc and argv for its whole life.
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qapp_;
    QString config_;
};
