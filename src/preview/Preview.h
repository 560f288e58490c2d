// Web previews and search and replace: the commands they add.
#pragma once

struct AppContext;
class CommandTable;

namespace preview {
// View As Web, Refresh View, External View.
void installPreview(AppContext& ctx, CommandTable& table);
}  // namespace preview

namespace search {
// Search, Search Again.
void installSearch(AppContext& ctx, CommandTable& table);
}  // namespace search
