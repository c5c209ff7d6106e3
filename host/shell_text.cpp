/*
 * Holds the one text buffer shared by the shell, initially empty.
 */
#include "host/shell_text.h"

std::string ShellTextBuffer;
