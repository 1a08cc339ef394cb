// The battle's effect services: effect objects with their movers and frame animations, spawned
// by skill scripts and the engine and drawn over the battle stage.
#pragma once

#include "skills/effects/effect_animations.h"
#include "skills/effects/effect_movers.h"
#include "skills/effects/effect_objects.h"
