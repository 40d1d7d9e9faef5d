// Feeds a damaged return and the backup copy beside it to the program's open with recovery:
// the header checks, the offer of the backup (answered yes), the copy's own checks and its
// taking the damaged file's place. The first two bytes say where the return ends and the
// backup begins.

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzworld::World world;
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(static_cast<size_t>(data[0] | data[1] << 8), size - 2);
    const std::string path = fuzzworld::Put("damaged.ta3", data + 2, split);
    fuzzworld::Put("damaged.ta3.bk3", data + 2 + split, size - 2 - split);
    std::error_code ec;
    std::filesystem::remove(path + ".damaged", ec);
    world.ui = tolvar::ScriptedUi();
    for (int i = 0; i < 3; ++i) world.ui.QueueAnswer(tolvar::MsgAnswer::Yes);
    const bool opened = world.doc->OpenWithRecovery(path);
    // Whatever happened, some message said it unless the return simply opened.
    if (!opened && world.ui.Messages().empty()) std::abort();
    world.doc->OnNewDocument();
    return 0;
}
