// The program's entry, start-up, frame loop and shutdown.
#pragma once

int WinMain(void* instance);
