// A module for the module tests: two exports, one listed by ordinal.
#include "os2.h"

extern "C" {
int TwTestAnswer() { return 42; }
int TwTestDouble(int x) { return 2 * x; }
extern const OS2ORDINAL Os2Ordinals[] = {{1, "TwTestAnswer"}, {7, "TwTestDouble"}, {0, nullptr}};
}
