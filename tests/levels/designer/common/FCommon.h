#pragma once

// A common window that wrongly includes the main window.
#include "FMain.h"
