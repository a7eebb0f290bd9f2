// A library that has SevenZip but lacks the other two entry points: the program
// must refuse it whole and never call the one it has. The report it would
// write claims success, so a call would show.
#include <cstring>

#include "archiver/archiver_api.h"

extern "C" ARCHIVER_EXPORT int ARCHIVER_CALL SevenZip(void*, const char*, char* output,
                                                      std::uint32_t output_size) {
  static const char kReport[] = "Everything is Ok";
  if (output_size > sizeof kReport) std::memcpy(output, kReport, sizeof kReport);
  return 0;
}
