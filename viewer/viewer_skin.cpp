/*
 * Loads a skin from a folder into plain values and applies it to the application. LoadViewerSkin
 * skips what it cannot read, and the lookups supply fallbacks, so an incomplete skin still works.
 * ApplyViewerSkin then changes the palette and style sheet of the whole application, not of one
 * window.
 */
#include "viewer/viewer_skin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QTextStream>

ViewerSkinVariant DefaultSkinVariant() { return ViewerSkinVariant{}; }

ViewerSkinVariant SecondSkinVariant() {
  ViewerSkinVariant v;
  v.QuestionPicture = 21;
  v.BackgroundPicture = 26;
  v.ColourPicture = 4;
  v.ColourX = 20;
  v.ColourY = 20;
  v.AddOnStartsHidden = true;
  return v;
}

QImage ViewerSkin::Picture(int index) const {
  auto it = Pictures.find(index);
  return it == Pictures.end() ? QImage() : it->second;
}

QColor ViewerSkin::BackgroundColour() const {
  QImage p = Picture(Variant.ColourPicture);
  // The position may lie outside a small picture: with ColourX 20, a picture 20 pixels wide ends
  // at x = 19 and the fixed colour is used.
  if (p.isNull() || !p.valid(Variant.ColourX, Variant.ColourY)) return QColor(212, 208, 200);
  return QColor(p.pixel(Variant.ColourX, Variant.ColourY));
}

ViewerSkin LoadViewerSkin(const QString& folder, const ViewerSkinVariant& variant) {
  ViewerSkin skin;
  skin.Variant = variant;
  QFile qss(folder + "/style.qss");
  if (qss.open(QIODevice::ReadOnly)) skin.StyleSheet = QString::fromUtf8(qss.readAll());
  QFile pal(folder + "/palette.txt");
  if (pal.open(QIODevice::ReadOnly)) {
    QTextStream in(&pal);
    while (!in.atEnd()) {
      QStringList parts = in.readLine().split('=');
      // Lines without exactly one "=" or with an invalid colour are skipped; if a role is
      // repeated, the last valid line wins.
      if (parts.size() == 2 && QColor::isValidColorName(parts[1].trimmed()))
        skin.PaletteColours[parts[0].trimmed()] = QColor::fromString(parts[1].trimmed());
    }
  }
  static const QRegularExpression pictureName("^picture(\\d+)\\.png$");
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    auto m = pictureName.match(name);
    QImage image;
    // The digits become the key as a number, so picture7.png and picture07.png share key 7 and the
    // one listed later replaces the other.
    if (m.hasMatch() && image.load(folder + "/" + name)) skin.Pictures[m.captured(1).toInt()] = image;
  }
  return skin;
}

void ApplyViewerSkin(const ViewerSkin& skin) {
  static const std::map<QString, QPalette::ColorRole> roles = {
      {"Window", QPalette::Window},       {"WindowText", QPalette::WindowText},
      {"Base", QPalette::Base},           {"Text", QPalette::Text},
      {"Button", QPalette::Button},       {"ButtonText", QPalette::ButtonText},
      {"Highlight", QPalette::Highlight}, {"HighlightedText", QPalette::HighlightedText}};
  // Starting from the current palette keeps the roles that the skin does not name; unknown role
  // names are ignored.
  QPalette palette = QApplication::palette();
  for (const auto& [name, colour] : skin.PaletteColours) {
    auto role = roles.find(name);
    if (role != roles.end()) palette.setColor(role->second, colour);
  }
  QApplication::setPalette(palette);
  if (qApp) qApp->setStyleSheet(skin.StyleSheet);
}
