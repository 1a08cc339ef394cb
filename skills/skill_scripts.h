// Every skill script the game holds: the groups' lists, handed to the battle's registry.
#pragma once

// Installs the list of every group; once at start-up, before the first battle.
void InstallSkillScripts();
