// The right way down: a store file sees the Firebird layer and the core. This one compiles, so
// the failures beside it come from the layers, not from the compiler's command line.
#include "core/clock.h"
#include "fb/statement.h"
#include "store/organizations.h"
