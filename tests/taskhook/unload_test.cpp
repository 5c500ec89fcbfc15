// TASKHOOK loaded by name: the exports are found, and unloading the library
// ends its watch.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "platform/testing/scripted_ui.h"

namespace {

using InstallFn = int16_t (*)(MAVO_HWND, uint16_t, int32_t);

TEST(TaskHookLibrary, ExportsAndUnload) {
    // Declared before the library is loaded and still alive after it is unloaded, so a late
    // message would be caught by the poster.
    mavo::testing::HeadlessServices services;
    std::string path = std::string(MAVO_BINARY_DIR) + "/lib/libtaskhook.so";
    // RTLD_NOW resolves the library's functions at loading, so a missing one fails here and not at
    // a later call.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"NOTIFYPROC", "INSTALLNOTIFY", "UNINSTALLNOTIFY"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // dlsym gives an untyped address, so InstallFn has to be kept equal to the exported signature
    // by hand.
    auto install = reinterpret_cast<InstallFn>(dlsym(lib, "INSTALLNOTIFY"));
    ASSERT_NE(install, nullptr);

    taskhook::testing::Child watched;
    EXPECT_NE(install(reinterpret_cast<MAVO_HWND>(uintptr_t{0x70}), 0x522, watched.Pid()), 0);
    // The child still runs and UNINSTALLNOTIFY has not been called, so the unloading itself must
    // end the watch. `install` must not be called from here on.
    EXPECT_EQ(dlclose(lib), 0);
    watched.End();
    watched.Reap();
    EXPECT_TRUE(services.poster.WaitAndTakeAll(500).empty()) << "the watch ended with the library";
}

}  // namespace
