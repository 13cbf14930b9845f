// Both platform libraries carry this symbol so that a loader can tell them
// apart from a foreign library of the same name.
extern "C" const char* Os2LayerVersion() { return "1.0"; }
