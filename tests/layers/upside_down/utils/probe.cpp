#include "utils/text.h"
#include "app/settings.h"
