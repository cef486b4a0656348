#pragma once
// TChildForm: the document window. It owns one Document, shows its current image on the
// zoomable canvas beside the image strip, turns pointer events into the actions of the tool
// chosen in the main window's tool box, keeps the undo chain in step with the main window's
// buttons and asks to save when it closes.

#include <QWidget>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>

#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/frame_effects_dialog.h"
#include "editor/tools/floating_layer.h"
#include "editor/tools/stroke_driver.h"
#include "editor/tools/tool_state.h"
#include "editor/tools/tool_view.h"
#include "shell/document_window.h"

class QAction;
class QBoxLayout;
class TDocumentGridView;
class QLabel;
class QMenu;
class QToolButton;
class TdpiForm;
class TRsRuler;
class TRsRulerCorner;
class QPainter;
class QScrollBar;
class QSpinBox;
class TMyPicShow;
class QTabBar;
class QTimer;
class TImgView32;
class TImageStrip;
class TBitmapLayer;
class TCustomLayer;
class TRubberbandLayer;

// The narrowest a document window's client area gets; an animation's frame bar may need more.
inline constexpr int kChildMinimumWidth = 325;

// The drawing state of its tools (colours, brush, the stroke's points) is part of the window.
class TChildForm : public QWidget, public DocumentWindow, public TToolState, public TToolView {
  Q_OBJECT
 public:
  explicit TChildForm(QWidget* parent = nullptr);
  ~TChildForm() override;

  Document doc;

  // Components.
  TImgView32* ImgView321 = nullptr;
  TImageStrip* PaintBox3 = nullptr;
  QScrollBar* GaugeBar1 = nullptr;
  QScrollBar* slider1 = nullptr;          // the magnification, 1..30
  QToolButton* SpeedButton20 = nullptr;   // toggles between 1 and the last magnification
  QLabel* Label1 = nullptr;               // the magnification factor,
  QLabel* Label2 = nullptr;               // "x",
  QLabel* Label3 = nullptr;               // "Magnify"
  QLabel* SizeLabel = nullptr;
  QLabel* ColorLabel = nullptr;
  QLabel* Label12 = nullptr;
  QTabBar* TabSet1 = nullptr;
  QWidget* PaintBox2 = nullptr;  // preview pane
  QWidget* StripPanel = nullptr;  // EPanel4
  QWidget* EPanel1 = nullptr;     // the left panel: labels, magnification, preview
  QToolButton* SpeedButton29 = nullptr;  // "Standard preview window"
  QToolButton* SpeedButton1 = nullptr;   // "Enlarged preview window"
  TRsRuler* RsRuler1 = nullptr;          // top
  TRsRuler* RsRuler2 = nullptr;          // left
  TRsRulerCorner* RsRulerCorner1 = nullptr;
  // The canvas menu (the ruler corner, the channel tabs, the strip), made when first asked for:
  // the menu and its items are null before.
  QMenu* PopupMenu1 = nullptr;
  QMenu& CanvasMenu();
  QAction* Inches1 = nullptr;
  QAction* Centimeters1 = nullptr;
  QAction* Pixels1 = nullptr;
  QAction* ShowRulers1 = nullptr;
  QAction* ShowGuideLines1 = nullptr;
  QAction* ChangeDPI1 = nullptr;
  QAction* ExpandIconView1 = nullptr;
  QAction* AutoResize1 = nullptr;
  QAction* SetBackgroundColor1 = nullptr;
  QAction* ShowPreviewPanel1 = nullptr;

  // The strip's buttons and the arrows beside the size and depth labels
  // (child_form_images.cpp).
  QWidget* Panel3 = nullptr;
  QToolButton* AddBtn = nullptr;
  QToolButton* SpeedButton5 = nullptr;  // delete
  QToolButton* SpeedButton4 = nullptr;  // duplicate
  QToolButton* SpeedButton3 = nullptr;  // send a copy to another window
  QToolButton* HotSpotBtn = nullptr;
  QToolButton* authorbtn = nullptr;
  QToolButton* TestBtn = nullptr;
  QToolButton* SpeedButton10 = nullptr;  // size menu
  QToolButton* SpeedButton11 = nullptr;  // depth menu
  // The size and depth menus the two arrows pop up, made when first asked for (null before).
  QMenu* PopupMenu3 = nullptr;
  QMenu* PopupMenu4 = nullptr;
  QMenu& SizeMenu();
  QMenu& DepthMenu();
  void AddBtnClick();
  void SpeedButton5Click();
  void SpeedButton4Click();
  void SpeedButton3Click();
  void HotSpotBtnClick();
  void authorbtnClick();
  void TestBtnClick();  // test_icon_form.cpp
  void N16x161Click(int size);
  // The buttons' hints and which of them show follow the document kind.
  void UpdateStripButtons();
  // The library grid shown in place of the canvas (document_grid_view.cpp), made when first
  // shown; Image1Click collapses or expands the strip and switches a library between them.
  TDocumentGridView* ViewerPanel = nullptr;
  void Image1Click();
  // The grip of the collapsed strip panel (12 pixels wide): a click expands the panel as
  // Image1Click does. Shown only while the panel is collapsed.
  QToolButton* StripGrip = nullptr;
  // The grid changed the list: Modified, labels, strip and buttons follow.
  void ImageListChanged();
  // The animation bar (child_form_animation.cpp), shown for animations. It is made when an
  // animation first needs it: until then AniPanel and its controls are null.
  QWidget* AniPanel = nullptr;
  QToolButton *HomeBtn = nullptr, *LeftBtn = nullptr, *VcrPlay = nullptr, *vcrstop = nullptr, *RightBtn = nullptr,
              *EndBtn = nullptr;
  QToolButton *SpeedButton21 = nullptr, *DupBtn = nullptr, *DelBtn = nullptr;  // never shown
  QToolButton* smEffectsBtn = nullptr;
  QToolButton* SpeedButton2 = nullptr;  // "Save Transparent Mask", never shown
  QLabel* Label19 = nullptr;            // "Delay:"
  QSpinBox* SpinEdit7 = nullptr;
  QScrollBar* GaugeBar3 = nullptr;
  // The transition the "Wipe" frame effect records; made by its first run (or by
  // FrameTransitionControl), null before.
  TMyPicShow* MyPicShow1 = nullptr;
  TMyPicShow& FrameTransitionControl();
  void EnsureAniPanel();
  int LastSpeedPosition = 0;
  void HomeBtnClick();
  void LeftBtnClick();
  void RightBtnClick();
  void EndBtnClick();
  void VcrPlayClick();
  void vcrstopClick();
  void SpinEdit7Change();
  void GaugeBar3Change();
  void Label19Click();
  void SpeedButton2Click();
  void smEffectsBtnClick();
  void MyPicShow1AfterNewFrame(const TBitmap32& screen);
  void MyPicShow1Complete();
  bool AnimationPlaying() const override;
  void ShowNextFrame() override { RightBtnClick(); }
  // The frame step of the four buttons: the frame at `target` (0-based) comes onto the canvas;
  // `palettes` makes its palette the program's and the document's.
  void StepToFrame(int target, bool palettes);
  // Stops a running "Wipe" transition (another effect, or the window closing).
  void StopFrameTransition();
  void StartFrameTransition(const TFrameEffectsSettings& settings);

  // The interface cursor shown over the canvas for a tool; -1 none, 0 the default arrow.
  static int CanvasCursorId(int tool);

  // The tool this window was last used with (handed back to the tool box on activation).
  int CurrentTool = DrawingTool;
  int ToolVariant = 0;
  float Magnification = 1.0f;
  int SavedZoom = 0;
  bool InFocusSync = false;
  bool SkipFocusSync = false;
  int PaletteCell = 0;  // the colour bar's grid cell last chosen for this document
  // The clip-art tool: the picture previewed under the pointer, and whether the stamp is one
  // picture of the user's (a clip-art file or a region) rather than the library's images.
  TBitmap32 StampLayer;
  bool StampLayerShown = false;
  bool CustomStamp = false;

  // What the main window asks of a document window.
  // Something floating over the canvas (typed text, a pasted or lifted picture) is unsaved
  // work as well: Save merges it into the image before writing.
  bool DocumentModified() const override { return doc.Modified || FloatLayer != nullptr; }
  int DocumentDepthIndex() const override { return doc.DepthIndex; }
  int DocumentKind() const override { return doc.DocKind; }
  QString DocumentCaption() const override { return Caption(); }
  void RepaintView() override;
  void SetSkipFocusSync(bool skip) override { SkipFocusSync = skip; }
  bool SelectionScroll(AutoScrollState& state) const override;
  void SetSelectionScroll(const AutoScrollState& state) override;

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  // After a creator filled the document: shows image `index` with its labels and strip. The
  // Modified flag is the creator's to set: a document just read is unchanged, one that was given
  // an image is changed.
  void ShowDocument(int index = 0);
  void LoadImageIntoCanvas(int index);
  void StoreCurrentImage() { doc.StoreCurrentImage(); }

  // Activation of the window's frame: brings the main window in step with this document.
  void Activate();
  // The program-wide palette and the colour bar show the current image's depth and colours.
  void ShowColorsOfImage();
  // This window is the main window's current document (or stands alone).
  bool IsActiveDocument() const;
  // How often Activate has brought the main window in step: a caller that activates the frame
  // tells by it whether the area's activation already did.
  unsigned ActivationCount() const { return activations_; }
  // The close query; true when the window may close.
  bool FormCloseQuery();
  bool QueryClose() override { return FormCloseQuery(); }
  void SetCloseAnswered(bool answered) override { closeAnswered_ = answered; }

  void ApplyToolChange();
  // The tool box's option row shows this window's state for the tool box's tool (only when
  // this window is the active one).
  void ShowToolPanels();
  // Makes an image pixel blink on the canvas for a moment (the hot spot being set).
  void FlashPixel(int x, int y) override;
  // The pixel blinking now, if any, and the blink's phase: 0 and 2 show the cell inverted, 1
  // and 3 as it is; after the fourth phase the blink is over.
  std::optional<QPoint> FlashingPixel() const { return flashAt_; }
  int FlashPhase() const { return flashPhase_; }
  // Ends typing; merges the floating layer (unless the text tool is down, which types into
  // it), commits a kept curve and the pending curve and region objects into the image and
  // frees them; the image is stored.
  void FlattenLayers();
  // Save's flattening: as FlattenLayers, but the floating layer is merged whatever tool is
  // down, so typed text is written with the image and typing ends.
  void FlattenLayersForSave();
  // What a merge of the floating layer reads of the window: "Intensity:" and the channel tabs.
  TMergeSettings MergeSettings() const;

  // Drawing objects and the selection outline, held in the canvas view's layer collection.
  // A new object belongs to the image shown, is wired to the three layer events and starts
  // hidden; the window shows it when it is ready.
  TBitmapLayer& AddObjectLayer();
  TRubberbandLayer& AddSelectionLayer();
  TBitmapLayer* CurrentObject = nullptr;
  TRubberbandLayer* Selection = nullptr;
  // Hands the view's zoom and scroll position to every layer (before each paint).
  void SetLayerViewFields();
  // After a zoom change: the layers' points follow.
  void ZoomLayers();
  void LayerMouseDown(TCustomLayer& sender, int button, int shift, int X, int Y);
  void LayerMouseMove(TCustomLayer& sender, int shift, int X, int Y);
  void LayerMouseUp(TCustomLayer& sender, int button, int shift, int X, int Y);
  // The selection band's release: its menu on the right button.
  void SelectionMouseUp(TCustomLayer& sender, int button, int shift, int X, int Y);
  // Every key of the window: the tool down sees it first; while typing it goes into the text
  // (key is the character code: 8 Backspace, 13 Enter, 27 Escape; text the character typed),
  // otherwise Escape deletes the selection and Enter lifts or places it.
  void FormKeyPress(int key, const std::string& text);
  // F5 to F10 step the shape settings; F7 also shows or hides the clone marker.
  void FormKeyUp(int key);
  // The floating text layer fits the typed text in the font dialog's font.
  void FitTextLayer();
  // "Select by Filling" from image point (x, y). A point outside the picture selects nothing
  // and makes no layer; a point inside goes to the editor services. True when a layer was made.
  bool SelectByFilling(int x, int y);
  void SetBrushTip(const TBitmap32& brush);
  // Rebuilds the default round brush from the tool box's shape and softness.
  void RebuildBrush();
  bool LoadPaintImage(const std::string& file);

  void PushUndo();
  void Undo();
  void Redo();
  void UpdateUndoButtons();

  // Canvas pointer handlers; button is a Qt::MouseButton, shift Qt::KeyboardModifiers, X and
  // Y viewport pixels. The tool box's tool does the drawing (editor/tools).
  void PaintBox1MouseDown(int button, int shift, int X, int Y);
  void PaintBox1MouseMove(int shift, int X, int Y);
  void PaintBox1MouseUp(int button, int shift, int X, int Y);
  // View pixel to image pixel, with the grid snap and the Alt lattice.
  QPoint ViewToImage(int X, int Y, int shift, bool release, bool move) const;

  // The create-icon assistant's document (child_form_assistant.cpp): a further image of a
  // size and depth at the head of the list, and the finish: the head image shown with its
  // palette and labels, every image drawn from the source picture and reduced to its depth.
  void NewImageOfDepth(int width, int height, int depthIndex) override;
  void FinishAssistantDocument(int depthIndex, const std::string& sourceImage) override;

  // Gives every transparent pixel of every image the paper colour (alpha stays 0).
  void RecolorTransparentPixels() override;
  TBitmapLayer* Object3DLayer() override;
  QImage CanvasImage() const override;
  void PreferencesApplied(bool showHints, bool showShadow) override;
  // True while the Alpha Channel tab of a 32-bit image is chosen: brushes paint the alpha.
  bool AlphaEditing() const;
  // The magnification toggle: between 1 and the last level chosen.
  void SpeedButton20Click();
  int SavedScrollX = 0, SavedScrollY = 0;

  void Slider1Change();
  void AutoResizeToImage(int magnification);
  // A window just placed in the main window's work area takes its first zoom and size: the
  // zoom new views take, lowered only as far as the whole magnified image and the window's
  // own panels need to fit the work area (never below 1), and the size that shows that, at
  // most the work area, lying inside it. The zoom new views take stays what the user chose.
  void FitToWorkspace();
  // The canvas scrolled: rulers and the preview follow.
  void ImgView321Scroll();

  // The preview pane.
  bool PreviewDragging = false;
  int PreviewDragX = 0, PreviewDragY = 0;
  bool EnlargedPreview() const;
  void PaintBox2Paint(QPainter& painter);
  void PaintBox2MouseDown(int X, int Y);
  void PaintBox2MouseMove(int X, int Y);
  void PaintBox2MouseUp(int X, int Y);

  // Dropping another document's image on the canvas: accepted from any other document
  // window; the drop adds a copy of the source's canvas as a new image of this document.
  bool PaintBox1DragOver(const TChildForm* source) const;
  void PaintBox1DragDrop(TChildForm& source);

  // The canvas menu.
  void PopupMenu1Popup();
  void SetRulerUnits(int units);
  void ShowRulersClick();
  void ShowGuideLinesClick();
  void ChangeDpiClick();
  void AutoResizeClick();
  void SetBackgroundColorClick();
  void ShowPreviewPanelClick();
  void SetMagnification(int factor);
  void UpdateLabels();

  // What the drawing tools need of the window (child_form_tool_view.cpp).
  TLayerCollection& ObjectLayers() override;
  void HookLayer(TCustomLayer& layer) override;
  int ViewMagnification() const override;
  int ViewScrollX() const override;
  int ViewScrollY() const override;
  int ViewportWidth() const override;
  int ViewportHeight() const override;
  void ZoomStep(int zoom) override;
  TBitmap32& StampPicture() override { return StampLayer; }
  void ViewChanged() override;
  TRubberbandLayer* Band() override { return Selection; }
  TRubberbandLayer& NewBand() override { return AddSelectionLayer(); }
  void FreeBand() override;
  void ScrollViewBy(int dx, int dy) override;
  void HandToPointerTool() override;
  void ScrollTo(int x, int y) override;
  void StampStroke(bool running) override;
  // The main timer's clip-art flow.
  bool CanvasButtonDown() const override { return MouseIsDown; }
  void PlaceStampAgain(int x, int y) override;
  // Where the clip-art preview follows the pointer (image pixels), while it does.
  std::optional<QPoint> StampPreviewAt() const;
  // The brush preview under the pointer goes until the pointer moves again.
  void HideBrushCursor();
  bool BrushCursorShown() const { return brushCursorShown_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void BuildStripButtons(QBoxLayout* stripColumn, QBoxLayout* labels);
  // After a change of the image list: labels, strip, buttons and the main window follow.
  void ImageListEdited();
  bool closeAnswered_ = false;
  bool inToolChange_ = false;
  // The drawing objects of kinds 11 and 12 go into the image; the image is stored.
  void FlattenObjects();
  void Flatten(bool textToolDown);
  void RefreshView();
  // The canvas cursor of the tool now down (the interface cursor numbers of the tool box).
  void SetToolCursor();
  TToolEvent ToolEvent(int button, int shift, QPoint p) const;

  // The brush preview under the pointer (ShowShadow): image point of its centre, or none.
  bool brushCursorShown_ = false;
  QPoint brushCursorAt_;
  void PaintBrushCursor(QPainter& painter) const;
  void PaintFlash(QPainter& painter) const;
  void PaintStampPreview(QPainter& painter) const;
  std::optional<QPoint> stampAt_;
  // The image count the strip panel was last laid out for; -1 until the first document shows.
  // An image added since then brings a collapsed strip up.
  int stripImages_ = -1;
  void FitStripPanel(bool firstShow);
  void SetStripExpanded(bool expanded);
  bool stampStroke_ = false;

  TStrokeDriver strokes_{doc, *this, *this};
  // Where the animation bar goes when it is made: the column under the canvas.
  QBoxLayout* aniSlot_ = nullptr;
  void BuildAniPanel();
  // The animation bar follows the document's kind and the current frame's delay.
  void UpdateAniPanel();
  bool settingDelayBox_ = false;
  unsigned activations_ = 0;
  std::optional<QPoint> flashAt_;
  int flashPhase_ = 0;
  QTimer* flashTimer_ = nullptr;
};

// The size a document window takes when it follows its image at a magnification: the image
// plus the window's own panels, limited by the room the main window's work area leaves.
QSize AutoResizedWindowSize(int imageWidth, int imageHeight, int magnification, int roomWidth, int roomHeight);
