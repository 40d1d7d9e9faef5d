// Feeds arbitrary bytes as last year's return to the prior-year import, into a new return.

#include <cstdint>

#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzworld::World world;
    const std::string path = fuzzworld::Put("last.ta2", data, size);
    world.ui = tolvar::ScriptedUi();
    world.doc->ImportPriorYear(path, true);
    world.doc->OnNewDocument();
    return 0;
}
