// A group's list of skills: the one place that binds each identifier of the group to what runs
// it. A group file defines SKILL_GROUP (ETC, FNR, …) and its list, one skill a line:
//
//   #define ETC_SKILLS(TABLE, CODE, SHARED, NONE, HOOKS) (one row a line, each line continued)
//     TABLE(BODRATTACK, kThreeStrikes)
//     CODE(FZNPOWER)
//     HOOKS(FZNPOWER, kFznPowerHooks)
//     SHARED(STAN, RUNAWAY)
//     NONE(DASH)
//   SKILL_GROUP_LIST(EtcSkillScripts, EtcSkillHooks, ETC_SKILLS)
//
// TABLE(NAME, table[, until]) makes the script SkillScript_<G>_NAME that runs the table (busy
// through `until`, kScriptBusyUntil unless given); CODE(NAME) binds SkillScript_<G>_NAME, which
// the group file writes beside its table because it has a step of its own; SHARED(NAME, OTHER)
// binds SKL_<G>_NAME to the script of SKL_<G>_OTHER; NONE(NAME) registers SKL_<G>_NAME with no
// script, so that the placeholder runs (an automatic skill whose effect lives in the attack
// calculation, and the skills whose scripts were never made); HOOKS(NAME, hooks) gives SKL_<G>_NAME
// the rules it adds to the battle's (a CSkillHooks the group file defines above the list), on the
// line after the skill's row, or alone for an identifier that is only ever a status (the
// battle runs them in list order where several apply at one point). SKILL_GROUP_LIST defines the
// group's two functions that hand out the list's bindings and hooks as the registry takes them.
#pragma once

#include <iterator>
#include <span>

#include "battle/skill_registry.h"
#include "skills/cmn/skill_timeline.h"

#define SKILL_LIST_CAT4_(a, b, c, d) a##b##c##d
#define SKILL_LIST_CAT4(a, b, c, d) SKILL_LIST_CAT4_(a, b, c, d)
#define SKILL_LIST_WIDE_(x) L## #x
#define SKILL_LIST_WIDE(x) SKILL_LIST_WIDE_(x)

#define SKILL_LIST_SCRIPT(name) SKILL_LIST_CAT4(SkillScript_, SKILL_GROUP, _, name)
#define SKILL_LIST_ID(name) SKILL_LIST_WIDE(SKILL_LIST_CAT4(SKL_, SKILL_GROUP, _, name))
#define SKILL_LIST_SCRIPT_NAME(name) SKILL_LIST_WIDE(SKILL_LIST_SCRIPT(name))

// The scripts the list makes: one per TABLE row.
#define SKILL_LIST_MAKE_TABLE(name, table, ...)                      \
  bool SKILL_LIST_SCRIPT(name)(CActionContext * action) {            \
    return RunScriptTable(table, action __VA_OPT__(, ) __VA_ARGS__); \
  }
#define SKILL_LIST_MAKE_NOTHING(...)

// The bindings: one per row.
#define SKILL_LIST_BIND_TABLE(name, ...) \
  {SKILL_LIST_ID(name), SKILL_LIST_SCRIPT_NAME(name), SKILL_LIST_SCRIPT(name)},
#define SKILL_LIST_BIND_CODE(name) \
  {SKILL_LIST_ID(name), SKILL_LIST_SCRIPT_NAME(name), SKILL_LIST_SCRIPT(name)},
#define SKILL_LIST_BIND_SHARED(name, other) \
  {SKILL_LIST_ID(name), SKILL_LIST_SCRIPT_NAME(other), SKILL_LIST_SCRIPT(other)},
#define SKILL_LIST_BIND_NONE(name) {SKILL_LIST_ID(name), nullptr, nullptr},

// The hooks: one per HOOKS row, and an empty end so that a list without any makes an array.
#define SKILL_LIST_BIND_HOOKS(name, hooks) {SKILL_LIST_ID(name), &(hooks)},

#define SKILL_GROUP_LIST(function, hooksFunction, list)                                                  \
  namespace {                                                                                            \
  list(SKILL_LIST_MAKE_TABLE, SKILL_LIST_MAKE_NOTHING, SKILL_LIST_MAKE_NOTHING, SKILL_LIST_MAKE_NOTHING, \
       SKILL_LIST_MAKE_NOTHING) const CSkillScriptBinding kSkillListBindings[] = {                       \
      list(SKILL_LIST_BIND_TABLE, SKILL_LIST_BIND_CODE, SKILL_LIST_BIND_SHARED, SKILL_LIST_BIND_NONE,    \
           SKILL_LIST_MAKE_NOTHING)};                                                                    \
  const CSkillHookBinding kSkillListHooks[] = {list(SKILL_LIST_MAKE_NOTHING, SKILL_LIST_MAKE_NOTHING,    \
                                                    SKILL_LIST_MAKE_NOTHING, SKILL_LIST_MAKE_NOTHING,    \
                                                    SKILL_LIST_BIND_HOOKS){nullptr, nullptr}};           \
  }                                                                                                      \
  std::span<const CSkillScriptBinding> function() {                                                      \
    return kSkillListBindings;                                                                           \
  }                                                                                                      \
  std::span<const CSkillHookBinding> hooksFunction() {                                                   \
    return std::span<const CSkillHookBinding>(kSkillListHooks, std::size(kSkillListHooks) - 1);          \
  }
