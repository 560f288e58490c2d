// The dialog look lives in common/DialogLook.h, shared with the help viewer.
#pragma once

#include "common/DialogLook.h"
