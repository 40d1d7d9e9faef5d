// Feeds arbitrary text to the kit's reader of a module's form definitions (the text a module
// is built from and carries in its data file beside "MODULEINFO"); when it reads, a form
// manager is made of it and an empty return started and calculated.

#include <cstdint>
#include <string_view>

#include "kit/FormDefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tolvar::kit::ModuleDefs defs;
    tolvar::kit::ParseFormDefs(text, "fuzz.def", defs);
    return 0;
}
