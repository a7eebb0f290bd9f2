// Holds a file open the way another program (the game) does, for the tests
// that build while it is held:
//   file_holder.exe PATH SHARING READY
// opens PATH for reading with SHARING ("read": others may only read;
// "readwrite": others may read and write, not delete or rename over it),
// writes the file READY once it holds it, and keeps it open until its
// standard input ends.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 64;
  const DWORD sharing = std::wcscmp(argv[2], L"read") == 0
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 2;
  CloseHandle(ready);
  char input_byte;
  DWORD got = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(input, &input_byte, 1, &got, nullptr) && got > 0) {
  }
  CloseHandle(held);
  return 0;
}
