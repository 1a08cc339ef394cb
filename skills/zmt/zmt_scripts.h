// The scripts of the skills of the vehicle cards whose effect images are in the "zummet" folder:
// one function per skill, each named after its identifier without "SKL_".
#pragma once

#include "battle/battle_records.h"

// Every declaration here has the same signature, so any of these functions fits one pointer type,
// bool (*)(CActionContext*), and can stand in a table beside the others. A change to the parameter
// or the return type therefore has to be made to the whole list and to the definitions together.
// The names run in alphabetical order, which makes a missing or doubled entry easy to spot.
bool SkillScript_ZMT_ARMS(CActionContext* action);
bool SkillScript_ZMT_ASSAULTWHEEL(CActionContext* action);
bool SkillScript_ZMT_BIGMAGNUM(CActionContext* action);
bool SkillScript_ZMT_BIGROCKET(CActionContext* action);
bool SkillScript_ZMT_BKOEMBRASURE(CActionContext* action);
bool SkillScript_ZMT_BKOFIRE(CActionContext* action);
bool SkillScript_ZMT_BKOSURPRISE(CActionContext* action);
bool SkillScript_ZMT_CSLCANNON(CActionContext* action);
// A name ending in _HY belongs to a skill identifier of its own and is a separate function, not an
// overload of the plain one. Five names come in such pairs: CSLCANNON, PSKGUN, SPANNER, UBGUN and
// ZDVGUN.
bool SkillScript_ZMT_CSLCANNON_HY(CActionContext* action);
bool SkillScript_ZMT_CSLGUN(CActionContext* action);
bool SkillScript_ZMT_FORMATIONFLIGHT(CActionContext* action);
bool SkillScript_ZMT_FULLBURST(CActionContext* action);
bool SkillScript_ZMT_GRTGUN(CActionContext* action);
bool SkillScript_ZMT_GRTROCKET(CActionContext* action);
bool SkillScript_ZMT_HEARTLOOP(CActionContext* action);
bool SkillScript_ZMT_HOBBELIN_CHILD(CActionContext* action);
bool SkillScript_ZMT_HOBBELIN_FIRE(CActionContext* action);
bool SkillScript_ZMT_IKDBOMB(CActionContext* action);
bool SkillScript_ZMT_IKDCLASH(CActionContext* action);
bool SkillScript_ZMT_IKDSURPRISE(CActionContext* action);
bool SkillScript_ZMT_ITSBIRD(CActionContext* action);
bool SkillScript_ZMT_ITSPLANE(CActionContext* action);
bool SkillScript_ZMT_KNIFEEDGE(CActionContext* action);
bool SkillScript_ZMT_LADY(CActionContext* action);
bool SkillScript_ZMT_MERALMONOCOCK(CActionContext* action);
bool SkillScript_ZMT_MERCHANTHEART(CActionContext* action);
bool SkillScript_ZMT_MILITARYBALANCE(CActionContext* action);
bool SkillScript_ZMT_MODECHANGE(CActionContext* action);
bool SkillScript_ZMT_MTRFIRE(CActionContext* action);
bool SkillScript_ZMT_MTRGUN(CActionContext* action);
bool SkillScript_ZMT_MTRVEHICLE(CActionContext* action);
bool SkillScript_ZMT_PSKGUN(CActionContext* action);
bool SkillScript_ZMT_PSKGUN_HY(CActionContext* action);
bool SkillScript_ZMT_PSKVRXYLBGUN(CActionContext* action);
bool SkillScript_ZMT_PSKVRXYLBGUNROCKET(CActionContext* action);
bool SkillScript_ZMT_ROCKET(CActionContext* action);
bool SkillScript_ZMT_SEEKER(CActionContext* action);
bool SkillScript_ZMT_SPANNER(CActionContext* action);
bool SkillScript_ZMT_SPANNER_HY(CActionContext* action);
// The spelling is part of the identifier: by the naming rule above it pairs with
// SKL_ZMT_TRAINRUCH, so changing it here alone would break that match.
bool SkillScript_ZMT_TRAINRUCH(CActionContext* action);
bool SkillScript_ZMT_UBCLASH(CActionContext* action);
bool SkillScript_ZMT_UBGUN(CActionContext* action);
bool SkillScript_ZMT_UBGUN_HY(CActionContext* action);
bool SkillScript_ZMT_VERTICALCUPID(CActionContext* action);
bool SkillScript_ZMT_VRXGUN(CActionContext* action);
bool SkillScript_ZMT_VRXMISSILE(CActionContext* action);
bool SkillScript_ZMT_VRXYLBCLASH(CActionContext* action);
bool SkillScript_ZMT_VRXYLBGUN(CActionContext* action);
bool SkillScript_ZMT_VRXYLBMISSILE(CActionContext* action);
bool SkillScript_ZMT_YBKBIT(CActionContext* action);
bool SkillScript_ZMT_YBKBOMB(CActionContext* action);
bool SkillScript_ZMT_YBKWINDER(CActionContext* action);
bool SkillScript_ZMT_YLBGUN(CActionContext* action);
bool SkillScript_ZMT_YLBMISSILE(CActionContext* action);
bool SkillScript_ZMT_ZDVGUN(CActionContext* action);
bool SkillScript_ZMT_ZDVGUN_HY(CActionContext* action);
