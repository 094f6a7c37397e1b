#include "dialogue/dialogue.h"

#include <cstdlib>

namespace vetsi {

void RunDialogue() { std::exit(0); }

}  // namespace vetsi
