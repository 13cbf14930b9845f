/*
 * Keeps one shared state record, built on the first call.
 */
#include "MainState.h"

MainState& EditorMain() {
    static MainState state;
    return state;
}
