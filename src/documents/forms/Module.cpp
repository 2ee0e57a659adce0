// The document entry forms: the form of goods documents and its cards. The
// register, the script document object, the order commands and the goods
// movement frames open it through the links this module sets.

#include "core/data/Module.h"
#include "documents/DocFormLinks.h"
#include "documents/ReestrCommands.h"
#include "documents/forms/DocLargeKartSchema.h"
#include "documents/forms/FrmDoc.h"
#include "goods/KartHooks.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_documents_forms() {
    using namespace qx::modules;
    Module m;
    m.Name = "documents_forms";
    m.Depends = {"documents", "stock", "equipment", "payments", "exchange", "loyalty"};
    // The deficiency records of the goods-selection card.
    m.Schema = {schema::largeKartSchema};
    // The register's view, new, edit, copy and header commands open the
    // document form.
    m.WindowHooks.push_back({.Name = "the document form of the registers", .Install = [] {
                             ReestrLinks().OpenDoc = [](TfrmReestr& Reestr, int Mode) {
                                 return MainShop && ReestrOpenDoc(*MainShop, Reestr, Mode);
                             };
                         }});
    // A stored document by id (the order commands), and the script document
    // object's own form.
    m.WindowHooks.push_back({.Name = "the document form of stored and script documents", .Install = [] {
                             DocFormLinks().OpenDoc = [](TShop& Shop, int IdDoc, bool ViewOnly) {
                                 return OpenDoc(Shop, IdDoc, ViewOnly);
                             };
                             DocFormLinks().ShowDocument = ShowScriptDocument;
                         }});
    // The goods movement frames open a listed document for viewing.
    m.WindowHooks.push_back({.Name = "the documents of goods movements", .Install = [] {
                             KartHooks().ViewDocument = [](int IdDoc) {
                                 if (MainShop && IdDoc > 0) OpenDoc(*MainShop, IdDoc, true);
                             };
                         }});
    // The remote-help program the goods-selection card's "Помощь" starts
    // (an absolute path; empty: the button is hidden).
    m.Settings.push_back(
        {"ДОКУМЕНТ", {{"RemoteHelpProgram", SettingKind::Text, "", "Программа удаленной помощи (полный путь)"}}});
    RegisterModule(std::move(m));
}
