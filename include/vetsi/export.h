// VETSI_REALTEXT_API marks the library's interface. The shared library is
// built with every symbol hidden unless marked, so that what it exports is this
// interface and no internal helper that a later version may drop or change.
// The static library and its users need no marking; the mark is harmless to
// them.
#pragma once

#include "vetsi/version.h"

#if defined(_WIN32)
#if defined(VETSI_REALTEXT_BUILDING_DLL)
#define VETSI_REALTEXT_API __declspec(dllexport)
#else
#define VETSI_REALTEXT_API
#endif
#elif defined(__GNUC__)
#define VETSI_REALTEXT_API __attribute__((visibility("default")))
#else
#define VETSI_REALTEXT_API
#endif
