/*
 * Defines the CPUs' shared hook points, inactive and without Dispatch at start.
 */
#include "cpu/hooks.h"

M68kHookPoint Main68kHooks;
M68kHookPoint Sub68kHooks;
Z80HookPoint Z80Hooks;
