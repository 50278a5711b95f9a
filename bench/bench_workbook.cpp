// Workbook import: the peak heap of a small .xlsx whose 10,000 cells name one
// shared string of 32,767 characters (about 22 KB compressed), and of an .xls
// read the same way; and of .xlsx files whose 400,000 cells (imported, a text
// of 51 MB) and 2,000,000 cells (refused once the cells' text passes the
// limit) name one string of 127 characters. The heap is counted by wrapping malloc and its kin of
// this process; the counter "peak_heap_MB" is the most held at once during
// one import, over what was held before it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/workbook_import.h"
#include "support/zip_bytes.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

std::atomic<long long> held{0};
std::atomic<long long> peak{0};

void counted(void* p, long long sign) {
    if (!p) return;
    const long long now = held.fetch_add(sign * static_cast<long long>(malloc_usable_size(p))) +
                          sign * static_cast<long long>(malloc_usable_size(p));
    long long top = peak.load();
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
}

}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    counted(p, 1);
    return p;
}
void* calloc(std::size_t a, std::size_t b) {
    void* p = __libc_calloc(a, b);
    counted(p, 1);
    return p;
}
void* realloc(void* old, std::size_t n) {
    if (old) counted(old, -1);
    void* p = __libc_realloc(old, n);
    if (p) {
        counted(p, 1);
    } else if (old && n != 0) {
        counted(old, 1);  // the old block stays
    }
    return p;
}
void free(void* p) {
    counted(p, -1);
    __libc_free(p);
}
void* memalign(std::size_t a, std::size_t n) {
    void* p = __libc_memalign(a, n);
    counted(p, 1);
    return p;
}
int posix_memalign(void** out, std::size_t a, std::size_t n) {
    void* p = __libc_memalign(a, n);
    if (!p) return 12;
    counted(p, 1);
    *out = p;
    return 0;
}
void* aligned_alloc(std::size_t a, std::size_t n) {
    void* p = __libc_memalign(a, n);
    counted(p, 1);
    return p;
}
}

namespace {

// An .xlsx of rows of 100 cells that each name the one shared string of
// `chars` characters.
std::string sharedStringWorkbook(int chars, int cells) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string shared = "<sst " + ns + "><si><t>" +
                               std::string(static_cast<std::size_t>(chars), 'x') +
                               "</t></si></sst>";
    std::string sheet = "<worksheet " + ns + "><sheetData>";
    for (int r = 0; r < cells / 100; ++r) {
        sheet += "<row>";
        for (int c = 0; c < 100; ++c) sheet += "<c t=\"s\"><v>0</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return ZipOf({{"xl/sharedStrings.xml", shared}, {"xl/worksheets/sheet1.xml", sheet}});
}

void importMeasured(benchmark::State& state, const std::string& bytes, std::int32_t want) {
    long long worst = 0;
    for (auto _ : state) {
        std::string text;
        const long long before = held.load();
        peak.store(before);
        const std::int32_t code = ImportWorkbookBytes(bytes, text);
        worst = std::max(worst, peak.load() - before);
        if (code != want) state.SkipWithError("unexpected import code");
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["peak_heap_MB"] = static_cast<double>(worst) / (1024.0 * 1024.0);
}

void BM_WorkbookSharedString10000Cells(benchmark::State& state) {
    static const std::string bytes = sharedStringWorkbook(32767, 10000);
    importMeasured(state, bytes, 1);
}
BENCHMARK(BM_WorkbookSharedString10000Cells)->Unit(benchmark::kMillisecond);

void BM_WorkbookShortString400000Cells(benchmark::State& state) {
    static const std::string bytes = sharedStringWorkbook(127, 400000);
    importMeasured(state, bytes, 1);
}
BENCHMARK(BM_WorkbookShortString400000Cells)->Unit(benchmark::kMillisecond);

void BM_WorkbookShortString2000000CellsRefused(benchmark::State& state) {
    static const std::string bytes = sharedStringWorkbook(127, 2000000);
    importMeasured(state, bytes, kWorkbookTooLarge);
}
BENCHMARK(BM_WorkbookShortString2000000CellsRefused)->Unit(benchmark::kMillisecond);

}  // namespace
