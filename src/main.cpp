#include "dialogue/dialogue.h"
#include "platform/platform.h"
#include "process/process.h"

// The program takes no arguments and reads no environment: the dialogue is all,
// on the real system. An error that leaves it goes to the last resort.
int main() {
  try {
    vetsi::RunDialogue(vetsi::platform::RealSystem());
  } catch (...) {
    vetsi::OutermostHandler();
  }
}
