// The module's one export: the host finds the input-module record through it.
#include "host/in_module.h"

#if defined(_WIN32)
#define OMBRIX_EXPORT
#else
#define OMBRIX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" OMBRIX_EXPORT host::In_Module* OMBRIX_CDECL winampGetInModule2() {
  return &host::inModule;
}
