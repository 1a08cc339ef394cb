// The program's entry: hands control to the shell.
#include "shell/app_main.h"

int main() { return WinMain(nullptr); }
