// The contract tests on the headless backend.
#include "backend.h"
#include "platform/headless/headless.h"

const BackendTraits kBackend = {"headless", false, true, false, false};

void resetBackend() { headless::reset(); }
