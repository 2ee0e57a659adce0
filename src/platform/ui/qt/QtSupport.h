#pragma once

// The conversions between the form model and Qt shared by the presenter's
// files live in QtConvert.h; this name is kept for the files that use it.

#include "platform/ui/qt/QtConvert.h"

#include <QApplication>
#include <QPalette>
