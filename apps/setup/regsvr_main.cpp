// The server-registration program: an installer carries it only for files marked to be
// registered, and this system has nothing to register them with. It does nothing, and says so.
#include <cstdio>

int main() {
  std::fprintf(stderr, "Nothing to register on this system\n");
  return 0;
}
