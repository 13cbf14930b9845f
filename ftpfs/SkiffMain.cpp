// skiffd: the FTP file-system daemon.
#include "DaemonMain.h"

int main(int argc, char** argv) { return skiffd::DaemonMain(argc, argv); }
