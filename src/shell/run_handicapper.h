// handicapper from start-up to exit, on the platform it is given; returns the exit status.
#pragma once

#include "platform/platform.h"
#include "shell/menu_actions.h"

int RunHandicapper(platform::Platform& platform, const MenuActions& actions = DefaultMenuActions());
