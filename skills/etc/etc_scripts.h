// The skill scripts of the ETC group, one function per skill identifier.
#pragma once

#include "battle/battle_records.h"

// Declares the battle scripts of one skill group as free functions of a single shape: a pointer to
// the action being played goes in and a bool comes out. The pointer is not const, so a script is
// able to change the action it is given. Scripts of this same shape in the FNR group return the
// result of RunScriptTable, which one of them keeps in a variable called busy. Names that differ
// only in an ending, such as COMBINATION and COMBINATION_H or OXMKNUCKLE and OXMKNUCKLE_HY, are
// separate functions, so each one needs a definition of its own.
bool SkillScript_ETC_BODRATTACK(CActionContext* action);
bool SkillScript_ETC_BODRBULLET(CActionContext* action);
bool SkillScript_ETC_BODRNUBBOATTACK(CActionContext* action);
bool SkillScript_ETC_BODRNUBBORUSH(CActionContext* action);
bool SkillScript_ETC_CLASHSTRIKE(CActionContext* action);
bool SkillScript_ETC_COMBINATION(CActionContext* action);
bool SkillScript_ETC_COMBINATION_H(CActionContext* action);
bool SkillScript_ETC_DWARFRUSH(CActionContext* action);
bool SkillScript_ETC_DWARFTACKLE(CActionContext* action);
bool SkillScript_ETC_FZNALONE(CActionContext* action);
bool SkillScript_ETC_FZNDRIVER(CActionContext* action);
bool SkillScript_ETC_FZNGOURMET(CActionContext* action);
bool SkillScript_ETC_FZNPOWER(CActionContext* action);
bool SkillScript_ETC_FZNSTARGAZER(CActionContext* action);
bool SkillScript_ETC_FZNZAPPER(CActionContext* action);
bool SkillScript_ETC_GONKOWARP(CActionContext* action);
bool SkillScript_ETC_HEROCLASH(CActionContext* action);
bool SkillScript_ETC_HZLEND(CActionContext* action);
bool SkillScript_ETC_HZLFLOWER(CActionContext* action);
bool SkillScript_ETC_HZLSTAR(CActionContext* action);
bool SkillScript_ETC_JOVUEND(CActionContext* action);
bool SkillScript_ETC_NUBBOATTACK(CActionContext* action);
bool SkillScript_ETC_NUBBORUSH(CActionContext* action);
bool SkillScript_ETC_OXMDBNKNUCKLE(CActionContext* action);
bool SkillScript_ETC_OXMDBNKNUCKLE_HY(CActionContext* action);
bool SkillScript_ETC_OXMDBNPOWER(CActionContext* action);
bool SkillScript_ETC_OXMDROSSAMIN(CActionContext* action);
bool SkillScript_ETC_OXMKNUCKLE(CActionContext* action);
bool SkillScript_ETC_OXMKNUCKLE_HY(CActionContext* action);
bool SkillScript_ETC_PRETTYRUSH(CActionContext* action);
bool SkillScript_ETC_RABBITSLASH(CActionContext* action);
bool SkillScript_ETC_ROBOBEAM(CActionContext* action);
bool SkillScript_ETC_ROBOTHUNDER(CActionContext* action);
bool SkillScript_ETC_RUNABOUT(CActionContext* action);
bool SkillScript_ETC_STONELNUCKLE(CActionContext* action);
bool SkillScript_ETC_TRIPLEDICE(CActionContext* action);
bool SkillScript_ETC_YEMMDICE(CActionContext* action);
bool SkillScript_ETC_YEMMHERO(CActionContext* action);
bool SkillScript_ETC_YEMMKNUCKLE(CActionContext* action);
