// tess-bare-window: the reference of the editor's start-up, a plain Qt main window of the same
// size. Prints "shown" once the window is shown and its event loop runs, then runs until it is
// ended, as the editor does. With --label the window shows one word of text: the least any
// window with text pays, since its first text loads the font configuration and database.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(800, 600);
  if (label) window.setCentralWidget(new QLabel("Tessarine"));
  window.show();
  QTimer::singleShot(0, [] {
    std::puts("shown");
    std::fflush(stdout);
  });
  return app.exec();
}
