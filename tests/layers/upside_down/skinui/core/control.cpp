#include "skinui/core/control.h"
 #  include "download/digest.h"
