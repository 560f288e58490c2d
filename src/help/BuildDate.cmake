# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the build date header; run at every build, it replaces the header only when the date changed.
string(TIMESTAMP year "%Y")
string(TIMESTAMP month "%m")
string(TIMESTAMP day "%d")
math(EXPR month "${month}")
math(EXPR day "${day}")
file(WRITE "${OUT}.new"
"// The day this program was built, written by the build.
#pragma once

namespace help {

inline constexpr int buildYear = ${year};
inline constexpr int buildMonth = ${month};
inline constexpr int buildDay = ${day};

}  // namespace help
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
