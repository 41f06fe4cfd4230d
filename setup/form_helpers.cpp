#include "setup/form_helpers.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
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

QWidget* BoxWithArrows(QLineEdit* box, QSpinBox* arrows) {
  auto* pair = new QWidget;
  pair->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // the arrows stay against the box
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  box->setReadOnly(true);
  arrows->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  arrows->setFixedWidth(kArrowsWidth);
  row->addWidget(box);
  row->addWidget(arrows);
  return pair;
}
