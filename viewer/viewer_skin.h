#pragma once
// The viewer's stored skin: a style sheet, palette colours and numbered skin pictures,
// compiled into each of the viewer's two builds. The two builds also differ in which
// pictures they use for the question box and the top bar and where they take the
// background colour from.

#include <QColor>
#include <QImage>
#include <QString>
#include <map>

struct ViewerSkinVariant {
  int QuestionPicture = 6;
  int BackgroundPicture = 7;
  int ColourPicture = 0;
  int ColourX = 30;
  int ColourY = 30;
  bool AddOnStartsHidden = false;
};

// The first build's values and the second's.
ViewerSkinVariant DefaultSkinVariant();
ViewerSkinVariant SecondSkinVariant();

struct ViewerSkin {
  ViewerSkinVariant Variant;
  QString StyleSheet;
  std::map<QString, QColor> PaletteColours;  // palette role name -> colour
  std::map<int, QImage> Pictures;

  QImage Picture(int index) const;
  // The colour behind transparent pixels: the variant's pixel of its colour picture, or the
  // classic face colour when the skin lacks that picture.
  QColor BackgroundColour() const;
};

// Reads style.qss, palette.txt and pictureN.png from a folder (a resource path such as
// ":/skin" or a real folder); missing parts stay empty.
ViewerSkin LoadViewerSkin(const QString& folder, const ViewerSkinVariant& variant);
// Applies the style sheet and palette to the whole application.
void ApplyViewerSkin(const ViewerSkin& skin);
