#include "host/shell_links.h"

// Constant-initialised: the registrations made at static initialisation
// find the table ready whatever the order of the objects.
constinit ShellLinkTable ShellLinks;
