// The support scripts of the group and its heal: the applier of the skill's kind (or the heal)
// at 128, and on success the status, SP and banner each one gives.
#include "skills/effects/effect_services.h"
#include "skills/zbi/zbi_rows.h"
#include "skills/zbi/zbi_scripts.h"

using namespace zbi;

namespace {

// Each skill is a constant table of rows, and its SkillScript function hands that table and the
// action to Run and returns Run's answer, so changing a skill means changing its rows. The rows
// before frame 128 are show: pictures and sounds, with OWN or FOE choosing the side a picture
// belongs to. The applier or heal follows them, and the status, SP and banner rows name OK as
// their gate, so a failed skill plays its show without them. One table is built by a function
// because its rows follow a pattern.
constexpr int OK = SCRIPT_GATE_SUCCESS;

// clang-format off

const Rows kBatou = {
    Act(),
    Obj(48, OWN, L"zubbi\\vituperate", 1, MoverBob, {64, -16}),
    Snd(48, kBeep12),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_BATOU", 3, {.statFlags = ScriptStatUpUp(CARD_STAT_ATTACK)}),
    Banner(OK, OWN, L"Insults enemy, attack up!"),
};

const Rows kCage = {
    Act(),
    Obj(48, OWN, L"zubbi\\cage", 1, MoverJumpStompQuake),
    Snd(48, kA5_05169),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_CAGE", 3),
    Banner(OK, FOE, L"Trapped in cage, immobilized!"),
};

// Five bursts run 8 frames apart, from 64 to 96, each on the next index of Star and each paired
// with a kBom06 on its own frame; moving one means moving its sound too.
const Rows kIceCream = {
    Act(),
    Anim(64, FOE, 59, Star(72, 0), 2.0f),
    Anim(72, FOE, 58, Star(72, 1), 2.0f),
    Anim(80, FOE, 62, Star(72, 2), 2.0f),
    Anim(88, FOE, 60, Star(72, 3), 2.0f),
    Anim(96, FOE, 61, Star(72, 4), 2.0f),
    Snd(48, kSynthSweep2),
    Snd(64, kBom06), Snd(72, kBom06), Snd(80, kBom06), Snd(88, kBom06), Snd(96, kBom06),
    Applier(),
    Sp(OK, FOE, -6),
    Banner(OK, FOE, L"Damages SP!"),
};

const Rows kInjection = {
    Act(),
    Obj(48, OWN, L"zubbi\\syringe", 2, MoverJumpStompHome),
    Anim(64, OWN, 45, {0, 0}, 2.0f),
    Snd(56, kA5_04116),
    Snd(64, kA5_13403),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_INJECTION", 3),
    Sp(OK, OWN, 10),
    Banner(OK, OWN, L"SP Bonus!"),
};

// The three drops are OR-ed into one flag set, so a single status carries them and they start and
// end together.
const Rows kIziwaru = {
    Act(),
    Anim(64, FOE, 72, {0, -64}, 3.0f),
    Snd(80, kA5_12365),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_IZIWARU", -1,
           {.statFlags = ScriptStatDown(CARD_STAT_DEFENSE) | ScriptStatDown(CARD_STAT_SPEED) |
                         ScriptStatDown(CARD_STAT_DEXTERITY)}),
    Banner(OK, FOE, L"Heart shattered, abilities down!"),
};

const Rows kMasterEyes = {
    Act(),
    Anim(64, OWN, 41, {64, 0}, 2.0f),
    Snd(64, kA5_03063),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_MASTEREYES", 3),
    Banner(OK, FOE, L"Immobilized by sharp glare!"),
};

// Heal() takes the applier's place and no gated row follows, so this table names no status, SP or
// banner of its own.
const Rows kParty = {
    Act(),
    Anim(64, OWN, 22, {0, -32}, 2.0f),
    Snd(64, kA5_03092),
    Heal(),
};

// The SP come through the status, 3 each turn, unlike kInjection, which gives 10 at once through
// an Sp row.
const Rows kPindraHyper = {
    Act(),
    Anim(64, OWN, 93, {0, 0}, 4.0f),
    Snd(64, kFls),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_PINDRAHYPER", 3, {.spPerTurn = 3}),
    Banner(OK, OWN, L"SP Bonus!"),
};

const Rows kUsaRoom = {
    Act(),
    Anim(64, OWN, 27, {0, 0}, 2.0f),
    Snd(64, kA5_03093),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_USAROOM", 2, {.spPerTurn = 5}),
    Banner(OK, OWN, L"SP Bonus!"),
};

const Rows kWarudakumi = {
    Act(),
    Anim(64, FOE, 31, {0, 0}, 2.0f),
    Snd(64, kSmoke00), Snd(80, kSmoke00), Snd(96, kSmoke00),
    Applier(),
    Status(OK, FOE, L"SKL_ZBI_WARUDAKUMI", -1, {.statFlags = ScriptStatDown(CARD_STAT_SPEED)}),
    Banner(OK, FOE, L"Startled by smoke bomb, speed down!"),
};

const Rows kZubbiGlove = {
    Act(),
    Anim(64, OWN, 95, {0, 0}, 4.0f),
    Anim(96, OWN, 25, {0, 0}, 2.0f),
    Snd(64, kFls),
    Snd(96, kWebKirarin),
    Applier(),
    Status(OK, OWN, L"SKL_ZBI_ZUBBIGLOVE", 4),
    Banner(OK, OWN, L"Love for pudding reduces damage!"),
};

// Six bits circle the card from six evenly spaced starts.
Rows Orbit() {
  Rows rows = {Act()};
  // Around(i, 6) with i from 0 to 5 gives each bit its own start; the empty braces only fill the
  // offset's place before it.
  for (int i = 0; i < 6; ++i) rows.push_back(Obj(48, OWN, L"zubbi\\usabit", 1, MoverCircleSelf, {}, Around(i, 6)));
  // Both ends count: 64, 70, 76 and so on to 106 make eight sounds.
  for (int f = 64; f <= 106; f += 6) rows.push_back(Snd(f, kA5_01002));
  rows.push_back(Applier());
  rows.push_back(Status(OK, OWN, L"SKL_ZBI_ZUBBIORBIT", 4, {.statFlags = ScriptStatUp(CARD_STAT_DEFENSE)}));
  rows.push_back(Banner(OK, OWN, L"On guard, defense up!"));
  return rows;
}
// Built once, at static initialisation, and only read after that by SkillScript_ZBI_ZUBBIORBIT.
const Rows kZubbiOrbit = Orbit();

// clang-format on

}  // namespace

// clang-format off
bool SkillScript_ZBI_BATOU(CActionContext* a) { return Run(kBatou, a); }
bool SkillScript_ZBI_CAGE(CActionContext* a) { return Run(kCage, a); }
bool SkillScript_ZBI_ICECREAM(CActionContext* a) { return Run(kIceCream, a); }
bool SkillScript_ZBI_INJECTION(CActionContext* a) { return Run(kInjection, a); }
bool SkillScript_ZBI_IZIWARU(CActionContext* a) { return Run(kIziwaru, a); }
bool SkillScript_ZBI_MASTEREYES(CActionContext* a) { return Run(kMasterEyes, a); }
bool SkillScript_ZBI_PARTY(CActionContext* a) { return Run(kParty, a); }
bool SkillScript_ZBI_PINDRAHYPER(CActionContext* a) { return Run(kPindraHyper, a); }
bool SkillScript_ZBI_USAROOM(CActionContext* a) { return Run(kUsaRoom, a); }
bool SkillScript_ZBI_WARUDAKUMI(CActionContext* a) { return Run(kWarudakumi, a); }
bool SkillScript_ZBI_ZUBBIGLOVE(CActionContext* a) { return Run(kZubbiGlove, a); }
bool SkillScript_ZBI_ZUBBIORBIT(CActionContext* a) { return Run(kZubbiOrbit, a); }
// clang-format on
