#include "dialogue/dialogue.h"

// The program takes no arguments and reads no environment: the dialogue is all.
int main() { vetsi::RunDialogue(); }
