#pragma once
// Tjpgform, "Preview": shows one picture at 100 % or stretched to the window, with an
// optional line of text (the JPEG preview shows the encoded file's size there). A caller
// creates it, hands it the picture, shows it modally and frees it.

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

class TSRCheckBox;

class Tjpgform : public QDialog {
  Q_OBJECT
 public:
  explicit Tjpgform(QWidget* parent = nullptr);

  // The picture shown; kept as 24-bit (alpha dropped), as the preview has always shown it.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  // Shows "File size: n bytes" (groups of three digits) in Label1.
  void ShowFileSize(int64_t bytes);

  QScrollArea* ImageEnView1 = nullptr;
  QLabel* ImageLabel = nullptr;        // the picture inside the view
  QFrame* Panel1 = nullptr;            // the 44-pixel bottom panel
  QLabel* Label1 = nullptr;            // hidden until a size is shown
  QCheckBox* CheckBox1 = nullptr;      // "Stretch Image"
  TSRCheckBox* SRCheckBox1 = nullptr;  // "Tile Image", never shown
  QPushButton* BitBtn1 = nullptr;      // "OK"

  static constexpr int kClientWidth = 380;
  static constexpr int kClientHeight = 381;
  static constexpr int kPanelHeight = 44;
  static constexpr int kMinWidth = 250;
  static constexpr int kMinHeight = 220;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CheckBox1Click();
  void UpdateView();
  QImage picture_;
};
