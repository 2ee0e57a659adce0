#pragma once

// The program's own objects as scripts see them: datasets and their fields
// and parameters, data sources. (The components of the form model are
// scripts' objects through the layer of the forms.)

#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/ScriptObjects.h"

namespace qx::db {
class DataSet;
class DataSource;
class Field;
class Params;
} // namespace qx::db

namespace qx::script {

// Datasets, fields and parameters. They have no life token of their own: a
// dataset reference is valid while the dataset lives, which the program's
// query components guarantee by holding it for as long as the script runs.
Variant dataSetRef(qx::db::DataSet* ds, std::string className = "TDataSet");
Variant fieldRef(qx::db::Field* f);
Variant paramsRef(qx::db::Params* p);
// Data sources (TDataSource): a reference, and the source a reference holds
// (nullptr for nil, a freed source or an object of another class).
Variant dataSourceRef(qx::db::DataSource* s);
qx::db::DataSource* dataSourceOf(const Variant& v);
// The dataset a reference holds, nullptr when it is no dataset.
qx::db::DataSet* dataSetOf(const Variant& v);

} // namespace qx::script
