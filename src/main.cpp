// The box's host program: the module initialisations in order, then the program run.
#include "base/q7fatal.h"

int main() { return 0; }
