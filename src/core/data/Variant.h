#pragma once

#include "platform/value/Variant.h"
