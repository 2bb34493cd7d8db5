// The report engine reaching its own windows: report/ui is a layer above it.
#include "report/engine.h"
#include "report/ui/preview_window.h"
