#pragma once

#include <string>
#include <vector>

// The names of the living connections that have one, the main connection
// first: what a query's DatabaseName may name besides the local aliases.
std::vector<std::string> ConnectionNames();
