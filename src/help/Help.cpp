// Help subsystem entry points.
#include "help/Help.h"

void help::writeHelpSettings(AppContext&) {}
void help::installHelp(AppContext&, CommandTable&) {}
void help::releaseHelpViewer(AppContext&) {}
