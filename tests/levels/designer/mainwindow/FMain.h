#pragma once

#include "FPick.h"
