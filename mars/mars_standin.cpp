// The 32X add-on's absence: nothing mapped (every read 0, every write dropped).
#include "core/main_bus.h"
#include "mars/mars.h"

constinit const Main68kHandlerSet MarsHandlerSet = MakeUnmappedHandlerSet();
