#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
