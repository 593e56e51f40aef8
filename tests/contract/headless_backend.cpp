// The driver contract on the headless driver, directly.
#include "backend.h"

const BackendTraits& backend() {
  static const BackendTraits headless = {"headless", true, true};
  return headless;
}
