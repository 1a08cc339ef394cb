// The CPU's command choice: the active card's usable skills, filtered by the card's own routine
// (looked up by character identifier) and the default routine, then one taken at random.
#pragma once

#include <map>
#include <string>
#include <vector>

// Erases candidates that do not suit the situation; true when it wrote the side's command.
using CpuRoutine = bool (*)(int side, std::vector<std::wstring>* candidates);

extern std::map<std::wstring, CpuRoutine> g_CpuRoutines;

void RegisterCpuRoutines();
void ChooseCpuCommand(int side);
bool DefaultCpuRoutine(int side, std::vector<std::wstring>* candidates);
bool BossCpuRoutine(int side, std::vector<std::wstring>* candidates);

// Set to 1 to trace the CPU's weakness attacks.
extern int g_DebugCpuLog;
