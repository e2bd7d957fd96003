#include "services/Money.h"
