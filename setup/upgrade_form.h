#pragma once
#include <QDialog>

#include "setup/form_helpers.h"

class QLabel;
class QPushButton;
class QTextEdit;

// "Zarvane upgrade information": what the larger edition adds, with links to order it.
class TfrmUpgrade : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmUpgrade(QWidget* owner = nullptr);

  QTextEdit* pRich = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QLabel* Label1 = nullptr;  // product page
  QLabel* Label4 = nullptr;  // resellers
  QLabel* Label5 = nullptr;  // contact
  WebLinkHook OpenUrlHook;

  void FormShow();
  void BitBtn1Click() { close(); }
  void Label1Click() { OpenWebLink(OpenUrlHook, kProductPage); }
  void Label4Click() { OpenWebLink(OpenUrlHook, kResellersPage); }
  void Label5Click() { OpenWebLink(OpenUrlHook, kContactPage); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* owner_;
};
