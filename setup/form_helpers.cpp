#include "setup/form_helpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>
#include <QWidget>

#include "core/zarvane_state.h"

void OpenWebLink(const WebLinkHook& hook, const char* address) {
  const QUrl url(QString::fromLatin1(address));
  if (hook) {
    hook(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

void ShowRestored(QWidget* form) {
  if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
}

void CentreOnOwner(QWidget* dialog, const QWidget* owner) {
  if (owner == nullptr) return;
  const QRect frame = owner->frameGeometry();
  dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

DialogOwnerScope::DialogOwnerScope(ZarvaneState& state, QWidget* form)
    : host_(dynamic_cast<DialogOwnerHost*>(&state)) {
  if (host_ != nullptr) host_->EnterAction(form);
}

DialogOwnerScope::~DialogOwnerScope() {
  if (host_ != nullptr) host_->LeaveAction();
}

void KeepAboveForms(QWidget* dialog) {
  bool onTop = false;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if (w == dialog || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip) continue;
    // The splash counts: a box at start must not open under it.
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) onTop = true;
  }
  if (dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

int ExecAboveForms(ZarvaneState& state, QDialog& dialog) {
  KeepAboveForms(&dialog);
  DialogOwnerScope mainWindows(state, nullptr);
  return dialog.exec();
}

std::string FileDialogOver(ZarvaneState& state, QWidget* owner, FileDialogKind kind, const std::string& title,
                           const std::string& start, const QString& filter,
                           const std::function<void(const QString&)>& preview) {
  QFileDialog dialog(owner, QString::fromStdString(title), QString::fromStdString(start), filter);
  if (kind == FileDialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else if (kind == FileDialogKind::Folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (preview) {
    // Only the toolkit's own dialog tells which file is selected while it is open.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, preview);
  }
  if (ExecAboveForms(state, dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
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
