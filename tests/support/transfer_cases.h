// Renames and copies onto names that exist already, as every seam must do
// them: a copy replaces a file, a rename never replaces anything. The file
// primitives' tests run these on each system, and the Windows seam's tests
// run them again under each code page.
#pragma once

namespace skinpack::testing {

enum class Transfer { kRename, kCopy };

// Runs every case of that kind, each in a fresh scratch folder holding
// a.dds ("A"), b.dds ("B"), Skin01\x.txt ("x") and the empty folders Base and
// Empty.
void ExpectTransfers(Transfer kind);

}  // namespace skinpack::testing
