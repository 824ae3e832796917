#include "DesignerPlaceholders.h"
