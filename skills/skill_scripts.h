// Every skill script the game holds, handed to the battle's registry by name.
#pragma once

// Installs the scripts of every group; once at start-up, before the first battle.
void InstallSkillScripts();
