#pragma once

#include "platform/value/DateTime.h"
