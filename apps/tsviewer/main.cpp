// The collection viewer.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Tessarine Viewer");
  window.resize(640, 480);
  window.show();
  return app.exec();
}
