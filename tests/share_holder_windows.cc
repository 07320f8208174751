// A Windows program for the tests run under Wine: it opens the file named by its argument as
// a spreadsheet opens one, for reading and sharing it for reading only, so that no other
// program can open it for writing meanwhile. It says "H" on standard output once it holds the
// file ("-" when it cannot open it), and keeps it open until its standard input ends.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  const bool held = file != INVALID_HANDLE_VALUE;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), held ? "H\n" : "-\n", 2, &n, nullptr);
  char c = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
  }
  if (held) ::CloseHandle(file);
  return held ? 0 : 1;
}
