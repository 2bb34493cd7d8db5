// The service reaching its window: service/ui is a layer above it.
#include "service/database_service.h"
#include "service/ui/base_services_form.h"
