#include "platform/platform.h"

namespace platform {

// The Windows C runtime reads the zone once; nothing to settle.
void SettleTimeZone() {}

}  // namespace platform
