#pragma once
#include "variant/variant.h"

// Runs the whole program for one variant; each executable's main() calls it.
int RunProgram(int argc, char** argv, const TVariant& Variant);
