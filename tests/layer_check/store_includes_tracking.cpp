// A store file that reaches up to a window's header: the include must not be found.
#include "store/organizations.h"
#include "tracking/schedule_tab.h"
