// A small import plug-in for the loader's tests: it writes what it is told
// into a text that the test reads back.

#include "shell/ImportPlugin.h"

#include <string>

namespace {

std::string gLog;

void setApplication(QxImportPlugin*, void*) { gLog += "app;"; }
void setConnection(QxImportPlugin*, void* c) { gLog += c ? "conn;" : "noconn;"; }
void setRights(QxImportPlugin*, int mask) { gLog += "rights=" + std::to_string(mask) + ";"; }
void show(QxImportPlugin*) { gLog += "show;"; }
void release(QxImportPlugin*) { gLog += "release;"; }

const QxImportPluginOps kOps{nullptr, &setApplication, &setConnection, &setRights, &show, &release};
QxImportPlugin gPlugin{&kOps};

} // namespace

extern "C" {
__attribute__((visibility("default"))) void dxInitializeQuaxelImport() { gLog += "init;"; }
__attribute__((visibility("default"))) void dxFinalizeQuaxelImport() { gLog += "fin;"; }
__attribute__((visibility("default"))) QxImportPlugin* CreateQuaxelImport() { return &gPlugin; }
__attribute__((visibility("default"))) const char* TestImportPluginLog() { return gLog.c_str(); }
}
