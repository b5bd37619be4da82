#include "skinui/control.h"
 #  include "download/digest.h"
