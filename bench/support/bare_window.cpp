// tess-bare-window: the reference of the editor's start-up, a plain Qt main window of the same
// size. Prints "shown" once the window is shown and its event loop runs, then runs until it is
// ended, as the editor does.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(800, 600);
  window.show();
  QTimer::singleShot(0, [] {
    std::puts("shown");
    std::fflush(stdout);
  });
  return app.exec();
}
