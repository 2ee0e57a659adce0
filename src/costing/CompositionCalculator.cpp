#include "costing/CompositionCalculator.h"
