// Defaults of the print settings record (776 bytes at IniData 17744).
#include "tarncore/PrintDefaults.h"
#include <cstring>
#include <utility>

namespace {
// Fills a print settings record with starting values at fixed byte offsets, unless its first two
// doubles show that it is already filled. Get and Put copy through memcpy, so an offset needs no
// alignment for its type.
template <class T> T Get(const BYTE* rec, size_t off) { T v; std::memcpy(&v, rec + off, sizeof v); return v; }
template <class T> void Put(BYTE* rec, size_t off, T v) { std::memcpy(rec + off, &v, sizeof v); }
}  // namespace

extern "C" BOOL APIENTRY TwFillPrintDefaults(IniData* pIni) {
    if (!pIni) return FALSE;
    BYTE* rec = pIni->PrintSettings;
    if (Get<double>(rec, 0) != 0.0 || Get<double>(rec, 8) != 0.0) return FALSE;
    // These nonzero values also mark the record as filled: a second call returns FALSE.
    Put(rec, 0, 12.0); Put(rec, 8, 12.0); Put(rec, 16, 19.0); Put(rec, 24, 12.0);
    Put<LONG>(rec, 32, 0); Put<LONG>(rec, 36, 0);
    rec[304] = 0; rec[432] = 0;
    const std::pair<size_t, LONG> ints[] = {{564, 999}, {572, 1}, {576, 0}, {580, 0}, {584, 1},
                                            {588, 0},   {592, 0}, {596, 0}, {616, 1}};
    for (auto [off, value] : ints) Put<LONG>(rec, off, value);
    return TRUE;
}
