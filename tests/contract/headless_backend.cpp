// The driver contract on the headless driver, directly.
#include "backend.h"

const BackendTraits kBackend = {"headless", true};
