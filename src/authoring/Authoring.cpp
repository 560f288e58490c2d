// Authoring entry point.
#include "authoring/Authoring.h"

void authoring::installAuthoring(AppContext&, CommandTable&) {}
