// The scripts of the skills of the cards whose effect images are in the "juvessa" folder: one
// function per skill, each named after its identifier without "SKL_".
#pragma once

#include "battle/battle_records.h"

// Gives the entry points of one group of skills a common shape: a free function that takes the
// action being played as a CActionContext pointer and returns a bool. Because the signatures are
// identical, callers can treat the functions alike and pick one by skill. A definition must repeat
// the signature exactly, since C++ would take another parameter list for an overload and leave the
// declared function undefined at link time. The functions sit in the global namespace, which is
// why the group's prefix is part of each name.
bool SkillScript_JVS_DREAMSTAR(CActionContext* action);
bool SkillScript_JVS_DWARF(CActionContext* action);
bool SkillScript_JVS_ENMAKU(CActionContext* action);
bool SkillScript_JVS_ENMAKU_PT(CActionContext* action);
bool SkillScript_JVS_HEARTMAX(CActionContext* action);
bool SkillScript_JVS_HENYORIBEAM(CActionContext* action);
bool SkillScript_JVS_HZLFEATHER(CActionContext* action);
// The suffixed names are functions of their own, not modes picked by an argument, so an edit to
// the plain one reaches its namesakes just where their definitions share code.
bool SkillScript_JVS_HZLFEATHER_AH(CActionContext* action);
bool SkillScript_JVS_HZLFEATHER_HY(CActionContext* action);
bool SkillScript_JVS_HZLJUSTICE(CActionContext* action);
bool SkillScript_JVS_HZLSWORD(CActionContext* action);
bool SkillScript_JVS_HZLZUMMET(CActionContext* action);
bool SkillScript_JVS_IDOL(CActionContext* action);
bool SkillScript_JVS_IVDBOMB(CActionContext* action);
bool SkillScript_JVS_IVDFLAME(CActionContext* action);
bool SkillScript_JVS_IVDFLAME_B(CActionContext* action);
bool SkillScript_JVS_IVDKIERU(CActionContext* action);
bool SkillScript_JVS_IVDLASER(CActionContext* action);
bool SkillScript_JVS_IVDUNMEI(CActionContext* action);
bool SkillScript_JVS_IVDWASURERU(CActionContext* action);
bool SkillScript_JVS_LAUNCHER(CActionContext* action);
bool SkillScript_JVS_LOVETOUCH(CActionContext* action);
bool SkillScript_JVS_MACHINEGUN(CActionContext* action);
bool SkillScript_JVS_MYSTERIOUSCUBE(CActionContext* action);
bool SkillScript_JVS_PANEL(CActionContext* action);
bool SkillScript_JVS_ROCK_HY(CActionContext* action);
bool SkillScript_JVS_SENRIN(CActionContext* action);
bool SkillScript_JVS_SENRIN_PT(CActionContext* action);
bool SkillScript_JVS_SPREAD(CActionContext* action);
bool SkillScript_JVS_SPRITE(CActionContext* action);
bool SkillScript_JVS_STEALTH(CActionContext* action);
bool SkillScript_JVS_SWORD(CActionContext* action);
bool SkillScript_JVS_TATUMAKI(CActionContext* action);
bool SkillScript_JVS_TATUMAKI_PT(CActionContext* action);
bool SkillScript_JVS_UDRIKMISSILE(CActionContext* action);
bool SkillScript_JVS_UNLIMITEDCHARGE(CActionContext* action);
bool SkillScript_JVS_YVREKBAKUDOUSAKU(CActionContext* action);
bool SkillScript_JVS_YVREKBIT(CActionContext* action);
bool SkillScript_JVS_YVREKBOMB(CActionContext* action);
bool SkillScript_JVS_YVREKREFRACTOR(CActionContext* action);
bool SkillScript_JVS_YVREKSHIELD(CActionContext* action);
bool SkillScript_JVS_YVREKSPREAD(CActionContext* action);
bool SkillScript_JVS_ZAPPER(CActionContext* action);

