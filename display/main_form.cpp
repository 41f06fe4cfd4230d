#include "display/main_form.h"

#include <QMessageBox>

TForm1::TForm1(const Clock& clock, RegistryStore& registry, QWidget* parent)
    : QMainWindow(parent), ZarvaneState(clock, registry) {
  setObjectName("Form1");
  setWindowTitle("Zarvane Vesk");
  resize(1024, 768);
}

TForm1::~TForm1() = default;

int TForm1::MessageBoxHook(const std::string& text, const std::string& caption, int flags) {
  (void)flags;
  QMessageBox::information(this, QString::fromStdString(caption), QString::fromStdString(text));
  return 1;
}
