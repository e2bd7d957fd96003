// Fixture of the include check: the two folders beside each other must not include each other.
#include "masterdata/X.h"
