// Feeds arbitrary bytes as a return file to the program's own open (module and form maps,
// copy data and its conversion from other data versions, history records, line item details,
// password, APPDATA), then saves what opened and opens that again: a return the program has
// saved must always open whole. Seeds: real returns of every size (tests/corpus/return).

#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzworld::World world;
    tolvar::CTaxDoc& doc = *world.doc;
    const std::string path = fuzzworld::Put("in.ta3", data, size);
    world.ui = tolvar::ScriptedUi();
    world.ui.QueueReply(std::string("secret"));  // a password, if the return asks for one
    doc.OpenWithRecovery(path);
    // What opened, whole or in part, is saved and read back.
    const std::string saved = (fuzzworld::Scratch() / "out.ta3").string();
    if (doc.OnSaveDocument(saved)) {
        world.ui = tolvar::ScriptedUi();
        world.ui.QueueReply(std::string("secret"));
        world.ui.QueueReply(std::string("secret"));
        if (!doc.OpenWithRecovery(saved) || doc.IsUntitled() || !doc.GetLastLoadInfo().problems.empty()) std::abort();
    }
    doc.OnNewDocument();
    return 0;
}
