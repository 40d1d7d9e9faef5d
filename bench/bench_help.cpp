// Help search: building the full-text index of the largest help book and searching it as the
// user types (a word being typed, whole words, a phrase). Goal: a search under 20 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "help/HelpBook.h"
#include "help/HelpSearch.h"
#include "platform/AppPaths.h"

namespace {

// The largest help book of the program folder.
std::string LargestBook() {
    std::string best;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tolvar::AppPaths::ExecutableDir(), ec)) {
        if (entry.path().extension() != ".DAT") continue;
        tolvar::CHelpBook book;
        if (!book.Open(entry.path().string()) || book.Topics().empty()) continue;
        if (entry.file_size(ec) > bestSize) {
            bestSize = entry.file_size(ec);
            best = entry.path().string();
        }
    }
    return best;
}

const tolvar::HelpSearchIndex& Index() {
    static const tolvar::HelpSearchIndex index = [] {
        tolvar::HelpSearchIndex built;
        tolvar::CHelpBook book;
        if (book.Open(LargestBook())) built.AddBook(book);
        return built;
    }();
    return index;
}

void BM_HelpIndexLargestBook(benchmark::State& state) {
    tolvar::CHelpBook book;
    if (!book.Open(LargestBook())) {
        state.SkipWithError("no help book in the program folder");
        return;
    }
    for (auto _ : state) {
        tolvar::HelpSearchIndex index;
        index.AddBook(book);
        benchmark::DoNotOptimize(index.TermCount());
    }
    state.counters["pages"] = static_cast<double>(Index().PageCount());
    state.counters["terms"] = static_cast<double>(Index().TermCount());
}
BENCHMARK(BM_HelpIndexLargestBook)->Unit(benchmark::kMillisecond);

void BM_HelpSearchLargestBook(benchmark::State& state, const char* query) {
    const tolvar::HelpSearchIndex& index = Index();
    if (index.PageCount() == 0) {
        state.SkipWithError("no help book in the program folder");
        return;
    }
    size_t found = 0;
    for (auto _ : state) {
        auto hits = index.Search(query);
        found = hits.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_HelpSearchLargestBook, typing_d, "d")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpSearchLargestBook, typing_tax, "tax")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpSearchLargestBook, word_income, "income ")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpSearchLargestBook, phrase, "social security number ")->Unit(benchmark::kMicrosecond);

}  // namespace
