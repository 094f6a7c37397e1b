#include "dialogue/dialogue.h"
#include "process/process.h"

// The program takes no arguments and reads no environment: the dialogue is all.
// An error that leaves it goes to the last resort.
int main() {
  try {
    vetsi::RunDialogue();
  } catch (...) {
    vetsi::OutermostHandler();
  }
}
