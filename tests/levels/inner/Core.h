#pragma once

#include "Dialog.h"
