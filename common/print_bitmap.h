#pragma once
// Prints a picture as one print job of one page. Every printing window of the program (the
// page layout, the viewer's print window) goes through here, so a job that cannot start or
// fails is told to its caller the same way everywhere.

#include <QRect>
#include <QString>
#include <string>

class QImage;
class QPrinter;

// One job titled `title`: the picture stretched onto target (printer device pixels inside the
// printable area); an empty target means the whole printable area. False, with the reason in
// error, when the job could not start or did not finish. A job into a file replaces the file
// only when it has finished, and a file a save may not replace is refused (TPrintFileTarget).
bool PrintBitmap(QPrinter& printer, const QImage& picture, const QString& title, std::string& error, QRect target = {});
// The printable area of the printer's page in its device pixels, origin at (0, 0).
QRect PrintableArea(QPrinter& printer);
