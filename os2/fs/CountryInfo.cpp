// DosQueryCtryInfo: the locale's national settings in the platform's record.
#include "os2/fs/NationalSettings.h"
#include "os2/codepage.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <algorithm>
#include <cstring>

namespace {
// Text too long for the field is cut to N - 1 bytes, so the ending zero always fits.
template <size_t N> void Put(char (&field)[N], const std::string& text) {
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}
}  // namespace

APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual) {
    if (!pcc || !pci || !pcbActual) return ERROR_INVALID_PARAMETER;
    os2::fs::NationalSettings s = os2::fs::ReadNationalSettings();
    // The first entry that DosQueryCp gives is the process code page; the other two are not used.
    ULONG cps[3] = {};
    ULONG cbCps = 0;
    DosQueryCp(sizeof cps, cps, &cbCps);
    // A country or code page of 0 asks for the current one. Any other value must equal it, as only
    // the current settings can be given.
    if ((pcc->country && pcc->country != ULONG(s.country)) || (pcc->codepage && pcc->codepage != cps[0]))
        return ERROR_NO_COUNTRY_OR_CODEPAGE;
    COUNTRYINFO ci{};
    ci.country = ULONG(s.country);
    ci.codepage = cps[0];
    ci.fsDateFmt = ULONG(s.dateOrder);
    // A currency name that does not fit becomes "$" instead of being cut in the middle.
    Put(ci.szCurrency, s.currency.size() < sizeof ci.szCurrency ? s.currency : "$");
    Put(ci.szThousandsSeparator, s.thousandSep);
    Put(ci.szDecimal, s.decimalSep);
    Put(ci.szDateSeparator, s.dateSep);
    Put(ci.szTimeSeparator, s.timeSep);
    ci.fsCurrencyFmt = UCHAR(s.currencyAfter ? 1 : 0);
    ci.cDecimalPlace = 2;
    ci.fsTimeFmt = UCHAR(s.twelveHour ? 0 : 1);
    // The list separator must differ from the decimal sign: with a decimal comma, 1,5 and 2,5 are
    // listed as 1,5;2,5.
    Put(ci.szDataSeparator, s.decimalSep == "," ? ";" : ",");
    // A short buffer gets the first cb bytes of the record and no error.
    ULONG n = std::min<ULONG>(cb, sizeof ci);
    std::memcpy(pci, &ci, n);
    *pcbActual = n;
    return NO_ERROR;
}
