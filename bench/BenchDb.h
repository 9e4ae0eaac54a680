#pragma once
// The shop every benchmark starts from is the tests' own fixture: a fresh default database in
// a temporary folder that stands in for the executable's folder, "admin" logged in.
#include "TestSupport.h"

inline void BenchOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
