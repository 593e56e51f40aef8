// The roots of the framework's object family. Objects of these classes live on the framework
// allocator (kxAlloc, kxFree); the roots add no virtual functions.
#pragma once

#include <cstdint>

class kxBase {};

class kxSafe : public kxBase {};

// A holder of a shared resource: the count of its holders lives apart, on the general heap, so
// the holder that brings it to 0 releases the resource. Null once released.
class kxBaseRef : public kxSafe {
 protected:
  int32_t* sharedCount = nullptr;
};
