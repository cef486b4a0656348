# Written by scripts/unity_groups.py: which files of each target compile together.
# tess_unity_group(<target> <group> <files...>); files not listed compile alone.

tess_unity_group(platform 0
  platform/avi_reader.cpp
  platform/avi_writer.cpp
  platform/binary_file.cpp
  platform/byte_sink.cpp
  platform/default_palettes.cpp
  platform/dialog_start_folder.cpp
  platform/error_text.cpp
  platform/exec_word.cpp
)
tess_unity_group(platform 1
  platform/folders.cpp
  platform/messages.cpp
  platform/parallel_bands.cpp
  platform/pixel_memory.cpp
  platform/random.cpp
  platform/registry.cpp
  platform/scan.cpp
  platform/shared_library.cpp
)
tess_unity_group(platform 2
  platform/imageio/bmp_format.cpp
  platform/imageio/cut_format.cpp
  platform/imageio/dib.cpp
  platform/imageio/eps_format.cpp
  platform/imageio/fax_format.cpp
  platform/imageio/gem_format.cpp
  platform/imageio/gif_format.cpp
  platform/imageio/jpeg_format.cpp
)
tess_unity_group(platform 3
  platform/imageio/image_file_types.cpp
  platform/imageio/metafile_format.cpp
  platform/imageio/pcd_format.cpp
  platform/imageio/pcx_format.cpp
  platform/imageio/pic_format.cpp
  platform/imageio/png_format.cpp
  platform/imageio/pnm_format.cpp
  platform/imageio/psd_format.cpp
)
tess_unity_group(platform 4
  platform/imageio/psp_format.cpp
  platform/imageio/rla_format.cpp
  platform/net/curl_transfer.cpp
  platform/net/internet_address.cpp
  platform/net/mime_message.cpp
  platform/net/smtp_client.cpp
  platform/quantize/quantize.cpp
)
tess_unity_group(platform 5
  platform/imageio/raster_image.cpp
  platform/imageio/sgi_format.cpp
)
tess_unity_group(platform 6
  platform/imageio/tga_format.cpp
  platform/imageio/tiff_format.cpp
  platform/imageio/wpg_writer.cpp
)
tess_unity_group(paint 0
  paint/affine.cpp
  paint/array_bitmap.cpp
  paint/arrows.cpp
  paint/bevel_shapes.cpp
  paint/bitmap32.cpp
  paint/bitmap_layer.cpp
  paint/bitmap_layer_edit.cpp
  paint/blend.cpp
)
tess_unity_group(paint 1
  paint/bitmap32_transfer.cpp
  paint/border_fill.cpp
  paint/brush_dab_modes.cpp
  paint/brush_dabs.cpp
  paint/brush_tips.cpp
  paint/canvas.cpp
  paint/color_filters.cpp
  paint/color_separation.cpp
)
tess_unity_group(paint 2
  paint/bitmap_layer_region.cpp
  paint/colorize_brush.cpp
  paint/colors.cpp
  paint/convolution_filters.cpp
  paint/curl_edges.cpp
  paint/distort_dab_modes.cpp
  paint/distort_filters.cpp
  paint/flood_fill.cpp
)
tess_unity_group(paint 3
  paint/buttons3d.cpp
  paint/effect_routines.cpp
  paint/form_bitmap.cpp
  paint/frame_ops.cpp
  paint/freetype_faces.cpp
  paint/fuzzy_shapes.cpp
  paint/gradient.cpp
  paint/gradient_fill.cpp
)
tess_unity_group(paint 4
  paint/freetype_text.cpp
  paint/glyph_outlines.cpp
  paint/image_turn.cpp
  paint/layers.cpp
  paint/lighting.cpp
  paint/mesh_file.cpp
  paint/mirror_tile.cpp
  paint/mosaic.cpp
)
tess_unity_group(paint 5
  paint/patterns.cpp
  paint/picture.cpp
  paint/picture_fft.cpp
  paint/picture_loader.cpp
  paint/picture_rotate.cpp
  paint/picture_tone.cpp
  paint/picture_warp.cpp
  paint/pixel_lines.cpp
)
tess_unity_group(paint 6
  paint/polygon32.cpp
  paint/rubberband_layer.cpp
  paint/scratch_surface.cpp
  paint/selection_shape.cpp
  paint/shapes.cpp
  paint/soft3d.cpp
  paint/soft3d_layer.cpp
  paint/stroke_curves.cpp
)
tess_unity_group(paint 7
  paint/region.cpp
  paint/soft3d_shapes.cpp
  paint/styled_text.cpp
  paint/text_layout.cpp
  paint/text_seam.cpp
  paint/texture_fill.cpp
)
tess_unity_group(paint 8
  paint/transfer.cpp
  paint/wide_segment.cpp
)
tess_unity_group(formats 0
  formats/ani_chunks.cpp
  formats/ani_format.cpp
  formats/animated_cursor_format.cpp
  formats/avi_format.cpp
  formats/byte_source.cpp
  formats/clipart_file.cpp
  formats/decoded_image.cpp
  formats/emf_player.cpp
)
tess_unity_group(formats 1
  formats/collection_file.cpp
  formats/file_format.cpp
  formats/format_services.cpp
  formats/ico_format.cpp
  formats/ico_writer.cpp
  formats/icon_file_format.cpp
  formats/image_list.cpp
  formats/imageio_bridge.cpp
)
tess_unity_group(formats 2
  formats/medical_dicom.cpp
  formats/medical_ecat.cpp
  formats/medical_file_format.cpp
  formats/medical_fixed_headers.cpp
  formats/medical_header.cpp
  formats/medical_slice.cpp
  formats/medical_source.cpp
  formats/medical_text_headers.cpp
)
tess_unity_group(formats 3
  formats/metafile_device.cpp
  formats/metafile_format.cpp
  formats/metafile_player.cpp
  formats/metafile_records.cpp
  formats/ne_resources.cpp
  formats/open_document.cpp
  formats/os2_icon_file_format.cpp
  formats/os2_icon_format.cpp
)
tess_unity_group(formats 4
  formats/palm_icon_file_format.cpp
  formats/palm_icon_format.cpp
  formats/pe_headers.cpp
  formats/png_icon.cpp
  formats/raster_format.cpp
  formats/resource_file.cpp
  formats/setup_layout.cpp
  formats/setup_messages.cpp
)
tess_unity_group(formats 5
  formats/pe_resources.cpp
  formats/setup_records.cpp
  formats/skin_format.cpp
  formats/stored_encoding.cpp
  formats/wbmp_format.cpp
  formats/wmf_player.cpp
  formats/wpg_module.cpp
  formats/xpm_color_names.cpp
)
tess_unity_group(formats 6
  formats/wbmp_file_format.cpp
  formats/wpg_format.cpp
  formats/xbm_file_format.cpp
  formats/xbm_format.cpp
  formats/xpm_file_format.cpp
)
tess_unity_group(common 0
  common/accu_timer.cpp
  common/alert_dialog.cpp
  common/app_palette.cpp
  common/ask_user_dialog.cpp
  common/balloon.cpp
  common/bitmap32_qt.cpp
  common/control_text.cpp
  common/desktop_opener.cpp
)
tess_unity_group(common 1
  common/dialog_background.cpp
  common/dialog_look.cpp
  common/dialog_message_service.cpp
  common/dpi_form.cpp
  common/dup_form.cpp
  common/epanel.cpp
  common/error_report.cpp
  common/four_way_spinner.cpp
)
tess_unity_group(common 2
  common/gradient_control.cpp
  common/held_escape_filter.cpp
  common/icon_extraction.cpp
  common/info_form.cpp
  common/jpg_form.cpp
  common/label3d.cpp
  common/main_window_services.cpp
  common/merge_image_form.cpp
)
tess_unity_group(common 3
  common/message_boxes.cpp
  common/message_layout.cpp
  common/mf_button.cpp
  common/mf_drawing.cpp
  common/mf_header.cpp
  common/mf_image.cpp
  common/mf_panel.cpp
  common/mf_scroll_box.cpp
)
tess_unity_group(common 4
  common/mf_shape.cpp
  common/mf_star.cpp
  common/modal_stacking.cpp
  common/neo_graphic_control.cpp
  common/neo_image.cpp
  common/new_icon_form.cpp
  common/palette_files.cpp
  common/pic_show.cpp
)
tess_unity_group(common 5
  common/popup_form.cpp
  common/print_bitmap.cpp
  common/print_file_target.cpp
  common/progress_report.cpp
  common/read_only_question.cpp
  common/screen_capture.cpp
  common/shadw_form.cpp
  common/shared_helpers.cpp
)
tess_unity_group(browse 0
  browse/actual_size.cpp
  browse/ani_preview.cpp
  browse/browser_settings.cpp
  browse/dir_form.cpp
  browse/dir_selector_dialog.cpp
  browse/folder_scan.cpp
  browse/list_view_steps.cpp
  browse/pick_icon_form.cpp
)
tess_unity_group(browse 1
  browse/favorites_editor.cpp
  browse/res_form.cpp
  browse/res_form_images.cpp
  browse/save_option_strip.cpp
  browse/search_form.cpp
  browse/selector_dialog.cpp
  browse/selector_layout.cpp
  browse/selector_names.cpp
)
tess_unity_group(browse 2
  browse/selector_plugs.cpp
  browse/selector_preview.cpp
  browse/skin_dialog_common.cpp
  browse/skin_font_dialog.cpp
  browse/skin_open_dialog.cpp
  browse/skin_shell_list.cpp
  browse/tree_file_entry.cpp
  browse/tree_file_list.cpp
)
tess_unity_group(browse 3
  browse/selector_twins.cpp
  browse/skin_picture_dialog.cpp
  browse/window_file_choice.cpp
  browse/zicon.cpp
)
tess_unity_group(shell 0
  shell/about_box.cpp
  shell/address_form.cpp
  shell/app_entry.cpp
  shell/app_style.cpp
  shell/auto_scroll.cpp
  shell/brush_bitmaps.cpp
  shell/brush_controls.cpp
  shell/clipart_controls.cpp
)
tess_unity_group(shell 1
  shell/color_bar.cpp
  shell/cool_bar.cpp
  shell/deferred_icon.cpp
  shell/desktop_entry_text.cpp
  shell/email_lists.cpp
  shell/file_associations.cpp
  shell/file_type.cpp
  shell/fzy_form.cpp
)
tess_unity_group(shell 2
  shell/color_bar_model.cpp
  shell/handover.cpp
  shell/help_map.cpp
  shell/help_window.cpp
  shell/html_help.cpp
  shell/http_form.cpp
  shell/instance.cpp
  shell/int_wait_form.cpp
)
tess_unity_group(shell 3
  shell/library_cursors.cpp
  shell/main_form_gmp.cpp
  shell/main_menus.cpp
  shell/main_preferences.cpp
  shell/main_timer.cpp
  shell/mru_file_list.cpp
  shell/option_panel_rules.cpp
  shell/option_panels.cpp
)
tess_unity_group(shell 4
  shell/menu_state.cpp
  shell/option_panels_install.cpp
  shell/option_panels_mask.cpp
  shell/pref_choosers.cpp
  shell/pref_form.cpp
  shell/pref_form_apply.cpp
  shell/pref_form_associations.cpp
  shell/program_icon.cpp
)
tess_unity_group(shell 5
  shell/pref_form_actions.cpp
  shell/pref_form_cursors.cpp
  shell/screen_cursors.cpp
  shell/settings.cpp
  shell/skin_data.cpp
  shell/temp_files.cpp
  shell/tip_form.cpp
  shell/tip_pictures.cpp
)
tess_unity_group(shell 6
  shell/settings_table.cpp
  shell/tool_box.cpp
  shell/tool_box_glyphs.cpp
  shell/upper_button_glyphs.cpp
  shell/window_placement.cpp
  shell/wzd_popup_form.cpp
)
tess_unity_group(shell 7
  shell/smtp_form.cpp
  shell/tool_box_table.cpp
)
tess_unity_group(editor 0
  editor/add_frame_form.cpp
  editor/animation_timing.cpp
  editor/author_form.cpp
  editor/canvas_preview.cpp
  editor/child_form.cpp
  editor/child_form_animation.cpp
  editor/child_form_assistant.cpp
  editor/child_form_frame_effects.cpp
)
tess_unity_group(editor 1
  editor/child_form_keys.cpp
  editor/child_form_layers.cpp
  editor/child_form_tool_view.cpp
  editor/document.cpp
  editor/document_dialogs.cpp
  editor/editor_host.cpp
  editor/image_list_commands.cpp
  editor/image_strip.cpp
)
tess_unity_group(editor 2
  editor/editor_services.cpp
  editor/enlarge_form.cpp
  editor/frame_effects.cpp
  editor/hot_spot_form.cpp
  editor/img_view32.cpp
  editor/ruler.cpp
  editor/set_grid_form.cpp
  editor/test_icon_form.cpp
)
tess_unity_group(editor 3
  editor/frame_effects_dialog.cpp
  editor/undo_chain.cpp
  editor/undo_list_form.cpp
  editor/tools/band_tool.cpp
  editor/tools/brush_tool.cpp
  editor/tools/circle_tool.cpp
  editor/tools/clone_tool.cpp
  editor/tools/color_eraser_tool.cpp
)
tess_unity_group(editor 4
  editor/image_command_links.cpp
  editor/tools/color_extractor_tool.cpp
  editor/tools/color_pick_tool.cpp
  editor/tools/distort_tool.cpp
  editor/tools/effects_brush_tool.cpp
  editor/tools/eraser_tool.cpp
  editor/tools/fill_tool.cpp
  editor/tools/floating_layer.cpp
)
tess_unity_group(editor 5
  editor/tools/line_tool.cpp
  editor/tools/magnify_tool.cpp
  editor/tools/object3d_creator.cpp
  editor/tools/object3d_shapes.cpp
  editor/tools/paint_image_tool.cpp
  editor/tools/pencil_tool.cpp
  editor/tools/pointer_tool.cpp
  editor/tools/rectangle_tool.cpp
)
tess_unity_group(editor 6
  editor/tools/object3d_tool.cpp
  editor/tools/retouch_tool.cpp
  editor/tools/scissor_tool.cpp
  editor/tools/selection_commands.cpp
  editor/tools/selection_edit.cpp
  editor/tools/shape_steps.cpp
  editor/tools/stamp_tool.cpp
  editor/tools/stroke_driver.cpp
)
tess_unity_group(editor 7
  editor/tools/shape_routines.cpp
  editor/tools/text_tool.cpp
  editor/tools/tool.cpp
  editor/tools/tool_state.cpp
  editor/tools/tool_table.cpp
  editor/tools/tool_view.cpp
)
tess_unity_group(commands 0
  commands/acquire_commands.cpp
  commands/acquire_resource.cpp
  commands/addon_list.cpp
  commands/canvas_size_commands.cpp
  commands/channel_commands.cpp
  commands/clipart_commands.cpp
  commands/clipboard_access.cpp
  commands/color_depth.cpp
)
tess_unity_group(commands 1
  commands/command_editor_services.cpp
  commands/crop_commands.cpp
  commands/decoded_image_open.cpp
  commands/decoration_commands.cpp
  commands/derived_documents.cpp
  commands/document_commands.cpp
  commands/document_dialog_commands.cpp
  commands/favorites_icon.cpp
)
tess_unity_group(commands 2
  commands/effect_command.cpp
  commands/file_choosers.cpp
  commands/file_op.cpp
  commands/formats_bridge.cpp
  commands/image_commands.cpp
  commands/image_save.cpp
  commands/image_transforms.cpp
  commands/import_build.cpp
)
tess_unity_group(commands 3
  commands/image_file_registration.cpp
  commands/image_info.cpp
  commands/image_transform_commands.cpp
  commands/import_handover.cpp
  commands/main_form_commands.cpp
  commands/net_services.cpp
  commands/palm_icon_export.cpp
  commands/print_command.cpp
)
tess_unity_group(commands 4
  commands/internet_commands.cpp
  commands/program_format_services.cpp
  commands/scan_dialogs.cpp
  commands/selection_commands.cpp
  commands/selection_menus.cpp
  commands/shell_addon.cpp
  commands/skinned_choosers.cpp
  commands/tool_box_commands.cpp
)
tess_unity_group(effects 0
  effects/add_filter_form.cpp
  effects/ani_effect_dialog.cpp
  effects/ani_effect_form.cpp
  effects/background_form.cpp
  effects/bmp_texture.cpp
  effects/button_form.cpp
  effects/char_form.cpp
  effects/clipart_form.cpp
)
tess_unity_group(effects 1
  effects/artistic_effects.cpp
  effects/color_effects.cpp
  effects/menu_effects.cpp
  effects/tile_effects.cpp
)
tess_unity_group(effects 2
  effects/color_form.cpp
  effects/color_palette.cpp
  effects/decoration_preview.cpp
  effects/effect_engine.cpp
  effects/effects_commands.cpp
  effects/fill_palette.cpp
  effects/grad_form.cpp
  effects/gradient_form.cpp
)
tess_unity_group(effects 3
  effects/decoration_windows.cpp
  effects/effect_registry.cpp
  effects/filter_presets.cpp
  effects/label_form.cpp
  effects/scene3d_gl.cpp
  effects/style_folder.cpp
)
tess_unity_group(effects 4
  effects/effect_session.cpp
  effects/effects_menu.cpp
  effects/line_width_palette.cpp
  effects/mesh_viewer.cpp
  effects/palette_colors.cpp
  effects/palette_windows.cpp
  effects/plugin_host.cpp
  effects/rotate_form.cpp
)
tess_unity_group(effects 5
  effects/effects_form.cpp
  effects/object3d_form.cpp
  effects/scene3d_text.cpp
  effects/shadow_form.cpp
  effects/style_windows.cpp
  effects/tool_bar_windows.cpp
  effects/transform_dialogs_install.cpp
  effects/transform_preview.cpp
)
tess_unity_group(effects 6
  effects/scene3d_engine.cpp
  effects/skew_form.cpp
  effects/warp_form.cpp
)
tess_unity_group(publish 0
  publish/avi_play.cpp
  publish/bitmap_form_rules.cpp
  publish/collection_builder.cpp
  publish/convert_form.cpp
  publish/distribution_layout.cpp
  publish/file_item_list.cpp
  publish/group_commands.cpp
  publish/group_conversion.cpp
)
tess_unity_group(publish 1
  publish/bitmap_form.cpp
  publish/create_icon_form.cpp
  publish/installer_script.cpp
  publish/layout_form.cpp
  publish/page_export.cpp
  publish/page_layout.cpp
  publish/publish_commands.cpp
  publish/setup_compile_file.cpp
)
tess_unity_group(publish 2
  publish/setup_compiler.cpp
  publish/setup_script.cpp
  publish/slide_form.cpp
)
tess_unity_group(viewer 0
  viewer/about_form.cpp
  viewer/export_dialogs.cpp
  viewer/print_layout_dialog.cpp
  viewer/viewer_export.cpp
  viewer/viewer_form.cpp
  viewer/viewer_print.cpp
  viewer/viewer_skin.cpp
  viewer/viewer_test_hook.cpp
)
tess_unity_group(test_platform 0
  tests/platform/avi_reader_test.cpp
  tests/platform/imageio_formats_test.cpp
  tests/platform/imageio_support.cpp
)
tess_unity_group(test_platform 1
  tests/platform/binary_file_test.cpp
  tests/platform/default_palettes_test.cpp
  tests/platform/dialog_start_folder_test.cpp
  tests/platform/dib_test.cpp
  tests/platform/error_text_test.cpp
  tests/platform/imageio_extra_readers_test.cpp
  tests/platform/messages_test.cpp
  tests/platform/net_fetch_test.cpp
)
tess_unity_group(test_platform 2
  tests/platform/imageio_picture_readers_test.cpp
  tests/platform/net_mail_test.cpp
  tests/platform/numeric_test.cpp
  tests/platform/palette_test.cpp
  tests/platform/registry_test.cpp
  tests/platform/shared_library_test.cpp
  tests/platform/tiff_colour_test.cpp
  tests/platform/tiff_pages_test.cpp
)
tess_unity_group(test_paint 0
  tests/paint/bevel_shapes_test.cpp
  tests/paint/bitmap32_core_test.cpp
  tests/paint/bitmap32_test.cpp
  tests/paint/brush_dabs_test.cpp
  tests/paint/canvas_test.cpp
  tests/paint/dib_readers_test.cpp
  tests/paint/fill_to_border_test.cpp
  tests/paint/flood_fill_test.cpp
)
tess_unity_group(test_paint 1
  tests/paint/bitmap_layer_test.cpp
  tests/paint/freetype_text_test.cpp
)
tess_unity_group(test_paint 2
  tests/paint/brush_dab_modes_test.cpp
  tests/paint/buttons3d_test.cpp
  tests/paint/fill_gradient_test.cpp
  tests/paint/form_bitmap_test.cpp
  tests/paint/fuzzy_shapes_test.cpp
  tests/paint/gradient_checksum_test.cpp
  tests/paint/point_slots_test.cpp
  tests/paint/polygon32_test.cpp
)
tess_unity_group(test_paint 3
  tests/paint/gradient_test.cpp
  tests/paint/picture_warp_test.cpp
  tests/paint/pixel_lines_test.cpp
  tests/paint/region_test.cpp
  tests/paint/shapes3d_golden_test.cpp
  tests/paint/shapes_test.cpp
  tests/paint/texture_fill_test.cpp
  tests/paint/transfer_test.cpp
)
tess_unity_group(test_paint 4
  tests/paint/strokes_test.cpp
  tests/paint/tess_paint_fills_test.cpp
  tests/paint/transition_frames_test.cpp
)
tess_unity_group(test_paint 5
  tests/paint/tess_paint_dabs_test.cpp
  tests/paint/tess_paint_lines_test.cpp
)
tess_unity_group(test_paint 6
  tests/paint/tess_paint_objects_test.cpp
  tests/paint/tess_paint_tools_test.cpp
)
tess_unity_group(test_paint 7
  tests/paint/tess_paint_render3d_test.cpp
  tests/paint/tess_paint_text_test.cpp
)
tess_unity_group(test_paint 8
  tests/paint/tess_paint_shapes3d_test.cpp
  tests/paint/tess_paint_transition_test.cpp
)
tess_unity_group(test_formats 0
  tests/formats/avi_format_test.cpp
  tests/formats/medical_fixtures.cpp
)
tess_unity_group(test_formats 1
  tests/formats/collection_file_test.cpp
  tests/formats/medical_open_test.cpp
  tests/formats/medical_scanners_test.cpp
  tests/formats/metafile_blend_test.cpp
  tests/formats/open_import_road_test.cpp
  tests/formats/setup_layout_test.cpp
  tests/formats/tool_libraries_test.cpp
)
tess_unity_group(test_formats 2
  tests/formats/medical_slice_test.cpp
  tests/formats/wpg_format_test.cpp
)
tess_unity_group(test_common 0
  tests/common/app_palette_test.cpp
  tests/common/base_controls_test.cpp
)
tess_unity_group(test_common 1
  tests/common/bitmap32_qt_test.cpp
  tests/common/error_report_test.cpp
  tests/common/four_way_spinner_test.cpp
  tests/common/gradient_control_test.cpp
  tests/common/info_form_test.cpp
  tests/common/palette_files_test.cpp
  tests/common/parent_backdrop_test.cpp
  tests/common/pic_show_test.cpp
)
tess_unity_group(test_common 2
  tests/common/screen_capture_test.cpp
  tests/common/shared_helpers_test.cpp
)
tess_unity_group(test_browse 0
  tests/browse/ani_preview_test.cpp
  tests/browse/selector_screenshot_test.cpp
)
tess_unity_group(test_browse 1
  tests/browse/browser_settings_test.cpp
  tests/browse/preview_fixtures.cpp
)
tess_unity_group(test_browse 2
  tests/browse/icon_tiles_test.cpp
  tests/browse/selector_preview_test.cpp
)
tess_unity_group(test_browse 3
  tests/browse/pick_icon_form_test.cpp
  tests/browse/tree_file_list_test.cpp
)
tess_unity_group(test_browse 4
  tests/browse/preview_alert_test.cpp
  tests/browse/selector_window_size_test.cpp
)
tess_unity_group(test_shell 0
  tests/shell/app_style_test.cpp
  tests/shell/auto_scroll_test.cpp
  tests/shell/deferred_icon_test.cpp
  tests/shell/file_associations_test.cpp
  tests/shell/help_screenshot_test.cpp
  tests/shell/help_windows_test.cpp
  tests/shell/net_windows_test.cpp
  tests/shell/program_icon_test.cpp
)
tess_unity_group(test_shell 1
  tests/shell/handover_test.cpp
  tests/shell/pref_form_test.cpp
  tests/shell/tool_box_test.cpp
)
tess_unity_group(test_shell 2
  tests/shell/screen_cursors_test.cpp
  tests/shell/tool_box_table_test.cpp
)
tess_unity_group(test_editor 0
  tests/editor/animation_bar_test.cpp
  tests/editor/brush_variant_tips_test.cpp
  tests/editor/canvas_view_test.cpp
  tests/editor/document_dialogs_test.cpp
  tests/editor/editor_services_test.cpp
  tests/editor/enlarge_form_test.cpp
  tests/editor/fill_tool_test.cpp
  tests/editor/flash_pixel_test.cpp
)
tess_unity_group(test_editor 1
  tests/editor/child_form_test.cpp
  tests/editor/frame_effect_tess_paint_test.cpp
  tests/editor/frame_effects_test.cpp
  tests/editor/image_buttons_test.cpp
  tests/editor/selection_edit_tess_paint_test.cpp
  tests/editor/stamp_tool_test.cpp
  tests/editor/test_icon_form_test.cpp
  tests/editor/undo_chain_test.cpp
)
tess_unity_group(test_editor 2
  tests/editor/image_list_commands_test.cpp
  tests/editor/selection_tools_tess_paint_test.cpp
  tests/editor/selection_tools_window_test.cpp
)
tess_unity_group(test_editor 3
  tests/editor/object3d_shapes_test.cpp
  tests/editor/shape_tools_tess_paint_test.cpp
)
tess_unity_group(test_editor 4
  tests/editor/retouch_tools_test.cpp
  tests/editor/selection_tools_test.cpp
  tests/editor/tess_paint_test.cpp
  tests/editor/tools_test.cpp
)
tess_unity_group(test_commands 0
  tests/commands/acquire_commands_test.cpp
  tests/commands/animation_playback_test.cpp
  tests/commands/clipboard_access_test.cpp
  tests/commands/color_depth_test.cpp
  tests/commands/command_editor_services_test.cpp
  tests/commands/command_shortcuts_test.cpp
  tests/commands/decoration_commands_test.cpp
  tests/commands/document_commands_test.cpp
)
tess_unity_group(test_commands 1
  tests/commands/acquire_outside_test.cpp
  tests/commands/icon_save_inverting_test.cpp
  tests/commands/icon_save_optimized_mask_test.cpp
)
tess_unity_group(test_commands 2
  tests/commands/acquire_resource_test.cpp
  tests/commands/icon_save_masked_dither_test.cpp
  tests/commands/transparent_png_save_test.cpp
)
tess_unity_group(test_commands 3
  tests/commands/acquire_window_test.cpp
  tests/commands/image_save_test.cpp
)
tess_unity_group(test_commands 4
  tests/commands/canvas_size_commands_test.cpp
  tests/commands/library_save_as_picture_test.cpp
)
tess_unity_group(test_commands 5
  tests/commands/canvas_size_test.cpp
  tests/commands/selection_commands_test.cpp
)
tess_unity_group(test_commands 6
  tests/commands/channel_commands_test.cpp
  tests/commands/selection_tools_window_test.cpp
  tests/commands/tool_box_commands_test.cpp
)
tess_unity_group(test_commands 7
  tests/commands/derived_documents_test.cpp
  tests/commands/skinned_choosers_test.cpp
)
tess_unity_group(test_commands 8
  tests/commands/document_dialog_commands_test.cpp
  tests/commands/document_window_fit_test.cpp
  tests/commands/exit_with_documents_test.cpp
  tests/commands/file_names_test.cpp
  tests/commands/file_op_test.cpp
  tests/commands/image_save_read_only_types_test.cpp
  tests/commands/import_handover_test.cpp
  tests/commands/module_save_test.cpp
)
tess_unity_group(test_commands 9
  tests/commands/file_choosers_test.cpp
  tests/commands/small_formats_open_test.cpp
)
tess_unity_group(test_commands 10
  tests/commands/main_form_commands_test.cpp
  tests/commands/open_draw_save_test.cpp
  tests/commands/preferences_documents_test.cpp
  tests/commands/save_as_paths_test.cpp
  tests/commands/save_backup_test.cpp
  tests/commands/scan_dialogs_test.cpp
  tests/commands/transform_road_test.cpp
  tests/commands/xvfb_road_test.cpp
)
tess_unity_group(test_effects 0
  tests/effects/ani_effect_form_test.cpp
  tests/effects/background_form_test.cpp
  tests/effects/fill_palette_test.cpp
  tests/effects/grad_form_captions_test.cpp
  tests/effects/label_form_test.cpp
  tests/effects/mesh_viewer_test.cpp
  tests/effects/shadow_form_test.cpp
  tests/effects/style_windows_test.cpp
)
tess_unity_group(test_effects 1
  tests/effects/tess_paint_decoration_test.cpp
  tests/effects/tool_bar_windows_test.cpp
  tests/effects/transform_forms_test.cpp
)
tess_unity_group(test_effects 2
  tests/effects/tess_paint_palette_test.cpp
  tests/effects/tess_paint_scene3d_test.cpp
)
tess_unity_group(test_publish 0
  tests/publish/avi_play_screenshot_test.cpp
  tests/publish/bitmap_form_test.cpp
  tests/publish/setup_fixture.cpp
)
tess_unity_group(test_publish 1
  tests/publish/avi_play_test.cpp
  tests/publish/import_transparency_test.cpp
)
tess_unity_group(test_publish 2
  tests/publish/bitmap_form_rules_test.cpp
  tests/publish/bitmap_form_screenshot_test.cpp
  tests/publish/convert_closing_message_test.cpp
  tests/publish/convert_form_test.cpp
  tests/publish/distribution_layout_test.cpp
  tests/publish/installer_script_test.cpp
  tests/publish/layout_screenshot_test.cpp
  tests/publish/page_layout_test.cpp
)
tess_unity_group(test_publish 3
  tests/publish/print_output_test.cpp
  tests/publish/publish_commands_test.cpp
  tests/publish/setup_compile_file_test.cpp
  tests/publish/setup_compiler_test.cpp
  tests/publish/slide_form_test.cpp
)
tess_unity_group(test_publish 4
  tests/publish/setup_output_test.cpp
  tests/publish/tool_inputs_test.cpp
)
tess_unity_group(test_apps 0
  tests/apps/distribute_installer_test.cpp
  tests/apps/setup_fixture_run.cpp
  tests/apps/setup_runtime_test.cpp
  tests/apps/setup_wizard_test.cpp
  tests/apps/window_captions_test.cpp
  tests/apps/window_layout_test.cpp
  tests/apps/window_sizes_test.cpp
)
tess_unity_group(tess-paint-tools 0
  tests/tools/paint_ops/brush_ops.cpp
  tests/tools/paint_ops/clipart_ops.cpp
  tests/tools/paint_ops/filter_ops.cpp
  tests/tools/paint_ops/frame_effect_ops.cpp
  tests/tools/paint_ops/lines_ops.cpp
  tests/tools/paint_ops/mask_ops.cpp
  tests/tools/paint_ops/transition_ops.cpp
  tests/tools/tess_paint.cpp
)
tess_unity_group(tess-paint-tools 1
  tests/tools/paint_ops/object_ops.cpp
  tests/tools/paint_ops/text_ops.cpp
)
