// Fixture of the include check: a higher layer included from below, a widget header in core code.
#include "app/Tdm.h"
#include <QWidget>
#include "masterdata/X.h"
#include "printing/P.h"
