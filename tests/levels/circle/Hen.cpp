#include "Hen.h"

#include "Egg.h"
