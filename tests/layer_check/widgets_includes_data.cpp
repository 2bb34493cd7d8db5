// The widgets know no data module.
#include "data/tdm.h"
#include "widgets/dialogs.h"
