#include "Egg.h"

// An egg that needs its hen, whose unit needs the egg.
#include "Hen.h"
