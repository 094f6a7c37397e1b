#include "vetsi/realtext.h"
