#pragma once

#include "platform/value/NumberText.h"
