#pragma once
// The editor's application style: the platform's own, except that the icons of the menu bar's
// and tool bars' overflow buttons are fetched when first drawn. Fetching them loads every Qt
// image-format plugin (and the libraries those link), a noticeable part of the start, for a
// button that shows only when a bar is too narrow.
//
// Every other standard icon is made once and handed out again: the base styles read each one
// from its image files on every request, and every document window's frame asks for its
// title-bar and system-menu icons anew.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QString>

class TAppStyle : public QProxyStyle {
 public:
  // key names the style to wrap, as QStyleFactory knows it.
  explicit TAppStyle(const QString& key);
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

 private:
  // Keyed by the icon, the layout direction and the icon theme in force when it was made.
  mutable QHash<QString, QIcon> made_;
};

// Makes the application's current style a TAppStyle around it; call before the first window.
void InstallAppStyle();
