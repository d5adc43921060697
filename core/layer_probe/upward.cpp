// Compiled with the model layer's include folder: reaching up to the evaluation must not build.
#include "evaluate/evaluation.h"
