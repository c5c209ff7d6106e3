#!/bin/sh
# The layering check against small trees: each row is a file, its lines (an
# include, CMake's library order) and whether the check must refuse it.
. "$(dirname "$0")/planted_trees.sh"
# Every tree links the shell's libraries in their order unless the row
# writes its own CMakeLists.txt.
plant_tree() { echo "set(KIVO_SHELL_LAYERS host rerecord debug tools lua frontend)" > "$1/CMakeLists.txt"; }
check_planted_trees "$1" <<'ROWS'
core/a.cpp|#include "host/osd.h"|refuse
core/a.cpp|#include "host/platform/sdl_platform.h"|refuse
mars/platform/a.cpp|#include "frontend/app.h"|refuse
cpu/a.cpp|#include "core/memory.h"|refuse
cpu/a.cpp|#include "cpu/m68k/m68k.h"|pass
core/a.cpp|#include "video/vdp/vdp.h"|pass
host/a.cpp|#include "frontend/actions.h"|refuse
rerecord/a.h|#include "frontend/movie_dialogs.h"|refuse
lua/platform/a.cpp|#include "frontend/window_proc.h"|refuse
debug/a.cpp|#include "host/window_proc.h"|pass
host/a.cpp|#include "host/platform/sdl_platform.h"|refuse
frontend/a.cpp|#include "lua/platform/script_window_imgui.h"|refuse
frontend/platform/a.cpp|#include "lua/platform/script_window_imgui.h"|pass
tools/platform/a.cpp|#include "host/platform/sdl_platform.h"|pass
frontend/a.cpp|#include "tools/ram_search.h"|pass
host/a.cpp|#include "lua/lua.h"|refuse
host/platform/a.cpp|#include "rerecord/rerecord.h"|refuse
rerecord/a.cpp|#include "tools/tools.h"|refuse
debug/a.h|#include "tools/ram_watch.h"|refuse
tools/a.cpp|#include "lua/lua.h"|refuse
lua/a.cpp|#include "tools/tools.h"|pass
tools/a.cpp|#include "debug/hooks.h"|pass
rerecord/a.cpp|#include "host/run_state.h"|pass
core/a.cpp|#include "../host/osd.h"|refuse
core/sub/a.cpp|#include "../../frontend/app.h"|refuse
frontend/a.cpp|#include "../tools/ram_search.h"|refuse
tools/a.cpp|#include <frontend/actions.h>|refuse
core/a.cpp|#include <host/osd.h>|refuse
core/a.cpp|#include <vector>|pass
host/platform/a.cpp|#include <SDL2/SDL.h>|pass
CMakeLists.txt|set(KIVO_SHELL_LAYERS host rerecord debug tools lua frontend)|pass
CMakeLists.txt|set(KIVO_SHELL_LAYERS host debug rerecord tools lua frontend)|refuse
CMakeLists.txt|set(KIVO_SHELL_LAYERS host rerecord debug tools lua)|refuse
CMakeLists.txt|add_library(kivo_shell STATIC a.cpp)|refuse
CMakeLists.txt|set(KIVO_SHELL_LAYERS host rerecord debug tools lua frontend)\ntarget_link_libraries(kivo_host PUBLIC kivo_frontend)|refuse
CMakeLists.txt|set(KIVO_SHELL_LAYERS host rerecord debug tools lua frontend)\ntarget_link_libraries(kivo_tools PUBLIC kivo_tools)|refuse
CMakeLists.txt|set(KIVO_SHELL_LAYERS host rerecord debug tools lua frontend)\ntarget_link_libraries(kivo_lua PUBLIC kivo_tools kivo_machine)|pass
ROWS
