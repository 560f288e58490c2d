// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide shared OpenGL context the web engine needs, made when the first page is shown.
#pragma once

namespace preview {

// Makes the shared context and marks the program as sharing it, unless that was
// done already. Called just before the browser module first loads.
void provideSharedGlContext();

}  // namespace preview
