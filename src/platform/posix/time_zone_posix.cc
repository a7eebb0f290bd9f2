#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void SettleTimeZone() {
  // ":/etc/localtime" is the zone glibc reads when TZ is unset; with TZ set,
  // tzset() sees an unchanged value and stops stat()ing the file each call.
  // An existing TZ is left alone.
  setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace platform
