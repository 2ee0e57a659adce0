#pragma once

#include <string>

// Puts the program's function library into the script engine and tells it
// what it reads from the program (the main window, the enterprise database's
// name). Done once at start, before the first script runs; the returned text
// says what the engine offers ("script engine: 412 functions, 298 classes").
std::string startScriptHost(const std::string& databaseName);
