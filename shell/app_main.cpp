/*
 * Entry point that ignores its argument and returns 0 immediately.
 */
#include "shell/app_main.h"

int WinMain(void* /*instance*/) { return 0; }
