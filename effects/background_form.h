#pragma once
// TbkgIconform "Background": puts a picture behind the current image. The picture comes from
// the brush list or an imported file, may go through the effects dialog, and is moved and
// resized as a floating layer behind the image; the opener composes the image after OK.

#include <QListWidget>
#include <optional>
#include <string>
#include <vector>

#include "effects/decoration_preview.h"

// The two file-type lists of Import: the program's own selector's and the skinned dialog's.
extern const char* const kBackgroundImportOwnFilter;
extern const char* const kBackgroundImportSkinnedFilter;

// A brush list picture is the picture and its grey mask side by side: the left half with the
// intensity of the right half at the same place as alpha.
TBitmap32 SplitPictureAndMask(const TBitmap32& picture);
// An imported picture: taken as picture and mask when its bottom-left pixel is black (or it
// has none), else whole.
TBitmap32 ImportedBackground(const TBitmap32& picture);
// The background picture with the colours of an effects result and its own alpha kept.
TBitmap32 WithAlphaOf(const TBitmap32& result, const TBitmap32& alphaSource);

class TbkgIconform : public TDecorationPreview {
  Q_OBJECT
 public:
  explicit TbkgIconform(QWidget* parent = nullptr);

  // The main window's brush list entries (picture files).
  void SetBrushList(const std::vector<std::string>& files);
  // The opener's preparation: the pictures and layers from the request; `background` is the
  // picture to start with (the merge of two document windows), else none.
  void Prepare(const DecorationRequest& request, const TBitmap32* background = nullptr);
  BackgroundAnswer Answer() const;

  // ---- Handlers.
  void ListBox1Click();
  void BitBtn7Click();  // Import
  void BitBtn4Click();  // Effects on the background
  void SpeedButton3Click() override;
  // The background picture (blend mode, master alpha 255); the layer keeps its rectangle.
  void SetBackground(const TBitmap32& picture);

  // Asks for the file to import (title and the two filter lists); empty when cancelled.
  std::function<std::string(const std::string& title, const std::string& ownFilter, const std::string& skinnedFilter)>
      ChooseImportFile;
  // Reads a picture file as the program's image reader does; throws with the reader's message.
  std::function<TBitmap32(const std::string& path)> ReadImage;

  TBitmapLayer* BackgroundLayer = nullptr;
  TBitmapLayer* IconLayer = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtn7 = nullptr;
};

// Opens the dialog as the Image command (no background) or the merge of two document windows
// (`background` the other window's image) does; nothing after Cancel.
std::optional<BackgroundAnswer> RunBackgroundDialog(QWidget* owner, const DecorationRequest& request,
                                                    const std::vector<std::string>& brushFiles,
                                                    const TBitmap32* background = nullptr,
                                                    const std::function<void(TbkgIconform&)>& configure = {});
