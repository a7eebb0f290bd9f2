// Windows looks names up in any letter case itself: a scope remembers nothing.
#include "platform/platform.h"

namespace platform {

LookupScope::LookupScope() : outermost_(false) {}
LookupScope::~LookupScope() = default;

}  // namespace platform
