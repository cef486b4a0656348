// The editor.
#include "shell/app_entry.h"

int main(int argc, char** argv) { return RunTessarine(argc, argv); }
