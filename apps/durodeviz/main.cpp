// The plug-in runner the effects dialog starts as "durodeviz <plug-in file> <picture.bmp>".
// Filter plug-ins are Windows program code, which this system cannot run; the runner says so
// and fails, so the dialog leaves the picture unchanged and shows the reason.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: durodeviz <plug-in file> <picture.bmp>\n");
    return 2;
  }
  std::fprintf(stderr, "The plug-in %s is Windows program code, which cannot be run here; the picture is unchanged.\n",
               argv[1]);
  return 1;
}
