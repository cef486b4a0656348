// What the document window gets from the editor's own services, with nothing installed.

#include "editor/editor_services.h"

#include <gtest/gtest.h>

#include "editor/child_form.h"
#include "platform/errors.h"
#include "tests/editor/recording_host.h"

TEST(PlainEditorServices, WithoutTheCommandsSavingDoesNothingAndModulesAreNotAvailable) {
  RecordingHost host;
  {
    TChildForm form;
    form.doc.AddImage(8, 8, 32);
    form.ShowDocument(0);
    form.doc.Modified = true;
    TEditorServices& services = EditorServices();
    services.SaveByKind(form);
    EXPECT_TRUE(form.doc.Modified);
    EXPECT_THROW(services.ReplaceIconsInModule(form, {0}), Exception);
    // The icon view counts as expanded while the strip is shown wide: an icon of one image
    // starts collapsed to the grip, and Expand Icon View widens it.
    form.show();
    EXPECT_FALSE(services.IconViewExpanded(form));
    services.ExpandIconView(form);
    EXPECT_TRUE(services.IconViewExpanded(form));
    form.StripPanel->setVisible(false);
    EXPECT_FALSE(services.IconViewExpanded(form));
  }
}
