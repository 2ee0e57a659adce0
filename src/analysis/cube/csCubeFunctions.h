#pragma once

// `TcsCubeFunctions`: the script module of the cube. Scripts define the
// dimensions, key fields and totals of a cube over a dataset, build it, show
// it in "Просмотр куба", read its cells, and load and save cubes and their
// schemas; the memory datasets of a cell's records are `TcsMemDataSet`.

#include "core/data/Variant.h"

#include <memory>

class TcsCube;

// Registers the module class (the module's descriptor does it at start).
void RegisterCubeScriptFunctions();

// A cube as a script refers to it: the reference shares the cube.
Variant CubeScriptRef(std::shared_ptr<TcsCube> Cube);
std::shared_ptr<TcsCube> CubeOfScriptRef(const Variant& V);
