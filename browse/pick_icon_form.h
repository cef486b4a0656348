#pragma once
// TPickIconForm, "Select an Icon": the icons of a module or icon library as small pictures in
// rows that fill the window's width; the user takes one (click, then OK, or a double click) or
// all of them ("Load All Icons"). The open command creates it, sets FileName, shows it
// modally and on result 1 loads Chosen() through LoadIconsFromModule.

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <string>
#include <vector>

#include "common/sr_checkbox.h"
#include "paint/bitmap32.h"

class MessageService;

// One picture: the icon at its own size with a 2-pixel margin.
class TPickPicture : public QWidget {
  Q_OBJECT
 public:
  TPickPicture(QWidget* parent, int position, int32_t tag);
  TBitmap32 Bitmap;
  const int Position;
  const int32_t Tag;

 signals:
  void Clicked(TPickPicture* picture);
  void DoubleClicked(TPickPicture* picture);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TPickIconForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPickIconForm(QWidget* parent = nullptr);

  // Input: the module or library to show.
  std::string FileName;
  // The chosen picture's 0-based position, then -1s (101 entries; 0 first until a click).
  std::vector<int> ChosenIndices;
  // Colour of transparent pixels (the documents' paper colour).
  TColor32 Paper = 0xFF808080;
  // Where progress and problems go; null uses the installed message service.
  MessageService* Messages = nullptr;

  // What the caller loads after OK: {-1} (every icon) with "Load All Icons" ticked, else the
  // chosen positions.
  std::vector<int> Chosen() const;

  // Loading with the hourglass shown; problems are reported. Runs once, when first shown.
  void FormShow();
  // Reads the file and builds the pictures, the label and the window's size.
  void LoadPickIcons();
  // Puts the pictures in rows across the window's width and sizes the window to them.
  void LayOutPictures();
  void Image1Click(TPickPicture* picture);
  void Image1DblClick(TPickPicture* picture);

  const std::vector<TPickPicture*>& Pictures() const { return pictures_; }

  QScrollArea* ScrollBox1 = nullptr;
  QWidget* Row = nullptr;  // the scroll box's contents: the rows of pictures
  QFrame* Bevel1 = nullptr;
  TSRCheckBox* SRCheckBox1 = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel
  QScrollBar* ScrollBar1 = nullptr;
  QLabel* Label1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SizeToHeight(int h);
  void Choose(TPickPicture* picture);
  // The pictures' bottom edge when laid out across avail pixels.
  int PlacePictures(int avail);
  int ViewportWidth() const;
  // The tallest the rows may be: kMaxRowsHeight, or less where the screen cannot hold the
  // window around them.
  int MaxRowsHeight() const;
  // Moves the shown window up or left as far as it must to lie wholly on its screen.
  void KeepWindowOnScreen();
  void FrameChosen();
  std::vector<TPickPicture*> pictures_;
  TPickPicture* clicked_ = nullptr;  // null: the first picture, framed at its icon's size
  int maxWidth_ = 0;
  bool loaded_ = false;
  bool layingOut_ = false;
};
