#pragma once

#include "FCommon.h"
