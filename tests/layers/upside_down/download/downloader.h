#pragma once
#include "install/stage.h"
