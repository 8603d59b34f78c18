// The native module file as a host loads it: every symbol resolves at load time, the export is
// found by name, and the record it gives is the module's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/host_interface.h"

namespace {

TEST(ModuleFile, LoadsAndGivesItsRecord) {
  void* module = dlopen(OMBRIX_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getModule = reinterpret_cast<In_Module* (*)()>(dlsym(module, "winampGetInModule2"));
  ASSERT_NE(getModule, nullptr);
  In_Module* record = getModule();
  EXPECT_EQ(record->version, 0x100);
  EXPECT_STREQ(record->description, "Ombrix v0.3 (x86)");
  EXPECT_EQ(dlsym(module, "inModule"), nullptr);
  dlclose(module);
}

}  // namespace
