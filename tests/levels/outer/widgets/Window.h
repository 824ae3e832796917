#pragma once

#include "Base.h"
#include "Frame.h"
