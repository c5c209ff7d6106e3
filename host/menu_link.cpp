/*
 * Defines the one MenuLink record, whose hooks all start null.
 */
#include "host/menu_link.h"

MenuStateLink MenuLink;
