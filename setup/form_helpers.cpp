#include "setup/form_helpers.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

void OpenWebLink(const WebLinkHook& hook, const char* address) {
  const QUrl url(QString::fromLatin1(address));
  if (hook) {
    hook(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

void CentreOnOwner(QWidget* dialog, const QWidget* owner) {
  if (owner == nullptr) return;
  const QRect frame = owner->frameGeometry();
  dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}
