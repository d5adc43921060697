// Compiled with the model layer's include folder: its own layer and those below it build.
#include "kernel/geometry.h"
#include "model/document.h"
