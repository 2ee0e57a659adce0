#pragma once

#include "platform/value/Currency.h"
