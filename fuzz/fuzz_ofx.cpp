// Feeds arbitrary bytes to the brokerage reply reader, then checks what it promises of any
// reply: a failed read holds no sale, and every sale's texts stay within their bounds.

#include <cstdint>
#include <string_view>

#include "reports/OfxImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t last = 0;
    const tolvar::OfxReply reply = tolvar::ReadOfxReply(text, [&last, text](size_t done) {
        if (done < last || done > text.size()) __builtin_trap();
        last = done;
    });
    if (reply.result != tolvar::OfxReply::Result::Read && !reply.transactions.empty()) __builtin_trap();
    for (const tolvar::OfxTransaction& sale : reply.transactions) {
        if (sale.description.size() > 14 || sale.longShort.size() > 100) __builtin_trap();
        if (tolvar::OfxSelectionRow(sale).size() != 6) __builtin_trap();
    }
    tolvar::Money cents = 0;
    tolvar::ParseOfxAmount(text.substr(0, 64), cents);
    return 0;
}
