#pragma once
// The sending template: what the user is asked to key in send mode, twenty
// groups of five characters from the character pools or twenty
// pseudo-callsigns in lower case, each followed by one blank. The same rules
// as the practice generators, with the run's random generator.

#include "practice/CharacterPool.h"

#include <string>

class RunRandom;

/// Twenty pseudo-callsigns, lower case.
std::string BuildCallsignTemplate(RunRandom& random);

/// Twenty groups of five from the pools, the set chosen and updated as the
/// group generator does: before every character when mixed, after every
/// group when separate, otherwise as it stands.
std::string BuildGroupTemplate(const CharacterPools& pools, SetSelection& selection, RunRandom& random);
