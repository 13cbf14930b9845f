/*
 * Finds a month by comparing a word's first three letters, upper-cased, with each table row, so
 * "june" and "Junk" both give 6 and text after the third letter is ignored.
 */
#include "ftpfs/listing/MonthTable.h"

namespace skiffd {

const char kMonthTable[12][4] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int MonthOfWord(std::string_view word) {
    if (word.size() < 3) return 0;
    char up[3];
    for (int i = 0; i < 3; ++i) {
        char c = word[i];
        up[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    for (int m = 0; m < 12; ++m)
        if (up[0] == kMonthTable[m][0] && up[1] == kMonthTable[m][1] && up[2] == kMonthTable[m][2]) return m + 1;
    return 0;
}

}  // namespace skiffd
