#include "bake_generators.h"

void RegisterSoundGenerators(std::vector<GeneratorEntry>&) {}
