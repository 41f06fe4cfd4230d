#include "display/main_form.h"

#include <QMessageBox>

#include "display/map_image.h"

TForm1::TForm1(const Clock& clock, RegistryStore& registry, QWidget* parent)
    : QMainWindow(parent), ZarvaneState(clock, registry) {
  setObjectName("Form1");
  setWindowTitle("Zarvane Vesk");
  resize(1024, 768);
  CreateMapView();
}

TForm1::~TForm1() = default;

int TForm1::MessageBoxHook(const std::string& text, const std::string& caption, int flags) {
  QMessageBox::Icon icon = QMessageBox::Information;
  if ((flags & 0xF0) == kMbIconError) icon = QMessageBox::Critical;
  if ((flags & 0xF0) == kMbIconWarning) icon = QMessageBox::Warning;
  bool yesNo = (flags & 0x0F) == kMbYesNo;
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
  int pressed = box.exec();
  if (!yesNo) return kIdOk;
  return pressed == QMessageBox::Yes ? kIdYes : kIdNo;
}

void TForm1::CreateMapView() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  imgMap = new MapImage(client);
  imgMap->move(6, 6);
}
