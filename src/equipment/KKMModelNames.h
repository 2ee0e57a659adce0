#pragma once

// The fiscal registers' model names by model number (the number a
// workstation stores): 0 none, 1 and 2 kept blank, then the models the
// cash desk drives. The equipment card lists them, the register's kind is
// named from them, and the hotel's workstations offer them.

#include <string>
#include <vector>

const std::vector<std::string>& KKMModelNames();
// The name of a driven model (3 and up); empty for the others.
std::string KKMModelName(int Model);
