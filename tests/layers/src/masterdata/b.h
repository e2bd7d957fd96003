// Fixture of the include check: project headers by a relative path and in angle brackets.
#include "../bills/Y.h"
#include <bills/Z.h>
#include <QString>
