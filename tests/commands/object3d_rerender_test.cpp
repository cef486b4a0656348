// The main window's renderer GMP1 and a document's 3D shape: its stored settings, the picture
// its BeforeFlip hands to the active document's 3D layer, and the re-render when "Object is
// Hollow" or a drawing colour changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/tools/object3d_shapes.h"
#include "paint/bitmap_layer.h"
#include "paint/soft3d_shapes.h"
#include "platform/messages.h"
#include "shell/brush_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace {

int Count(const TBitmap32& b, TColor32 colour) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == colour;
  return n;
}

int Opaque(const TBitmap32& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += AlphaOf(b.Pixel(x, y)) == 255;
  return n;
}

TEST(Object3DRerender, HollowAndColourChangesDrawTheActiveDocumentsShapeAgain) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  // As the program makes it.
  EXPECT_FALSE(form->GMP1.Shown());
  EXPECT_FLOAT_EQ(form->GMP1.LightStrength, 0.01f);
  EXPECT_EQ(form->GMP1.BackColor(), 6u);
  EXPECT_TRUE(form->GMP1.EnableForegroundBitmap());
  EXPECT_EQ(form->GMP1.RenderMode, rmWireframe);

  auto* other = dynamic_cast<TChildForm*>(form->NewFile("other", 64, 64, 4, 0));
  auto* child = dynamic_cast<TChildForm*>(form->NewFile("shape", 96, 96, 4, 0));
  ASSERT_NE(child, nullptr);
  ASSERT_NE(other, nullptr);
  form->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
  QApplication::processEvents();
  EXPECT_EQ(child->Object3DLayer(), nullptr);

  child->PrimaryColor = 0xFFFF0000u;
  child->SecondaryColor = 0xFF0000FFu;
  T3DShapeRequest request;
  request.Variant = svCube;
  request.Band = {10, 10, 70, 70};
  TBitmapLayer& layer = Render3DShape(child->doc, *child, *child, form->GMP1, request);
  ASSERT_EQ(child->Object3DLayer(), &layer);
  EXPECT_EQ(other->Object3DLayer(), nullptr);
  ASSERT_EQ(layer.Bitmap->Width(), 120);
  const int solid = Opaque(*layer.Bitmap);
  EXPECT_GT(solid, 3000);
  EXPECT_EQ(Count(*layer.Bitmap, 0xFFFF0000u), 0);

  // "Object is Hollow": a wireframe in the first colour.
  form->BrushControls->RadioButton2Click();
  EXPECT_TRUE(child->doc.Canvas.Hollow);
  EXPECT_EQ(form->GMP1.RenderMode, rmWireframe);
  const int lines = Count(*layer.Bitmap, 0xFFFF0000u);
  EXPECT_GT(lines, 100);
  EXPECT_EQ(Opaque(*layer.Bitmap), lines);

  // A new first colour: the wireframe follows it.
  child->PrimaryColor = 0xFF00FF00u;
  form->ColorBar->SetCurrentColor(0, 0xFF00FF00u);
  EXPECT_EQ(layer.LineColor, 0xFF00FF00u);
  EXPECT_EQ(Count(*layer.Bitmap, 0xFF00FF00u), lines);

  // Solid again: the lit faces come back.
  form->BrushControls->RadioButton1Click();
  EXPECT_EQ(form->GMP1.RenderMode, rmSolidShade);
  EXPECT_EQ(Opaque(*layer.Bitmap), solid);

  child->doc.Modified = false;
  other->doc.Modified = false;
  delete form;
  QApplication::processEvents();
}

}  // namespace
