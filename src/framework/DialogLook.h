// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog look lives in common/DialogLook.h, shared with the help viewer.
#pragma once

#include "common/DialogLook.h"
