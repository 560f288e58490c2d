// Preview and search entry points.
#include "preview/Preview.h"

void preview::installPreview(AppContext&, CommandTable&) {}
void search::installSearch(AppContext&, CommandTable&) {}
